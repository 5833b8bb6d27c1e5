#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/flows.h"
#include "app/line_export.h"
#include "catalogs/catalogues.h"
#include "excel/export.h"
#include "excel/layout.h"
#include "excel_test_util.h"
#include "model/files.h"
#include "model/line_file.h"

using app::ExportResult;
using app::ExportSettings;
using excel::CellKind;
using excel::Workbook;
using testutil::TempDir;

namespace {

const std::filesystem::path kData = KSR_BUILD_DIR;
const std::filesystem::path kDemo = kData / "demo" / "ВЛ 110 кВ Северная - Заречная.ksr";

// The demo network as the batch tool opens it.
struct ExportDemo : ::testing::Test {
    catalogs::Catalogues cats;
    model::LineSet set;
    engine::CalcContext ctx;
    ExportSettings settings;
    TempDir dir;

    void SetUp() override {
        catalogs::LoadCatalogues(cats, kData, "glld.cat");
        catalogs::OpenLineFile(set, kDemo, cats.conductors);
        ctx.clearances = &cats.clearances;
        settings.templateFolders = {kData};
        settings.jobs = 2;
    }
    model::TyLine& line() { return set.line(1); }
    std::filesystem::path target() const { return dir.path / "out.xlsx"; }
    std::vector<std::uint8_t> image() const { return model::serializeLineFile(set); }
};

std::vector<std::string> texts(const ExportResult& r) {
    std::vector<std::string> out;
    for (const auto& m : r.messages) out.push_back(m.text);
    return out;
}

class CancelAfter : public engine::Progress {
public:
    explicit CancelAfter(int checks) : left_(checks) {}
    void setProgress(int done, int total) override {
        EXPECT_GE(done, 0);
        EXPECT_LE(done, total);
        if (done > 0) {
            EXPECT_GE(done, last_);
            last_ = done;
        }
    }
    bool cancelled() override { return --left_ < 0; }

private:
    int left_, last_ = 0;
};

}  // namespace

// After an export the line is what it was, except the bus wire counts below 1, which
// become 1 when the source conditions are off.
TEST_F(ExportDemo, LineRestoredExceptWireCounts) {
    for (bool source : {false, true}) {
        SCOPED_TRACE(source ? "source conditions" : "own conditions");
        catalogs::OpenLineFile(set, kDemo, cats.conductors);
        line().CountWireInBus1 = 0;
        line().CountWireInBus4 = -3;
        const auto before = image();
        settings.sourceConditions = source;
        ExportResult r = app::exportLine(line(), ctx, settings, target());
        ASSERT_TRUE(r.written) << ::testing::PrintToString(texts(r));
        if (source) {
            EXPECT_EQ(image(), before);
        } else {
            EXPECT_EQ(line().CountWireInBus1, 1);
            EXPECT_EQ(line().CountWireInBus4, 1);
            line().CountWireInBus1 = 0;
            line().CountWireInBus4 = -3;
            EXPECT_EQ(image(), before);
        }
        // The bus rows are computed with one wire, not none.
        Workbook wb = Workbook::open(target());
        EXPECT_EQ(wb.cell("E9").text, "АС");
        EXPECT_EQ(wb.cell("E23").text, "А");
        EXPECT_GT(wb.cell("F9").number, 0);
        EXPECT_GT(wb.cell("F23").number, 0);
    }
}

// A bus row that cannot be computed names every bus record equal to it, writes nothing
// and leaves the line as it was.
TEST_F(ExportDemo, FailingBusRow) {
    struct Case {
        const char* what;
        std::function<void(model::TyLine&)> damage;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"equal bus connections",
         [](model::TyLine& l) { l.Bus1.R20 = l.Bus2.R20 = 0; },
         {"Ошибка при расчёте ошиновки 1", "Ошибка при расчёте ошиновки 2"}},
        {"busbar of end 1", [](model::TyLine& l) { l.Bus3.R20 = 0; }, {"Ошибка при расчёте шины 1"}},
        {"busbar of end 2 after an empty bus",
         [](model::TyLine& l) {
             l.Bus2.Mark.clear();
             l.Bus4.AlfaR = -1;
         },
         {"Ошибка при расчёте шины 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        catalogs::OpenLineFile(set, kDemo, cats.conductors);
        c.damage(line());
        line().CountWireInBus1 = 0;
        const auto before = image();
        ExportResult r = app::exportLine(line(), ctx, settings, target());
        EXPECT_FALSE(r.written);
        EXPECT_EQ(texts(r), c.messages);
        for (const auto& m : r.messages) EXPECT_EQ(m.kind, app::MessageKind::Error);
        EXPECT_FALSE(std::filesystem::exists(target()));
        EXPECT_EQ(image(), before);
    }
}

// Each air temperature is a line calculation of the line as stored: what one calculation
// does to its spans (the fit, a sea level the measurement check switches off) does not
// reach the next. The line's currents are those of a fresh calculation at each temperature.
TEST_F(ExportDemo, EachTemperatureStartsFromTheStoredLine) {
    for (bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "sea level switched off by the check" : "demo line");
        catalogs::OpenLineFile(set, kDemo, cats.conductors);
        if (switched) {
            line().Spans[2].UseSea = 1;
            line().Spans[2].HseaMid = 5000;
        }
        ExportResult r = app::exportLine(line(), ctx, settings, target());
        ASSERT_TRUE(r.written) << ::testing::PrintToString(texts(r));
        Workbook wb = Workbook::open(target());
        for (int k = 0; k < excel::layout::kTemperatureCount; ++k) {
            model::TyLine copy = line();
            app::raiseWireCounts(copy);
            for (int i = 1; i <= copy.SpanCount; ++i)
                copy.Spans[std::size_t(i)].Tvv = float(excel::layout::temperatureOf(k));
            const auto res = app::lineCalculationCore(copy, ctx, 1);
            ASSERT_TRUE(res.report);
            const auto& t = res.report->totals;
            const int col = excel::layout::kFirstTemperatureColumn + k;
            SCOPED_TRACE(excel::layout::temperatureOf(k));
            EXPECT_EQ(wb.cell(5, col).number, std::round(std::min(t.minLongTermCurrent, t.minClearanceCurrent)));
            EXPECT_EQ(wb.cell(6, col).number, std::round(std::min(t.minMaxCurrent, t.minClearanceCurrent)));
        }
        std::filesystem::remove(target());
    }
}

