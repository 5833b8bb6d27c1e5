#include "engine/line_report.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/currents.h"
#include "engine/error.h"
#include "engine/geometry.h"
#include "engine/heat_balance.h"
#include "engine/limits.h"
#include "engine/span_report.h"
#include "engine/transient.h"
#include "model/format.h"
#include "model/parallel.h"

namespace engine {

namespace {
// Every row of these reports goes through cells(): no number can push a table apart or
// print "inf" or "nan".
std::string format(std::string_view f, std::initializer_list<model::FmtArg> args) { return cells(f, args); }
}  // namespace

namespace {

const char* const kRule =
    " ----------------------------------------------------------------------------------------------------------------------------------------------------";
const char* const kSeparator =
    " |------------+------+------+------+------+------+------+------+------+------+------+------+------+------+------+----------+------+----------+------|";
const char* const kClosing =
    " |--------------------------------------------------------------------------------------------------------------------------------------------------|";

// The text of a value that does not exist (no obstacle, no geometry).
const char* const kMissing = "    - ";

std::string permissibleTempText(double T, double Tmax) {
    if (T > Tmax) return " > max";
    if (T < 0) return "   0  ";
    return format("%4.1f", {T});
}

// The design current's heating curve: its end temperature, and the temperature at the
// start of its last step, where the state of the row is taken (with ice, the air's).
struct Heated {
    double end = 0, stateTemp = 0;
};
Heated heatUp(const model::TySpan& s, const Weather& w, double tolerance) {
    const auto h = heatingCurve(s, w, w.current / s.Mpr, 1, tolerance);
    return {h.T, w.iceWall > 0.1f ? w.airTemp : h.Tprev};
}

// The state of a row: the span's profile cleaned first, as computeSpanState does.
void rowState(model::TySpan& s, const Weather& w, int k, double t, SpanState& out) {
    cleanProfile(s);
    SpanCalc(s, w).compute(k, t, out);
}

// The rows of a span in weather w. The ground and the first obstacle are searched over the
// span as it came (stored), which row states then leave with its profile cleaned (cleaned,
// the same span or a cleaned copy of it); the later obstacles are searched over that.
std::vector<LineRow> rowsAt(const model::TyLine& line, const model::TySpan& stored, model::TySpan& cleaned,
                            SpanClearances& before, SpanClearances& after, int spanNo, const Weather& w,
                            const CalcContext& ctx) {
    std::vector<LineRow> rows;
    const model::TySpan& s = stored;
    const int count = std::max(1, s.PrepCount);
    const HeatBalance heat(s, w);
    if (!initialStressDetermined(s)) {
        // Only the heat balance can be worked out, the same for every obstacle; no current
        // keeps a clearance that cannot be computed.
        LineRow r;
        r.span = spanNo;
        r.stressDetermined = false;
        r.red = true;
        r.Th = heatUp(s, w, 0.1).end;
        cleanProfile(cleaned);
        r.Imd = heat.currentPerConductor(s.Pr.TMax);
        r.Idd = heat.currentPerConductor(ctx.TDop);
        r.Tc = heat.conductorTemp(w.current / s.Mpr);
        for (int j = 1; j <= count; ++j) {
            r.obstacle = j;
            rows.push_back(r);
        }
        return rows;
    }
    const double Tmax = s.Pr.TMax;
    const double G = permissibleGroundClearance(line, s, ctx);
    // The ground search, the heating curve and the currents do not depend on the obstacle:
    // once per span.
    const auto ground = before.ground(w);
    const Heated heated = heatUp(s, w, 0.1);
    const double Imd = heat.currentPerConductor(Tmax);
    const double Idd = heat.currentPerConductor(ctx.TDop);
    const double Tc = heat.conductorTemp(w.current / s.Mpr);
    for (int j = 1; j <= count; ++j) {
        LineRow r;
        r.span = spanNo;
        r.obstacle = j;
        r.hasObstacle = s.PrepCount > 0 && s.Prep[j].Lprep > 0.1f;
        r.Ig = ground.current;
        r.Tg = ground.conductorTemp;
        r.Ip = r.Ig;
        if (r.hasObstacle) {
            const auto ob = (j == 1 ? before : after).obstacle(j, ObstacleRule::ReportDistance, w);
            r.Io = ob.current;
            r.To = ob.conductorTemp;
            r.Ip = std::min(r.Ig, r.Io);
        }
        SpanState atEnd;
        rowState(cleaned, w, j, heated.stateTemp, atEnd);
        r.heatedDetermined = atEnd.determined;
        r.Th = heated.end;
        r.obstacleClearance =
            judgedObstacleClearance(cleaned.Prep[j], atEnd.obstacleClearance, ObstacleRule::ReportDistance);
        r.Imd = Imd;
        r.Idd = Idd;
        r.Tc = Tc;
        SpanState st;
        rowState(cleaned, w, j, r.Tc, st);
        r.stateDetermined = st.determined;
        r.stress = st.stress;
        r.maxTension = st.maxTension;
        r.sagMid = st.sagMid;
        r.minClearance = st.minClearance;
        // The span report's rules on one row (the mid-span clearance is not in the table),
        // and a zero permissible temperature by the obstacle.
        const MechanicalCheck mech = mechanicalViolations(s, st, G);
        const CurrentBreaks current = currentBreaks({r.Ig, r.hasObstacle, r.Io, r.Tc, Tmax});
        r.breaks.ground = current.ground || mech.minClearance;
        r.breaks.obstacle = current.obstacle || (r.hasObstacle && r.To <= 0);
        r.breaks.heating = current.heating;
        r.breaks.stress = mech.stress;
        r.breaks.tension = mech.tension;
        r.red = current.any() || mech.stress || mech.tension || mech.minClearance || (r.hasObstacle && r.To <= 0);
        rows.push_back(r);
    }
    return rows;
}

// The rows of a span of the line report: its design weather, the line's span itself left
// with its profile cleaned.
std::vector<LineRow> spanRows(const model::TyLine& line, model::TySpan& s, int spanNo, const CalcContext& ctx) {
    const Weather w = designWeather(s);
    SpanClearances clearances(line, s, w, ctx);
    return rowsAt(line, s, s, clearances, clearances, spanNo, w, ctx);
}

// A row's share in the line's totals, in span order: a later row replaces a total only
// when it is strictly smaller (larger for the temperature).
void addToTotals(LineTotals& t, const LineRow& row, double m, int span) {
    if (m * row.Ip < t.minClearanceCurrent) {
        t.minClearanceCurrent = m * row.Ip;
        t.minClearanceCurrentSpan = span;
    }
    if (row.Th > t.maxConductorTemp) {
        t.maxConductorTemp = row.Th;
        t.maxConductorTempSpan = span;
    }
    if (m * row.Imd < t.minMaxCurrent) {
        t.minMaxCurrent = m * row.Imd;
        t.minMaxCurrentSpan = span;
    }
    if (m * row.Idd < t.minLongTermCurrent) t.minLongTermCurrent = m * row.Idd;
}

// Totals of spans taken in any order, as if in span order: the smaller value wins, and of
// equal ones the earlier span.
void mergeTotals(LineTotals& into, const LineTotals& from) {
    auto earlier = [](int a, int b) { return b == 0 || (a != 0 && a < b); };
    if (from.minClearanceCurrent < into.minClearanceCurrent ||
        (from.minClearanceCurrent == into.minClearanceCurrent &&
         earlier(from.minClearanceCurrentSpan, into.minClearanceCurrentSpan))) {
        into.minClearanceCurrent = from.minClearanceCurrent;
        into.minClearanceCurrentSpan = from.minClearanceCurrentSpan;
    }
    if (from.maxConductorTemp > into.maxConductorTemp ||
        (from.maxConductorTemp == into.maxConductorTemp &&
         earlier(from.maxConductorTempSpan, into.maxConductorTempSpan))) {
        into.maxConductorTemp = from.maxConductorTemp;
        into.maxConductorTempSpan = from.maxConductorTempSpan;
    }
    if (from.minMaxCurrent < into.minMaxCurrent ||
        (from.minMaxCurrent == into.minMaxCurrent && earlier(from.minMaxCurrentSpan, into.minMaxCurrentSpan))) {
        into.minMaxCurrent = from.minMaxCurrent;
        into.minMaxCurrentSpan = from.minMaxCurrentSpan;
    }
    into.minLongTermCurrent = std::min(into.minLongTermCurrent, from.minLongTermCurrent);
}

const char* const kSky[4] = {"ясно  ", "облач.", "пасм. ", "ночн. "};

// The lines of a span's rows in the table, each followed by its separator (the closing
// line after the line's last span).
void addRows(std::vector<ReportLine>& to, const model::TySpan& s, const std::vector<LineRow>& rows,
             const std::string& sky, bool lastSpan) {
    const double m = s.Mpr;
    for (const LineRow& row : rows) {
        const std::string head = " | " + format("%5s-%5s", {s.Nop1, s.Nop2}) + format("|%7u      ", {row.obstacle}) +
                                 format("|%6.0f|%6.1f|%6.0f|%6s|%6.0f|%6.0f|%6.0f|%6.0f|%6.0f|",
                                        {s.Tvv, s.Vv, s.Alfv, sky, s.Iv, m * row.Imd, m * row.Idd, m * row.Ip, row.Tc});
        std::string tail;
        if (!row.stressDetermined) {
            tail = format("%6s|%6s|%6s|  %6s  |%6s|  %6s  |%6s|",
                          {kMissing, kMissing, kMissing, kMissing, kMissing, kMissing, kMissing});
        } else {
            // A value of a state that does not exist is not printed as 0.
            auto value = [](bool exists, const char* f, double v) { return exists ? format(f, {v}) : kMissing; };
            const bool st = row.stateDetermined;
            const std::string obstacleText =
                value(row.hasObstacle && row.heatedDetermined, "%6.2f", row.obstacleClearance);
            const std::string toText = row.hasObstacle ? permissibleTempText(row.To, s.Pr.TMax) : kMissing;
            tail = format(
                "%6s|%6s|%6s|  %6s  |%6s|  %6s  |%6s|",
                {value(st, "%6.2f", row.stress), value(st, "%6.0f", row.maxTension), value(st, "%6.2f", row.sagMid),
                 value(st, "%6.2f", row.minClearance), obstacleText, permissibleTempText(row.Tg, s.Pr.TMax), toText});
        }
        to.push_back({head + tail, row.red ? Colour::Red : Colour::Black});
        to.push_back({lastSpan ? kClosing : kSeparator, Colour::Black});
    }
}

// Whether the table can show a row (rowShown) and the closing totals (totalsShown): the
// numbers addRows and the closing lines print, each finite where a cell needs it.
bool rowShown(const LineRow& row, const Weather& w, double m) {
    auto finite = [](std::initializer_list<double> xs) {
        return std::all_of(xs.begin(), xs.end(), [](double x) { return std::isfinite(x); });
    };
    if (!finite({double(float(w.airTemp)), double(float(w.windSpeed)), double(float(w.windAngle)),
                 double(float(w.current)), m * row.Imd, m * row.Idd, m * row.Ip, row.Tc}))
        return false;
    if (!row.stressDetermined) return true;
    // A permissible temperature shows as text unless it lies in 0..max.
    if (std::isnan(row.Tg) || (row.hasObstacle && std::isnan(row.To))) return false;
    return finite({row.stress, row.maxTension, row.sagMid, row.minClearance}) &&
           (!row.hasObstacle || std::isfinite(row.obstacleClearance));
}

bool totalsShown(const LineTotals& t) {
    return std::isfinite(t.minMaxCurrent) && std::isfinite(t.minLongTermCurrent) &&
           std::isfinite(t.minClearanceCurrent) && std::isfinite(t.maxConductorTemp);
}

// What the workers make of a span: its rows and their lines, or why the lines could not
// be made (a number no cell can show), kept until the report is put together.
struct SpanPart {
    std::vector<LineRow> rows;
    std::vector<ReportLine> lines;
    std::exception_ptr unshown;
};

}  // namespace

LineReport lineResultsReport(const model::TyLine& line, const CalcContext& ctx, const SpanWork& work, int jobs,
                             Progress* progress) {
    LineReport out;
    const int n = line.SpanCount;
    // The sky text of each span: a value outside 0..3 keeps the previous row's text.
    std::vector<std::string> skies(std::size_t(std::max(n, 0)));
    for (int i = 1; i <= n; ++i) {
        const int Tzv = line.Spans[std::size_t(i)].Tzv;
        skies[std::size_t(i - 1)] = Tzv >= 0 && Tzv <= 3 ? kSky[Tzv] : i > 1 ? skies[std::size_t(i - 2)] : "";
    }
    std::vector<SpanPart> parts(std::size_t(std::max(n, 0)));
    std::atomic<int> done{0};
    std::atomic<bool> cancelled{false};
    // Progress is reported on the calling thread only, so a window can update its widgets.
    const auto caller = std::this_thread::get_id();
    if (progress) progress->setProgress(0, n);
    model::parallelFor(n, jobs, [&](int i) {
        if (cancelled) return;
        model::TySpan s = line.Spans[std::size_t(i + 1)];
        if (work.prepare) work.prepare(s, i + 1);
        SpanPart& part = parts[std::size_t(i)];
        part.rows = spanRows(line, s, i + 1, ctx);
        // The rows are put into words here, on the thread that computed them.
        try {
            addRows(part.lines, s, part.rows, skies[std::size_t(i)], i + 1 == n);
        } catch (const EngineError&) {
            part.unshown = std::current_exception();
        }
        if (work.finish) work.finish(std::move(s), i + 1);
        const int d = ++done;
        if (progress && std::this_thread::get_id() == caller) {
            progress->setProgress(d, n);
            if (progress->cancelled()) cancelled = true;
        }
    });
    out.cancelled = cancelled;
    if (progress) progress->setProgress(0, n);

    Report& r = out.report;
    r.add("       Результаты расчета");
    r.add("       для ВЛ " + lineTitle(line));
    r.add(kRule);
    r.add(
        " |            |             |         Исходные данные          |  Допустимые токи,А |Темпер|Напряж|Тяжен.|Стрела|  Габарит, м     |Доп. темп.пр.    |");
    r.add(
        " |   Пролет   |№ Препятствия|----------------------------------|--------------------|прово-|в про-|пров.,|провес|-----------------|-----------------|");
    r.add(
        " |            |             |tв,гр.| v,м/с|Уг.вет|Солн.р| Ток,А|Макс.д|Дл.доп|По габ|да,гр.| воде |  кГ  |   м  |До зем мин|До пр.|До зем мин|До пр.|");
    r.add(kSeparator);
    LineTotals& t = out.totals;
    if (!out.cancelled) {
        std::size_t lines = r.lines.size();
        for (const SpanPart& p : parts) lines += p.lines.size();
        r.lines.reserve(lines + 8);
        out.rows.reserve(std::size_t(n) * 2);
    }
    for (int i = 1; i <= n && !out.cancelled; ++i) {
        SpanPart& part = parts[std::size_t(i - 1)];
        if (part.unshown) std::rethrow_exception(part.unshown);
        const double m = line.Spans[std::size_t(i)].Mpr;
        for (const LineRow& row : part.rows) {
            addToTotals(t, row, m, i);
            out.rows.push_back(row);
        }
        std::move(part.lines.begin(), part.lines.end(), std::back_inserter(r.lines));
        if (!part.rows.empty() && !part.rows.front().stressDetermined) out.undeterminedSpans.push_back(i);
    }
    auto where = [&](int k) {
        if (k < 1 || k > n) return std::string(" в пролете  - ");
        return " в пролете " + line.Spans[std::size_t(k)].Nop1 + " - " + line.Spans[std::size_t(k)].Nop2;
    };
    r.add("");
    r.add(format(" Макс. допустимый ток, А       - %6.0f", {t.minMaxCurrent}));
    r.add(where(t.minMaxCurrentSpan));
    r.add(format(" Длит. допустимый ток, А       - %6.0f", {t.minLongTermCurrent}));
    r.add(format(" Допустимый ток по габариту, А - %6.0f", {t.minClearanceCurrent}));
    r.add(where(t.minClearanceCurrentSpan));
    r.add(format(" Макс. температура провода, оС - %6.0f", {t.maxConductorTemp}));
    r.add(where(t.maxConductorTempSpan));
    return out;
}

LineAtWeathers lineAtWeathers(model::TyLine& line, const CalcContext& ctx, const SpanHook& prepare,
                              const std::vector<WeatherChange>& weathers, int rowsOf, int jobs, Progress* progress) {
    LineAtWeathers out;
    const int n = line.SpanCount, count = int(weathers.size());
    std::vector<LineTotals> totals(weathers.size());
    std::vector<std::vector<LineRow>> kept(std::size_t(std::max(n, 0)));
    std::atomic<int> failedAt{count}, done{0};
    std::atomic<bool> cancelled{false};
    std::mutex merging;
    auto failAt = [&](int k) {
        for (int f = failedAt; k < f && !failedAt.compare_exchange_weak(f, k);) {
        }
    };
    // Progress counts the calculations of a span in a weather.
    const auto caller = std::this_thread::get_id();
    const int total = n * count;
    // The calling thread tells each calculation done, by whichever thread, and asks about a
    // cancel after each: as often however the work was shared.
    int told = 0;
    auto tell = [&] {
        for (const int d = done; told < d && !cancelled;) {
            progress->setProgress(++told, total);
            if (progress->cancelled()) cancelled = true;
        }
    };
    auto advance = [&] {
        ++done;
        if (progress && std::this_thread::get_id() == caller) tell();
    };
    if (progress) progress->setProgress(0, total);
    model::parallelFor(n, jobs, [&](int i) {
        if (cancelled) return;
        model::TySpan& stored = line.Spans[std::size_t(i + 1)];
        const double m = stored.Mpr;
        std::vector<LineTotals> mine(weathers.size());
        int last = 0;
        try {
            if (prepare) prepare(stored);
            // The profile the rows' states leave (and the later obstacles are searched over).
            model::TySpan cleaned = stored;
            cleanProfile(cleaned);
            // Each search object serves every weather of its wind and ice.
            std::optional<SpanClearances> before, after;
            for (; last < count && last < failedAt && !cancelled; ++last) {
                const Weather w = weathers[std::size_t(last)].of(stored);
                if (!before || !sameWindAndIce(before->mechanics(), w)) {
                    before.emplace(line, stored, w, ctx);
                    after.emplace(line, cleaned, w, ctx);
                }
                std::vector<LineRow> rows = rowsAt(line, stored, cleaned, *before, *after, i + 1, w, ctx);
                for (const LineRow& row : rows) {
                    if (!rowShown(row, w, m)) throw EngineError("a row of the line report is not finite");
                    addToTotals(mine[std::size_t(last)], row, m, i + 1);
                }
                if (last == rowsOf) kept[std::size_t(i)] = std::move(rows);
                advance();
            }
        } catch (const EngineError&) {
            // This weather and the later ones are not the line's: what came before stands.
            failAt(last);
        }
        {
            std::lock_guard lock(merging);
            for (int k = 0; k < last; ++k) mergeTotals(totals[std::size_t(k)], mine[std::size_t(k)]);
        }
    });
    if (progress) {
        tell();
        progress->setProgress(0, total);
    }
    out.cancelled = cancelled;
    if (out.cancelled) return out;
    // The report's closing lines show the totals: one that is not finite stops it there.
    for (int k = 0; k < failedAt; ++k)
        if (!totalsShown(totals[std::size_t(k)])) failAt(k);
    out.failedAt = failedAt < count ? int(failedAt) : -1;
    totals.resize(std::size_t(failedAt.load()));
    out.totals = std::move(totals);
    if (rowsOf >= 0 && rowsOf < failedAt)
        for (auto& rows : kept) std::move(rows.begin(), rows.end(), std::back_inserter(out.rows));
    for (int i = 1; i <= n; ++i)
        if (!initialStressDetermined(line.Spans[std::size_t(i)])) out.undeterminedSpans.push_back(i);
    return out;
}

std::string undeterminedSpansMessage(const model::TyLine& line, const std::vector<int>& spans) {
    if (spans.empty()) return {};
    std::string text = std::string(kNegativeStress) + ": ";
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const model::TySpan& s = line.Spans.at(std::size_t(spans[i]));
        text += (i ? ", " : "") + s.Nop1 + " - " + s.Nop2;
    }
    return text;
}

