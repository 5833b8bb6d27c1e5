#pragma once
// Page "Линии": the lines of the open file with their ends' equipment, and the line files
// of the folder.
#include <QWidget>

#include "app/session.h"
#include "ui/qt_asker.h"

class QTableView;

namespace ui {

class TForm1;
class LineListModel;
class FileListModel;

class LinePage : public QWidget {
    Q_OBJECT
public:
    LinePage(TForm1& window, app::Session& session, Asker& asker, QWidget* parent = nullptr);

    void addLine();
    void insertLine();
    void deleteLine();
    void moveLine(bool up);
    void copyKO();
    void pasteKO();
    int koSourceLine() const { return koSourceLine_; }

    // Shows the line set and the file list anew.
    void refresh();
    // The file list anew, the open file highlighted (nothing when it is not in the folder).
    void refreshFiles();
    void refreshRow(int line);
    // Highlights the current line without side effects.
    void showCurrentLine();

    QTableView* lineGrid() const { return lineGrid_; }
    QTableView* fileGrid() const { return fileGrid_; }
    LineListModel* lineModel() const { return lineModel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void sessionChanged(const app::Change& c);

    TForm1& window_;
    app::Session& session_;
    Asker& asker_;
    QTableView* lineGrid_ = nullptr;
    QTableView* fileGrid_ = nullptr;
    LineListModel* lineModel_ = nullptr;
    FileListModel* fileModel_ = nullptr;
    int koSourceLine_ = 0;
    bool pressing_ = false;       // a mouse button is down on the grid
    bool pressSelected_ = false;  // the mouse press of the current click changed the row
};

}  // namespace ui
