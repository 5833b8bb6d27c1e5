/*
 * Table models that show and edit catalogues in grid views: the conductors, the clearance tables
 * (ground, lines and objects), the KO list and one KO entry's currents by temperature. Each model
 * reads a catalogue it refers to. Every edit goes through an editor_ callback, which is given a
 * caption and a lambda that changes the catalogue. A refused value is reported through the
 * parseError signal and the cell keeps its old value. After a successful edit, a model emits
 * dataChanged for that one cell so the view repaints it.
 */
#include "ui/catalog_models.h"

#include "app/session.h"
#include "catalogs/conductor_grid.h"
#include "catalogs/ko_catalog.h"
#include "model/format.h"
#include "model/numbers.h"
#include "model/text.h"
#include "ui/qt_asker.h"
#include "ui/widgets.h"

namespace ui {

// Catalogue entries are numbered from 1, so view row 0 is entry 1.
QVariant ConductorModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : kNumberAlignment;
    // The editor starts from the exact value, so leaving it unchanged changes nothing.
    if (role == Qt::EditRole) return qs(catalogs::conductorEditText(*cat_, index.row() + 1, index.column()));
    if (role != Qt::DisplayRole) return {};
    return qs(catalogs::conductorCell(*cat_, index.row() + 1, index.column()));
}

QVariant ConductorModel::headerData(int section, Qt::Orientation o, int role) const {
    // Only horizontal display headers are given; rows have none.
    if (role != Qt::DisplayRole || o != Qt::Horizontal) return {};
    return QString::fromUtf8(catalogs::kConductorGridHeaders[section]);
}

Qt::ItemFlags ConductorModel::flags(const QModelIndex& index) const {
    auto f = QAbstractTableModel::flags(index);
    return editable_ ? f | Qt::ItemIsEditable : f;
}

bool ConductorModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !editable_) return false;
    int pos = 0;
    try {
        // Throwing CellRefused ends the lambda at once. pos carries the parser's error position
        // out to the handler below.
        editor_(catalogs::kConductorGridHeaders[index.column()], [&](catalogs::ConductorCatalog& c) {
            // A value the parser refuses leaves the cell as it was.
            if ((pos = catalogs::setConductorCell(c, index.row() + 1, index.column(), us(value.toString()))))
                throw CellRefused{};
        });
    } catch (const model::TextError& e) {
        // A TextError raised by the editor or the parser is shown with its own message.
        emit parseError(qs(e.what()));
        return false;
    } catch (const CellRefused&) {
        emit parseError(qs(model::parseErrorMessage(pos)));
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

namespace {
const char* const kGroundRows[4] = {"Населенная", "Ненаселенная", "Труднодоступная", "Недоступные склоны"};
const char* const kObjectRows[5] = {"Здание", "Автодорога", "Ж/д дорога", "Трамвай", "Троллейбус"};
}  // namespace

int ClearanceModel::rowCount(const QModelIndex&) const {
    // Ground has four rows, Lines one and Objects five, matching the row-name arrays.
    return kind_ == Kind::Ground ? 4 : kind_ == Kind::Lines ? 1 : 5;
}

// This is the static twin of value. It returns a writable reference into whatever tables object
// the editor passes to the lambda. v is the voltage column, which is the view column minus one.
// The Lines table always uses index 0, whatever the row.
float& ClearanceModel::cell(catalogs::ClearanceTables& t, Kind kind, int row, int v) {
    const auto vi = std::size_t(v), r = std::size_t(row);
    switch (kind) {
        case Kind::Ground:
            return t.GabGround[vi][r];
        case Kind::Lines:
            return t.GabLines[vi][0];
        default:
            return t.GabObjects[vi][r];
    }
}

float ClearanceModel::value(int row, int v) const {
    const auto vi = std::size_t(v), r = std::size_t(row);
    switch (kind_) {
        case Kind::Ground:
            return t_.GabGround[vi][r];
        case Kind::Lines:
            return t_.GabLines[vi][0];
        default:
            return t_.GabObjects[vi][r];
    }
}

QVariant ClearanceModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : kNumberAlignment;
    if (role == Qt::EditRole && index.column() > 0)
        return qs(catalogs::exactNumber(value(index.row(), index.column() - 1)));
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    if (index.column() == 0) {
        if (kind_ == Kind::Ground) return QString::fromUtf8(kGroundRows[index.row()]);
        if (kind_ == Kind::Lines) return QStringLiteral("Минимальное расстояние между проводами, м");
        return QString::fromUtf8(kObjectRows[index.row()]);
    }
    return qs(model::fmt("%4.1f", double(value(index.row(), index.column() - 1))));
}

QVariant ClearanceModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole || o != Qt::Horizontal) return {};
    if (section == 0)
        return kind_ == Kind::Ground    ? QStringLiteral("Тип местности")
               : kind_ == Kind::Objects ? QStringLiteral("Тип препятствия")
                                        : QString();
    // From column 1 on, each header is the voltage text followed by "кВ".
    return QString::fromUtf8(model::kVoltageText[section - 1]) + QStringLiteral("кВ");
}

Qt::ItemFlags ClearanceModel::flags(const QModelIndex& index) const {
    auto f = QAbstractTableModel::flags(index);
    return editable_ && index.column() > 0 ? f | Qt::ItemIsEditable : f;
}

