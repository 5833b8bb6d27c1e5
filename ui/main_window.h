#pragma once
// The main window: menu, toolbar, the five pages, start-up and exit.
#include <QMainWindow>
#include <memory>

#include "engine/report.h"
#include "ui/app.h"

class QTabWidget;
class QTableView;
class QTextEdit;
class QProgressBar;
class QRadioButton;
class QLabel;

namespace ui {

class LineListModel;
class TFormCat;
class FileListModel;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // asker: where questions go; the window's own message boxes when null.
    TForm1(App& app, Asker* asker = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    // Start-up: placement, catalogues, the folder check. False when the user chose to leave.
    bool start();

    App& app() { return app_; }
    Asker& asker() { return *asker_; }

    // Commands (toolbar, menu and page buttons call these; so do the tests).
    void newFile();
    void openFile();
    void saveFile();
    void saveFileAs();
    void selectLine(int line);
    void addLine();
    void insertLine();
    void deleteLine();
    void moveLine(bool up);
    void copyKO();
    void pasteKO();
    void openFileRow(int row);
    void deleteFileRow();
    void chooseFolder();
    void spanCalculation();
    void spanCalculationFromMenu();
    void lineCalculation();
    void tempReport(bool allLines);
    void setRulesEdition(int edition);
    void showAbout();
    void showCatalogue(int page);
    void showTerminalEquipment();

    // Rebuilds the line grid and the file list from the data.
    void refreshLists();
    TFormCat* catalogue();
    int koSourceLine() const { return koSourceLine_; }

protected:
    void closeEvent(class QCloseEvent* e) override;

private:
    void buildMenu();
    void buildToolBar();
    QWidget* buildLinePage();
    void showReport(QTextEdit* target, const engine::Report& r);
    void notYet(const QString& what);

    App& app_;
    std::unique_ptr<Asker> ownAsker_;
    Asker* asker_;
    QTabWidget* pages_ = nullptr;
    QTableView* lineGrid_ = nullptr;
    QTableView* fileGrid_ = nullptr;
    LineListModel* lineModel_ = nullptr;
    FileListModel* fileModel_ = nullptr;
    QTextEdit* spanResult_ = nullptr;
    QTextEdit* lineResult_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QRadioButton* pue6_ = nullptr;
    QRadioButton* pue7_ = nullptr;
    TFormCat* catalogue_ = nullptr;
    int koSourceLine_ = 0;
    bool exiting_ = false;
};

}  // namespace ui
