// "Расчет по погоде…" on the offscreen platform: the demo line over its three-day weather
// file, the table and the chart with the steps over the limit, the tooltip naming what
// limits a step, and the table and the picture saved (never over an input).
#include <qcustomplot.h>
#include <QAbstractItemModel>
#include <QLabel>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <fstream>

#include "app/rating.h"
#include "model/files.h"
#include "model/line_file.h"
#include "ui/main_window.h"
#include "ui/rating_window.h"

#include "ui_test_util.h"

namespace fs = std::filesystem;
using namespace ui;

namespace {

using uitest::TempDir;

fs::path demoWeather() { return testutil::built("demo") / "Погода 14-16.07.2026.csv"; }

struct ShownWindow : uitest::DemoWindow {
    ShownWindow() {
        asker.fallback = Answer::Yes;
        w->start();
        w->resize(1200, 800);
        w->show();
    }
};

std::vector<std::uint8_t> bytesOf(const fs::path& p) { return model::readWholeFile(p); }

}  // namespace

class RatingWindowTest : public QObject {
    Q_OBJECT
private slots:
    void demoLineOverItsWeatherFile() {
        ShownWindow d;
        QVERIFY(d.w->findChild<QAction*>("MenuWeatherRating"));
        QVERIFY(d.w->findChild<QAction*>("SBWeather"));
        const auto before = model::serializeLineFile(d.app->set);
        RatingWindow* r = weatherRating(*d.w, demoWeather());
        QVERIFY(r);
        QVERIFY(r->isVisible());
        // Nothing of the network changed, nothing to save.
        QCOMPARE(model::serializeLineFile(d.app->set), before);
        QVERIFY(!d.app->hasUnsavedChanges());

        const auto& rating = *r->rating();
        QCOMPARE(rating.steps.size(), std::size_t(72));
        QAbstractItemModel* m = r->table()->model();
        QCOMPARE(m->rowCount(), 73);
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("расчетные условия"));
        QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("2026-07-14 00:00"));
        int permissibleColumn = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Допустимый ток, А"))
                permissibleColumn = c;
        QVERIFY(permissibleColumn >= 0);
        QCOMPARE(m->index(1, permissibleColumn).data().toString(),
                 QString::number(rating.steps[0].permissible, 'f', 0));
        // The steps over the limit are red in the table and marked on the chart.
        QVERIFY(rating.overLimit > 0);
        int red = 0;
        for (int i = 1; i < m->rowCount(); ++i)
            red += m->index(i, 0).data(Qt::ForegroundRole).value<QBrush>().color() == QColor(0xd0, 0, 0);
        QCOMPARE(red, rating.overLimit);
        QCOMPARE(r->plot()->graph(RatingWindow::kPermissibleGraph)->dataCount(), 72);
        QCOMPARE(r->plot()->graph(RatingWindow::kOverGraph)->dataCount(), rating.overLimit);
        QCOMPARE(r->plot()->graph(RatingWindow::kDesignGraph)->data()->at(0)->value, rating.design.permissible);
        QVERIFY(
            r->summary()->text().contains(QStringLiteral("с превышением допустимого тока: %1").arg(rating.overLimit)));

        // The tooltip of the smallest step names what limits it and the excess of the load.
        r->resize(1100, 760);
        QVERIFY(QTest::qWaitForWindowExposed(r));
        r->plot()->replot();
        const auto& low = rating.steps[std::size_t(rating.lowest)];
        const QPointF at(r->plot()->xAxis->coordToPixel((low.time - 25569) * 86400),
                         r->plot()->yAxis->coordToPixel(low.permissible));
        const QString tip = r->toolTipAt(at);
        QVERIFY2(tip.contains(qs(app::limitText(rating.spans, low.limitedBy))), qPrintable(tip));
        QVERIFY2(tip.contains(QStringLiteral("превышение")), qPrintable(tip));
        QVERIFY(r->toolTipAt(QPointF(at.x(), at.y() - 200)).isEmpty());

        // A second file replaces the result in the same window; another network clears it.
        QCOMPARE(weatherRating(*d.w, demoWeather()), r);
        d.app->close();
        QVERIFY(!r->rating());
        QCOMPARE(r->table()->model()->rowCount(), 0);
    }

    void tableAndPictureAreSavedButNeverOverAnInput() {
        ShownWindow d;
        RatingWindow* r = weatherRating(*d.w, demoWeather());
        QVERIFY(r);
        TempDir out;
        QVERIFY(r->saveTable(out / "таблица.csv"));
        const auto csv = bytesOf(out / "таблица.csv");
        QCOMPARE(std::string(csv.begin(), csv.end()), app::ratingCsv({*r->rating()}));
        QVERIFY(r->saveTable(out / "таблица.xlsx"));
        QVERIFY(fs::file_size(out / "таблица.xlsx") > 1000);
        QVERIFY(r->savePicture(out / "график.png"));
        QVERIFY(r->savePicture(out / "график.svg"));
        QVERIFY(d.asker.asked.isEmpty());

        // The line file and the weather file are inputs: refused with a message, untouched.
        const auto line = bytesOf(d.demo()), weather = bytesOf(demoWeather());
        QVERIFY(!r->saveTable(d.demo()));
        QVERIFY(!r->savePicture(demoWeather()));
        QCOMPARE(d.asker.asked.size(), 2);
        QCOMPARE(bytesOf(d.demo()), line);
        QCOMPARE(bytesOf(demoWeather()), weather);
    }

    void aBadWeatherFileIsToldAndNothingShown() {
        ShownWindow d;
        TempDir dir;
        {
            std::ofstream f(dir / "погода.csv");
            f << "время;температура;ветер;направление\n2026-07-15 14:00;21;тихо;90\n";
        }
        QVERIFY(!weatherRating(*d.w, dir / "погода.csv"));
        QCOMPARE(d.asker.asked.size(), 1);
        QVERIFY2(d.asker.asked[0].contains(QStringLiteral("Строка 2, столбец «ветер»: «тихо» — не число")),
                 qPrintable(d.asker.asked[0]));
        QVERIFY(!d.w->findChild<RatingWindow*>("RatingWindow"));
    }
};

QTEST_MAIN(RatingWindowTest)
#include "rating_window_test.moc"