Report permissibleTempReport(const model::TyLine& line, const CalcContext& ctx, std::vector<TempRow>* rowsOut,
                             int jobs) {
    const int n = line.SpanCount;
    std::vector<TempRow> rows(std::size_t(std::max(n, 0)));
    std::vector<std::string> texts(rows.size());
    std::vector<std::exception_ptr> unshown(rows.size());
    model::parallelFor(n, jobs, [&](int i) {
        const model::TySpan& s = line.Spans[std::size_t(i + 1)];
        TempRow& row = rows[std::size_t(i)];
        row.span = i + 1;
        const Weather w = designWeather(s);
        const Heated heated = heatUp(s, w, 0.01);
        row.Th = heated.end;
        row.stressDetermined = initialStressDetermined(s);
        if (row.stressDetermined) {
            SpanState st;
            computeSpanStateFirstObstacle(s, heated.stateTemp, st);
            SpanClearances clearances(line, s, w, ctx);
            row.Tg = clearances.ground(w).conductorTemp;
            row.hasObstacle = s.Prep[1].Lprep > 0.1f;
            if (row.hasObstacle) row.To = clearances.obstacle(1, ObstacleRule::Signed, w).conductorTemp;
            row.heatedDetermined = st.determined;
            row.minClearance = st.minClearance;
            row.obstacleClearance = st.obstacleClearance;
        }
        // The row is put into words here, on the thread that computed it.
        try {
            if (!row.stressDetermined)
                texts[std::size_t(i)] =
                    "| " + format("%5s-%5s", {s.Nop1, s.Nop2}) +
                    format("|%11.0f|%8s|%8s|%8s|%8s|", {row.Th, kMissing, kMissing, kMissing, kMissing});
            else
                texts[std::size_t(i)] =
                    "| " + format("%5s-%5s", {s.Nop1, s.Nop2}) +
                    format(
                        "|%11.0f|%8s|%8s|%8.0f|%8s|",
                        {row.Th, row.heatedDetermined ? format("%8.2f", {row.minClearance}) : kMissing,
                         row.hasObstacle && row.heatedDetermined ? format("%8.2f", {row.obstacleClearance}) : kMissing,
                         row.Tg, row.hasObstacle ? format("%8.0f", {row.To}) : kMissing});
        } catch (const EngineError&) {
            unshown[std::size_t(i)] = std::current_exception();
        }
    });
    Report r;
    const char* const kDashes = "--------------------------------------------------------------";
    r.lines.reserve(rows.size() + 8);
    r.add("            ВЛ " + lineTitle(line));
    r.add(kDashes);
    r.add("|            |Температура|    Габарит, м   |Доп. темп.провода|");
    r.add("|   Пролет   |  провода, |-----------------|-----------------|");
    r.add("|            |    град   |До земли|До преп.|До земли|До преп.|");
    r.add("|------------+-----------+--------+--------+--------+--------|");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (unshown[i]) std::rethrow_exception(unshown[i]);
        r.add(std::move(texts[i]));
    }
    r.add(kDashes);
    if (rowsOut) *rowsOut = std::move(rows);
    return r;
}

}  // namespace engine
