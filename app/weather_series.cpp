/*
 * Reads a weather time series from a CSV text or a workbook sheet into WeatherSeries steps. Both
 * sources become rows of RawCell: the CSV after prefix removal, encoding detection and splitting,
 * the sheet cell by cell. fromRows then matches the first row's headers to the columns of
 * weatherColumns and reads each later row with a RowReader that checks ranges and strictly
 * increasing times. Each rejected file, header, row or value ends in a WeatherSeriesError whose
 * text names the row or column, so no partial series is returned. stepsBetween filters a finished
 * series by an inclusive time window.
 */
#include "app/weather_series.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>

#include "engine/input_ranges.h"
#include "excel/workbook.h"
#include "excel/workbook_reader.h"
#include "model/files.h"
#include "model/format.h"
#include "model/text.h"

namespace app {

namespace {

// A CSV of 100 000 rows of a few dozen characters each fits many times over.
constexpr std::uint64_t kMaxWeatherFileBytes = std::uint64_t(64) << 20;

// The order must match weatherColumns, because readHeader and the messages index that list by
// these values.
enum Column { kTime, kAirTemp, kWindSpeed, kWindDirection, kSky, kCurrent, kColumnCount };

// One cell as a file gives it: text from a CSV or a typed cell, or a number from a workbook.
struct RawCell {
    std::string text;
    std::optional<double> number;
    bool date = false;  // a workbook number shown as a date
    // A cell is empty only when it has no number and its text is blank after trimming.
    bool empty() const { return !number && model::trimmed(text).empty(); }
    // Numbers print with %g, so 12.5 shows as 12.5 and 1000000 as 1e+06.
    std::string shown() const { return number ? model::fmt("%g", *number) : text; }
};
using RawRow = std::vector<RawCell>;

[[noreturn]] void fail(const std::string& text) { throw WeatherSeriesError(text); }

// Lower case of the Latin and Cyrillic letters of a UTF-8 text, "ё" as "е".
std::string lowerCase(std::string_view s) {
    // Works byte by byte: ASCII capitals are shifted, two-byte sequences led by 0xD0 are rewritten
    // per the ranges marked below, and every other byte, other multi-byte sequences included, is
    // copied unchanged.
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 'A' && c <= 'Z') {
            out += char(c - 'A' + 'a');
        } else if (c == 0xD0 && i + 1 < s.size()) {
            const auto d = static_cast<unsigned char>(s[i + 1]);
            // The second byte is consumed here; a 0xD0 at the very end of the text falls through
            // and is copied alone.
            ++i;
            if (d == 0x81) {  // Ё
                out += "\xD0\xB5";
            } else if (d >= 0x90 && d <= 0x9F) {  // А..П
                out += '\xD0';
                out += char(d + 0x20);
            } else if (d >= 0xA0 && d <= 0xAF) {  // Р..Я
                out += '\xD1';
                out += char(d - 0x20);
            } else {
                out += '\xD0';
                out += char(d);
            }
        } else if (c == 0xD1 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x91) {  // ё
            out += "\xD0\xB5";
            ++i;
        } else {
            out += char(c);
        }
    }
    return out;
}

