// The plots' data of a line: permissible currents against air temperature and the limiting
// current of every span.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/curves.h"
#include "app/session.h"
#include "built_files.h"
#include "model/line_file.h"
#include "test_util.h"

namespace fs = std::filesystem;
using testutil::demoFile;

namespace {

// The demo network with the shipped catalogues.
struct Demo {
    testutil::TempDir data;
    app::Session s{data.path, data.path};
    Demo() {
        testutil::copyCatalogues(data.path);
        s.loadCatalogues();
        s.open(demoFile());
        work = s.set.line(1);
    }
    // The curves read a line; the cases change their own copy of the demo's.
    model::TyLine work;
    model::TyLine& line() { return work; }
};

// Remembers every step and cancels once the work has got as far as cancelAt.
struct Recorder : engine::Progress {
    std::vector<std::pair<int, int>> steps;
    int cancelAt = -1;
    void setProgress(int done, int total) override { steps.emplace_back(done, total); }
    bool cancelled() override { return cancelAt >= 0 && !steps.empty() && steps.back().first >= cancelAt; }
};

}  // namespace

TEST(Curves, DemoLineCurrentsFallAsTheAirWarmsAndTheLineStaysAsItWas) {
    Demo d;
    const auto before = model::serializeLineFile(d.s.set);
    Recorder progress;
    const auto c = app::lineCurves(d.line(), d.s.context(), 0, &progress);
    EXPECT_EQ(model::serializeLineFile(d.s.set), before);
    EXPECT_FALSE(c.stopped);
    EXPECT_FALSE(c.cancelled);

    ASSERT_EQ(c.temperatures.size(), 14u);
    EXPECT_EQ(c.temperatures.front().airTemp, -20);
    EXPECT_EQ(c.temperatures.back().airTemp, 45);
    for (std::size_t i = 1; i < c.temperatures.size(); ++i) {
        const auto &a = c.temperatures[i - 1], &b = c.temperatures[i];
        EXPECT_EQ(b.airTemp - a.airTemp, 5);
        EXPECT_LT(b.longTermCurrent, a.longTermCurrent) << b.airTemp;
        EXPECT_LT(b.maxCurrent, a.maxCurrent) << b.airTemp;
        EXPECT_LE(b.clearanceCurrent, a.clearanceCurrent) << b.airTemp;
        // The long-term temperature lies below the maximum one.
        EXPECT_LT(b.longTermCurrent, b.maxCurrent) << b.airTemp;
    }

    ASSERT_EQ(c.spans.size(), std::size_t(d.line().SpanCount));
    for (std::size_t i = 0; i < c.spans.size(); ++i) {
        const auto& l = c.spans[i];
        const auto& s = d.line().Spans[i + 1];
        EXPECT_EQ(l.span, int(i) + 1);
        EXPECT_EQ(l.supports, s.Nop1 + " - " + s.Nop2);
        EXPECT_GT(l.current, 0);
        EXPECT_EQ(l.designCurrent, s.Iv);
    }
    EXPECT_EQ(c.designCurrent, 450);

    // The bar runs once from the start to its end over all 15 calculations, never back.
    ASSERT_FALSE(progress.steps.empty());
    for (std::size_t i = 1; i < progress.steps.size(); ++i)
        EXPECT_GE(progress.steps[i].first, progress.steps[i - 1].first);
    EXPECT_EQ(progress.steps.back().first, progress.steps.back().second);
    EXPECT_EQ(progress.steps.back().second, 15 * d.line().SpanCount);

    // Without the span limits: the same currents from 14 calculations.
    Recorder fewer;
    const auto t = app::lineCurves(d.line(), d.s.context(), 0, &fewer, false);
    EXPECT_TRUE(t.spans.empty());
    ASSERT_EQ(t.temperatures.size(), 14u);
    for (std::size_t i = 0; i < 14; ++i)
        EXPECT_EQ(t.temperatures[i].longTermCurrent, c.temperatures[i].longTermCurrent);
    EXPECT_EQ(fewer.steps.back(), std::make_pair(14 * d.line().SpanCount, 14 * d.line().SpanCount));
}

TEST(Curves, CancelStopsWithNothingAndStopsAreReported) {
    {
        Demo d;
        Recorder progress;
        progress.cancelAt = 3 * d.line().SpanCount;
        const auto c = app::lineCurves(d.line(), d.s.context(), 1, &progress);
        EXPECT_TRUE(c.cancelled);
        EXPECT_TRUE(c.temperatures.empty());
        EXPECT_TRUE(c.spans.empty());
    }
    {  // Measurements above the suspension points: the first calculation stops all.
        Demo d;
        for (auto& z : d.line().Spans[3].Zam) z.Hmid = 1000;
        const auto c = app::lineCurves(d.line(), d.s.context());
        EXPECT_TRUE(c.stopped);
        EXPECT_TRUE(c.temperatures.empty());
        EXPECT_TRUE(c.spans.empty());
        ASSERT_EQ(c.messages.size(), 1u);
        EXPECT_NE(c.messages[0].text.find(d.line().Spans[3].Nop1), std::string::npos) << c.messages[0].text;
    }
    {  // A line without spans has nothing to plot.
        Demo d;
        d.line().SpanCount = 0;
        d.line().Spans.resize(1);
        const auto c = app::lineCurves(d.line(), d.s.context());
        EXPECT_FALSE(c.stopped);
        EXPECT_TRUE(c.temperatures.empty());
        EXPECT_TRUE(c.spans.empty());
    }
}

TEST(Curves, SpanLimitIsTheSmallestLongTermOrClearanceCurrentOfItsRows) {
    model::TyLine line;
    line.SpanCount = 3;
    line.Spans.resize(4);
    for (int k = 1; k <= 3; ++k) {
        line.Spans[std::size_t(k)].Nop1 = std::to_string(k);
        line.Spans[std::size_t(k)].Nop2 = std::to_string(k + 1);
        line.Spans[std::size_t(k)].Mpr = 1;
        line.Spans[std::size_t(k)].Iv = 300;
    }
    line.Spans[3].Mpr = 2;  // currents per conductor become line currents
    auto row = [](int span, double Idd, double Ip, bool red) {
        engine::LineRow r;
        r.span = span;
        r.Idd = Idd;
        r.Ip = Ip;
        r.red = red;
        return r;
    };
    engine::LineReport rep;
    // Span 1: heating limits; span 2: its second obstacle limits by clearance and is red;
    // span 3: two conductors.
    rep.rows = {row(1, 500, 700, false), row(2, 500, 600, false), row(2, 500, 350, true), row(3, 400, 450, false)};
    const auto limits = app::spanLimits(line, rep);
    ASSERT_EQ(limits.size(), 3u);
    EXPECT_EQ(limits[0].current, 500);
    EXPECT_FALSE(limits[0].clearanceLimited);
    EXPECT_FALSE(limits[0].violates);
    EXPECT_EQ(limits[1].current, 350);
    EXPECT_TRUE(limits[1].clearanceLimited);
    EXPECT_TRUE(limits[1].violates);
    EXPECT_EQ(limits[1].supports, "2 - 3");
    EXPECT_EQ(limits[2].current, 800);
    EXPECT_FALSE(limits[2].clearanceLimited);
    EXPECT_EQ(app::lineDesignCurrent(line), 300);
}
