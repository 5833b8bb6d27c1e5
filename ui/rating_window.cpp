/*
 * Shows the weather rating of one line: RatingTableModel exposes the design row and every step of
 * an app::LineRating to a table view, while RatingWindow owns the result, fills four QCustomPlot
 * graphs from its steps and saves the table or the chart. weatherRating reads the weather file,
 * runs app::rateLinesCommand for the current line alone and hands the first result to a single
 * RatingWindow child of the main window, reused across runs and cleared when the network changes.
 * keys_ holds each step's chart time in step order; the tooltip searches it, so it is refilled
 * whenever rating_ changes.
 */
#include "ui/rating_window.h"

#include <qcustomplot.h>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/calculations.h"
#include "app/output_guard.h"
#include "model/files.h"
#include "ui/main_window.h"
#include "ui/plot_export.h"
#include "ui/session_events.h"
#include "ui/thread_worker.h"

namespace ui {

namespace {

const QColor kPermissible(0x1f, 0x5f, 0xbf), kDesign(0x60, 0x60, 0x60), kLoad(0x20, 0x20, 0x20);
const QColor kOver(0xd0, 0, 0);

// Days since 1899-12-30 as seconds since 1970 on the chart's UTC clock: the file's own
// times, whatever the time zone of the machine.
double chartKey(double serial) { return (serial - 25569) * 86400; }

// Whole amperes, rounded, e.g. 412.6 gives "413 А".
QString amperes(double x) { return QString::number(x, 'f', 0) + QStringLiteral(" А"); }

}  // namespace

// ---- The table

void RatingTableModel::setRating(const app::LineRating* r) {
    // The reset brackets the pointer swap so views never read rows of the old rating; the cached
    // row belongs to the old rating and is dropped, and the columns depend on whether the result
    // has a load.
    beginResetModel();
    r_ = r;
    columns_ = r ? app::ratingColumns(r->hasLoad) : std::vector<app::RatingColumn>{};
    cachedRow_ = -1;
    endResetModel();
}

int RatingTableModel::rowCount(const QModelIndex& parent) const {
    // One row more than the steps, for the design row; no rating gives an empty table.
    return parent.isValid() || !r_ ? 0 : int(r_->steps.size()) + 1;
}

int RatingTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

// Row 0 is the design row and row i is step i-1, e.g. row 3 reads steps[2].
const app::RatingRow& RatingTableModel::row(int i) const { return i == 0 ? r_->design : r_->steps[std::size_t(i - 1)]; }

QVariant RatingTableModel::data(const QModelIndex& index, int role) const {
    if (!r_ || !index.isValid()) return {};
    const app::RatingRow& x = row(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: {
            // The view asks for a row cell by cell, so ratingCells runs once per row drawn instead
            // of once per cell; the cached cells are indexed by column in the order of columns_.
            if (cachedRow_ != index.row()) {
                cached_ = app::ratingCells(*r_, x);
                cachedRow_ = index.row();
            }
            const auto& c = cached_[std::size_t(index.column())];
            return qs(c.text);
        }
        case Qt::TextAlignmentRole: {
            const std::string_view key = columns_[std::size_t(index.column())].key;
            // The time and the two limiting columns hold words and are left-aligned; all other
            // columns hold numbers and are right-aligned.
            const bool text = key == "time" || key == "limited_by" || key == "emergency_limited_by";
            return QVariant::fromValue(Qt::AlignVCenter | (text ? Qt::AlignLeft : Qt::AlignRight));
        }
        case Qt::ForegroundRole:
            // Only steps turn red; the design row is never coloured, even when it is over the
            // limit.
            if (x.overLimit && index.row() > 0) return QBrush(kOver);
            return {};
        case Qt::FontRole:
            if (index.row() == 0) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        default:
            return {};
    }
}

QVariant RatingTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    // The design row has a blank number, so step rows are numbered from 1, matching their row
    // index.
    if (o == Qt::Vertical) return section == 0 ? QString() : QString::number(section);
    if (section < 0 || std::size_t(section) >= columns_.size()) return {};
    return qs(columns_[std::size_t(section)].caption);
}

