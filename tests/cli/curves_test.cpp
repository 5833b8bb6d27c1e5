// "ksr curves" says what 14 runs of "ksr line-report" say, one at each air temperature.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "built_files.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "model/line_file.h"
#include "model/line_set.h"
#include "test_util.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kBuild = KSR_BUILD_DIR;
const fs::path kDemo = testutil::demoFile();

struct Outcome {
    int code = 0;
    std::string out, err;
};
// Appends --data with the build folder so every call reads the same built files; exceptions such
// as cli::UsageError are not caught here and reach the caller, which the EXPECT_THROW checks rely
// on.
Outcome ksr(std::vector<std::string> args) {
    args.insert(args.end(), {"--data", kBuild.string()});
    std::ostringstream out, err;
    Outcome r;
    r.code = cli::run(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

}  // namespace

TEST(CurvesCommand, AgreesWithTheLineReportAtEachAirTemperature) {
    testutil::TempDir tmp;
    const Outcome curves = ksr({"curves", kDemo.string(), "--line", "1", "--json"});
    ASSERT_EQ(curves.code, 0) << curves.err;
    const json c = json::parse(curves.out);
    ASSERT_EQ(c["temperatures"].size(), 14u);

    model::LineSet set;
    model::ReplaceLines(set, model::ReadLineFile(kDemo));
    for (const json& p : c["temperatures"]) {
        const double T = p["airTemp"];
        auto warm = set;
        for (int k = 1; k <= warm.line(1).SpanCount; ++k) warm.line(1).Spans[std::size_t(k)].Tvv = float(T);
        // One file per temperature, named by its whole-degree value, for example -20 gives
        // t-20.ksr.
        const fs::path file = tmp.path / ("t" + std::to_string(int(T)) + ".ksr");
        model::WriteLineFile(file, warm);
        const Outcome report = ksr({"line-report", file.string(), "--line", "1", "--json"});
        ASSERT_EQ(report.code, 0) << report.err;
        const json t = json::parse(report.out)["totals"];
        // Exact equality with no tolerance, so curves must produce exactly what the report
        // computes for the rewritten file.
        EXPECT_EQ(p["longTermCurrent"], t["longTermCurrent"]) << T;
        EXPECT_EQ(p["maxCurrent"], t["maxCurrent"]) << T;
        EXPECT_EQ(p["clearanceCurrent"], t["clearanceCurrent"]) << T;
    }

    // The spans at their own design conditions, red where the line report is red.
    const Outcome design = ksr({"line-report", kDemo.string(), "--line", "1", "--json"});
    const json rows = json::parse(design.out)["rows"];
    ASSERT_EQ(c["spans"].size(), 12u);
    // A span may have several report rows; it counts as red if any of them is red.
    for (const json& s : c["spans"]) {
        bool red = false;
        for (const json& r : rows)
            if (r["span"] == s["span"]) red = red || r["red"].get<bool>();
        EXPECT_EQ(s["violates"].get<bool>(), red) << s["supports"];
    }
}

TEST(CurvesCommand, TableAndMistakes) {
    const Outcome text = ksr({"curves", kDemo.string(), "--line", "1"});
    ASSERT_EQ(text.code, 0) << text.err;
    std::istringstream lines(text.out);
    std::string l;
    int rows = 0;
    std::getline(lines, l);
    EXPECT_NE(l.find("Северная"), std::string::npos) << l;
    std::getline(lines, l);
    EXPECT_NE(l.find("Iгаб"), std::string::npos) << l;
    while (std::getline(lines, l)) ++rows;
    EXPECT_EQ(rows, 14);
    // If no line starts with "    -20", find returns npos and npos + 1 wraps to 0, so the compare
    // falls on the output's first seven characters, the title line, and fails.
    EXPECT_EQ(text.out.substr(text.out.find("\n    -20") + 1, 7), "    -20");

    EXPECT_THROW(ksr({"curves", kDemo.string()}), cli::UsageError);
    EXPECT_THROW(ksr({"curves", kDemo.string(), "--line", "2"}), cli::UsageError);
    EXPECT_THROW(ksr({"curves", kDemo.string(), "--line", "1", "--span", "1"}), cli::UsageError);

    // A span whose measurements cannot be used stops it with the line report's message.
    testutil::TempDir tmp;
    model::LineSet set;
    model::ReplaceLines(set, model::ReadLineFile(kDemo));
    // A mid-span height of 1000 on each measurement of span 3 makes that span's measurements
    // unusable.
    for (auto& z : set.line(1).Spans[3].Zam) z.Hmid = 1000;
    model::WriteLineFile(tmp.path / "bad.ksr", set);
    const Outcome bad = ksr({"curves", (tmp.path / "bad.ksr").string(), "--line", "1"});
    const Outcome badReport = ksr({"line-report", (tmp.path / "bad.ksr").string(), "--line", "1"});
    // Exit code 2, nothing on standard output, and a standard-error message identical to
    // line-report's for the same file.
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.out.empty());
    EXPECT_EQ(bad.err, badReport.err);
}
