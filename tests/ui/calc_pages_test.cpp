// Pages "Расчет пролета" and "Расчет ВЛ" on the offscreen platform: the span view drawn from
// the engine's description, its picture on the clipboard and in files, the line calculation
// on the worker with its progress and cancel, and the plots.
#include <unistd.h>
#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <deque>
#include <filesystem>
#include <fstream>

#include "app/curves.h"
#include "app/session.h"
#include "model/config.h"
#include "model/line_file.h"
#include "ui/line_calc_page.h"
#include "ui/line_plots.h"
#include "ui/main_window.h"
#include "ui/plot_export.h"
#include "ui/report_view.h"
#include "ui/span_calc_page.h"
#include "ui/span_view_chart.h"
#include "ui/thread_worker.h"

#include "ui_test_util.h"

namespace fs = std::filesystem;
using namespace ui;

namespace {

using uitest::TempDir;

// The window on a folder holding a copy of the demo network, started and shown.
struct ShownWindow : uitest::DemoWindow {
    // The window is shown at a fixed size so that replot lays out the charts and the label checks
    // measure real pixel positions; any question would be answered Yes, though several tests
    // expect none to be asked.
    ShownWindow() {
        asker.fallback = Answer::Yes;
        w->start();
        w->resize(1200, 800);
        w->show();
    }
    SpanViewChart& chart() { return *w->spanCalcPage()->chart(); }
    LinePlots& plots() { return *w->lineCalcPage()->plots(); }
    QString lineReport() { return w->lineCalcPage()->report()->toPlainText(); }
};

// Gives an arrow as the two-point series the chart stores for it, from and then to, so that it
// compares with seriesPoints like the other series.
std::vector<engine::Point> pointsOf(const engine::Arrow& a) { return {a.from, a.to}; }

// Share of white pixels, and whether anything else is drawn.
double whiteShare(const QImage& img) {
    // Counts exactly white pixels and divides by the area, taken in qint64; a result of 1.0 means
    // nothing but white is drawn.
    qint64 white = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) white += img.pixel(x, y) == qRgb(255, 255, 255);
    return double(white) / double(qint64(img.width()) * img.height());
}

// Normalised so that the box has positive width and height whichever corner lies lower in pixels,
// as intersects and contains need.
QRectF pixelRect(QCPItemText* t) {
    return QRectF(t->topLeft->pixelPosition(), t->bottomRight->pixelPosition()).normalized();
}

}  // namespace

