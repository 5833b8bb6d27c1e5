// Every kind of edit is one command: it changes the records, names itself for "Правка", tells
// the listeners what changed, and undo and redo restore the records byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/calculations.h"
#include "app/catalogue_commands.h"
#include "app/edits.h"
#include "app/span_commands.h"
#include "built_files.h"
#include "catalogs/ko_catalog.h"
#include "model/line_file.h"
#include "scripted_asker.h"
#include "test_util.h"

namespace fs = std::filesystem;
using app::Answer;
using app::Change;
using testutil::ScriptedAsker;

namespace {

// Runs the work in place but says it does not, as the window's worker: the command then
// computes on a copy of the line.
class CopyingWorker : public app::Worker {
public:
    bool run(const std::function<void(engine::Progress&)>& work) override { return in_.run(work); }

private:
    app::InPlaceWorker in_;
};

struct Env {
    testutil::TempDir data, lines;
    app::Session s{data.path, data.path};
    ScriptedAsker asker;
    app::InPlaceWorker worker;
    std::vector<Change> heard;
    Env() {
        fs::copy_file(testutil::demoFile(), lines.path / "demo.ksr");
        testutil::seedDataFolder(data.path, lines.path);
        s.loadConfig();
        s.loadCatalogues();
        s.open(lines.path / "demo.ksr");
        s.setCurrentLine(1);
        s.setCurrentSpan(4);
        s.subscribe([this](const Change& c) { heard.push_back(c); });
    }
    // What an undo must give back: the network and the catalogues, as bytes.
    std::vector<std::uint8_t> bytes() const {
        auto b = model::serializeLineFile(s.set);
        const auto ko = catalogs::serializeKOCatalog(s.cats.KOCat);
        b.insert(b.end(), ko.begin(), ko.end());
        for (int j = 1; j <= s.cats.conductors.CatCount; ++j) {
            const auto* r = reinterpret_cast<const std::uint8_t*>(&s.cats.conductors.Cat[j].R20);
            b.insert(b.end(), r, r + sizeof(float));
        }
        return b;
    }
    const model::TySpan& span() const { return s.set.span(1, 4); }
    bool heardScope(Change::Scope scope) const {
        for (const auto& c : heard)
            if (c.has(scope)) return true;
        return false;
    }
};

}  // namespace

