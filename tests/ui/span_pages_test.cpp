// The span pages and the measurement, obstacle and profile windows on the offscreen
// platform, with the demo network.
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>

#include "app/catalogue_commands.h"
#include "app/session.h"
#include "catalogs/conductor_catalog.h"
#include "engine/heat_balance.h"
#include "model/config.h"
#include "model/files.h"
#include "model/format.h"
#include "model/line_file.h"
#include "model/span_edits.h"
#include "ui/catalog_window.h"
#include "ui/import_window.h"
#include "ui/initial_conditions_window.h"
#include "ui/initial_data_page.h"
#include "ui/line_page.h"
#include "ui/main_window.h"
#include "ui/measurement_points_window.h"
#include "ui/obstacles_window.h"
#include "ui/profile_window.h"
#include "ui/span_delegates.h"
#include "ui/span_grid_models.h"
#include "ui/span_page.h"
#include "ui/study_view.h"
#include "ui/thread_worker.h"

#include "ui_test_util.h"

namespace fs = std::filesystem;
using namespace ui;

namespace {

using uitest::ScriptedAsker;
using uitest::TempDir;

// The main window started on a folder with a copy of the demo network (12 spans of line 1),
// the span page shown.
struct Demo : uitest::DemoWindow {
    // Set by the constructor by looking up the object name "TSVnUsl" after the window has started;
    // the tests use it without a null check.
    SpanPage* page = nullptr;
    // Each test slot builds its own Demo, so no session, window or edit carries over from one test
    // to the next.
    Demo() {
        // Throwing here ends the test at construction instead of at the first lookup of a widget
        // that would not exist.
        if (!w->start()) throw std::runtime_error("the demo did not open");
        // A fixed clock gives every measurement a test adds a known date-time;
        // initialConditionsSeriesLimitsAndGrid expects 46000.25 on the tenth one.
        app->setClock([] { return 46000.25; });
        // Index 1 is the span page; other tests switch to 0 for the lines grid and 2 for the
        // initial data page.
        w->pages()->setCurrentIndex(1);
        // Needs start() to have built the pages; before that the lookup would find nothing.
        page = w->findChild<SpanPage*>("TSVnUsl");
    }
    // Returns a reference into the session's network, so a value read after an edit reflects that
    // edit; spans are numbered from 1.
    const model::TySpan& span(int k) const { return app->set.span(1, k); }
    // Edits go through the session's editSpan under the name "test", the same path the window
    // uses, so the page sees them as changes made behind its back.
    void change(int k, const std::function<void(model::TySpan&)>& edit) { app->editSpan("test", 1, k, edit); }
    int current() const { return app->set.CurSpan[1]; }
    template <class T>
    T* find(const char* name) const {
        // Looks the child up by object name under the main window, so it also finds widgets in
        // windows parented to it.
        return uitest::child<T>(w.get(), name);
    }
    // The text exactly as shown, padding included, e.g. "  185.00" for a length of 185.
    QString text(const char* name) const { return find<QLineEdit>(name)->text(); }
    // Types into a field as the user does.
    void type(const char* name, const QString& text) {
        // The order is what a user does: focus, select all, Delete to clear, the keys, then
        // Return, which is what makes the field store its value; the tests read the span right
        // after this returns.
        auto* e = find<QLineEdit>(name);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
};

// Types text into the cell's number editor and leaves it with Return.
void typeIntoCell(QTableView* grid, const QModelIndex& at, const QString& text) {
    // The current index is set first so that edit() opens the editor on this cell and not on an
    // earlier one.
    grid->setCurrentIndex(at);
    grid->edit(at);
    // The delegate's number editor is a QLineEdit; a cell whose editor is not one (the date
    // picker) must not use this helper.
    auto* e = qobject_cast<QLineEdit*>(grid->indexWidget(at));
    QVERIFY(e);
    // Selecting all makes the typed text replace the old value instead of being added to it.
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
    // The view commits and closes the editor from the event loop.
    QApplication::processEvents();
    // An editor that is gone shows the view took the Return and closed it.
    QVERIFY(!grid->indexWidget(at));
}

// Returns the display-role text, i.e. the formatted string the grid shows, such as "  2" or
// "3.00", not the stored number.
QString cell(QAbstractItemModel* m, int row, int column) { return m->index(row, column).data().toString(); }

}  // namespace

// The slots run in declaration order under QTEST_MAIN, but each rebuilds the demo from its copy,
// so that order does not matter.
class SpanPagesTest : public QObject {
    Q_OBJECT
private slots:
    void navigationStopsAtTheEndsAndFocusesTheSpan() {
        Demo d;
        auto* list = d.find<QListWidget>("ListBoxSpRp");
        QCOMPARE(list->count(), 12);
        QCOMPARE(list->item(0)->text(), QStringLiteral("   41 -    42"));
        QCOMPARE(d.find<QComboBox>("ComboBoxVL")->currentText(), QStringLiteral("110 кВ ПС Северная-ПС Заречная"));
        // Going back from span 1 leaves the current span at 1 rather than wrapping round to 12.
        d.find<QAction>("SpeedButton9")->trigger();  // "Предыдущий пролет" on the first
        QCOMPARE(d.current(), 1);
        // Judged by its effect: it jumps to the last span, 12, and the list follows to row 11.
        d.find<QAction>("SpeedButton11")->trigger();
        QCOMPARE(d.current(), 12);
        QCOMPARE(list->currentRow(), 11);
        d.find<QAction>("SpeedButton10")->trigger();  // "Следующий пролет" on the last
        QCOMPARE(d.current(), 12);
        QCOMPARE(d.text("EditNop1"), QStringLiteral("52"));
        // Judged by its effect: it jumps back to span 1 and refills the fields with that span's
        // towers and length.
        d.find<QAction>("SpeedButton8")->trigger();
        QCOMPARE(d.current(), 1);
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(d.text("EditNop1"), QStringLiteral("41"));
        QCOMPARE(d.text("EditLpr"), QStringLiteral("  185.00"));
        // Row 6 of the list is span 7 (rows are 0-based), whose first tower is 47.
        list->setCurrentRow(6);  // a click in the list
        QCOMPARE(d.current(), 7);
        QCOMPARE(d.text("EditNop1"), QStringLiteral("47"));
        // A tower number typed shows in the list at once; the focus stays.
        d.type("EditNop2", QStringLiteral("48a"));
        // The tower number is kept as text, so a suffix such as "a" survives.
        QCOMPARE(d.span(7).Nop2, std::string("48a"));
        QCOMPARE(list->item(6)->text(), QStringLiteral("   47 -   48a"));
        QCOMPARE(list->currentRow(), 6);
    }

