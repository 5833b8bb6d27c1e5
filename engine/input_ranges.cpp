/*
 * Checks a span's fields against a table of permitted ranges before a calculation runs. Each table
 * row pairs a FieldRange with a slot kind and a reader, and spanInputProblems walks the rows whose
 * group the caller asks for. It expands each row into the slots in use through slotsOf, reads each
 * value, and turns any value that is out of range, NaN or infinite into a message naming the field
 * with its slot. kFieldRanges is copied from the same table, so both list the same fields in the
 * same order. The line functions prefix each message with the span's place and gather them, the
 * whole set in parallel but still in line order.
 */
#include "engine/input_ranges.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "model/format.h"
#include "model/parallel.h"

namespace engine {

namespace {

// An infinite bound is never printed by rangeText. As the lower bound of Si it lets every finite
// value pass, since x >= -infinity always holds.
constexpr double kNoBound = std::numeric_limits<double>::infinity();

// Which slots of a field a calculation reads.
enum class Slots {
    One,           // the field itself
    Measurements,  // Zam[k]: slot 1 (read whether dated or not) and every dated slot
    Obstacles,     // Prep[1..PrepCount]
    Profile,       // Zem[k] in use (distance above 0.001 m)
    Points,        // the measurement points 1 and 2 in use (distance above 0.001 m)
    SeaObstacles,  // Prep[1..PrepCount] when heights above sea level are in use
};

// value reads one slot of the field as a double. For Slots::One the slot is 0, and those readers
// ignore it.
struct Row {
    FieldRange range;
    Slots slots;
    double (*value)(const model::TySpan& s, int k);
};

using model::TySpan;

// clang-format off
const std::vector<Row>& rows() {
    // Built on the first call; C++ makes this initialisation thread-safe, which matters because
    // linesInputProblems checks lines on several threads. The row order is the order of the
    // problems reported and of kFieldRanges.
    static const std::vector<Row> table = {
        // Conductor and phase.
        {{"Mpr", "число проводов в фазе", "", 1, model::kMaxMpr, false, kHeatInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Mpr); }},
        {{"Pr.D", "диаметр провода", "см", 0, 20, true, kHeatInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Pr.D); }},
        {{"Pr.R20", "сопротивление провода при 20 °C", "Ом/км", 0, 100, true, kHeatInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Pr.R20); }},
        {{"Pr.AlfaR", "температурный коэффициент сопротивления", "1/°C", 0, 0.01, false, kHeatInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Pr.AlfaR); }},
        {{"Pr.TMax", "максимальная температура провода", "°C", -100, 300, false, kHeatInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Pr.TMax); }},
        {{"Pr.SAlNom", "сечение алюминия", "мм²", 0, 5000, false, kMechanicalInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Pr.SAlNom); }},
        {{"Pr.SStNom", "сечение стали", "мм²", 0, 5000, false, kMechanicalInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Pr.SStNom); }},
        {{"Pr.MAl", "масса алюминия", "кг/км", 0, 100000, false, kMechanicalInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Pr.MAl); }},
        {{"Pr.MSt", "масса стали", "кг/км", 0, 100000, false, kMechanicalInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Pr.MSt); }},
        {{"Frz", "разрывное усилие провода", "Н", 0, 1e7, false, kMechanicalInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Frz); }},
        // Design weather and current; the site for the sun.
        {{"Tvv", "температура воздуха", "°C", -100, 300, false, kHeatInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Tvv); }},
        {{"Vv", "скорость ветра", "м/с", 0, 100, false, kHeatInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Vv); }},
        {{"Alfv", "направление ветра", "°", -360, 360, false, kHeatInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Alfv); }},
        {{"Iv", "ток линии", "А", 0, 100000, false, kHeatInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Iv); }},
        {{"Fi", "географическая широта", "°", -90, 90, false, kHeatInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Fi); }},
        {{"AngP", "ориентация пролёта", "°", -360, 360, false, kHeatInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.AngP); }},
        {{"Bgv", "стенка гололёда", "см", 0, 50, false, kMechanicalInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Bgv); }},
        {{"Gamma", "плотность гололёда", "г/см³", 0, 2, false, kMechanicalInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Gamma); }},
        // Geometry.
        {{"Lpr", "длина пролёта", "м", 0, 5000, true, kMechanicalInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Lpr); }},
        {{"H1", "отметка земли у опоры 1", "м", -10000, 10000, false, kHeatInputs | kMechanicalInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.H1); }},
        {{"H2", "отметка земли у опоры 2", "м", -10000, 10000, false, kMechanicalInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.H2); }},
        {{"Hpr1", "высота подвеса на опоре 1", "м", 0, 10000, false, kMechanicalInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Hpr1); }},
        {{"Hpr2", "высота подвеса на опоре 2", "м", 0, 10000, false, kMechanicalInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Hpr2); }},
        {{"HseaMid", "высота над уровнем моря в середине пролёта", "м", -10000, 10000, false, kMechanicalInputs},
         Slots::One, [](const TySpan& s, int) { return double(s.HseaMid); }},
        {{"TM", "тип местности", "", 0, 3, false, kMechanicalInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.TM); }},
        {{"Prep[].Lprep", "расстояние до препятствия", "м", 0, 5000, false, kMechanicalInputs}, Slots::Obstacles,
         [](const TySpan& s, int k) { return double(s.Prep[k].Lprep); }},
        {{"Prep[].Hprep", "высота препятствия", "м", -10000, 10000, false, kMechanicalInputs}, Slots::Obstacles,
         [](const TySpan& s, int k) { return double(s.Prep[k].Hprep); }},
        {{"Prep[].TPrp", "тип препятствия", "", 0, 12, false, kMechanicalInputs}, Slots::Obstacles,
         [](const TySpan& s, int k) { return double(s.Prep[k].TPrp); }},
        {{"Prep[].HseaPrep", "высота над уровнем моря у препятствия", "м", -10000, 10000, false, kMechanicalInputs},
         Slots::SeaObstacles, [](const TySpan& s, int k) { return double(s.Prep[k].HseaPrep); }},
        {{"Zem[].X", "расстояние до точки профиля", "м", 0, 5000, true, kMechanicalInputs}, Slots::Profile,
         [](const TySpan& s, int k) { return double(s.Zem[k].X); }},
        {{"Zem[].H", "отметка точки профиля", "м", -10000, 10000, false, kMechanicalInputs}, Slots::Profile,
         [](const TySpan& s, int k) { return double(s.Zem[k].H); }},
        // Measurements.
        {{"RegV", "район по ветру", "", 1, 7, false, kMeasurementInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.RegV); }},
        {{"Zam[].DateTime", "дата замера", "сут", 0, 2958465, false, kMeasurementInputs}, Slots::Measurements,
         [](const TySpan& s, int k) { return s.Zam[k].DateTime; }},
        {{"Zam[].Hmid", "габарит в середине пролёта при замере", "м", 0, 10000, false, kMeasurementInputs},
         Slots::Measurements, [](const TySpan& s, int k) { return double(s.Zam[k].Hmid); }},
        {{"Zam[].I", "ток при замере", "А", 0, 100000, false, kMeasurementInputs}, Slots::Measurements,
         [](const TySpan& s, int k) { return double(s.Zam[k].I); }},
        {{"Zam[].Ta", "температура воздуха при замере", "°C", -100, 300, false, kMeasurementInputs},
         Slots::Measurements, [](const TySpan& s, int k) { return double(s.Zam[k].Ta); }},
        {{"Zam[].Vw", "скорость ветра при замере", "м/с", 0, 100, false, kMeasurementInputs}, Slots::Measurements,
         [](const TySpan& s, int k) { return double(s.Zam[k].Vw); }},
        {{"Zam[].Alfw", "направление ветра при замере", "°", -360, 360, false, kMeasurementInputs},
         Slots::Measurements, [](const TySpan& s, int k) { return double(s.Zam[k].Alfw); }},
        {{"ZamL[]", "расстояние до точки замера", "м", 0, 5000, true, kMeasurementInputs}, Slots::Points,
         [](const TySpan& s, int k) { return double(s.ZamL[k]); }},
        {{"ZamGab[]", "габарит в точке замера", "м", 0, 10000, false, kMeasurementInputs}, Slots::Points,
         [](const TySpan& s, int k) { return double(s.ZamGab[k]); }},
        {{"ZamHsea[]", "высота над уровнем моря в точке замера", "м", -10000, 10000, false, kMeasurementInputs},
         Slots::Points, [](const TySpan& s, int k) { return double(s.ZamHsea[k]); }},
        // The stored initial state; a stress below 0.01 is reported as not determined.
        {{"Si", "напряжение в проводе начального состояния", "кГ/мм²", -kNoBound, 1000, false, kStoredStateInputs},
         Slots::One, [](const TySpan& s, int) { return double(s.Si); }},
        {{"Tv", "температура начального состояния", "°C", -100, 300, false, kStoredStateInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Tv); }},
        {{"V", "ветер начального состояния", "м/с", 0, 100, false, kStoredStateInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.V); }},
        {{"Bg", "гололёд начального состояния", "см", 0, 50, false, kStoredStateInputs}, Slots::One,
         [](const TySpan& s, int) { return double(s.Bg); }},
    };
    return table;
}
// clang-format on

