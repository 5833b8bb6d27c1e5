#pragma once
// "Концевое оборудование" of one line: buses, busbars and the four kinds of equipment at
// both ends, wire counts and the cable insert. Each change is a command; "Отменить
// изменения" and Cancel on closing take back those since the window opened or was saved.
#include <QAbstractTableModel>
#include <QDialog>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/session.h"
#include "catalogs/terminal_equipment.h"
#include "ui/qt_asker.h"

class QComboBox;
class QTableView;
class QSpinBox;
class QLineEdit;

namespace ui {

// The two ends of one group: row 0 end 1 (NameFrom), row 1 end 2 (NameTo).
class EndsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    EndsModel(app::Session& app, int line, catalogs::KOGroup g, QObject* parent = nullptr)
        : QAbstractTableModel(parent), app_(app), line_(line), group_(g) {}
    int rowCount(const QModelIndex& = {}) const override { return 2; }
    int columnCount(const QModelIndex& = {}) const override { return catalogs::isBusGroup(group_) ? 12 : 5; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void refresh() {
        beginResetModel();
        endResetModel();
    }

private:
    app::Session& app_;
    int line_;
    catalogs::KOGroup group_;
};

class TFormSetKO : public QDialog {
    Q_OBJECT
public:
    // openCatalogue(page, kind): shows the catalogue window (modally for the equipment pages).
    TFormSetKO(app::Session& app, Asker& asker, int line, std::function<void(int page, int kind)> openCatalogue = {},
               QWidget* parent = nullptr);

    static constexpr int kGroups = 6;
    // Chooses item i of a group's chooser for the selected end.
    void choose(catalogs::KOGroup g, int item);
    void selectEnd(catalogs::KOGroup g, int end);
    void clearEnd(catalogs::KOGroup g, int end);
    void save();
    void undo();
    void clearAll();
    void resetCable();
    void setCable(bool longTerm, const QString& text);
    void setWireCount(int bus, int value);
    bool modified() const { return modified_; }
    QComboBox* chooser(catalogs::KOGroup g) const { return choosers_[int(g)]; }

protected:
    void done(int r) override;

private:
    void fillChoosers();
    void refreshAll();
    const model::TyLine& line() const { return app_.set.line(line_); }
    // One change of the line's equipment, as a command.
    void edit(const std::function<void(model::TyLine&)>& change);

    app::Session& app_;
    Asker& asker_;
    int line_;
    std::function<void(int, int)> openCatalogue_;
    std::uint64_t backup_ = 0;         // the history when opened or last saved here
    std::vector<model::TyKO> koView_;  // the equipment catalogue by rated current
    bool modified_ = false;
    QComboBox* choosers_[kGroups] = {};
    QTableView* grids_[kGroups] = {};
    EndsModel* models_[kGroups] = {};
    std::vector<int> items_[kGroups];  // chooser item → catalogue entry
    int selectedEnd_[kGroups] = {1, 1, 1, 1, 1, 1};
    QSpinBox* wires_[4] = {};
    QLineEdit* cable_[2] = {};
    bool filling_ = false;
};

}  // namespace ui
