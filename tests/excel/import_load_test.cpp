// Loading the rows read into lines: the three choices, the initial state of every span,
// the limits, and the rule that a failed import changes nothing. The batch tool's results
// are read back through "ksr dump".
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/import_load.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "import_test_util.h"
#include "model/files.h"
#include "model/line_commands.h"
#include "model/line_file.h"

using namespace excel;
using namespace app;
using importtest::readRows;
using importtest::TempDir;
using wb::Row;

namespace {

// Records each replace-file question it is asked and always gives the same answer; with the
// default false it refuses.
struct ScriptedAsker : ImportAsker {
    bool answer = false;
    std::vector<std::string> asked;
    bool replaceFile(const std::string& q) override {
        asked.push_back(q);
        return answer;
    }
};

// rows is counted down on every cancelled() query and reports a cancel once it has reached zero.
// With rows = 2 the first two queries pass and the third cancels. rows has no initializer, so each
// user sets it first.
struct CancelAfter : engine::Progress {
    int rows;
    void setProgress(int, int) override {}
    bool cancelled() override { return rows-- <= 0; }
};

// The two-point method is switched on exactly for two-measurement imports, as load() passes kind
// == TwoMeasurements.
engine::CalcContext context(bool two) {
    engine::CalcContext ctx;
    ctx.clearances = &importtest::shipped().clearances;
    ctx.twoPointMethod = two;
    return ctx;
}

// The clock is fixed at serial date 45000.5, so anything stamped with Now is the same on every
// run. New spans take the first conductor of the shipped catalog.
model::LineSet emptySet() {
    model::LineSet set;
    set.NewSpanConductor = catalogs::firstEntry(importtest::shipped().conductors);
    set.Now = [] { return 45000.5; };
    return set;
}

// A network of `lines` lines, each with the given ends and its default span, saved to file.
model::LineSet savedSet(const std::filesystem::path& file, int lines, const std::string& from = "ПС А",
                        const std::string& to = "ПС Б") {
    // Each line after the first gets its index appended to the far end, so k = 0 gives "ПС Б" and
    // k = 1 gives "ПС Б1"; the lines never share both ends.
    auto set = emptySet();
    for (int k = 0; k < lines; ++k) {
        model::AddLine(set);
        set.line(set.CurLine).NameFrom = from;
        set.line(set.CurLine).NameTo = to + (k ? std::to_string(k) : "");
    }
    // Saved so that the refusal tests can compare the file's bytes before and after a load.
    model::WriteLineFile(file, set);
    return set;
}

// newFileName "сеть" becomes the file сеть.ksr in the temporary folder. The open network is
// open.ksr in the same folder.
ImportSettings settings(const TempDir& d, ImportChoice choice, ImportKind kind = ImportKind::OneMeasurement) {
    ImportSettings s;
    s.kind = kind;
    s.choice = choice;
    s.from = "ПС Северная";
    s.to = "ПС Южная";
    s.newFileName = "сеть";
    s.lineFolder = d.path;
    s.networkFile = d.path / "open.ksr";
    return s;
}

ImportOutcome load(model::LineSet& set, const ImportReading& r, const ImportSettings& s, ImportAsker& a,
                   engine::Progress* p = nullptr) {
    // Checks the reading first, so a failed reading shows its own messages instead of surfacing
    // later as a load failure.
    EXPECT_TRUE(r.ok) << importtest::joined(r.messages);
    const auto ctx = context(s.kind == ImportKind::TwoMeasurements);
    return loadImport(set, r.records, s, importtest::shipped().conductors, ctx, a, p);
}

// Adds a crossing to the row: column 15 is its kind, column 16 its distance, and columns 18 and 19
// get 10 and 6.
Row crossing(Row r, double at, const char* kind = "Автомобильная дорога") {
    return wb::with(std::move(r), {{15, std::string(kind)}, {16, at}, {18, 10.0}, {19, 6.0}});
}

}  // namespace