    void fieldsAreStoredAsShownAndSelectedSpansTakeTheUsersEdits() {
        Demo d;
        d.type("EditFi", QStringLiteral("55.7"));
        // The stored value is the one typed, 55.7, not the rounded one shown.
        QCOMPARE(d.span(1).Fi, 55.7f);
        QVERIFY(d.w->isWindowModified());
        d.page->nextSpan();
        d.page->previousSpan();
        // Shown rounded, kept as typed: looking changes nothing.
        QCOMPARE(d.text("EditFi"), QStringLiteral("    56"));
        QCOMPARE(d.span(1).Fi, 55.7f);
        // A comma is read like a point: "17,125" stores 17.125.
        d.type("EditHpr1", QStringLiteral("17,125"));  // either decimal separator
        QCOMPARE(d.span(1).Hpr1, 17.125f);
        d.asker.asked.clear();
        d.type("EditLpr", QStringLiteral("18x5"));
        // The message gives the 1-based position of the bad character: in "18x5" the x is third.
        QCOMPARE(d.asker.asked, QStringList{QStringLiteral(" Ошибка в позиции 3")});
        // The digits before the bad character are kept: "18x5" stores 18.
        QCOMPARE(d.span(1).Lpr, 18.f);

        // Spans 2 and 4 selected besides the current span 1.
        auto* list = d.find<QListWidget>("ListBoxSpRp");
        list->item(1)->setSelected(true);
        list->item(3)->setSelected(true);
        // The current span comes with the selected ones in ascending order: span 1 plus rows 1 and
        // 3, i.e. {1, 2, 4}.
        QCOMPARE(d.page->selectedSpans(), (std::vector<int>{1, 2, 4}));
        auto* pr = d.find<QComboBox>("ComboBoxPr");
        const auto& cat = d.app->cats.conductors;
        // The catalogue is 1-based while combo rows are 0-based, so row i shows Cat[i + 1]; the
        // loop finds the first row whose entry differs from span 1's conductor in mark or section,
        // e.g. if Cat[1] matches, other ends as 1 and row 1 shows Cat[2].
        int other = 0;
        while (cat.Cat[other + 1].Mark == d.span(1).Pr.Mark && cat.Cat[other + 1].SAlNom == d.span(1).Pr.SAlNom)
            ++other;
        // Span 3 is not selected; its mark and section are kept as text to prove the choice did
        // not reach it.
        const std::string before3 = d.span(3).Pr.Mark + model::fmt("%g", d.span(3).Pr.SAlNom);
        pr->setCurrentIndex(other);
        // setCurrentIndex does not emit activated, the signal Qt emits for a user's choice, so it
        // is emitted by hand as a click would.
        emit pr->activated(other);
        for (int k : {1, 2, 4}) {
            QCOMPARE(d.span(k).Pr.SAlNom, cat.Cat[other + 1].SAlNom);
            // The CatFrz value at the same 1-based index as the conductor is copied into every
            // selected span.
            QCOMPARE(d.span(k).Frz, cat.CatFrz[other + 1]);
        }
        QCOMPARE(d.span(3).Pr.Mark + model::fmt("%g", d.span(3).Pr.SAlNom), before3);
        d.type("EditFi", QStringLiteral("60"));
        // A typed field reaches the selected spans too, and again not span 3.
        for (int k : {1, 2, 4}) QCOMPARE(d.span(k).Fi, 60.f);
        QVERIFY(d.span(3).Fi != 60.f);
        // Showing a span writes its own values back, never into the other selected spans.
        d.change(2, [](model::TySpan& sp) { sp.Fi = 40; });
        // Redisplaying span 1 writes only span 1's own values back; span 2 keeps the 40 set behind
        // the page even though it is still selected.
        d.page->spanDisplay();
        QCOMPARE(d.span(2).Fi, 40.f);

        // Edits survive switching pages and spans.
        d.type("EditH1", QStringLiteral("141.5"));
        // Switching away to page 2 and back, then to the last and first span, must neither lose
        // nor reformat the stored 141.5.
        d.w->pages()->setCurrentIndex(2);
        d.w->pages()->setCurrentIndex(1);
        d.page->lastSpan();
        d.page->firstSpan();
        // H1 shows as 8 characters with two decimals: "  141.50".
        QCOMPARE(d.text("EditH1"), QStringLiteral("  141.50"));
        QCOMPARE(d.span(1).H1, 141.5f);
    }

    void conductorChooserFollowsTheCatalogue() {
        Demo d;
        auto* pr = d.find<QComboBox>("ComboBoxPr");
        const auto& cat = d.app->cats.conductors;
        const int n = cat.CatCount;
        // One combo row per catalogue entry, CatCount rows in all.
        QCOMPARE(pr->count(), n);
        const QString shown = pr->currentText();
        QVERIFY(!shown.isEmpty());
        // Saved in the catalogue window while the page shows.
        TFormCat* c = d.w->catalogue();
        // The new conductor is added in the catalogue window, named through the session's command
        // and then saved; only then is the combo expected to grow.
        c->addConductor();
        app::editConductorCatalogue(*d.app, "test", [&](catalogs::ConductorCatalog& k) { k.Cat[n + 1].Mark = "АСТ"; });
        QVERIFY(c->saveConductors());
        QCOMPARE(pr->count(), n + 1);
        // The combo is refilled without moving its selection off the span's conductor.
        QCOMPARE(pr->currentText(), shown);
        // Every change of the catalogue reaches the page.
        app::editConductorCatalogue(*d.app, "test", [&](catalogs::ConductorCatalog& k) { k.Cat[n + 1].SAlNom = 500; });
        // The new entry is the last row, index n, showing Cat[n + 1] in the catalogue's own list
        // text after the section change.
        QCOMPARE(pr->itemText(n), qs(catalogs::ConductorListText(cat.Cat[n + 1])));
        QCOMPARE(pr->currentText(), shown);
        c->close();
    }

