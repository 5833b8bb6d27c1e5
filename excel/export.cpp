#include "excel/export.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "catalogs/conductor_catalog.h"
#include "engine/currents.h"
#include "engine/error.h"
#include "excel/layout.h"
#include "model/files.h"
#include "model/format.h"
#include "model/text.h"

namespace excel {

namespace {

namespace L = layout;

constexpr int kColS = 19, kColR = 18;
constexpr float kSourceWind = 0.6f;         // m/s
constexpr float kSourceWindAngle = 90;      // degrees to the line
constexpr double kNoLimitCurrent = 500000;  // the catalogues' "no limit"

// The progress of an export spread over its line calculations: each calculation reports
// its spans, the export adds what came before.
class ExportProgress : public engine::Progress {
public:
    ExportProgress(engine::Progress* outer, long long total) : outer_(outer), total_(std::max(1LL, total)) {}
    void setProgress(int done, int) override {
        if (outer_ && done > 0) report(base_ + done);
    }
    bool cancelled() override { return outer_ && outer_->cancelled(); }
    void advance(long long units) {
        base_ += units;
        if (outer_) report(base_);
    }
    void finish() {
        if (outer_) outer_->setProgress(0, kScale);
    }

private:
    static constexpr int kScale = 1000;
    void report(long long done) { outer_->setProgress(int(std::min(done, total_) * kScale / total_), kScale); }
    engine::Progress* outer_;
    long long total_, base_ = 0;
};

long long calculationUnits(const model::TyLine& line) {
    return L::kTemperatureCount * static_cast<long long>(std::max(1, line.SpanCount));
}

// The breaking-force question, asked once per span however often the line is calculated.
class AskOnce {
public:
    explicit AskOnce(const measure::Question& ask) : ask_(ask) {}
    bool operator()(const std::string& text) {
        auto it = answers_.find(text);
        if (it == answers_.end()) it = answers_.emplace(text, ask_ && ask_(text)).first;
        return it->second;
    }

private:
    measure::Question ask_;
    std::map<std::string, bool> answers_;
};

struct Fill {
    const engine::CalcContext& ctx;
    const ExportSettings& settings;
    ExportProgress& progress;
    AskOnce& ask;
};

std::string voltageText(const model::TyLine& line) { return model::kVoltageText[model::shownUIndex(line.UIndex)]; }

// "General" text of a stored single: the shortest that reads back as the same value.
std::string floatText(float x) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

std::string currentText(double x) { return model::format("%5.0f", {x}); }

std::string cellText(const WorkbookCell& c) {
    if (!c.isNumber()) return c.text;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, c.number);
    return std::string(buf, r.ptr);
}

void addOnce(std::vector<Message>& to, const Message& m) {
    if (std::find(to.begin(), to.end(), m) == to.end()) to.push_back(m);
}

// The smallest number of column col over the rows, as MIN over cell references gives it:
// texts and empty cells do not count, and no number at all gives 0.
double columnMinimum(const Workbook& wb, int col, int firstRow) {
    std::optional<double> m;
    for (int i = 0; i < L::kElementCount; ++i) {
        WorkbookCell c = wb.cell(firstRow + 2 * i, col);
        if (c.isNumber()) m = m ? std::min(*m, c.number) : c.number;
    }
    return m.value_or(0);
}

// The text of Q35 or Q36: the first element, in row order, whose current at +25 °C is the
// smallest of the column.
std::string limitText(const Workbook& wb, int firstRow, double minimum, const char* text, const char* end) {
    for (int i = 0; i < L::kElementCount; ++i) {
        WorkbookCell c = wb.cell(firstRow + 2 * i, L::kLimitingColumn);
        if (c.isNumber() && c.number == minimum) return text + std::string(L::kElements[i].name) + end;
    }
    return "";
}

void setResultIfFormula(Workbook& wb, int row, int col, double value) {
    if (!wb.cell(row, col).formula.empty()) wb.setFormulaResult(row, col, value);
}

FillResult fillLineSheet(const model::TyLine& source, Workbook& wb, Fill& f) {
    FillResult out;
    if (source.SpanCount < 1) {
        out.messages.push_back({measure::kCreateSpan});
        return out;
    }
    model::TyLine line = source;
    model::TySpan& first = line.Spans[1];
    engine::CalcContext ctx = f.ctx;
    if (f.settings.twoPointMethod) ctx.twoPointMethod = f.settings.twoPointMethod(source);

    // 1, 2: the working copy gets the source conditions and the wire-count rule.
    if (f.settings.sourceConditions)
        for (int k = 1; k <= line.SpanCount; ++k) {
            model::TySpan& s = line.Spans[std::size_t(k)];
            s.Tzv = 0;
            s.Alfv = kSourceWindAngle;
            s.Vv = kSourceWind;
        }
    raiseWireCounts(line);

    // 3: header cells.
    const std::string volts = voltageText(line);
    const std::string title = "ВЛ " + volts + "кВ " + line.NameFrom + "-" + line.NameTo;
    wb.setText("A5", std::to_string(line.LineNo));
    const struct {
        const model::TyConductor& bus;
        int count;
        int row;
    } buses[4] = {{line.Bus1, line.CountWireInBus1, 9},
                  {line.Bus2, line.CountWireInBus2, 21},
                  {line.Bus3, line.CountWireInBus3, 11},
                  {line.Bus4, line.CountWireInBus4, 23}};
    for (const auto& b : buses) wb.setText(b.row, 5, (b.count != 1 ? std::to_string(b.count) + " " : "") + b.bus.Mark);
    wb.setText("B5", title);
    wb.setText("C33", title);
    wb.setText("C9", "ПС " + volts + " кВ " + line.NameFrom);
    wb.setText("C21", "ПС " + volts + " кВ " + line.NameTo);

    // 4: cable insert, only where it has values.
    for (int col = L::kFirstTemperatureColumn; col < L::kFirstTemperatureColumn + L::kTemperatureCount; ++col) {
        if (line.CableDDTN != 0) wb.setText(7, col, floatText(line.CableDDTN));
        if (line.CableADTN != 0) wb.setText(8, col, floatText(line.CableADTN));
    }

    // 5: the line at each air temperature, each calculation starting from the line as it
    // stands here (the checks and fits of one do not carry over to the next).
    if (f.progress.cancelled()) {
        out.cancelled = true;
        return out;
    }
    if (auto checks = measure::lineChecks(line, [&](const std::string& q) { return f.ask(q); }); checks.stopped) {
        for (const auto& m : checks.messages) out.messages.push_back({m.text});
        return out;
    }
    std::vector<engine::WeatherChange> weathers(static_cast<std::size_t>(L::kTemperatureCount));
    for (int k = 0; k < L::kTemperatureCount; ++k)
        weathers[std::size_t(k)].airTemp = double(static_cast<float>(L::temperatureOf(k)));
    auto res = measure::lineCalculationAt(line, ctx, weathers, -1, f.settings.jobs, &f.progress);
    if (res.at.cancelled) {
        out.cancelled = true;
        return out;
    }
    // A span the calculation rejects stops the export at the first temperature.
    if (res.stopped || res.at.failedAt >= 0) {
        for (const auto& m : res.messages) out.messages.push_back({m.text});
        if (!res.stopped) out.messages.push_back({engine::kCalcErrorMessage});
        return out;
    }
    std::vector<Message> warnings;
    for (const auto& m : res.messages) addOnce(warnings, {m.text});
    if (!res.notice.empty()) addOnce(warnings, {res.notice});
    f.progress.advance(calculationUnits(line));
    for (int k = 0; k < L::kTemperatureCount; ++k) {
        const auto& t = res.at.totals[std::size_t(k)];
        const int col = L::kFirstTemperatureColumn + k;
        wb.setText(5, col, currentText(std::min(t.minLongTermCurrent, t.minClearanceCurrent)));
        wb.setText(6, col, currentText(std::min(t.minMaxCurrent, t.minClearanceCurrent)));
    }

    // 6: the line's conductor.
    std::string conductor = model::trimmed(catalogs::ConductorListText(first.Pr));
    if (first.Mpr != 1) conductor = std::to_string(first.Mpr) + "x" + conductor;
    wb.setText("E5", conductor);

    // 7: buses and busbars at the site and sky of span 1, in 0.6 m/s across.
    engine::Weather busWeather = engine::designWeather(first);
    busWeather.windAngle = kSourceWindAngle;
    busWeather.windSpeed = kSourceWind;
    for (const auto& b : buses) {
        if (b.bus.Mark.empty()) continue;
        // The bus strung where span 1 is.
        model::TySpan site = first;
        site.Pr = b.bus;
        site.Mpr = b.count;
        try {
            for (int k = 0; k < L::kTemperatureCount; ++k) {
                busWeather.airTemp = L::temperatureOf(k);
                wb.setText(b.row, L::kFirstTemperatureColumn + k,
                           currentText(engine::getAmperDD(site, busWeather, ctx)));
            }
            for (int k = 0; k < L::kTemperatureCount; ++k) {
                busWeather.airTemp = L::temperatureOf(k);
                wb.setText(b.row + 1, L::kFirstTemperatureColumn + k,
                           currentText(engine::getAmperMD(site, busWeather)));
            }
        } catch (const engine::EngineError&) {
            // Every bus record equal to the one being computed is named.
            for (int i = 0; i < 4; ++i)
                if (buses[i].bus == b.bus) out.messages.push_back({kBusErrors[i], MessageKind::Error});
            return out;
        }
    }

    // 8: terminal equipment, −20..+40 °C.
    const struct {
        const model::TyKO& item;
        int row;
    } items[8] = {{line.Switch1, 13},    {line.Switch2, 25},    {line.Disconnector1, 15}, {line.Disconnector2, 27},
                  {line.Minelayer1, 17}, {line.Minelayer2, 29}, {line.Transformer1, 19},  {line.Transformer2, 31}};
    for (const auto& it : items) {
        if (it.item.FullName.empty()) continue;
        for (int k = 1; k <= 13; ++k) {
            wb.setNumber(it.row, 5 + k, it.item.DDTN[k]);
            wb.setNumber(it.row + 1, 5 + k, it.item.ADTN[k]);
        }
    }
    // 9: the equipment has no value of its own at +45 °C; it keeps the +40 °C one.
    for (int row : {13, 14, 15, 16, 17, 18, 19, 20, 25, 26, 27, 28, 29, 30, 31, 32}) {
        WorkbookCell r = wb.cell(row, kColR);
        if (r.isNumber())
            wb.setNumber(row, kColS, r.number);
        else if (r.kind == WorkbookCell::Kind::Text)
            wb.setString(row, kColS, r.text);
        else
            wb.clear(row, kColS);
    }
    // 10: "no limit" is shown as an empty cell.
    for (int row = 5; row <= 32; ++row)
        for (int col = L::kFirstTemperatureColumn; col <= kColS; ++col) {
            WorkbookCell c = wb.cell(row, col);
            if ((c.isNumber() && c.number == kNoLimitCurrent) ||
                (c.kind == WorkbookCell::Kind::Text && c.text == "500000"))
                wb.clear(row, col);
        }

    // The template's formulas, computed here too: cached results for readers that do not
    // recalculate, and the values the minimal export takes.
    for (int k = 0; k < L::kTemperatureCount; ++k) {
        const int col = L::kFirstTemperatureColumn + k;
        out.values.longTerm[std::size_t(k)] = columnMinimum(wb, col, L::kFirstElementRow);
        out.values.emergency[std::size_t(k)] = columnMinimum(wb, col, L::kFirstElementRow + 1);
        setResultIfFormula(wb, L::kLongTermMinRow, col, out.values.longTerm[std::size_t(k)]);
        setResultIfFormula(wb, L::kEmergencyMinRow, col, out.values.emergency[std::size_t(k)]);
    }
    const std::size_t at25 = std::size_t(L::kLimitingColumn - L::kFirstTemperatureColumn);
    out.values.limits =
        limitText(wb, L::kFirstElementRow, out.values.longTerm[at25], L::kLongTermLimitText, L::kLongTermLimitEnd) +
        limitText(wb, L::kFirstElementRow + 1, out.values.emergency[at25], L::kEmergencyLimitText,
                  L::kEmergencyLimitEnd);

    // 11: T5 holds the text, the working block goes.
    wb.setText("T5", out.values.limits);
    wb.clear("A35:Q62");
    wb.markFullRecalculation();
    for (const auto& w : warnings) out.messages.push_back(w);
    out.ok = true;
    return out;
}

// A template read and checked once; each use gets its own copy.
struct Template {
    std::vector<std::uint8_t> bytes;
    std::string name;
    Workbook open() const { return Workbook::fromBytes(bytes, name); }
};

std::optional<Template> loadTemplate(const ExportSettings& s, const char* fileName, ExportResult& out) {
    std::string folders;
    for (const auto& folder : s.templateFolders) {
        const auto path = folder / fileName;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            folders += (folders.empty() ? "" : ", ") + model::pathText(folder);
            continue;
        }
        try {
            Template t{model::readWholeFile(path), model::pathText(path)};
            t.open();  // a damaged template is found before anything is computed
            return t;
        } catch (const std::exception& e) {
            out.messages.push_back(
                {"Шаблон " + model::pathText(path) + " повреждён или не читается: " + e.what(), MessageKind::Error});
            return std::nullopt;
        }
    }
    out.messages.push_back(
        {std::string("Не найден шаблон \"") + fileName + "\"" + (folders.empty() ? "" : " (искали в: " + folders + ")"),
         MessageKind::Error});
    return std::nullopt;
}

