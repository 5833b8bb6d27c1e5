// The Excel commands of the main window: the imports and the exports.
#include <QCloseEvent>
#include <QDesktopServices>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>
#include <array>

#include "app/excel_export.h"
#include "ui/import_window.h"
#include "ui/line_page.h"
#include "ui/main_window.h"
#include "ui/thread_worker.h"

namespace ui {

namespace {

// While an import loads, closing the main window stops the import instead: the loading
// replaces the network when it finishes, which must not happen after the exit saved it.
class ImportCloseGuard : public QObject {
public:
    ImportCloseGuard(std::array<ImportWindow*, 2> windows, QObject* parent) : QObject(parent), windows_(windows) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Close)
            for (ImportWindow* w : windows_)
                if (w->worker().busy()) {
                    w->worker().cancel();
                    e->ignore();
                    return true;
                }
        return QObject::eventFilter(watched, e);
    }

private:
    std::array<ImportWindow*, 2> windows_;
};

ImportWindow* importWindowOf(const QWidget* w, bool byOneMeasurement) {
    if (byOneMeasurement) return w->findChild<TFormImport*>();
    return w->findChild<TFormImport2*>();
}

}  // namespace

void TForm1::setUpExcel() {
    // With the window's own message boxes, each import window shows its boxes over itself.
    Asker* importAsker = ownAsker_ ? nullptr : asker_;
    const std::array<ImportWindow*, 2> windows{new TFormImport(session_, importAsker, this),
                                               new TFormImport2(session_, importAsker, this)};
    // One piece of work on the network at a time: while the main window's worker or one
    // import window's runs, the other import windows wait.
    auto holdOthers = [windows](const ImportWindow* running, bool busy) {
        for (ImportWindow* w : windows)
            if (w != running) w->setEnabled(!busy);
    };
    connect(worker_, &ThreadWorker::busyChanged, this, [holdOthers](bool b) { holdOthers(nullptr, b); });
    for (ImportWindow* w : windows) {
        connect(w, &ImportWindow::imported, this, [this, w] {
            pages_->setCurrentIndex(0);
            // The one-measurement window has the line list select its first row.
            if (w->kind() == excel::ImportKind::OneMeasurement && session_.set.LineCount >= 1) selectLine(1);
            raise();
            activateWindow();
        });
        // Nothing in the main window may change the network while an import loads.
        connect(&w->worker(), &ThreadWorker::busyChanged, this, [this, holdOthers, w](bool b) {
            setBusy(b);
            holdOthers(w, b);
        });
    }
    installEventFilter(new ImportCloseGuard(windows, this));
    importHook = [this](bool byOneMeasurement) { return importWindowOf(this, byOneMeasurement)->runModal(); };
}

void TForm1::importExcel(bool byOneMeasurement) {
    ImportWindow* w = importWindowOf(this, byOneMeasurement);
    w->show();
    w->raise();
    w->activateWindow();
}

void TForm1::exportExcel(ExcelExport kind) {
    const auto r = app::exportExcel(session_, *asker_, *worker_, kind);
    if (!r.written) return;
    const QString where = qs(app::exportWrittenMessage(r.path));
    statusBar()->showMessage(where, 60000);
    // The desktop's own program for workbooks shows it; without one the user is told where it is.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(qs(r.path))))
        tell(*asker_, where + QStringLiteral("\nПрограмма для открытия книг Excel не найдена."), Box::Information);
}

}  // namespace ui
