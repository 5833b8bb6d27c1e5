/*
 * Reads a worksheet of span measurements into import records. Each row from kFirstDataRow on is
 * parsed by column position through RowParser, in one of two layouts chosen by ImportKind. A blank
 * date cell skips the row, and in multi-line mode a row without a conductor is a title whose names
 * go to the data rows after it. Every data row is filled into a default span and range-checked,
 * and two-measurement imports also get a geometry check. The first bad cell stops the reading with
 * a message naming its row and column. fillSpan copies a record into a span.
 */
#include "excel/import_read.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "engine/input_ranges.h"
#include "engine/measurements.h"
#include "model/line_set.h"
#include "model/numbers.h"
#include "model/text.h"

namespace excel {

// Headings of the one-measurement layout in column order, starting at column 1. The conclusion is
// the last column, 29.
const char* const kHeadingsOne[kColumnsOne] = {
    "Дата/время замера",
    "№ прл",
    "Марка пр",
    "Тип метности",
    "расстояние между опорами",
    "Высота подвеса провода оп.1",
    "Высота подвеса провода оп.2",
    "Высота опоры над уровнем моря оп.1",
    "Высота опоры над уровнем моря оп.2",
    "Габарит о проводо до земли в середине пролёта",
    "Высота над уровнем моря в середине пролёта",
    "Габарит от провода до земли (мин),м",
    "Расстояние от опоры № (мин),м",
    "Высота над уровнем моря,м",
    "Тип пересекаемого объекта",
    "Расстояние от опоры № до пересекаемого объекта,м",
    "Габарит от провода пер. ВЛ до земли в месте пер.,м",
    "Высота пересекаемого объекта,м",
    "Габарит между проводом и пересекаемым объектом,м",
    "Высота над уровнем моря в месте пересечения,М",
    "Ток ВЛ,А",
    "Температура воздуха/провода,C",
    "Ветер,м/с",
    "Направление ветра, град",
    "Погодные условия",
    "Географическая широта",
    "Район по гололёду",
    "Район по ветру",
    "Заключение",
};

// The same headings for the two-measurement layout, where six columns for two measured points
// replace the middle-of-span pair, so the conclusion falls in column 33.
const char* const kHeadingsTwo[kColumnsTwo] = {
    "Дата/время замера",
    "№ прл",
    "Марка пр",
    "Тип местности",
    "Расстояние между опорами",
    "Высота подвеса провода оп.1",
    "Высота подвеса провода оп.2",
    "Высота опоры над уровнем моря оп.1",
    "Высота опоры над уровнем моря оп.2",
    "Габарит от провода до земли в точке №1, м",
    "Высота над уровнем моря в точке №1, м",
    "Расстояние от опоры № ___, до точки №1, м",
    "Габарит от провода до земли в точке №2, м",
    "Высота над уровнем моря в точке №2, м",
    "Расстояние от опоры № ___, до точки №2, м",
    "Габарит от провода до земли (мин),м",
    "Расстояние от опоры № (мин),м",
    "Высота над уровнем моря,м",
    "Тип пересекаемого объекта",
    "Расстояние от опоры № до пересекаемого объекта,м",
    "Габарит от провода пер. ВЛ до земли в месте пер.,м",
    "Высота пересекаемого объекта,м",
    "Габарит между проводом и пересекаемым объектом,м",
    "Высота над уровнем моря в месте пересечения,М",
    "Ток ВЛ,А",
    "Температура воздуха/провода,C",
    "Ветер,м/с",
    "Направление ветра, град",
    "Погодные условия",
    "Географическая широта",
    "Район по гололёду",
    "Район по ветру",
    "Заключение",
};

namespace {

const char* const kFixIt = "имеет неверный формат, исправьте ошибку и попробуйте снова импортировать данные";

// Row and column as numbers joined by "-", so row 12, column 5 gives "12-5".
std::string cellRef(int row, int column) { return std::to_string(row) + "-" + std::to_string(column); }

// Shortest text that reads back as the same float.
std::string plainNumber(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

std::string badCellMessage(int row, int column) { return "Ячейка " + cellRef(row, column) + kFixIt; }
std::string terrainMessage(int row, int column) {
    return "Тип местности не найден. Ячейка " + cellRef(row, column) + kFixIt;
}
std::string crossingKindMessage(int row, int column) {
    return "Тип препятсвия не найден. Ячейка " + cellRef(row, column) + kFixIt;
}
std::string conductorMessage(const std::string& mark, double al, double st, const std::string& nop1,
                             const std::string& nop2, int row, int column) {
    // The sections are narrowed to float before printing, so they show as the parsed single
    // values.
    return "Провод: " + mark + "/" + plainNumber(float(al)) + "/" + plainNumber(float(st)) + " не найден." +
           "Пролёт: " + nop1 + " - " + nop2 + ". Ячейка " + cellRef(row, column) + " " + kFixIt + ".";
}

// Index of the first of the eight voltage texts that matches exactly, or -1 when none does.
int voltageIndex(const std::string& text) {
    for (int k = 0; k < 8; ++k)
        if (text == model::kVoltageText[k]) return k;
    return -1;
}

std::string ImportReading::countLabel() const { return kCountLabel + std::to_string(records.size()); }
std::string ImportReading::fileLabel() const { return kFileLabel + workbook.string(); }

namespace {

// Where the columns after the span geometry stand in the two layouts.
struct Layout {
    int crossing, lper, gabZemPer, hPer, gabPer, hseaPer, current, temp, wind, direction, sky, latitude, regG, regV,
        conclusion;
};
// In the two-measurement layout every one of these columns stands 4 further right, because six
// point columns take the place of two.
constexpr Layout kLayoutOne{15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
constexpr Layout kLayoutTwo{19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};

// The message that stops the reading.
struct Stop {
    // Thrown by any parser on the first bad cell and caught once in parseImportSheet, which keeps
    // only the message.
    std::string message;
};

// A cell is blank when it is empty or holds text that is only whitespace.
bool isBlank(const Cell& c) { return c.empty() || (c.kind == CellKind::Text && model::trimmed(c.text).empty()); }

// A number in a text: "." or "," as the decimal separator, whatever the locale.
std::optional<float> textNumber(const std::string& text) {
    const std::string t = model::trimmed(text);
    if (t.empty()) return std::nullopt;
    const auto p = model::StrToFloatChecked(t);
    // Text that fails to parse, and a parsed infinity or NaN, give nothing.
    if (!p.ok() || !std::isfinite(p.value)) return std::nullopt;
    return p.value;
}

std::optional<int> textInteger(const std::string& text) {
    const std::string t = model::trimmed(text);
    if (t.empty()) return std::nullopt;
    const auto p = model::StrToIntChecked(t);
    if (!p.ok()) return std::nullopt;
    return p.value;
}

class RowParser {
public:
    RowParser(const Sheet& s, int row) : sheet_(s), row_(row) {}

    const Cell& cell(int column) const { return sheet_.cell(row_, column); }
    bool blank(int column) const { return isBlank(cell(column)); }
    // Throws a Stop naming this row and column, so any caller's code after bad() does not run.
    [[noreturn]] void bad(int column) const { throw Stop{badCellMessage(row_, column)}; }
    int row() const { return row_; }

    // A number: numeric cells as stored, text cells parsed; an optional empty cell is 0.
    float number(int column, bool optional = false) const {
        const Cell& c = cell(column);
        if (isBlank(c)) {
            if (optional) return 0;
            bad(column);
        }
        if (c.kind == CellKind::Number) {
            const float v = static_cast<float>(c.number);
            // A value that is not finite once narrowed to float is refused.
            if (!std::isfinite(v)) bad(column);
            return v;
        }
        if (c.kind == CellKind::Text)
            if (auto v = textNumber(c.text)) return *v;
        // Booleans, errors and text that does not parse all end here.
        bad(column);
    }

    int integer(int column, bool optional = false) const {
        const Cell& c = cell(column);
        if (isBlank(c)) {
            if (optional) return 0;
            bad(column);
        }
        if (c.kind == CellKind::Number) {
            // A number cell must be whole and within the 32-bit range, so 2.5 and 3e9 are both
            // refused.
            if (c.number != std::floor(c.number) || std::fabs(c.number) > std::numeric_limits<std::int32_t>::max())
                bad(column);
            return int(c.number);
        }
        if (c.kind == CellKind::Text)
            if (auto v = textInteger(c.text)) return *v;
        bad(column);
    }

    std::string text(int column) const {
        const Cell& c = cell(column);
        // Only text cells are taken: a number cell is refused even when it would read as the
        // wanted text.
        if (c.kind != CellKind::Text) bad(column);
        return model::trimmed(c.text);
    }

    // A name for a record field: it must be storable in CP1251; cut to maxChars.
    std::string name(const std::string& t, std::size_t maxChars, int column) const {
        // A TextError from fitText, for text that cannot be stored, becomes a Stop naming the
        // column.
        try {
            return model::fitText(t, maxChars);
        } catch (const model::TextError&) {
            bad(column);
        }
    }

private:
    const Sheet& sheet_;
    int row_;
};

double parseDate(const RowParser& p, int column) {
    const Cell& c = p.cell(column);
    double serial = 0;
    // A number cell flagged as a date gives its serial directly. A number not flagged as a date is
    // refused, as is any kind other than text.
    if (c.kind == CellKind::Number && c.date) {
        serial = c.number;
    } else if (c.kind == CellKind::Text) {
        // hour.minute.day.month.year, seconds 0
        const std::string t = model::trimmed(c.text);
        int v[5];
        std::size_t start = 0;
        // There are five dot-separated integers, and the last part runs to the end of the text.
        // Any part that is empty or not entirely digits is refused, so a sixth field leaves "." in
        // the last part and fails.
        for (int k = 0; k < 5; ++k) {
            const auto dot = k < 4 ? t.find('.', start) : t.size();
            if (dot == std::string::npos) p.bad(column);
            const std::string part = t.substr(start, dot - start);
            const auto r = std::from_chars(part.data(), part.data() + part.size(), v[k]);
            if (part.empty() || r.ec != std::errc() || r.ptr != part.data() + part.size()) p.bad(column);
            start = dot + 1;
        }
        // v[0] is the hour, v[1] the minute, v[2] the day, v[3] the month and v[4] the year.
        // encodeDateTime refuses a day or time that does not exist.
        if (!encodeDateTime({v[4], v[3], v[2], v[0], v[1], 0}, serial)) p.bad(column);
    } else {
        p.bad(column);
    }
    // A date at or before the epoch marks an unused measurement slot.
    if (!(serial > 0.001) || !std::isfinite(serial)) p.bad(column);
    return serial;
}

// Towers come as "A-B". The text is split at the first "-", and each side is trimmed, must be
// non-empty and is cut to kNopLen, so "12-3-4" gives Nop2 "3-4".
void parseTowers(const RowParser& p, int column, TyDataImportExcel& r) {
    const std::string t = p.text(column);
    const auto dash = t.find('-');
    if (dash == std::string::npos) p.bad(column);
    const std::string a = model::trimmed(t.substr(0, dash)), b = model::trimmed(t.substr(dash + 1));
    if (a.empty() || b.empty()) p.bad(column);
    r.Nop1 = p.name(a, model::kNopLen, column);
    r.Nop2 = p.name(b, model::kNopLen, column);
}

// "2хАС/300/39": a count of conductors per phase and x (Latin or Cyrillic, any case), then
// mark/aluminium section/steel section.
void parseConductor(const RowParser& p, int column, const catalogs::ConductorCatalog& cat, TyDataImportExcel& r) {
    std::string t = p.text(column);
    std::size_t digits = 0;
    while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9') ++digits;
    r.Mpr = 1;
    if (digits > 0) {
        std::size_t i = digits;
        while (i < t.size() && t[i] == ' ') ++i;
        std::size_t xLen = 0;
        if (i < t.size() && (t[i] == 'x' || t[i] == 'X')) xLen = 1;
        // The Cyrillic x spans two bytes in UTF-8, so xLen is its byte length. i never passes the
        // end of t, so compare does not throw.
        for (const char* x : {"х", "Х"})
            if (t.compare(i, std::char_traits<char>::length(x), x) == 0) xLen = std::char_traits<char>::length(x);
        if (xLen > 0) {
            int count = 0;
            const auto res = std::from_chars(t.data(), t.data() + digits, count);
            // The count must be 1..kMaxMpr. A count too large for int makes from_chars fail and is
            // refused too.
            if (res.ec != std::errc() || count < 1 || count > model::kMaxMpr) p.bad(column);
            r.Mpr = count;
            t = model::trimmed(t.substr(i + xLen));
        }
    }
    const auto s1 = t.find('/');
    const auto s2 = s1 == std::string::npos ? s1 : t.find('/', s1 + 1);
    // Exactly two slashes are required: the mark, the aluminium section and the steel section.
    if (s2 == std::string::npos || t.find('/', s2 + 1) != std::string::npos) p.bad(column);
    const std::string mark = model::trimmed(t.substr(0, s1));
    const auto al = textNumber(t.substr(s1 + 1, s2 - s1 - 1));
    const auto st = textNumber(t.substr(s2 + 1));
    if (mark.empty() || !al || !st) p.bad(column);
    const std::string stored = p.name(mark, model::kMarkLen, column);
    // Catalogue entries are indexed 1..CatCount. A match needs the stored, cut mark and both
    // sections equal to the parsed floats, so "300" and "300.0" both match 300.
    for (int j = 1; j <= cat.CatCount; ++j) {
        const auto& c = cat.Cat[j];
        if (c.Mark == stored && c.SAlNom == *al && c.SStNom == *st) {
            r.Pr = c;
            r.Frz = cat.CatFrz[j];
            return;
        }
    }
    // The message names the span's towers, which parseTowers has already filled because it runs
    // before this function.
    throw Stop{conductorMessage(mark, *al, *st, r.Nop1, r.Nop2, p.row(), column)};
}

void parseTemperatures(const RowParser& p, int column, TyDataImportExcel& r) {
    const Cell& c = p.cell(column);
    // Air and conductor temperatures can come as text "Ta/Tpr", so "25/40" gives Ta 25 and Tpr 40.
    // A single value sets both.
    if (c.kind == CellKind::Text && c.text.find('/') != std::string::npos) {
        const auto slash = c.text.find('/');
        const auto ta = textNumber(c.text.substr(0, slash));
        const auto tp = textNumber(c.text.substr(slash + 1));
        if (!ta || !tp) p.bad(column);
        r.Ta = *ta;
        r.Tpr = *tp;
        return;
    }
    r.Ta = r.Tpr = p.number(column);
}

void parseCrossing(const RowParser& p, const Layout& L, TyDataImportExcel& r) {
    // With a blank type cell the row has no crossing, and the other crossing columns are not read.
    if (p.blank(L.crossing)) return;
    const Cell& c = p.cell(L.crossing);
    const std::string kind = c.kind == CellKind::Text ? model::trimmed(c.text) : std::string();
    int found = -1;
    for (int k = 0; k < 13; ++k)
        if (kind == model::kObstacleText[k]) found = k;
    // A type cell that is not text, or holds text outside the 13 obstacle texts, stops the
    // reading.
    if (found < 0) throw Stop{crossingKindMessage(p.row(), L.crossing)};
    r.HasCrossing = true;
    r.TPer = found;
    // The distance to the crossing is required, while the three heights and the sea level may be
    // empty, meaning 0.
    r.LPer = p.number(L.lper);
    r.GabZemPer = p.number(L.gabZemPer, true);
    r.HPer = p.number(L.hPer, true);
    r.GabPer = p.number(L.gabPer, true);
    r.HseaPer = p.number(L.hseaPer, true);
}

// The three crossing heights complete each other.
void completeCrossing(TyDataImportExcel& r) {
    // Each zero is derived from the other two, in this order. GabZemPer 0, HPer 8 and GabPer 4
    // give GabZemPer 12. GabZemPer 12 with HPer and GabPer both 0 gives HPer 12 and then GabPer 0.
    // Without a crossing all three stay 0.
    if (r.GabZemPer == 0) r.GabZemPer = r.HPer + r.GabPer;
    if (r.HPer == 0) r.HPer = r.GabZemPer - r.GabPer;
    if (r.GabPer == 0) r.GabPer = r.GabZemPer - r.HPer;
}

// The workbook column each span field a record fills comes from, in the two layouts (0: the
// field does not come from that layout).
struct FieldColumn {
    const char* field;
    int one, two;
};
// Used only to point a range problem at a cell. A field listed twice, such as "Iv" and "Zam[1].I",
// shares its column.
constexpr FieldColumn kFieldColumns[] = {
    {"Zam[1].DateTime", 1, 1},
    {"Mpr", 3, 3},
    {"Frz", 3, 3},
    {"TM", 4, 4},
    {"Lpr", 5, 5},
    {"Hpr1", 6, 6},
    {"Hpr2", 7, 7},
    {"H1", 8, 8},
    {"H2", 9, 9},
    {"Zam[1].Hmid", 10, 0},
    {"ZamGab[1]", 0, 10},
    {"ZamHsea[1]", 0, 11},
    {"ZamL[1]", 0, 12},
    {"ZamGab[2]", 0, 13},
    {"ZamHsea[2]", 0, 14},
    {"ZamL[2]", 0, 15},
    {"HseaMid", 11, 18},
    {"Zem[1].X", 13, 17},
    {"Zem[1].H", 14, 18},
    {"Prep[1].TPrp", 15, 19},
    {"Prep[1].Lprep", 16, 20},
    {"Prep[1].Hprep", 18, 22},
    {"Prep[1].HseaPrep", 20, 24},
    {"Iv", 21, 25},
    {"Zam[1].I", 21, 25},
    {"Tvv", 22, 26},
    {"Zam[1].Ta", 22, 26},
    {"Tv", 22, 26},
    {"Vv", 23, 27},
    {"Zam[1].Vw", 23, 27},
    {"V", 23, 27},
    {"Alfv", 24, 28},
    {"Zam[1].Alfw", 24, 28},
    {"Fi", 26, 30},
    {"RegV", 28, 32},
};

// The column of a field; the conductor's own fields come from its catalogue entry, chosen
// in column 3.
int columnOf(const std::string& field, ImportKind kind) {
    // Listed fields match first. Any other name starting with "Pr." points at column 3, and
    // anything else gives 0.
    for (const auto& f : kFieldColumns)
        if (field == f.field) return kind == ImportKind::OneMeasurement ? f.one : f.two;
    return field.rfind("Pr.", 0) == 0 ? 3 : 0;
}

}  // namespace

std::optional<std::string> rangeProblem(const TyDataImportExcel& r, ImportKind kind) {
    // Title rows carry no span and are not checked.
    if (r.Title) return std::nullopt;
    // The record is filled into a default span for its conductor and date, so spanInputProblems
    // sees exactly what the import would store.
    model::TySpan s = model::DefaultSpan(r.Pr, r.DateTime);
    fillSpan(s, r, 1, kind);
    int column = 0;
    std::string why;
    for (const auto& problem : engine::spanInputProblems(s, engine::kAllInputs)) {
        int c = columnOf(problem.field, kind);
        // A field with no column counts as column 1, the date.
        if (c == 0) c = 1;
        // The leftmost column wins, and of problems in the same column the first one listed is
        // kept.
        if (column == 0 || c < column) {
            column = c;
            why = problem.text;
        }
    }
    if (column == 0) return std::nullopt;
    return badCellMessage(r.SheetRow, column) + "\n" + why;
}

namespace {

TyDataImportExcel parseDataRow(const RowParser& p, ImportKind kind, const catalogs::ConductorCatalog& cat) {
    TyDataImportExcel r;
    // Columns are read in order, so the first bad cell from the left stops the row. The towers
    // come before the conductor because the conductor message names them.
    r.SheetRow = p.row();
    r.DateTime = parseDate(p, 1);
    parseTowers(p, 2, r);
    parseConductor(p, 3, cat, r);
    const int terrain = p.integer(4);
    // Terrain 1..4 on the sheet is stored as TM 0..3.
    if (terrain < 1 || terrain > 4) throw Stop{terrainMessage(p.row(), 4)};
    r.TM = terrain - 1;
    r.Lpr = p.number(5);
    r.Hpr1 = p.number(6);
    r.Hpr2 = p.number(7);
    // The towers' sea levels may be empty, meaning 0.
    r.H1 = p.number(8, true);
    r.H2 = p.number(9, true);
    const Layout& L = kind == ImportKind::OneMeasurement ? kLayoutOne : kLayoutTwo;
    if (kind == ImportKind::OneMeasurement) {
        r.GabMid = p.number(10);
        r.HseaMid = p.number(11, true);
        r.GabMin = p.number(12);
        r.LMin = p.number(13);
        r.HseaMin = p.number(14, true);
    } else {
        r.GabZam1 = p.number(10);
        r.HseaZam1 = p.number(11);
        r.LZam1 = p.number(12);
        r.GabZam2 = p.number(13);
        r.HseaZam2 = p.number(14);
        r.LZam2 = p.number(15);
        r.GabMin = p.number(16);
        r.LMin = p.number(17);
        r.HseaMin = p.number(18, true);
    }
    parseCrossing(p, L, r);
    // Runs on every row, so a row without a crossing keeps its zeros.
    completeCrossing(r);
    r.I = p.number(L.current);
    parseTemperatures(p, L.temp, r);
    r.Vw = p.number(L.wind);
    r.Alfw = p.number(L.direction);
    r.Tzv = p.integer(L.sky);
    // Out-of-range sky states and regions would index the engine's tables.
    if (r.Tzv < 0 || r.Tzv > 3) p.bad(L.sky);
    r.Fi = p.number(L.latitude, true);
    r.RegG = p.integer(L.regG);
    if (r.RegG < 1 || r.RegG > 7) p.bad(L.regG);
    r.RegV = p.integer(L.regV);
    if (r.RegV < 1 || r.RegV > 7) p.bad(L.regV);
    const Cell& z = p.cell(L.conclusion);
    // A text conclusion is kept untrimmed. Other kinds go through cellText, so a number gives its
    // shortest form.
    r.Zakl = z.kind == CellKind::Text ? z.text : cellText(z);
    // The range check comes last, so it sees every field of the row.
    if (auto problem = rangeProblem(r, kind)) throw Stop{*problem};
    return r;
}

// Crossing heights in the preview are shown with two decimals, so 12 gives "12.00".
std::string fixed2(float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    return buf;
}

PreviewRow previewOf(const Sheet& sheet, int row, ImportKind kind) {
    PreviewRow pr;
    pr.sheetRow = row;
    // The preview holds the raw text of each of the layout's columns, one entry per column from 1.
    const int n = columnCount(kind);
    pr.cells.reserve(std::size_t(n));
    for (int c = 1; c <= n; ++c) pr.cells.push_back(cellText(sheet.cell(row, c)));
    return pr;
}

// The two-point geometry of every span row; the texts of the rows that fail.
std::vector<std::string> checkTwoPoints(const std::vector<TyDataImportExcel>& records) {
    std::vector<std::string> texts;
    // Each data row is put alone into slot 1 of a fresh span. An empty text from checkMeasurements
    // means the row passes. Every failing row is collected, not only the first.
    for (const auto& r : records) {
        if (r.Title) continue;
        model::TySpan s;
        fillSpan(s, r, 1, ImportKind::TwoMeasurements);
        if (auto msg = engine::checkMeasurements(true, s); !msg.empty()) texts.push_back(msg);
    }
    return texts;
}

}  // namespace

ImportReading parseImportSheet(const Sheet& sheet, const ReadOptions& opt, const catalogs::ConductorCatalog& cat) {
    ImportReading res;
    // A sheet with at most one column counts as an empty table.
    if (sheet.lastColumn <= 1) {
        res.messages.push_back(kEmptyTable);
        return res;
    }
    const Layout& L = opt.kind == ImportKind::OneMeasurement ? kLayoutOne : kLayoutTwo;
    std::vector<TyDataImportExcel> records;
    std::vector<PreviewRow> preview;
    std::string from, to;
    try {
        for (int row = kFirstDataRow; row <= sheet.lastRow; ++row) {
            RowParser p(sheet, row);
            PreviewRow pr = previewOf(sheet, row, opt.kind);
            // A row with a blank date leaves no record, though it still gets a preview row marked
            // as skipped.
            if (p.blank(1)) {
                // An empty date cell: the row is read past and leaves no record.
                pr.skipped = true;
                preview.push_back(std::move(pr));
                continue;
            }
            // In multi-line mode a blank conductor cell marks a title row. Its columns 1 and 2, of
            // any cell kind, become the line's end names, cut to kNameLen, for every data row up
            // to the next title. Data rows before any title get empty names.
            if (opt.multiLine && p.blank(3)) {
                pr.title = true;
                from = p.name(model::trimmed(cellText(p.cell(1))), model::kNameLen, 1);
                to = p.name(model::trimmed(cellText(p.cell(2))), model::kNameLen, 2);
                TyDataImportExcel t;
                t.Title = true;
                t.SheetRow = row;
                t.NameFrom = from;
                t.NameTo = to;
                records.push_back(t);
                preview.push_back(std::move(pr));
                continue;
            }
            TyDataImportExcel r = parseDataRow(p, opt.kind, cat);
            r.NameFrom = from;
            r.NameTo = to;
            // The preview shows the completed crossing heights instead of the raw cells. Preview
            // index is column − 1.
            if (r.HasCrossing) {
                pr.cells[std::size_t(L.gabZemPer - 1)] = fixed2(r.GabZemPer);
                pr.cells[std::size_t(L.hPer - 1)] = fixed2(r.HPer);
                pr.cells[std::size_t(L.gabPer - 1)] = fixed2(r.GabPer);
            }
            records.push_back(std::move(r));
            preview.push_back(std::move(pr));
        }
    } catch (const Stop& s) {
        // On a Stop only its message is returned: ok stays false, and no records or preview are
        // kept.
        res.messages.push_back(s.message);
        return res;
    }
    // The two-point geometry is checked only after every row has parsed. Any failure returns all
    // the collected texts with ok false.
    if (opt.kind == ImportKind::TwoMeasurements) {
        res.messages = checkTwoPoints(records);
        if (!res.messages.empty()) return res;
    }
    res.ok = true;
    res.records = std::move(records);
    res.preview = std::move(preview);
    return res;
}

ImportReading readImportWorkbook(const std::filesystem::path& workbook, const ReadOptions& opt,
                                 const catalogs::ConductorCatalog& cat) {
    ReadLimits limits;
    // Only the layout's columns are kept from the workbook read.
    limits.keepColumns = columnCount(opt.kind);
    ImportReading res;
    try {
        const Sheet sheet = readWorkbook(workbook, limits);
        res = parseImportSheet(sheet, opt, cat);
    } catch (const WorkbookError& e) {
        // The result is reset, so the error message stands alone.
        res = {};
        res.messages.push_back(std::string(kOpenFailed) + ": " + e.what());
    }
    // The path and the stem, as the new file name, are set whether or not the reading succeeded.
    res.workbook = workbook;
    res.newFileName = workbook.stem().string();
    return res;
}

// Copies a record into the span's measurement slot 1. slot is only the index of the obstacle
// written. The measured weather and current also become the span's design conditions (Tvv, Vv, Iv,
// Alfv, Tzv) and its Tv and V.
void fillSpan(model::TySpan& s, const TyDataImportExcel& r, int slot, ImportKind kind) {
    s.Mpr = r.Mpr;
    s.Nop1 = r.Nop1;
    s.Nop2 = r.Nop2;
    s.Pr = r.Pr;
    s.Frz = r.Frz;
    s.TM = r.TM;
    s.Lpr = r.Lpr;
    s.Hpr1 = r.Hpr1;
    s.Hpr2 = r.Hpr2;
    s.H1 = r.H1;
    s.H2 = r.H2;
    // The lowest ground point takes HseaMin and LMin, the columns that columnOf gives for Zem[1].
    s.Zem[1] = {r.HseaMin, r.LMin};
    // A row without a crossing leaves the span's obstacles as they are: writing its empty
    // slot would count a 750 kV line at the tower as an obstacle.
    if (r.HasCrossing) {
        s.Prep[slot] = {r.LPer, r.HPer, r.GabPer, r.HseaPer, r.GabZemPer, r.TPer};
        s.PrepCount = slot;
    }
    s.Tv = r.Ta;
    s.V = r.Vw;
    model::TyZam& z = s.Zam[1];
    z.DateTime = r.DateTime;
    z.I = r.I;
    z.Tpr = r.Tpr;
    z.Ta = r.Ta;
    z.Vw = r.Vw;
    z.Alfw = r.Alfw;
    z.Tzv = r.Tzv;
    s.Tvv = r.Ta;
    s.Vv = r.Vw;
    s.Iv = r.I;
    s.Alfv = r.Alfw;
    s.Tzv = r.Tzv;
    s.RegG = r.RegG;
    s.RegV = r.RegV;
    s.Fi = r.Fi;
    s.Hsea1 = r.H1;
    s.Hsea2 = r.H2;
    // One measurement stores the measured mid-span clearance in Zam[1].Hmid and keeps HseaMin in
    // Reserved860. Two measurements have no mid value: Hmid is 0, HseaMid takes HseaMin, and the
    // two points fill ZamGab, ZamL and ZamHsea at 1 and 2.
    if (kind == ImportKind::OneMeasurement) {
        z.Hmid = r.GabMid;
        s.HseaMid = r.HseaMid;
        s.Reserved860 = r.HseaMin;
    } else {
        z.Hmid = 0;
        s.HseaMid = r.HseaMin;
        s.ZamGab[1] = r.GabZam1;
        s.ZamGab[2] = r.GabZam2;
        s.ZamL[1] = r.LZam1;
        s.ZamL[2] = r.LZam2;
        s.ZamHsea[1] = r.HseaZam1;
        s.ZamHsea[2] = r.HseaZam2;
    }
}

}  // namespace excel