bool save(const Workbook& wb, const std::filesystem::path& target, const ExportSettings& settings, ExportResult& out) {
    // The last moment a cancel still leaves no workbook.
    if (settings.progress && settings.progress->cancelled()) {
        out.cancelled = true;
        out.messages.clear();
        return false;
    }
    try {
        wb.save(target);
    } catch (const std::exception& e) {
        out.messages.push_back({e.what(), MessageKind::Error});
        return false;
    }
    out.written = true;
    out.path = target;
    return true;
}

// A stop or a cancel of the fill ends the export; true when it goes on.
bool filled(const FillResult& fill, ExportResult& out) {
    if (fill.cancelled) {
        out.cancelled = true;
        out.messages.clear();
        return false;
    }
    for (const auto& m : fill.messages) addOnce(out.messages, m);
    return fill.ok;
}

}  // namespace

FillResult CalculateAllLine(const model::TyLine& line, Workbook& sheet, const engine::CalcContext& ctx,
                            const ExportSettings& settings) {
    ExportProgress progress(settings.progress, calculationUnits(line));
    AskOnce ask(settings.ask);
    Fill f{ctx, settings, progress, ask};
    auto out = fillLineSheet(line, sheet, f);
    progress.finish();
    return out;
}

void raiseWireCounts(model::TyLine& line) {
    for (std::int32_t* n : {&line.CountWireInBus1, &line.CountWireInBus2, &line.CountWireInBus3, &line.CountWireInBus4})
        if (*n < 1) *n = 1;
}