    void groupsAndMethodFollowTheSpanAndForAllSpansCopies() {
        Demo d;
        auto* two = d.find<QRadioButton>("RadioButtonUseTwoZamer");
        // Span 9 has its first measurement point set, so showing it turns on the two-point radio
        // and the session's flag; span 8 turns both off again.
        d.page->selectSpan(9);  // its first measurement point is set
        QVERIFY(two->isChecked());
        QVERIFY(d.app->twoPointMethod);
        d.page->selectSpan(8);
        QVERIFY(!two->isChecked());
        QVERIFY(!d.app->twoPointMethod);
        // The regions of span 8 to every span.
        d.change(8, [](model::TySpan& sp) {
            sp.RegG = 5;
            sp.RegV = 6;
        });
        // Copies span 8's regions to all 12 spans; RegV 6 is checked on each.
        d.find<QPushButton>("SpeedButton29")->click();
        for (int k = 1; k <= 12; ++k) QCOMPARE(d.span(k).RegV, 6);
        // The radio writes UseSea 0 into the current span at once; SpeedButton33 then copies it to
        // every span.
        d.find<QRadioButton>("RadioButtonNotUseSea")->click();
        QCOMPARE(int(d.span(8).UseSea), 0);
        d.find<QPushButton>("SpeedButton33")->click();
        for (int k = 1; k <= 12; ++k) QCOMPARE(int(d.span(k).UseSea), 0);
        d.find<QSpinBox>("SpinEditMpr")->setValue(3);
        // Copies the spin box's 3 into Mpr of every span.
        d.find<QPushButton>("SpeedButton26")->click();
        for (int k = 1; k <= 12; ++k) QCOMPARE(d.span(k).Mpr, 3);
        // The stress refresh of the span display stores the stress shown.
        d.change(8, [](model::TySpan& sp) { sp.Si = 1; });
        // Showing the span recomputes the stress and stores it: Si set to 1 comes back above 1.5
        // and the field shows it with two decimals.
        d.page->selectSpan(8);
        QVERIFY(d.span(8).Si > 1.5f);
        QCOMPARE(d.text("LabeledEditSi"), qs(model::fmt("%.2f", double(d.span(8).Si))));
    }

    void spanWithoutObstaclesAndTheObstacleSelector() {
        Demo d;
        d.change(1, [](model::TySpan& sp) { sp.PrepCount = 0; });
        // With PrepCount 0 the obstacle labels are blank and both obstacle combo boxes disabled.
        d.page->selectSpan(1);
        QCOMPARE(d.find<QLabel>("LabelLprep")->text(), QString());
        QCOMPARE(d.find<QLabel>("LabelHprep")->text(), QString());
        QVERIFY(!d.find<QComboBox>("ComboBoxSelectPrep")->isEnabled());
        QVERIFY(!d.find<QComboBox>("ComboBoxTPrp")->isEnabled());
        // Showing the empty span must not add an obstacle to it.
        QCOMPARE(d.span(1).PrepCount, 0);  // looking changes nothing
        d.page->selectSpan(11);
        auto* sel = d.find<QComboBox>("ComboBoxSelectPrep");
        // Span 11 has two obstacles, one selector row each.
        QCOMPARE(sel->count(), 2);
        QCOMPARE(d.find<QLabel>("LabelLprep")->text(), qs(model::fmt("%8.2f", double(d.span(11).Prep[1].Lprep))));
        sel->setCurrentIndex(1);
        // Selector row 1 shows Prep[2]: obstacles are 1-based like the spans, and the kind combo's
        // index equals the stored TPrp.
        QCOMPARE(d.find<QLabel>("LabelLprep")->text(), qs(model::fmt("%.2f", double(d.span(11).Prep[2].Lprep))));
        QCOMPARE(d.find<QComboBox>("ComboBoxTPrp")->currentIndex(), d.span(11).Prep[2].TPrp);
    }

    void obstaclesWindowEditsFollowsTheSpanAndRefillsTheSelector() {
        Demo d;
        d.page->selectSpan(11);
        // Opens the obstacles window on span 11; its title carries the span number.
        TFormSetPrep* o = d.page->showObstacles();
        QVERIFY(o);
        QVERIFY(o->windowTitle().startsWith(QStringLiteral("Задать препятсвия")));
        QVERIFY(o->windowTitle().contains(QStringLiteral("11")));
        auto* m = o->model();
        QCOMPARE(m->rowCount(), 2);
        // Editing starts off: the kind-number column is hidden, the kind selector disabled and the
        // cells read-only.
        QVERIFY(o->grid()->isColumnHidden(ObstacleModel::KindNo));
        QVERIFY(!o->kindSelector()->isEnabled());
        QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
        // Heights 9.5, 12, 3 in rows 1..3 sort as numbers.
        o->add();
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(d.span(11).PrepCount, 3);
        QCOMPARE(cell(m, 2, ObstacleModel::Kind), QStringLiteral("ВЛ 750кВ"));
        QCOMPARE(cell(m, 2, ObstacleModel::Lprep), QStringLiteral("0.00"));
        const float heights[] = {9.5f, 12, 3};
        // Rows 0, 1, 2 get heights 9.5, 12 and 3, and row 2 also a distance of 20.
        for (int r = 0; r < 3; ++r)
            typeIntoCell(o->grid(), m->index(r, ObstacleModel::Hprep), QString::number(heights[r]));
        typeIntoCell(o->grid(), m->index(2, ObstacleModel::Lprep), QStringLiteral("20"));
        // The sort reorders the span's stored obstacles, not only the view: the obstacle of height
        // 3 with distance 20 moves to row 0 and so to Prep[1].
        o->sortByHeight();
        QCOMPARE(cell(m, 0, ObstacleModel::Hprep), QStringLiteral("3.00"));
        QCOMPARE(cell(m, 1, ObstacleModel::Hprep), QStringLiteral("9.50"));
        QCOMPARE(cell(m, 2, ObstacleModel::Hprep), QStringLiteral("12.00"));
        QCOMPARE(d.span(11).Prep[1].Lprep, 20.f);
        // The kind of the current row, while editing is on.
        o->grid()->setCurrentIndex(m->index(0, 0));
        // Kind 10 is set on the current row, row 0, so it lands in Prep[1] and the cell shows its
        // name.
        o->chooseKind(10);
        QCOMPARE(d.span(11).Prep[1].TPrp, 10);
        QCOMPARE(cell(m, 0, ObstacleModel::Kind), QStringLiteral("Железная дорога"));
        // After sorting by kind the obstacle of kind 10 is still first.
        o->sortByKind();
        QCOMPARE(d.span(11).Prep[1].TPrp, 10);
        // A distance not shorter than the span is refused.
        d.asker.asked.clear();
        const float L = d.span(11).Lpr;
        // 12 is accepted first so there is a known value for the refused edit to leave in place.
        typeIntoCell(o->grid(), m->index(1, ObstacleModel::Lprep), QStringLiteral("12"));
        const QString kept = cell(m, 1, ObstacleModel::Lprep);
        // A distance equal to the span's length is refused with a message, and both the stored 12
        // and the cell text stay.
        typeIntoCell(o->grid(), m->index(1, ObstacleModel::Lprep), qs(model::fmt("%.2f", double(L))));
        QCOMPARE(d.asker.asked, QStringList{QStringLiteral("длина до препятствия не может превышать длину пролёта")});
        QCOMPARE(d.span(11).Prep[2].Lprep, 12.f);
        QCOMPARE(cell(m, 1, ObstacleModel::Lprep), kept);
        // Just under the length is accepted and stored as the two-decimal text typed; for L = 185
        // that is "184.99".
        typeIntoCell(o->grid(), m->index(1, ObstacleModel::Lprep), qs(model::fmt("%.2f", double(L) - 0.01)));
        QCOMPARE(d.span(11).Prep[2].Lprep, float(std::stod(model::fmt("%.2f", double(L) - 0.01))));
        // Ten at most.
        for (int i = 0; i < 7; ++i) o->add();
        QCOMPARE(m->rowCount(), 10);
        d.asker.asked.clear();
        o->add();
        QCOMPARE(d.asker.asked, QStringList{QStringLiteral("Вы достигли максимального количества препятствий")});
        QCOMPARE(m->rowCount(), 10);
        // A deletion numbers the selector "#1".."#n".
        d.asker.answers = {Answer::Yes};
        o->grid()->setCurrentIndex(m->index(9, 0));
        // Removes the current row, here the tenth.
        o->remove();
        QCOMPARE(m->rowCount(), 9);
        auto* sel = d.find<QComboBox>("ComboBoxSelectPrep");
        QCOMPARE(sel->count(), 9);
        // While the window is open, the span page's selector numbers the obstacles "#1".."#9".
        QCOMPARE(sel->itemText(0), QStringLiteral("#1"));
        QCOMPARE(sel->itemText(8), QStringLiteral("#9"));

        // The window follows the main window's span; edits stayed in their own span.
        d.page->nextSpan();
        // The window follows the main window's current span and shows span 12's rows, while span
        // 11 keeps its 9 obstacles.
        QCOMPARE(o->spanNumber(), 12);
        QVERIFY(o->windowTitle().contains(QStringLiteral("12")));
        QCOMPARE(m->rowCount(), model::obstacleRows(d.span(12)));
        QCOMPARE(d.span(11).PrepCount, 9);
        d.page->previousSpan();
        QCOMPARE(m->rowCount(), 9);
        // While a calculation runs on a copy of the line, nothing can be edited here.
        emit d.w->worker().busyChanged(true);
        QVERIFY(!o->isEnabled());
        emit d.w->worker().busyChanged(false);
        QVERIFY(o->isEnabled());
        // Closing lists "1".."n"; the file is written only when the user saves it.
        const auto bytes = model::readWholeFile(d.lines.path / "demo.ksr");
        QVERIFY(o->close());
        // After closing, the selector numbers the rows "1".."9" without the "#".
        QCOMPARE(sel->count(), 9);
        QCOMPARE(sel->itemText(0), QStringLiteral("1"));
        QCOMPARE(model::readWholeFile(d.lines.path / "demo.ksr"), bytes);
        QVERIFY(d.app->hasUnsavedChanges());
        d.w->saveFile();
        QCOMPARE(model::ReadLineFile(d.lines.path / "demo.ksr")[1].Spans[11].PrepCount, 9);
        QVERIFY(!d.app->hasUnsavedChanges());
    }