TEST(ImportLoad, NewNetworkFromOneMeasurementRows) {
    TempDir d;
    auto set = emptySet();
    ScriptedAsker ask;
    const auto r = readRows(
        {crossing(wb::oneRow("12-13"), 100), crossing(wb::oneRow("12-13"), 200, "ВЛ 10кВ"), wb::oneRow("13-14")});
    const auto out = load(set, r, settings(d, ImportChoice::NewNetwork), ask);
    ASSERT_TRUE(out.ok) << importtest::joined(out.messages);
    EXPECT_TRUE(ask.asked.empty());
    EXPECT_EQ(out.file, d.path / "сеть.ksr");
    EXPECT_EQ(out.resultLabel(), "Созданна и загруженна новая сеть " + model::pathText(d.path / "сеть.ksr"));
    ASSERT_EQ(set.LineCount, 1);
    const auto& line = set.line(1);
    EXPECT_EQ(line.NameFrom, "ПС Северная");
    EXPECT_EQ(line.UIndex, kDefaultVoltageIndex);
    ASSERT_EQ(line.SpanCount, 2);
    // Two rows of the same towers: one span with two obstacles.
    const auto& s = line.Spans[1];
    EXPECT_EQ(s.Nop1, "12");
    EXPECT_EQ(s.PrepCount, 2);
    // The two obstacles differ in their last field: 9 for the road and 6 for the 10 kV line.
    EXPECT_EQ(s.Prep[1], (model::TyPrep{100, 10, 6, 0, 16, 9}));
    EXPECT_EQ(s.Prep[2], (model::TyPrep{200, 10, 6, 0, 16, 6}));
    EXPECT_EQ(line.Spans[2].PrepCount, 0);
    // The span as the row gives it.
    EXPECT_EQ(s.Pr.SAlNom, 300);
    EXPECT_GT(s.Frz, 0);
    EXPECT_EQ(s.Lpr, 300);
    EXPECT_EQ(s.Hsea1, 120);
    EXPECT_EQ(s.Reserved860, 120);
    EXPECT_EQ(s.Zem[1], (model::ZemPoint{120, 150}));
    EXPECT_EQ(s.HseaMid, 120);
    // 14.5 / 24 is 14:30 added to the serial day.
    EXPECT_NEAR(s.Zam[1].DateTime, 40739 + 14.5 / 24, 1e-9);
    EXPECT_EQ(s.Zam[1].Hmid, 12);
    EXPECT_EQ(s.Iv, 150);
    EXPECT_EQ(s.RegG, 2);
    // The initial state: sag of measurement 1, its conductor temperature, the stress at 25 °C.
    EXPECT_NEAR(s.Zam[1].Sag, 10, 0.01);
    EXPECT_GT(s.Zam[1].Tpr, s.Zam[1].Ta);
    EXPECT_GT(s.Si, 0);
    EXPECT_EQ(s.Tv, 25);
    EXPECT_TRUE(out.initialStateFailures.empty());
    // What was saved is what is in memory.
    EXPECT_EQ(model::ReadLineFile(out.file)[1], line);
    EXPECT_EQ(out.records, 3);
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_EQ(out.lines[0].spans, 2);
}

TEST(ImportLoad, ARowOfTheSameTowersWithoutAPreviousDistanceRefinesTheSameSlot) {
    TempDir d;
    auto set = emptySet();
    ScriptedAsker ask;
    // The plain row comes first, and the crossing row for the same towers then fills its one
    // obstacle slot instead of adding a second.
    const auto r = readRows({wb::oneRow("12-13"), crossing(wb::oneRow("12-13"), 200, "ВЛ 10кВ")});
    ASSERT_TRUE(load(set, r, settings(d, ImportChoice::NewNetwork), ask).ok);
    const auto& s = set.line(1).Spans[1];
    EXPECT_EQ(set.line(1).SpanCount, 1);
    EXPECT_EQ(s.PrepCount, 1);
    EXPECT_EQ(s.Prep[1].TPrp, 6);
}

TEST(ImportLoad, AMultiLineWorkbookGivesOneLinePerTitle) {
    TempDir d;
    auto set = emptySet();
    ScriptedAsker ask;
    // Rows holding only the names in columns 1 and 2 are titles, and each title starts a new line.
    const auto r = readRows({{{1, std::string("ПС А")}, {2, std::string("ПС Б")}},
                             wb::oneRow("1-2"),
                             wb::oneRow("2-3"),
                             {{1, std::string("ПС В")}, {2, std::string("ПС Г")}},
                             wb::oneRow("5-6")},
                            ImportKind::OneMeasurement, true);
    auto s = settings(d, ImportChoice::NewNetwork);
    s.multiLine = true;
    s.voltageIndex = 5;  // "35"
    ASSERT_TRUE(load(set, r, s, ask).ok);
    ASSERT_EQ(set.LineCount, 2);
    EXPECT_EQ(set.line(1).NameFrom, "ПС А");
    EXPECT_EQ(set.line(1).NameTo, "ПС Б");
    EXPECT_EQ(set.line(1).SpanCount, 2);
    EXPECT_EQ(set.line(1).UIndex, 5);  // the voltage of the dialog applies to the first line
    EXPECT_EQ(set.line(2).NameFrom, "ПС В");
    EXPECT_EQ(set.line(2).SpanCount, 1);
    EXPECT_EQ(set.line(2).UIndex, 1);
    // The last line loaded becomes current.
    EXPECT_EQ(set.CurLine, 2);
}