// A header as it is compared: lower case, without a unit in brackets or after a comma,
// "_" as a blank, blanks collapsed.
std::string headerKey(std::string_view header) {
    std::string s = lowerCase(header);
    std::string out;
    int depth = 0;
    for (char c : s) {
        // Brackets nest by depth and everything inside is dropped; a closing bracket with no
        // opener is kept as a character.
        if (c == '(' || c == '[') {
            ++depth;
            continue;
        }
        if ((c == ')' || c == ']') && depth > 0) {
            --depth;
            continue;
        }
        if (depth > 0) continue;
        // A comma outside brackets ends the key: "Wind speed, m/s" gives "wind speed", and
        // "Air_Temp (°C)" gives "air temp".
        if (c == ',') break;
        out += (c == '_' || c == '\t') ? ' ' : c;
    }
    std::string collapsed;
    // Runs of blanks collapse to one, after trimming, so "wind   speed" matches "wind speed".
    for (char c : model::trimmed(out)) {
        if (c == ' ' && !collapsed.empty() && collapsed.back() == ' ') continue;
        collapsed += c;
    }
    return collapsed;
}

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        // n is the number of continuation bytes the lead byte announces; any other lead byte
        // fails.
        if (c < 0x80)
            n = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            n = 1;
        else if ((c & 0xF0) == 0xE0)
            n = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 3;
        else
            return false;
        // A sequence cut off by the end of the text fails: its last byte, at i + n, must be inside
        // the text.
        if (i + n >= s.size() && n > 0) return false;
        for (std::size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

// The records of a CSV text: quoted fields may hold the separator, quotes doubled and line
// ends; records end with LF or CR LF.
std::vector<RawRow> splitCsv(std::string_view text, char sep) {
    std::vector<RawRow> rows;
    RawRow row;
    std::string field;
    bool quoted = false, fieldStarted = false;
    auto endField = [&] {
        // Every CSV field becomes a text cell; numbers are parsed later by RowReader.
        row.push_back({std::move(field), std::nullopt, false});
        field.clear();
        fieldStarted = false;
    };
    auto endRow = [&] {
        endField();
        rows.push_back(std::move(row));
        row.clear();
        // Rows are counted as they form, so an oversized file fails early; the + 1 allows the
        // header, and blank rows count too.
        if (rows.size() > std::size_t(kMaxWeatherSteps) + 1)
            fail("В файле погоды больше " + std::to_string(kMaxWeatherSteps) + " строк");
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // A doubled quote inside a quoted field yields one quote character.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == '"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == sep) {
            endField();
        } else if (c == '\n' || c == '\r') {
            // CR LF counts as one record end; a lone CR or LF also ends a record.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endRow();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // Line ends inside quotes do not end records, so rows.size() + 1 is the record in which the
    // unclosed quote began.
    if (quoted) fail("Строка " + std::to_string(rows.size() + 1) + ": кавычка не закрыта");
    // A last record without a final line end is kept; a text ending in a line end adds no empty
    // record.
    if (fieldStarted || !row.empty() || !field.empty()) endRow();
    return rows;
}

// The separator of the header line: ";" when it holds one outside quotes, else ",".
char csvSeparator(std::string_view text) {
    // Only the first record is looked at; quotes toggle, so separators inside quoted headers are
    // not counted. "time,temp;wind" gives ';', and with neither character ';' is used.
    bool quoted = false;
    int semicolons = 0, commas = 0;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        semicolons += c == ';';
        commas += c == ',';
    }
    return semicolons > 0 || commas == 0 ? ';' : ',';
}

// An unknown field name throws std::logic_error, not a WeatherSeriesError, since the names come
// from this file.
const engine::FieldRange& rangeOf(const char* field) {
    for (const auto& r : engine::kFieldRanges)
        if (std::string_view(r.field) == field) return r;
    throw std::logic_error(std::string("no range of ") + field);
}

struct Header {
    // -1 marks a column the header lacks; text keeps the trimmed header for messages.
    int index[kColumnCount];
    std::string text[kColumnCount];  // as the file writes it
};

Header readHeader(const RawRow& header) {
    Header h;
    std::fill(std::begin(h.index), std::end(h.index), -1);
    const auto& cols = weatherColumns();
    for (std::size_t c = 0; c < header.size(); ++c) {
        const std::string key = headerKey(header[c].shown());
        if (key.empty()) continue;
        for (int k = 0; k < kColumnCount; ++k) {
            const auto& names = cols[std::size_t(k)].names;
            if (std::none_of(names.begin(), names.end(), [&](const char* n) { return key == n; })) continue;
            // A column found twice fails with both 1-based positions: headers "temp" in column 2
            // and "T" in column 5 both match the air temperature.
            if (h.index[k] >= 0)
                fail(std::string("Столбец «") + cols[std::size_t(k)].what + "» указан дважды: столбцы " +
                     std::to_string(h.index[k] + 1) + " и " + std::to_string(c + 1));
            h.index[k] = int(c);
            h.text[k] = model::trimmed(header[c].shown());
        }
    }
    for (int k = 0; k < kColumnCount; ++k) {
        // Only required columns must be present; the message lists every header accepted for the
        // missing one.
        if (h.index[k] >= 0 || !cols[std::size_t(k)].required) continue;
        std::string names;
        for (const char* n : cols[std::size_t(k)].names) names += (names.empty() ? "«" : ", «") + std::string(n) + "»";
        fail(std::string("Нет столбца «") + cols[std::size_t(k)].what + "» (его заголовок: " + names + ")");
    }
    return h;
}

class RowReader {
public:
    RowReader(const Header& h, const RawRow& row, int rowNo) : h_(h), row_(row), rowNo_(rowNo) {}

    // A row shorter than the header yields null for the missing cells, which number() treats as
    // empty.
    const RawCell* cell(Column c) const {
        const int i = h_.index[c];
        if (i < 0 || std::size_t(i) >= row_.size()) return nullptr;
        return &row_[std::size_t(i)];
    }
    [[noreturn]] void bad(Column c, const std::string& why) const {
        fail("Строка " + std::to_string(rowNo_) + ", столбец «" + h_.text[c] + "»: " + why);
    }
    [[noreturn]] void badValue(Column c, const std::string& why) const {
        bad(c, "«" + model::trimmed(cell(c)->shown()) + "» — " + why);
    }
    // A number of the column, or nothing when the cell is empty.
    std::optional<double> number(Column c) const {
        const RawCell* x = cell(c);
        if (!x || x->empty()) return std::nullopt;
        // Workbook numbers are used as they are; text goes through excel::numberFromText, and a
        // non-finite result counts as not a number.
        if (x->number) return *x->number;
        auto v = excel::numberFromText(x->text);
        if (!v || !std::isfinite(*v)) badValue(c, "не число");
        return *v;
    }
    float required(Column c, double lo, double hi, const char* unit) const {
        auto v = number(c);
        if (!v) bad(c, "пустая ячейка");
        // The negated form also rejects a NaN; both bounds are inclusive.
        if (!(*v >= lo && *v <= hi))
            badValue(c, "допустимо " + model::fmt("%g", lo) + " ≤ x ≤ " + model::fmt("%g", hi) + " " + unit);
        return static_cast<float>(*v);
    }
    // The bounds and unit come from the engine's range for the field, so the file obeys the same
    // limits as manual input.
    float inRange(Column c, const char* field) const {
        const auto& r = rangeOf(field);
        return required(c, r.lo, r.hi, r.unit);
    }
    double time() const {
        const RawCell* x = cell(kTime);
        if (!x || x->empty()) bad(kTime, "пустая ячейка");
        if (x->number) {
            // A workbook number is taken as a time only when the cell is formatted as a date.
            if (!x->date) badValue(kTime, "число, а не дата и время");
            double serial = 0;
            // To the second, as a text would give it.
            if (!excel::encodeDateTime(excel::decodeDateTime(*x->number), serial)) badValue(kTime, "не дата и время");
            return serial;
        }
        // Text times use the layouts parseWeatherTime accepts.
        auto t = parseWeatherTime(x->text);
        if (!t) badValue(kTime, "не дата и время (2026-07-15 14:00 или 15.07.2026 14:00)");
        return *t;
    }

private:
    const Header& h_;
    const RawRow& row_;
    int rowNo_;
};

WeatherSeries fromRows(const std::vector<RawRow>& rows) {
    if (rows.empty()) fail("Файл погоды пуст: нет строки заголовков");
    const Header h = readHeader(rows[0]);
    WeatherSeries out;
    // Whether sky and current are read is decided once from the header, so every step of the
    // series shares it.
    out.hasSky = h.index[kSky] >= 0;
    out.hasCurrent = h.index[kCurrent] >= 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const RawRow& row = rows[i];
        // Rows with all cells empty are skipped and do not count toward the limit, though row
        // numbers still advance.
        if (std::all_of(row.begin(), row.end(), [](const RawCell& c) { return c.empty(); })) continue;
        if (out.steps.size() >= std::size_t(kMaxWeatherSteps))
            fail("В файле погоды больше " + std::to_string(kMaxWeatherSteps) + " строк");
        // rows[i] is file row i + 1, since row 1 is the header.
        const int rowNo = int(i) + 1;
        RowReader r(h, row, rowNo);
        WeatherStep s;
        s.row = rowNo;
        s.time = r.time();
        // Times must strictly increase; an equal time fails as well.
        if (!out.steps.empty() && !(s.time > out.steps.back().time))
            r.bad(kTime, weatherTimeText(s.time) + " не позже времени строки " + std::to_string(out.steps.back().row));
        s.airTemp = r.inRange(kAirTemp, "Tvv");
        s.windSpeed = r.inRange(kWindSpeed, "Vv");
        // Direction bounds are inclusive, so both 0 and 360 pass.
        s.windDirection = r.required(kWindDirection, 0, 360, "°");
        if (out.hasSky) {
            // An empty sky cell is allowed and leaves the step's sky as default; a value must be a
            // whole number from 0 to 3, so 2.5 fails.
            if (auto v = r.number(kSky)) {
                if (!(*v >= 0 && *v <= 3 && *v == std::floor(*v))) r.badValue(kSky, "допустимо 0, 1, 2 или 3");
                s.sky = int(*v);
            }
        }
        // When the current column exists, every data row needs a value in range.
        if (out.hasCurrent) s.current = r.inRange(kCurrent, "Iv");
        out.steps.push_back(s);
    }
    if (out.steps.empty()) fail("В файле погоды нет ни одной строки с данными");
    return out;
}

