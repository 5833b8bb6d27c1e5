/*
 * Presents the selected span's measurements, measurement points, obstacles and ground profile as
 * table models over the session's set. Each model finds its span through SpanGridModel::span,
 * either the session's current span or a bound line and span, and returns empty data when there is
 * none. Edits go through app functions that take the session and ref(), under an Applying guard,
 * and then emit dataChanged for the cells they touched. cancelCellEdit rolls the session back to
 * cellEditMark_; the delegates use it for Escape and for refused input.
 */
#include "ui/span_grid_models.h"

#include <QLocale>
#include <cmath>

#include "app/calculations.h"
#include "app/edits.h"
#include "app/span_commands.h"
#include "model/format.h"
#include "model/span_edits.h"
#include "ui/qt_asker.h"
#include "ui/span_delegates.h"
#include "ui/span_widgets.h"

namespace ui {

namespace {

// Alignment of numeric cells.
const QVariant kRight = int(Qt::AlignRight | Qt::AlignVCenter);

}  // namespace

QString pointText(double x) {
    // Zero, infinities and NaN skip the rounding and print directly.
    if (x == 0 || !std::isfinite(x)) return qs(model::fmt("%.2f", x));
    // Rounded to four significant digits first, then shown with two decimals.
    const double r = std::stod(model::fmt("%.3e", x));
    if (std::fabs(r) >= 1e4) return QString::number(r, 'E', 3);
    return qs(model::fmt("%.2f", r));
}

SpanGridModel::SpanGridModel(app::Session& s, QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), session_(s), headers_(std::move(headers)) {}

QVariant SpanGridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1.
    if (o == Qt::Vertical) return section + 1;
    return section >= 0 && section < headers_.size() ? QVariant(headers_[section]) : QVariant();
}

const model::TySpan* SpanGridModel::span() const {
    // boundLine_ 0 means unbound: the model follows the session's current span, which may be null.
    if (boundLine_ == 0) return app::currentSpan(session_);
    const auto& set = session_.set;
    // A bound line or span that is no longer in the set gives null instead of an out-of-range
    // reference.
    if (boundLine_ > set.LineCount || boundSpan_ < 1 || boundSpan_ > set.line(boundLine_).SpanCount) return nullptr;
    return &set.span(boundLine_, boundSpan_);
}

