// The studies of one span: the text does not depend on the threads, the formatter rounds as
// printf does, a cancel keeps the rows finished in order, an error gives nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "engine/error.h"
#include "engine/heat_balance.h"
#include "engine/studies.h"
#include "fixtures.h"

using namespace engine;

namespace {

std::string printfFixed(double x, int width, int prec) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%*.*f", width, prec, x);
    return buf;
}

// Cancels once the given number of chunks was reported.
class CancelAfter : public Progress {
public:
    explicit CancelAfter(int chunks) : chunks_(chunks) {}
    void setProgress(int done, int) override { done_ = done; }
    bool cancelled() override { return done_ >= chunks_; }

private:
    int chunks_;
    int done_ = 0;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t e = text.find("\r\n", at);
        out.push_back(text.substr(at, e - at));
        at = e + 2;
    }
    return out;
}

}  // namespace

TEST(Studies, FixedFormatterRoundsExactlyAsPrintf) {
    const double special[] = {0.0,       -0.0, 0.5,    1.5,   2.5,    0.125, 0.375, -0.05, -0.004, 1e-320,
                              123456789, 1e15, -1e300, 1e300, 99.995, 0.045, 2.675, 1.005, 1234.5, -2.5};
    std::vector<double> values(std::begin(special), std::end(special));
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> wide(-5000, 5000);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(wide(rng));
        // Halves at the last shown decimal, the cases a formatter of its own gets wrong.
        values.push_back(double(float(std::round(wide(rng) * 100) / 100 + 0.005)));
    }
    for (double x : values)
        for (int prec : {0, 1, 2})
            for (int width : {0, 8}) {
                std::string got;
                appendFixed(got, x, width, prec);
                // A number wider than its column fills it with "#" instead of pushing the
                // columns of the table apart.
                std::string want = printfFixed(x, width, prec);
                if (width > 0 && want.size() > std::size_t(width)) want.assign(std::size_t(width), '#');
                ASSERT_EQ(got, want) << x << " %" << width << "." << prec << "f";
            }
}

TEST(Studies, FixedFormatterRefusesNumbersThatAreNotFinite) {
    for (double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::nan("")}) {
        std::string got;
        EXPECT_THROW(appendFixed(got, x, 8, 2), EngineError) << x;
        EXPECT_TRUE(got.empty());
    }
}

TEST(Studies, SeriesTextDoesNotDependOnTheThreads) {
    model::TySpan s = fixtures::span300();
    s.Mpr = 2;
    SeriesSettings k{9, 7, 41, 3.5f, 0.7f, -25};  // 2583 rows: more than one chunk
    std::string one;
    const StudyRows r1 = appendSeriesRows(one, s, 70, k, "\r\n", 1);
    EXPECT_EQ(r1.rows, 9 * 7 * 41);
    EXPECT_TRUE(r1.complete);
    EXPECT_EQ(int(linesOf(one).size()), 9 * 7 * 41);
    for (int jobs : {2, 3, 7}) {
        std::string many;
        appendSeriesRows(many, s, 70, k, "\r\n", jobs);
        EXPECT_EQ(many, one) << jobs << " threads";
    }
    std::string sweepOne, sweepMany;
    appendSweepRows(sweepOne, s, 70, "\n", 1);
    appendSweepRows(sweepMany, s, 70, "\n", 4);
    EXPECT_EQ(sweepOne, sweepMany);
}

TEST(Studies, SeriesRowsRunOnFromTheDesignConditions) {
    model::TySpan s = fixtures::span300();
    s.Mpr = 2;
    s.Tvv = 20;
    s.Iv = 1000;
    std::string text;
    appendSeriesRows(text, s, 70, SeriesSettings{3, 1, 1, 10, 0, 0}, "\r\n", 2);
    const auto rows = linesOf(text);
    ASSERT_EQ(rows.size(), 3u);
    const double T[] = {20, 30, 40};
    for (std::size_t i = 0; i < 3; ++i) {
        // T, v and the phase current as given; the temperature for 500 A in each conductor.
        EXPECT_EQ(rows[i].substr(0, 34), "|" + printfFixed(T[i], 8, 1) + " | " + printfFixed(s.Vv, 8, 1) + " | " +
                                             printfFixed(1000, 8, 0) + " | ");
        EXPECT_EQ(rows[i].substr(34, 8),
                  printfFixed(conductorTempForCurrent(s, fixtures::weather(s, T[i], s.Vv, s.Alfv), 500), 8, 2));
    }
}

TEST(Studies, CancelKeepsTheFinishedChunksInOrder) {
    const model::TySpan s = fixtures::span300();
    const SeriesSettings k{10, 10, 100, 1, 0.5f, 10};  // 10000 rows, 5 chunks
    std::string whole;
    appendSeriesRows(whole, s, 70, k, "\r\n", 1);
    std::string part = "heading\r\n";
    CancelAfter cancel(2);
    const StudyRows r = appendSeriesRows(part, s, 70, k, "\r\n", 1, &cancel);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.rows, 2 * kStudyChunkRows);
    EXPECT_EQ(part, "heading\r\n" + whole.substr(0, part.size() - 9));
    EXPECT_EQ(int(linesOf(part).size()) - 1, 2 * kStudyChunkRows);
}

TEST(Studies, ConductorTemperatureThatCannotBeComputedStopsTheSeries) {
    model::TySpan s = fixtures::span300();
    s.Alfv = std::nanf("");  // the wind direction enters the heat balance
    std::string text;
    EXPECT_THROW(appendSeriesRows(text, s, 70, SeriesSettings{50, 1, 100, 1, 0, 1}, "\r\n", 2), EngineError);
    EXPECT_THROW(appendSweepRows(text, s, 70, "\r\n", 2), EngineError);
}
