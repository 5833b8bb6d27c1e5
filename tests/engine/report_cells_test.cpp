// A report never shows "inf", "nan" or a number wider than its column.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/error.h"
#include "engine/line_report.h"
#include "engine/report.h"
#include "engine/span_report.h"
#include "fixtures.h"

using namespace engine;

TEST(ReportCells, ANumberTooWideFillsItsCellAndANonFiniteOneIsAnError) {
    EXPECT_EQ(cells("|%6.0f|%6.2f|", {1234.4, 3.14159}), "|  1234|  3.14|");
    EXPECT_EQ(cells("|%6.0f|%6.2f|", {1234567.0, -1000.0}), "|######|######|");
    EXPECT_EQ(cells("|%7u|", {1e30}), "|#######|");
    EXPECT_EQ(cells("|%5s|", {"длинный текст"}), "|длинный текст|");  // texts are not numbers
    EXPECT_THROW(cells("|%6.0f|", {std::nan("")}), EngineError);
    EXPECT_THROW(cells("|%6.0f|", {-INFINITY}), EngineError);
}

TEST(ReportCells, TheLastGuardFindsWhatAFormatterLetThrough) {
    auto report = [](std::vector<std::string> lines) {
        Report r;
        for (auto& l : lines) r.add(std::move(l));
        return r;
    };
    const std::string rule = "----------------------";
    EXPECT_FALSE(reportCellProblem(report({rule, "|  Tв  |  I   |", "|  25.0|   300|", "|  30.0|   400|", rule})));
    EXPECT_TRUE(reportCellProblem(report({rule, "|  25.0|   nan|", rule})));
    EXPECT_TRUE(reportCellProblem(report({rule, "|  -inf|   300|", rule})));
    EXPECT_TRUE(reportCellProblem(report({rule, "|  25.0|   300|", "|  30.0|1000000000|", rule})));
    // One row alone is measured against the rule above its table.
    EXPECT_TRUE(reportCellProblem(report({"------", "|  30.0|1000000000|"})));
    // A name that happens to read "nan" is no cell of numbers.
    EXPECT_FALSE(reportCellProblem(report({"       Пролет nan - inf"})));
}

TEST(ReportCells, ASagPastTheColumnsShowsAsHashesInTheTables) {
    fixtures::Env e;
    auto& s = e.line.Spans[1];
    s.Lpr = 2000;  // at 0.5 kG/mm² the conductor hangs kilometres below the ground
    s.Si = 0.5f;
    auto rep = lineResultsReport(e.line, e.ctx, {}, 1);
    EXPECT_FALSE(reportCellProblem(rep.report));
    EXPECT_NE(rep.report.lines[7].text.find("|######|  ######  |######|"), std::string::npos)
        << rep.report.lines[7].text;
    EXPECT_TRUE(rep.rows[0].red);
    const auto temp = permissibleTempReport(e.line, e.ctx, nullptr, 1);
    EXPECT_FALSE(reportCellProblem(temp));
    EXPECT_NE(temp.lines[6].text.find("|########|########|"), std::string::npos) << temp.lines[6].text;
}
