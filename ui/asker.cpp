/*
 * Implements the user-dialog interface with Qt widgets. ask builds a modal message box from a box
 * kind and a button set, then maps the pressed button back to an Answer. The two choosers wrap the
 * native folder and file dialogs and turn a cancelled dialog into an empty optional. Every dialog
 * is placed over the parent window given at construction.
 */
#include "ui/asker.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "model/line_commands.h"

namespace ui {

Answer QtAsker::ask(const QString& text, Box box, Buttons buttons, const QString& title) {
    QMessageBox mb(parent_);
    // An empty title gives a fixed program title.
    mb.setWindowTitle(title.isEmpty() ? QStringLiteral("КСР 1.9.3") : title);
    mb.setText(text);
    switch (box) {
        case Box::Custom:
            mb.setIcon(QMessageBox::NoIcon);
            break;
        case Box::Confirmation:
            mb.setIcon(QMessageBox::Question);
            break;
        case Box::Error:
            mb.setIcon(QMessageBox::Critical);
            break;
        case Box::Information:
            mb.setIcon(QMessageBox::Information);
            break;
    }
    QMessageBox::StandardButtons b;
    switch (buttons) {
        case Buttons::Ok:
            b = QMessageBox::Ok;
            break;
        case Buttons::Yes:
            b = QMessageBox::Yes;
            break;
        case Buttons::YesNo:
            b = QMessageBox::Yes | QMessageBox::No;
            break;
        case Buttons::YesCancel:
            b = QMessageBox::Yes | QMessageBox::Cancel;
            break;
        case Buttons::YesNoCancel:
            b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
        case Buttons::OkCancel:
            b = QMessageBox::Ok | QMessageBox::Cancel;
            break;
    }
    mb.setStandardButtons(b);
    switch (mb.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Ok:
            return Answer::Ok;
        default:
            // Closing the box with Escape or the window's close button, like any other button,
            // counts as Cancel.
            return Answer::Cancel;
    }
}

std::optional<QString> QtAsker::chooseFolder(const QString& caption, const QString& start) {
    QString dir = QFileDialog::getExistingDirectory(parent_, caption, start);
    // Qt returns an empty string on cancel, and it becomes nullopt here.
    if (dir.isEmpty()) return std::nullopt;
    return dir;
}

std::optional<QString> QtAsker::chooseLineFile(const QString& start, bool mustExist) {
    const QString filter = QString::fromUtf8(model::kLineFileFilter);
    QString name = mustExist ? QFileDialog::getOpenFileName(parent_, QString(), start, filter)
                             : QFileDialog::getSaveFileName(parent_, QString(), start, filter);
    if (name.isEmpty()) return std::nullopt;
    // For New or Save as, ".ksr" is added only when the name lacks it and no file of the typed
    // name exists. For example, "line1" becomes "line1.ksr", while an existing file named "notes"
    // keeps its name.
    if (!mustExist && !name.endsWith(".ksr", Qt::CaseInsensitive) && !QFileInfo(name).exists()) name += ".ksr";
    return name;
}

}  // namespace ui
