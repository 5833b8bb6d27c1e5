/*
 * Serves page "Линии" with two models over the session. The line grid shows line r+1 of the line
 * set in row r, one column for each Column value. The file list shows session fileList by row.
 * Only the From, To, LineNo and Voltage cells can be edited, and those edits go to app edit
 * functions on the session. Text the app cannot accept comes back as the parseError signal, either
 * from the position setLineNo returns or from a caught TextError.
 */
#include "ui/line_list_model.h"

#include "app/edits.h"
#include "model/format.h"
#include "model/line_edits.h"
#include "model/numbers.h"
#include "model/text.h"
#include "ui/widgets.h"

namespace ui {

// Precision 15 in 'g' format drops trailing zeros: 120.0 gives "120" and 0.25 gives "0.25".
QString generalFloat(double x) { return QString::number(x, 'g', 15); }

namespace {
// Indexed by Column, so the order here must follow the enum.
const char* const kHeaders[LineListModel::Count] = {"№",   "ОТ",  "ДО", "№ ВЛ", "U ВЛ",       "Кол пр", "Ош1",
                                                    "Ош2", "В1",  "В2", "Р1",   "Р2",         "З1",     "З2",
                                                    "ТТ1", "ТТ2", "Ш1", "Ш2",   "К ДДНТ/АДТН"};
}

QVariant LineListModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole || o != Qt::Horizontal || section < 0 || section >= Count) return {};
    return QString::fromUtf8(kHeaders[section]);
}

QVariant LineListModel::data(const QModelIndex& index, int role) const {
    if (index.isValid() && role == Qt::TextAlignmentRole) {
        const int c = index.column();
        // Numeric columns take the shared number alignment; text columns are left-aligned and
        // vertically centred.
        const bool number = c == No || c == LineNo || c == Voltage || c == Spans || c == Cable;
        return number ? kNumberAlignment : int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // A cell cut to its column's width is read whole in its tooltip.
    if (role == Qt::ToolTipRole) role = Qt::DisplayRole;
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    // Lines in the set are numbered from 1, rows from 0.
    const model::TyLine& l = app_.set.line(index.row() + 1);
    switch (index.column()) {
        case No:
            return QString::number(index.row() + 1);
        case From:
            return qs(l.NameFrom);
        case To:
            return qs(l.NameTo);
        case LineNo:
            return QString::number(l.LineNo);
        case Voltage:
            // The edit role yields the voltage index that VoltageDelegate sets as its combo index,
            // and the display role yields the text at that same index.
            return role == Qt::EditRole ? QVariant(model::shownUIndex(l.UIndex))
                                        : QVariant(qs(model::kVoltageText[model::shownUIndex(l.UIndex)]));
        case Spans:
            return l.SpanCount;
        case Bus1:
            return qs(l.Bus1.Mark);
        case Bus2:
            return qs(l.Bus2.Mark);
        case Sw1:
            return qs(l.Switch1.FullName);
        case Sw2:
            return qs(l.Switch2.FullName);
        case Disc1:
            return qs(l.Disconnector1.FullName);
        case Disc2:
            return qs(l.Disconnector2.FullName);
        case Trap1:
            return qs(l.Minelayer1.FullName);
        case Trap2:
            return qs(l.Minelayer2.FullName);
        case Tt1:
            return qs(l.Transformer1.FullName);
        case Tt2:
            return qs(l.Transformer2.FullName);
        case Bar1:
            return qs(l.Bus3.Mark);
        case Bar2:
            return qs(l.Bus4.Mark);
        case Cable:
            // Both cable values are shown in one cell: 1.5 and 2 give "1.5/2".
            return generalFloat(l.CableDDTN) + "/" + generalFloat(l.CableADTN);
        default:
            return {};
    }
}

Qt::ItemFlags LineListModel::flags(const QModelIndex& index) const {
    auto f = QAbstractTableModel::flags(index);
    const int c = index.column();
    // LineGrid's Tab movement relies on this flag to find the cells it stops at.
    if (c == From || c == To || c == LineNo || c == Voltage) f |= Qt::ItemIsEditable;
    return f;
}

bool LineListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const int line = index.row() + 1;
    try {
        switch (index.column()) {
            case From:
                app::setLineText(app_, line, model::LineText::NameFrom, us(value.toString()));
                break;
            case To:
                app::setLineText(app_, line, model::LineText::NameTo, us(value.toString()));
                break;
            case LineNo:
                // A non-zero result is the position at which the number failed to parse, turned
                // into a message; zero means the number was taken.
                if (int pos = app::setLineNo(app_, line, us(value.toString())))
                    emit parseError(qs(model::parseErrorMessage(pos)));
                break;
            case Voltage:
                app::setVoltage(app_, line, value.toInt());
                break;
            default:
                return false;
        }
    } catch (const model::TextError& e) {
        emit parseError(qs(e.what()));
        return false;
    }
    return true;
}

void LineListModel::reset() {
    beginResetModel();
    endResetModel();
}

// Takes a 1-based line number and repaints every column of its row.
void LineListModel::refreshRow(int line) { emit dataChanged(index(line - 1, 0), index(line - 1, Count - 1)); }

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return qs(app_.fileList[std::size_t(index.row())]);
}

}  // namespace ui
