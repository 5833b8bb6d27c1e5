/*
 * Rates each chosen line over a weather series: at the design conditions and at every step it
 * finds the smallest maximum, long-term and clearance currents over the line's spans, then lets
 * the line-end equipment lower them into a permissible and an emergency current, each with what
 * limits it. rateLines splits every line into Units of consecutive spans and works through batches
 * of whole lines in two parallel passes: the first prepares each span, fits it per design wind,
 * takes its heat balance and bounds its clearance current; the second runs the clearance searches,
 * in the fast mode only where a span's lower bound could still set the line's minimum. Units keep
 * Partial totals per step, which are merged in span order and passed with LineEnds::judge into
 * RatingRows. rateLinesCommand checks the inputs and asks its questions before running rateLines
 * on a worker, and the output functions turn rows into cells shared by the CSV text and the
 * workbook.
 */
#include "app/rating.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "app/calculations.h"
#include "app/curves.h"
#include "engine/currents.h"
#include "engine/error.h"
#include "engine/ground_profile.h"
#include "engine/heat_balance.h"
#include "engine/input_ranges.h"
#include "engine/line_report.h"
#include "engine/measurements.h"
#include "engine/span_state.h"
#include "excel/workbook_reader.h"
#include "measure/initial_state.h"
#include "model/files.h"
#include "model/format.h"
#include "model/parallel.h"
#include "model/text.h"

namespace app {

// ---- A step's weather at a span

double windAngleToSpan(double direction, double orientation) {
    // Folds the difference into 0..90°, so a wind along the span from either side gives 0 and one
    // across it 90; e.g. direction 350, orientation 20: |−330| mod 180 = 150, which gives 180 −
    // 150 = 30.
    const double a = std::fmod(std::fabs(direction - orientation), 180.0);
    return a > 90 ? 180 - a : a;
}

// Takes time as a day serial whose fraction is the time of day, and latitude in degrees, and
// reports whether the sun's altitude is negative at that moment.
bool sunBelowHorizon(double latitude, double time) {
    constexpr double kRad = std::numbers::pi / 180;
    const double day = std::floor(time);
    const double hour = (time - day) * 24;
    // The day of the year counts from 1 January of the same year, so 1 January gives n = 1; e.g.
    // near n = 172 the declination comes to about +23.4°, and a fraction of 0.5 gives hour 12 and
    // an hour angle of 0.
    excel::DateParts p = excel::decodeDateTime(day);
    excel::DateParts jan1{.year = p.year, .month = 1, .day = 1};
    double first = day;
    excel::encodeDateTime(jan1, first);
    const double n = day - first + 1;  // day of the year
    // The sun's declination through the year, and its hour angle at local solar time.
    const double declination = 23.44 * std::sin(2 * std::numbers::pi * (284 + n) / 365);
    const double hourAngle = 15 * (hour - 12);
    const double sinAltitude = std::sin(latitude * kRad) * std::sin(declination * kRad) +
                               std::cos(latitude * kRad) * std::cos(declination * kRad) * std::cos(hourAngle * kRad);
    return sinAltitude < 0;
}

// A step's own sky code wins; without one the step gets code 3 when the sun is below the horizon
// with the span's Fi taken as latitude, else 0.
int stepSky(const model::TySpan& s, const WeatherStep& step) {
    if (step.sky) return *step.sky;
    return sunBelowHorizon(s.Fi, step.time) ? 3 : 0;
}

engine::WeatherChange stepChange(const model::TySpan& s, const WeatherStep& step) {
    engine::WeatherChange c;
    c.airTemp = double(step.airTemp);
    c.windSpeed = double(step.windSpeed);
    // The angle is taken against the span's AngP and rounded through float, to the precision of
    // the step's own float values; a step without a current leaves c.current as WeatherChange has
    // it.
    c.windAngle = double(static_cast<float>(windAngleToSpan(step.windDirection, s.AngP)));
    c.sky = stepSky(s, step);
    if (step.current) c.current = double(*step.current);
    return c;
}

// ---- What limits a line

std::vector<std::string> spanNames(const model::TyLine& line) {
    // Spans are numbered from 1 in line.Spans, so element k − 1 of the result names span k, which
    // limitText relies on.
    std::vector<std::string> out;
    for (int k = 1; k <= line.SpanCount; ++k) out.push_back(spanName(line.Spans[std::size_t(k)]));
    return out;
}

std::string limitText(const std::vector<std::string>& spans, const Limit& l) {
    // l.span is 1-based; 0 or a number past the list shows a question mark instead of a name.
    auto span = [&] {
        if (l.span < 1 || std::size_t(l.span) > spans.size()) return std::string("пролёт ?");
        return "пролёт " + spans[std::size_t(l.span - 1)];
    };
    // Only the end equipment kinds append this suffix with their end number, 1 or 2.
    const std::string end = ", конец " + std::to_string(l.end);
    switch (l.kind) {
        case LimitKind::None:
            return "";
        case LimitKind::MaxTemp:
            return "максимально допустимая температура, " + span();
        case LimitKind::LongTermTemp:
            return "длительно допустимая температура, " + span();
        case LimitKind::GroundClearance:
            return span() + ", габарит до земли";
        case LimitKind::ObstacleClearance:
            return span() + ", габарит до препятствия " + std::to_string(l.obstacle);
        case LimitKind::Undetermined:
            return span() + ", начальное состояние не определено";
        case LimitKind::Cable:
            return "кабельная вставка";
        case LimitKind::Bus:
            return "ошиновка" + end;
        case LimitKind::Busbar:
            return "шины" + end;
        case LimitKind::Switch:
            return "выключатель" + end;
        case LimitKind::Disconnector:
            return "разъединитель" + end;
        case LimitKind::LineTrap:
            return "ВЧ-заградитель" + end;
        case LimitKind::Transformer:
            return "трансформатор тока" + end;
    }
    return "";
}

int equipmentColumn(double airTemp) {
    // Column k holds 5·k − 25 °C.
    const double k = std::ceil((airTemp + 25) / 5 - 1e-9);
    return int(std::clamp(k, 1.0, 13.0));
}

namespace {

// ---- One span over the steps

// What a line report row gives of a span in one weather, per conductor.
struct SpanStep {
    // Per-conductor values: Imd at the conductor's TMax, Idd at the context's TDop, Tc the
    // conductor temperature with the step's current split over Mpr conductors, and Ip the
    // clearance current, which only evaluate fills.
    double Imd = 0, Idd = 0, Ip = 0, Tc = 0;
    int obstacle = 0;  // of the smallest row's clearance current; 0: the ground
    // An undetermined span gets bounds 0..0 from estimate and Ip 0 from evaluate, so at its steps
    // it offers a clearance current of 0 and brings the line's cut down to 0.
    bool undetermined = false;
    // Where Ip lies, known without its searches.
    engine::CurrentBounds bounds;
};

// The reference state the fit gives: what depends on the design wind (the fit starts from
// its load; the two-point method fits under it).
struct Reference {
    // Read from the scratch span that recomputeInitialState fits for one wind; fitFor lays them
    // over copies of the first fit.
    float Si, Tv, V, Bg;
};

// A span as the line calculation prepares it (its ground profile extended, the measurement
// check's corrections), fitted to its measurements once for each design wind speed met.
class PreparedSpan {
public:
    // Works on its own copy of the stored span; the profile additions and the check's results are
    // dropped, and what the two calls leave in base_ is what every fit starts from.
    PreparedSpan(const model::TySpan& stored, const engine::CalcContext& ctx) : base_(stored), ctx_(ctx) {
        engine::ProfileAdditions added;
        (void)engine::rebuildGroundProfile(base_, ctx.twoPointMethod, added);
        (void)engine::checkMeasurements(ctx.twoPointMethod, base_);
    }
    const model::TySpan& base() const { return base_; }