TEST(ImportLoad, TwoMeasurementRowsFillTheMeasurementPoints) {
    TempDir d;
    auto set = emptySet();
    ScriptedAsker ask;
    const auto r = readRows({wb::twoRow("1-2"), wb::twoRow("2-3")}, ImportKind::TwoMeasurements);
    const auto out = load(set, r, settings(d, ImportChoice::NewNetwork, ImportKind::TwoMeasurements), ask);
    ASSERT_TRUE(out.ok) << importtest::joined(out.messages);
    ASSERT_EQ(set.LineCount, 1);
    ASSERT_EQ(set.line(1).SpanCount, 2);
    const auto& s = set.line(1).Spans[2];
    // ZamL and ZamGab come from the two-measurement columns of the row for span 2–3.
    EXPECT_EQ(s.ZamL[1], 30);
    EXPECT_EQ(s.ZamL[2], 70);
    EXPECT_EQ(s.ZamGab[2], 14.5f);
    EXPECT_EQ(s.ZamHsea[1], 100);
    EXPECT_EQ(s.HseaMid, 100);  // the height at the smallest clearance
    EXPECT_EQ(s.Reserved860, 0);
    EXPECT_EQ(s.Zam[1].Hmid, 0);
    EXPECT_EQ(s.Zam[1].Tpr, 20);  // the conductor temperature is not computed
    EXPECT_GT(s.Si, 0);
    EXPECT_EQ(s.Tv, 25);
    // The new file was opened again: line 1 and span 1 current.
    EXPECT_EQ(set.CurLine, 1);
    EXPECT_EQ(set.CurSpan[1], 1);
}

TEST(ImportLoad, AddLineAndAddToLine) {
    TempDir d;
    const auto file = d.path / "open.ksr";
    auto set = savedSet(file, 1);
    ScriptedAsker ask;
    const auto r = readRows({wb::oneRow("1-2"), wb::oneRow("2-3")});
    auto out = load(set, r, settings(d, ImportChoice::AddLine), ask);
    ASSERT_TRUE(out.ok) << importtest::joined(out.messages);
    ASSERT_EQ(set.LineCount, 2);
    EXPECT_EQ(set.CurLine, 2);
    EXPECT_EQ(set.line(2).SpanCount, 2);
    // The read-back list holds one entry more than the line count, as lines start at index 1, so
    // two lines give size 3.
    EXPECT_EQ(model::ReadLineFile(file).size(), 3u);

    auto s = settings(d, ImportChoice::AddToLine);
    // With no voltage chosen, the line keeps its own UIndex of 1.
    s.voltageIndex.reset();
    set.CurLine = 1;
    out = load(set, r, s, ask);
    ASSERT_TRUE(out.ok) << importtest::joined(out.messages);
    EXPECT_EQ(set.line(1).SpanCount, 3);  // its default span and the two rows
    EXPECT_EQ(set.line(1).NameFrom, "ПС А");
    EXPECT_EQ(set.line(1).UIndex, 1);
    EXPECT_EQ(set.line(1).Spans[3].Nop1, "2");
    ASSERT_EQ(out.lines.size(), 1u);
    // spansBefore is the line's span count before the rows were appended.
    EXPECT_EQ(out.lines[0].spansBefore, 1);
    EXPECT_EQ(model::ReadLineFile(file)[1].SpanCount, 3);
}