// At most ten slots; no allocation, as every span of a network is checked.
struct SlotList {
    // Only the first n entries are walked by begin and end, so a range-for sees exactly the slots
    // pushed.
    int n = 0;
    int k[10] = {};
    void push_back(int x) { k[n++] = x; }
    const int* begin() const { return k; }
    const int* end() const { return k + n; }
};

// Example: with Zam[4] the only dated slot, Measurements gives {1, 4}. One gives {0}.
SlotList slotsOf(const TySpan& s, Slots kind) {
    SlotList out;
    switch (kind) {
        case Slots::One:
            out.push_back(0);
            break;
        case Slots::Measurements:
            // Slot 1 is checked even when undated (DateTime 0). Any other slot counts only once
            // its DateTime exceeds 0.001.
            for (int k = 1; k <= 10; ++k)
                if (k == 1 || s.Zam[k].DateTime > 0.001) out.push_back(k);
            break;
        case Slots::SeaObstacles:
            // Sea heights are checked only when UseSea is set. They then use the same slots as the
            // other obstacle fields.
            if (!s.UseSea) break;
            [[fallthrough]];
        case Slots::Obstacles:
            // Bounded by both PrepCount and kMaxPrep, so a PrepCount above the array's limit reads
            // no further, and a PrepCount of 0 or below reads none.
            for (int k = 1; k <= s.PrepCount && k <= model::kMaxPrep; ++k) out.push_back(k);
            break;
        case Slots::Profile:
            // Profile points may leave gaps: with only Zem[2] and Zem[5] set, only those two slots
            // are read.
            for (int k = 1; k <= 10; ++k)
                if (s.Zem[k].X > 0.001f) out.push_back(k);
            break;
        case Slots::Points:
            for (int k = 1; k <= 2; ++k)
                if (s.ZamL[k] > 0.001f) out.push_back(k);
            break;
    }
    return out;
}

