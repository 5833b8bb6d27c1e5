// The terminal equipment window: choosing, clearing, undo, and the question on closing.
#include <unistd.h>
#include <QComboBox>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "app/session.h"
#include "catalogs/terminal_equipment.h"
#include "ui/ko_window.h"
#include "ui/qt_asker.h"

namespace fs = std::filesystem;
using namespace ui;
using catalogs::KOGroup;

namespace {
class ScriptAsker : public Asker {
public:
    QStringList asked;
    QList<Answer> answers;
    Answer ask(const std::string& t, Box, Buttons, const std::string&) override {
        asked << qs(t);
        return answers.isEmpty() ? Answer::Yes : answers.takeFirst();
    }
    std::optional<fs::path> chooseFolder(const std::string&, const fs::path&) override { return std::nullopt; }
    std::optional<fs::path> chooseLineFile(const fs::path&, bool) override { return std::nullopt; }
};

std::unique_ptr<app::Session> appWithLine() {
    auto app = std::make_unique<app::Session>(KSR_BUILD_DIR, KSR_BUILD_DIR);
    app->loadCatalogues();
    app->set.Now = [] { return 46000.0; };
    model::AddLine(app->set);
    app->set.line(1).NameFrom = "ПС А";
    app->set.line(1).NameTo = "ПС Б";
    return app;
}
}  // namespace

class KOWindowTest : public QObject {
    Q_OBJECT
private slots:
    void chooseForTheSelectedEndOnly() {
        auto app = appWithLine();
        ScriptAsker asker;
        TFormSetKO w(*app, asker, 1);
        QCOMPARE(w.windowTitle(), QStringLiteral("Концевое оборудование: ПС А - ПС Б"));
        QComboBox* sw = w.chooser(KOGroup::Switch);
        QVERIFY(sw->count() > 0);
        for (int i = 0; i < sw->count(); ++i) QVERIFY(!sw->itemText(i).contains(QStringLiteral("Разъединитель")));
        w.selectEnd(KOGroup::Switch, 2);
        w.choose(KOGroup::Switch, 0);
        QVERIFY(app->set.line(1).Switch1.FullName.empty());
        QVERIFY(!app->set.line(1).Switch2.FullName.empty());
        QCOMPARE(int(app->set.line(1).Switch2.KOType), int(model::KOSwitch));
        auto* grid = w.findChild<QTableView*>("StringGridSwitch");
        QCOMPARE(grid->model()->index(1, 2).data().toString(), qs(app->set.line(1).Switch2.FullName));
        QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("ПС Б"));
        w.selectEnd(KOGroup::Bus, 1);
        w.choose(KOGroup::Bus, 3);
        QCOMPARE(app->set.line(1).Bus1, app->cats.conductors.Cat[4]);
        QVERIFY(w.modified());
        // Selecting end 2 shows its switch in the chooser.
        w.selectEnd(KOGroup::Switch, 1);
        QCOMPARE(sw->currentIndex(), -1);
        w.selectEnd(KOGroup::Switch, 2);
        QCOMPARE(sw->currentIndex(), 0);
    }

    void clearUndoAndCancelOnClose() {
        auto app = appWithLine();
        ScriptAsker asker;
        {
            TFormSetKO w(*app, asker, 1);
            w.choose(KOGroup::Minelayer, 0);
            w.save();  // the backup now holds the line trap
            QVERIFY(!w.modified());
            w.setWireCount(1, 3);
            w.setCable(true, "450,5");
            QCOMPARE(app->set.line(1).CableDDTN, 450.5f);
            w.choose(KOGroup::Transformer, 0);
            asker.answers = {Answer::Cancel};
            w.reject();  // "Подтверждение сохранения" → Cancel restores the whole line
            QCOMPARE(asker.asked.last(), QStringLiteral("Подтверждение сохранения"));
        }
        const auto& l = app->set.line(1);
        QVERIFY(!l.Minelayer1.FullName.empty());
        QVERIFY(l.Transformer1.FullName.empty());
        QCOMPARE(l.CountWireInBus1, 1);
        QCOMPARE(l.CableDDTN, 0.0f);
        {
            TFormSetKO w(*app, asker, 1);
            w.clearAll();
            QVERIFY(app->set.line(1).Minelayer1.FullName.empty());
            QCOMPARE(app->set.line(1).Minelayer1.DDTN[1], l.Minelayer1.DDTN[1]);  // the currents stay
            asker.answers = {Answer::Yes};
            w.undo();
            QVERIFY(!app->set.line(1).Minelayer1.FullName.empty());
            asker.answers = {Answer::Yes};
            w.clearEnd(KOGroup::Minelayer, 1);
            QVERIFY(app->set.line(1).Minelayer1.FullName.empty());
            asker.answers = {Answer::Ok};
            w.accept();
        }
        QVERIFY(app->set.line(1).Minelayer1.FullName.empty());
    }
};

QTEST_MAIN(KOWindowTest)
#include "ko_window_test.moc"