// Each case loads into a freshly saved network and must fail with at least one message, leaving
// both the lines in memory and the file's bytes unchanged.
TEST(ImportLoad, RefusalsChangeNothing) {
    TempDir d;
    const auto file = d.path / "open.ksr";
    const auto r = readRows({wb::oneRow("1-2"), wb::oneRow("2-3")});
    ScriptedAsker ask;
    struct Case {
        const char* name;
        int lines;  // lines of the open network
        std::function<void(ImportSettings&)> adjust;
        std::function<std::vector<TyDataImportExcel>()> records;
        std::string expect;
    };
    auto records = [&] { return r.records; };
    // kMaxSpans + 1 records with distinct Nop1, so no two merge into one span.
    auto manySpans = [&] {
        std::vector<TyDataImportExcel> v(model::kMaxSpans + 1, r.records[0]);
        for (std::size_t k = 0; k < v.size(); ++k) v[k].Nop1 = std::to_string(k);
        return v;
    };
    // Eleven records on the same towers, each with a crossing, so all eleven obstacles land on one
    // span.
    auto manyCrossings = [&] {
        std::vector<TyDataImportExcel> v(11, r.records[0]);
        for (auto& x : v) {
            x.HasCrossing = true;
            x.LPer = 50;
        }
        return v;
    };
    auto titleOnly = [&] {
        auto v = r.records;
        TyDataImportExcel t;
        t.Title = true;
        t.NameFrom = "ПС Х";
        t.NameTo = "ПС Y";
        v.push_back(t);
        return v;
    };
    auto absurd = [&] {
        auto v = r.records;
        v[1].Lpr = 0;  // what a reading would have refused
        return v;
    };
    const Case cases[] = {
        {"a value no calculation accepts", 1, [](ImportSettings&) {}, absurd,
         badCellMessage(4, 5) + "\nдлина пролёта Lpr = 0 м, допустимо 0 < Lpr ≤ 5000 м"},
        {"same ends", 1, [](ImportSettings& s) { s.from = "ПС А", s.to = "ПС Б"; }, records, kLineExists},
        {"same ends, two points, several lines", 1,
         [](ImportSettings& s) {
             s.from = "ПС А", s.to = "ПС Б";
             s.kind = ImportKind::TwoMeasurements;
             s.multiLine = true;
         },
         records, kLineExists},
        {"1000 lines", model::kMaxLines, [](ImportSettings&) {}, records, tooManyLinesMessage(1001)},
        {"2550 spans", 1, [](ImportSettings&) {}, manySpans,
         tooManySpansMessage("ПС Северная - ПС Южная", model::kMaxSpans + 1)},
        {"11 crossings", 1, [](ImportSettings&) {}, manyCrossings, tooManyObstaclesMessage("1", "2")},
        {"a title without rows", 1, [](ImportSettings& s) { s.multiLine = true; }, titleOnly,
         lineWithoutSpansMessage("ПС Х", "ПС Y")},
        {"nothing to load", 1, [](ImportSettings&) {}, [] { return std::vector<TyDataImportExcel>{}; }, kNothingToLoad},
        {"folder missing", 1, [&](ImportSettings& s) { s.networkFile = d.path / "нет" / "x.ksr"; }, records,
         model::kSaveNeedsNewMessage},
        {"name not storable", 1, [](ImportSettings& s) { s.from = "日"; }, records, ""},
    };
    for (const auto& c : cases) {
        auto set = savedSet(file, c.lines);
        const auto before = set.Lines;
        // The raw bytes are compared, not just the lines read back, so any write to the file is
        // caught.
        const auto bytes = model::readWholeFile(file);
        auto s = settings(d, ImportChoice::AddLine);
        c.adjust(s);
        const auto out = loadImport(set, c.records(), s, importtest::shipped().conductors,
                                    context(s.kind == ImportKind::TwoMeasurements), ask);
        EXPECT_FALSE(out.ok) << c.name;
        if (!c.expect.empty()) {
            EXPECT_EQ(importtest::joined(out.messages), c.expect + "\n") << c.name;
        }
        EXPECT_FALSE(out.messages.empty()) << c.name;
        EXPECT_TRUE(set.Lines == before) << c.name;
        EXPECT_EQ(model::readWholeFile(file), bytes) << c.name;
    }
    // The window's own check, before anything is hidden.
    auto set = savedSet(file, 1);
    auto s = settings(d, ImportChoice::AddLine);
    s.from = "ПС А", s.to = "ПС Б";
    // checkLineEnds finds the clash from the settings alone, before any rows are loaded.
    EXPECT_EQ(checkLineEnds(set, s), kLineExists);
    s.multiLine = true;  // one-measurement workbooks of several lines are not checked
    EXPECT_EQ(checkLineEnds(set, s), "");
}