// Each private slot is one test, run in declaration order by QTEST_MAIN; each builds its own
// window, so no state passes between them.
class CalcPagesTest : public QObject {
    Q_OBJECT
private slots:
    void spanViewDrawsTheEnginesSeries() {
        ShownWindow d;
        // Span 4 crosses an obstacle at 95 m, span 1 none.
        for (int span : {4, 1}) {
            // Span 4 runs first and span 1 second, so the second pass also checks that a span
            // without an obstacle empties the obstacle series and hides its label left over from
            // the first.
            d.app->setCurrentSpan(span, 1);
            d.w->spanCalculation();
            QCOMPARE(d.w->pages()->currentIndex(), 3);
            // The same state, reported without recomputing it: the engine's description.
            const auto expected = app::reportSpan(*d.app);
            QVERIFY(expected.report);
            const engine::SpanView& v = expected.report->view;
            // Listed in the chart's series order, so index i here is series i: arrows 5, 6, 8 and
            // 9 are minClearance, obstacle, sag and midClearance, each with two points, and for
            // span 1 the obstacle series is empty.
            const std::vector<engine::Point> series[SpanViewChart::kSeriesCount] = {
                v.conductor,
                v.ground,
                v.tower1,
                v.tower2,
                v.obstacleBox,
                pointsOf(v.minClearance),
                v.obstacle ? pointsOf(*v.obstacle) : std::vector<engine::Point>{},
                v.chord,
                pointsOf(v.sag),
                pointsOf(v.midClearance)};
            QCOMPARE(v.obstacle.has_value(), span == 4);
            // Every point is compared exactly, so the chart must plot the engine's numbers without
            // rounding or rescaling.
            for (int i = 0; i < SpanViewChart::kSeriesCount; ++i) {
                const QVector<QPointF> drawn = d.chart().seriesPoints(i);
                QCOMPARE(drawn.size(), qsizetype(series[i].size()));
                for (qsizetype j = 0; j < drawn.size(); ++j) {
                    QCOMPARE(drawn[j].x(), series[i][std::size_t(j)].x);
                    QCOMPARE(drawn[j].y(), series[i][std::size_t(j)].y);
                }
            }
            QCOMPARE(d.chart().seriesPoints(0).size(), 101);
            for (int i : {5, 6, 8, 9}) {
                QVERIFY(d.chart().isArrow(i));
                QCOMPARE(d.chart().arrow(i)->head().width(), 8.0);
                QCOMPARE(d.chart().arrow(i)->head().length(), 8.0);
            }
            // The values in metres.
            QCOMPARE(d.chart().label(SpanViewChart::SagLabel)->text(), qs(v.sag.label).trimmed() + " м");
            // Like the sag label above it, each value label is the engine's text trimmed, with "
            // м" after it.
            QCOMPARE(d.chart().label(SpanViewChart::MidClearanceLabel)->text(),
                     qs(v.midClearance.label).trimmed() + " м");
            QCOMPARE(d.chart().label(SpanViewChart::MinClearanceLabel)->text(),
                     qs(v.minClearance.label).trimmed() + " м");
            QCOMPARE(d.chart().label(SpanViewChart::ObstacleLabel)->visible(), span == 4);
            if (span == 4)
                QCOMPARE(d.chart().label(SpanViewChart::ObstacleLabel)->text(), qs(v.obstacle->label).trimmed() + " м");

            // A title says which span under which conditions; no legend; the heights read on
            // both sides alike.
            const model::TySpan& s = d.app->set.span(1, span);
            // After the two-text arg fills %1 and %2 with Nop1 and Nop2, the numeric args fill %3
            // to %5 in order with Tvv, Vv and Iv.
            QCOMPARE(
                d.chart().title()->text(),
                QStringLiteral("ВЛ 110 кВ ПС Северная-ПС Заречная, пролет %1 - %2: tв %3 °С, ветер %4 м/с, ток %5 А")
                    .arg(qs(s.Nop1), qs(s.Nop2))
                    .arg(double(s.Tvv))
                    .arg(double(s.Vv))
                    .arg(double(s.Iv)));
            QVERIFY(!d.chart().legend->visible());
            QVERIFY(d.chart().yAxis2->visible());
            QCOMPARE(d.chart().yAxis2->range(), d.chart().yAxis->range());

            // Shown on its sub-page, no label covers another.
            d.w->spanCalcPage()->subPages()->setCurrentIndex(1);
            // Replotted on its visible sub-page so that pixelRect reads laid-out positions.
            d.chart().replot();
            QList<QCPItemText*> shown;
            for (int l = 0; l < SpanViewChart::kLabelCount; ++l)
                if (d.chart().label(SpanViewChart::Label(l))->visible())
                    shown << d.chart().label(SpanViewChart::Label(l));
            // Each pair of visible labels is tested once, since b starts after a.
            for (int a = 0; a < shown.size(); ++a)
                for (int b = a + 1; b < shown.size(); ++b)
                    QVERIFY2(!pixelRect(shown[a]).intersects(pixelRect(shown[b])),
                             qPrintable(shown[a]->text() + " / " + shown[b]->text()));
        }
        QVERIFY(d.asker.asked.isEmpty());
    }