int digits(std::string_view s, std::size_t at, std::size_t n) {
    // Exactly n digits are required: a one-digit "7" in a two-digit field, or any non-digit, gives
    // -1.
    if (at + n > s.size()) return -1;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

}  // namespace

const std::vector<WeatherColumn>& weatherColumns() {
    static const std::vector<WeatherColumn> columns = {
        {"время",
         {"время", "дата", "дата и время", "дата время", "дата/время", "time", "date", "datetime", "date time",
          "timestamp"},
         true},
        {"температура воздуха",
         {"температура воздуха", "температура", "t воздуха", "tв", "air temperature", "temperature", "air temp", "temp",
          "t", "ta"},
         true},
        {"скорость ветра", {"скорость ветра", "ветер", "скорость", "wind speed", "wind", "v"}, true},
        {"направление ветра",
         {"направление ветра", "направление", "wind direction", "direction", "wind dir", "dir"},
         true},
        {"состояние неба", {"состояние неба", "небо", "облачность", "sky", "sky state", "clouds", "cloudiness"}, false},
        {"ток линии", {"ток линии", "ток", "нагрузка", "current", "line current", "load", "i"}, false},
    };
    return columns;
}

std::optional<double> parseWeatherTime(std::string_view text) {
    const std::string t = model::trimmed(text);
    const std::string_view s = t;
    excel::DateParts p;
    std::size_t at;
    // The two date layouts are told apart by separator positions: '-' at 4 and 7 for YYYY-MM-DD,
    // '.' at 2 and 5 for DD.MM.YYYY.
    if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
        p.year = digits(s, 0, 4);
        p.month = digits(s, 5, 2);
        p.day = digits(s, 8, 2);
        at = 10;
    } else if (s.size() >= 10 && s[2] == '.' && s[5] == '.') {
        p.day = digits(s, 0, 2);
        p.month = digits(s, 3, 2);
        p.year = digits(s, 6, 4);
        at = 10;
    } else {
        return std::nullopt;
    }
    if (p.year < 0 || p.month < 0 || p.day < 0) return std::nullopt;
    // The time of day: "HH:MM" or "H:MM", seconds optional, after a blank or a "T".
    if (at >= s.size() || (s[at] != ' ' && s[at] != 'T')) return std::nullopt;
    std::size_t i = at + 1;
    while (i < s.size() && s[i] == ' ') ++i;
    const std::size_t colon = s.find(':', i);
    // colon == i rejects a missing hour and colon - i > 2 rejects three or more hour digits.
    if (colon == std::string_view::npos || colon == i || colon - i > 2) return std::nullopt;
    p.hour = digits(s, i, colon - i);
    // Minutes and seconds must have exactly two digits each.
    p.minute = digits(s, colon + 1, 2);
    std::size_t end = colon + 3;
    if (end < s.size() && s[end] == ':') {
        p.second = digits(s, end + 1, 2);
        end += 3;
    }
    // end must reach the text's end exactly, so anything trailing the time makes it invalid.
    if (end != s.size() || p.hour < 0 || p.minute < 0 || p.second < 0) return std::nullopt;
    double serial = 0;
    // Calendar and range checks are left to excel::encodeDateTime; whatever it rejects gives
    // nothing.
    if (!excel::encodeDateTime(p, serial)) return std::nullopt;
    return serial;
}

