#include "engine/studies.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/error.h"
#include "engine/heat_balance.h"
#include "engine/weather.h"
#include "model/parallel.h"

namespace engine {

void appendFixed(std::string& out, double x, int width, int prec) {
    // A table cell, as in the reports: never "inf" or "nan", never wider than its column.
    if (!std::isfinite(x)) throw EngineError("a table cell got a number that is not finite");
    // 309 integer digits of the largest double, a sign, a point and the decimals.
    char buf[340];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, prec);
    const auto n = static_cast<std::size_t>(r.ptr - buf);
    if (width > 0 && n > static_cast<std::size_t>(width)) {
        out.append(static_cast<std::size_t>(width), '#');
        return;
    }
    if (static_cast<std::size_t>(width) > n) out.append(static_cast<std::size_t>(width) - n, ' ');
    out.append(buf, n);
}

namespace {

// A permissible current that cannot be computed counts as none.
double currentOrZero(const HeatBalance& heat, double T) {
    try {
        return heat.phaseCurrent(T);
    } catch (const EngineError&) {
        return 0;
    }
}

// Runs rowsOf(first, last, text) for the chunks of [0, rows) on up to jobs threads. Each
// thread writes its chunk into a buffer of its own and appends it to out (and hands it to
// the sink) when all chunks before it are in, so out grows in order and no chunk is kept
// longer than that. After a cancel or an error no further chunk is appended.
template <class RowsOf>
StudyRows runChunks(std::string& out, std::int64_t rows, std::int64_t chunkRows, int jobs, Progress* progress,
                    const RowSink& sink, const RowsOf& rowsOf) {
    const auto chunks = static_cast<int>((rows + chunkRows - 1) / chunkRows);
    std::mutex mutex;
    std::condition_variable turnChanged;
    int turn = 0;  // the chunk whose turn it is to be appended
    bool stopped = false;
    StudyRows r;
    const auto caller = std::this_thread::get_id();
    // The Progress is asked from the calling thread only, as every Progress expects; the
    // other threads see its answer here.
    std::atomic<bool> cancelled{false};
    if (progress) progress->setProgress(0, chunks);
    model::parallelFor(chunks, jobs, [&](int c) {
        thread_local std::string text;
        text.clear();
        const std::int64_t first = std::int64_t(c) * chunkRows;
        const std::int64_t last = std::min(rows, first + chunkRows);
        bool computed = false;
        std::exception_ptr failure;
        if (progress && std::this_thread::get_id() == caller && progress->cancelled()) cancelled = true;
        if (!cancelled) {
            try {
                rowsOf(first, last, text);
                computed = true;
            } catch (...) {
                failure = std::current_exception();
            }
        }
        std::unique_lock lock(mutex);
        // Every chunk handed out takes its turn, so none waits for ever.
        turnChanged.wait(lock, [&] { return turn == c; });
        if (computed && !stopped) {
            out += text;
            r.rows = last;
            try {
                if (sink) sink(std::string_view(out).substr(out.size() - text.size()));
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (!computed || failure) stopped = true;
        ++turn;
        // Progress is told from the calling thread only, as every Progress expects.
        if (progress && std::this_thread::get_id() == caller) progress->setProgress(turn, chunks);
        turnChanged.notify_all();
        lock.unlock();
        if (failure) std::rethrow_exception(failure);
    });
    r.complete = r.rows == rows;
    if (progress && r.complete) progress->setProgress(chunks, chunks);
    return r;
}

}  // namespace

std::int64_t seriesRowCount(const SeriesSettings& k) {
    if (k.NT < 1 || k.NV < 1 || k.NI < 1) return 0;
    return std::int64_t(k.NT) * k.NV * k.NI;
}

StudyRows appendSeriesRows(std::string& out, const model::TySpan& s, float TDop, const SeriesSettings& k,
                           std::string_view eol, int jobs, Progress* progress, const RowSink& sink) {
    const std::int64_t rows = seriesRowCount(k);
    if (rows == 0) return {};
    // The values run on in single precision, step after step, as they always have; each
    // is taken once here so that a chunk can start anywhere.
    const float n = float(s.Mpr);
    std::vector<float> T(std::size_t(k.NT)), v(std::size_t(k.NV)), Ic(std::size_t(k.NI));
    for (float t = s.Tvv; auto& x : T) {
        x = t;
        t += k.dT;
    }
    for (float w = s.Vv; auto& x : v) {
        x = w;
        w += k.dV;
    }
    for (float c = s.Iv / n; auto& x : Ic) {
        x = c;
        c += k.dI / n;
    }
    // The permissible currents do not depend on the current, and neither do the first two
    // columns: one text per (T, v) before and after the conductor temperature.
    const std::size_t pairs = std::size_t(k.NT) * std::size_t(k.NV);
    std::vector<std::string> head(pairs), tail(pairs);
    // The span's own wind direction and sky with the series' air temperature and wind.
    std::vector<HeatBalance> heats;
    heats.reserve(pairs);
    for (std::size_t p = 0; p < pairs; ++p) {
        Weather w = designWeather(s);
        w.airTemp = T[p / std::size_t(k.NV)];
        w.windSpeed = v[p % std::size_t(k.NV)];
        heats.emplace_back(s, w);
    }
    model::parallelFor(int(pairs), jobs, [&](int p) {
        const float Ta = T[std::size_t(p / k.NV)], w = v[std::size_t(p % k.NV)];
        const HeatBalance& heat = heats[std::size_t(p)];
        std::string& h = head[std::size_t(p)];
        h += '|';
        appendFixed(h, Ta, 8, 1);
        h += " | ";
        appendFixed(h, w, 8, 1);
        h += " | ";
        std::string& t = tail[std::size_t(p)];
        t += " | ";
        appendFixed(t, currentOrZero(heat, s.Pr.TMax), 8, 0);
        t += " | ";
        appendFixed(t, currentOrZero(heat, TDop), 8, 0);
        t += " |";
        t += eol;
    });
    std::vector<std::string> current(std::size_t(k.NI));
    for (std::size_t m = 0; m < current.size(); ++m) {
        appendFixed(current[m], double(n) * Ic[m], 8, 0);
        current[m] += " | ";
    }
    // Rows are as wide as their widest parts, give or take a conductor temperature beyond
    // eight characters; reserving costs nothing until written.
    std::size_t widest = 0, widestCurrent = 0;
    for (std::size_t p = 0; p < pairs; ++p) widest = std::max(widest, head[p].size() + tail[p].size());
    for (const auto& c : current) widestCurrent = std::max(widestCurrent, c.size());
    out.reserve(out.size() + std::size_t(rows) * (widest + widestCurrent + 8) + 256);
    return runChunks(
        out, rows, kStudyChunkRows, jobs, progress, sink,
        [&](std::int64_t first, std::int64_t last, std::string& text) {
            text.reserve(std::size_t(last - first) * (head[0].size() + current[0].size() + tail[0].size() + 8));
            for (std::int64_t r = first; r < last; ++r) {
                const auto m = std::size_t(r % k.NI);
                const auto p = std::size_t(r / k.NI);
                const double Tpr = heats[p].conductorTemp(Ic[m]);
                text += head[p];
                text += current[m];
                appendFixed(text, Tpr, 8, 2);
                text += tail[p];
            }
        });
}

StudyRows appendSweepRows(std::string& out, const model::TySpan& span, float TDop, std::string_view eol, int jobs,
                          Progress* progress, const RowSink& sink) {
    const double n = span.Mpr;
    const double Ic = double(span.Iv) / n;
    // One latitude per chunk.
    return runChunks(out, kSweepRows, 19, jobs, progress, sink,
                     [&](std::int64_t first, std::int64_t last, std::string& text) {
                         // The heat balance reads latitude and orientation from the span: a copy per chunk.
                         model::TySpan s = span;
                         for (std::int64_t r = first; r < last; ++r) {
                             const int fi = int(r / 19) * 5, a = int(r % 19) * 5;
                             s.Fi = float(fi);
                             s.AngP = float(a);
                             const HeatBalance heat(s, designWeather(s));
                             const double Tpr = heat.conductorTemp(Ic);
                             const double Imd = heat.phaseCurrent(s.Pr.TMax);
                             const double Imdd = heat.phaseCurrent(TDop);
                             const double cells[] = {s.Vv, n * Ic, 0, Imd, Imdd, double(fi), double(a)};
                             text += '|';
                             appendFixed(text, s.Tvv, 8, 1);
                             for (int c = 0; c < 7; ++c) {
                                 text += " | ";
                                 appendFixed(text, c == 2 ? Tpr : cells[c], 8, c == 2 ? 2 : 0);
                             }
                             text += " |";
                             text += eol;
                         }
                     });
}

}  // namespace engine
