#include "app/excel_export.h"

#include <map>

#include "app/calculations.h"
#include "app/flows.h"
#include "app/import_load.h"
#include "app/line_export.h"
#include "engine/input_ranges.h"
#include "engine/report.h"
#include "excel/export.h"
#include "model/files.h"
#include "model/text.h"

namespace app {

namespace {

void show(Asker& asker, const Message& m, const std::string& prefix) {
    // The program's own box has the button Yes; an error box has OK.
    const bool error = m.kind == MessageKind::Error;
    asker.ask(prefix + m.text, error ? Box::Error : Box::Custom, error ? Buttons::Ok : Buttons::Yes);
}

// The breaking-force question is asked by the line calculation on the thread that computes,
// where the window cannot show a box. The calculation's own checks are run here first, on
// the caller's thread and in its order, and the export gets their answers; each text is
// asked once, as the export asks it.
class Answers {
public:
    explicit Answers(Asker& asker) : asker_(asker) {}
    // False when a line's checks stop it: the export would stop there too.
    bool askFor(const model::TyLine& line) {
        return !lineChecks(line, [this](const std::string& q) {
                    auto it = answers_.find(q);
                    if (it == answers_.end())
                        it = answers_.emplace(q, asker_.ask(q, Box::Custom, Buttons::YesNo) == Answer::Yes).first;
                    return it->second;
                }).stopped;
    }
    Question question() const {
        return [answers = answers_](const std::string& q) {
            auto it = answers.find(q);
            return it != answers.end() && it->second;
        };
    }

private:
    Asker& asker_;
    std::map<std::string, bool> answers_;
};

bool sameWireCounts(const model::TyLine& a, const model::TyLine& b) {
    return a.CountWireInBus1 == b.CountWireInBus1 && a.CountWireInBus2 == b.CountWireInBus2 &&
           a.CountWireInBus3 == b.CountWireInBus3 && a.CountWireInBus4 == b.CountWireInBus4;
}

// What a written export changed in a line: its wire counts, and nothing else.
bool adoptWireCounts(model::TyLine& to, const model::TyLine& from) {
    if (sameWireCounts(to, from)) return false;
    to.CountWireInBus1 = from.CountWireInBus1;
    to.CountWireInBus2 = from.CountWireInBus2;
    to.CountWireInBus3 = from.CountWireInBus3;
    to.CountWireInBus4 = from.CountWireInBus4;
    return true;
}

constexpr const char* kExportCommandName = "Выгрузка в Excel";

bool openFileExists(const Session& s) {
    const std::filesystem::path file = s.openFile();
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

// The settings the session gives an export: its check box, the templates of the data folder
// and then of the program folder, each line's measurement method.
ExportSettings exportSettings(const Session& s) {
    ExportSettings st;
    st.sourceConditions = s.useSourceConditions;
    st.templateFolders = excel::templateFolders(s.dataFolder, s.programFolder);
    // Each line by the method its first span's measurements suggest, as "Расчет ВЛ" does.
    st.twoPointMethod = [](const model::TyLine& l) {
        return l.SpanCount >= 1 && model::suggestsTwoPointMethod(l.Spans[1]);
    };
    return st;
}

}  // namespace

std::filesystem::path exportTarget(const Session& s, ExportKind kind) {
    const std::filesystem::path file = s.openFile();
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (kind == ExportKind::AllLines)
        return s.set.LineCount < 1 ? std::filesystem::path() : folder / excel::allLinesWorkbookName(file);
    if (s.set.CurLine < 1 || s.set.CurLine > s.set.LineCount) return {};
    const model::TyLine& line = s.set.line(s.set.CurLine);
    return folder / (kind == ExportKind::Line ? excel::lineWorkbookName(line) : excel::minimalWorkbookName(line));
}

std::string exportWrittenMessage(const std::filesystem::path& workbook) {
    return "Книга Excel записана: " + model::pathText(workbook);
}

ExportCommand exportExcel(Session& s, Asker& asker, Worker& worker, ExportKind kind, int jobs) {
    ExportCommand out;
    if (!openFileExists(s)) {
        asker.ask(kNoFileChosen, Box::Custom, Buttons::Ok, kNoFileChosenTitle);
        return out;
    }
    const std::filesystem::path target = exportTarget(s, kind);
    if (target.empty()) return out;
    // The export calculates the lines: refused before it starts, as "Расчет ВЛ" is.
    const auto problems =
        engine::linesInputProblems(s.set, kind == ExportKind::AllLines ? 0 : s.set.CurLine, engine::kRecomputingInputs);
    if (auto refused = calculationRefusal(s, problems); !refused.empty()) {
        asker.ask(refused.front().text, Box::Error, Buttons::Ok);
        return out;
    }
    std::error_code ec;
    if (std::filesystem::exists(target, ec) &&
        asker.ask(replaceFileQuestion(target), Box::Confirmation, Buttons::YesNo) != Answer::Yes)
        return out;

    ExportSettings settings = exportSettings(s);
    settings.jobs = jobs;
    Answers answers(asker);
    if (kind == ExportKind::AllLines) {
        for (int l = 1; l <= s.set.LineCount; ++l)
            if (!answers.askFor(s.set.line(l))) break;
    } else {
        answers.askFor(s.set.line(s.set.CurLine));
    }
    settings.ask = answers.question();

    // The worker exports copies; the session takes over only what a written export changes.
    const engine::CalcContext ctx = s.context();
    ExportResult res;
    model::LineSet all;
    model::TyLine one;
    if (kind == ExportKind::AllLines)
        all = s.set;
    else
        one = s.set.line(s.set.CurLine);
    worker.run([&](engine::Progress& p) {
        settings.progress = &p;
        switch (kind) {
            case ExportKind::Line:
                res = exportLine(one, ctx, settings, target);
                break;
            case ExportKind::Minimal:
                res = exportLineMinimal(one, ctx, settings, target);
                break;
            case ExportKind::AllLines:
                res = exportAllLines(all, ctx, settings, target);
                break;
        }
    });
    // A cancel that came after the workbook was written is too late to undo it.
    if (!res.written) {
        if (res.cancelled || res.messages.empty()) {
            out.cancelled = true;
            return out;
        }
        std::string prefix;
        if (res.line >= 1 && res.line <= s.set.LineCount)
            prefix = model::trimmed(engine::lineTitle(s.set.line(res.line))) + ": ";
        for (const auto& m : res.messages) show(asker, m, prefix);
        return out;
    }
    // One command, so one undo takes back what the export changed.
    if (kind == ExportKind::AllLines) {
        s.editLines(kExportCommandName, 1, s.set.LineCount, [&](model::LineSet& live) {
            for (int l = 1; l <= live.LineCount && l <= all.LineCount; ++l) adoptWireCounts(live.line(l), all.line(l));
        });
    } else {
        s.editLine(kExportCommandName, s.set.CurLine, [&](model::TyLine& live) { adoptWireCounts(live, one); });
    }
    for (const auto& m : res.messages) show(asker, m, "");
    out.written = true;
    out.path = res.path;
    return out;
}

}  // namespace app
