// What a printed report says it belongs to: the heading of each report and the one line of
// the spans a line report finds in breach.
#include <gtest/gtest.h>

#include <map>

#include "app/calculations.h"
#include "app/report_heading.h"
#include "app/session.h"
#include "built_files.h"
#include "test_util.h"

namespace {

// The demo network with the shipped catalogues, line 1 and span 4 current.
struct Demo {
    // The session gets the one temporary folder for both of its paths. `data` must stay declared
    // before `s`: members are built in declaration order, and `s` reads `data.path`.
    testutil::TempDir data;
    app::Session s{data.path, data.path};
    Demo() {
        testutil::copyCatalogues(data.path);
        s.loadCatalogues();
        s.open(testutil::demoFile());
        s.setCurrentLine(1);
        s.setCurrentSpan(4);
    }
};

// A fixed stamp lets the date and author fields of every heading be compared exactly.
const app::Stamp kStamp{"14.07.2025 10:31", "dispatcher"};

// Collapses the heading's fields into a label-to-value map, so a repeated label keeps its last
// value. A missing label makes `at()` throw, which fails the test.
std::map<std::string, std::string> fieldsOf(const app::ReportHeading& h) {
    std::map<std::string, std::string> out;
    for (const auto& f : h.fields) out[f.label] = f.value;
    return out;
}

// A line of n spans named 41 - 42, 42 - 43, … with the given rows.
model::TyLine lineOf(int n) {
    // Spans are indexed from 1 and slot 0 is left unused, hence `n + 1` slots. For n = 3 the spans
    // are named 41 - 42, 42 - 43 and 43 - 44.
    model::TyLine l;
    l.SpanCount = n;
    l.Spans.resize(std::size_t(n) + 1);
    for (int k = 1; k <= n; ++k) {
        l.Spans[std::size_t(k)].Nop1 = std::to_string(40 + k);
        l.Spans[std::size_t(k)].Nop2 = std::to_string(41 + k);
    }
    return l;
}

// Marks a row red when any break flag is set or its stress is undetermined, so each row's colour
// agrees with its reasons.
engine::LineRow row(int span, int obstacle, engine::LineRow::Breaks b, bool determined = true) {
    engine::LineRow r;
    r.span = span;
    r.obstacle = obstacle;
    r.breaks = b;
    r.stressDetermined = determined;
    r.red = b.ground || b.obstacle || b.heating || b.stress || b.tension || !determined;
    return r;
}

}  // namespace

