#include "ui/qt_asker.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "app/session.h"
#include "model/line_commands.h"

namespace ui {

QString qs(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
std::string us(const QString& s) { return s.toStdString(); }
QString qs(const std::filesystem::path& p) { return qs(p.string()); }
std::filesystem::path pathOf(const QString& s) { return std::filesystem::path(us(s)); }

bool mayWrite(const app::Session& s, const std::filesystem::path& path, Asker& asker) {
    if (s.mayWrite(path)) return true;
    asker.tell("Файл " + path.string() + " не был прочитан при загрузке; он не перезаписывается.", Box::Error);
    return false;
}

Answer QtAsker::ask(const std::string& text, Box box, Buttons buttons, const std::string& title) {
    QMessageBox mb(parent_);
    mb.setWindowTitle(title.empty() ? QStringLiteral("КСР 1.9.3") : qs(title));
    mb.setText(qs(text));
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
        case Box::Warning:
            mb.setIcon(QMessageBox::Warning);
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
            return Answer::Cancel;
    }
}

std::optional<std::filesystem::path> QtAsker::chooseFolder(const std::string& caption,
                                                           const std::filesystem::path& start) {
    QString dir = QFileDialog::getExistingDirectory(parent_, qs(caption), qs(start));
    if (dir.isEmpty()) return std::nullopt;
    return pathOf(dir);
}

std::optional<std::filesystem::path> QtAsker::chooseLineFile(const std::filesystem::path& start, bool mustExist) {
    const QString filter = QString::fromUtf8(model::kLineFileFilter);
    QString name = mustExist ? QFileDialog::getOpenFileName(parent_, QString(), qs(start), filter)
                             : QFileDialog::getSaveFileName(parent_, QString(), qs(start), filter);
    if (name.isEmpty()) return std::nullopt;
    if (!mustExist && !name.endsWith(".ksr", Qt::CaseInsensitive) && !QFileInfo(name).exists()) name += ".ksr";
    return pathOf(name);
}

}  // namespace ui
