/*
 * A window that asks, through a Chooser, for a folder of release 1.9 line files or for a conductor
 * catalogue, and hands either to the converter. A folder is converted on a pool thread: each
 * file's result is posted back to addResult as it finishes, and the future watcher's finished
 * signal runs folderDone, which counts the outcomes, shows the summary and emits
 * conversionFinished. A catalogue is converted at once on the window's thread. Whether a folder
 * run is active is read from the watcher, and both buttons stay disabled while it runs.
 */
#include "ksrconv/convert_window.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace ksrconv {

namespace {
// Builds the path from the QString's std::string form.
std::filesystem::path toPath(const QString& s) { return std::filesystem::path(s.toStdString()); }
// The converter's texts are UTF-8 bytes; passing the size keeps the whole string.
QString qs(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
}  // namespace

std::optional<QString> DialogChooser::chooseFolder(QWidget* parent, const QString& caption, const QString& start) {
    QString dir = QFileDialog::getExistingDirectory(parent, caption, start);
    // An empty name means the dialog was cancelled, which becomes no value, so the caller does
    // nothing.
    if (dir.isEmpty()) return std::nullopt;
    return dir;
}

std::optional<QString> DialogChooser::chooseCatalogue(QWidget* parent, const QString& start) {
    // The filter offers only .cat files.
    QString file = QFileDialog::getOpenFileName(parent, QString(), start, QStringLiteral("Каталог проводов (*.cat)"));
    if (file.isEmpty()) return std::nullopt;
    return file;
}

// The widgets are created without a parent; the layout set on this window reparents them, and the
// window then owns them.
TFormConv::TFormConv(Chooser& chooser, QWidget* parent) : QWidget(parent), chooser_(chooser) {
    setObjectName("TFormConv");
    setWindowTitle(QStringLiteral("Конвертер файлов программы КСР"));

    folderButton_ = new QPushButton(QStringLiteral("Выбрать папку  с линиями"));
    folderButton_->setObjectName("Button1");
    catalogueButton_ = new QPushButton(QStringLiteral("Конвертировать каталог проводов"));
    catalogueButton_->setObjectName("Button2");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(folderButton_);
    buttons->addWidget(catalogueButton_);
    buttons->addStretch();

    auto* from = new QLabel(QStringLiteral("Файлы KSR из версии 1.9 в "));
    from->setObjectName("Label1");
    flavour192_ = new QRadioButton(QStringLiteral("1.9.2"));
    flavour192_->setObjectName("RadioButton1");
    flavour193_ = new QRadioButton(QStringLiteral("1.9.3"));
    flavour193_->setObjectName("RadioButton2");
    // With 1.9.3 and the old name checked by default, untouched options give Release193, no suffix
    // and a backup.
    flavour193_->setChecked(true);
    // All four radio buttons end up with the same parent and would be exclusive as one set; the
    // two groups make version and naming two separate choices.
    auto* flavours = new QButtonGroup(this);
    flavours->addButton(flavour192_);
    flavours->addButton(flavour193_);
    auto* flavourRow = new QHBoxLayout;
    flavourRow->addWidget(from);
    flavourRow->addWidget(flavour192_);
    flavourRow->addWidget(flavour193_);
    flavourRow->addStretch();

    suffixNew_ = new QRadioButton(QStringLiteral("Дописывать в названии файла <_new> после конвертации"));
    suffixNew_->setObjectName("RadioButton3");
    sameName_ = new QRadioButton(QStringLiteral("Использовать старое имя файла"));
    sameName_->setObjectName("RadioButton4");
    sameName_->setChecked(true);
    auto* naming = new QButtonGroup(this);
    naming->addButton(suffixNew_);
    naming->addButton(sameName_);

    done_ = new QLabel(QStringLiteral("файлы успешно конвертированы"));
    done_->setObjectName("Label2");
    // Hidden until a folder run finishes, and hidden again when the next one starts.
    done_->hide();

    results_ = new QPlainTextEdit;
    results_->setObjectName("MemoResults");
    results_->setReadOnly(true);
    results_->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(flavourRow);
    layout->addWidget(suffixNew_);
    layout->addWidget(sameName_);
    layout->addWidget(done_);
    // A stretch of 1 gives the result list all the spare height.
    layout->addWidget(results_, 1);
    resize(640, 340);

    connect(folderButton_, &QPushButton::clicked, this, &TFormConv::ConvertFolder);
    connect(catalogueButton_, &QPushButton::clicked, this, &TFormConv::ConvertCatalogue);
    // folderDone runs on the window's thread once the worker's future has its result.
    connect(&watcher_, &QFutureWatcher<bool>::finished, this, &TFormConv::folderDone);
}

// The worker posts to this window: let it finish its file first (the run may stop between
// files only, so no file is left half converted; none would be anyway).
TFormConv::~TFormConv() { watcher_.waitForFinished(); }

// Read from the radio buttons at call time; convertFolder copies them before starting, so clicks
// during a run do not change it.
convert::FolderOptions TFormConv::options() const {
    convert::FolderOptions o;
    o.flavour = flavour192_->isChecked() ? convert::Flavour::Release192 : convert::Flavour::Release193;
    o.suffixNew = suffixNew_->isChecked();
    // Written over in place, the originals are kept beside them.
    o.backup = !o.suffixNew;
    return o;
}

void TFormConv::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // placed_ makes the centring happen on the first show only, so a window the user moved stays
    // there when shown again.
    if (placed_) return;
    placed_ = true;
    // In the middle of the screen it opens on.
    if (QScreen* s = screen()) {
        // frameGeometry includes the title bar, so the whole frame is centred, not just the client
        // area.
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

QString TFormConv::results() const { return results_->toPlainText(); }

// A cancelled dialog converts nothing.
void TFormConv::ConvertFolder() {
    if (auto dir = chooser_.chooseFolder(this, QStringLiteral("Выберите папку с линиями"), QDir::currentPath()))
        convertFolder(*dir);
}

void TFormConv::ConvertCatalogue() {
    if (auto file = chooser_.chooseCatalogue(this, QDir::currentPath())) convertCatalogue(*file);
}

void TFormConv::convertFolder(const QString& folder) {
    // convertFolder is public, so it is guarded here as well as by the disabled button.
    if (busy()) return;
    results_->clear();
    done_->hide();
    // The buttons are disabled before the worker starts, so no second run can be queued behind it.
    setBusy(true);
    const auto path = toPath(folder);
    const auto opts = options();
    // A 1000-line file takes seconds: the window stays responsive and lists each file
    // as it is done.
    watcher_.setFuture(QtConcurrent::run([this, path, opts] {
        try {
            auto results = convert::ConvertFolder(path, opts, [this](const convert::FileResult& r) {
                // The callback runs on the worker thread; a queued call by name runs the addResult
                // slot on the window's thread, one line per file.
                QMetaObject::invokeMethod(this, "addResult", Qt::QueuedConnection, Q_ARG(QString, qs(r.textRu())));
            });
            // An empty result still ends with a line, so the list never stays blank.
            if (results.empty())
                QMetaObject::invokeMethod(this, "addResult", Qt::QueuedConnection,
                                          Q_ARG(QString, qs(path.string() + ": в папке нет файлов .ksr")));
            return results;
        } catch (const std::exception& e) {
            QMetaObject::invokeMethod(this, "addResult", Qt::QueuedConnection,
                                      Q_ARG(QString, qs(std::string("ошибка: ") + e.what())));
            convert::FileResult failed;
            failed.name = path.string();
            return std::vector<convert::FileResult>{failed};
        }
    }));
}

// The result is ready here. For example, 3 converted and nothing else gives the success text, no
// results give "нет файлов", and 2 converted with 1 failed gives the counts.
void TFormConv::folderDone() {
    setBusy(false);
    // Success is said only when every file converted; otherwise how many did not, and the
    // list says which.
    int converted = 0, skipped = 0, failed = 0;
    for (const auto& r : watcher_.result()) {
        if (r.outcome == convert::FileResult::Outcome::Converted) ++converted;
        if (r.outcome == convert::FileResult::Outcome::Skipped) ++skipped;
        if (r.outcome == convert::FileResult::Outcome::Failed) ++failed;
    }
    if (skipped == 0 && failed == 0 && converted > 0)
        done_->setText(QStringLiteral("файлы успешно конвертированы"));
    else if (converted == 0 && skipped == 0 && failed == 0)
        done_->setText(QStringLiteral("нет файлов для конвертации"));
    else
        done_->setText(QStringLiteral("конвертировано файлов: %1, пропущено: %2, с ошибкой: %3")
                           .arg(converted)
                           .arg(skipped)
                           .arg(failed));
    done_->show();
    // Sent after the summary is shown.
    emit conversionFinished();
}

void TFormConv::convertCatalogue(const QString& file) {
    // Refused while a folder run is active, so a catalogue and a folder are never converted at the
    // same time.
    if (busy()) return;
    // A catalogue is at most 19 KB: converted at once, its original kept beside it.
    addResult(qs(convert::ConvertCatalogue(toPath(file), true).textRu()));
}

// Reached only on the window's thread, directly or through the queued calls.
void TFormConv::addResult(const QString& line) { results_->appendPlainText(line); }

// The cursor is set on this window only, and unsetCursor returns it to the inherited one.
void TFormConv::setBusy(bool on) {
    folderButton_->setEnabled(!on);
    catalogueButton_->setEnabled(!on);
    if (on)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

}  // namespace ksrconv