    void wheelZoomsAndDoubleClickShowsTheWholeSpan() {
        ShownWindow d;
        d.app->setCurrentSpan(4, 1);
        d.w->spanCalculation();
        d.w->spanCalcPage()->subPages()->setCurrentIndex(1);
        auto& c = d.chart();
        c.replot();
        const QCPRange full = c.xAxis->range();
        const QPointF centre = c.axisRect()->rect().center();
        // An angle delta of 240 is two upward wheel notches of 120; the zoom must shrink the x
        // range by more than a tenth and keep the right axis in step.
        QWheelEvent wheel(centre, c.mapToGlobal(centre), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&c, &wheel);
        QVERIFY(c.xAxis->range().size() < full.size() * 0.9);
        QCOMPARE(c.yAxis2->range(), c.yAxis->range());
        // A double click must return exactly the range the first replot chose.
        QTest::mouseDClick(&c, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCOMPARE(c.xAxis->range(), full);

        // Zoomed far into a corner, every label still shows whole inside the plot.
        for (const QCPRange& x : {QCPRange(0, 5), QCPRange(full.upper - 3, full.upper + 40)}) {
            // One window a few metres from the start and one reaching 40 m past the end, each two
            // units tall; the one-pixel margin allows for rounding at the edge of the axis rect.
            c.xAxis->setRange(x);
            c.yAxis->setRange(c.yAxis->range().lower, c.yAxis->range().lower + 2);
            c.replot();
            const QRectF area = c.axisRect()->rect();
            for (int l = 0; l < SpanViewChart::kLabelCount; ++l) {
                QCPItemText* t = c.label(SpanViewChart::Label(l));
                if (!t->visible()) continue;
                const QRectF box = pixelRect(t);
                QVERIFY2(area.adjusted(-1, -1, 1, 1).contains(box), qPrintable(t->text()));
            }
        }
    }

    void spanViewPictureIsWhiteBacked() {
        ShownWindow d;
        // Cleared so that the images read below can only come from copySpanView.
        QApplication::clipboard()->clear();
        // Before any calculation: the empty chart.
        d.w->copySpanView();
        const QImage empty = QApplication::clipboard()->image();
        QVERIFY(!empty.isNull());
        QCOMPARE(empty.pixel(0, 0), qRgb(255, 255, 255));
        // An empty chart still yields an image, white at the corner and more than 90% white.
        QVERIFY(whiteShare(empty) > 0.9);

        d.app->setCurrentSpan(4, 1);
        d.w->spanCalculation();
        d.w->copySpanView();
        const QImage drawn = QApplication::clipboard()->image();
        QVERIFY(!drawn.isNull());
        QCOMPARE(drawn.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(drawn.pixel(drawn.width() - 1, drawn.height() - 1), qRgb(255, 255, 255));
        const double share = whiteShare(drawn);
        // Between 70% and 99.5% white: the background stays white, yet something is drawn.
        QVERIFY2(share > 0.7 && share < 0.995, qPrintable(QString::number(share)));
        // The conductor and the arrows are there: black and red pixels.
        bool red = false;
        // A pixel counts as red when red is above 180 and green and blue are below 60; both loops
        // stop at the first such pixel.
        for (int y = 0; y < drawn.height() && !red; ++y)
            for (int x = 0; x < drawn.width() && !red; ++x) {
                const QColor px = drawn.pixelColor(x, y);
                red = px.red() > 180 && px.green() < 60 && px.blue() < 60;
            }
        QVERIFY(red);

        // The context menu's files: each format as its own kind of file; a failure writes nothing.
        TempDir out;
        // Each name picks its format by its suffix; savePlot returns false and fills why on
        // failure.
        for (const char* name : {"view.png", "view.svg", "view.pdf"}) {
            const QString path = qs((out.path / name).string());
            QString why;
            QVERIFY2(savePlot(d.chart(), path, &why), qPrintable(why));
        }
        QImage png(qs((out.path / "view.png").string()));
        QCOMPARE(png.pixel(0, 0), qRgb(255, 255, 255));
        // head reads the first n bytes into a zero-filled string of length n, so the bytes past
        // the end of a shorter file stay zero.
        auto head = [&](const char* name, int n) {
            std::ifstream f(out.path / name, std::ios::binary);
            std::string s(std::size_t(n), '\0');
            f.read(s.data(), n);
            return s;
        };
        QVERIFY(head("view.pdf", 5) == "%PDF-");
        QVERIFY(head("view.svg", 200).find("<svg") != std::string::npos);
        // The file says what it shows: the title and the values in metres go with it.
        // (Its texts are written a run of one script at a time.)
        QString texts;
        // Up to 1 MiB is read; c_str() stops at the first zero byte, so only the file's own bytes
        // reach the QString.
        const QString svg = QString::fromUtf8(head("view.svg", 1 << 20).c_str());
        for (const auto& m : QRegularExpression(QStringLiteral(">([^<]*)</text>")).globalMatch(svg))
            texts += m.captured(1);
        // The title is compared in its HTML-escaped form, as text inside SVG markup is escaped.
        QVERIFY2(texts.contains(d.chart().title()->text().toHtmlEscaped()), qPrintable(texts));
        QVERIFY2(texts.contains(d.chart().label(SpanViewChart::SagLabel)->text()), qPrintable(texts));
        QString why;
        // An unknown suffix and a missing folder are both refused, and the refused .bmp leaves no
        // file behind.
        QVERIFY(!savePlot(d.chart(), qs((out.path / "view.bmp").string()), &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!savePlot(d.chart(), qs((out.path / "missing" / "view.png").string())));
        QVERIFY(!fs::exists(out.path / "view.bmp"));
    }

    void reportRowsKeepTheirColours() {
        ReportView v;
        // The empty last row becomes an empty final block, which is why the plain text ends in a
        // newline.
        v.setReport({{{" обычная", engine::Colour::Black},
                      {" нарушение", engine::Colour::Red},
                      {" итог", engine::Colour::Blue},
                      {"", engine::Colour::Black}}});
        // Monospace: the columns of the tables line up.
        const QFontMetrics fm(v.font());
        QCOMPARE(fm.horizontalAdvance(QStringLiteral("iiii")), fm.horizontalAdvance(QStringLiteral("ШШШШ")));
        QCOMPARE(v.toPlainText(), QStringLiteral(" обычная\n нарушение\n итог\n"));
        // Reads the foreground colour of a row's first format range; a row with no format, such as
        // the black row, gives an invalid QColor.
        auto colourOfRow = [&](int i) -> QColor {
            const auto formats = v.document()->findBlockByNumber(i).layout()->formats();
            return formats.isEmpty() ? QColor() : formats.front().format.foreground().color();
        };
        QVERIFY(!colourOfRow(0).isValid());
        QVERIFY(colourOfRow(1).red() > 150 && colourOfRow(1).blue() < 50);
        QVERIFY(colourOfRow(2).blue() > 150 && colourOfRow(2).red() < 50);
    }

    void lineCalculationReachesTheEndOfItsProgress() {
        ShownWindow d;
        auto& worker = d.w->worker();
        QList<QPair<int, int>> steps;
        bool cancelEnabled = false, menuEnabled = true, pagesEnabled = true, saveEnabled = true;
        // Records each step and, at the latest step, which controls were enabled, so that the
        // checks after the run see the state during it.
        connect(&worker, &ThreadWorker::progressChanged, &worker, [&](int done, int total) {
            steps << qMakePair(done, total);
            cancelEnabled = d.w->findChild<QToolButton*>("ButtonCancelCalculation")->isEnabled();
            menuEnabled = d.w->menuBar()->isEnabled();
            pagesEnabled = d.w->pages()->isEnabled();
            saveEnabled = d.w->findChild<QAction*>("SBSave")->isEnabled();
        });
        QList<bool> ends;
        connect(&worker, &ThreadWorker::finished, &worker, [&](bool completed) { ends << completed; });
        // The checks straight after the call expect finished to have been emitted once, with true,
        // by the time lineCalculation returns.
        d.w->lineCalculation();
        QCOMPARE(ends, QList<bool>{true});
        QVERIFY(!steps.isEmpty());
        // The demo line has 12 spans, so the last step is 12 of 12.
        QCOMPARE(steps.last(), qMakePair(12, 12));
        // While it ran only the cancel button was at hand.
        QVERIFY(cancelEnabled);
        QVERIFY(!menuEnabled);
        QVERIFY(!pagesEnabled);
        QVERIFY(!saveEnabled);
        // Afterwards cancel is disabled again, saving is enabled, the bar is reset to 0 and the
        // line page (index 4) is shown.
        QVERIFY(!d.w->findChild<QToolButton*>("ButtonCancelCalculation")->isEnabled());
        QVERIFY(d.w->findChild<QAction*>("SBSave")->isEnabled());
        QCOMPARE(d.w->findChild<QProgressBar*>("ProgressBar1")->value(), 0);
        QCOMPARE(d.w->pages()->currentIndex(), 4);
        QVERIFY(d.lineReport().contains(QStringLiteral("Допустимый ток по габариту")));

        // So does the permissible-temperature report.
        steps.clear();
        ends.clear();
        d.w->tempReport(false);
        QCOMPARE(ends, QList<bool>{true});
        QCOMPARE(steps.last().first, steps.last().second);
    }

    void cancelLeavesA2550SpanLineAsItWas() {
        ShownWindow d;
        const auto& set = d.app->set;
        // The demo's twelve spans over and over, numbered on.
        d.app->editLine("test", 1, [](model::TyLine& line) {
            line.Spans.resize(2551);
            for (int k = 13; k <= 2550; ++k) {
                line.Spans[std::size_t(k)] = line.Spans[std::size_t((k - 1) % 12 + 1)];
                line.Spans[std::size_t(k)].Nop1 = std::to_string(40 + k);
                line.Spans[std::size_t(k)].Nop2 = std::to_string(41 + k);
            }
        });
        d.app->setCurrentSpan(7, 1);
        // A known report and current span are set and the file is serialised before the run, so
        // that each can be compared after the cancel.
        d.w->lineCalcPage()->showReport({{{"отчёт до расчёта", engine::Colour::Black}}});
        const auto before = model::serializeLineFile(set);

        auto& worker = d.w->worker();
        int seen = 0, total = 0;
        connect(&worker, &ThreadWorker::progressChanged, &worker, [&](int done, int all) {
            // Halfway through the spans, not at the start and not at the end.
            if (done > 0 && done < all && seen == 0) {
                // The check seen == 0 makes the cancel happen at the first step strictly between 0
                // and the total, and only once.
                seen = done;
                total = all;
                worker.cancel();
            }
        });
        QList<bool> ends;
        connect(&worker, &ThreadWorker::finished, &worker, [&](bool completed) { ends << completed; });
        d.w->lineCalculation();
        QVERIFY2(seen > 0 && seen < total, "the calculation ended before it could be cancelled");
        QCOMPARE(ends, QList<bool>{false});
        QCOMPARE(total, 2550);
        // A cancelled run leaves the serialised line byte for byte as before, the current line and
        // span as they were set, the old report shown and no curves pending.
        QVERIFY(model::serializeLineFile(set) == before);
        QCOMPARE(set.CurLine, 1);
        QCOMPARE(set.CurSpan[1], 7);
        QCOMPARE(d.lineReport(), QStringLiteral("отчёт до расчёта"));
        QVERIFY(!d.w->lineCalcPage()->pendingCurves());
        QVERIFY(d.asker.asked.isEmpty());
    }

    void plotsShowTheLinesCurrentsAndItsSpans() {
        ShownWindow d;
        d.w->lineCalculation();
        auto& p = d.plots();
        // The spans at once, from the report just made.
        QCOMPARE(p.spansGraph(0)->dataCount() + p.spansGraph(1)->dataCount(), 12);
        QCOMPARE(p.spansGraph(2)->dataCount(), 12);
        // The report alone fills the spans plot; the currents are still pending, so currents graph
        // 0 is empty.
        QVERIFY(d.w->lineCalcPage()->pendingCurves());
        // Each plot names the line and the conditions, so its copies and files do too.
        QCOMPARE(p.currentsTitle()->text(),
                 QStringLiteral("ВЛ 110 кВ ПС Северная-ПС Заречная: допустимые токи при tв от −20 до +45 °С; "
                                "ветер 1 м/с под углом 90°, ясно"));
        QCOMPARE(p.spansTitle()->text(),
                 QStringLiteral("ВЛ 110 кВ ПС Северная-ПС Заречная: ограничивающие токи пролетов при tв 25 °С, "
                                "ветер 1 м/с под углом 90°, ясно, ток 450 А"));
        QCOMPARE(p.currentsGraph(0)->dataCount(), 0);

        // The currents when the plots are looked at.
        QList<bool> ends;
        connect(&d.w->worker(), &ThreadWorker::finished, &d.w->worker(), [&](bool c) { ends << c; });
        // Showing sub-page 1 starts the currents on the worker; QTRY waits up to 30 s for them
        // while finished is recorded.
        d.w->lineCalcPage()->subPages()->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(!d.w->lineCalcPage()->pendingCurves(), 30000);
        QCOMPARE(ends, QList<bool>{true});

        engine::CalcContext ctx = d.app->context();
        const auto expected = app::lineCurves(d.app->set.line(1), ctx);
        QCOMPARE(expected.temperatures.size(), std::size_t(14));
        for (int g = 0; g < 3; ++g) QCOMPARE(p.currentsGraph(g)->dataCount(), 14);
        for (int i = 0; i < 14; ++i) {
            const auto& e = expected.temperatures[std::size_t(i)];
            QCOMPARE(p.currentsGraph(0)->data()->at(i)->key, e.airTemp);
            QCOMPARE(p.currentsGraph(0)->data()->at(i)->value, e.longTermCurrent);
            QCOMPARE(p.currentsGraph(1)->data()->at(i)->value, e.maxCurrent);
            QCOMPARE(p.currentsGraph(2)->data()->at(i)->value, e.clearanceCurrent);
        }
        // Graph 3 carries the current of 450 A named in the spans title.
        QCOMPARE(p.currentsGraph(3)->data()->at(0)->value, 450.0);
        int red = 0;
        for (const auto& s : expected.spans) red += s.violates;
        QCOMPARE(p.spansGraph(1)->dataCount(), red);

        // Looking again computes nothing more.
        d.w->lineCalcPage()->subPages()->setCurrentIndex(0);
        d.w->lineCalcPage()->subPages()->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QVERIFY(!d.w->lineCalcPage()->pendingCurves());
        // There is still one finished signal, because switching back started no second run.
        QCOMPARE(ends.size(), 1);
    }
};

// Creates the application and runs the slots; the .moc include builds the meta-object code that
// Q_OBJECT needs for a class declared in this .cpp.
QTEST_MAIN(CalcPagesTest)
#include "calc_pages_test.moc"
