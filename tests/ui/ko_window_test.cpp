// The terminal equipment window: choosing, clearing, undo, and the question on closing.
#include <unistd.h>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "app/edits.h"
#include "app/session.h"
#include "catalogs/terminal_equipment.h"
#include "ui/ko_window.h"
#include "ui/qt_asker.h"
#include "ui/widgets.h"

#include "ui_test_util.h"

namespace fs = std::filesystem;
using namespace ui;
using catalogs::KOGroup;

namespace {
// Builds a session holding a single line, number 1, whose ends are named "ПС А" and "ПС Б", with
// catalogues loaded and a clock that always returns 46000.0, so no run depends on the real time.
std::unique_ptr<app::Session> appWithLine() {
    auto app = std::make_unique<app::Session>(KSR_BUILD_DIR, KSR_BUILD_DIR);
    app->loadCatalogues();
    app->setClock([] { return 46000.0; });
    app::addLine(*app);
    app::setLineText(*app, 1, model::LineText::NameFrom, "ПС А");
    app::setLineText(*app, 1, model::LineText::NameTo, "ПС Б");
    return app;
}
}  // namespace

// Every slot builds its own session and asker, so no slot sees another's changes to the line.
class KOWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Each chooser writes to whichever end was last selected for its group, and the window title
    // is built from the line's two station names set in appWithLine.
    void chooseForTheSelectedEndOnly() {
        auto app = appWithLine();
        uitest::ScriptedAsker asker{Answer::Yes};
        TFormSetKO w(*app, asker, 1);
        QCOMPARE(w.windowTitle(), QStringLiteral("Концевое оборудование: ПС А - ПС Б"));
        QComboBox* sw = w.chooser(KOGroup::Switch);
        QVERIFY(sw->count() > 0);
        // The switch chooser must hold no entry whose text contains "Разъединитель".
        for (int i = 0; i < sw->count(); ++i) QVERIFY(!sw->itemText(i).contains(QStringLiteral("Разъединитель")));
        w.selectEnd(KOGroup::Switch, 2);
        // With end 2 selected, choosing index 0 fills only Switch2; Switch1 stays empty.
        w.choose(KOGroup::Switch, 0);
        QVERIFY(app->set.line(1).Switch1.FullName.empty());
        QVERIFY(!app->set.line(1).Switch2.FullName.empty());
        QCOMPARE(int(app->set.line(1).Switch2.KOType), int(model::KOSwitch));
        auto* grid = w.findChild<QTableView*>("StringGridSwitch");
        // Grid rows follow ends, so row 1 is end 2: column 2 shows the chosen full name and column
        // 0 shows that end's station, "ПС Б".
        QCOMPARE(grid->model()->index(1, 2).data().toString(), qs(app->set.line(1).Switch2.FullName));
        QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("ПС Б"));
        w.selectEnd(KOGroup::Bus, 1);
        w.choose(KOGroup::Bus, 3);
        // Chooser index 3 maps to conductor catalogue entry 4, one place further on; the bus
        // chooser test checks the same offset.
        QCOMPARE(app->set.line(1).Bus1, app->cats.conductors.Cat[4]);
        QVERIFY(w.modified());
        // Selecting end 2 shows its switch in the chooser.
        w.selectEnd(KOGroup::Switch, 1);
        // End 1 has no switch, so the chooser shows no selection (-1).
        QCOMPARE(sw->currentIndex(), -1);
        w.selectEnd(KOGroup::Switch, 2);
        QCOMPARE(sw->currentIndex(), 0);
    }

    // save() fixes a backup of the line, and a Cancel to the closing question restores that
    // backup, undoing every later change, not just the last one.
    void clearUndoAndCancelOnClose() {
        auto app = appWithLine();
        uitest::ScriptedAsker asker{Answer::Yes};
        {
            TFormSetKO w(*app, asker, 1);
            w.choose(KOGroup::Minelayer, 0);
            w.save();  // the backup now holds the line trap
            QVERIFY(!w.modified());
            w.setWireCount(1, 3);
            // The cable value is typed with a decimal comma, and "450,5" is stored as 450.5.
            w.setCable(true, "450,5");
            QCOMPARE(app->set.line(1).CableDDTN, 450.5f);
            w.choose(KOGroup::Transformer, 0);
            // The asker hands out the queued answers in order, so the next question is answered
            // Cancel.
            asker.answers = {Answer::Cancel};
            w.reject();  // "Подтверждение сохранения" → Cancel restores the whole line
            QCOMPARE(asker.asked.last(), QStringLiteral("Подтверждение сохранения"));
        }
        // The window is gone by now. The saved line trap survives, while the transformer, wire
        // count and cable made after save() are rolled back.
        const auto& l = app->set.line(1);
        QVERIFY(!l.Minelayer1.FullName.empty());
        QVERIFY(l.Transformer1.FullName.empty());
        QCOMPARE(l.CountWireInBus1, 1);
        QCOMPARE(l.CableDDTN, 0.0f);
        {
            TFormSetKO w(*app, asker, 1);
            // clearAll empties the chosen names but leaves the current values in place.
            w.clearAll();
            QVERIFY(app->set.line(1).Minelayer1.FullName.empty());
            QCOMPARE(app->set.line(1).Minelayer1.DDTN[1], l.Minelayer1.DDTN[1]);  // the currents stay
            asker.answers = {Answer::Yes};
            // undo asks first; the Yes brings back the line trap that clearAll removed.
            w.undo();
            QVERIFY(!app->set.line(1).Minelayer1.FullName.empty());
            asker.answers = {Answer::Yes};
            // clearEnd also asks first, and with Yes it clears only end 1's line trap.
            w.clearEnd(KOGroup::Minelayer, 1);
            QVERIFY(app->set.line(1).Minelayer1.FullName.empty());
            asker.answers = {Answer::Ok};
            // Ok to the closing question keeps the cleared state after the window is destroyed, as
            // the check below shows.
            w.accept();
        }
        QVERIFY(app->set.line(1).Minelayer1.FullName.empty());
    }

    void fitsA1280x800ScreenAndCloses() {
        auto app = appWithLine();
        // Filling a bus and a switch on end 1 puts real text in the grids, so the column widths
        // are tested against content.
        app::editTerminalEquipment(*app, 1, [&](model::TyLine& l) {
            l.Bus1 = app->cats.conductors.Cat[4];
            l.Switch1 = app->cats.KOCat[0];
        });
        uitest::ScriptedAsker asker{Answer::Yes};
        TFormSetKO w(*app, asker, 1);
        // The window must show neither a minimize nor a maximize button.
        QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // The screen less a panel and the title bar.
        const QSize screen(1280, 800 - 40 - 30);
        QVERIFY2(
            w.minimumSizeHint().width() <= screen.width() && w.minimumSizeHint().height() <= screen.height(),
            qPrintable(QStringLiteral("%1×%2").arg(w.minimumSizeHint().width()).arg(w.minimumSizeHint().height())));
        // The window is shown at its preferred size, cut down to the screen where it is larger.
        w.resize(w.sizeHint().boundedTo(screen));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.width() <= screen.width() && w.height() <= screen.height());
        int grids = 0;
        for (auto* g : w.findChildren<QTableView*>()) {
            if (!g->objectName().startsWith("StringGrid")) continue;  // the choosers' lists
            ++grids;
            // A scroll range of 0 in both directions means the whole grid is visible without
            // scrolling.
            QCOMPARE(g->horizontalScrollBar()->maximum(), 0);
            QCOMPARE(g->verticalScrollBar()->maximum(), 0);
            // Every column at least as wide as its header.
            for (int c = 0; c < g->model()->columnCount(); ++c)
                QVERIFY2(g->columnWidth(c) >= g->horizontalHeader()->sectionSizeHint(c) ||
                             g->horizontalHeader()->sectionResizeMode(c) == QHeaderView::Stretch,
                         qPrintable(g->objectName() + QString::number(c)));
        }
        // Exactly one "StringGrid" table is expected for each equipment group.
        QCOMPARE(grids, TFormSetKO::kGroups);
        auto* close = w.findChild<QPushButton*>("ButtonClose");
        QVERIFY(close);
        close->click();
        QVERIFY(!w.isVisible());
        // Closing an unchanged window must close it without asking anything.
        QVERIFY(asker.asked.isEmpty());  // nothing was changed, nothing to ask
    }

    void busChoosersListMarkAndSectionsInColumns() {
        auto app = appWithLine();
        uitest::ScriptedAsker asker{Answer::Yes};
        TFormSetKO w(*app, asker, 1);
        w.show();
        auto* chooser = qobject_cast<ConductorChooser*>(w.chooser(KOGroup::Bus));
        QVERIFY(chooser);
        const auto& cat = app->cats.conductors;
        QCOMPARE(chooser->count(), cat.CatCount);
        // The catalogue is larger than kMaxVisible, so the popup's height cap is really exercised.
        QVERIFY(cat.CatCount > ConductorChooser::kMaxVisible);
        QCOMPARE(chooser->maxVisibleItems(), ConductorChooser::kMaxVisible);
        // Row 3 holds catalogue entry 4, the same offset as the choose() calls.
        const QModelIndex item = chooser->model()->index(3, 0);
        QCOMPARE(item.data(ConductorChooser::MarkRole).toString(), qs(cat.Cat[4].Mark));
        QCOMPARE(item.data(ConductorChooser::AlRole).toString(), QString::number(double(cat.Cat[4].SAlNom)));
        QCOMPARE(item.data(ConductorChooser::StRole).toString(), QString::number(double(cat.Cat[4].SStNom)));
        QCOMPARE(item.data(ConductorChooser::ListTextRole).toString(), qs(catalogs::ConductorListText(cat.Cat[4])));
        // The closed combo shows "Mark-Al/St", built from the same numbers the model exposes
        // through its roles.
        QCOMPARE(chooser->itemText(3), qs(cat.Cat[4].Mark) + "-" + item.data(ConductorChooser::AlRole).toString() +
                                           "/" + item.data(ConductorChooser::StRole).toString());
        chooser->showPopup();
        QAbstractItemView* view = chooser->view();
        QVERIFY(view->isVisible());
        // At most kMaxVisible rows high, whatever the catalogue holds, and at least that many.
        const int rowHeight = view->visualRect(item).height();
        QVERIFY(rowHeight > 0);
        // The popup height may exceed kMaxVisible rows by less than one row, leaving room for the
        // frame.
        QVERIFY2(view->height() <= (ConductorChooser::kMaxVisible + 1) * rowHeight &&
                     view->height() >= ConductorChooser::kMaxVisible * rowHeight,
                 qPrintable(QString::number(view->height())));
        chooser->hidePopup();
        w.selectEnd(KOGroup::Bus, 2);
        w.choose(KOGroup::Bus, 3);
        QCOMPARE(app->set.line(1).Bus2, cat.Cat[4]);
    }
};

// QTEST_MAIN creates the Qt application and runs every private slot as a test.
QTEST_MAIN(KOWindowTest)
#include "ko_window_test.moc"