// A span the line calculation rejects stops the export with its message once.
TEST_F(ExportDemo, RejectedSpanStopsOnce) {
    line().Spans[3].HseaMid = 0;
    const auto before = image();
    ExportResult r = app::exportLine(line(), ctx, settings, target());
    EXPECT_FALSE(r.written);
    EXPECT_EQ(texts(r),
              std::vector<std::string>{"не задан уровень моря в пролёте 43 - 44 по замеру в середине пролёта"});
    EXPECT_FALSE(std::filesystem::exists(target()));
    EXPECT_EQ(image(), before);
}

// The breaking-force question is asked once per span, not once per temperature; No stops
// the export without a workbook.
TEST_F(ExportDemo, BreakingForceQuestionAskedOnce) {
    line().Spans[2].Frz = 0;
    line().Spans[5].Frz = 0;
    for (bool yes : {true, false}) {
        std::vector<std::string> asked;
        settings.ask = [&](const std::string& q) {
            asked.push_back(q);
            return yes;
        };
        ExportResult r = app::exportLine(line(), ctx, settings, target());
        EXPECT_EQ(r.written, yes);
        EXPECT_EQ(asked.size(), yes ? 2u : 1u);
        EXPECT_NE(asked.front().find("(пролёт 42 - 43)"), std::string::npos) << asked.front();
        EXPECT_TRUE(r.messages.empty()) << ::testing::PrintToString(texts(r));
        std::filesystem::remove(target());
    }
}

// A cancel at any point leaves no workbook and the line as it was.
TEST_F(ExportDemo, CancelLeavesNothing) {
    line().CountWireInBus1 = 0;
    const auto before = image();
    for (int checks : {0, 1, 5, 40}) {
        CancelAfter progress(checks);
        settings.progress = &progress;
        ExportResult r = app::exportLine(line(), ctx, settings, target());
        EXPECT_TRUE(r.cancelled) << checks;
        EXPECT_FALSE(r.written);
        EXPECT_TRUE(r.messages.empty());
        EXPECT_FALSE(std::filesystem::exists(target()));
        EXPECT_EQ(image(), before);
        ExportResult all = app::exportAllLines(set, ctx, settings, target());
        EXPECT_TRUE(all.cancelled);
        EXPECT_FALSE(std::filesystem::exists(target()));
        EXPECT_EQ(image(), before);
    }
}

// A missing or damaged template gives one message naming it; nothing is computed or
// written, an existing workbook of that name stays as it was.
TEST_F(ExportDemo, MissingOrDamagedTemplate) {
    TempDir mine;
    { std::ofstream(target()) << "previous"; }
    settings.templateFolders = {mine.path};
    struct Case {
        const char* what;
        std::function<ExportResult()> run;
        const char* names;
    };
    const Case cases[] = {
        {"line", [&] { return app::exportLine(line(), ctx, settings, target()); }, excel::kLineTemplate},
        {"minimal", [&] { return app::exportLineMinimal(line(), ctx, settings, target()); }, excel::kLineTemplate},
        {"all", [&] { return app::exportAllLines(set, ctx, settings, target()); }, excel::kLineTemplate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExportResult r = c.run();
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_NE(r.messages[0].text.find(c.names), std::string::npos) << r.messages[0].text;
        EXPECT_NE(r.messages[0].text.find(mine.path.string()), std::string::npos) << r.messages[0].text;
        EXPECT_FALSE(r.written);
    }
    // Damaged: a file of that name that is no workbook, or a workbook without its sheet.
    { std::ofstream(mine.path / excel::kLineTemplate) << "PK not really"; }
    std::filesystem::copy_file(kData / excel::kMinimalTemplate, mine.path / excel::kMinimalTemplate);
    auto parts = testutil::workbookParts("<sheetData/>");
    parts.erase("xl/worksheets/sheet1.xml");
    const auto broken = testutil::zipOf(parts);
    model::writeFileAtomically(mine.path / excel::kSummaryTemplate, broken);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExportResult r = c.run();
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_NE(r.messages[0].text.find((mine.path / excel::kLineTemplate).string()), std::string::npos)
            << r.messages[0].text;
    }
    std::filesystem::copy_file(kData / excel::kLineTemplate, mine.path / excel::kLineTemplate,
                               std::filesystem::copy_options::overwrite_existing);
    ExportResult r = app::exportAllLines(set, ctx, settings, target());
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].text.find(excel::kSummaryTemplate), std::string::npos) << r.messages[0].text;
    std::ifstream in(target());
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "previous");
}

