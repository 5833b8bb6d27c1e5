/*
 * Loads the rows read from an Excel workbook into the network and writes the result to a line
 * file. loadImport first runs every check that can refuse (the line names, checkLineEnds,
 * checkPlan's limits, the target file) before it touches anything. It then fills a working copy of
 * the network: Loader::plan adds the lines and spans, and Loader::run fills each span from its
 * rows in parallel and computes its initial state. Every refusal is thrown as Failed and becomes
 * the outcome's messages. The caller's network is replaced only after the file has been written.
 */
#include "app/import_load.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>
#include <utility>

#include "catalogs/catalogues.h"
#include "engine/error.h"
#include "engine/measurements.h"
#include "measure/initial_state.h"
#include "model/bytes.h"
#include "model/files.h"
#include "model/line_commands.h"
#include "model/line_file.h"
#include "model/parallel.h"
#include "model/text.h"

namespace app {

// The label is excel::kResultLabel followed by the path of the written file.
std::string ImportOutcome::resultLabel() const { return excel::kResultLabel + model::pathText(file); }

std::string replaceFileQuestion(const std::filesystem::path& file) {
    return "Файл " + model::pathText(file) + " уже существует. Заменить его?";
}
std::string tooManyLinesMessage(int lines) {
    return "Импорт невозможен: в сети было бы " + std::to_string(lines) + " линий, а допускается не больше " +
           std::to_string(model::kMaxLines);
}
std::string tooManySpansMessage(const std::string& line, int spans) {
    return "Импорт невозможен: в линии " + line + " было бы " + std::to_string(spans) +
           " пролётов, а допускается не больше " + std::to_string(model::kMaxSpans);
}
std::string tooManyObstaclesMessage(const std::string& nop1, const std::string& nop2) {
    return "Импорт невозможен: в пролёте " + nop1 + " - " + nop2 + " больше " + std::to_string(model::kMaxPrep) +
           " пересечений";
}
std::string lineWithoutSpansMessage(const std::string& from, const std::string& to) {
    return "Импорт невозможен: для линии " + from + " - " + to + " в файле Excel нет пролётов";
}

// Only AddLine can collide with a stored line. The ends are fitted to kNameLen first, so they are
// compared in the same form the loading will store them.
std::string checkLineEnds(const model::LineSet& set, const ImportSettings& s) {
    if (s.choice != ImportChoice::AddLine) return {};
    // The two-measurement window checks the ends also for multi-line workbooks.
    if (s.multiLine && s.kind == excel::ImportKind::OneMeasurement) return {};
    std::string from, to;
    try {
        from = model::fitText(s.from, model::kNameLen);
        to = model::fitText(s.to, model::kNameLen);
    } catch (const model::TextError&) {
        return {};  // no stored line can have such a name; the loading refuses it
    }
    for (int li = 1; li <= set.LineCount; ++li)
        if (set.line(li).NameFrom == from && set.line(li).NameTo == to) return excel::kLineExists;
    return {};
}

namespace {

// Thrown from any step of the import, including the Loader, and caught only in loadImport, which
// turns it into the outcome's messages.
struct Failed {
    std::vector<std::string> messages;
};

std::string lineName(const model::TyLine& l) { return l.NameFrom + " - " + l.NameTo; }

// Consecutive rows with the same pair of poles belong to one span, and each extra row adds an
// obstacle to it.
bool sameSpan(const excel::TyDataImportExcel& a, const excel::TyDataImportExcel& b) {
    return a.Nop1 == b.Nop1 && a.Nop2 == b.Nop2;
}

// Walks the records as the loading will, so that every limit is checked before anything
// changes: lines in the network, spans in a line, crossings in a span, no empty line.
void checkPlan(const model::LineSet& set, const std::vector<excel::TyDataImportExcel>& records,
               const ImportSettings& s) {
    // The line count starts at what the network will hold before the workbook adds any line. For
    // example, AddLine on a network of 3 lines starts at 4, and each later title row adds one
    // more.
    int lines = s.choice == ImportChoice::NewNetwork ? 1
                : s.choice == ImportChoice::AddLine  ? set.LineCount + 1
                                                     : set.LineCount;
    // Only AddToLine continues an existing line, so only it starts counting from that line's span
    // count.
    int spans = s.choice == ImportChoice::AddToLine ? set.line(set.CurLine).SpanCount : 0;
    std::string name = s.choice == ImportChoice::AddToLine ? lineName(set.line(set.CurLine)) : s.from + " - " + s.to;
    std::string from = s.from, to = s.to;
    const excel::TyDataImportExcel* prev = nullptr;
    int slot = 1;
    bool any = false, named = false;
    // A line that closes with no spans refuses the import. The message is kNothingToLoad only
    // while no data row has been seen anywhere in the workbook.
    auto endLine = [&] {
        if (spans == 0) throw Failed{{any ? lineWithoutSpansMessage(from, to) : kNothingToLoad}};
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        // A row out of range refuses the import before any of its values are counted.
        if (auto problem = excel::rangeProblem(r, s.kind)) throw Failed{{*problem}};
        if (r.Title) {
            // A title in the first row names the line loadImport already prepared. Later titles
            // close the line before them and start a new one.
            if (i > 0) {
                endLine();
                ++lines;
                spans = 0;
            }
            prev = nullptr;
            named = false;
            from = r.NameFrom;
            to = r.NameTo;
            continue;
        }
        // In a multi-line workbook, the first data row of each line supplies its name, which is
        // also used in the span-limit message.
        if (!named && s.multiLine) {
            from = r.NameFrom;
            to = r.NameTo;
            name = from + " - " + to;
            named = true;
        }
        any = true;
        // A repeated row takes the next obstacle slot only if the row before it had a nonzero
        // LPer. With LPer 5, 7, 0, 4 in one span, the slots are 1, 2, 3 and 3.
        if (prev && sameSpan(*prev, r)) {
            if (prev->LPer != 0) ++slot;
        } else {
            ++spans;
            slot = 1;
        }
        // The slot limit only matters for rows that actually carry a crossing.
        if (r.HasCrossing && slot > model::kMaxPrep) throw Failed{{tooManyObstaclesMessage(r.Nop1, r.Nop2)}};
        if (spans > model::kMaxSpans) throw Failed{{tooManySpansMessage(name, spans)}};
        prev = &r;
    }
    endLine();
    // The line limit is checked only after every row has been walked.
    if (lines > model::kMaxLines) throw Failed{{tooManyLinesMessage(lines)}};
}

// A line made by the import: appended, current, without spans so its first row fills span 1.
void appendEmptyLine(model::LineSet& set) {
    model::AddLine(set);
    auto& l = set.line(set.CurLine);
    l.SpanCount = 0;
    l.Spans.resize(1);
}

// Used only for a new network: the eight switching records and the bus marks are reset, and every
// bus gets a wire count of 1.
void clearEquipment(model::TyLine& l) {
    for (auto* ko : {&l.Switch1, &l.Switch2, &l.Disconnector1, &l.Disconnector2, &l.Minelayer1, &l.Minelayer2,
                     &l.Transformer1, &l.Transformer2})
        *ko = model::TyKO{};
    for (auto* bus : {&l.Bus1, &l.Bus2, &l.Bus3, &l.Bus4}) bus->Mark.clear();
    l.CountWireInBus1 = l.CountWireInBus2 = l.CountWireInBus3 = l.CountWireInBus4 = 1;
}

// The rows of one span, in workbook order, with the obstacle slot each fills.
struct SpanRows {
    int line = 0, span = 0;
    // Each row of the span is paired with the obstacle slot excel::fillSpan fills from it.
    std::vector<std::pair<std::size_t, int>> rows;  // record index, slot
};

// Works on the working copy of the network, never on the caller's. The failures it finds are
// written into out.
struct Loader {
    model::LineSet& set;
    const ImportSettings& s;
    const engine::CalcContext& ctx;
    ImportOutcome& out;