    void obstacleAddOnASpanWithoutObstacles() {
        Demo d;
        d.page->selectSpan(1);
        TFormSetPrep* o = d.page->showObstacles();
        QCOMPARE(o->model()->rowCount(), 0);
        // The added row counts in PrepCount but hasObstacles is still false; only a distance (25
        // here) makes the span have obstacles.
        o->add();
        QCOMPARE(o->model()->rowCount(), 1);
        QCOMPARE(d.span(1).PrepCount, 1);
        QVERIFY(!model::hasObstacles(d.span(1)));
        typeIntoCell(o->grid(), o->model()->index(0, ObstacleModel::Lprep), QStringLiteral("25"));
        QVERIFY(model::hasObstacles(d.span(1)));
        d.asker.answers = {Answer::Yes};
        // After deleting the one row the span has none again and, once the window closes, the
        // selector is empty.
        o->remove();
        QVERIFY(!model::hasObstacles(d.span(1)));
        QCOMPARE(o->model()->rowCount(), 0);
        o->close();
        QCOMPARE(d.find<QComboBox>("ComboBoxSelectPrep")->count(), 0);
    }

    void windowsBesideTheMainWindowWaitForEveryWorker() {
        Demo d;
        d.page->selectSpan(11);
        TFormSetPrep* o = d.page->showObstacles();
        d.w->showCatalogue(1);
        TFormCat* cat = d.w->catalogue();
        std::vector<ThreadWorker*> workers{&d.w->worker()};
        // The main window's worker plus one worker per import window found, three in all.
        for (auto* i : d.w->findChildren<ImportWindow*>()) workers.push_back(&i->worker());
        QCOMPARE(workers.size(), std::size_t(3));
        // Any of the three being busy must disable both the obstacles window and the catalogue
        // window.
        for (ThreadWorker* worker : workers) {
            emit worker->busyChanged(true);
            QVERIFY(!o->isEnabled());
            QVERIFY(!cat->isEnabled());
            emit worker->busyChanged(false);
            QVERIFY(o->isEnabled());
            QVERIFY(cat->isEnabled());
        }
        cat->close();
        o->close();
    }

    void obstaclesButtonRaisesTheOpenWindow() {
        Demo d;
        d.page->selectSpan(11);
        TFormSetPrep* o = d.page->showObstacles();
        // The span is changed behind the open window to a single obstacle.
        d.change(11, [](model::TySpan& sp) { sp.PrepCount = 1; });  // changed behind the window
        // A second call raises the same window rather than opening another, and it refills from
        // the span's current PrepCount.
        QCOMPARE(d.page->showObstacles(), o);
        QCOMPARE(d.w->findChildren<TFormSetPrep*>().size(), 1);
        QCOMPARE(o->model()->rowCount(), 1);
        o->close();
    }

