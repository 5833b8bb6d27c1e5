/*
 * Implements the Qt side of the application's Asker: conversions between UTF-8 std::string,
 * QString and filesystem paths, modal message boxes that map the application's Box and Buttons
 * onto QMessageBox icons and buttons, and file and folder dialogs. The static dialog builders
 * return a configured but unexecuted QFileDialog owned by the caller; chooseFolder and
 * chooseLineFile run one modally over parent_ and return its first selected path, or nullopt. Each
 * dialog opens in the nearest folder of the start path that still exists.
 */
#include "ui/qt_asker.h"
#include "model/version.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "app/session.h"
#include "model/line_commands.h"
#include "ui/widgets.h"

namespace ui {

// The length is passed explicitly, so the text need not end in a zero byte and an embedded zero
// byte is kept.
QString qs(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
std::string us(const QString& s) { return s.toStdString(); }
QString qs(const std::filesystem::path& p) { return qs(p.string()); }
std::filesystem::path pathOf(const QString& s) { return std::filesystem::path(us(s)); }

// Delegates the decision to Session::mayWrite; on refusal the user is told which file was kept,
// and the caller must not write it.
bool mayWrite(const app::Session& s, const std::filesystem::path& path, Asker& asker) {
    if (s.mayWrite(path)) return true;
    asker.tell("Файл " + path.string() + " не был прочитан при загрузке; он не перезаписывается.", Box::Error);
    return false;
}

Answer QtAsker::ask(const std::string& text, Box box, Buttons buttons, const std::string& title) {
    QMessageBox mb(parent_);
    // An empty title falls back to the program's title.
    mb.setWindowTitle(title.empty() ? QString::fromUtf8(model::kProgramTitle) : qs(title));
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
    // Every Buttons value assigns b; YesNoDefaultNo gives the same buttons as YesNo and differs
    // only in the default button set just below.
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
        case Buttons::YesNoDefaultNo:
            b = QMessageBox::Yes | QMessageBox::No;
            break;
    }
    mb.setStandardButtons(b);
    if (buttons == Buttons::YesNoDefaultNo) mb.setDefaultButton(QMessageBox::No);
    // exec returns the standard button that was clicked; any other result, Cancel included,
    // becomes Answer::Cancel.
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

namespace {
// Climbs parent by parent until a directory is found, e.g. a missing "/data/lines/old" whose
// parent "/data/lines" exists gives "/data/lines"; an empty QString comes back when nothing on the
// way exists. The error code stops is_directory from throwing, and any error counts as not a
// directory.
QString existingFolder(std::filesystem::path p) {
    std::error_code ec;
    while (!p.empty() && !std::filesystem::is_directory(p, ec)) {
        // At a root the parent equals the path itself, so without this check the loop would never
        // end; a relative path ends instead by becoming empty.
        if (p == p.parent_path()) break;
        p = p.parent_path();
    }
    return p.empty() || !std::filesystem::is_directory(p, ec) ? QString() : qs(p);
}
}  // namespace

std::unique_ptr<QFileDialog> QtAsker::lineFileDialog(QWidget* parent, const std::filesystem::path& start,
                                                     bool mustExist) {
    auto d = std::make_unique<QFileDialog>(
        parent, mustExist ? QStringLiteral("Открыть файл линий") : QStringLiteral("Файл линий"));
    makeDialog(d.get());
    d->setDirectory(existingFolder(start));
    d->setNameFilter(QString::fromUtf8(model::kLineFileFilter));
    d->setAcceptMode(mustExist ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    d->setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The suffix is added only in save mode, when the typed name has none.
    if (!mustExist) d->setDefaultSuffix(QStringLiteral("ksr"));
    return d;
}

std::unique_ptr<QFileDialog> QtAsker::folderDialog(QWidget* parent, const std::string& caption,
                                                   const std::filesystem::path& start) {
    auto d = std::make_unique<QFileDialog>(parent, qs(caption));
    makeDialog(d.get());
    d->setDirectory(existingFolder(start));
    d->setFileMode(QFileDialog::Directory);
    d->setOption(QFileDialog::ShowDirsOnly);
    return d;
}

std::optional<std::filesystem::path> QtAsker::chooseFolder(const std::string& caption,
                                                           const std::filesystem::path& start) {
    auto d = folderDialog(parent_, caption, start);
    // An accepted dialog with nothing selected is treated like a cancel.
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return std::nullopt;
    return pathOf(d->selectedFiles().first());
}

std::optional<std::filesystem::path> QtAsker::chooseLineFile(const std::filesystem::path& start, bool mustExist) {
    auto d = lineFileDialog(parent_, start, mustExist);
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return std::nullopt;
    return pathOf(d->selectedFiles().first());
}

}  // namespace ui