    // A failure of the initial state: the span's name (kept, as the window ignores it), or
    // the messages that stop the import.
    struct RowFailure {
        std::size_t row = 0;
        std::string span;
        std::vector<std::string> stop;
    };

    // The initial state of the span after one of its rows; false when that stops the import.
    bool initialState(model::TySpan& span, std::size_t row, std::vector<RowFailure>& failures) const {
        if (s.kind == excel::ImportKind::OneMeasurement) {
            try {
                measure::restoreTvF1(span);
                measure::measurementTemperature(span, 1);
                if (!measure::BitBtnRsNuClick2(span, ctx)) failures.push_back({row, span.Nop1 + " - " + span.Nop2, {}});
            } catch (const engine::EngineError&) {
                failures.push_back({row, span.Nop1 + " - " + span.Nop2, {}});
            }
            return true;
        }
        if (auto msg = engine::checkMeasurements(true, span); !msg.empty()) {
            failures.push_back({row, {}, {msg}});
            return false;
        }
        try {
            measure::restoreTvF1(span);
            measure::BitBtnRsNuClick2(span, ctx);
        } catch (const engine::EngineError&) {
            failures.push_back({row, {}, {engine::kCalcErrorMessage, "Пролёт: " + span.Nop1 + " - " + span.Nop2}});
            return false;
        }
        return true;
    }