    void initialConditionsSeriesLimitsAndGrid() {
        Demo d;
        // Span 2 has two measurements; the window starts on the first.
        d.page->selectSpan(2);  // two measurements
        TFormRU& ru = d.page->initialConditions();
        ru.show();
        auto* m = ru.model();
        QCOMPARE(ru.zamCount(), 2);
        QCOMPARE(ru.curZam(), 1);
        // Column 3 is the clearance at mid-span, shown at least 150 pixels wide unless the
        // two-point method hides it.
        QCOMPARE(m->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Н до земли в ср.пролета,м"));
        QVERIFY(!ru.grid()->isColumnHidden(MeasurementModel::Hmid));
        QVERIFY(ru.grid()->columnWidth(MeasurementModel::Hmid) >= 150);
        // The number column is 3 characters wide: "  2".
        QCOMPARE(cell(m, 1, MeasurementModel::No), QStringLiteral("  2"));
        // At the first measurement, previous stays at 1; at the last, next stays at 2.
        ru.previous();
        QCOMPARE(ru.curZam(), 1);
        ru.last();
        ru.next();
        QCOMPARE(ru.curZam(), 2);
        ru.first();
        QCOMPARE(ru.curZam(), 1);
        // "Н Уровня моря ,м" is the span's: every row shows it.
        QVERIFY(m->setData(m->index(1, MeasurementModel::HseaMid), 151.25, Qt::EditRole));
        QCOMPARE(d.span(2).HseaMid, 151.25f);
        QCOMPARE(cell(m, 0, MeasurementModel::HseaMid), QStringLiteral("  151.25"));
        // Typed numbers: either separator; a bad character is reported and the stored value kept.
        typeIntoCell(ru.grid(), m->index(0, MeasurementModel::Ta), QStringLiteral("21,5"));
        QCOMPARE(d.span(2).Zam[1].Ta, 21.5f);
        d.asker.asked.clear();
        const float current = d.span(2).Zam[1].I;
        // Unlike the span page, a bad character here keeps the stored current whole, not the
        // digits before it.
        typeIntoCell(ru.grid(), m->index(0, MeasurementModel::I), QStringLiteral("12x5"));
        QCOMPARE(d.asker.asked, QStringList{QStringLiteral(" Ошибка в позиции 3")});
        QCOMPARE(d.span(2).Zam[1].I, current);
        // The date through the date editor, in the user's format; the time is kept.
        const QModelIndex date = m->index(0, MeasurementModel::Date);
        // The time of day is kept so the date edit can be shown to change only the date.
        const QTime time = dateTimeOfDays(d.span(2).Zam[1].DateTime).time();
        ru.grid()->setCurrentIndex(date);
        ru.grid()->edit(date);
        auto* picker = qobject_cast<QDateTimeEdit*>(ru.grid()->indexWidget(date));
        QVERIFY(picker);
        // The picker uses the user's short date format, and the cell shows the date in it.
        QCOMPARE(picker->displayFormat(), shortDateFormat());
        picker->setDate(QDate(2025, 3, 4));
        QCOMPARE(dateTimeOfDays(d.span(2).Zam[1].DateTime), QDateTime(QDate(2025, 3, 4), time));
        QCOMPARE(cell(m, 0, MeasurementModel::Date), QLocale().toString(QDate(2025, 3, 4), shortDateFormat()));
        // Closes the date editor before the next steps change rows.
        commitEditing(ru.grid());

        // Ten at most; add and insert then do nothing.
        for (int i = 0; i < 8; ++i) ru.addMeasurement();
        QCOMPARE(ru.zamCount(), 10);
        QCOMPARE(ru.curZam(), 10);
        QCOMPARE(d.span(2).Zam[10].DateTime, 46000.25);
        // At ten, add and insert leave the whole span as it was.
        const model::TySpan full = d.span(2);
        ru.addMeasurement();
        ru.insertMeasurement();
        QVERIFY(d.span(2) == full);
        // Deleting all: the last leaves one empty row that cannot be edited.
        d.asker.answers = {Answer::Cancel};
        ru.deleteMeasurement();
        QCOMPARE(ru.zamCount(), 10);
        while (ru.zamCount() > 0) {
            // The scripted answers are set again on each pass, one per delete, since each delete
            // asks.
            d.asker.answers = {Answer::Yes};
            ru.deleteMeasurement();
        }
        QCOMPARE(m->rowCount(), 1);
        // After the last delete one empty row remains, read-only; insert then makes one
        // measurement again.
        QVERIFY(!(m->flags(m->index(0, MeasurementModel::Ta)) & Qt::ItemIsEditable));
        ru.insertMeasurement();
        QCOMPARE(ru.zamCount(), 1);
        // A gap stops the count.
        ru.accept();
        d.change(2, [](model::TySpan& sp) {
            // Measurements 1..6 get dates but 4 gets none, so the count stops at the first gap: 3,
            // though 5 and 6 are dated.
            for (int k = 1; k <= 6; ++k) sp.Zam[k].DateTime = 46000 + k;
            sp.Zam[4].DateTime = 0;
        });
        ru.show();
        QCOMPARE(ru.zamCount(), 3);
        QCOMPARE(m->rowCount(), 3);
        ru.close();
        // Closing shows the stress on the span page.
        QCOMPARE(d.text("LabeledEditSi"), qs(model::fmt("%6.2f", double(d.span(2).Si))));
    }

    void initialConditionsCalculationsAndTheTwoPointMethod() {
        Demo d;
        d.page->selectSpan(2);
        TFormRU& ru = d.page->initialConditions();
        ru.show();
        d.change(2, [](model::TySpan& sp) { sp.Zam[2].Tpr = 0; });
        // Makes the second measurement current; its conductor temperature, zeroed above, is
        // computed above the air temperature.
        ru.last();
        ru.conductorTemperature();
        QVERIFY(d.span(2).Zam[2].Tpr > d.span(2).Zam[2].Ta);
        d.change(2, [](model::TySpan& sp) { sp.Si = 0; });
        // With Si zeroed, this button computes the stress again and the window's field shows it
        // with "%8.2f".
        d.find<QPushButton>("BitBtnRs")->click();
        QVERIFY(d.span(2).Si > 1);
        QCOMPARE(d.find<QLineEdit>("EditSi")->text(), qs(model::fmt("%8.2f", double(d.span(2).Si))));
        ru.close();
        // "По двум замерам": the clearance columns are hidden.
        d.page->selectSpan(9);
        QVERIFY(d.app->twoPointMethod);
        ru.show();
        QVERIFY(ru.grid()->isColumnHidden(MeasurementModel::Hmid));
        QVERIFY(ru.grid()->isColumnHidden(MeasurementModel::HseaMid));
        ru.close();

        // "Полный расчёт" of a line of 2550 spans.
        d.page->setTwoPointMethod(false);
        const auto& line = d.app->set.line(1);
        const model::TySpan model2 = d.span(2);
        d.app->editLine("test", 1, [&](model::TyLine& l) {
            // kMaxSpans + 1 copies of span 2 with their stress zeroed; the last index checked
            // below is 2550.
            l.Spans.assign(std::size_t(model::kMaxSpans) + 1, model2);
            for (auto& s : l.Spans) s.Si = 0;
        });
        // Span 1 made current so the window opens on the big line.
        d.app->setCurrentSpan(1, 1);
        ru.show();
        // It runs on the window's worker, the window's controls off meanwhile.
        QStringList busy;
        // Each change of the worker's busy state is logged with whether the grid was then
        // disabled.
        connect(&ru.worker(), &ThreadWorker::busyChanged,
                [&](bool b) { busy << QString(b ? "on" : "off") + (ru.grid()->isEnabled() ? "" : " disabled"); });
        // Returns once the worker is done: the log holds "on disabled" then "off", and every span
        // of the line has a stress above 1.
        ru.fullCalculation();
        QCOMPARE(busy, (QStringList{"on disabled", "off"}));
        for (int k = 1; k <= model::kMaxSpans; ++k)
            QVERIFY2(line.Spans[std::size_t(k)].Si > 1, qPrintable(QString::number(k)));
        // The last span keeps the air temperature of the copied span.
        QCOMPARE(line.Spans[2550].Tv, 25.f);
        // "Отмена" undoes nothing.
        d.find<QPushButton>("BitBtnCancel")->click();
        QVERIFY(line.Spans[7].Si > 1);
    }

    void twoMeasurementRadioOpensThePointsOnMousePress() {
        Demo d;
        // Span 3 starts on the one-point method.
        d.page->selectSpan(3);
        auto* two = d.find<QRadioButton>("RadioButtonUseTwoZamer");
        QVERIFY(!two->isChecked());
        QString opened;
        int rows = -1;
        // The press opens a modal window and waits in its event loop; this zero timer runs inside
        // that loop, records the window and accepts it so the press returns.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<TFormSetZam*>(QApplication::activeModalWidget());
            if (!w) return;
            opened = w->windowTitle();
            rows = w->model()->rowCount();
            w->accept();
        });
        // A mouse press alone opens the points, with the two points span 3 already has.
        QTest::mousePress(two, Qt::LeftButton);
        QCOMPARE(opened, QStringLiteral("Установка замеров"));
        QCOMPARE(rows, 2);
        // Accepting the points window leaves the radio checked and the session on the two-point
        // method.
        QVERIFY(two->isChecked());
        QVERIFY(d.app->twoPointMethod);
    }