TEST(ReportHeading, SaysWhatTheReportBelongsTo) {
    Demo d;
    // The two-point method is what makes the initial conditions read "по двум замерам".
    d.s.twoPointMethod = true;
    const auto h = app::spanReportHeading(d.s, kStamp);
    const auto f = fieldsOf(h);
    const model::TySpan& span = d.s.set.line(1).Spans[4];
    EXPECT_EQ(h.title, "Расчет режима пролета");
    // `rfind` from position 0 returns 0 only when the program name starts with "КСР ".
    EXPECT_EQ(f.at("Программа").rfind("КСР ", 0), 0u);
    EXPECT_EQ(f.at("Файл"), testutil::demoFile().string());
    EXPECT_EQ(f.at("ВЛ"), "110 кВ ПС Северная-ПС Заречная (линия 1)");
    EXPECT_EQ(f.at("Пролет"), app::spanName(span));
    EXPECT_EQ(f.at("Правила"), "ПУЭ 7");
    EXPECT_EQ(f.at("Длительно допустимая температура провода"), "70 °С");
    EXPECT_EQ(f.at("Начальные условия"), "по двум замерам");
    EXPECT_EQ(f.at("Расчетные условия"), "tв 25 °С, ветер 1 м/с под углом 90°, ясно, ток 450 А");
    EXPECT_EQ(f.at("Дата и время расчета"), kStamp.when);
    EXPECT_EQ(f.at("Расчет выполнил"), kStamp.who);
    EXPECT_EQ(h.footer, testutil::demoFile().filename().string() + " — ВЛ 110 кВ ПС Северная-ПС Заречная, пролет " +
                            app::spanName(span));
    EXPECT_EQ(h.chartTitle, "ВЛ 110 кВ ПС Северная-ПС Заречная, пролет " + app::spanName(span) +
                                ": tв 25 °С, ветер 1 м/с, ток 450 А");

    // The series names its grid from the span's own values; all lines name no line.
    d.s.setRulesEdition(6);
    // The settings give 3 temperatures from the span's 25 °С in steps of 10, 2 winds from 1 m/s in
    // steps of 0.5, and 1 current from 450 A in steps of 0, as the expected grid text spells out.
    const auto series = fieldsOf(app::seriesHeading(d.s, {3, 2, 1, 10, 0.5f, 0}, kStamp));
    EXPECT_EQ(series.at("Сетка серии"),
              "tв: 3 от 25 шагом 10 °С; ветер: 2 от 1 шагом 0.5 м/с; ток: 1 от 450 шагом 0 А");
    EXPECT_EQ(series.at("Правила"), "ПУЭ 6");
    const auto all = app::tempReportHeading(d.s, true, kStamp);
    // The all-lines heading counts the lines of the file instead of naming one.
    EXPECT_EQ(fieldsOf(all).at("ВЛ"), "все линии файла (" + std::to_string(d.s.set.LineCount) + ")");
    EXPECT_EQ(all.footer, testutil::demoFile().filename().string() + " — все ВЛ");

    // Spans with other design conditions: the table holds them.
    const auto line = fieldsOf(app::lineReportHeading(d.s, {}, kStamp));
    EXPECT_EQ(line.at("Пролетов"), "12");
    EXPECT_EQ(line.at("Расчетные условия"), "tв 25 °С, ветер 1 м/с под углом 90°, ясно, ток 450 А");
    // Giving span 3 a current of 300 makes the spans' conditions differ, so the heading sends the
    // reader to the table.
    d.s.editSpan("test", 1, 3, [](model::TySpan& s) { s.Iv = 300; });
    EXPECT_EQ(fieldsOf(app::lineReportHeading(d.s, {}, kStamp)).at("Расчетные условия"),
              "свои у каждого пролета (в таблице)");
}

TEST(ReportHeading, ViolationsNameEachSpanOnceWithItsReasons) {
    using B = engine::LineRow::Breaks;
    // Designated initializers leave every other break flag false.
    const B ground{.ground = true}, none{};
    struct Case {
        const char* what;
        int spans;
        std::vector<engine::LineRow> rows;
        std::string expected;
    } cases[] = {
        {"no red row", 3, {row(1, 1, none), row(2, 1, none)}, ""},
        {"two spans by the ground",
         8,
         {row(4, 1, ground), row(5, 1, none), row(7, 1, ground)},
         "Нарушения: пролёты 44 - 45 (габарит), 47 - 48 (габарит)"},
        {"one span, reasons of two rows once each",
         3,
         {row(2, 1, {.obstacle = true, .tension = true}), row(2, 2, {.obstacle = true, .heating = true})},
         "Нарушения: пролёт 42 - 43 (габарит до препятствия, тяжение, нагрев)"},
        {"a stress that could not be determined",
         2,
         {row(1, 1, none, false)},
         "Нарушения: пролёт 41 - 42 (напряжение не определено)"},
    };
    // Each case gets a report holding only its rows. Rows that are not red name nothing, and an
    // empty summary stands for no breach. One span is written "пролёт" and more are written
    // "пролёты".
    for (const auto& c : cases) {
        engine::LineReport r;
        r.rows = c.rows;
        EXPECT_EQ(app::violationsSummary(lineOf(c.spans), r), c.expected) << c.what;
    }

    // A long list names the first spans and counts the rest.
    engine::LineReport many;
    // Thirty spans, each breached by stress.
    for (int k = 1; k <= 30; ++k) many.rows.push_back(row(k, 1, {.stress = true}));
    const std::string text = app::violationsSummary(lineOf(30), many);
    // The text must start by naming the first spans in order.
    EXPECT_EQ(text.rfind("Нарушения: пролёты 41 - 42 (напряжение), 42 - 43 (напряжение), ", 0), 0u) << text;
    // Span 12 (52 - 53) is the last one named. The other 30 − 12 = 18 spans are only counted.
    EXPECT_NE(text.find("52 - 53 (напряжение) и ещё 18"), std::string::npos) << text;
}
