// The catalogue window: editing and saving conductors, the edition switch, equipment.
#include <unistd.h>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/catalogue_commands.h"
#include "app/edits.h"
#include "app/session.h"
#include "app/span_commands.h"
#include "catalogs/catalogues.h"
#include "catalogs/conductor_grid.h"
#include "catalogs/ko_catalog.h"
#include "model/files.h"
#include "ui/catalog_models.h"
#include "ui/catalog_window.h"
#include "ui/qt_asker.h"
#include "ui/session_events.h"

#include "ui_test_util.h"

namespace fs = std::filesystem;
using namespace ui;

namespace {
// A scratch folder holding a copy of the shipped catalogues.
struct Data : testutil::TempDir {
    // Each test gets its own copy of the catalogues in a scratch folder, so saving from the window
    // never touches the shipped files.
    Data() { testutil::copyCatalogues(path); }
};
// The window over a fresh copy of the shipped catalogues.
struct CatWindow {
    // Members are built in declaration order: the folder and its copied catalogues exist before
    // the session is given its path, and the events object is bound to that session before the
    // window that uses both is made.
    Data d;
    app::Session app{d.path, d.path};
    uitest::ScriptedAsker asker{Answer::Yes};
    SessionEvents events{app};
    std::unique_ptr<TFormCat> w;
    catalogs::ConductorCatalog loaded;  // the conductors as loaded
    std::vector<std::uint8_t> file;     // and their file
    // The catalogues are loaded, and both the in-memory conductors and the raw bytes of glld.cat
    // are snapshotted, before the window exists, so later checks can compare against the state no
    // window action has touched.
    CatWindow() {
        app.loadCatalogues();
        loaded = app.cats.conductors;
        file = model::readWholeFile(d.path / "glld.cat");
        // The window is made last, over catalogues that are already loaded.
        w = std::make_unique<TFormCat>(app, events, asker);
    }
};
}  // namespace

class CatalogWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The conductor catalogue is indexed from 1 (the reload loop runs j = 1..CatCount), so grid
    // row r shows Cat[r + 1]: the row added after n entries is grid row n and Cat[n + 1].
    void conductorEditAndSave() {
        CatWindow cw;
        auto& d = cw.d;
        auto& app = cw.app;
        auto& asker = cw.asker;
        auto& w = *cw.w;
        auto* g = w.findChild<QTableView*>("StringGridCat");
        QVERIFY(g);
        const int n = app.cats.conductors.CatCount;
        // One grid row per catalogue entry, with no header or spare row.
        QCOMPARE(g->model()->rowCount(), n);
        QVERIFY(!g->model()->setData(g->model()->index(0, 7), "0,5", Qt::EditRole));  // read-only until "Изменить"
        // Adding a row also puts the entry into the session's catalogue straight away, with the
        // default AlfaR of 0.004.
        w.addConductor();
        QCOMPARE(app.cats.conductors.CatCount, n + 1);
        QCOMPARE(app.cats.conductors.Cat[n + 1].AlfaR, 0.004f);
        QVERIFY(g->model()->setData(g->model()->index(n, 0), QStringLiteral("АСО"), Qt::EditRole));
        QVERIFY(g->model()->setData(g->model()->index(n, 1), "300", Qt::EditRole));
        // Numbers are typed with a decimal comma; column 7 is read back below as R20 and column 10
        // as CatFrz.
        QVERIFY(g->model()->setData(g->model()->index(n, 7), "0,098", Qt::EditRole));
        QVERIFY(g->model()->setData(g->model()->index(n, 10), "9", Qt::EditRole));
        // A value the parser refuses is said and leaves the cell as it was.
        QVERIFY(!g->model()->setData(g->model()->index(n, 10), "7x", Qt::EditRole));
        // The position counts characters from 1: in "7x" the digit is position 1 and the refused
        // 'x' is position 2.
        QCOMPARE(asker.asked.last(), QStringLiteral(" Ошибка в позиции 2"));
        // The save goes to glld.cat in the scratch folder; reloading into a separate Catalogues
        // object proves the values reached the file and are not only in the session.
        QVERIFY(w.saveConductors());
        catalogs::Catalogues again;
        catalogs::LoadCatalogues(again, d.path, "glld.cat");
        QCOMPARE(again.conductors.CatCount, n + 1);
        bool found = false;
        for (int j = 1; j <= again.conductors.CatCount; ++j)
            if (again.conductors.Cat[j].Mark == "АСО") {
                found = true;
                QCOMPARE(again.conductors.Cat[j].R20, 0.098f);
                QCOMPARE(again.conductors.CatFrz[j], 9.0f);
            }
        QVERIFY(found);
        // Delete asks, then saves.
        const int before = app.cats.conductors.CatCount;
        // The asker's fallback answer decides the delete question: No must leave the count
        // unchanged.
        asker.fallback = Answer::No;
        w.deleteConductor(0);
        QCOMPARE(app.cats.conductors.CatCount, before);
        asker.fallback = Answer::Yes;
        // Yes removes exactly one entry, and the last question asked is the delete confirmation.
        w.deleteConductor(0);
        QCOMPARE(app.cats.conductors.CatCount, before - 1);
        QCOMPARE(asker.asked.last(), QStringLiteral("Удалить выбранную запись?"));
    }

    // The clearance grid has 6 columns by default and 9 once all voltages are shown; the typed
    // cell must be written to the edition-7 file before the switch loads edition 6.
    void editionSwitchSavesTheShownValuesFirst() {
        CatWindow cw;
        auto& d = cw.d;
        auto& app = cw.app;
        auto& w = *cw.w;
        auto* g = w.findChild<QTableView*>("StringGrid1");
        QVERIFY(g);
        QCOMPARE(g->model()->columnCount(), 6);
        w.setShowAllVoltages(true);
        QCOMPARE(g->model()->columnCount(), 9);
        w.editClearances();
        // Grid row 1, column 5 is read back from hdg7.cat as GabGround[4][1].
        QVERIFY(g->model()->setData(g->model()->index(1, 5), "6,5", Qt::EditRole));  // 110 kV, unpopulated
        w.switchEdition(6);
        QCOMPARE(app.cats.RulesEdition, 6);
        catalogs::ClearanceTables seven;
        catalogs::LoadClearanceCatalogue(seven, d.path / "hdg7.cat");
        // The value is read from the edition-7 file on disk, not from memory, which by now holds
        // the edition-6 tables.
        QCOMPARE(seven.GabGround[4][1], 6.5f);
        // The session's clearance tables now come from the newly chosen edition.
        QCOMPARE(app.cats.clearances.WindByRegion[1], 21.0f);
    }

    void textExportImportAndSorting() {
        // The import fills the grid only; "Сохранить" makes it the catalogue, every value as
        // it was exported.
        CatWindow cw;
        auto& d = cw.d;
        auto& app = cw.app;
        auto& w = *cw.w;
        auto* g = w.findChild<QTableView*>("StringGridCat");
        // The serialized form of the catalogue as loaded is both the expected result in memory and
        // the expected bytes of glld.cat at the end.
        const auto original = catalogs::serializeConductorCatalog(app.cats.conductors);
        // The export is written to glld_temp.txt before the sort, so the later import reads the
        // unsorted order.
        w.exportConductors();
        QVERIFY(fs::exists(d.path / "glld_temp.txt"));
        w.sortConductors(false);
        QCOMPARE(app.cats.conductors.Cat[1].Mark, std::string("М"));  // descending: М (0xCC) comes before А (0xC0)
        const auto sorted = catalogs::serializeConductorCatalog(app.cats.conductors);
        // The import reads the file exported before the sort, so what it brings back is the
        // original order.
        w.importConductors();
        QVERIFY(w.importPending());
        QVERIFY(w.findChild<QWidget*>("LabelImportPending")->isVisibleTo(&w));
        QCOMPARE(catalogs::serializeConductorCatalog(app.cats.conductors), sorted);      // the catalogue is untouched
        // Grid row 0 shows the first entry of the file, i.e. Cat[1] as loaded, while the session's
        // catalogue stays sorted.
        QCOMPARE(g->model()->index(0, 0).data().toString(), qs(cw.loaded.Cat[1].Mark));  // the grid shows the file
        QVERIFY(w.saveConductors());
        QVERIFY(!w.importPending());
        // Saving swaps the pending import in as the catalogue, in memory and on disk, byte for
        // byte as it was first loaded.
        QCOMPARE(catalogs::serializeConductorCatalog(app.cats.conductors), original);
        QCOMPARE(model::readWholeFile(d.path / "glld.cat"), original);
    }

    void anImportThatDropsKeysSpansUseAsksFirst() {
        CatWindow cw;
        auto& d = cw.d;
        auto& app = cw.app;
        auto& w = *cw.w;
        // A line whose spans use entry 5, and a file in which that entry's steel section differs.
        app.setClock([] { return 46000.0; });
        app::addLine(app);
        app::addSpan(app);
        app::addSpan(app);
        const model::TyConductor used = app.cats.conductors.Cat[5];
        app.editSpans("test", 1, {1, 2}, [&](model::TySpan& s, int) { s.Pr = used; });
        auto grid = catalogs::conductorExportGrid(app.cats.conductors);
        // One cell of the exported text is changed, so the file's version of the entry no longer
        // matches the conductor the spans use.
        grid[5][2] = "99";
        model::writeFileAtomically(d.path / "glld_temp.txt", catalogs::exportGridText(grid));
        const auto before = catalogs::serializeConductorCatalog(app.cats.conductors);
        // Answering No refuses the import: nothing is pending and the catalogue serializes exactly
        // as before.
        cw.asker.fallback = Answer::No;
        w.importConductors();
        QVERIFY(!w.importPending());
        const QString q = cw.asker.asked.last();
        const std::string key = catalogs::ConductorListText(used);
        // The question is searched for the conductor's list text with its leading spaces cut off.
        QVERIFY2(q.contains(qs(key.substr(key.find_first_not_of(' ')))), qPrintable(q));
        QVERIFY2(q.contains(QStringLiteral("пролетов: 2")), qPrintable(q));
        QCOMPARE(catalogs::serializeConductorCatalog(app.cats.conductors), before);
        cw.asker.fallback = Answer::Yes;
        // With Yes the import is accepted but only held as pending, not yet saved.
        w.importConductors();
        QVERIFY(w.importPending());
        // Closing the window does not drop the import unasked: Cancel keeps it open.
        w.show();
        cw.asker.fallback = Answer::Cancel;
        // Cancel on the unsaved-import question keeps the window open with the import still
        // pending.
        w.reject();
        QVERIFY(w.isVisible());
        QVERIFY(w.importPending());
        QCOMPARE(cw.asker.asked.last(), QStringLiteral("Импортированный каталог проводов не сохранён. Сохранить его?"));
        cw.asker.fallback = Answer::No;
        // No closes the window and drops the import, leaving both the catalogue in memory and
        // glld.cat byte for byte as they were.
        w.reject();
        QVERIFY(!w.isVisible());
        QVERIFY(!w.importPending());
        QCOMPARE(catalogs::serializeConductorCatalog(app.cats.conductors), before);
        QCOMPARE(model::readWholeFile(d.path / "glld.cat"), cw.file);
    }

    void editorsStartFromTheExactValue() {
        CatWindow cw;
        auto& w = *cw.w;
        auto* g = w.findChild<QTableView*>("StringGridCat");
        w.editConductors();
        // The value is changed through the catalogue command, not the grid, and has more digits
        // than the display shows.
        app::editConductorCatalogue(cw.app, "test", [](catalogs::ConductorCatalog& c) { c.Cat[3].R20 = 0.11983f; });
        const auto& e = cw.app.cats.conductors.Cat[3];
        const QModelIndex r = g->model()->index(2, 7);
        // The display role rounds to three decimals, while the edit role keeps the full value.
        QCOMPARE(r.data(Qt::DisplayRole).toString(), QStringLiteral("0.120"));
        QCOMPARE(r.data(Qt::EditRole).toString(), QStringLiteral("0.11983"));
        // Leaving an editor unchanged stores what it started with: the value stays.
        QVERIFY(g->model()->setData(r, r.data(Qt::EditRole), Qt::EditRole));
        QCOMPARE(e.R20, 0.11983f);
        // Numeric cells are aligned right and the mark column left; only the horizontal bits of
        // the alignment are compared.
        QCOMPARE(r.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
        QCOMPARE(g->model()->index(2, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignLeft));
        // Every column is at least as wide as its header's size hint.
        for (int c = 0; c < g->model()->columnCount(); ++c)
            QVERIFY(g->columnWidth(c) >= g->horizontalHeader()->sectionSizeHint(c));
    }

    // Closing with edited rows asks; Отмена stays, Нет drops the edits, Да writes them.
    void closingWithUnsavedRowsAsks() {
        struct Case {
            Answer answer;
            bool closes;
            // Zero in inMemory or onDisk stands for the R20 of entry 3 as loaded.
            float inMemory, onDisk;  // R20 of entry 3 afterwards; 0: as loaded
        } cases[] = {{Answer::Cancel, false, 0.5f, 0}, {Answer::No, true, 0, 0}, {Answer::Yes, true, 0.5f, 0.5f}};
        // Each case builds a fresh window over a fresh copy of the catalogues.
        for (const auto& c : cases) {
            CatWindow cw;
            auto& w = *cw.w;
            w.show();
            auto* g = w.findChild<QTableView*>("StringGridCat");
            w.editConductors();
            // Grid row 2, column 7 is R20 of entry 3.
            QVERIFY(g->model()->setData(g->model()->index(2, 7), "0,5", Qt::EditRole));
            cw.asker.answers = {c.answer};
            cw.asker.asked.clear();
            w.accept();
            // Exactly one question is asked when accepting with unsaved rows.
            QCOMPARE(cw.asker.asked, QStringList{QStringLiteral("Изменения каталога не сохранены. Сохранить их?")});
            QCOMPARE(w.isVisible(), !c.closes);
            const float loaded = cw.loaded.Cat[3].R20;
            // Cancel keeps the edit in memory, No reverts it to the loaded value, and Yes keeps
            // it.
            QCOMPARE(cw.app.cats.conductors.Cat[3].R20, c.inMemory ? c.inMemory : loaded);
            catalogs::Catalogues again;
            catalogs::LoadCatalogues(again, cw.d.path, "glld.cat");
            // Only Yes writes the edit to glld.cat; Cancel and No leave the file as loaded.
            QCOMPARE(again.conductors.Cat[3].R20, c.onDisk ? c.onDisk : loaded);
            // Without edits nothing is asked.
            if (c.closes) {
                cw.asker.asked.clear();
                w.show();
                w.accept();
                QVERIFY(cw.asker.asked.isEmpty());
            }
        }
    }

    void addedEntriesTakeEveryFieldAndNamelessOnesAreNotSaved() {
        CatWindow cw;
        auto& d = cw.d;
        auto& app = cw.app;
        auto& w = *cw.w;
        // Conductors: an added entry without a mark is not written.
        const int n = app.cats.conductors.CatCount;
        // Two rows are added; only the second one (grid row n + 1) gets a mark.
        w.addConductor();
        w.addConductor();
        auto* g = w.findChild<QTableView*>("StringGridCat");
        QVERIFY(g->model()->setData(g->model()->index(n + 1, 0), QStringLiteral("АСКП"), Qt::EditRole));
        QVERIFY(w.saveConductors());
        // The save keeps the n old entries plus the one with a mark, and reports one entry not
        // saved.
        QCOMPARE(app.cats.conductors.CatCount, n + 1);
        QVERIFY(cw.asker.asked.last().contains(QStringLiteral("не сохранены: 1")));
        catalogs::Catalogues again;
        catalogs::LoadCatalogues(again, d.path, "glld.cat");
        QCOMPARE(again.conductors.CatCount, n + 1);

        // Equipment: type, name, U and I typed into the list, the currents into the table.
        auto* list = w.findChild<QTableView*>("StringGridKO");
        auto* temp = w.findChild<QTableView*>("StringGridKOTemp");
        // Only equipment of kind 1 is listed; existing rows refuse edits until editing is switched
        // on.
        w.setKind(1);
        const std::size_t size = app.cats.KOCat.size();
        QVERIFY(!list->model()->setData(list->model()->index(0, 1), QStringLiteral("x"), Qt::EditRole));
        // The new row is appended at the end of the list.
        w.addKO();
        const int row = list->model()->rowCount() - 1;
        const QString cells[4] = {QStringLiteral("РГ-110"), QStringLiteral("Разъединитель РГ-110/1000"),
                                  QStringLiteral("110"), QStringLiteral("1000")};
        for (int c = 0; c < 4; ++c)
            QVERIFY(list->model()->setData(list->model()->index(row, c), cells[c], Qt::EditRole));
        // Row 1, column 1 of the second table is read back as DDTN[1].
        QVERIFY(temp->model()->setData(temp->model()->index(1, 1), "1200", Qt::EditRole));
        w.addKO();  // left nameless
        // Both added entries are in the session's equipment list before the save.
        QCOMPARE(app.cats.KOCat.size(), size + 2);
        QVERIFY(w.saveKO());
        // The save drops the nameless entry from memory and the file alike.
        QCOMPARE(app.cats.KOCat.size(), size + 1);
        QVERIFY(cw.asker.asked.last().contains(QStringLiteral("не сохранены: 1")));
        catalogs::Catalogues saved;
        catalogs::LoadCatalogues(saved, d.path, "glld.cat");
        QCOMPARE(saved.KOCat.size(), size + 1);
        const auto it = std::find_if(saved.KOCat.begin(), saved.KOCat.end(),
                                     [](const model::TyKO& k) { return k.Mark == "РГ-110"; });
        QVERIFY(it != saved.KOCat.end());
        QCOMPARE(it->FullName, std::string("Разъединитель РГ-110/1000"));
        // The voltage typed as 110 is kept as 110000 in Unom.
        QCOMPARE(it->Unom, 110000);
        QCOMPARE(it->Inom, 1000);
        QCOMPARE(it->DDTN[1], 1200);
        QCOMPARE(int(it->KOType), 1);
        // An existing entry after "Изменить".
        w.setKind(1);
        QVERIFY(!list->model()->setData(list->model()->index(0, 3), QStringLiteral("1"), Qt::EditRole));
        w.editKO();
        QVERIFY(list->model()->setData(list->model()->index(0, 3), QStringLiteral("1600"), Qt::EditRole));
        // List row 0 of kind 1 maps to the first index entriesOfKind returns for that kind.
        QCOMPARE(app.cats.KOCat[std::size_t(catalogs::entriesOfKind(app.cats.KOCat, 1)[0])].Inom, 1600);
        // The window has neither a minimize nor a maximize button.
        QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    void damagedCatalogueIsNotWrittenOver() {
        // The damaged glld.cat is 8 bytes long: one byte 0x05 followed by the 7 letters of
        // "garbage".
        Data d;
        { std::ofstream(d.path / "glld.cat", std::ios::binary) << "\x05garbage"; }
        app::Session app(d.path, d.path);
        // Loading reports exactly one entry for the damaged file.
        QCOMPARE(app.loadCatalogues().size(), std::size_t(1));
        uitest::ScriptedAsker asker{Answer::Yes};
        SessionEvents events{app};
        TFormCat w(app, events, asker);
        w.addConductor();
        // The save is refused, the file keeps its 8 bytes, and the message says the file is not
        // overwritten.
        QVERIFY(!w.saveConductors());
        QCOMPARE(fs::file_size(d.path / "glld.cat"), std::uintmax_t(8));
        QVERIFY(asker.asked.last().contains(QStringLiteral("не перезаписывается")));
    }

    void equipmentKindsCopyAndDelete() {
        CatWindow cw;
        auto& d = cw.d;
        auto& app = cw.app;
        auto& w = *cw.w;
        auto* list = w.findChild<QTableView*>("StringGridKO");
        auto* temp = w.findChild<QTableView*>("StringGridKOTemp");
        // Switching kinds filters the list: kind 2 shows 3 rows.
        w.setKind(2);  // line traps
        QCOMPARE(list->model()->rowCount(), 3);
        w.setKind(3);
        const int traps = 3, cts = list->model()->rowCount();
        QVERIFY(cts > 0);
        w.addKO();
        QCOMPARE(list->model()->rowCount(), cts + 1);
        // Only one cell is typed before the copy.
        QVERIFY(temp->model()->setData(temp->model()->index(1, 1), "630", Qt::EditRole));
        // After copyKO, the last entry holds 630 in all 13 DDTN places and all 13 ADTN places,
        // though only one cell was typed.
        w.copyKO();
        const auto& k = app.cats.KOCat.back();
        for (int c = 1; c <= 13; ++c) {
            QCOMPARE(k.DDTN[c], 630);
            QCOMPARE(k.ADTN[c], 630);
        }
        // Row 2, column 4 is read back as ADTN[4]; text that does not parse is refused and leaves
        // both the entry and the shown cell at 630.
        QVERIFY(!temp->model()->setData(temp->model()->index(2, 4), "x", Qt::EditRole));
        QCOMPARE(app.cats.KOCat.back().ADTN[4], 630);  // a refused value leaves the cell
        QCOMPARE(temp->model()->index(2, 4).data().toString(), QStringLiteral("630"));
        // An empty value is refused as well.
        QVERIFY(!temp->model()->setData(temp->model()->index(2, 5), "", Qt::EditRole));
        const auto size = app.cats.KOCat.size();
        // The row index is taken within the kind-3 list; cts is the row added above.
        w.deleteKO(cts);
        QCOMPARE(app.cats.KOCat.size(), size - 1);
        // Deleting from kind 3 leaves the 3 rows of kind 2 untouched.
        w.setKind(2);
        QCOMPARE(list->model()->rowCount(), traps);
        // The reloaded file has the same number of entries as memory after the delete.
        QVERIFY(w.saveKO());
        catalogs::Catalogues again;
        catalogs::LoadCatalogues(again, d.path, "glld.cat");
        QCOMPARE(again.KOCat.size(), size - 1);
    }
};

QTEST_MAIN(CatalogWindowTest)
#include "catalog_window_test.moc"