// ---- The window

RatingWindow::RatingWindow(app::Session& session, Asker& asker, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), asker_(asker) {
    setObjectName("RatingWindow");
    setWindowTitle(QStringLiteral("Расчет по погоде"));
    resize(1100, 760);
    auto* lay = new QVBoxLayout(this);
    title_ = new QLabel;
    title_->setObjectName("LabelRatingLine");
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summary_ = new QLabel;
    summary_->setObjectName("LabelRatingSummary");
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lay->addWidget(title_);
    lay->addWidget(summary_);

    plot_ = new QCustomPlot;
    plot_->setObjectName("PlotRating");
    plot_->setBackground(Qt::white);
    plot_->setMinimumHeight(220);
    plot_->yAxis->setLabel(QStringLiteral("Ток, А"));
    // Dragging and zooming act on time only; the current axis is set by fitPlot.
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot_->axisRect()->setRangeDrag(Qt::Horizontal);
    plot_->axisRect()->setRangeZoom(Qt::Horizontal);
    QSharedPointer<QCPAxisTickerDateTime> clock(new QCPAxisTickerDateTime);
    // The ticker reads keys as UTC, so the seconds made by chartKey show as the file's own times.
    clock->setDateTimeSpec(Qt::UTC);
    clock->setDateTimeFormat(QStringLiteral("dd.MM\nhh:mm"));
    plot_->xAxis->setTicker(clock);
    plot_->legend->setVisible(true);
    plot_->legend->setBrush(QColor(255, 255, 255, 210));
    plot_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignBottom | Qt::AlignLeft);
    // The graphs are added in the order of kPermissibleGraph to kOverGraph, and those constants
    // are their indices, so the four calls below must keep this order.
    auto graph = [&](const QString& name, QPen pen, QCPScatterStyle::ScatterShape shape, QCPGraph::LineStyle line) {
        QCPGraph* g = plot_->addGraph();
        g->setName(name);
        g->setPen(pen);
        g->setLineStyle(line);
        // A scatter size of 0 leaves line-only graphs without point markers.
        g->setScatterStyle(QCPScatterStyle(shape, pen.color(), shape == QCPScatterStyle::ssNone ? 0 : 6));
        return g;
    };
    graph(QStringLiteral("Допустимый ток"), QPen(kPermissible, 2), QCPScatterStyle::ssNone, QCPGraph::lsLine);
    graph(QStringLiteral("При расчетных условиях"), QPen(kDesign, 1.5, Qt::DashLine), QCPScatterStyle::ssNone,
          QCPGraph::lsLine);
    graph(QStringLiteral("Ток линии"), QPen(kLoad, 1.2), QCPScatterStyle::ssNone, QCPGraph::lsLine);
    // Steps over the limit are drawn as separate discs with no connecting line.
    graph(QStringLiteral("Превышение допустимого"), QPen(kOver), QCPScatterStyle::ssDisc, QCPGraph::lsNone);
    plot_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(plot_, &QWidget::customContextMenuRequested, this, &RatingWindow::plotMenu);
    connect(plot_, &QCustomPlot::mouseDoubleClick, this, [this] {
        fitPlot();
        plot_->replot();
    });
    connect(plot_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) {
        const QString text = toolTipAt(e->position());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(e->globalPosition().toPoint(), text, plot_);
    });

    table_ = new QTableView;
    table_->setObjectName("TableRating");
    model_ = new RatingTableModel(this);
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    // A year of steps: the widths come from the first rows, not from all of them.
    table_->horizontalHeader()->setResizeContentsPrecision(200);

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(plot_);
    split->addWidget(table_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    lay->addWidget(split, 1);

    auto* buttons = new QHBoxLayout;
    auto* open = new QPushButton(QStringLiteral("&Открыть файл погоды…"));
    open->setObjectName("ButtonRatingOpen");
    auto* save = new QPushButton(QStringLiteral("&Сохранить таблицу…"));
    save->setObjectName("ButtonRatingSave");
    auto* close = new QPushButton(QStringLiteral("&Закрыть"));
    buttons->addWidget(open);
    buttons->addWidget(save);
    buttons->addStretch(1);
    buttons->addWidget(close);
    lay->addLayout(buttons);
    connect(open, &QPushButton::clicked, this, &RatingWindow::anotherFileWanted);
    connect(save, &QPushButton::clicked, this, &RatingWindow::askSaveTable);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Starts empty; model_ and plot_ must already exist because clear uses both.
    clear();
}