// "Zam[].Ta" of slot 3 is "Zam[3].Ta".
std::string fieldOf(const char* field, int k) {
    // "Prep[].Hprep" with k = 2 gives "Prep[2].Hprep". A name without "[]", as every Slots::One
    // field has, comes back unchanged.
    std::string f = field;
    if (auto at = f.find("[]"); at != std::string::npos) f.insert(at + 1, std::to_string(k));
    return f;
}

// %g keeps the messages short: 5000 prints as "5000", 0.01 as "0.01", 1e7 as "1e+07".
std::string number(double x) { return model::fmt("%g", x); }

// A field with an empty unit, such as Mpr, gets no trailing space.
std::string withUnit(const std::string& x, const char* unit) { return *unit ? x + " " + unit : x; }

// Lpr gives "допустимо 0 < Lpr ≤ 5000 м". Si, whose lower bound is infinite, gives "допустимо Si ≤
// 1000 кГ/мм²".
std::string rangeText(const FieldRange& r, const std::string& name) {
    std::string text = "допустимо ";
    if (std::isfinite(r.lo)) text += number(r.lo) + (r.loOpen ? " < " : " ≤ ");
    text += name;
    if (std::isfinite(r.hi)) text += " ≤ " + number(r.hi);
    return withUnit(text, r.unit);
}

// NaN and infinities are refused first, so the comparisons below see only finite values. The lower
// bound is strict only when loOpen is set: Pr.D = 0 is refused, while Pr.AlfaR = 0 passes. The
// upper bound is always inclusive.
bool inRange(const FieldRange& r, double x) {
    if (!std::isfinite(x)) return false;
    if (r.loOpen ? !(x > r.lo) : !(x >= r.lo)) return false;
    return x <= r.hi;
}

}  // namespace

