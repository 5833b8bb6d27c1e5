#pragma once
// The main window: menu, toolbar, the five pages, start-up and exit. Every command is a
// call into the application layer; the window shows what it decides.
#include <QMainWindow>
#include <memory>

#include "app/calculations.h"
#include "app/excel_export.h"
#include "app/file_commands.h"
#include "app/session.h"
#include "engine/report.h"
#include "ui/qt_asker.h"

class QTabWidget;
class QProgressBar;
class QRadioButton;
class QLabel;
class QToolButton;
class QAction;

namespace ui {

class LinePage;
class PathLabel;
class SpanPage;
class InitialDataPage;
class SpanCalcPage;
class LineCalcPage;
class TFormCat;
class ThreadWorker;
class HelpWindow;
class SessionEvents;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // asker: where questions go; the window's own message boxes when null.
    TForm1(app::Session& session, Asker* asker = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    // Start-up: placement, catalogues, the folder check. False when the user chose to leave.
    // file: a line file named on the command line, opened instead of the remembered one.
    bool start(const std::filesystem::path& file = {});

    app::Session& session() { return session_; }
    // What changed in the session, for every page and window.
    SessionEvents& events() { return *events_; }
    Asker& asker() { return *asker_; }
    ThreadWorker& worker() { return *worker_; }

    // Commands (toolbar, menu and page buttons call these; so do the tests).
    void newFile();
    void openFile();
    void saveFile();
    void saveFileAs();
    void openFileRow(int row);
    void deleteFileRow(int row);
    void chooseFolder();
    void selectLine(int line);
    // "Правка": take back the last edit, do again the one taken back.
    void undo();
    void redo();
    // Spans (main_window_spans.cpp).
    void copySpanToBuffer();
    void pasteSpanFromBuffer();
    void showMeasurements();
    // Calculations (main_window_calc.cpp).
    void spanCalculation();
    void spanCalculationFromMenu();
    void lineCalculation();
    void tempReport(bool allLines);
    // The plotted currents of the line last calculated, at −20..+45 °C.
    void lineCurves();
    void copySpanView();
    // Excel (main_window_excel.cpp).
    using ExcelExport = app::ExportKind;
    void importExcel(bool byOneMeasurement);
    void exportExcel(ExcelExport kind);
    void setRulesEdition(int edition);
    void showAbout();
    // F1: the user guide.
    void showHelp();
    HelpWindow* helpWindow();
    void showCatalogue(int page);
    void showTerminalEquipment();

    TFormCat* catalogue();
    LinePage* linePage() const { return linePage_; }
    SpanCalcPage* spanCalcPage() const { return spanCalcPage_; }
    LineCalcPage* lineCalcPage() const { return lineCalcPage_; }
    QTabWidget* pages() const { return pages_; }

    // The import windows of the start-up question (set once they exist).
    app::ImportHook importHook;

protected:
    void closeEvent(class QCloseEvent* e) override;

private:
    void buildMenu();
    void buildToolBar();
    void updateTitle();
    void updateUndoActions();
    void sessionChanged(const app::Change& c);
    void showMessages(const std::vector<app::Message>& messages);
    void setBusy(bool busy);
    // Parts of the construction that live with their commands.
    void setUpExcel();
    void setUpCalc();

    app::Session& session_;
    SessionEvents* events_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    std::unique_ptr<Asker> ownAsker_;
    Asker* asker_;
    QTabWidget* pages_ = nullptr;
    LinePage* linePage_ = nullptr;
    SpanPage* spanPage_ = nullptr;
    friend class SpanPage;
    InitialDataPage* initialDataPage_ = nullptr;
    SpanCalcPage* spanCalcPage_ = nullptr;
    LineCalcPage* lineCalcPage_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QToolButton* cancel_ = nullptr;
    ThreadWorker* worker_ = nullptr;
    QRadioButton* pue6_ = nullptr;
    QRadioButton* pue7_ = nullptr;
    PathLabel* fileLabel_ = nullptr;
    TFormCat* catalogue_ = nullptr;
    HelpWindow* help_ = nullptr;
    // A worker (the calculation's or an import's) runs: nothing may edit the line set.
    bool busy_ = false;
};

}  // namespace ui