void SpanGridModel::cancelCellEdit() {
    // Every session change made after cellEditMark_ is undone, live keystrokes included.
    session_.rollBackTo(cellEditMark_);
    // Shown anew without a reset, which would take the open editor away under its own event.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// ---- Measurements

MeasurementModel::MeasurementModel(app::Session& s, QObject* parent)
    : SpanGridModel(s,
                    {QStringLiteral("№ пп"), QStringLiteral("Дата"), QStringLiteral("Время"),
                     QStringLiteral("Н до земли в ср.пролета,м"), QStringLiteral("Н Уровня моря ,м"),
                     QStringLiteral("Ток, А"), QStringLiteral("Темп.провода"), QStringLiteral("Темп.воздуха"),
                     QStringLiteral("Ветер,м/с"), QStringLiteral("Напр.ветра")},
                    parent),
      dateFormat_(shortDateFormat()),
      timeFormat_(longTimeFormat()) {}

int MeasurementModel::measurements() const {
    const model::TySpan* s = span();
    // With no span there are no measurements.
    return s ? model::measurementCount(*s) : 0;
}

// Always at least one row, which stays empty when there are no measurements.
int MeasurementModel::rowCount(const QModelIndex&) const { return std::max(measurements(), 1); }

namespace {
// Columns without a case of their own map to Alfw; No, Date and Time are handled before this is
// called.
model::ZamField zamFieldOf(int column) {
    switch (column) {
        case MeasurementModel::Hmid:
            return model::ZamField::Hmid;
        case MeasurementModel::HseaMid:
            return model::ZamField::HseaMid;
        case MeasurementModel::I:
            return model::ZamField::I;
        case MeasurementModel::Tpr:
            return model::ZamField::Tpr;
        case MeasurementModel::Ta:
            return model::ZamField::Ta;
        case MeasurementModel::Vw:
            return model::ZamField::Vw;
        default:
            return model::ZamField::Alfw;
    }
}
// Heights and current get two decimals, wind direction none, the other fields one.
const char* zamFormat(int column) {
    switch (column) {
        case MeasurementModel::Hmid:
        case MeasurementModel::HseaMid:
        case MeasurementModel::I:
            return "%8.2f";
        case MeasurementModel::Alfw:
            return "%8.0f";
        default:
            return "%8.1f";
    }
}
}  // namespace

QVariant MeasurementModel::data(const QModelIndex& index, int role) const {
    const model::TySpan* s = span();
    // Model rows are 0-based and Zam is 1-based: row 0 is Zam[1].
    const int k = index.row() + 1;
    // The placeholder row of an empty span shows nothing.
    if (!s || !index.isValid() || k > measurements()) return {};
    const int c = index.column();
    if (role == Qt::TextAlignmentRole) return c == Date || c == Time ? QVariant() : kRight;
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const model::TyZam& z = s->Zam[k];
    switch (c) {
        case No:
            return qs(model::fmt("%3d", k));
        case Date:
        case Time: {
            const QDateTime t = dateTimeOfDays(z.DateTime);
            // EditRole gives the whole QDateTime for the date-time editor; the display text uses
            // the locale formats fixed when the model was made.
            if (role == Qt::EditRole) return t;
            return c == Date ? locale_.toString(t.date(), dateFormat_) : locale_.toString(t.time(), timeFormat_);
        }
        default:
            return fixedText(zamFormat(c), model::measurementValue(*s, k, zamFieldOf(c)));
    }
}

Qt::ItemFlags MeasurementModel::flags(const QModelIndex& index) const {
    auto f = QAbstractTableModel::flags(index);
    // The number column and the placeholder row stay read-only.
    if (index.isValid() && index.column() != No && index.row() < measurements()) f |= Qt::ItemIsEditable;
    return f;
}

bool MeasurementModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Applying applying(*this);
    const model::TySpan* s = span();
    const int k = index.row() + 1;
    if (!s || !index.isValid() || role != Qt::EditRole || k > measurements() || index.column() == No) return false;
    const int c = index.column();
    if (c == Date || c == Time) {
        // The editor shows one part; the other is kept from the measurement.
        const QDateTime was = dateTimeOfDays(s->Zam[k].DateTime), now = value.toDateTime();
        // For example, setting the Time cell of a measurement at day 1.5 to 06:00 keeps the date
        // and stores 1.25.
        const QDateTime t = c == Date ? QDateTime(now.date(), was.time()) : QDateTime(was.date(), now.time());
        app::setMeasurementDateTime(session_, k, daysOfDateTime(t), ref());
        emit dataChanged(index.siblingAtColumn(Date), index.siblingAtColumn(Time));
        return true;
    }
    // The value is narrowed to float for the stored field.
    app::editMeasurement(session_, k, zamFieldOf(c), static_cast<float>(value.toDouble()), ref());
    // An HseaMid edit refreshes that column in every row; other fields refresh only the edited
    // cell.
    if (c == HseaMid)
        emit dataChanged(this->index(0, HseaMid), this->index(rowCount() - 1, HseaMid));
    else
        emit dataChanged(index, index);
    return true;
}

// ---- Measurement points

PointModel::PointModel(app::Session& s, QObject* parent)
    : SlotGridModel(s,
                    {QStringLiteral("Расстояние до замера"), QStringLiteral("Габарит замера"),
                     QStringLiteral("Высота над уровнем моря ")},
                    2, model::kMaxPoints, parent) {}

QVariant PointModel::data(const QModelIndex& index, int role) const {
    const model::TySpan* s = span();
    if (!s || !index.isValid()) return {};
    if (role == Qt::TextAlignmentRole) return kRight;
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // Row r shows point r+1, and the column number is used directly as the PointField.
    return pointText(model::measurementPoint(*s, index.row() + 1, model::PointField(index.column())));
}

Qt::ItemFlags PointModel::flags(const QModelIndex& index) const {
    auto f = QAbstractTableModel::flags(index);
    // Every cell becomes editable when editable_ is set.
    if (editable_ && index.isValid()) f |= Qt::ItemIsEditable;
    return f;
}

bool PointModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Applying applying(*this);
    if (!span() || !index.isValid() || role != Qt::EditRole) return false;
    // The row becomes the 1-based point number and the column the PointField.
    app::setMeasurementPoint(session_, index.row() + 1, model::PointField(index.column()),
                             static_cast<float>(value.toDouble()), ref());
    emit dataChanged(index, index);
    return true;
}

// ---- Obstacles

ObstacleModel::ObstacleModel(app::Session& s, QObject* parent)
    : SlotGridModel(s,
                    {QStringLiteral("Расстояние до препятствия"), QStringLiteral("Габарит от провода до земли"),
                     QStringLiteral("Высота препятствия"), QStringLiteral("Тип припяствия"),
                     QStringLiteral("Габарит между проводом и пересекаемым объектом"),
                     QStringLiteral("Высота над уровнем моря в месте пересечения"), QStringLiteral("Тип препятствия")},
                    0, model::kMaxPrep, parent) {}