TEST(History, EveryKindOfEditIsOneCommandThatUndoesExactly) {
    struct Case {
        const char* name;  // what "Отменить" names
        Change::Scope scope;
        std::function<void(Env&)> edit;
    };
    const Case cases[] = {
        {"Изменение длины пролёта 44 - 45", Change::Spans,
         [](Env& e) { app::setSpanNumber(e.s, model::SpanNumber::Lpr, 123.5f); }},
        {"Изменение широты пролётов 41 - 42, 42 - 43, 43 - 44 и др. (12)", Change::Spans,
         [](Env& e) {
             std::vector<int> all;
             for (int k = 1; k <= e.s.set.line(1).SpanCount; ++k) all.push_back(k);
             app::setSpanNumber(e.s, model::SpanNumber::Fi, 61, all);
         }},
        {"Изменение начала линии 1", Change::Line,
         [](Env& e) { app::setLineText(e.s, 1, model::LineText::NameFrom, "ПС Новая"); }},
        {"Добавление линии", Change::Lines, [](Env& e) { app::addLine(e.s); }},
        {"Перемещение линии", Change::Lines,
         [](Env& e) {
             app::addLine(e.s);
             e.s.setCurrentLine(2);
             e.s.sealTyping();
             app::moveLine(e.s, true);
         }},
        {"Удаление пролёта 44 - 45", Change::Spans,
         [](Env& e) {
             e.asker.answers = {Answer::Yes};
             app::deleteSpan(e.s, e.asker);
         }},
        {"Добавление замера пролёта 44 - 45", Change::Spans, [](Env& e) { app::addMeasurement(e.s); }},
        {"Изменение замера 1 пролёта 44 - 45", Change::Spans,
         [](Env& e) { app::editMeasurement(e.s, 1, model::ZamField::Ta, 31); }},
        {"Добавление препятствия пролёта 44 - 45", Change::Spans,
         [](Env& e) { app::addObstacle(e.s, e.span().PrepCount); }},
        {"Изменение профиля трассы пролёта 44 - 45", Change::Spans,
         [](Env& e) { app::setProfilePoint(e.s, 1, true, 12.5f); }},
        {"Изменение концевого оборудования линии 1", Change::Line,
         [](Env& e) { app::editTerminalEquipment(e.s, 1, [](model::TyLine& l) { l.Switch1.FullName = "другой"; }); }},
        {"Изменение каталога проводов: R20", Change::Catalogues,
         [](Env& e) {
             app::editConductorCatalogue(e.s, "R20", [](catalogs::ConductorCatalog& c) { c.Cat[1].R20 += 0.5f; });
         }},
        {"Полный расчёт", Change::Spans, [](Env& e) { app::fullCalculation(e.s, e.worker, 1); }},
        // Every span changes: the command keeps the former span list whole.
        {"Расчёт ВЛ 1", Change::Spans, [](Env& e) { app::calculateLine(e.s, e.asker, e.worker, 1); }},
        {"Расчёт ВЛ 1", Change::Spans,
         [](Env& e) {
             CopyingWorker w;
             app::calculateLine(e.s, e.asker, w, 1);
         }},
        // A line replaced by a changed copy, in one span and in every span.
        {"Пролёт заменён", Change::Spans,
         [](Env& e) {
             model::TyLine next = e.s.set.line(1);
             next.Spans[4].Lpr += 1;
             e.s.replaceLine("Пролёт заменён", 1, std::move(next));
         }},
        {"Все пролёты заменены", Change::Spans,
         [](Env& e) {
             model::TyLine next = e.s.set.line(1);
             for (auto& sp : next.Spans) sp.Si += 0.5f;
             e.s.replaceLine("Все пролёты заменены", 1, std::move(next));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Env e;
        const auto before = e.bytes();
        c.edit(e);
        const auto after = e.bytes();
        ASSERT_NE(after, before);
        ASSERT_TRUE(e.s.history().canUndo());
        EXPECT_NE(e.s.history().undoCommand()->name().find(c.name), std::string::npos)
            << e.s.history().undoCommand()->name();
        EXPECT_TRUE(e.heardScope(c.scope));
        EXPECT_TRUE(e.heardScope(Change::File));  // the title's "*" and the undo texts follow
        // Undo gives back the records before the edit, byte for byte, and says so.
        while (e.s.history().canUndo()) {
            e.heard.clear();
            ASSERT_TRUE(e.s.undo());
            EXPECT_TRUE(e.heardScope(c.scope));
        }
        EXPECT_EQ(e.bytes(), before);
        EXPECT_FALSE(e.s.hasUnsavedChanges());
        while (e.s.history().canRedo()) ASSERT_TRUE(e.s.redo());
        EXPECT_EQ(e.bytes(), after);
    }
}

// The line calculation reads the line itself where nothing can change it meanwhile, and a
// copy where the window stays editable: the same report, spans and history either way, and
// a second calculation of the same line changes nothing.
TEST(History, LineCalculationInPlaceAndOnACopyAgree) {
    Env inPlace, copied;
    CopyingWorker w;
    const auto a = app::calculateLine(inPlace.s, inPlace.asker, inPlace.worker, 2);
    const auto b = app::calculateLine(copied.s, copied.asker, w, 2);
    ASSERT_TRUE(a.report && b.report);
    EXPECT_EQ(a.report->report.text(), b.report->report.text());
    EXPECT_EQ(inPlace.bytes(), copied.bytes());
    EXPECT_EQ(inPlace.s.history().size(), 1u);
    EXPECT_EQ(copied.s.history().size(), 1u);
    const auto after = inPlace.bytes();
    ASSERT_TRUE(app::calculateLine(inPlace.s, inPlace.asker, inPlace.worker, 2).report);
    EXPECT_EQ(inPlace.s.history().size(), 1u);
    EXPECT_EQ(inPlace.bytes(), after);
}