std::string weatherTimeText(double time) {
    const excel::DateParts p = excel::decodeDateTime(time);
    char buf[40];
    // Seconds are printed only when they are not zero.
    if (p.second != 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                      p.second);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour, p.minute);
    return buf;
}

WeatherSeries parseWeatherCsv(std::string_view bytes) {
    // The three-byte prefix is removed when present, so it does not end up in the first header.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // Text that is not valid UTF-8 is converted with model::cp1251ToUtf8 before splitting.
    const std::string text = validUtf8(bytes) ? std::string(bytes) : model::cp1251ToUtf8(bytes);
    const char sep = csvSeparator(text);
    const auto rows = splitCsv(text, sep);
    // More values than headers: most likely decimal commas in a file separated by commas,
    // which would shift every value into the wrong column.
    for (std::size_t i = 1; i < rows.size() && !rows.empty(); ++i) {
        const auto& r = rows[i];
        // With header "time,temp,wind,dir", the row "t,12,5,3,180" splits into five values; the
        // fifth is not empty, so the file fails instead of shifting columns.
        for (std::size_t c = rows[0].size(); c < r.size(); ++c)
            if (!r[c].empty())
                fail("Строка " + std::to_string(i + 1) + ": значений больше, чем заголовков (" +
                     std::to_string(r.size()) + " и " + std::to_string(rows[0].size()) + ")" +
                     (sep == ',' ? "; число с десятичной запятой заключите в кавычки или разделяйте столбцы «;»" : ""));
    }
    return fromRows(rows);
}