    // The span fitted for one design wind: raw is the span the ground search and the first
    // obstacle see, cleaned the one after the report's first state (profile cleaned); the
    // searches over each serve every weather of their wind and ice.
    struct Fitted {
        model::TySpan raw, cleaned;
        std::shared_ptr<engine::ClearanceShapes> rawShapes, cleanedShapes;
        std::optional<engine::SpanClearances> rawSearch, cleanedSearch;
        engine::SpanClearances& searchOver(bool isRaw, const model::TyLine& line, const engine::Weather& w,
                                           const engine::CalcContext& ctx) {
            // Keeps one search each for raw and cleaned, rebuilt only when w's wind or ice differs
            // from what it was built with; the ClearanceShapes handed in are shared by the Fitted
            // of every wind.
            auto& s = isRaw ? rawSearch : cleanedSearch;
            if (!s || !engine::sameWindAndIce(s->mechanics(), w))
                s.emplace(line, isRaw ? raw : cleaned, w, ctx, isRaw ? rawShapes : cleanedShapes);
            return *s;
        }
    };

    // The span fitted for design wind v.
    Fitted& fitFor(float v) {
        // Memoised on two levels: fitted_ holds the spans for a wind until dropFitted, while
        // references_ holds only the reference state and outlives it, so a wind met again later
        // costs copies, not a new fit. Keys are exact float speeds.
        if (auto it = fitted_.find(v); it != fitted_.end()) return *it->second;
        auto ref = references_.find(v);
        if (ref == references_.end()) {
            model::TySpan scratch = base_;
            scratch.Vv = v;
            // The first fit gets a null first_, later ones the first fit's span, and all share
            // sagFits_; a false result ends the whole rating as an EngineError.
            if (!measure::recomputeInitialState(scratch, ctx_, first_.get(), sagFits_))
                throw engine::EngineError("the latest measurement has no sag");
            // Every fit starts from the span of the first: only the reference state differs.
            if (!first_) {
                first_ = std::make_unique<model::TySpan>(scratch);
                firstCleaned_ = std::make_unique<model::TySpan>(scratch);
                engine::cleanProfile(*firstCleaned_);
            }
            ref = references_.emplace(v, Reference{scratch.Si, scratch.Tv, scratch.V, scratch.Bg}).first;
        }
        // Both spans start from the first fit, raw as fitted and cleaned after cleanProfile, then
        // take this wind's Vv and reference state.
        auto f = std::make_unique<Fitted>();
        f->raw = *first_;
        f->cleaned = *firstCleaned_;
        // The geometry is the same in every wind: so is where each clearance meets its limit.
        f->rawShapes = rawShapes_;
        f->cleanedShapes = cleanedShapes_;
        for (model::TySpan* s : {&f->raw, &f->cleaned}) {
            s->Vv = v;
            s->Si = ref->second.Si;
            s->Tv = ref->second.Tv;
            s->V = ref->second.V;
            s->Bg = ref->second.Bg;
        }
        return *fitted_.emplace(v, std::move(f)).first->second;
    }
    // Lets the fitted spans go; the fits themselves are kept.
    void dropFitted() { fitted_.clear(); }

private:
    model::TySpan base_;
    // Held by reference: the context must outlive the span; rateLines keeps it in its RatedLine.
    const engine::CalcContext& ctx_;
    std::unique_ptr<model::TySpan> first_, firstCleaned_;
    // Filled by the searches of every wind's Fitted, since the geometry, and with it where each
    // clearance meets its limit, is the same in each.
    std::shared_ptr<engine::ClearanceShapes> rawShapes_ = std::make_shared<engine::ClearanceShapes>(),
                                             cleanedShapes_ = std::make_shared<engine::ClearanceShapes>();
    engine::SagFitMemo sagFits_;
    std::map<float, Reference> references_;
    std::map<float, std::unique_ptr<Fitted>> fitted_;
};

// Whether obstacle row j of the span has a clearance search of its own.
bool searchedObstacle(const model::TySpan& s, int j) { return s.PrepCount > 0 && s.Prep[j].Lprep > 0.1f; }

// What the line report computes of the span in weather w but its clearance current, of
// which only the bounds.
SpanStep estimate(const model::TyLine& line, PreparedSpan::Fitted& p, const engine::Weather& w,
                  const engine::CalcContext& ctx) {
    // The heat balance values are computed outright; for the clearance current only the bands from
    // groundBand and obstacleBand are gathered and turned into bounds, without ground() or
    // obstacle().
    const model::TySpan& s = p.raw;
    SpanStep r;
    const engine::HeatBalance heat(s, w);
    r.Imd = heat.currentPerConductor(s.Pr.TMax);
    r.Idd = heat.currentPerConductor(ctx.TDop);
    r.Tc = heat.conductorTemp(w.current / s.Mpr);
    if (!engine::initialStressDetermined(s)) {
        r.undetermined = true;
        r.bounds = {0, 0};
        return r;
    }
    // Eleven slots: the ground and at most ten obstacle rows; rows past the tenth add no band
    // here.
    std::array<engine::ClearanceBand, 11> bands;
    std::size_t n = 0;
    bands[n++] = p.searchOver(true, line, w, ctx).groundBand();
    for (int j = 1; j <= std::max(1, s.PrepCount) && j <= 10; ++j)
        if (searchedObstacle(s, j))
            bands[n++] = p.searchOver(j == 1, line, w, ctx).obstacleBand(j, engine::ObstacleRule::ReportDistance);
    // The bounds are per conductor like the rest of SpanStep; firstPass scales them by Mpr into
    // line currents.
    r.bounds = engine::currentBounds(heat, std::span(bands.data(), n));
    return r;
}

// The span's clearance current in weather w as the line report's rows give it, from the
// searches that can come to at most cut per conductor: the others count as infinite, and
// so does the whole when none can.
SpanStep evaluate(const model::TyLine& line, PreparedSpan::Fitted& p, const engine::Weather& w,
                  const engine::CalcContext& ctx, double cut = std::numeric_limits<double>::infinity()) {
    constexpr double kUnsearched = std::numeric_limits<double>::infinity();
    const model::TySpan& s = p.raw;
    SpanStep r;
    if (!engine::initialStressDetermined(s)) {
        r.undetermined = true;
        return r;
    }
    std::optional<engine::HeatBalance> heat;
    // With an infinite cut every search runs; with a finite one the heat balance is built once, at
    // the first band, and a search runs only when its band's lower bound is at most cut.
    auto needed = [&](const engine::ClearanceBand& band) {
        if (cut == kUnsearched) return true;
        if (!heat) heat.emplace(s, w);
        return engine::currentBounds(*heat, std::span(&band, 1)).lower <= cut;
    };
    engine::SpanClearances& raw = p.searchOver(true, line, w, ctx);
    const double Ig = needed(raw.groundBand()) ? double(raw.ground(w).current) : kUnsearched;
    double best = std::numeric_limits<double>::infinity();
    const int rows = std::max(1, s.PrepCount);
    // Each row's current is the smaller of the ground's and its obstacle's; the smallest row wins,
    // the first of equal ones, and obstacle stays 0 when the ground is smaller or equal. E.g. Ig
    // 800, row 1 650, row 2 900: rows give 650 and 800, so Ip is 650 at obstacle 1.
    for (int j = 1; j <= rows; ++j) {
        double Ip = Ig;
        int obstacle = 0;
        if (searchedObstacle(s, j)) {
            engine::SpanClearances& c = p.searchOver(j == 1, line, w, ctx);
            constexpr auto rule = engine::ObstacleRule::ReportDistance;
            const double Io = needed(c.obstacleBand(j, rule)) ? double(c.obstacle(j, rule, w).current) : kUnsearched;
            Ip = std::min(Ig, Io);
            if (Io < Ig) obstacle = j;
        }
        if (Ip < best) {
            best = Ip;
            r.obstacle = obstacle;
        }
    }
    // When no band was searched, best stays infinite, so this span sets no clearance current.
    r.Ip = best;
    return r;
}

// The line's totals over some of its spans at one step; add() and later() keep the line
// report's rule: a later span replaces a total only when strictly smaller (larger).
struct Partial {
    // Currents here are per line: a span's per-conductor values times m, its conductor count.
    LineTotals t;
    // All but the clearance current, of span k of m conductors.
    void addHeat(int k, double m, const SpanStep& s) {
        // Strict comparisons keep the first span on ties, which matches the order in which
        // firstPass adds spans.
        if (m * s.Imd < t.maxCurrent) {
            t.maxCurrent = m * s.Imd;
            t.maxCurrentSpan = k;
        }
        if (m * s.Idd < t.longTermCurrent) {
            t.longTermCurrent = m * s.Idd;
            t.longTermCurrentSpan = k;
        }
        if (s.Tc > t.hottestTemp) {
            t.hottestTemp = s.Tc;
            t.hottestSpan = k;
        }
    }
    void addClearance(int k, double m, const SpanStep& s) {
        // Also keeps the winning span's obstacle and undetermined flag, from which judge names the
        // clearance limit.
        if (m * s.Ip < t.clearanceCurrent) {
            t.clearanceCurrent = m * s.Ip;
            t.clearanceCurrentSpan = k;
            t.clearanceObstacle = s.obstacle;
            t.clearanceUndetermined = s.undetermined;
        }
    }
    // Merges a Partial of spans that come after this one: only strictly better values replace, so
    // on ties the earlier spans keep their numbers, as if all spans had been added in one run.
    void later(const Partial& o) {
        if (o.t.maxCurrent < t.maxCurrent) {
            t.maxCurrent = o.t.maxCurrent;
            t.maxCurrentSpan = o.t.maxCurrentSpan;
        }
        if (o.t.longTermCurrent < t.longTermCurrent) {
            t.longTermCurrent = o.t.longTermCurrent;
            t.longTermCurrentSpan = o.t.longTermCurrentSpan;
        }
        if (o.t.clearanceCurrent < t.clearanceCurrent) {
            t.clearanceCurrent = o.t.clearanceCurrent;
            t.clearanceCurrentSpan = o.t.clearanceCurrentSpan;
            t.clearanceObstacle = o.t.clearanceObstacle;
            t.clearanceUndetermined = o.t.clearanceUndetermined;
        }
        if (o.t.hottestTemp > t.hottestTemp) {
            t.hottestTemp = o.t.hottestTemp;
            t.hottestSpan = o.t.hottestSpan;
        }
    }
};

// The key of a span's weather: two steps with the same give the same currents.
struct WeatherKey {
    // The step's current is not in the key; firstPass recomputes Tc, the one value it changes.
    // Fields compare as floats, so weathers differing only beyond float precision share one entry.
    float airTemp, windSpeed, windAngle;
    int sky;
    bool operator==(const WeatherKey&) const = default;
};
struct WeatherKeyHash {
    std::size_t operator()(const WeatherKey& k) const {
        // Mixes the three floats with a multiplier and xor, then adds the sky code.
        std::size_t h = std::hash<float>()(k.airTemp);
        h = h * 1000003 ^ std::hash<float>()(k.windSpeed);
        h = h * 1000003 ^ std::hash<float>()(k.windAngle);
        return h * 31 + std::size_t(k.sky);
    }
};

// ---- The line around its spans

// What the ends of a line allow at an air temperature, in the export's order of elements.
class LineEnds {
public:
    LineEnds(const model::TyLine& line, const engine::CalcContext& ctx) : line_(line), ctx_(ctx) {
        // A line with no spans gets no bus sites; judge still offers its end equipment.
        if (line.SpanCount < 1) return;
        const struct {
            const model::TyConductor& bus;
            int count;
            LimitKind kind;
            int end;
        } buses[4] = {{line.Bus1, line.CountWireInBus1, LimitKind::Bus, 1},
                      {line.Bus3, line.CountWireInBus3, LimitKind::Busbar, 1},
                      {line.Bus2, line.CountWireInBus2, LimitKind::Bus, 2},
                      {line.Bus4, line.CountWireInBus4, LimitKind::Busbar, 2}};
        for (const auto& b : buses) {
            if (b.bus.Mark.empty()) continue;
            // The bus strung where span 1 is, with at least one wire (the export's rule).
            model::TySpan site = line.Spans[1];
            site.Pr = b.bus;
            site.Mpr = std::max(1, b.count);
            // Buses leave the span and obstacle of their Limit at 0; kind and end identify them.
            buses_.push_back({site, {b.kind, 0, 0, b.end}});
        }
    }

