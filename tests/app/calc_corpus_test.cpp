// The inputs the fuzzer of the calculations found hanging, kept in fuzz/corpus/calc: every
// calculation on them now ends (the test's time limit would catch one that does not), with
// a report or the engine's error, and no report shows a number it must not.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/calc_driver.h"
#include "model/files.h"

namespace fs = std::filesystem;

TEST(CalcCorpus, EveryCalculationOnTheFoundInputsEnds) {
    const fs::path dir = fs::path(KSR_SOURCE_DIR) / "fuzz" / "corpus" / "calc";
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const auto bytes = model::readWholeFile(e.path());
        fuzzcalc::Outcome out;
        ASSERT_TRUE(fuzzcalc::runAll(bytes, out)) << e.path();
        EXPECT_FALSE(out.unsoundReport) << e.path();
        EXPECT_FALSE(out.weathersDiffer) << e.path();
        EXPECT_EQ(out.ended, 14) << e.path();
        if (e.path().filename() == "span.ksr") {
            EXPECT_EQ(out.engineErrors, 0);
        }
        ++files;
    }
    EXPECT_GE(files, 5);
}