void SlotGridModel::setRows(int rows) {
    beginResetModel();
    // Clamped to 0..maxRows_: setRows(50) with a maximum of 30 gives 30 rows. The reset rebuilds
    // the whole view.
    rows_ = std::clamp(rows, 0, maxRows_);
    endResetModel();
}

namespace {
// The kind columns are handled before this is called; other unnamed columns map to HseaPrep.
model::ObstacleField obstacleFieldOf(int column) {
    switch (column) {
        case ObstacleModel::Lprep:
            return model::ObstacleField::Lprep;
        case ObstacleModel::GabZem:
            return model::ObstacleField::GabZem;
        case ObstacleModel::Hprep:
            return model::ObstacleField::Hprep;
        case ObstacleModel::GabPrep:
            return model::ObstacleField::GabPrep;
        default:
            return model::ObstacleField::HseaPrep;
    }
}
}  // namespace

QVariant ObstacleModel::data(const QModelIndex& index, int role) const {
    const model::TySpan* s = span();
    if (!s || !index.isValid()) return {};
    const int c = index.column();
    if (role == Qt::TextAlignmentRole) return c == Kind ? QVariant() : kRight;
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const model::TyPrep& p = s->Prep[index.row() + 1];
    // KindNo shows the kind number, and Kind its name.
    if (c == KindNo) return role == Qt::EditRole ? QVariant(p.TPrp) : QVariant(QString::number(p.TPrp));
    if (c == Kind) {
        if (role == Qt::EditRole) return p.TPrp;
        // Kinds outside 0..12 show an empty name instead of indexing past kObstacleText.
        return p.TPrp >= 0 && p.TPrp <= 12 ? qs(model::kObstacleText[p.TPrp]) : QString();
    }
    return fixedText("%.2f", model::obstacleValue(*s, index.row() + 1, obstacleFieldOf(c)));
}

Qt::ItemFlags ObstacleModel::flags(const QModelIndex& index) const {
    auto f = QAbstractTableModel::flags(index);
    // The two kind columns are not typed into.
    if (editable_ && index.isValid() && index.column() != KindNo && index.column() != Kind) f |= Qt::ItemIsEditable;
    return f;
}

bool ObstacleModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Applying applying(*this);
    if (!span() || !index.isValid() || role != Qt::EditRole) return false;
    const int row = index.row() + 1, c = index.column();
    bool refused = false;
    // Either kind column sets the kind from an integer.
    if (c == KindNo || c == Kind)
        app::setObstacleKind(session_, row, value.toInt(), ref());
    else
        refused = app::setObstacleValue(session_, row, obstacleFieldOf(c), static_cast<float>(value.toDouble()),
                                        ref()) == app::ObstacleEdit::DistanceRefused;
    // The distance keeps the value it had when the editor opened, also when keystrokes before
    // the refused one were taken.
    if (refused) cancelCellEdit();
    // The row is redrawn after accepted and refused edits alike, so a rolled-back distance shows
    // its old value again.
    refreshRow(index.row());
    // The message comes after the redraw, and false tells the view the value was not taken.
    if (refused) emit message(qs(app::kObstacleDistanceRefused));
    return !refused;
}

// ---- Ground profile

ProfileModel::ProfileModel(app::Session& s, QObject* parent)
    : SpanGridModel(s, {QStringLiteral("Расстояние от опоры,м"), QStringLiteral("Высотная отметка, м")}, parent) {}

void ProfileModel::setPoints(int m) {
    beginResetModel();
    // Clamped to 0..kMaxProfile; rows at or past points_ show nothing and cannot be edited.
    points_ = std::clamp(m, 0, model::kMaxProfile);
    endResetModel();
}

QVariant ProfileModel::data(const QModelIndex& index, int role) const {
    const model::TySpan* s = span();
    if (!s || !index.isValid() || index.row() >= points_) return {};
    if (role == Qt::TextAlignmentRole) return kRight;
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // Row r is Zem[r+1]; column X shows the distance, the other column the height, with one
    // decimal.
    const model::ZemPoint& p = s->Zem[index.row() + 1];
    return fixedText("%10.1f", index.column() == X ? p.X : p.H);
}

Qt::ItemFlags ProfileModel::flags(const QModelIndex& index) const {
    auto f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.row() < points_) f |= Qt::ItemIsEditable;
    return f;
}

bool ProfileModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Applying applying(*this);
    if (!span() || !index.isValid() || role != Qt::EditRole || index.row() >= points_) return false;
    // The bool argument is true when the X coordinate is set, false for the height.
    app::setProfilePoint(session_, index.row() + 1, index.column() == X, static_cast<float>(value.toDouble()), ref());
    emit dataChanged(index, index);
    return true;
}

}  // namespace ui