ExportResult exportLine(model::TyLine& line, const engine::CalcContext& ctx, const ExportSettings& settings,
                        const std::filesystem::path& target) {
    ExportResult out;
    auto tpl = loadTemplate(settings, kLineTemplate, out);
    if (!tpl) return out;
    Workbook wb = tpl->open();
    if (!filled(CalculateAllLine(line, wb, ctx, settings), out) || !save(wb, target, settings, out)) return out;
    if (!settings.sourceConditions) raiseWireCounts(line);
    return out;
}

ExportResult exportLineMinimal(model::TyLine& line, const engine::CalcContext& ctx, const ExportSettings& settings,
                               const std::filesystem::path& target) {
    ExportResult out;
    auto tpl = loadTemplate(settings, kLineTemplate, out);
    if (!tpl) return out;
    auto tpl2 = loadTemplate(settings, kMinimalTemplate, out);
    if (!tpl2) return out;
    Workbook sheet = tpl->open();
    FillResult fill = CalculateAllLine(line, sheet, ctx, settings);
    if (!filled(fill, out)) return out;
    Workbook wb = tpl2->open();
    wb.setText("A4", cellText(sheet.cell("B5")));
    for (int k = 0; k < L::kTemperatureCount; ++k) {
        // Read back as integers, as the line sheet shows them.
        const auto i = std::size_t(k);
        wb.setText(4, L::kMinimalFirstColumn + k, std::to_string(std::llrint(fill.values.longTerm[i])));
        wb.setText(5, L::kMinimalFirstColumn + k, std::to_string(std::llrint(fill.values.emergency[i])));
    }
    wb.markFullRecalculation();
    if (!save(wb, target, settings, out)) return out;
    if (!settings.sourceConditions) raiseWireCounts(line);
    return out;
}

