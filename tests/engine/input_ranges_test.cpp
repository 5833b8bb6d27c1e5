// The values the calculations can use: each field they read is checked with its unit and
// range; what the rules handle on purpose is left to them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "engine/input_ranges.h"
#include "fixtures.h"

using namespace engine;

namespace {

std::vector<std::string> fields(const model::TySpan& s, unsigned groups) {
    std::vector<std::string> out;
    for (const auto& p : spanInputProblems(s, groups)) out.push_back(p.field);
    return out;
}

}  // namespace

TEST(InputRanges, ARealSpanHasNoProblem) { EXPECT_TRUE(spanInputProblems(fixtures::span300(), kAllInputs).empty()); }

TEST(InputRanges, EachFieldIsRefusedWithItsNameAndUnit) {
    struct Case {
        std::function<void(model::TySpan&)> set;
        const char* field;
        const char* text;  // part of the message
    };
    const Case cases[] = {
        {[](auto& s) { s.Lpr = 0; }, "Lpr", "длина пролёта Lpr = 0 м, допустимо 0 < Lpr ≤ 5000 м"},
        {[](auto& s) { s.Lpr = 1e30f; }, "Lpr", "Lpr = 1e+30 м"},
        {[](auto& s) { s.Lpr = std::nanf(""); }, "Lpr", "длина пролёта Lpr — не число"},
        {[](auto& s) { s.Si = 1e13f; }, "Si", "допустимо Si ≤ 1000 кГ/мм²"},
        {[](auto& s) { s.Pr.D = 1e30f; }, "Pr.D", "диаметр провода Pr.D = 1e+30 см, допустимо 0 < Pr.D ≤ 20 см"},
        {[](auto& s) { s.Vv = 1e9f; }, "Vv", "скорость ветра Vv = 1e+09 м/с"},
        {[](auto& s) { s.Tvv = INFINITY; }, "Tvv", "Tvv — бесконечность"},
        {[](auto& s) { s.Iv = -1; }, "Iv", "допустимо 0 ≤ Iv ≤ 100000 А"},
        {[](auto& s) { s.Mpr = 0; }, "Mpr", "Mpr = 0, допустимо 1 ≤ Mpr ≤ 20"},
        {[](auto& s) { s.Hpr1 = -20000; }, "Hpr1", "высота подвеса на опоре 1"},
        {[](auto& s) { s.Fi = 91; }, "Fi", "Fi = 91 °"},
        {[](auto& s) { s.TM = 4; }, "TM", "тип местности"},
        {[](auto& s) { s.Pr.R20 = 0; }, "Pr.R20", "Ом/км"},
        {[](auto& s) { s.Frz = -5; }, "Frz", "разрывное усилие провода Frz = -5 Н"},
        {[](auto& s) { s.Prep[2].Hprep = 1e5f; }, "Prep[2].Hprep", "высота препятствия Prep[2].Hprep"},
        {[](auto& s) { s.Prep[1].TPrp = 13; }, "Prep[1].TPrp", "тип препятствия"},
        {[](auto& s) {
             s.Zem[1] = {5, 6000};
         },
         "Zem[1].X", "расстояние до точки профиля"},
        {[](auto& s) { s.Zam[1].Ta = 400; }, "Zam[1].Ta", "температура воздуха при замере"},
        {[](auto& s) { s.Zam[1].DateTime = 1e300; }, "Zam[1].DateTime", "дата замера"},
        {[](auto& s) {
             s.Zam[3].DateTime = 46219;
             s.Zam[3].I = -3;
         },
         "Zam[3].I", "ток при замере"},
        {[](auto& s) {
             s.ZamL[2] = 120;
             s.ZamGab[2] = std::nanf("");
         },
         "ZamGab[2]", "габарит в точке замера ZamGab[2] — не число"},
        {[](auto& s) { s.Pr.SAlNom = s.Pr.SStNom = 0; }, "Pr.SAlNom", "сечение провода SAlNom + SStNom = 0"},
        {[](auto& s) { s.Pr.MAl = s.Pr.MSt = 0; }, "Pr.MAl", "масса провода MAl + MSt = 0"},
    };
    for (const Case& c : cases) {
        auto s = fixtures::span300();
        c.set(s);
        const auto problems = spanInputProblems(s, kAllInputs);
        ASSERT_EQ(problems.size(), 1u) << c.field;
        EXPECT_EQ(problems[0].field, c.field);
        EXPECT_NE(problems[0].text.find(c.text), std::string::npos) << problems[0].text;
    }
}

TEST(InputRanges, WhatTheRulesHandleOnPurposeIsNotRefused) {
    auto s = fixtures::span300();
    s.Frz = 0;                // the calculation asks whether to go on without a breaking force
    s.Si = -3;                // "напряжение отрицательное": the reports say so
    s.Tzv = 7;                // no sun; the line table keeps the previous sky text
    s.RegG = 0;               // no calculation reads the ice region
    s.Zam[4].Ta = 1e30f;      // slot 4 is not in use (no date)
    s.Zem[5] = {1e30f, 0};    // neither is a profile point at distance 0
    s.Prep[3].Hprep = 1e30f;  // nor an obstacle past PrepCount
    s.ZamL[1] = 0;            // nor a measurement point at the support
    s.ZamGab[1] = 1e30f;
    s.UseSea = 0;
    s.Prep[1].HseaPrep = 1e30f;  // heights above sea level are not in use
    EXPECT_TRUE(spanInputProblems(s, kAllInputs).empty());
}

TEST(InputRanges, EachCalculationAsksOnlyForWhatItReads) {
    auto s = fixtures::span300();
    s.Si = 1e13f;       // the stored state: a report from it would use it
    s.Zam[1].Vw = 500;  // a measurement: a recomputed state would use it
    s.Lpr = 0;          // the geometry: every span calculation uses it
    s.Tvv = 1000;       // the design weather: every calculation uses it
    EXPECT_EQ(fields(s, kHeatInputs), (std::vector<std::string>{"Tvv"}));
    EXPECT_EQ(fields(s, kRecomputingInputs), (std::vector<std::string>{"Tvv", "Lpr", "Zam[1].Vw"}));
    EXPECT_EQ(fields(s, kStoredStateReportInputs), (std::vector<std::string>{"Tvv", "Lpr", "Si"}));
}

TEST(InputRanges, TheTableGivesEveryFieldAUnitOrACountAndARange) {
    std::set<std::string> names;
    for (const auto& r : kFieldRanges) {
        EXPECT_TRUE(names.insert(r.field).second) << r.field;
        EXPECT_LT(r.lo, r.hi) << r.field;
        EXPECT_TRUE(std::isfinite(r.hi)) << r.field;
        EXPECT_NE(std::string(r.what), "") << r.field;
    }
    // The fields the hangs came through are all in it.
    for (const char* f : {"Si", "Lpr", "Pr.D", "Vv", "Iv", "Tvv", "Mpr"}) EXPECT_TRUE(names.count(f)) << f;
}

TEST(InputRanges, MessagesNameTheSpan) {
    auto line = fixtures::line110();
    line.Spans[1].Iv = 1e6f;
    const auto msgs = lineInputProblems(line, 3, kAllInputs);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].rfind("Пролёт 12 - 13 (ВЛ 3, пролёт 1): ток линии Iv = 1e+06 А", 0), 0u) << msgs[0];
}