    // The lines and spans the rows make, in workbook order; the spans are filled later.
    std::vector<SpanRows> plan(const std::vector<excel::TyDataImportExcel>& records) {
        std::vector<SpanRows> spans;
        const excel::TyDataImportExcel* prev = nullptr;
        int slot = 1;
        bool named = false;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const auto& r = records[i];
            if (r.Title) {
                // The first title row adds no line, because loadImport has already made or chosen
                // the first one.
                if (i > 0) appendEmptyLine(set);
                prev = nullptr;
                named = false;
                continue;
            }
            model::TyLine& line = set.line(set.CurLine);
            if (s.multiLine && !named) {
                line.NameFrom = r.NameFrom;
                line.NameTo = r.NameTo;
                named = true;
            }
            if (prev && sameSpan(*prev, r)) {
                if (prev->LPer != 0) ++slot;
            } else {
                model::AddSpan(set, set.CurLine);
                slot = 1;
                spans.push_back({set.CurLine, line.SpanCount, {}});
            }
            // Each row leaves its span as the current span of its line.
            set.CurSpan[set.CurLine] = line.SpanCount;
            spans.back().rows.emplace_back(i, slot);
            prev = &r;
        }
        return spans;
    }

    // Each span takes its rows in order, its initial state computed after each as the rows
    // come; the spans are independent and spread over the cores. What is reported is what
    // taking the rows one by one reports: the failures in row order, up to the first that
    // stops the import.
    void run(const std::vector<excel::TyDataImportExcel>& records, engine::Progress* progress) {
        // The span indices come from plan, which runs serially. Only the filling runs in parallel.
        const std::vector<SpanRows> spans = plan(records);
        const int n = int(spans.size()), total = int(records.size());
        // Each span has its own failure list, so the worker threads never share a vector.
        std::vector<std::vector<RowFailure>> failures(spans.size());
        std::atomic<int> done{0};
        std::atomic<bool> cancelled{false};
        // Progress counts the rows filled. The calling thread tells each row done, by
        // whichever thread, and asks about a cancel after each, as often however the work
        // was shared.
        const auto caller = std::this_thread::get_id();
        int told = 0;
        // Runs only on the calling thread and reports the rows one at a time up to done. After a
        // cancel, spans that have not started yet are skipped, while a span already in progress
        // finishes all its rows.
        auto tell = [&] {
            for (const int d = done; told < d && !cancelled;) {
                progress->setProgress(++told, total);
                if (progress->cancelled()) cancelled = true;
            }
        };
        if (progress) progress->setProgress(0, total);
        model::parallelFor(n, 0, [&](int j) {
            if (cancelled) return;
            const SpanRows& sp = spans[std::size_t(j)];
            model::TySpan& span = set.line(sp.line).Spans[std::size_t(sp.span)];
            int rows = 0;
            for (const auto& [row, slot] : sp.rows) {
                excel::fillSpan(span, records[row], slot, s.kind);
                ++rows;
                if (!initialState(span, row, failures[std::size_t(j)])) break;
            }
            // Rows are added to done only when the whole span is finished, so progress moves a
            // span at a time.
            done += rows;
            if (progress && std::this_thread::get_id() == caller) tell();
        });
        // The calling thread may not have run the last span, so it reports whatever is still
        // outstanding here.
        if (progress) tell();
        // A cancel leaves the caller's network untouched, since only the working copy was changed.
        if (cancelled) throw Failed{{kCancelled}};
        std::vector<RowFailure> all;
        for (auto& f : failures) std::move(f.begin(), f.end(), std::back_inserter(all));
        // Every row belongs to exactly one span, so sorting by row index gives the failures in
        // workbook order.
        std::sort(all.begin(), all.end(), [](const RowFailure& a, const RowFailure& b) { return a.row < b.row; });
        for (auto& f : all) {
            // The first failure that stops the import ends the walk, and any failures after it are
            // dropped.
            if (!f.stop.empty()) throw Failed{std::move(f.stop)};
            out.initialStateFailures.push_back(std::move(f.span));
        }
        // Only data rows are counted: the title rows are subtracted from the total.
        out.records = total - int(std::count_if(records.begin(), records.end(),
                                                [](const excel::TyDataImportExcel& r) { return r.Title; }));
        if (progress) progress->setProgress(total, total);
    }
};

}  // namespace

