#pragma once
// Grids of the catalogue window as models over the catalogues in memory.
#include <QAbstractTableModel>
#include <functional>
#include <string>

#include "catalogs/catalogues.h"
#include "catalogs/conductor_grid.h"

namespace ui {

// How a grid changes the catalogue it shows: what (for the name of the command) and the
// change. The change throws CellRefused to leave everything as it was.
template <class T>
using CatalogueEditor = std::function<void(const std::string& what, const std::function<void(T&)>& change)>;
struct CellRefused {};

// The conductor grid: one row per entry; cell edits go through the editor to the catalogue it
// shows (the one in force, or an imported one until it is saved).
class ConductorModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ConductorModel(const catalogs::ConductorCatalog& cat, CatalogueEditor<catalogs::ConductorCatalog> editor,
                   QObject* parent = nullptr)
        : QAbstractTableModel(parent), cat_(&cat), editor_(std::move(editor)) {}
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
    void show(const catalogs::ConductorCatalog& cat, CatalogueEditor<catalogs::ConductorCatalog> editor) {
        beginResetModel();
        cat_ = &cat;
        editor_ = std::move(editor);
        endResetModel();
    }
    const catalogs::ConductorCatalog& shown() const { return *cat_; }

signals:
    void parseError(const QString& message);

private:
    const catalogs::ConductorCatalog* cat_;
    CatalogueEditor<catalogs::ConductorCatalog> editor_;
    bool editable_ = false;
};

// One of the three clearance grids: row titles in column 0, voltage classes after it.
class ClearanceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind { Ground, Lines, Objects };
    ClearanceModel(const catalogs::ClearanceTables& t, CatalogueEditor<catalogs::ClearanceTables> editor, Kind kind,
                   QObject* parent = nullptr)
        : QAbstractTableModel(parent), t_(t), editor_(std::move(editor)), kind_(kind) {}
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
    static float& cell(catalogs::ClearanceTables& t, Kind kind, int row, int v);
    float value(int row, int v) const;
    const catalogs::ClearanceTables& t_;
    CatalogueEditor<catalogs::ClearanceTables> editor_;
    Kind kind_;
    bool showAll_ = false;
    bool editable_ = false;
};

// The terminal equipment of one kind: the rows name catalogue entries. After "Изменить" or
// "Добавить" every cell can be typed into the entry.
class KOListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    KOListModel(const std::vector<model::TyKO>& cat, CatalogueEditor<std::vector<model::TyKO>> editor,
                QObject* parent = nullptr)
        : QAbstractTableModel(parent), cat_(cat), editor_(std::move(editor)) {}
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
    const std::vector<model::TyKO>& cat_;
    CatalogueEditor<std::vector<model::TyKO>> editor_;
    std::vector<int> rows_;
    int kind_ = 0;
    bool editable_ = false;
};

// The temperature table of one equipment entry: ДДТН and АДТН at −20…+40 °C.
class KOTempModel : public QAbstractTableModel {
    Q_OBJECT
public:
    KOTempModel(const std::vector<model::TyKO>& cat, CatalogueEditor<std::vector<model::TyKO>> editor,
                QObject* parent = nullptr)
        : QAbstractTableModel(parent), cat_(cat), editor_(std::move(editor)) {}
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
    const std::vector<model::TyKO>& cat_;
    CatalogueEditor<std::vector<model::TyKO>> editor_;
    int entry_ = -1;
};

// Stores an integer cell text of the temperature table: empty changes nothing, and neither
// does text that is not an integer. Returns false when nothing was stored.
bool setKOCurrent(model::TyKO& k, int row, int column, const QString& text);
// "Копировать": every current of both tables becomes DDTN[1].
void copyFirstCurrent(model::TyKO& k);

}  // namespace ui