ExportResult exportAllLines(model::LineSet& set, const engine::CalcContext& ctx, const ExportSettings& settings,
                            const std::filesystem::path& target) {
    ExportResult out;
    auto tpl = loadTemplate(settings, kLineTemplate, out);
    if (!tpl) return out;
    auto tpl3 = loadTemplate(settings, kSummaryTemplate, out);
    if (!tpl3) return out;
    Workbook summary = tpl3->open();
    long long units = 0;
    for (int l = 1; l <= set.LineCount; ++l) units += calculationUnits(set.line(l));
    ExportProgress progress(settings.progress, units);
    AskOnce ask(settings.ask);
    Fill f{ctx, settings, progress, ask};
    const CellRange head{{1, 1}, {L::kHeadRows, L::kLastColumn}};
    for (int l = 1; l <= set.LineCount; ++l) {
        Workbook sheet = tpl->open();
        FillResult fill = fillLineSheet(set.line(l), sheet, f);
        if (!filled(fill, out)) {
            out.line = fill.cancelled ? 0 : l;
            progress.finish();
            return out;
        }
        summary.paste(sheet, head, L::kSummaryBlockRows * (l - 1) + 1, 1);
    }
    progress.finish();
    summary.markFullRecalculation();
    if (!save(summary, target, settings, out)) return out;
    if (!settings.sourceConditions)
        for (int l = 1; l <= set.LineCount; ++l) raiseWireCounts(set.line(l));
    return out;
}

