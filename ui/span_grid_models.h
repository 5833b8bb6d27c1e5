#pragma once
// The grids of the measurement, measurement point, obstacle and ground profile windows as
// models over the current span of the session. Edits go through the span edit functions
// and mark the session modified.
#include <QAbstractTableModel>
#include <QLocale>
#include <cstdint>

#include "app/edits.h"
#include "app/session.h"

namespace ui {

// What the grids share: the current span and their headers.
class SpanGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    SpanGridModel(app::Session& s, QStringList headers, QObject* parent);
    int columnCount(const QModelIndex& = {}) const override { return int(headers_.size()); }
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    // After the span or the rows shown changed as a whole.
    void reset() {
        beginResetModel();
        endResetModel();
    }
    void refreshRow(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }
    // Holds on to span k of line l instead of following the current span, so that an edit
    // still lands in the span it was made for after the current span changed.
    void bindTo(int line, int k) {
        boundLine_ = line;
        boundSpan_ = k;
    }

    // The span the grid shows: the bound one, or the current span.
    const model::TySpan* span() const;
    // Where its edits go.
    app::SpanRef ref() const { return {boundLine_, boundSpan_}; }

    // A cell editor opened: what it types in goes back with cancelCellEdit (Escape, or a
    // value the parser refuses).
    void beginCellEdit() {
        // Its keystrokes make a command of their own, so taking them back takes nothing else.
        session_.sealTyping();
        cellEditMark_ = session_.history().mark();
    }
    void cancelCellEdit();

    // An edit made through the grid or its window is under way: the window shows it itself,
    // so the notification it sends needs no reload.
    bool applying() const { return applying_ > 0; }
    class Applying {
    public:
        explicit Applying(SpanGridModel& m) : m_(m) { ++m_.applying_; }
        ~Applying() { --m_.applying_; }
        Applying(const Applying&) = delete;
        Applying& operator=(const Applying&) = delete;

    private:
        SpanGridModel& m_;
    };

signals:
    // A message for the user (the distance refusal of the obstacle grid).
    void message(const QString& text);

protected:
    app::Session& session_;

private:
    QStringList headers_;
    int boundLine_ = 0, boundSpan_ = 0;
    int applying_ = 0;
    std::uint64_t cellEditMark_ = 0;
};

// The measurement series of "Расчет начальных условий": one row per measurement in use (an
// empty, read-only row when there is none).
class MeasurementModel : public SpanGridModel {
    Q_OBJECT
public:
    enum Column { No, Date, Time, Hmid, HseaMid, I, Tpr, Ta, Vw, Alfw, Count };
    MeasurementModel(app::Session& s, QObject* parent = nullptr);
    int rowCount(const QModelIndex& = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Numbers (double) for the number columns, a QDateTime for the date and time columns.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    int measurements() const;

private:
    // Built once: the time format is derived from the locale's, too slow for every cell drawn.
    QLocale locale_;
    QString dateFormat_, timeFormat_;
};

// A grid over the numbered slots of a span (measurement points, obstacles): as many rows
// as the window shows, up to the slots there are, editable only while the window edits.
class SlotGridModel : public SpanGridModel {
    Q_OBJECT
public:
    SlotGridModel(app::Session& s, QStringList headers, int rows, int maxRows, QObject* parent)
        : SpanGridModel(s, std::move(headers), parent), rows_(rows), maxRows_(maxRows) {}
    int rowCount(const QModelIndex& = {}) const override { return rows_; }
    int rows() const { return rows_; }
    void setRows(int rows);
    void setEditable(bool on) { editable_ = on; }
    bool editable() const { return editable_; }

private:
    int rows_;
    const int maxRows_;

protected:
    bool editable_ = false;
};

// The measurement points of "Установка замеров": the rows the window shows.
class PointModel : public SlotGridModel {
    Q_OBJECT
public:
    enum Column { L, Gab, Hsea, Count };
    PointModel(app::Session& s, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
};

// The obstacles of "Задать препятсвия". Column KindNo (the kind as a number) is hidden.
class ObstacleModel : public SlotGridModel {
    Q_OBJECT
public:
    enum Column { Lprep, GabZem, Hprep, KindNo, GabPrep, HseaPrep, Kind, Count };
    ObstacleModel(app::Session& s, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Numbers (double) for the number columns, the kind number for KindNo and Kind.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
};

// The ground profile of "Профиль трассы": as many rows as "Количество участков" (one blank
// row for none).
class ProfileModel : public SpanGridModel {
    Q_OBJECT
public:
    enum Column { X, H, Count };
    ProfileModel(app::Session& s, QObject* parent = nullptr);
    int rowCount(const QModelIndex& = {}) const override { return std::max(points_, 1); }
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    int points() const { return points_; }
    void setPoints(int m);

private:
    int points_ = 0;
};

// A measurement point's number: fixed notation, at most 4 significant digits, 2 decimals.
QString pointText(double x);

}  // namespace ui
