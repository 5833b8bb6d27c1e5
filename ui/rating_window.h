#pragma once
// "Расчет по погоде…": the permissible current of the current line at each step of a
// weather file, as a table and a chart over time with the design conditions' current, the
// load, the steps over the limit in red and what limits each step.
#include <QAbstractTableModel>
#include <QWidget>
#include <filesystem>
#include <optional>

#include "app/rating.h"
#include "ui/qt_asker.h"

class QCustomPlot;
class QLabel;
class QMouseEvent;
class QTableView;

namespace ui {

class TForm1;

// The design row first, then one row per step.
class RatingTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRating(const app::LineRating* r);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    const app::RatingRow& row(int i) const;
    const app::LineRating* r_ = nullptr;
    std::vector<app::RatingColumn> columns_;
    // The cells of the row drawn last: a view asks for them column by column.
    mutable int cachedRow_ = -1;
    mutable std::vector<app::RatingCell> cached_;
};

class RatingWindow : public QWidget {
    Q_OBJECT
public:
    RatingWindow(app::Session& session, Asker& asker, QWidget* parent = nullptr);

    // The result of a weather file; the window shows it.
    void setRating(app::LineRating r, const std::filesystem::path& weatherFile);
    void clear();
    const std::optional<app::LineRating>& rating() const { return rating_; }

    QTableView* table() const { return table_; }
    QCustomPlot* plot() const { return plot_; }
    QLabel* summary() const { return summary_; }
    // The chart's graphs: permissible current, design conditions, load, steps over the limit.
    static constexpr int kPermissibleGraph = 0, kDesignGraph = 1, kLoadGraph = 2, kOverGraph = 3;

    // The table as CSV or .xlsx (by the suffix) and the chart as PNG, SVG or PDF. An input of
    // the session or the weather file is refused; what went wrong is told. False when
    // nothing was written.
    bool saveTable(const std::filesystem::path& file);
    bool savePicture(const std::filesystem::path& file);
    // What the chart's tooltip says at a point of the plot (empty: no step there).
    QString toolTipAt(QPointF pixel) const;

signals:
    // "Открыть файл погоды…" of the window: rate the current line again.
    void anotherFileWanted();

private:
    void fillPlot();
    void fitPlot();
    void plotMenu(const QPoint& pos);
    void askSaveTable();
    bool refused(const std::filesystem::path& file);

    app::Session& session_;
    Asker& asker_;
    std::optional<app::LineRating> rating_;
    std::filesystem::path weatherFile_;
    QLabel* title_ = nullptr;
    QLabel* summary_ = nullptr;
    QCustomPlot* plot_ = nullptr;
    QTableView* table_ = nullptr;
    RatingTableModel* model_ = nullptr;
    std::vector<double> keys_;  // of the steps, seconds since 1970 (the file's own clock)
};

// The command of the menu and the toolbar: asks for a weather file (CSV or .xlsx) and rates
// the current line over it.
void weatherRating(TForm1& w);
// The same for a file already chosen; the window shown, or null when nothing was computed
// (no line, a bad file, a stop or a cancel, each told).
RatingWindow* weatherRating(TForm1& w, const std::filesystem::path& weatherFile);

}  // namespace ui
