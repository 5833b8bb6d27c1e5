#pragma once
// "Установка замеров": the points of the two-measurement method of the current span, their
// distances, clearances and heights above sea level. Edits go straight into the span.
#include <QDialog>

#include "app/session.h"
#include "ui/qt_asker.h"
#include "ui/span_widgets.h"

class QTableView;

namespace ui {

class PointModel;

class TFormSetZam : public QDialog {
    Q_OBJECT
public:
    TFormSetZam(app::Session& session, Asker& asker, QWidget* parent = nullptr);

    void add();
    void remove();
    void edit();
    void stopEditing();

    QTableView* grid() const { return grid_; }
    PointModel* model() const { return model_; }

protected:
    void done(int r) override;

private:
    app::Session& session_;
    Asker& asker_;
    PointModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    SlotButtons buttons_;
};

}  // namespace ui
