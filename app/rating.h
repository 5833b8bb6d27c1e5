#pragma once
// Permissible current over time: what a line may carry at each step of a weather series,
// and what limits it. Each step's weather becomes every span's design conditions (air
// temperature, wind, its angle to the span, sky, the line current; the ice as stored) and
// the line is judged as "Расчет ВЛ" judges it: the same routines give the same three line
// currents. The cable insert, the buses and the terminal equipment of both ends limit it
// too, as the Excel export reads them. The stored spans are never changed.
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/asker.h"
#include "app/flows.h"
#include "app/session.h"
#include "app/weather_series.h"
#include "app/worker.h"
#include "engine/context.h"
#include "engine/progress.h"
#include "engine/weather.h"
#include "model/records.h"

namespace app {

// ---- A step's weather at a span

// The angle between the wind and the span axis, 0..90°, from the direction the wind comes
// from (degrees from north) and the span's orientation AngP.
double windAngleToSpan(double direction, double orientation);
// Whether the sun is below the horizon at a latitude (degrees) at a time taken as local
// solar time (days since 1899-12-30): the spans know their latitude, not their longitude.
bool sunBelowHorizon(double latitude, double time);
// The sky of a step at a span: the series' own, else 0 (clear) by day and 3 by night.
int stepSky(const model::TySpan& s, const WeatherStep& step);
// The step as a change of the span's design conditions, each value as the span would store
// it (single precision): air temperature, wind speed, its angle to the span, sky and, when
// the series has one, the line current.
engine::WeatherChange stepChange(const model::TySpan& s, const WeatherStep& step);

// ---- What limits a line

enum class LimitKind {
    None,               // nothing: the current is the line report's 100000
    MaxTemp,            // "максимально допустимая температура, пролёт …"
    LongTermTemp,       // "длительно допустимая температура, пролёт …"
    GroundClearance,    // "пролёт …, габарит до земли"
    ObstacleClearance,  // "пролёт …, габарит до препятствия N"
    Undetermined,       // "пролёт …, начальное состояние не определено"
    Cable,              // "кабельная вставка"
    Bus,                // "ошиновка, конец N"
    Busbar,             // "шины, конец N"
    Switch,             // "выключатель, конец N"
    Disconnector,       // "разъединитель, конец N"
    LineTrap,           // "ВЧ-заградитель, конец N"
    Transformer,        // "трансформатор тока, конец N"
};
struct Limit {
    LimitKind kind = LimitKind::None;
    int span = 0;      // 1-based, of the spans' kinds
    int obstacle = 0;  // ObstacleClearance
    int end = 0;       // 1 or 2, of the equipment
    bool operator==(const Limit&) const = default;
};
// The span names ("44 - 45", span k at k − 1) a limit text takes its span from.
std::vector<std::string> spanNames(const model::TyLine& line);
std::string limitText(const std::vector<std::string>& spans, const Limit& limit);

// The column of the equipment's ДДТН/АДТН tables (1..13 for −20..+40 °C) that holds at an
// air temperature: the nearest at or above it, +40 °C above, −20 °C below.
int equipmentColumn(double airTemp);

// ---- Results

// The line's totals as the line report prints them, A (line currents; 100000 when nothing
// limits), with the spans that set them.
struct LineTotals {
    double maxCurrent = 100000, longTermCurrent = 100000, clearanceCurrent = 100000;
    int maxCurrentSpan = 0, longTermCurrentSpan = 0, clearanceCurrentSpan = 0;
    int clearanceObstacle = 0;  // 0: the ground clearance
    bool clearanceUndetermined = false;
    double hottestTemp = -std::numeric_limits<double>::infinity();  // Tc at the current, °C
    int hottestSpan = 0;
};

struct RatingRow {
    double time = 0;  // days since 1899-12-30; the design row has none
    float airTemp = 0, windSpeed = 0, windDirection = 0;
    int sky = 0;  // at span 1
    std::optional<float> current;
    LineTotals totals;
    double permissible = 0;  // long-term: spans, cable, buses and equipment's ДДТН, A
    Limit limitedBy;
    double emergency = 0;  // maximum: spans, cable, buses and equipment's АДТН, A
    Limit emergencyLimitedBy;
    // With a load (the series' current; the design row: the largest design current).
    std::optional<double> load, conductorTemp, margin;
    bool overLimit = false;
    std::optional<double> gain;  // permissible / the design row's − 1
};

struct LineRating {
    int line = 0;  // in the set
    std::string title;
    std::vector<std::string> spans;  // spanNames of the line
    RatingRow design;                // at the spans' own design conditions: the answer of "Расчет ВЛ"
    std::vector<RatingRow> steps;
    bool hasLoad = false;
    int overLimit = 0;  // steps whose load exceeds the permissible current
    int lowest = -1;    // step of the smallest permissible current (the first of equals)
};

struct RatingResult {
    std::vector<LineRating> lines;
    std::vector<Message> messages;  // a stop's reason, or notes on a result
    bool stopped = false;
    bool cancelled = false;
};

// ---- Calculation

struct RatedLine {
    int number = 0;
    const model::TyLine* line = nullptr;
    engine::CalcContext ctx;  // with the line's measurement method
};
// The rating of each line over the series on jobs threads (0: all cores), spans and steps
// spread over them; nothing of the lines is changed and the result does not depend on jobs.
// No checks or questions here (lineChecks first). A span whose measurements the
// line calculation rejects stops it, as does a calculation error (a message naming the
// line, the span and the step). Progress runs once from 0 to its end.
RatingResult rateLines(const std::vector<RatedLine>& lines, const WeatherSeries& series, int jobs = 0,
                       engine::Progress* progress = nullptr);

// "Расчет по погоде…" of the given lines of the session (the window: the current line; the
// batch tool: one or all): refused on input problems as "Расчет ВЛ" is, its span checks and
// questions asked here, the calculation by the worker on copies. twoPointMethod: each
// line's measurement method; unset: the session's.
RatingResult rateLinesCommand(const Session& s, Asker& asker, Worker& worker, const WeatherSeries& series,
                              const std::vector<int>& lines,
                              const std::function<bool(const model::TyLine&)>& twoPointMethod = {}, int jobs = 0);

// ---- Output

// The table of a line's steps as the window, the CSV and the workbook show it: the load's
// columns only with a load. key: the CSV header and the batch tool's JSON key.
struct RatingColumn {
    const char* key;
    const char* caption;
};
std::vector<RatingColumn> ratingColumns(bool hasLoad);
struct RatingCell {
    std::string text;
    std::optional<double> number;  // a cell that is a number
};
// A row's cells in the order of the columns; the design row's time reads "расчетные условия".
std::vector<RatingCell> ratingCells(const LineRating& r, const RatingRow& row);

// One row per step (and a first column "line" with several lines): UTF-8, "," between the
// fields, "." in numbers, texts quoted where needed.
std::string ratingCsv(const std::vector<LineRating>& lines);
// The same text written atomically. Throws model::FileError.
void writeRatingCsv(const std::filesystem::path& file, const std::vector<LineRating>& lines);
// The table of one line as the window shows it, with the design row above it, in the first
// sheet of a new .xlsx workbook written atomically. Throws model::FileError.
void writeRatingWorkbook(const std::filesystem::path& file, const LineRating& r);

// "+18 %", "−5 %", "0 %".
std::string gainText(double gain);

}  // namespace app