// The minimal export takes the two rows of smallest currents the line sheet computes.
TEST_F(ExportDemo, MinimalExportTakesRows33And34) {
    ASSERT_TRUE(app::exportLine(line(), ctx, settings, target()).written);
    Workbook sheet = Workbook::open(target());
    const auto minimal = dir.path / "min.xlsx";
    ExportResult r = app::exportLineMinimal(line(), ctx, settings, minimal);
    ASSERT_TRUE(r.written) << ::testing::PrintToString(texts(r));
    Workbook wb = Workbook::open(minimal);
    EXPECT_EQ(wb.cell("A4").text, sheet.cell("B5").text);
    for (int k = 0; k < 14; ++k) {
        EXPECT_EQ(wb.cell(4, 2 + k).number, sheet.cell(33, 6 + k).number) << k;
        EXPECT_EQ(wb.cell(5, 2 + k).number, sheet.cell(34, 6 + k).number) << k;
    }
    EXPECT_EQ(wb.cell("P4").text, "ДДТН");
}

// All lines: each line's head block one below the other; a line that stops the export
// is named, nothing is written and no line changes.
TEST_F(ExportDemo, AllLines) {
    model::TyLine second = line();
    second.LineNo = 7;
    second.NameTo = "ПС Лесная";
    second.CountWireInBus2 = 0;
    set.Lines.push_back(second);
    set.LineCount = 2;
    line().CountWireInBus1 = 0;
    const auto before = image();
    second.Spans[2].HseaMid = 0;
    set.Lines[2] = second;
    const auto stopped = image();
    ExportResult r = app::exportAllLines(set, ctx, settings, target());
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(image(), stopped);

    set.Lines[2].Spans[2].HseaMid = set.Lines[1].Spans[2].HseaMid;
    ASSERT_EQ(image(), before);
    r = app::exportAllLines(set, ctx, settings, target());
    ASSERT_TRUE(r.written) << ::testing::PrintToString(texts(r));
    EXPECT_EQ(line().CountWireInBus1, 1);
    EXPECT_EQ(set.line(2).CountWireInBus2, 1);
    Workbook wb = Workbook::open(target());
    EXPECT_EQ(wb.cell("A5").number, 112);
    EXPECT_EQ(wb.cell("A39").number, 7);
    EXPECT_EQ(wb.cell("B39").text, "ВЛ 110кВ ПС Северная-ПС Лесная");
    EXPECT_EQ(wb.cell("A35").text, wb.cell("A1").text);
    for (int c = 6; c <= 20; ++c) EXPECT_EQ(wb.cell(39, c).number, wb.cell(5, c).number) << c;
    EXPECT_EQ(wb.cell("T39").text, wb.cell("T5").text);
    EXPECT_EQ(wb.cell("A6").kind, CellKind::Empty);
}

// A line longer than 1000 spans exports like any other: a line of many equal spans has the
// line rows of one of them.
TEST_F(ExportDemo, LineOfMoreThan1000Spans) {
    model::TyLine one = line();
    one.SpanCount = 1;
    one.Spans.resize(2);
    model::TyLine many = one;
    many.SpanCount = 1001;
    many.Spans.resize(1002, one.Spans[1]);
    const auto oneFile = dir.path / "one.xlsx", manyFile = dir.path / "many.xlsx";
    ASSERT_TRUE(app::exportLine(one, ctx, settings, oneFile).written);
    ExportResult r = app::exportLine(many, ctx, settings, manyFile);
    ASSERT_TRUE(r.written) << ::testing::PrintToString(texts(r));
    Workbook a = Workbook::open(oneFile), b = Workbook::open(manyFile);
    for (int row : {5, 6})
        for (int c = 6; c <= 19; ++c) EXPECT_EQ(a.cell(row, c).number, b.cell(row, c).number) << row << " " << c;
}

TEST_F(ExportDemo, LineWithoutSpans) {
    line().SpanCount = 0;
    line().Spans.resize(1);
    ExportResult r = app::exportLine(line(), ctx, settings, target());
    EXPECT_FALSE(r.written);
    EXPECT_EQ(texts(r), std::vector<std::string>{"Создайте пролёт"});
}
