#pragma once
// "Задать препятсвия": the obstacles of the current span. The window stays open beside the
// main window and follows its span: when another span becomes current it shows that one,
// and its caption names it. Each edit is a command on the span it was made in.
#include <QWidget>
#include <functional>

#include "app/session.h"
#include "ui/qt_asker.h"
#include "ui/span_widgets.h"

class QTableView;
class QComboBox;

namespace ui {

class ObstacleModel;
class SessionEvents;

class TFormSetPrep : public QWidget {
    Q_OBJECT
public:
    // save: saves the line file ("Сохранить").
    TFormSetPrep(app::Session& session, SessionEvents& events, Asker& asker, std::function<void()> save,
                 QWidget* parent = nullptr);

    // Shows the current span of the session (the window follows the main window with it).
    void reload();
    void add();
    void remove();
    void edit();
    void saveEdits();
    void sortByHeight();
    void sortByKind();
    void chooseKind(int kind);

    QTableView* grid() const { return grid_; }
    ObstacleModel* model() const { return model_; }
    QComboBox* kindSelector() const { return kinds_; }
    // The span shown: line and span number.
    int line() const { return line_; }
    int spanNumber() const { return span_; }

signals:
    // For the span page's obstacle selector, which lists them as "#1".."#n" after a deletion.
    void obstaclesDeleted();
    void closed();

protected:
    void closeEvent(class QCloseEvent* e) override;

private:
    const model::TySpan* span() const;
    void setEditing(bool on);
    void showKindOfCurrentRow();

    app::Session& session_;
    Asker& asker_;
    std::function<void()> save_;
    ObstacleModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QComboBox* kinds_ = nullptr;
    SlotButtons buttons_;
    int line_ = 0, span_ = 0;
};

}  // namespace ui