    void measurementPointsWindow() {
        Demo d;
        d.page->selectSpan(3);
        const auto& s = d.span(3);
        // Points 1..4 at 20, 40, 60, 80 m with clearances 11..14, so rows revealed by add show
        // known values.
        d.change(3, [](model::TySpan& sp) {
            for (int k = 1; k <= 4; ++k) {
                sp.ZamL[k] = float(20 * k);
                sp.ZamGab[k] = float(10 + k);
                sp.ZamHsea[k] = 140;
            }
        });
        TFormSetZam w(*d.app, d.asker, d.w.get());
        w.show();
        auto* m = w.model();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Высота над уровнем моря "));
        // Cells are read-only until edit() is called.
        QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
        // Each add reveals the next stored point: row 3 shows ZamL[4] = 80 and ZamGab[4] = 14.
        w.add();
        w.add();
        QCOMPARE(m->rowCount(), 4);
        QCOMPARE(cell(m, 3, PointModel::L), QStringLiteral("80.00"));
        QCOMPARE(cell(m, 3, PointModel::Gab), QStringLiteral("14.00"));
        d.change(3, [](model::TySpan& sp) {
            // Point 5 gets a clearance but no distance.
            sp.ZamL[5] = 0;
            sp.ZamGab[5] = 5;
        });
        w.add();
        d.asker.asked.clear();
        // Add is refused while the last point shown has no distance.
        w.add();  // point 5 has no distance
        QCOMPARE(d.asker.asked, QStringList{QStringLiteral("Заполните последний замер")});
        QCOMPARE(m->rowCount(), 5);
        w.edit();
        // The grid's row 4 is point 5, which the reference s, read through the span, shows as
        // 99.5.
        typeIntoCell(w.grid(), m->index(4, PointModel::L), QStringLiteral("99,5"));
        QCOMPARE(s.ZamL[5], 99.5f);
        d.change(3, [](model::TySpan& sp) {
            // Points 6..10 get distance and clearance equal to their numbers, so five adds reach
            // ten.
            for (int k = 6; k <= 10; ++k) sp.ZamL[k] = sp.ZamGab[k] = float(k);
        });
        for (int i = 0; i < 5; ++i) w.add();
        QCOMPARE(m->rowCount(), 10);
        d.asker.asked.clear();
        w.add();
        QCOMPARE(d.asker.asked, QStringList{QStringLiteral("Вы достигли максимального количества замеров")});
        d.asker.answers = {Answer::Yes};
        w.grid()->setCurrentIndex(m->index(0, 0));
        // Removing row 0 shifts the points down: ZamL[1] takes the former 40, ZamL[9] the former
        // 10, and ZamL[10] is cleared to 0.
        w.remove();
        QCOMPARE(m->rowCount(), 9);
        QCOMPARE(s.ZamL[1], 40.f);
        QCOMPARE(s.ZamL[9], 10.f);
        QCOMPARE(s.ZamL[10], 0.f);
        w.stopEditing();
        // After stopEditing cells are read-only again.
        QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
    }

