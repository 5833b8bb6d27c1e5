// The catalogue window: editing and saving conductors, the edition switch, equipment.
#include <unistd.h>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/session.h"
#include "catalogs/catalogues.h"
#include "ui/catalog_models.h"
#include "ui/catalog_window.h"
#include "ui/qt_asker.h"

namespace fs = std::filesystem;
using namespace ui;

namespace {
class YesAsker : public Asker {
public:
    QStringList asked;
    Answer answer = Answer::Yes;
    Answer ask(const std::string& t, Box, Buttons, const std::string&) override {
        asked << qs(t);
        return answer;
    }
    std::optional<fs::path> chooseFolder(const std::string&, const fs::path&) override { return std::nullopt; }
    std::optional<fs::path> chooseLineFile(const fs::path&, bool) override { return std::nullopt; }
};

struct Data {
    fs::path path;
    Data() {
        static int n = 0;
        path = fs::temp_directory_path() / ("ksr_cat_ui_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        fs::create_directories(path);
        for (const char* f : {"glld.cat", "hdg7.cat", "hdg6.cat", "концевое оборудование.cat"})
            fs::copy_file(fs::path(KSR_BUILD_DIR) / f, path / f);
    }
    ~Data() { fs::remove_all(path); }
};
// The window over a fresh copy of the shipped catalogues.
struct CatWindow {
    Data d;
    app::Session app{d.path, d.path};
    YesAsker asker;
    std::unique_ptr<TFormCat> w;
    CatWindow() {
        app.loadCatalogues();
        w = std::make_unique<TFormCat>(app, asker);
    }
};
}  // namespace

class CatalogWindowTest : public QObject {
    Q_OBJECT
private slots:
    void conductorEditAndSave() {
        CatWindow cw;
        auto& d = cw.d;
        auto& app = cw.app;
        auto& asker = cw.asker;
        auto& w = *cw.w;
        auto* g = w.findChild<QTableView*>("StringGridCat");
        QVERIFY(g);
        const int n = app.cats.conductors.CatCount;
        QCOMPARE(g->model()->rowCount(), n);
        QVERIFY(!g->model()->setData(g->model()->index(0, 7), "0,5", Qt::EditRole));  // read-only until "Изменить"
        w.addConductor();
        QCOMPARE(app.cats.conductors.CatCount, n + 1);
        QCOMPARE(app.cats.conductors.Cat[n + 1].AlfaR, 0.004f);
        QVERIFY(g->model()->setData(g->model()->index(n, 0), QStringLiteral("АСО"), Qt::EditRole));
        QVERIFY(g->model()->setData(g->model()->index(n, 1), "300", Qt::EditRole));
        QVERIFY(g->model()->setData(g->model()->index(n, 7), "0,098", Qt::EditRole));
        QVERIFY(g->model()->setData(g->model()->index(n, 10), "9x", Qt::EditRole));
        QCOMPARE(asker.asked.last(), QStringLiteral(" Ошибка в позиции 2"));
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
        asker.answer = Answer::No;
        w.deleteConductor(0);
        QCOMPARE(app.cats.conductors.CatCount, before);
        asker.answer = Answer::Yes;
        w.deleteConductor(0);
        QCOMPARE(app.cats.conductors.CatCount, before - 1);
        QCOMPARE(asker.asked.last(), QStringLiteral("Удалить выбранную запись?"));
    }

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
        QVERIFY(g->model()->setData(g->model()->index(1, 5), "6,5", Qt::EditRole));  // 110 kV, unpopulated
        w.switchEdition(6);
        QCOMPARE(app.cats.RulesEdition, 6);
        catalogs::ClearanceTables seven;
        catalogs::LoadClearanceCatalogue(seven, d.path / "hdg7.cat");
        QCOMPARE(seven.GabGround[4][1], 6.5f);
        QCOMPARE(app.cats.clearances.WindByRegion[1], 21.0f);
    }

    void textExportImportAndSorting() {
        CatWindow cw;
        auto& d = cw.d;
        auto& app = cw.app;
        auto& w = *cw.w;
        const auto original = app.cats.conductors;
        w.exportConductors();
        QVERIFY(fs::exists(d.path / "glld_temp.txt"));
        w.sortConductors(false);
        QCOMPARE(app.cats.conductors.Cat[1].Mark, std::string("М"));  // descending: М (0xCC) comes before А (0xC0)
        w.importConductors();                                         // the exported grid brings the load order back
        QCOMPARE(app.cats.conductors.CatCount, original.CatCount);
        for (int j = 1; j <= original.CatCount; ++j) {
            QCOMPARE(app.cats.conductors.Cat[j].Mark, original.Cat[j].Mark);
            QCOMPARE(app.cats.conductors.Cat[j].SAlNom, original.Cat[j].SAlNom);
        }
    }

    void damagedCatalogueIsNotWrittenOver() {
        Data d;
        { std::ofstream(d.path / "glld.cat", std::ios::binary) << "\x05garbage"; }
        app::Session app(d.path, d.path);
        QCOMPARE(app.loadCatalogues().size(), std::size_t(1));
        YesAsker asker;
        TFormCat w(app, asker);
        w.addConductor();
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
        w.setKind(2);  // line traps
        QCOMPARE(list->model()->rowCount(), 3);
        w.setKind(3);
        const int traps = 3, cts = list->model()->rowCount();
        QVERIFY(cts > 0);
        w.addKO();
        QCOMPARE(list->model()->rowCount(), cts + 1);
        QVERIFY(temp->model()->setData(temp->model()->index(1, 1), "630", Qt::EditRole));
        w.copyKO();
        const auto& k = app.cats.KOCat.back();
        for (int c = 1; c <= 13; ++c) {
            QCOMPARE(k.DDTN[c], 630);
            QCOMPARE(k.ADTN[c], 630);
        }
        QVERIFY(temp->model()->setData(temp->model()->index(2, 4), "x", Qt::EditRole));
        QCOMPARE(app.cats.KOCat.back().ADTN[4], 0);
        QCOMPARE(temp->model()->index(2, 4).data().toString(), QStringLiteral("0"));
        QVERIFY(!temp->model()->setData(temp->model()->index(2, 5), "", Qt::EditRole));
        const auto size = app.cats.KOCat.size();
        w.deleteKO(cts);
        QCOMPARE(app.cats.KOCat.size(), size - 1);
        w.setKind(2);
        QCOMPARE(list->model()->rowCount(), traps);
        QVERIFY(w.saveKO());
        catalogs::Catalogues again;
        catalogs::LoadCatalogues(again, d.path, "glld.cat");
        QCOMPARE(again.KOCat.size(), size - 1);
    }
};

QTEST_MAIN(CatalogWindowTest)
#include "catalog_window_test.moc"