WeatherSeries weatherFromSheet(const excel::Sheet& sheet) {
    std::vector<RawRow> rows;
    rows.reserve(std::size_t(sheet.lastRow));
    // Every row is read across 1..lastColumn, so all rows have the same width as the header.
    for (int r = 1; r <= sheet.lastRow; ++r) {
        RawRow row;
        for (int c = 1; c <= sheet.lastColumn; ++c) {
            const excel::Cell& x = sheet.cell(r, c);
            RawCell cell;
            // Numbers keep their date flag, empty cells stay empty, and every other kind becomes
            // text through excel::cellText.
            switch (x.kind) {
                case excel::CellKind::Number:
                    cell.number = x.number;
                    cell.date = x.date;
                    break;
                case excel::CellKind::Empty:
                    break;
                default:
                    cell.text = excel::cellText(x);
                    break;
            }
            row.push_back(std::move(cell));
        }
        rows.push_back(std::move(row));
    }
    return fromRows(rows);
}

WeatherSeries readWeatherSeries(const std::filesystem::path& file) {
    std::vector<std::uint8_t> bytes;
    try {
        // A read failure, including a file above the size limit, is raised again as a
        // WeatherSeriesError.
        bytes = model::readWholeFile(file, kMaxWeatherFileBytes);
    } catch (const model::FileError& e) {
        fail(std::string("Файл погоды не читается: ") + e.what());
    }
    static const std::uint8_t kZip[4] = {'P', 'K', 3, 4};
    static const std::uint8_t kCfb[4] = {0xD0, 0xCF, 0x11, 0xE0};
    // The first four bytes pick the reader: a match with kZip reads the bytes with readXlsx, a
    // match with kCfb reads the path with readXls, and anything else is parsed as CSV.
    const bool zip = bytes.size() >= 4 && std::equal(kZip, kZip + 4, bytes.begin());
    const bool cfb = bytes.size() >= 4 && std::equal(kCfb, kCfb + 4, bytes.begin());
    if (!zip && !cfb)
        return parseWeatherCsv(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    excel::ReadLimits limits;
    // Read limits stop an oversized sheet inside the workbook reader before fromRows sees it.
    limits.maxRows = kMaxWeatherSteps + 1;  // and the header
    limits.maxColumns = 100;
    limits.keepColumns = 100;
    try {
        return weatherFromSheet(zip ? excel::readXlsx(bytes, limits) : excel::readXls(file, limits));
    } catch (const excel::WorkbookError& e) {
        fail(std::string("Книга погоды не читается: ") + e.what());
    }
}

WeatherSeries stepsBetween(const WeatherSeries& series, std::optional<double> from, std::optional<double> to) {
    WeatherSeries out;
    out.hasSky = series.hasSky;
    out.hasCurrent = series.hasCurrent;
    for (const auto& s : series.steps)
        if ((!from || s.time >= *from) && (!to || s.time <= *to)) out.steps.push_back(s);
    return out;
}

}  // namespace app
