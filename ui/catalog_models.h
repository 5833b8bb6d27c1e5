#pragma once
// Grids of the catalogue window as models over the catalogues in memory.
#include <QAbstractTableModel>

#include "catalogs/catalogues.h"
#include "catalogs/conductor_grid.h"

namespace ui {

// The conductor grid: one row per entry; cell edits go straight into the catalogue it shows
// (the one in force, or an imported one until it is saved).
class ConductorModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ConductorModel(catalogs::ConductorCatalog& cat, QObject* parent = nullptr)
        : QAbstractTableModel(parent), cat_(&cat) {}
    int rowCount(const QModelIndex& = {}) const override { return cat_->CatCount; }
    int columnCount(const QModelIndex& = {}) const override { return catalogs::kConductorGridColumns; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void setEditable(bool on) { editable_ = on; }
    bool editable() const { return editable_; }
    void reset() {
        beginResetModel();
        endResetModel();
    }
    void show(catalogs::ConductorCatalog& cat) {
        beginResetModel();
        cat_ = &cat;
        endResetModel();
    }
    const catalogs::ConductorCatalog& shown() const { return *cat_; }

signals:
    void parseError(const QString& message);

private:
    catalogs::ConductorCatalog* cat_;
    bool editable_ = false;
};

// One of the three clearance grids: row titles in column 0, voltage classes after it.
class ClearanceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind { Ground, Lines, Objects };
    ClearanceModel(catalogs::ClearanceTables& t, Kind kind, QObject* parent = nullptr)
        : QAbstractTableModel(parent), t_(t), kind_(kind) {}
    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return 1 + (showAll_ ? 8 : 5); }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void setShowAll(bool on) {
        beginResetModel();
        showAll_ = on;
        endResetModel();
    }
    void setEditable(bool on) { editable_ = on; }
    void reset() {
        beginResetModel();
        endResetModel();
    }

signals:
    void parseError(const QString& message);

private:
    float* cell(int row, int v) const;
    catalogs::ClearanceTables& t_;
    Kind kind_;
    bool showAll_ = false;
    bool editable_ = false;
};

// The terminal equipment of one kind: the rows name catalogue entries. After "Изменить" or
// "Добавить" every cell can be typed into the entry.
class KOListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit KOListModel(std::vector<model::TyKO>& cat, QObject* parent = nullptr)
        : QAbstractTableModel(parent), cat_(cat) {}
    int rowCount(const QModelIndex& = {}) const override { return int(rows_.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 4; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void setEditable(bool on) { editable_ = on; }
    bool editable() const { return editable_; }
    void setKind(int kind);
    int kind() const { return kind_; }
    // Catalogue index of a row, or -1.
    int entryOf(int row) const { return row >= 0 && row < int(rows_.size()) ? rows_[std::size_t(row)] : -1; }
    void reset() { setKind(kind_); }

signals:
    void parseError(const QString& message);

private:
    std::vector<model::TyKO>& cat_;
    std::vector<int> rows_;
    int kind_ = 0;
    bool editable_ = false;
};

// The temperature table of one equipment entry: ДДТН and АДТН at −20…+40 °C.
class KOTempModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit KOTempModel(std::vector<model::TyKO>& cat, QObject* parent = nullptr)
        : QAbstractTableModel(parent), cat_(cat) {}
    int rowCount(const QModelIndex& = {}) const override { return 3; }
    int columnCount(const QModelIndex& = {}) const override { return 14; }
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void setEntry(int entry) {
        beginResetModel();
        entry_ = entry;
        endResetModel();
    }
    int entry() const { return entry_; }

private:
    std::vector<model::TyKO>& cat_;
    int entry_ = -1;
};

// Stores an integer cell text of the temperature table: empty changes nothing, text that
// is not an integer stores 0. Returns false when nothing was stored.
bool setKOCurrent(model::TyKO& k, int row, int column, const QString& text);
// "Копировать": every current of both tables becomes DDTN[1].
void copyFirstCurrent(model::TyKO& k);

}  // namespace ui