void RatingWindow::setRating(app::LineRating r, const std::filesystem::path& weatherFile) {
    // The model is given a pointer into rating_ further down, so the move must come first;
    // whatever resets rating_ must also reset the model, as clear does.
    rating_ = std::move(r);
    weatherFile_ = weatherFile;
    const app::LineRating& x = *rating_;
    setWindowTitle(QStringLiteral("Расчет по погоде — ВЛ ") + qs(x.title));
    title_->setText(QStringLiteral("ВЛ ") + qs(x.title) + QStringLiteral(" — погода: ") + qs(weatherFile.filename()));
    QString s = QStringLiteral("Шагов: %1").arg(x.steps.size());
    if (x.hasLoad) s += QStringLiteral(", с превышением допустимого тока: %1").arg(x.overLimit);
    // lowest indexes the step with the smallest permissible current and is negative when there is
    // none.
    if (x.lowest >= 0) {
        const auto& low = x.steps[std::size_t(x.lowest)];
        s += QStringLiteral(". Наименьший допустимый ток %1 в %2 (%3)")
                 .arg(amperes(low.permissible), qs(app::weatherTimeText(low.time)),
                      qs(app::limitText(x.spans, low.limitedBy)));
    }
    s += QStringLiteral(". При расчетных условиях («Расчет ВЛ») %1 (%2).")
             .arg(amperes(x.design.permissible), qs(app::limitText(x.spans, x.design.limitedBy)));
    summary_->setText(s);
    // The pointer stays valid until rating_ is next assigned or reset.
    model_->setRating(&*rating_);
    // Column widths are measured only after the model holds the new rows.
    table_->resizeColumnsToContents();
    fillPlot();
}

void RatingWindow::clear() {
    rating_.reset();
    weatherFile_.clear();
    keys_.clear();
    model_->setRating(nullptr);
    title_->clear();
    summary_->clear();
    // Only the data is removed; the four graphs and their indices stay for the next fill.
    for (int i = 0; i < plot_->graphCount(); ++i) plot_->graph(i)->data()->clear();
    plot_->replot();
}

void RatingWindow::fillPlot() {
    const app::LineRating& x = *rating_;
    keys_.clear();
    QVector<double> permissible, load, overKeys, overLoad;
    // One key per step, so keys_ lines up with rating_->steps by index; a step over the limit also
    // gets a red point at its key and load.
    for (const auto& s : x.steps) {
        keys_.push_back(chartKey(s.time));
        permissible.push_back(s.permissible);
        if (s.load) load.push_back(*s.load);
        if (s.overLimit) {
            overKeys.push_back(keys_.back());
            overLoad.push_back(*s.load);
        }
    }
    const QVector<double> keys(keys_.begin(), keys_.end());
    plot_->graph(kPermissibleGraph)->setData(keys, permissible, true);
    // The design current is a flat segment from the first step to the last; with no steps it is
    // not drawn.
    if (!keys_.empty())
        plot_->graph(kDesignGraph)
            ->setData({keys_.front(), keys_.back()}, {x.design.permissible, x.design.permissible}, true);
    plot_->graph(kLoadGraph)->setData(x.hasLoad ? keys : QVector<double>{}, load, true);
    // The window is reused, so the load entry is put back on every fill and taken out again when
    // this result has no load.
    plot_->graph(kLoadGraph)->addToLegend();
    if (!x.hasLoad) plot_->graph(kLoadGraph)->removeFromLegend();
    plot_->graph(kOverGraph)->setData(overKeys, overLoad, true);
    fitPlot();
    plot_->replot();
}