ImportOutcome loadImport(model::LineSet& set, const std::vector<excel::TyDataImportExcel>& records,
                         const ImportSettings& s, const catalogs::ConductorCatalog& conductors,
                         const engine::CalcContext& ctx, ImportAsker& asker, engine::Progress* progress) {
    ImportOutcome out;
    try {
        // Everything that can refuse is asked before the network is touched.
        if (s.choice == ImportChoice::AddToLine) {
            // AddToLine is refused for a multi-line workbook and when no current line exists.
            if (s.multiLine) throw Failed{{kNoLineChosen}};
            if (set.CurLine < 1 || set.CurLine > set.LineCount) throw Failed{{kNoLineChosen}};
        }
        std::string from, to;
        try {
            from = model::fitText(s.from, model::kNameLen);
            to = model::fitText(s.to, model::kNameLen);
        } catch (const model::TextError& e) {
            throw Failed{{std::string("Название линии: ") + e.what()}};
        }
        if (auto msg = checkLineEnds(set, s); !msg.empty()) throw Failed{{msg}};
        checkPlan(set, records, s);

        if (s.choice == ImportChoice::NewNetwork) {
            const std::string name = s.newFileName;
            // The name has to be a bare file name, without folder separators and not "." or "..",
            // and ".ksr" is added to it.
            if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
                name == "." || name == "..")
                throw Failed{{"Неверное название нового файла: \"" + name + "\""}};
            out.file = s.lineFolder / (name + ".ksr");
            std::error_code ec;
            // If the existence check itself fails, the file counts as absent and no question is
            // asked.
            if (std::filesystem::exists(out.file, ec) && !asker.replaceFile(replaceFileQuestion(out.file)))
                throw Failed{{kCancelled}};
        } else {
            out.file = s.networkFile;
            std::error_code ec;
            // A path without a folder part is taken to be in the working folder, which must exist.
            const auto folder = out.file.has_parent_path() ? out.file.parent_path() : std::filesystem::path(".");
            if (out.file.empty() || !std::filesystem::is_directory(folder, ec))
                throw Failed{{model::kSaveNeedsNewMessage}};
        }

        // Every change goes into work, so any failure before the move leaves set as it was. A new
        // network carries over only NewSpanConductor and Now.
        model::LineSet work;
        if (s.choice == ImportChoice::NewNetwork) {
            work.NewSpanConductor = set.NewSpanConductor;
            work.Now = set.Now;
            appendEmptyLine(work);
        } else {
            work = set;
            if (s.choice == ImportChoice::AddLine) appendEmptyLine(work);
        }
        // This is the appended line for AddLine and NewNetwork, and the chosen current line for
        // AddToLine.
        const int firstLine = work.CurLine;
        // Indexed from 1 to LineCount, taken before loading so the outcome can report how many
        // spans each line had.
        std::vector<int> spansBefore(std::size_t(work.LineCount) + 1, 0);
        for (int li = 1; li <= work.LineCount; ++li) spansBefore[std::size_t(li)] = work.line(li).SpanCount;
        const int linesBefore = s.choice == ImportChoice::NewNetwork ? 0 : set.LineCount;

        model::TyLine& first = work.line(firstLine);
        // Names from the settings apply only to a single-line workbook that makes a new line.
        // Multi-line names come from the rows in plan.
        if (s.choice != ImportChoice::AddToLine && !s.multiLine) {
            first.NameFrom = from;
            first.NameTo = to;
        }
        // The voltage index is set on the first line only.
        if (s.voltageIndex) first.UIndex = static_cast<std::uint8_t>(*s.voltageIndex);

        Loader{work, s, ctx, out}.run(records, progress);
        if (s.choice == ImportChoice::NewNetwork)
            for (int li = 1; li <= work.LineCount; ++li) clearEquipment(work.line(li));

        // The file is written before set is replaced, so a FileError leaves the caller's network
        // unchanged.
        model::WriteLineFile(out.file, work);
        if (s.kind == excel::ImportKind::TwoMeasurements && s.choice == ImportChoice::NewNetwork) {
            // The new file is opened as the main window opens it: conductors refreshed,
            // line 1 and span 1 current.
            catalogs::OpenLineFile(work, out.file, conductors);
        }
        for (int li = firstLine; li <= work.LineCount; ++li) {
            const bool created = li > linesBefore;
            if (li != firstLine && !created) continue;
            out.lines.push_back({li, created, created ? 0 : spansBefore[std::size_t(li)], work.line(li).SpanCount});
        }
        set = std::move(work);
        out.ok = true;
    } catch (const Failed& f) {
        out.messages = f.messages;
        out.lines.clear();
        out.initialStateFailures.clear();
        out.records = 0;
    } catch (const model::FormatError& e) {
        out.messages = {e.what()};
        out.lines.clear();
        out.records = 0;
    } catch (const model::FileError& e) {
        out.messages = {e.what()};
        out.lines.clear();
        out.records = 0;
    }
    return out;
}

}  // namespace app