// The new network's name is the name of an existing file. Refusing the question leaves it
// untouched; accepting replaces it with the one imported line, so the read-back list has size 2.
TEST(ImportLoad, ANewNetworkNeverReplacesAFileWithoutAsking) {
    TempDir d;
    const auto file = d.path / "сеть.ksr";
    auto set = savedSet(file, 2);
    const auto before = set.Lines;
    const auto bytes = model::readWholeFile(file);
    const auto r = readRows({wb::oneRow()});
    ScriptedAsker no;
    auto out = load(set, r, settings(d, ImportChoice::NewNetwork), no);
    EXPECT_FALSE(out.ok);
    ASSERT_EQ(no.asked.size(), 1u);
    EXPECT_EQ(no.asked[0], replaceFileQuestion(file));
    EXPECT_TRUE(set.Lines == before);
    EXPECT_EQ(model::readWholeFile(file), bytes);
    ScriptedAsker yes;
    yes.answer = true;
    out = load(set, r, settings(d, ImportChoice::NewNetwork), yes);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(set.LineCount, 1);
    EXPECT_EQ(model::ReadLineFile(file).size(), 2u);
}

TEST(ImportLoad, ACancelledLoadingChangesNothing) {
    TempDir d;
    const auto file = d.path / "open.ksr";
    auto set = savedSet(file, 1);
    const auto before = set.Lines;
    const auto bytes = model::readWholeFile(file);
    ScriptedAsker ask;
    CancelAfter cancel;
    // The third cancelled() query reports a cancel, so loading stops partway and everything it did
    // must be undone.
    cancel.rows = 2;
    const auto out = load(set, readRows({wb::oneRow("1-2"), wb::oneRow("2-3"), wb::oneRow("3-4")}),
                          settings(d, ImportChoice::AddLine), ask, &cancel);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(importtest::joined(out.messages), std::string(kCancelled) + "\n");
    EXPECT_TRUE(set.Lines == before);
    EXPECT_EQ(model::readWholeFile(file), bytes);
}

// ---- the batch tool ------------------------------------------------------------------------

namespace {

struct Run {
    int code;
    std::string out, err;
};

// Runs the command-line entry point in-process and captures its exit code and both output streams.
Run ksr(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = cli::run(args, out, err);
    return {code, out.str(), err.str()};
}

// Parses the dump's JSON output, and a non-zero exit code fails the calling test.
nlohmann::json dump(const std::filesystem::path& file) {
    const auto r = ksr({"dump", file.string()});
    EXPECT_EQ(r.code, 0);
    return nlohmann::json::parse(r.out);
}

}  // namespace

