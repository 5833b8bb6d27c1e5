// Spans calculated on several threads at once give exactly what one thread gives.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/currents.h"
#include "engine/heat_balance.h"
#include "fixtures.h"

using namespace engine;

namespace {

// Each field is one computed quantity; the defaulted == compares every field exactly, so any
// difference at all between threads fails.
struct Result {
    double ddprp, md, tc, stress, sag, minClearance;
    bool operator==(const Result&) const = default;
};

// Varies each input with a different modulus so the spans differ, e.g. i = 7 gives Lpr 229, Hpr2
// 22, H2 118, Tvv 4, Vv 2.6, Si 6.7, Mpr 2.
model::TySpan variant(int i) {
    auto s = fixtures::span300();
    s.Lpr = float(180 + 7 * i);
    s.Hpr2 = float(20 + i % 5);
    s.H2 = float(118 + i % 7);
    s.Tvv = float(-10 + 2 * (i % 20));
    s.Vv = float(0.5 + 0.3 * (i % 9));
    s.Si = float(6 + 0.1 * (i % 30));
    s.Mpr = 1 + i % 2;
    return s;
}

Result calc(const model::TyLine& line, const model::TySpan& s, const CalcContext& ctx) {
    Result r{};
    r.ddprp = getAmperDDPrp(line, s, designWeather(s), ctx);
    r.md = getAmperMD(s, designWeather(s));
    // The design current Iv is split evenly over the Mpr conductors before finding their
    // temperature.
    r.tc = conductorTempForCurrent(s, designWeather(s), s.Iv / s.Mpr);
    SpanState st;
    // The span state is computed at the temperature just found, so this step must follow it.
    SpanCalc(s, designWeather(s)).compute(1, r.tc, st);
    r.stress = st.stress;
    r.sag = st.sagMid;
    r.minClearance = st.minClearance;
    return r;
}

}  // namespace

TEST(Concurrency, ThreadsGiveTheResultsOfOneThread) {
    const auto t = fixtures::tables();
    const CalcContext ctx{&t};
    const auto line = fixtures::line110();
    constexpr int kSpans = 48;
    std::vector<model::TySpan> spans;
    for (int i = 0; i < kSpans; ++i) spans.push_back(variant(i));
    std::vector<Result> serial(kSpans), parallel(kSpans);
    for (int i = 0; i < kSpans; ++i) serial[std::size_t(i)] = calc(line, spans[std::size_t(i)], ctx);
    std::vector<std::thread> pool;
    // Thread th takes indices th, th + 4, th + 8 and so on, so each slot of parallel is written by
    // exactly one thread while line, spans and ctx are only read.
    for (int th = 0; th < 4; ++th)
        pool.emplace_back([&, th] {
            for (int i = th; i < kSpans; i += 4) parallel[std::size_t(i)] = calc(line, spans[std::size_t(i)], ctx);
        });
    // Joining every thread before comparing ensures all writes to parallel have finished.
    for (auto& p : pool) p.join();
    for (int i = 0; i < kSpans; ++i) EXPECT_EQ(parallel[std::size_t(i)], serial[std::size_t(i)]) << i;
}