std::string safeFileName(std::string_view name) {
    std::string out;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        const bool bad = c < 0x20 || c == 0x7f || std::string_view("/\\:*?\"<>|").find(ch) != std::string_view::npos;
        out += bad ? '_' : ch;
    }
    if (!out.empty() && out[0] == '.') out[0] = '_';
    // Windows takes these as devices whatever follows the first dot, and ignores blanks
    // before it.
    std::string base = out.substr(0, out.find('.'));
    base = base.substr(0, base.find_last_not_of(' ') + 1);
    for (auto& c : base) c = char(std::toupper(static_cast<unsigned char>(c)));
    static const std::set<std::string> reserved = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                                   "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                                   "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    if (reserved.count(base)) out.insert(out.begin(), '_');
    return out;
}

std::string lineWorkbookName(const model::TyLine& line) {
    return safeFileName(line.NameFrom + " " + line.NameTo) + ".xlsx";
}

std::string minimalWorkbookName(const model::TyLine& line) {
    return safeFileName(line.NameFrom + " " + line.NameTo) + " (минимальная выгрузка).xlsx";
}

std::string allLinesWorkbookName(const std::filesystem::path& lineFile) {
    return "Все линии " + safeFileName(lineFile.stem().string()) + ".xlsx";
}

std::vector<std::filesystem::path> templateFolders(const std::filesystem::path& dataFolder,
                                                   const std::filesystem::path& programFolder) {
    std::vector<std::filesystem::path> out{dataFolder};
    std::error_code ec;
    if (!std::filesystem::equivalent(dataFolder, programFolder, ec)) out.push_back(programFolder);
    return out;
}

}  // namespace excel