TEST(ImportCommand, TheThreeChoicesReadBackThroughDump) {
    TempDir d;
    const auto book = d.path / "книга.xlsx";
    // The third row has column 1 emptied, so it is skipped for its missing date and three of the
    // four rows are loaded.
    wb::writeXlsx(book,
                  {crossing(wb::oneRow("12-13"), 100), crossing(wb::oneRow("12-13"), 200, "ВЛ 10кВ"),
                   wb::with(wb::oneRow("9-9"), {{1, std::monostate{}}}), wb::oneRow("13-14")},
                  29);
    const auto file = (d.path / "сеть.ksr").string();
    const std::vector<std::string> base = {"import", book.string(), "--one", "--into", file, "--data", KSR_DATA_DIR};
    auto with = [&](std::vector<std::string> more) {
        auto a = base;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };

    auto r = ksr(with({"--new-network", "--from", "ПС А", "--to", "ПС Б", "--voltage", "35"}));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Загруженно данных: 3"), std::string::npos);
    EXPECT_NE(r.out.find("(пропущена: нет даты)"), std::string::npos);
    EXPECT_NE(r.out.find("Созданна и загруженна новая сеть"), std::string::npos);
    auto j = dump(file);
    ASSERT_EQ(j["LineCount"], 1);
    EXPECT_EQ(j["Lines"][0]["NameFrom"], "ПС А");
    // "--voltage 35" gives UIndex 5, the same index the dialog's "35" gives.
    EXPECT_EQ(j["Lines"][0]["UIndex"], 5);
    ASSERT_EQ(j["Lines"][0]["SpanCount"], 2);
    // JSON arrays start at 0, so Spans[0] is the model's span 1.
    EXPECT_EQ(j["Lines"][0]["Spans"][0]["PrepCount"], 2);
    EXPECT_EQ(j["Lines"][0]["Spans"][0]["Prep"][1]["Lprep"], 200);
    EXPECT_EQ(j["Lines"][0]["Spans"][1]["Nop1"], "13");

    // The same name again: refused unless --force.
    const auto bytes = model::readWholeFile(file);
    // The file now exists, and without --force the new network is refused before anything is
    // written.
    r = ksr(with({"--new-network"}));
    EXPECT_EQ(r.code, cli::kExitBadInput);
    EXPECT_NE(r.err.find("уже существует"), std::string::npos);
    EXPECT_EQ(model::readWholeFile(file), bytes);

    r = ksr(with({"--add-line", "--from", "ПС А", "--to", "ПС Б"}));
    EXPECT_EQ(r.code, cli::kExitBadInput);
    EXPECT_EQ(r.err, std::string(kLineExists) + "\n");

    r = ksr(with({"--add-line", "--from", "ПС В", "--to", "ПС Г"}));
    ASSERT_EQ(r.code, 0) << r.err;
    j = dump(file);
    ASSERT_EQ(j["LineCount"], 2);
    EXPECT_EQ(j["Lines"][1]["NameFrom"], "ПС В");
    EXPECT_EQ(j["Lines"][1]["UIndex"], kDefaultVoltageIndex);

    r = ksr(with({"--add-to-line", "1"}));
    ASSERT_EQ(r.code, 0) << r.err;
    j = dump(file);
    // The three loaded rows make two spans (the two 12–13 rows merge), so 2 + 2 = 4.
    EXPECT_EQ(j["Lines"][0]["SpanCount"], 4);
    EXPECT_EQ(j["Lines"][0]["UIndex"], 5);  // kept without --voltage
    EXPECT_EQ(j["Lines"][1]["SpanCount"], 2);

    // --force replaces the whole network, leaving the single imported line.
    r = ksr(with({"--new-network", "--force"}));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(dump(file)["LineCount"], 1);
}

TEST(ImportCommand, FailuresExitWithTwoAndWriteNothing) {
    TempDir d;
    const auto book = d.path / "bad.xlsx";
    // Column 4 of the second row is set to 7, and the reading refuses it with the terrain message
    // for that cell.
    wb::writeXlsx(book, {wb::oneRow(), wb::with(wb::oneRow(), {{4, 7.0}})}, 29);
    const auto file = (d.path / "x.ksr").string();
    auto r = ksr({"import", book.string(), "--one", "--into", file, "--new-network", "--data", KSR_DATA_DIR});
    EXPECT_EQ(r.code, cli::kExitBadInput);
    EXPECT_EQ(r.err, terrainMessage(4, 4) + "\n");
    // A failed import must not leave even an empty network file behind.
    EXPECT_FALSE(std::filesystem::exists(file));
    r = ksr({"import", importtest::fixture("two_measurements.xls").string(), "--two", "--into", file, "--new-network",
             "--data", KSR_DATA_DIR});
    EXPECT_EQ(r.code, 0) << r.err;
    // A value the calculations refuse: the workbook is refused where it is read, nothing made.
    const auto absurd = d.path / "absurd.xlsx";
    // A length of 1e9 in column 5 is refused while the workbook is read, with the bad-cell message
    // for that cell.
    wb::writeXlsx(absurd, {wb::with(wb::oneRow(), {{5, 1e9}})}, 29);
    const auto other = (d.path / "y.ksr").string();
    r = ksr({"import", absurd.string(), "--one", "--into", other, "--new-network", "--data", KSR_DATA_DIR});
    EXPECT_EQ(r.code, cli::kExitBadInput);
    EXPECT_EQ(r.err.rfind(badCellMessage(3, 5), 0), 0u) << r.err;
    EXPECT_FALSE(std::filesystem::exists(other));
    // Option combinations the command does not accept throw UsageError instead of returning an
    // exit code: --multi with --add-to-line, --one together with --two, and --voltage 100.
    EXPECT_THROW(ksr({"import", book.string(), "--one", "--into", file, "--add-to-line", "1", "--multi"}),
                 cli::UsageError);
    EXPECT_THROW(ksr({"import", book.string(), "--one", "--two", "--into", file, "--add-line"}), cli::UsageError);
    EXPECT_THROW(ksr({"import", book.string(), "--one", "--into", file, "--add-line", "--voltage", "100"}),
                 cli::UsageError);
}
