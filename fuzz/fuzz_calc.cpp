// The calculations on any line file that parses (fuzz/calc_driver.h). run.sh gives each
// input a time limit, so an iteration that never ends is a finding; so is a crash, an
// exception other than the engine's error, a report of the engine showing "inf", "nan" or a
// number wider than its column, and the line at several weathers unlike its separate
// calculations.
#include <cstdint>
#include <cstdlib>

#include "fuzz/calc_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzcalc::Outcome out;
    fuzzcalc::runAll(std::span<const std::uint8_t>(data, size), out);
    if (out.unsoundReport || out.weathersDiffer) std::abort();
    return 0;
}
