#pragma once
// What the whole window program shares: Qt's own texts in the user's language, number
// formats, the program's name and icon, and where a window may be placed.
#include <QRect>
#include <QString>

#include "model/version.h"

class QApplication;

namespace ui {

using model::kProgramTitle;

// Qt's dialogs and buttons speak the user's language, Russian when Qt has no translation
// for it (the program's own texts are Russian); C number formats for the parsers and the
// reports; the application's name and icon. Returns the language of Qt's texts ("ru").
QString setUpApplication(QApplication& app);

// A window wanted at `wanted` on a screen whose free area is `available`: the size cut to
// the area, then the window moved inside it, so a placement remembered on a larger screen
// or at another scaling never puts the window out of reach.
QRect fitToScreen(QRect wanted, const QRect& available);

}  // namespace ui
