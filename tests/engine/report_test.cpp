// Report layouts on small spans whose outcome is clear from their data.
#include <gtest/gtest.h>

#include <atomic>

#include "app/flows.h"
#include "engine/line_report.h"
#include "engine/span_report.h"
#include "fixtures.h"

using namespace engine;

namespace {

using fixtures::Env;

// Scans every report line for the text as a substring, not a whole line, and stops at the first
// hit; an empty report gives false.
bool has(const Report& r, const std::string& text) {
    for (const auto& l : r.lines)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

// Same scan as has, but returns the first matching line so a test can read its colour. The pointer
// points into r.lines and is valid only while that report lives. Callers that dereference it
// without a check rely on the text being present.
const ReportLine* find(const Report& r, const std::string& text) {
    for (const auto& l : r.lines)
        if (l.text.find(text) != std::string::npos) return &l;
    return nullptr;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). The Cyrillic headers take
// two bytes per letter, so byte length is not column width: "Пролет" is 12 bytes but 6 characters.
std::size_t chars(const std::string& s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

TEST(SpanReport, SpanWithoutObstaclesHasOneNarrowSection) {
    Env e;
    auto s = fixtures::span300();
    s.PrepCount = 0;
    // With PrepCount at 0, the data in slot 1 must not give a second section: the report reads
    // obstacles only up to PrepCount.
    s.Prep[1] = {50, 3, 0, 0, 0, 9};  // left over from a deleted obstacle: ignored
    // A copy taken before the call lets the test prove that spanRegimeReport leaves the span it is
    // given unchanged.
    const auto before = s;
    auto rep = spanRegimeReport(e.line, s, e.ctx);
    EXPECT_EQ(s, before);
    ASSERT_EQ(rep.sections.size(), 1u);
    EXPECT_FALSE(rep.sections[0].hasObstacle);
    EXPECT_EQ(rep.report.lines[0].text, "Препятствие № 1");
    EXPECT_EQ(rep.report.lines[2].text, "       для ВЛ 110 кВ ПС А-ПС Б");
    EXPECT_EQ(rep.report.lines[3].text, "       Пролет 12 - 13");
    EXPECT_FALSE(has(rep.report, "Ток линии"));
    EXPECT_FALSE(has(rep.report, "Габарит до препятствия"));
    EXPECT_FALSE(has(rep.report, "Стенка гололеда"));
    // Only table rows and rules, which start with " |" or " -", are measured; headings and verdict
    // lines have their own widths.
    for (const auto& l : rep.report.lines) {
        if (l.text.rfind(" |", 0) == 0 || l.text.rfind(" -", 0) == 0) {
            EXPECT_EQ(chars(l.text), 72u) << l.text;
        }
    }
    EXPECT_TRUE(rep.permitted());
    // The verdict sits on the second-to-last line, so the check indexes from the end rather than
    // searching.
    EXPECT_EQ(rep.report.lines[rep.report.lines.size() - 2].text, kVerdictYes);
    EXPECT_EQ(rep.report.lines[rep.report.lines.size() - 2].colour, Colour::Blue);
}

TEST(SpanReport, ObstaclesTwoConductorsAndIce) {
    Env e;
    auto s = fixtures::span300();
    // Two conductors at 800 A line current: the per-conductor row below must show 400, the line
    // current divided by Mpr.
    s.Mpr = 2;
    s.Iv = 800;
    auto rep = spanRegimeReport(e.line, s, e.ctx);
    ASSERT_EQ(rep.sections.size(), 2u);
    EXPECT_TRUE(has(rep.report, " |Ток линии    , A |           800 |"));
    EXPECT_TRUE(has(rep.report, "|  До земли |До пересеч.|"));
    const auto* row = find(rep.report, " |Ток в проводе, A |           400 |");
    ASSERT_NE(row, nullptr);
    s.Bgv = 1.2f;
    s.Gamma = 0.9f;
    auto iced = spanRegimeReport(e.line, s, e.ctx);
    EXPECT_TRUE(has(iced.report, "   Стенка гололеда, см       -   1.20"));
    EXPECT_TRUE(has(iced.report, "   Плотность гололеда, г/см3 -   0.90"));
    EXPECT_EQ(iced.sections[0].Ig, 0);  // no search with ice
    EXPECT_FALSE(iced.permitted());
}

TEST(SpanReport, ViolationsAndTheirCounter) {
    Env e;
    auto s = fixtures::span300();
    s.PrepCount = 0;
    s.Hpr1 = s.Hpr2 = 9;  // sags below the permissible 6 m over unpopulated land
    auto low = spanRegimeReport(e.line, s, e.ctx);
    EXPECT_FALSE(low.permitted());
    EXPECT_EQ(find(low.report, " |Мин. габарит до земли, м   |")->colour, Colour::Red);
    EXPECT_EQ(find(low.report, " |Ток в проводе, A |")->colour, Colour::Red);  // Ig is 0
    EXPECT_EQ(low.report.lines[low.report.lines.size() - 2].text, kVerdictNo);

    // High supports, but a design current that heats the conductor past its maximum.
    s.Hpr1 = s.Hpr2 = 40;
    s.Iv = 1400;
    auto hot = spanRegimeReport(e.line, s, e.ctx);
    ASSERT_GT(hot.sections[0].Tc, 90);
    EXPECT_EQ(find(hot.report, " |Ток в проводе, A |")->colour, Colour::Red);
    EXPECT_EQ(find(hot.report, " |Мин. габарит до земли, м   |")->colour, Colour::Black);
    EXPECT_EQ(hot.violations, 1);
    EXPECT_TRUE(has(hot.report, "    > max  |"));  // the clearance would allow more than 90 °C
}

TEST(SpanReport, TwoPointMethodNeedsTheFirstHeight) {
    Env e;
    // No measurement points are set in the fixture span, so the two-point method stops with a
    // message instead of a report.
    e.ctx.twoPointMethod = true;
    auto rep = spanRegimeReport(e.line, fixtures::span300(), e.ctx);
    EXPECT_EQ(rep.message, std::string(kEnterMeasurement));
}

TEST(LineReport, OneSpanLineAndTotals) {
    Env e;
    auto rep = lineResultsReport(e.line, e.ctx, {}, 1);
    ASSERT_EQ(rep.rows.size(), 2u);  // two obstacles
    std::vector<std::string> text;
    for (const auto& l : rep.report.lines) text.push_back(l.text);
    const std::string closing =
        " |--------------------------------------------------------------------------------------------------------------------------------------------------|";
    // The closing rule is checked against 149 characters first, so the row-width loop below has a
    // known reference.
    EXPECT_EQ(chars(closing), 149u);
    EXPECT_EQ(text[8], closing);  // the last span's rows are each followed by the closing line
    EXPECT_EQ(text[10], closing);
    for (int i = 2; i <= 10; ++i) EXPECT_EQ(chars(text[std::size_t(i)]), 149u) << text[std::size_t(i)];
    EXPECT_EQ(text[7].substr(0, 29), " |    12-   13|      1      |");
    EXPECT_EQ(text[11], "");
    EXPECT_EQ(text[13], " в пролете 12 - 13");
    EXPECT_EQ(text[14].rfind(" Длит. допустимый ток, А       - ", 0), 0u);
    EXPECT_EQ(text[15].rfind(" Допустимый ток по габариту, А - ", 0), 0u);  // no span line after the Idd total
    // The line's clearance-limited total can be no higher than the current allowed by the first
    // obstacle row.
    EXPECT_LE(rep.totals.minClearanceCurrent, rep.rows[0].Ip);
}

TEST(LineReport, RedRowsSayWhy) {
    Env e;
    // A span low over the ground, one heated past its maximum, one within every limit.
    model::TyLine line = e.line;
    // Spans are indexed from 1, so three spans need a vector of four; slot 0 is left as copied.
    line.SpanCount = 3;
    line.Spans.resize(4);
    auto low = fixtures::span300();
    low.PrepCount = 0;
    low.Hpr1 = low.Hpr2 = 9;
    auto hot = fixtures::span300();
    hot.Hpr1 = hot.Hpr2 = 40;
    hot.Iv = 1400;
    auto fine = fixtures::span300();
    fine.Hpr1 = fine.Hpr2 = 40;
    line.Spans[1] = low;
    line.Spans[2] = hot;
    line.Spans[3] = fine;
    const auto rep = lineResultsReport(line, e.ctx, {}, 1);
    // A row is red exactly when some break flag is set or its stress could not be determined.
    // Ground breaks belong only to span 1 and heating breaks only to span 2.
    for (const auto& r : rep.rows) {
        const auto& b = r.breaks;
        EXPECT_EQ(r.red, b.ground || b.obstacle || b.heating || b.stress || b.tension || !r.stressDetermined)
            << "span " << r.span << ", obstacle " << r.obstacle;
        EXPECT_EQ(b.ground, r.span == 1) << "span " << r.span;
        EXPECT_EQ(b.heating, r.span == 2) << "span " << r.span;
        EXPECT_FALSE(b.stress || b.tension);
    }
}

// A slack span of aluminium conductor under heavy ice, where the state equation gives no
// positive stress: the values of that state are missing, not zero, in both tables.
TEST(LineReport, AStateWithoutPositiveStressIsPrintedAsMissing) {
    Env e;
    auto s = fixtures::span300();
    s.Pr = {"А", 95, 0, 1.25f, 0, 0.3065f, 0.00403f, 257, 0, 90};
    s.Lpr = 270;
    s.H1 = 300;
    s.H2 = 296;
    s.Hpr1 = 18;
    s.Hpr2 = 18;
    s.Si = 0.2f;
    s.Tvv = 29;
    s.Vv = 1;
    // Iced state at the design air temperature.
    s.Bgv = 7;  // iced: every state of the span is at the design air temperature
    s.PrepCount = 1;
    s.Prep[1] = {};
    s.Prep[1].Lprep = 30;
    s.Prep[1].Hprep = 5;
    model::TyLine line = e.line;
    // Two copies: slot 0 is unused and slot 1 is the only span, matching SpanCount = 1.
    line.Spans.assign(2, s);
    line.SpanCount = 1;
    const engine::SpanCalc calc(s, engine::designWeather(s));
    // Precondition of the test: at the design air temperature this span has no catenary. Without
    // it, the missing cells below would prove nothing.
    ASSERT_FALSE(calc.catenaryAt(s.Tvv));

    const auto rep = lineResultsReport(line, e.ctx, {}, 1);
    ASSERT_EQ(rep.rows.size(), 1u);
    // The stored stress is found while the heated state is not. The row is red for that state,
    // even though stressDetermined holds.
    ASSERT_TRUE(rep.rows[0].stressDetermined);
    const auto* row = find(rep.report, "   12-   13|");
    ASSERT_TRUE(row);
    // The obstacle clearance at the end of the heating curve, where the state is missing.
    EXPECT_FALSE(rep.rows[0].heatedDetermined);
    EXPECT_NE(row->text.find("  |    - |  "), std::string::npos) << row->text;
    EXPECT_EQ(row->colour, Colour::Red);

    std::vector<TempRow> rows;
    const auto temp = permissibleTempReport(line, e.ctx, &rows);
    const auto* trow = find(temp, "   12-   13|");
    ASSERT_TRUE(trow);
    EXPECT_NE(trow->text.find("|      - |      - |"), std::string::npos) << trow->text;
}

TEST(LineReport, ThreadsDoNotChangeTheText) {
    Env e;
    model::TyLine line = e.line;
    // Nine spans from 215 m (k = 1) to 335 m (k = 9), so each row differs and a reordering by
    // threads would show.
    line.SpanCount = 9;
    line.Spans.resize(10);
    for (int k = 1; k <= 9; ++k) {
        auto s = fixtures::span300();
        s.Lpr = float(200 + 15 * k);
        // k % 4 gives sky codes 1, 2, 3, 0 in turn, and k = 5 takes 7. That row reuses span 4's
        // sky text, which only comes out right if rows are joined in span order.
        s.Tzv = k == 5 ? 7 : k % 4;  // 7: the row keeps the previous sky text
        // Obstacle counts cycle 1, 2, 0, so spans yield different numbers of rows.
        s.PrepCount = k % 3;
        s.Nop1 = std::to_string(k);
        line.Spans[std::size_t(k)] = s;
    }
    auto one = lineResultsReport(line, e.ctx, {}, 1);
    auto many = lineResultsReport(line, e.ctx, {}, 4);
    // One worker and four workers must produce byte-identical text.
    EXPECT_EQ(one.report.text(), many.report.text());
    EXPECT_NE(one.report.text().find("|пасм. |"), std::string::npos);
}

TEST(LineReport, ProgressAndCancel) {
    Env e;
    model::TyLine line = e.line;
    line.SpanCount = 6;
    line.Spans.assign(7, fixtures::span300());
    // setProgress records each done value. cancelled turns true once more than cancelAfter values
    // were recorded: with cancelAfter = 2, after the third call.
    struct P : Progress {
        std::vector<int> seen;
        int cancelAfter = 1000;
        void setProgress(int done, int) override { seen.push_back(done); }
        bool cancelled() override { return int(seen.size()) > cancelAfter; }
    } p;
    auto rep = lineResultsReport(line, e.ctx, {}, 1, &p);
    EXPECT_FALSE(rep.cancelled);
    // One report per span from 0 to 6 of 6, then a trailing 0 that resets the bar.
    EXPECT_EQ(p.seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 0}));
    P stop;
    stop.cancelAfter = 2;
    auto cut = lineResultsReport(line, e.ctx, {}, 1, &stop);
    EXPECT_TRUE(cut.cancelled);
    // A cancelled report keeps no partial rows.
    EXPECT_TRUE(cut.rows.empty());
}

TEST(PermissibleTempReport, Layout) {
    Env e;
    auto r = permissibleTempReport(e.line, e.ctx);
    // A title line and seven table lines; every table line is 62 characters wide.
    ASSERT_EQ(r.lines.size(), 8u);
    EXPECT_EQ(r.lines[0].text, "            ВЛ 110 кВ ПС А-ПС Б");
    for (std::size_t i = 1; i < r.lines.size(); ++i) EXPECT_EQ(chars(r.lines[i].text), 62u) << r.lines[i].text;
    EXPECT_EQ(r.lines[6].text.substr(0, 14), "|    12-   13|");
}

TEST(Flows, SpanChecksInOrder) {
    Env e;
    struct Case {
        const char* name;
        std::function<void(model::TySpan&)> change;
        bool answer;
        std::string message;
    };
    const std::string mid =
        "Невозможно рассчитать напряжение в проводе, проверьте данные замера в середине пролёта № 12 - 13";
    const Case cases[] = {
        {"no sea level at mid-span",
         [](auto& s) {
             s.UseSea = 1;
             s.HseaMid = 0;
         },
         true, app::kNoMidSpanSeaLevel},
        {"obstacle without sea level",
         [](auto& s) {
             s.UseSea = 1;
             s.Prep[2].HseaPrep = 0;
         },
         true, std::string(app::kNoObstacleSeaLevel) + "2"},
        {"no breaking force, answered No", [](auto& s) { s.Frz = 0; }, false, ""},
        {"measurement above the supports", [](auto& s) { s.Zam[1].Hmid = 30; }, true, mid},
        // A hill at mid-span 5 m above the tower bases: 20 m over it is above the chord.
        {"clearance above the chord",
         [](auto& s) {
             s.Zam[1].Hmid = 20;
             s.Zem[1] = {125, 150};
         },
         true, app::kNegativeStress},
    };
    // Every case starts from a span whose mid-span measurement passes (Hmid 14), so only the
    // change under test can stop the calculation.
    for (const auto& c : cases) {
        auto s = fixtures::span300();
        s.Zam[1].Hmid = 14;
        c.change(s);
        std::vector<std::string> asked;
        // The callback records each question and answers with the case's answer.
        auto res = app::spanCalculation(e.line, s, e.ctx, [&](const std::string& q) {
            asked.push_back(q);
            return c.answer;
        });
        EXPECT_TRUE(res.stopped) << c.name;
        EXPECT_FALSE(res.report.has_value()) << c.name;
        if (c.message.empty()) {
            EXPECT_TRUE(res.messages.empty()) << c.name;
        } else {
            ASSERT_FALSE(res.messages.empty()) << c.name;
            EXPECT_EQ(res.messages.back().text, c.message) << c.name;
        }
        // Only the missing breaking force asks a question. The cases answered Yes stop on a
        // message before any question is asked.
        EXPECT_EQ(asked.size(), c.answer ? 0u : 1u) << c.name;
    }
    // Answered Yes, the calculation goes on and stores the recomputed stress.
    auto s = fixtures::span300();
    s.Zam[1].Hmid = 14;
    s.Frz = 0;
    // With Yes to the breaking-force question, the report is built and the span is written back:
    // Si no longer holds the fixture's 8 and Tv is 25.
    auto res = app::spanCalculation(e.line, s, e.ctx, [](const std::string&) { return true; });
    EXPECT_TRUE(res.report.has_value());
    EXPECT_NE(s.Si, 8.0f);
    EXPECT_EQ(s.Tv, 25);
}

TEST(Flows, LineChecksNameTheSpan) {
    Env e;
    model::TyLine line = e.line;
    line.SpanCount = 2;
    line.Spans.assign(3, fixtures::span300());
    // Both spans get a passing measurement, so the only failure left is span 2's missing sea
    // level.
    line.Spans[1].Zam[1].Hmid = line.Spans[2].Zam[1].Hmid = 14;
    line.Spans[2].Nop1 = "20";
    line.Spans[2].Nop2 = "21";
    line.Spans[2].UseSea = 1;
    line.Spans[2].HseaMid = 0;
    auto res = app::lineCalculation(line, e.ctx, {});
    EXPECT_EQ(res.messages.back().text, "не задан уровень моря в пролёте 20 - 21 по замеру в середине пролёта");
    line.Spans[2].HseaMid = 120;
    line.Spans[1].Frz = line.Spans[2].Frz = 0;
    std::vector<std::string> asked;
    res = app::lineCalculation(line, e.ctx, [&](const std::string& q) {
        asked.push_back(q);
        // The first span's question is answered Yes and the second's No. The run stops there, and
        // the question names span 20 - 21.
        return asked.size() < 2;  // Yes for the first, No for the second
    });
    EXPECT_TRUE(res.stopped);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], std::string(app::kNoBreakingForceQuestion) + "(пролёт 20 - 21)");
    // A measurement the engine cannot use: no report, profiles as they were.
    line.Spans[1].Frz = line.Spans[2].Frz = 75050;
    line.Spans[2].Zem[1] = {119, 40};
    // A copy of span 2's profile taken before the runs. Neither a failed nor a successful
    // calculation may change it once the updates are applied.
    const auto profile = line.Spans[2].Zem;
    line.Spans[1].Zam[1].Hmid = 30;
    res = app::lineCalculation(line, e.ctx, {});
    EXPECT_FALSE(res.report.has_value());
    model::applySpanUpdates(line.Spans, res.updated);
    EXPECT_EQ(line.Spans[2].Zem, profile);
    line.Spans[1].Zam[1].Hmid = 14;
    res = app::lineCalculation(line, e.ctx, {});
    ASSERT_TRUE(res.report.has_value());
    // Two spans with two obstacles each give four rows.
    EXPECT_EQ(res.report->rows.size(), 4u);
    model::applySpanUpdates(line.Spans, res.updated);
    EXPECT_EQ(line.Spans[2].Zem, profile);
}