void RatingWindow::fitPlot() {
    // Fits both axes to the visible graphs only.
    plot_->rescaleAxes(true);
    const QCPRange y = plot_->yAxis->range();
    // The current axis starts at zero with 10 % headroom and at least 1, e.g. a highest value of
    // 500 gives 0 to 550.
    plot_->yAxis->setRange(0, std::max(1.0, y.upper * 1.1));
    // A single step would give a time range of zero width, so an hour is added on each side.
    if (keys_.size() == 1) plot_->xAxis->setRange(keys_.front() - 3600, keys_.front() + 3600);
}

QString RatingWindow::toolTipAt(QPointF pixel) const {
    if (!rating_ || keys_.empty()) return {};
    // The step nearest in time, when the point is near its permissible current or its load.
    const double key = plot_->xAxis->pixelToCoord(pixel.x());
    // lower_bound needs keys_ ascending, that is, the steps in time order.
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
    std::size_t i = std::size_t(it - keys_.begin());
    // Picks the nearer of the keys on either side, e.g. keys 0 and 3600 with the cursor at 1000:
    // lower_bound gives index 1, and 1000 - 0 < 3600 - 1000 moves it to 0; past the end it takes
    // the last key.
    if (i == keys_.size() || (i > 0 && key - keys_[i - 1] < keys_[i] - key)) i = i == 0 ? 0 : i - 1;
    const auto& s = rating_->steps[i];
    const double px = plot_->xAxis->coordToPixel(keys_[i]);
    auto near = [&](double value) { return std::fabs(plot_->yAxis->coordToPixel(value) - pixel.y()) <= 10; };
    // The cursor must be within 10 pixels of the step horizontally and within 10 pixels of its
    // permissible current or its load vertically.
    if (std::fabs(px - pixel.x()) > 10 || !(near(s.permissible) || (s.load && near(*s.load)))) return {};
    QString text = qs(app::weatherTimeText(s.time)) + QStringLiteral("\nДопустимый ток ") + amperes(s.permissible);
    if (const auto by = app::limitText(rating_->spans, s.limitedBy); !by.empty())
        text += QStringLiteral("\nограничивает: ") + qs(by);
    if (s.load) {
        text += QStringLiteral("\nТок линии ") + amperes(*s.load);
        if (s.overLimit) text += QStringLiteral(" — превышение на ") + amperes(*s.load - s.permissible);
    }
    if (s.gain) text += QStringLiteral("\nК расчетным условиям ") + qs(app::gainText(*s.gain));
    return text;
}

bool RatingWindow::refused(const std::filesystem::path& file) {
    // The weather file counts as an input besides the files the session reads.
    const std::filesystem::path inputs[] = {weatherFile_};
    if (auto why = app::outputRefusal(session_, file, inputs)) {
        asker_.tell(*why, Box::Error);
        return true;
    }
    return false;
}

bool RatingWindow::saveTable(const std::filesystem::path& file) {
    if (!rating_ || refused(file)) return false;
    try {
        // The suffix is compared case-insensitively; anything other than xlsx, no suffix included,
        // is written as CSV.
        const QString suffix = QFileInfo(qs(file)).suffix().toLower();
        if (suffix == "xlsx")
            app::writeRatingWorkbook(file, *rating_);
        else
            app::writeRatingCsv(file, {*rating_});
    } catch (const std::exception& e) {
        // Any exception from a writer is told to the user and reported as nothing written.
        asker_.tell(std::string("Таблица не записана: ") + e.what(), Box::Error);
        return false;
    }
    return true;
}

bool RatingWindow::savePicture(const std::filesystem::path& file) {
    if (refused(file)) return false;
    QString why;
    // savePlot takes the picture's format from the file's suffix.
    if (savePlot(*plot_, qs(file), &why)) return true;
    tell(asker_, QStringLiteral("Не удалось сохранить рисунок в файл ") + qs(file) + "\n" + why, Box::Error);
    return false;
}

