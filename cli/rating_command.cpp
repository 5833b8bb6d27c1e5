/*
 * Rates one line or all lines of a file against a weather series. The options are checked, the
 * session is opened and the line numbers are collected. The --out target is checked with the
 * weather file as an extra input, and the series is read and cut to --from..--to.
 * app::rateLinesCommand runs with every question answered yes, and the questions are then printed
 * as notes. The rows go to the CSV file, to stdout as CSV, or to stdout as JSON, and a one-line
 * summary per line always goes to stderr.
 */
#include "cli/rating_command.h"

#include <filesystem>

#include "app/calculations.h"
#include "app/rating.h"
#include "app/weather_series.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/notes.h"
#include "cli/session.h"
#include "model/files.h"
#include "model/format.h"

namespace cli {

namespace {

// The option is absent when not given, but any text app::parseWeatherTime cannot read is a usage
// error.
std::optional<double> timeOption(const Options& o, const char* name) {
    auto v = o.value(name);
    if (!v) return std::nullopt;
    auto t = app::parseWeatherTime(*v);
    if (!t)
        throw UsageError(std::string("--") + name + " must be a time such as \"2026-07-15 14:00\", not \"" + *v + "\"");
    return t;
}

// Writes one flat array holding the steps of every line; a "line" key is added to each row only
// when several lines were rated.
void jsonRows(const app::RatingResult& r, std::ostream& out) {
    std::string text;
    JsonWriter j(text);
    const bool several = r.lines.size() > 1;
    j.beginArray();
    for (const auto& l : r.lines) {
        for (const auto& row : l.steps) {
            j.beginObject();
            if (several) j.value("line", l.line);
            j.value("time", app::weatherTimeText(row.time));
            j.value("air_temperature", row.airTemp);
            j.value("wind_speed", row.windSpeed);
            j.value("wind_direction", row.windDirection);
            j.value("sky", row.sky);
            if (row.current) j.value("current", *row.current);
            j.value("max_permissible", row.totals.maxCurrent);
            j.value("long_term_permissible", row.totals.longTermCurrent);
            j.value("clearance_permissible", row.totals.clearanceCurrent);
            j.value("permissible", row.permissible);
            j.value("limited_by", app::limitText(l.spans, row.limitedBy));
            j.value("emergency_permissible", row.emergency);
            j.value("emergency_limited_by", app::limitText(l.spans, row.emergencyLimitedBy));
            // The conductor temperature, margin and over-limit fields are written only for steps
            // that carry a load; gain is written as a percentage, so 0.12 becomes 12.
            if (row.load) {
                if (row.conductorTemp) j.value("conductor_temperature", *row.conductorTemp);
                j.value("margin", *row.margin);
                j.value("over_limit", row.overLimit);
            }
            if (row.gain) j.value("gain_percent", *row.gain * 100);
            j.endObject();
        }
    }
    j.endArray();
    out << text;
    // endArray writes no final newline, so one is added here.
    if (text.empty() || text.back() != '\n') out << "\n";
}

// What a dispatcher reads first: how many steps, how many over the limit, the smallest
// permissible current and when, against the design conditions.
void summary(const app::LineRating& l, std::ostream& err) {
    err << "ВЛ " << l.title << ": " << l.steps.size() << (l.steps.size() == 1 ? " step" : " steps");
    if (l.hasLoad) err << ", " << l.overLimit << " over the limit";
    // A negative lowest index leaves the smallest-current part out of the summary.
    if (l.lowest >= 0) {
        const auto& row = l.steps[std::size_t(l.lowest)];
        err << ", smallest permissible current " << model::fmt("%.0f", row.permissible) << " A at "
            << app::weatherTimeText(row.time);
        if (auto by = app::limitText(l.spans, row.limitedBy); !by.empty()) err << " (" << by << ")";
    }
    err << "; design conditions " << model::fmt("%.0f", l.design.permissible) << " A";
    if (auto by = app::limitText(l.spans, l.design.limitedBy); !by.empty()) err << " (" << by << ")";
    err << "\n";
}

}  // namespace

int cmdRating(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o(args, {"data", "pue", "method", "line", "weather", "out", "from", "to", "jobs"}, {"json", "all"});
    // Comparing the two options refuses both when both are given and when neither is.
    if (o.has("all") == o.has("line")) throw UsageError("rating needs either --line N or --all");
    const auto weather = o.value("weather");
    if (!weather || weather->empty()) throw UsageError("--weather W.csv|W.xlsx is required");
    const auto from = timeOption(o, "from"), to = timeOption(o, "to");
    const int jobs = o.integer("jobs", 1, 1024).value_or(0);
    auto s = openSession(o, err);
    if (s->set.LineCount < 1) throw std::runtime_error(o.file() + " holds no lines");
    std::vector<int> lines;
    if (o.has("all"))
        for (int l = 1; l <= s->set.LineCount; ++l) lines.push_back(l);
    else
        lines.push_back(o.requiredInteger("line", 1, s->set.LineCount));
    // The weather file is an input like the line file: never the output.
    const std::filesystem::path weatherFile = *weather;
    const auto outFile = o.value("out");
    // The weather file is passed as an extra input, so --out cannot name it.
    if (outFile) checkTarget(*s, *outFile, std::span(&weatherFile, 1));

    app::WeatherSeries series;
    try {
        // An absent --from or --to leaves that end of the series open; a read error stops with
        // kExitBadInput after naming the file.
        series = app::stepsBetween(app::readWeatherSeries(weatherFile), from, to);
    } catch (const app::WeatherSeriesError& e) {
        err << model::pathText(weatherFile) << ": " << e.what() << "\n";
        return kExitBadInput;
    }
    if (series.steps.empty()) {
        err << model::pathText(weatherFile) << ": no step lies between --from and --to\n";
        return kExitBadInput;
    }

    // Every question is answered yes and recorded in yes.asked, which is printed before the result
    // is checked, so the notes show even when the command then stops.
    app::FixedAsker yes(app::Answer::Yes);
    app::InPlaceWorker worker;
    // Each line's method is chosen from its first span, and a line with no spans keeps the
    // one-point method.
    const auto method = [&o](const model::TyLine& l) { return l.SpanCount >= 1 && twoPointMethod(o, l.Spans[1]); };
    const auto r = app::rateLinesCommand(*s, yes, worker, series, lines, method, jobs);
    printAnswered(yes.asked, err);
    if (r.stopped || r.cancelled) {
        printStop(r.messages, err);
        return kExitBadInput;
    }
    // With --out the rows go only to the file unless --json also asks for them on stdout, and
    // without either option they are printed as CSV.
    if (outFile) app::writeRatingCsv(*outFile, r.lines);
    printOutcome(r.messages, err);
    if (o.has("json"))
        jsonRows(r, out);
    else if (!outFile)
        out << app::ratingCsv(r.lines);
    // The summaries go to stderr, so they never mix with the CSV or JSON on stdout.
    for (const auto& l : r.lines) summary(l, err);
    if (outFile) err << "wrote " << model::pathText(*outFile) << "\n";
    return kExitOk;
}

}  // namespace cli