    void profileWindowCountDeletesThePointsBeyond() {
        Demo d;
        d.page->selectSpan(3);
        const auto& s = d.span(3);
        d.change(3, [](model::TySpan& sp) {
            // Each point is {140 + k, 30 k}; the X column shows the second value, so row 0 shows
            // 30 as "      30.0".
            for (int k = 1; k <= 5; ++k) sp.Zem[k] = {float(140 + k), float(30 * k)};
        });
        TFormZem w(*d.app, d.asker, d.w.get());
        w.show();
        QCOMPARE(w.count()->value(), 5);
        QCOMPARE(w.model()->rowCount(), 5);
        QCOMPARE(cell(w.model(), 0, ProfileModel::X), QStringLiteral("      30.0"));
        QCOMPARE(w.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Высотная отметка, м"));
        // Lowering the count to 3 clears the stored points 4 and 5, not only their rows.
        w.count()->setValue(3);
        QCOMPARE(model::profileCount(s), 3);
        QCOMPARE(s.Zem[4].X, 0.f);
        QCOMPARE(s.Zem[5].H, 0.f);
        // Row 2 is point 3.
        typeIntoCell(w.grid(), w.model()->index(2, ProfileModel::H), QStringLiteral("139.5"));
        QCOMPARE(s.Zem[3].H, 139.5f);
        w.count()->setValue(0);
        // A count of 0 leaves one blank row.
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(cell(w.model(), 0, ProfileModel::X), QString());
        w.accept();
    }

    void spanBufferCopiesAWholeSpan() {
        Demo d;
        auto* paste = d.find<QAction>("SpeedButtonPt");
        d.page->selectSpan(5);
        const model::TySpan before = d.span(5);
        // With nothing copied yet, paste leaves span 5 as it was.
        paste->trigger();  // nothing copied yet
        QVERIFY(d.span(5) == before);
        d.page->selectSpan(3);
        d.find<QAction>("SpeedButtonCp")->trigger();
        const model::TySpan copied = d.span(3);
        d.page->selectSpan(5);
        // The paste copies the whole span, towers included, so span 5 now shows 43 - 44 in the
        // list and in its field.
        paste->trigger();
        QCOMPARE(d.span(5).Nop1, copied.Nop1);
        QCOMPARE(d.span(5).Lpr, copied.Lpr);
        QCOMPARE(d.span(5).Zem, copied.Zem);
        QCOMPARE(d.find<QListWidget>("ListBoxSpRp")->item(4)->text(), QStringLiteral("   43 -    44"));
        QCOMPARE(d.text("EditNop1"), QStringLiteral("43"));
    }

    // On every page an edit made through its widgets is taken back by "Отменить" and done
    // again by "Повторить" of the window; the page shows the value each time.
    void everyPageUndoesAndRedoesItsEdits() {
        // Undo starts disabled: nothing has been edited since the demo opened.
        Demo d;
        auto* undo = d.w->findChild<QAction*>("ActionUndo");
        auto* redo = d.w->findChild<QAction*>("ActionRedo");
        QVERIFY(undo && redo);
        QVERIFY(!undo->isEnabled());
        // What each step shows: the field's text and the stored value.
        auto roundTrip = [&](const std::function<QString()>& field, const std::function<float()>& stored) {
            // The number shown; typed text and the field's own format may differ.
            auto shown = [&] { return field().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); };
            // Compared as numbers, since the field's format differs from the typed text, e.g. "
            // 201.50" and "201.5" are both 201.5.
            const double newText = shown();
            const float newValue = stored();
            QVERIFY(undo->isEnabled());
            QVERIFY(undo->toolTip().startsWith(QStringLiteral("Отменить изменение ")));
            // Undo must change both the shown and the stored value.
            undo->trigger();
            const double oldText = shown();
            const float oldValue = stored();
            QVERIFY(oldValue != newValue);
            QVERIFY(oldText != newText);
            QVERIFY(redo->toolTip().startsWith(QStringLiteral("Повторить изменение ")));
            // Redo then undo again: each page's edit ends undone before the next one is made.
            redo->trigger();
            QCOMPARE(shown(), newText);
            QCOMPARE(stored(), newValue);
            undo->trigger();
            QCOMPARE(shown(), oldText);
            QCOMPARE(stored(), oldValue);
        };

        // "Параметры пролетов": a number field.
        d.w->pages()->setCurrentIndex(1);
        // The edit made before each round trip is what undo must take back.
        d.type("EditLpr", QStringLiteral("201.5"));
        QCOMPARE(d.span(1).Lpr, 201.5f);
        roundTrip([&] { return d.text("EditLpr"); }, [&] { return d.span(1).Lpr; });

        // "Исходные данные": the design air temperature.
        d.w->pages()->setCurrentIndex(2);
        // The design air temperature on page 2.
        d.type("LabeledEditTvv", QStringLiteral("37"));
        QCOMPARE(d.span(1).Tvv, 37.f);
        roundTrip([&] { return d.text("LabeledEditTvv"); }, [&] { return d.span(1).Tvv; });

        // "Линии": a cell of the line grid.
        d.w->pages()->setCurrentIndex(0);
        QTableView* lines = d.w->linePage()->lineGrid();
        const QModelIndex no = lines->model()->index(0, 3);
        QVERIFY(lines->model()->setData(no, QStringLiteral("777"), Qt::EditRole));
        QCOMPARE(d.app->set.line(1).LineNo, 777);
        roundTrip([&] { return no.data().toString(); }, [&] { return float(d.app->set.line(1).LineNo); });

        // The obstacles window: a distance typed into its grid.
        d.w->pages()->setCurrentIndex(1);
        TFormSetPrep* o = d.page->showObstacles();
        // Adds a row if span 1 has none so that row 0 exists; edit() turns cell editing on.
        if (d.span(1).PrepCount == 0) o->add();
        o->edit();
        const QModelIndex at = o->model()->index(0, ObstacleModel::Lprep);
        typeIntoCell(o->grid(), at, QStringLiteral("17"));
        QCOMPARE(d.span(1).Prep[1].Lprep, 17.f);
        roundTrip([&] { return cell(o->model(), 0, ObstacleModel::Lprep); }, [&] { return d.span(1).Prep[1].Lprep; });
        o->close();

        // "Начальные условия": a cell of the measurements.
        TFormRU& ru = d.page->initialConditions();
        ru.show();
        typeIntoCell(ru.grid(), ru.model()->index(0, MeasurementModel::Ta), QStringLiteral("23,5"));
        // The row is the current measurement, so Zam[k] is the one the cell stores into.
        const int k = ru.curZam();
        QCOMPARE(d.span(1).Zam[k].Ta, 23.5f);
        roundTrip([&] { return cell(ru.model(), 0, MeasurementModel::Ta); }, [&] { return d.span(1).Zam[k].Ta; });
    }

    void initialDataPageFormatsAndApplyToAll() {
        Demo d;
        d.w->pages()->setCurrentIndex(2);
        // Both spans changed behind the page, then the page refilled to show them.
        d.change(1, [](model::TySpan& sp) { sp.Iv = 450.25f; });
        d.change(2, [](model::TySpan& sp) { sp.Iv = 380.4f; });
        auto* page = d.w->findChild<InitialDataPage*>("TabSheetSP");
        page->pageFill();
        // 450.25 shows as "450.25" but 380.4 as "   380", and the stored 380.4 stays.
        QCOMPARE(d.text("LabeledEditIv"), QStringLiteral("450.25"));
        // Row 1 of this page's list is span 2.
        d.find<QListWidget>("ListBox1")->setCurrentRow(1);  // a click on span 2
        QCOMPARE(d.current(), 2);
        QCOMPARE(d.text("LabeledEditIv"), QStringLiteral("   380"));
        QCOMPARE(d.span(2).Iv, 380.4f);  // shown rounded, kept as it was
        d.type("LabeledEditTvv", QStringLiteral("31"));
        d.type("LabeledEditGamma", QStringLiteral("0.9"));
        auto* sky = d.find<QWidget>("RadioGroup1");
        // The third sky radio stores sky type 2.
        sky->findChildren<QRadioButton*>()[2]->click();
        QCOMPARE(d.span(2).Tzv, 2);
        const float fi = d.span(5).Fi;
        // Copies the air temperature, gamma and sky type to all 12 spans but leaves other fields
        // alone, as Fi of span 5 shows.
        d.find<QPushButton>("SpeedButton22")->click();
        for (int k = 1; k <= 12; ++k) {
            QCOMPARE(d.span(k).Tvv, 31.f);
            QCOMPARE(d.span(k).Gamma, 0.9f);
            QCOMPARE(d.span(k).Tzv, 2);
        }
        QCOMPARE(d.span(5).Fi, fi);
    }