void RatingWindow::askSaveTable() {
    if (!rating_) return;
    const QString csv = QStringLiteral("Таблица CSV (*.csv)"), xlsx = QStringLiteral("Книга Excel (*.xlsx)");
    QString selected = csv;
    // The suggested name sits next to the weather file, as its stem followed by " расчет.csv".
    const std::filesystem::path start = weatherFile_.parent_path() / (weatherFile_.stem().string() + " расчет.csv");
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить таблицу"), qs(start), csv + ";;" + xlsx,
                                                &selected);
    if (path.isEmpty()) return;
    // A name typed without a suffix gets the one of the filter chosen in the dialog.
    if (QFileInfo(path).suffix().isEmpty()) path += selected == xlsx ? ".xlsx" : ".csv";
    saveTable(pathOf(path));
}

void RatingWindow::plotMenu(const QPoint& pos) {
    QMenu menu(this);
    // Without a result the suggested name is "rating".
    const QString stem = rating_ ? QStringLiteral("Допустимый ток ") + qs(rating_->title) : QString("rating");
    // Neither over the files the session reads nor over the weather file.
    addExportActions(menu, *plot_, stem, [this](const std::filesystem::path& p) {
        const std::filesystem::path inputs[] = {weatherFile_};
        return app::outputRefusal(session_, p, inputs);
    });
    menu.exec(plot_->mapToGlobal(pos));
}

// ---- The command

RatingWindow* weatherRating(TForm1& w, const std::filesystem::path& weatherFile) {
    // Nothing is computed, and nothing is said, while the worker is busy or there is no current
    // line.
    if (w.worker().busy()) return nullptr;
    app::Session& s = w.session();
    if (!app::currentLine(s)) return nullptr;
    app::WeatherSeries series;
    try {
        series = app::readWeatherSeries(weatherFile);
    } catch (const app::WeatherSeriesError& e) {
        w.asker().tell(model::pathText(weatherFile.filename()) + ": " + e.what(), Box::Error);
        return nullptr;
    }
    const int line = s.set.CurLine;
    app::RatingResult r = app::rateLinesCommand(s, w.asker(), w.worker(), series, {line});
    // A cancel is silent; a stop or an empty result shows the calculation's messages instead of a
    // window.
    if (r.cancelled) return nullptr;
    if (r.stopped || r.lines.empty()) {
        w.asker().tell(r.messages);
        return nullptr;
    }
    // The window is found by its object name, so there is at most one, and the connections below
    // are made once, when it is created.
    auto* win = w.findChild<RatingWindow*>("RatingWindow");
    if (!win) {
        win = new RatingWindow(s, w.asker(), &w);
        // The window is a child of w, so the captured reference outlives it.
        QObject::connect(win, &RatingWindow::anotherFileWanted, &w, [&w] { weatherRating(w); });
        // Results belong to the network they were computed on.
        QObject::connect(&w.events(), &SessionEvents::changed, win, [win](const app::Change& c) {
            // Only a change to the network clears the window; other changes keep the result shown.
            if (c.has(app::Change::Network)) win->clear();
        });
    }
    // Only the current line was requested, so the first result is the one wanted.
    win->setRating(std::move(r.lines.front()), weatherFile);
    win->show();
    win->raise();
    win->activateWindow();
    // The notes of the calculation after its result, as "Расчет ВЛ" says them.
    w.asker().tell(r.messages);
    return win;
}

void weatherRating(TForm1& w) {
    // The same checks as the other overload run before the file dialog, so no file is asked for
    // when nothing could be computed.
    if (w.worker().busy() || !app::currentLine(w.session())) return;
    const QString filter = QStringLiteral("Погода (*.csv *.xlsx);;Все файлы (*)");
    // The dialog opens in the folder of the line files.
    const QString path = QFileDialog::getOpenFileName(&w, QStringLiteral("Файл погоды для расчета"),
                                                      qs(w.session().lineFolder()), filter);
    if (path.isEmpty()) return;
    weatherRating(w, pathOf(path));
}

}  // namespace ui
