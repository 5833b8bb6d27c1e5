#include "engine/line_report.h"

#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>

#include "engine/currents.h"
#include "engine/geometry.h"
#include "engine/heat_balance.h"
#include "engine/limits.h"
#include "engine/span_report.h"
#include "engine/transient.h"
#include "model/format.h"

namespace engine {

namespace {
// Every row of these reports goes through cells(): no number can push a table apart or
// print "inf" or "nan".
std::string format(std::string_view f, std::initializer_list<model::FmtArg> args) { return cells(f, args); }
}  // namespace

void parallelFor(int count, int jobs, const std::function<void(int)>& work) {
    if (jobs <= 0) jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    jobs = std::min(jobs, count);
    if (jobs <= 1) {
        for (int i = 0; i < count; ++i) work(i);
        return;
    }
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto worker = [&] {
        for (int i; (i = next.fetch_add(1)) < count;) {
            try {
                work(i);
            } catch (...) {
                std::lock_guard lock(failureMutex);
                if (!failure) failure = std::current_exception();
                next = count;  // stop handing out work
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < jobs; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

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

// The state at the end of the design current's heating curve for obstacle k; its end
// temperature. The state at each step would be overwritten, so only the last is computed.
double heatUp(model::TySpan& s, int k, double tolerance, SpanState& st, bool firstObstacleOnly) {
    const Weather w = designWeather(s);
    const auto h = heatingCurve(s, w, w.current / s.Mpr, 1, tolerance);
    const double T = w.iceWall > 0.1f ? w.airTemp : h.Tprev;
    if (firstObstacleOnly)
        computeSpanStateFirstObstacle(s, T, st);
    else
        computeSpanState(s, k, T, st);
    return h.T;
}

std::vector<LineRow> spanRows(const model::TyLine& line, model::TySpan& s, int spanNo, const CalcContext& ctx) {
    std::vector<LineRow> rows;
    const int count = std::max(1, s.PrepCount);
    if (!initialStressDetermined(s)) {
        // Only the heat balance can be worked out, the same for every obstacle; no current
        // keeps a clearance that cannot be computed.
        LineRow r;
        r.span = spanNo;
        r.stressDetermined = false;
        r.red = true;
        SpanState unused;
        r.Th = heatUp(s, 1, 0.1, unused, false);
        const Weather w = designWeather(s);
        const HeatBalance heat(s, w);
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
    const Weather w = designWeather(s);
    const HeatBalance heat(s, w);
    const auto ground = searchGroundCurrent(line, s, w, ctx);
    const auto heating = heatingCurve(s, w, w.current / s.Mpr, 1, 0.1);
    const double heatedFrom = w.iceWall > 0.1f ? w.airTemp : heating.Tprev;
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
            const auto ob = searchObstacleCurrent(line, s, j, w, ctx, ObstacleRule::ReportDistance);
            r.Io = ob.current;
            r.To = ob.conductorTemp;
            r.Ip = std::min(r.Ig, r.Io);
        }
        SpanState heated;
        computeSpanState(s, j, heatedFrom, heated);
        r.heatedDetermined = heated.determined;
        r.Th = heating.T;
        r.obstacleClearance =
            judgedObstacleClearance(s.Prep[j], heated.obstacleClearance, ObstacleRule::ReportDistance);
        r.Imd = Imd;
        r.Idd = Idd;
        r.Tc = Tc;
        SpanState st;
        computeAndDrawSpan(s, j, false, r.Tc, st, nullptr);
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

}  // namespace

LineReport lineResultsReport(model::TyLine& line, const CalcContext& ctx, const SpanHook& prepare, int jobs,
                             Progress* progress) {
    LineReport out;
    const int n = line.SpanCount;
    std::vector<std::vector<LineRow>> perSpan(std::size_t(std::max(n, 0)));
    std::atomic<int> done{0};
    std::atomic<bool> cancelled{false};
    // Progress is reported on the calling thread only, so a window can update its widgets.
    const auto caller = std::this_thread::get_id();
    if (progress) progress->setProgress(0, n);
    parallelFor(n, jobs, [&](int i) {
        if (cancelled) return;
        model::TySpan& s = line.Spans[std::size_t(i + 1)];
        if (prepare) prepare(s);
        perSpan[std::size_t(i)] = spanRows(line, s, i + 1, ctx);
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
    static const char* const kSky[4] = {"ясно  ", "облач.", "пасм. ", "ночн. "};
    std::string sky = "";
    LineTotals& t = out.totals;
    for (int i = 1; i <= n && !out.cancelled; ++i) {
        const model::TySpan& s = line.Spans[std::size_t(i)];
        const double m = s.Mpr;
        if (s.Tzv >= 0 && s.Tzv <= 3) sky = kSky[s.Tzv];  // another value keeps the previous row's text
        for (const LineRow& row : perSpan[std::size_t(i - 1)]) {
            if (m * row.Ip < t.minClearanceCurrent) {
                t.minClearanceCurrent = m * row.Ip;
                t.minClearanceCurrentSpan = i;
            }
            if (row.Th > t.maxConductorTemp) {
                t.maxConductorTemp = row.Th;
                t.maxConductorTempSpan = i;
            }
            if (m * row.Imd < t.minMaxCurrent) {
                t.minMaxCurrent = m * row.Imd;
                t.minMaxCurrentSpan = i;
            }
            if (m * row.Idd < t.minLongTermCurrent) t.minLongTermCurrent = m * row.Idd;
            const std::string head =
                " | " + format("%5s-%5s", {s.Nop1, s.Nop2}) + format("|%7u      ", {row.obstacle}) +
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
                tail = format("%6s|%6s|%6s|  %6s  |%6s|  %6s  |%6s|",
                              {value(st, "%6.2f", row.stress), value(st, "%6.0f", row.maxTension),
                               value(st, "%6.2f", row.sagMid), value(st, "%6.2f", row.minClearance), obstacleText,
                               permissibleTempText(row.Tg, s.Pr.TMax), toText});
            }
            r.add(head + tail, row.red ? Colour::Red : Colour::Black);
            r.add(i == n ? kClosing : kSeparator);
            out.rows.push_back(row);
        }
        if (!perSpan[std::size_t(i - 1)].empty() && !perSpan[std::size_t(i - 1)].front().stressDetermined)
            out.undeterminedSpans.push_back(i);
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
    parallelFor(n, jobs, [&](int i) {
        model::TySpan s = line.Spans[std::size_t(i + 1)];
        TempRow& row = rows[std::size_t(i)];
        row.span = i + 1;
        SpanState st;
        row.Th = heatUp(s, 1, 0.01, st, true);
        row.stressDetermined = initialStressDetermined(s);
        if (!row.stressDetermined) return;
        const Weather w = designWeather(s);
        const auto ground = searchGroundCurrent(line, s, w, ctx);
        row.Tg = ground.conductorTemp;
        row.hasObstacle = s.Prep[1].Lprep > 0.1f;
        if (row.hasObstacle) row.To = searchObstacleCurrent(line, s, 1, w, ctx, ObstacleRule::Signed).conductorTemp;
        row.heatedDetermined = st.determined;
        row.minClearance = st.minClearance;
        row.obstacleClearance = st.obstacleClearance;
    });
    Report r;
    const char* const kDashes = "--------------------------------------------------------------";
    r.add("            ВЛ " + lineTitle(line));
    r.add(kDashes);
    r.add("|            |Температура|    Габарит, м   |Доп. темп.провода|");
    r.add("|   Пролет   |  провода, |-----------------|-----------------|");
    r.add("|            |    град   |До земли|До преп.|До земли|До преп.|");
    r.add("|------------+-----------+--------+--------+--------+--------|");
    for (const TempRow& row : rows) {
        const model::TySpan& s = line.Spans[std::size_t(row.span)];
        if (!row.stressDetermined) {
            r.add("| " + format("%5s-%5s", {s.Nop1, s.Nop2}) +
                  format("|%11.0f|%8s|%8s|%8s|%8s|", {row.Th, kMissing, kMissing, kMissing, kMissing}));
            continue;
        }
        const bool heated = row.heatedDetermined;
        r.add("| " + format("%5s-%5s", {s.Nop1, s.Nop2}) +
              format("|%11.0f|%8s|%8s|%8.0f|%8s|",
                     {row.Th, heated ? format("%8.2f", {row.minClearance}) : kMissing,
                      row.hasObstacle && heated ? format("%8.2f", {row.obstacleClearance}) : kMissing, row.Tg,
                      row.hasObstacle ? format("%8.0f", {row.To}) : kMissing}));
    }
    r.add(kDashes);
    if (rowsOut) *rowsOut = std::move(rows);
    return r;
}

}  // namespace engine