    void sourceConditionsBoxIsTheSessionsFlag() {
        Demo d;
        auto* box = d.find<QCheckBox>("CheckBoxUseSourceCondition");
        // Starts unchecked; each click flips the session's flag, true then false.
        QVERIFY(!box->isChecked());
        for (bool on : {true, false}) {
            box->click();
            QCOMPARE(d.app->useSourceConditions, on);
        }
    }

    void seriesAndSweepFillThePageAndTheFile() {
        Demo d;
        d.w->pages()->setCurrentIndex(2);
        auto* page = d.w->findChild<InitialDataPage*>("TabSheetSP");
        // Span 1 gets 2 wires, 1000 A and 20 degrees so the series rows are known.
        d.change(1, [](model::TySpan& sp) {
            sp.Mpr = 2;
            sp.Iv = 1000;
            sp.Tvv = 20;
        });
        page->pageFill();
        // Three rows with a step of 10 give air temperatures 20, 30 and 40.
        d.find<QSpinBox>("SpinEdit1")->setValue(3);
        d.type("Edit1", QStringLiteral("10"));
        page->runSeries();
        auto* view = page->studyView();
        // Three header lines, three rows and one closing line.
        QCOMPARE(view->lineCount(), 3 + 3 + 1);
        const model::TySpan& s = d.span(1);
        for (int i = 0; i < 3; ++i) {
            const QString row = view->line(3 + i);
            // The first column holds the air temperature as "|%8.1f |", e.g. "|    20.0 |".
            QCOMPARE(row.left(11), qs(model::fmt("|%8.1f |", 20.0 + 10 * i)));
            QCOMPARE(row.mid(23, 8), QStringLiteral("    1000"));
            // The conductor temperature column is the engine's figure for that air temperature and
            // the span's wind and sky at a current of 500.
            QCOMPARE(
                row.mid(34, 8),
                qs(model::fmt(
                    "%8.2f",
                    engine::conductorTempForCurrent(
                        s, {.airTemp = 20.0 + 10 * i, .windSpeed = s.Vv, .windAngle = s.Alfv, .sky = s.Tzv}, 500))));
        }
        const fs::path file = d.data.path / "111.txt";
        const auto bytes = model::readWholeFile(file);
        // The table is also written to 111.txt in the data folder, seven lines as on the page.
        QCOMPARE(int(std::count(bytes.begin(), bytes.end(), '\n')), 7);
        QVERIFY(d.find<QLabel>("LabelStudyFile")->text().contains(qs(file)));
        // The table says what it is for, and goes when another span is chosen.
        QVERIFY(d.find<QLabel>("LabelStudyFile")->text().startsWith(QStringLiteral("Линия 1, пролёт ")));

        // Angle values changed before the sweep so their being kept after it is visible.
        d.change(1, [](model::TySpan& sp) {
            sp.Fi = 57;
            sp.AngP = 33;
        });
        d.find<QPushButton>("ButtonTest")->click();
        // The sweep has 361 rows; the last ends with 90 in both angle columns.
        QCOMPARE(view->lineCount(), 3 + 361 + 1);
        QCOMPARE(view->line(3 + 360).right(22), QStringLiteral("       90 |       90 |"));
        // The sweep leaves the span's own angles as they were.
        QCOMPARE(d.span(1).Fi, 57.f);
        QCOMPARE(d.span(1).AngP, 33.f);
    }

    void millionRowSeriesRunsOffTheWindowThreadAndStops() {
        Demo d;
        d.w->pages()->setCurrentIndex(2);
        auto* page = d.w->findChild<InitialDataPage*>("TabSheetSP");
        // 100 by 100 by 100 steps: a million rows.
        for (const char* n : {"SpinEdit1", "SpinEdit2", "SpinEdit3"}) d.find<QSpinBox>(n)->setValue(100);
        d.type("Edit1", QStringLiteral("0.5"));
        d.type("Edit2", QStringLiteral("0.2"));
        d.type("Edit3", QStringLiteral("10"));
        // Cancelled as soon as the window sees progress: the window kept handling events.
        QTimer poll;
        bool cancelled = false;
        // Cancels once the progress bar has moved; cancelled makes sure cancel is called only
        // once.
        connect(&poll, &QTimer::timeout, [&] {
            if (!cancelled && d.find<QProgressBar>("ProgressBar1")->value() > 0) {
                cancelled = true;
                d.w->worker().cancel();
            }
        });
        poll.start(1);
        // Blocks until the worker stops.
        page->runSeries();
        poll.stop();
        QVERIFY(cancelled);
        auto* view = page->studyView();
        QVERIFY(view->lineCount() > 3 && view->lineCount() < 1000000);
        // The rows kept are whole chunks: their count minus the three header lines divides by
        // kStudyChunkRows.
        QCOMPARE((view->lineCount() - 3) % engine::kStudyChunkRows, 0);
        const auto bytes = model::readWholeFile(d.data.path / "111.txt");
        // The file ends where the page does, line for line.
        QCOMPARE(int(std::count(bytes.begin(), bytes.end(), '\n')), view->lineCount());
        QVERIFY(d.find<QLabel>("LabelStudyFile")->text().contains(QStringLiteral("прерван")));
        // The pages are enabled again after the cancel.
        QVERIFY(d.w->pages()->isEnabled());

        // Run again without cancelling, to the end.
        page->runSeries();
        // A million rows plus three header lines and the closing rule of 66 dashes at index
        // 1000003.
        QCOMPARE(view->lineCount(), 1000000 + 4);
        QCOMPARE(view->line(1000003), QString(66, '-'));
        // 68000272 is 1000004 lines times 68 bytes.
        QCOMPARE(fs::file_size(d.data.path / "111.txt"), std::uintmax_t(68000272));
    }
};

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(SpanPagesTest)
#include "span_pages_test.moc"