// Built once at static initialisation from rows(), in table order.
const std::vector<FieldRange> kFieldRanges = [] {
    std::vector<FieldRange> out;
    for (const Row& r : rows()) out.push_back(r.range);
    return out;
}();

// A row is checked when it shares any bit with groups. H1 carries both the heat and the mechanical
// bit, so either kind of calculation checks it. Each refused value yields one problem, in table
// order and then slot order.
std::vector<InputProblem> spanInputProblems(const model::TySpan& s, unsigned groups) {
    std::vector<InputProblem> out;
    for (const Row& row : rows()) {
        if (!(row.range.group & groups)) continue;
        for (int k : slotsOf(s, row.slots)) {
            const double x = row.value(s, k);
            if (inRange(row.range, x)) continue;
            const std::string name = fieldOf(row.range.field, k);
            std::string text = std::string(row.range.what) + " " + name;
            // A NaN or infinite value gets no range text, as printing its number would say nothing
            // useful. Example: Lpr = 0 gives "длина пролёта Lpr = 0 м, допустимо 0 < Lpr ≤ 5000
            // м".
            if (std::isnan(x))
                text += " — не число";
            else if (std::isinf(x))
                text += " — бесконечность";
            else
                text += " = " + withUnit(number(x), row.range.unit) + ", " + rangeText(row.range, name);
            out.push_back({name, std::move(text)});
        }
    }
    // A conductor needs a cross-section and a mass, whichever part of it they belong to.
    if (groups & kMechanicalInputs) {
        const auto& c = s.Pr;
        // Tested only when both parts are non-negative, because a negative part is already
        // reported by its own row in the same group. A NaN part fails the >= 0 test, so it is not
        // reported twice either. Example: 0 + 0 is reported; 0 + 95 passes.
        if (c.SAlNom >= 0 && c.SStNom >= 0 && !(double(c.SAlNom) + double(c.SStNom) > 0))
            out.push_back({"Pr.SAlNom", "сечение провода SAlNom + SStNom = 0 мм², должно быть больше 0"});
        // Same rule for the mass: MAl = 0 with MSt = 0 is one problem, reported under Pr.MAl.
        if (c.MAl >= 0 && c.MSt >= 0 && !(double(c.MAl) + double(c.MSt) > 0))
            out.push_back({"Pr.MAl", "масса провода MAl + MSt = 0 кг/км, должна быть больше 0"});
    }
    return out;
}

std::string spanProblemText(const model::TySpan& s, int line, int span, const InputProblem& p) {
    // A line number of 0 or below drops the "ВЛ n" part, giving "(пролёт 3)" instead of "(ВЛ 1,
    // пролёт 3)".
    const std::string where = line > 0 ? "ВЛ " + std::to_string(line) + ", пролёт " : "пролёт ";
    return "Пролёт " + s.Nop1 + " - " + s.Nop2 + " (" + where + std::to_string(span) + "): " + p.text;
}

std::vector<std::string> lineInputProblems(const model::TyLine& line, int lineNo, unsigned groups) {
    std::vector<std::string> out;
    // Spans are numbered from 1, and entry 0 of Spans is not checked. The loop stops at SpanCount
    // or at the end of the vector, whichever comes first.
    for (int k = 1; k <= line.SpanCount && std::size_t(k) < line.Spans.size(); ++k) {
        const model::TySpan& s = line.Spans[std::size_t(k)];
        for (const auto& p : spanInputProblems(s, groups)) out.push_back(spanProblemText(s, lineNo, k, p));
    }
    return out;
}

std::vector<std::string> linesInputProblems(const model::LineSet& set, int line, unsigned groups) {
    // A line number outside 1..LineCount gives an empty list rather than an error.
    if (line != 0)
        return line >= 1 && line <= set.LineCount ? lineInputProblems(set.line(line), line, groups)
                                                  : std::vector<std::string>{};
    // The lines on every core, their problems then in line order.
    std::vector<std::vector<std::string>> each(std::size_t(std::max(set.LineCount, 0)));
    model::parallelFor(set.LineCount, 0,
                       [&](int i) { each[std::size_t(i)] = lineInputProblems(set.line(i + 1), i + 1, groups); });
    std::vector<std::string> out;
    for (auto& problems : each) std::move(problems.begin(), problems.end(), std::back_inserter(out));
    return out;
}

}  // namespace engine
