/*
 * Sets the process-wide state needed before any window opens: C number formats, the application
 * name and icon, and a Qt translation. It also gives a helper that keeps a remembered window
 * rectangle reachable on the current screen. setUpApplication needs an existing QApplication,
 * because it installs the translator on it.
 */
#include "ui/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>

#include "ui/widgets.h"

namespace ui {

QString setUpApplication(QApplication& app) {
    // Qt takes the user's locale for the C library too; the number parsers and the report
    // formats work with "." whatever the locale says.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QString::fromUtf8(kProgramTitle));
    QApplication::setWindowIcon(icon("ksr"));
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* qt = new QTranslator(&app);
    const QLocale user;
    QString language;
    // The user's own locale is tried first (but not the C locale), then Russian. The translator is
    // parented to app, so it lives as long as the application does.
    if (user.language() != QLocale::C && qt->load(user, QStringLiteral("qtbase"), QStringLiteral("_"), dir))
        language = QLocale(qt->language()).name().section('_', 0, 0);
    else if (qt->load(QStringLiteral("qtbase_ru"), dir))
        language = QStringLiteral("ru");
    if (language.isEmpty()) {
        // When no translation loads, the translator is deleted and "en" is returned, which is Qt's
        // built-in language.
        delete qt;
        return QStringLiteral("en");
    }
    QApplication::installTranslator(qt);
    return language;
}

QRect fitToScreen(QRect wanted, const QRect& available) {
    if (available.isEmpty()) return wanted;
    wanted.setWidth(std::min(wanted.width(), available.width()));
    wanted.setHeight(std::min(wanted.height(), available.height()));
    // Example: wanted at 100,100 with size 2000x900 in an area at 0,0 of 1920x1080. The width is
    // cut to 1920, the right edge 2019 is past 1919, so the window moves to x=0. The left and top
    // checks then catch a window that sits above or to the left of the area.
    if (wanted.right() > available.right()) wanted.moveRight(available.right());
    if (wanted.bottom() > available.bottom()) wanted.moveBottom(available.bottom());
    if (wanted.left() < available.left()) wanted.moveLeft(available.left());
    if (wanted.top() < available.top()) wanted.moveTop(available.top());
    return wanted;
}

}  // namespace ui