    // The bus weather: span 1's, in the export's 0.6 m/s across the bus.
    static engine::Weather busWeather(engine::Weather w) {
        w.windSpeed = double(0.6f);
        w.windAngle = 90;
        return w;
    }

    // Smallest long-term and emergency current with what sets them, the line's own first.
    void judge(RatingRow& row, const engine::Weather& span1, double equipmentTemp) const {
        const LineTotals& t = row.totals;
        // The clearance limit is Undetermined before ObstacleClearance before GroundClearance; a
        // clearanceCurrentSpan of 0 means no span set the clearance current, and then no clearance
        // limit is offered.
        Limit clearance{t.clearanceUndetermined ? LimitKind::Undetermined
                        : t.clearanceObstacle   ? LimitKind::ObstacleClearance
                                                : LimitKind::GroundClearance,
                        t.clearanceCurrentSpan, t.clearanceObstacle, 0};
        if (t.clearanceCurrentSpan == 0) clearance = {};
        struct Best {
            // 100000 stands until an offer beats it, so with nothing offered a row reads 100000
            // with Limit None. Strict < keeps the first offer on ties: the line's own limits, then
            // the cable, then end 1, then end 2; e.g. a 900 A long-term limit beats a 900 A
            // clearance one.
            double value = 100000;
            Limit limit;
            void offer(double v, const Limit& l) {
                if (v < value) {
                    value = v;
                    limit = l;
                }
            }
        } longTerm, emergency;
        if (t.longTermCurrentSpan) longTerm.offer(t.longTermCurrent, {LimitKind::LongTermTemp, t.longTermCurrentSpan});
        if (t.maxCurrentSpan) emergency.offer(t.maxCurrent, {LimitKind::MaxTemp, t.maxCurrentSpan});
        if (clearance.kind != LimitKind::None) {
            longTerm.offer(t.clearanceCurrent, clearance);
            emergency.offer(t.clearanceCurrent, clearance);
        }
        // A zero cable rating means no cable insert.
        if (line_.CableDDTN != 0) longTerm.offer(line_.CableDDTN, {LimitKind::Cable});
        if (line_.CableADTN != 0) emergency.offer(line_.CableADTN, {LimitKind::Cable});
        const engine::Weather bw = busWeather(span1);
        // The equipment column follows equipmentTemp, not the bus weather's air temperature;
        // rateLines passes the warmest design temperature of the spans, or the step's air
        // temperature.
        const int col = equipmentColumn(equipmentTemp);
        auto items = [&](int end) {
            for (const auto& b : buses_) {
                if (b.limit.end != end) continue;
                // Bus long-term ratings take the context, the emergency ones only the site and
                // weather; an EngineError here reaches rateLines, which reports it against the
                // buses and busbars.
                longTerm.offer(engine::getAmperDD(b.site, bw, ctx_), b.limit);
                emergency.offer(engine::getAmperMD(b.site, bw), b.limit);
            }
            // Each end holds switch, disconnector, Minelayer and current transformer in that
            // order, the third reported as LineTrap; an element with an empty FullName is absent.
            const model::TyKO* ko[4] = {
                end == 1 ? &line_.Switch1 : &line_.Switch2, end == 1 ? &line_.Disconnector1 : &line_.Disconnector2,
                end == 1 ? &line_.Minelayer1 : &line_.Minelayer2, end == 1 ? &line_.Transformer1 : &line_.Transformer2};
            const LimitKind kinds[4] = {LimitKind::Switch, LimitKind::Disconnector, LimitKind::LineTrap,
                                        LimitKind::Transformer};
            for (int i = 0; i < 4; ++i) {
                if (ko[i]->FullName.empty()) continue;
                // The catalogues' 500000 is no limit.
                constexpr std::int32_t kNoLimit = 500000;
                // DDTN and ADTN are indexed by the column directly, so columns 1..13 must be valid
                // indexes in these arrays.
                if (ko[i]->DDTN[col] != kNoLimit) longTerm.offer(ko[i]->DDTN[col], {kinds[i], 0, 0, end});
                if (ko[i]->ADTN[col] != kNoLimit) emergency.offer(ko[i]->ADTN[col], {kinds[i], 0, 0, end});
            }
        };
        items(1);
        items(2);
        row.permissible = longTerm.value;
        row.limitedBy = longTerm.limit;
        row.emergency = emergency.value;
        row.emergencyLimitedBy = emergency.limit;
    }

private:
    struct BusSite {
        model::TySpan site;
        Limit limit;
    };
    const model::TyLine& line_;
    const engine::CalcContext& ctx_;
    std::vector<BusSite> buses_;
};

// A piece of the work: spans first..last of one line over every step (index 0 the design
// conditions), its totals per step.
struct Unit {
    // first..last are 1-based span numbers, empty when last < first as for a line with no spans;
    // totals holds one Partial per step.
    int line = 0;  // index into the lines rated
    int first = 0, last = 0;
    std::vector<Partial> totals;
    // Between the two passes: the spans as prepared and fitted, the bounds of each one's
    // clearance current (line current) at each step (span-major), and the smallest upper one
    // of the unit's spans at each step.
    std::vector<std::unique_ptr<PreparedSpan>> spans;
    // lower and upper are line currents, per-conductor bounds times Mpr; upper is filled only in
    // the Checked mode, where the second pass holds each search to it.
    std::vector<double> lower, upper, smallestUpper;
    // Spans found undetermined in the first pass, joined per line into one notice.
    std::set<int> undetermined;
    // A calculation error: where it happened.
    bool failed = false;
    // The span and step counters at the moment the error came; step 0 is the design conditions.
    int failedSpan = 0, failedStep = 0;
    std::string failure;
};

std::string stepName(const WeatherSeries& series, int step) {
    // Step i names series.steps[i − 1] by its time.
    return step == 0 ? std::string("расчетные условия") : weatherTimeText(series.steps[std::size_t(step - 1)].time);
}

}  // namespace

RatingResult rateLines(const std::vector<RatedLine>& lines, const WeatherSeries& series, int jobs,
                       engine::Progress* progress) {
    RatingResult out;
    // Line names prefix messages only when more than one line is rated.
    const bool several = lines.size() > 1;
    auto named = [&](const RatedLine& l, const std::string& text) {
        return several ? lineName(*l.line, l.number) + ": " + text : text;
    };
    // The checks of the line calculation first, as it makes them: a span it rejects stops
    // everything before anything is computed.
    for (const RatedLine& l : lines) {
        // Each line's checks run on a copy; an EngineError becomes the calculation-error message.
        // A text already gathered is not added again, so lines with the same complaint report it
        // once, and the first line not ready returns with what has been gathered so far.
        model::TyLine copy = *l.line;
        std::vector<engine::ProfileAdditions> added(std::size_t(copy.SpanCount) + 1);
        std::vector<Message> messages;
        bool ready = false;
        try {
            ready = prepareSpans(copy, l.ctx, added, messages);
        } catch (const engine::EngineError&) {
            messages.push_back({engine::kCalcErrorMessage});
        }
        for (Message& m : messages) {
            m.text = named(l, m.text);
            if (std::none_of(out.messages.begin(), out.messages.end(),
                             [&](const Message& x) { return x.text == m.text; }))
                out.messages.push_back(std::move(m));
        }
        if (!ready) {
            out.stopped = true;
            return out;
        }
    }

    const int steps = int(series.steps.size());
    // jobs ≤ 0 means one per hardware thread, and 1 when that count is unknown.
    if (jobs <= 0) jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    // Every per-step array holds steps + 1 entries, slot 0 the design conditions.
    const std::size_t perSpan = std::size_t(steps) + 1;
    // Each span-step is worth kShares of progress: kFirstShares in the first pass, the remaining
    // one spread over the second pass's searches.
    constexpr long long kShares = 10, kFirstShares = 9;
    // Enough pieces to keep every thread busy to the end, each a run of one line's spans.
    std::vector<Unit> units;
    const int lineCount = int(lines.size());
    // perLine is ceil(8·jobs / lineCount), never above 8·jobs, so each line gets min(8·jobs, n)
    // pieces, at least 1. E.g. jobs 4, n 100: 32 pieces, the first spanning 1..3, the last
    // 97..100; the integer cuts cover 1..n with no gap or overlap, and n = 0 gives one piece 1..0.
    const int perLine = std::max(1, (8 * jobs + lineCount - 1) / std::max(1, lineCount));
    long long total = 0;
    for (int li = 0; li < lineCount; ++li) {
        const int n = lines[std::size_t(li)].line->SpanCount;
        // total is the whole job in shares, the denominator of the progress.
        total += static_cast<long long>(n) * (steps + 1) * kShares;
        const int pieces = std::min(std::max(perLine, 8 * jobs), std::max(1, n));
        for (int b = 0; b < pieces; ++b) {
            Unit u;
            u.line = li;
            u.first = 1 + int(static_cast<long long>(n) * b / pieces);
            u.last = int(static_cast<long long>(n) * (b + 1) / pieces);
            u.totals.resize(perSpan);
            units.push_back(std::move(u));
        }
    }

    // Progress in shares of a span-step: most of them for its first pass, the rest spread
    // over the searches of its batch.
    std::atomic<long long> done{0};
    // stop is set by a cancel or by the first calculation error, and both passes check it before
    // each span and step.
    std::atomic<bool> stop{false};
    const auto caller = std::this_thread::get_id();
    constexpr int kScale = 1000;
    // Only the calling thread reports and polls for a cancel; the worker threads only add to done.
    // Progress is done/total on a 0..1000 scale.
    auto report = [&] {
        if (!progress || std::this_thread::get_id() != caller) return;
        progress->setProgress(int(total ? done * kScale / total : kScale), kScale);
        if (progress->cancelled()) stop = true;
    };
    if (progress) progress->setProgress(0, kScale);
    auto stepWeather = [&](const model::TySpan& base, int i) {
        // Weather 0 is the span's design weather; step i applies series.steps[i − 1] to the span.
        return i == 0 ? engine::designWeather(base) : stepChange(base, series.steps[std::size_t(i - 1)]).of(base);
    };
    auto failed = [&](Unit& u, int k, int i, const engine::EngineError& e) {
        // Records where this unit failed and stops every unit; the message is built later from the
        // first failed unit.
        u.failed = true;
        u.failedSpan = k;
        u.failedStep = i;
        u.failure = e.what();
        stop = true;
    };

    // Each span's heat balance and the bounds of its clearance current at every step; the
    // fits are kept for the second pass.
    auto firstPass = [&](Unit& u) {
        const RatedLine& l = lines[std::size_t(u.line)];
        const model::TyLine& line = *l.line;
        const bool checked = l.ctx.searches == engine::SearchMode::Checked;
        u.spans.resize(std::size_t(u.last - u.first + 1));
        // lower, and upper when checked, are span-major; smallestUpper starts at infinity for each
        // step.
        u.lower.assign(u.spans.size() * perSpan, 0);
        if (checked) u.upper.assign(u.lower.size(), 0);
        u.smallestUpper.assign(perSpan, std::numeric_limits<double>::infinity());
        int k = u.first, i = 0;
        try {
            for (; k <= u.last && !stop; ++k) {
                auto& span = u.spans[std::size_t(k - u.first)];
                span = std::make_unique<PreparedSpan>(line.Spans[std::size_t(k)], l.ctx);
                const model::TySpan& base = span->base();
                const double m = base.Mpr;
                // Kept per span, since a step's weather depends on the span's orientation and
                // latitude.
                std::unordered_map<WeatherKey, SpanStep, WeatherKeyHash> seen;
                for (i = 0; i <= steps && !stop; ++i) {
                    const engine::Weather w = stepWeather(base, i);
                    const WeatherKey key{float(w.airTemp), float(w.windSpeed), float(w.windAngle), w.sky};
                    SpanStep r;
                    if (auto it = seen.find(key); it != seen.end()) {
                        // The same weather again: only the current's temperature differs.
                        r = it->second;
                        const model::TySpan& raw = span->fitFor(float(w.windSpeed)).raw;
                        r.Tc = engine::HeatBalance(raw, w).conductorTemp(w.current / raw.Mpr);
                    } else {
                        r = estimate(line, span->fitFor(float(w.windSpeed)), w, l.ctx);
                        seen.emplace(key, r);
                    }
                    if (r.undetermined) u.undetermined.insert(k);
                    u.totals[std::size_t(i)].addHeat(k, m, r);
                    // Span-major: span k's steps sit at (k − first)·perSpan + i.
                    const std::size_t at = std::size_t(k - u.first) * perSpan + std::size_t(i);
                    u.lower[at] = m * r.bounds.lower;
                    if (checked) u.upper[at] = m * r.bounds.upper;
                    // Any span's upper bound caps the line's clearance current at that step, so
                    // the smallest over the unit's spans feeds the cut the second pass uses.
                    u.smallestUpper[std::size_t(i)] = std::min(u.smallestUpper[std::size_t(i)], m * r.bounds.upper);
                    // done is shared; (d & 63) < 9 holds when this add crossed a multiple of 64,
                    // so reports come about once per 64 shares.
                    if (const long long d = done += kFirstShares; (d & 63) < kFirstShares) report();
                }
                // The PreparedSpan stays for the second pass; only its Fitted spans are let go.
                span->dropFitted();
            }
        } catch (const engine::EngineError& e) {
            // k and i are still the span and step being worked on when the error came.
            failed(u, k, i, e);
        }
    };
    // The clearance searches of the spans whose lower bound does not exceed the line's
    // smallest upper one at the step: no other span can set the line's clearance current.
    // The self-check searches every span and holds each to its bounds.
    auto secondPass = [&](Unit& u, const std::vector<double>& cut, long long share) {
        const RatedLine& l = lines[std::size_t(u.line)];
        const model::TyLine& line = *l.line;
        // Fast searches only span-steps whose lower bound is at most the cut; the other modes
        // search every one, and Checked also throws when a search lands outside its bounds.
        const bool all = l.ctx.searches != engine::SearchMode::Fast;
        const bool checked = l.ctx.searches == engine::SearchMode::Checked;
        int k = u.first, i = 0, searched = 0;
        try {
            for (; k <= u.last && !stop; ++k) {
                const std::size_t from = std::size_t(k - u.first) * perSpan;
                PreparedSpan& span = *u.spans[std::size_t(k - u.first)];
                const model::TySpan& base = span.base();
                const double m = base.Mpr;
                for (i = 0; i <= steps && !stop; ++i) {
                    const double lower = u.lower[from + std::size_t(i)];
                    // A lower bound equal to the cut is still searched, since that span can still
                    // set the minimum.
                    if (!all && lower > cut[std::size_t(i)]) continue;
                    const engine::Weather w = stepWeather(base, i);
                    const SpanStep r =
                        evaluate(line, span.fitFor(float(w.windSpeed)), w, l.ctx,
                                 all ? std::numeric_limits<double>::infinity() : cut[std::size_t(i)] / m);
                    const double found = m * r.Ip;
                    // found may be infinite when every band lay above the cut; only the Checked
                    // mode tests it, and there the cut is infinite.
                    if (checked && !(found >= lower && found <= u.upper[from + std::size_t(i)]))
                        throw engine::SearchMismatch("span " + spanName(base) + ", " + stepName(series, i) + ": " +
                                                     std::to_string(found) + " A outside its bounds " +
                                                     std::to_string(lower) + " .. " +
                                                     std::to_string(u.upper[from + std::size_t(i)]) + " A");
                    u.totals[std::size_t(i)].addClearance(k, m, r);
                    done += share;
                    // Reports every 16th search of this unit, which takes effect on the calling
                    // thread only.
                    if ((++searched & 15) == 0) report();
                }
                span.dropFitted();
            }
        } catch (const engine::EngineError& e) {
            failed(u, k, i, e);
        }
    };

    // Lines in batches of a few thousand spans, so that what the passes share stays small.
    constexpr long long kBatchSpans = 2000;
    for (std::size_t first = 0; first < units.size() && !stop;) {
        std::size_t end = first;
        long long spans = 0;
        // A batch closes once it holds kBatchSpans spans, never between two units of one line: a
        // line's cut needs all its units through the first pass. At the start spans is 0, so
        // units[end − 1] is not read when end is first.
        while (end < units.size() && (spans < kBatchSpans || units[end].line == units[end - 1].line)) {
            spans += units[end].last - units[end].first + 1;
            ++end;
        }
        // Both passes hand each unit of the batch to parallelFor, and the second starts only after
        // the first returns.
        model::parallelFor(int(end - first), jobs, [&](int x) { firstPass(units[first + std::size_t(x)]); });
        // The smallest upper bound of each line at each step.
        std::map<int, std::vector<double>> cut;
        for (std::size_t x = first; x < end; ++x) {
            // Starts at 100000, the same no-limit value judge uses; a unit with an empty
            // smallestUpper adds nothing.
            auto& c = cut.try_emplace(units[x].line, perSpan, 100000).first->second;
            for (std::size_t i = 0; i < perSpan && !units[x].smallestUpper.empty(); ++i)
                c[i] = std::min(c[i], units[x].smallestUpper[i]);
        }
        long long searches = 0;
        for (std::size_t x = first; x < end; ++x) {
            const Unit& u = units[x];
            const bool all = lines[std::size_t(u.line)].ctx.searches != engine::SearchMode::Fast;
            const auto& c = cut.at(u.line);
            // Counts the span-steps the second pass will search, by its own test, so the remaining
            // shares can be spread over them.
            for (std::size_t at = 0; at < u.lower.size(); ++at) searches += all || u.lower[at] <= c[at % perSpan];
        }
        // E.g. 2000 spans and 24 steps leave 50000 shares; with 12500 searches each adds 4.
        // Integer division can leave some over, so done is set to batchDone after the pass.
        const long long batchDone = done + spans * (steps + 1) * (kShares - kFirstShares);
        if (!stop)
            model::parallelFor(int(end - first), jobs, [&](int x) {
                Unit& u = units[first + std::size_t(x)];
                secondPass(u, cut.at(u.line), spans * (steps + 1) * (kShares - kFirstShares) / std::max(1LL, searches));
            });
        done = batchDone;
        for (std::size_t x = first; x < end; ++x) {
            Unit& u = units[x];
            // The passes' memory goes with the batch; only totals, undetermined and the failure
            // fields stay.
            u.spans.clear();
            u.lower = {};
            u.upper = {};
            u.smallestUpper = {};
        }
        first = end;
    }
    report();
    if (progress) progress->setProgress(kScale, kScale);

    // The first failed unit in line and span order gives the only error message, naming its span
    // and step, and nothing is rated.
    for (const Unit& u : units)
        if (u.failed) {
            const RatedLine& l = lines[std::size_t(u.line)];
            const model::TySpan& s = l.line->Spans[std::size_t(u.failedSpan)];
            out.messages.push_back({named(l, std::string(engine::kCalcErrorMessage) + " (пролёт " + spanName(s) + ", " +
                                                 stepName(series, u.failedStep) + ")")});
            out.stopped = true;
            return out;
        }
    // A stop without a failure was a cancel.
    if (stop) {
        out.cancelled = true;
        return out;
    }

    // Each line's pieces joined in span order, then its ends.
    std::size_t next = 0;
    for (int li = 0; li < lineCount; ++li) {
        const RatedLine& l = lines[std::size_t(li)];
        const model::TyLine& line = *l.line;
        std::vector<Partial> totals(std::size_t(steps) + 1);
        std::set<int> undetermined;
        for (; next < units.size() && units[next].line == li; ++next) {
            // Merged in span order, so ties keep the earliest span as a single run would.
            for (int i = 0; i <= steps; ++i) totals[std::size_t(i)].later(units[next].totals[std::size_t(i)]);
            undetermined.insert(units[next].undetermined.begin(), units[next].undetermined.end());
        }
        // Spans whose initial state is not determined go into one notice per line.
        if (!undetermined.empty())
            out.messages.push_back(
                {named(l, engine::undeterminedSpansMessage(line, {undetermined.begin(), undetermined.end()})),
                 MessageKind::Notice});

        LineRating r;
        r.line = l.number;
        r.title = engine::lineTitle(line);
        r.spans = spanNames(line);
        r.hasLoad = series.hasCurrent;
        const LineEnds ends(line, l.ctx);
        const bool hasSpans = line.SpanCount >= 1;
        try {
            // The design row: every span at its own conditions, the equipment at the
            // warmest design air temperature of the spans.
            {
                RatingRow& d = r.design;
                d.totals = totals[0].t;
                // The design air temperature is the warmest of the spans' Tvv; a line with no
                // spans takes 25 °C and default weather, and wind and sky come from span 1.
                double warmest = hasSpans ? -std::numeric_limits<double>::infinity() : 25;
                for (int k = 1; k <= line.SpanCount; ++k)
                    warmest = std::max(warmest, double(line.Spans[std::size_t(k)].Tvv));
                const model::TySpan* s1 = hasSpans ? &line.Spans[1] : nullptr;
                d.airTemp = float(warmest);
                d.windSpeed = s1 ? s1->Vv : 0;
                d.sky = s1 ? s1->Tzv : 0;
                engine::Weather w = s1 ? engine::designWeather(*s1) : engine::Weather{};
                w.airTemp = warmest;
                // Buses are rated in span 1's design weather at that warmest temperature, and the
                // equipment column follows it too.
                ends.judge(d, w, warmest);
                d.load = lineDesignCurrent(line);
                if (hasSpans) d.conductorTemp = d.totals.hottestTemp;
                // margin is negative when the design current exceeds the permissible one.
                d.margin = d.permissible - *d.load;
                d.overLimit = *d.load > d.permissible;
            }
            r.steps.resize(std::size_t(steps));
            for (int i = 1; i <= steps; ++i) {
                const WeatherStep& st = series.steps[std::size_t(i - 1)];
                RatingRow& row = r.steps[std::size_t(i - 1)];
                row.time = st.time;
                row.airTemp = st.airTemp;
                row.windSpeed = st.windSpeed;
                row.windDirection = st.windDirection;
                row.current = st.current;
                row.totals = totals[std::size_t(i)].t;
                engine::Weather w;
                // Steps judge the ends in span 1's weather for that step; with no spans only the
                // air temperature is set, and the sky is the step's own or 0.
                if (hasSpans) {
                    w = stepChange(line.Spans[1], st).of(line.Spans[1]);
                    row.sky = w.sky;
                } else {
                    w.airTemp = st.airTemp;
                    row.sky = st.sky.value_or(0);
                }
                ends.judge(row, w, double(st.airTemp));
                // Load, conductor temperature, margin and excess exist only for steps with a
                // current; r.overLimit counts the steps over.
                if (st.current) {
                    row.load = double(*st.current);
                    if (hasSpans) row.conductorTemp = row.totals.hottestTemp;
                    row.margin = row.permissible - *row.load;
                    row.overLimit = *row.load > row.permissible;
                    r.overLimit += row.overLimit;
                }
                // gain is relative to the design permissible current: 1150 A against 1000 A gives
                // 0.15, shown as +15 %.
                if (r.design.permissible > 0) row.gain = row.permissible / r.design.permissible - 1;
                // lowest indexes the step with the smallest permissible current, the first of
                // equals; a negative value means none chosen yet.
                if (r.lowest < 0 || row.permissible < r.steps[std::size_t(r.lowest)].permissible) r.lowest = i - 1;
            }
        } catch (const engine::EngineError&) {
            // An error here is reported against the buses and busbars, drops every line rated so
            // far and stops.
            out.messages.push_back({named(l, engine::kCalcErrorMessage + std::string(" (ошиновка и шины)"))});
            out.stopped = true;
            out.lines.clear();
            return out;
        }
        out.lines.push_back(std::move(r));
    }
    return out;
}

// ---- The command

RatingResult rateLinesCommand(const Session& s, Asker& asker, Worker& worker, const WeatherSeries& series,
                              const std::vector<int>& numbers,
                              const std::function<bool(const model::TyLine&)>& twoPointMethod, int jobs) {
    RatingResult out;
    auto stop = [&](std::vector<Message> msgs) {
        out.messages = std::move(msgs);
        out.stopped = true;
        return out;
    };
    std::vector<std::string> problems;
    for (int n : numbers) {
        // Numbers outside 1..LineCount are skipped in both loops.
        if (n < 1 || n > s.set.LineCount) continue;
        auto p = engine::lineInputProblems(s.set.line(n), n, engine::kRecomputingInputs);
        problems.insert(problems.end(), p.begin(), p.end());
    }
    // A non-empty refusal ends the command before any span is checked.
    if (auto refused = calculationRefusal(s, problems); !refused.empty()) return stop(refused);
    // The span checks and their questions, each text asked once, before the worker starts.
    std::map<std::string, bool> answers;
    // Answers are memoised by text, so a question raised by several lines is asked once and its
    // answer given to each.
    const auto question = [&](const std::string& q) {
        auto it = answers.find(q);
        if (it == answers.end())
            it = answers.emplace(q, asker.ask(q, Box::Custom, Buttons::YesNo) == Answer::Yes).first;
        return it->second;
    };
    std::vector<model::TyLine> copies;
    std::vector<int> kept;
    for (int n : numbers) {
        if (n < 1 || n > s.set.LineCount) continue;
        const model::TyLine& line = s.set.line(n);
        // The first line whose checks stop ends the command; its messages carry the line's name
        // only when several numbers were given.
        auto checks = lineChecks(line, question);
        if (checks.stopped) {
            if (numbers.size() > 1)
                for (auto& m : checks.messages) m.text = lineName(line, n) + ": " + m.text;
            return stop(std::move(checks.messages));
        }
        copies.push_back(line);
        kept.push_back(n);
    }
    std::vector<RatedLine> rated;
    // Pointers into copies are taken only once it is complete, since a push_back could move its
    // lines.
    for (std::size_t i = 0; i < copies.size(); ++i) {
        engine::CalcContext ctx = s.context();
        // Each line gets the session's context, with twoPointMethod decided per line when a
        // chooser is given.
        if (twoPointMethod) ctx.twoPointMethod = twoPointMethod(copies[i]);
        rated.push_back({kept[i], &copies[i], ctx});
    }
    const WeatherSeries steps = series;
    const bool finished = worker.run([&](engine::Progress& p) { out = rateLines(rated, steps, jobs, &p); });
    // An unfinished run counts as a cancel with an empty result, unless rateLines had already
    // stopped with messages.
    if (!finished && !out.stopped) {
        out = {};
        out.cancelled = true;
    }
    return out;
}

// ---- Output

std::string gainText(double gain) {
    // Rounds to whole percent: 0.184 gives "+18 %", −0.07 gives "−7 %" with a minus sign, and
    // anything rounding to 0, −0 included, gives "0 %".
    const double pct = std::round(gain * 100);
    if (pct == 0) return "0 %";
    return (pct > 0 ? "+" : "−") + model::fmt("%.0f", std::fabs(pct)) + " %";
}

namespace {

std::string floatText(float x) {
    char buf[32];
    // The shortest text that reads back as the same float: 0.6f gives "0.6", not the digits of its
    // double value.
    auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

// The number as the cell shows it, so a workbook holds what the table reads.
RatingCell numberCell(double x, const char* format) {
    // E.g. 812.6 with "%.0f" gives text "813" and number 813.
    const std::string text = model::fmt(format, x);
    return {text, std::strtod(text.c_str(), nullptr)};
}

std::string csvField(const std::string& s) {
    // Fields with a comma, quote or line break are quoted and their quotes doubled, so a"b becomes
    // "a""b"; others go as they are.
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

}  // namespace

std::vector<RatingColumn> ratingColumns(bool hasLoad) {
    // The order must match ratingCells cell for cell, since the CSV and the workbook pair cell i
    // with column i; with load a row has 17 columns, without 13.
    std::vector<RatingColumn> c = {
        {"time", "Время"},
        {"air_temperature", "t воздуха, °С"},
        {"wind_speed", "Ветер, м/с"},
        {"wind_direction", "Откуда ветер, °"},
        {"sky", "Небо"},
    };
    if (hasLoad) c.push_back({"current", "Ток линии, А"});
    for (const RatingColumn& x : std::initializer_list<RatingColumn>{
             {"max_permissible", "Iмд, А"},
             {"long_term_permissible", "Iдд, А"},
             {"clearance_permissible", "Iгаб, А"},
             {"permissible", "Допустимый ток, А"},
             {"limited_by", "Ограничивает"},
             {"emergency_permissible", "Аварийно допустимый, А"},
             {"emergency_limited_by", "Ограничивает аварийно допустимый"},
         })
        c.push_back(x);
    if (hasLoad) {
        c.push_back({"conductor_temperature", "t провода, °С"});
        c.push_back({"margin", "Запас, А"});
        c.push_back({"over_limit", "Превышение"});
    }
    c.push_back({"gain_percent", "К расчетным условиям, %"});
    return c;
}

std::vector<RatingCell> ratingCells(const LineRating& r, const RatingRow& row) {
    // The design row is told apart by address, so only r.design itself counts; it shows a text
    // instead of a time and no wind direction.
    const bool design = &row == &r.design;
    std::vector<RatingCell> c;
    c.push_back({design ? "расчетные условия" : weatherTimeText(row.time), std::nullopt});
    c.push_back({floatText(row.airTemp), double(row.airTemp)});
    c.push_back({floatText(row.windSpeed), double(row.windSpeed)});
    if (design)
        c.push_back({"", std::nullopt});
    else
        c.push_back({floatText(row.windDirection), double(row.windDirection)});
    static const char* const kSky[4] = {"ясно", "облачно", "пасмурно", "ночь"};
    // Sky codes 0..3 show as words, others as their number; the number is kept either way for the
    // CSV.
    c.push_back({row.sky >= 0 && row.sky <= 3 ? kSky[row.sky] : std::to_string(row.sky), double(row.sky)});
    if (r.hasLoad) {
        if (row.load)
            c.push_back(numberCell(*row.load, "%.0f"));
        else
            c.push_back({});
    }
    c.push_back(numberCell(row.totals.maxCurrent, "%.0f"));
    c.push_back(numberCell(row.totals.longTermCurrent, "%.0f"));
    c.push_back(numberCell(row.totals.clearanceCurrent, "%.0f"));
    c.push_back(numberCell(row.permissible, "%.0f"));
    c.push_back({limitText(r.spans, row.limitedBy), std::nullopt});
    c.push_back(numberCell(row.emergency, "%.0f"));
    c.push_back({limitText(r.spans, row.emergencyLimitedBy), std::nullopt});
    if (r.hasLoad) {
        if (row.conductorTemp)
            c.push_back(numberCell(*row.conductorTemp, "%.1f"));
        else
            c.push_back({});
        if (row.margin)
            c.push_back(numberCell(*row.margin, "%.0f"));
        else
            c.push_back({});
        // The excess cell carries 1 or 0 as a number even when its text is empty.
        c.push_back({row.overLimit ? "да" : "", row.overLimit ? 1.0 : 0.0});
    }
    // The number is the rounded percent, e.g. 18 for a gain of 0.184.
    if (row.gain)
        c.push_back({gainText(*row.gain), std::round(*row.gain * 100)});
    else
        c.push_back({});
    return c;
}

std::string ratingCsv(const std::vector<LineRating>& lines) {
    const bool several = lines.size() > 1;
    // The load columns follow the first line; rateLines sets hasLoad from the series for every
    // line, so all lines agree.
    const bool load = !lines.empty() && lines.front().hasLoad;
    std::string out;
    if (several) out += "line,";
    const auto cols = ratingColumns(load);
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (i) out += ',';
        out += cols[i].key;
    }
    out += "\n";
    for (const LineRating& r : lines) {
        // Only the steps are written, not the design row.
        for (const RatingRow& row : r.steps) {
            if (several) out += std::to_string(r.line) + ",";
            const auto cells = ratingCells(r, row);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                // Codes and percentages as numbers in the file: 3, not "ночь"; 18, not "+18 %".
                const std::string_view key = cols[i].key;
                const bool coded = key == "sky" || key == "over_limit" || key == "gain_percent";
                const std::string text =
                    coded && cells[i].number ? model::fmt("%.0f", *cells[i].number) : cells[i].text;
                if (i) out += ',';
                out += csvField(text);
            }
            out += "\n";
        }
    }
    return out;
}

void writeRatingCsv(const std::filesystem::path& file, const std::vector<LineRating>& lines) {
    // The whole text is built first and written in one atomic save.
    const std::string text = ratingCsv(lines);
    model::writeFileAtomically(file, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void writeRatingWorkbook(const std::filesystem::path& file, const LineRating& r) {
    // The library writes to a named file: a scratch file first, then the atomic save.
    static std::atomic<int> serial{0};
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() /
        ("ksr-rating-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".xlsx");
    // Removes the scratch file on every way out, throws included; a failed removal is ignored.
    struct Remove {
        std::filesystem::path p;
        ~Remove() {
            std::error_code ec;
            std::filesystem::remove(p, ec);
        }
    } remove{scratch};
    lxw_workbook* wb = workbook_new(scratch.string().c_str());
    if (!wb) throw model::FileError("не удалось создать книгу " + model::pathText(file));
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Расчет по погоде");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* red = workbook_add_format(wb);
    format_set_font_color(red, LXW_COLOR_RED);
    const auto cols = ratingColumns(r.hasLoad);
    // Row 0 holds the title, row 2 the captions, row 3 the design row and the steps follow from
    // row 4; column 0 is 18 wide, the rest 14.
    worksheet_write_string(ws, 0, 0, ("ВЛ " + r.title).c_str(), bold);
    for (std::size_t c = 0; c < cols.size(); ++c) {
        worksheet_write_string(ws, 2, lxw_col_t(c), cols[c].caption, bold);
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), c == 0 ? 18 : 14, nullptr);
    }
    auto put = [&](lxw_row_t row, const RatingRow& x, lxw_format* f) {
        const auto cells = ratingCells(r, x);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // The sky and the excess read as words, as the window shows them.
            const std::string_view key = cols[c].key;
            // Cells with a number are written as numbers, the gain as its rounded percent; cells
            // with neither a number nor text stay blank.
            if (cells[c].number && key != "sky" && key != "over_limit")
                worksheet_write_number(ws, row, lxw_col_t(c), *cells[c].number, f);
            else if (!cells[c].text.empty())
                worksheet_write_string(ws, row, lxw_col_t(c), cells[c].text.c_str(), f);
        }
    };
    put(3, r.design, bold);
    for (std::size_t i = 0; i < r.steps.size(); ++i)
        put(lxw_row_t(4 + i), r.steps[i], r.steps[i].overLimit ? red : nullptr);
    // Freezing at row 4, column 1 keeps the title, captions, design row and time column in view.
    worksheet_freeze_panes(ws, 4, 1);
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw model::FileError("не удалось записать книгу " + model::pathText(file));
    // The closed workbook is read back and saved to file atomically; the scratch file goes when
    // remove leaves scope.
    model::writeFileAtomically(file, model::readWholeFile(scratch));
}

}  // namespace app