bool ClearanceModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !editable_ || index.column() == 0) return false;
    // The text is parsed before editor_ is called, so a refused value never reaches the catalogue.
    auto p = model::StrToFloatChecked(us(value.toString()));
    if (!p.ok()) {
        // A value the parser refuses leaves the cell as it was.
        emit parseError(qs(model::parseErrorMessage(p.errorPos)));
        return false;
    }
    // The caption given to editor_ is the column header, which is the voltage.
    editor_(us(headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString()),
            [&](catalogs::ClearanceTables& t) { cell(t, kind_, index.row(), index.column() - 1) = p.value; });
    emit dataChanged(index, index);
    return true;
}

void KOListModel::setKind(int kind) {
    beginResetModel();
    kind_ = kind;
    // rows_ maps view rows to catalogue indices for the chosen kind. The reset makes views reread
    // the row count and the cells.
    rows_ = catalogs::entriesOfKind(cat_, kind);
    endResetModel();
}

QVariant KOListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() >= 2 ? kNumberAlignment : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const model::TyKO& k = cat_[std::size_t(rows_[std::size_t(index.row())])];
    switch (index.column()) {
        case 0:
            return qs(k.Mark);
        case 1:
            return qs(k.FullName);
        case 2:
            // Divided by 1000 to match the "U ,кВ" header. Format 'g' with 15 digits drops
            // trailing zeros, so 110000 shows as "110".
            return QString::number(double(k.Unom) / 1000, 'g', 15);
        case 3:
            return QString::number(k.Inom);
        default:
            return {};
    }
}

Qt::ItemFlags KOListModel::flags(const QModelIndex& index) const {
    auto f = QAbstractTableModel::flags(index);
    return editable_ ? f | Qt::ItemIsEditable : f;
}

bool KOListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // entry is the catalogue index behind the view row; a negative value means there is none, and
    // the edit is refused.
    const int entry = entryOf(index.row());
    if (!index.isValid() || role != Qt::EditRole || !editable_ || entry < 0) return false;
    // Indexed by column 0 to 3, in the same order as the headers.
    static const catalogs::KOField fields[4] = {catalogs::KOField::Mark, catalogs::KOField::FullName,
                                                catalogs::KOField::Unom, catalogs::KOField::Inom};
    int pos = 0;
    try {
        editor_(
            us(headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString()),
            [&](std::vector<model::TyKO>& c) {
                if ((pos = catalogs::setKOField(c[std::size_t(entry)], fields[index.column()], us(value.toString()))))
                    throw CellRefused{};
            });
    } catch (const model::TextError& e) {
        emit parseError(qs(e.what()));
        return false;
    } catch (const CellRefused&) {
        emit parseError(qs(model::parseErrorMessage(pos)));
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

QVariant KOListModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole || o != Qt::Horizontal) return {};
    static const char* const h[4] = {"Тип", "Полное наименование", "U ,кВ", "I ,A"};
    return QString::fromUtf8(h[section]);
}

QVariant KOTempModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int r = index.row(), c = index.column();
    if (role == Qt::TextAlignmentRole) return c == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : kNumberAlignment;
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // Row 0 is the temperature header. Column c shows 5*c-25, so columns 1 to 13 give -20 to 40 in
    // steps of 5.
    if (r == 0) return c == 0 ? QString() : QString::number(5 * c - 25);
    if (c == 0) return r == 1 ? QStringLiteral("ДДТН") : QStringLiteral("AДТН");  // Latin A, as the page has it
    // When entry_ lies outside the catalogue, for example because no entry is chosen, the current
    // cells are empty.
    if (entry_ < 0 || entry_ >= int(cat_.size())) return {};
    const auto& k = cat_[std::size_t(entry_)];
    return QString::number(r == 1 ? k.DDTN[c] : k.ADTN[c]);
}

Qt::ItemFlags KOTempModel::flags(const QModelIndex& index) const {
    auto f = QAbstractTableModel::flags(index);
    // The header row and the label column cannot be edited.
    return index.row() >= 1 && index.column() >= 1 ? f | Qt::ItemIsEditable : f;
}

bool KOTempModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || entry_ < 0 || entry_ >= int(cat_.size())) return false;
    bool stored = false;
    editor_(index.row() == 1 ? "ДДТН" : "АДТН", [&](std::vector<model::TyKO>& c) {
        stored = setKOCurrent(c[std::size_t(entry_)], index.row(), index.column(), value.toString());
    });
    if (!stored) return false;
    emit dataChanged(index, index);
    return true;
}

// Accepts row 1 (ДДТН) or row 2 (АДТН) and columns 1 to 13. The trimmed text must be a whole
// integer: " 350 " stores 350, while "350.5" or empty text returns false and leaves the value
// unchanged.
bool setKOCurrent(model::TyKO& k, int row, int column, const QString& text) {
    if (row < 1 || row > 2 || column < 1 || column > 13 || text.isEmpty()) return false;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) return false;
    (row == 1 ? k.DDTN : k.ADTN)[column] = v;
    return true;
}

// Fills all 13 temperatures of both rows with the first ДДТН value. For example, DDTN[1]=400 makes
// every DDTN and ADTN entry from 1 to 13 equal 400. Index 0 is left untouched.
void copyFirstCurrent(model::TyKO& k) {
    const int v = k.DDTN[1];
    for (int c = 1; c <= 13; ++c) k.DDTN[c] = k.ADTN[c] = v;
}

}  // namespace ui
