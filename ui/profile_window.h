#pragma once
// "Профиль трассы": the ground profile under the current span, up to ten points of distance
// from the first tower and ground elevation. Edits go straight into the span.
#include <QDialog>

#include "app/session.h"
#include "ui/qt_asker.h"

class QTableView;
class QSpinBox;

namespace ui {

class ProfileModel;

class TFormZem : public QDialog {
    Q_OBJECT
public:
    TFormZem(app::Session& session, Asker& asker, QWidget* parent = nullptr);

    // "Количество участков": the points kept; lowering it deletes the points beyond.
    void setCount(int m);

    QTableView* grid() const { return grid_; }
    QSpinBox* count() const { return count_; }
    ProfileModel* model() const { return model_; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    app::Session& session_;
    Asker& asker_;
    ProfileModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QSpinBox* count_ = nullptr;
};

}  // namespace ui
