// Builds the three export templates beside the programs:
//   mktemplates OUT_DIR
// "шаблон экспорта.xlsx" (the line sheet), "шаблон экспорта2.xlsx" (the minimal export),
// "шаблон экспорта3.xlsx" (the summary of all lines). The output depends on nothing else,
// so a rebuild gives the same bytes.
#include <xlsxwriter.h>

#include <ctime>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "excel/export.h"
#include "excel/layout.h"
#include "excel/workbook.h"

namespace fs = std::filesystem;
namespace L = excel::layout;

namespace {

constexpr std::time_t kCreated = 1704067200;  // 2024-01-01, fixed for identical rebuilds
constexpr std::uint8_t kPaperA4 = 9;
constexpr lxw_color_t kHeadFill = 0xE7E6E6, kMinimumFill = 0xFFF2CC;

// Turns a libxlsxwriter error code into an exception carrying the step's name and the library's
// message; main catches it.
void check(lxw_error e, const std::string& what) {
    if (e != LXW_NO_ERROR) throw std::runtime_error(what + ": " + lxw_strerror(e));
}

// 0-based row and column of an A1 address.
lxw_row_t row0(int row) { return lxw_row_t(row - 1); }
// Column 1 (A) maps to 0.
lxw_col_t col0(int col) { return lxw_col_t(col - 1); }

// Owns one workbook. The file is written only when the workbook is closed, so all sheets and cells
// must be added before close(). Copying is deleted because two copies would close the same handle.
class Book {
public:
    explicit Book(const fs::path& path) : path_(path) {
        // The file is created at this path when the workbook is closed.
        wb_ = workbook_new(path.string().c_str());
        if (!wb_) throw std::runtime_error("cannot create " + path.string());
        lxw_doc_properties props{};
        // A writable array, because the properties field takes a non-const pointer; static, so it
        // outlives the constructor.
        static char title[] = "Допустимые токовые нагрузки";
        props.title = title;
        // A fixed creation time keeps the document properties the same from one build to the next.
        props.created = kCreated;
        workbook_set_properties(wb_, &props);
    }
    ~Book() {
        // Closes the workbook only when close() was not reached, for example after an exception;
        // any error from this close is ignored.
        if (wb_) workbook_close(wb_);
    }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    // Every sheet is landscape A4, centred horizontally, with 0.4 in side and 0.5 in top and
    // bottom margins.
    lxw_worksheet* sheet(const char* name) {
        lxw_worksheet* ws = workbook_add_worksheet(wb_, name);
        if (!ws) throw std::runtime_error("cannot add a sheet to " + path_.string());
        worksheet_set_landscape(ws);
        worksheet_set_paper(ws, kPaperA4);
        worksheet_set_margins(ws, 0.4, 0.4, 0.5, 0.5);
        worksheet_center_horizontally(ws);
        return ws;
    }

    // Font size 10 everywhere, thin borders where asked.
    lxw_format* format(bool border, bool bold = false) {
        // A new format belongs to this workbook; callers change it further, so each call returns a
        // separate one.
        lxw_format* f = workbook_add_format(wb_);
        format_set_font_size(f, 10);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (border) format_set_border(f, LXW_BORDER_THIN);
        if (bold) format_set_bold(f);
        return f;
    }

    void close() {
        lxw_error e = workbook_close(wb_);
        // The handle is cleared before check can throw, so the destructor does not close it a
        // second time.
        wb_ = nullptr;
        check(e, "cannot write " + path_.string());
    }

private:
    fs::path path_;
    lxw_workbook* wb_ = nullptr;
};

// One set of formats per workbook, since a format belongs to the workbook that made it.
struct Formats {
    lxw_format *title, *legend, *head, *headTemp, *label, *text, *centred, *number, *minimum, *limits, *plain;
};

Formats makeFormats(Book& b) {
    Formats f{};
    f.title = b.format(false, true);
    format_set_font_size(f.title, 13);
    format_set_align(f.title, LXW_ALIGN_CENTER);
    f.legend = b.format(false);
    format_set_italic(f.legend);
    format_set_align(f.legend, LXW_ALIGN_CENTER);
    f.head = b.format(true, true);
    format_set_align(f.head, LXW_ALIGN_CENTER);
    format_set_text_wrap(f.head);
    format_set_bg_color(f.head, kHeadFill);
    f.headTemp = b.format(true, true);
    format_set_align(f.headTemp, LXW_ALIGN_CENTER);
    format_set_bg_color(f.headTemp, kHeadFill);
    // Positive temperatures show their sign: 25 appears as "+25", −20 as "-20" and 0 as "0".
    format_set_num_format(f.headTemp, "+0;-0;0");
    f.label = b.format(true);
    format_set_text_wrap(f.label);
    f.text = b.format(true);
    format_set_text_wrap(f.text);
    f.centred = b.format(true);
    format_set_align(f.centred, LXW_ALIGN_CENTER);
    format_set_text_wrap(f.centred);
    f.number = b.format(true);
    format_set_align(f.number, LXW_ALIGN_CENTER);
    format_set_num_format(f.number, "0");
    // Bold with a light fill, for the two rows of smallest currents.
    f.minimum = b.format(true, true);
    format_set_align(f.minimum, LXW_ALIGN_CENTER);
    format_set_num_format(f.minimum, "0");
    format_set_bg_color(f.minimum, kMinimumFill);
    // Text wraps and sits at the top in the tall merged column of limiting elements.
    f.limits = b.format(true);
    format_set_text_wrap(f.limits);
    format_set_align(f.limits, LXW_ALIGN_VERTICAL_TOP);
    f.plain = b.format(false);
    return f;
}

// merge, put and blank take 1-based rows and columns, as in A1 addresses, and throw on any library
// error.
void merge(lxw_worksheet* ws, int r1, int c1, int r2, int c2, const std::string& text, lxw_format* f) {
    check(worksheet_merge_range(ws, row0(r1), col0(c1), row0(r2), col0(c2), text.c_str(), f), "merge");
}
void put(lxw_worksheet* ws, int r, int c, const std::string& text, lxw_format* f) {
    check(worksheet_write_string(ws, row0(r), col0(c), text.c_str(), f), "string");
}
void blank(lxw_worksheet* ws, int r, int c, lxw_format* f) {
    check(worksheet_write_blank(ws, row0(r), col0(c), f), "blank");
}

void temperatureHeads(lxw_worksheet* ws, int row, int firstCol, lxw_format* f) {
    // Writes the temperatures as numbers, not text, so the signed number format applies to them.
    for (int k = 0; k < L::kTemperatureCount; ++k)
        check(worksheet_write_number(ws, row0(row), col0(firstCol + k), L::temperatureOf(k), f), "temperature");
}

// Column widths shared by the line sheet and the summary, which takes its head blocks.
void lineColumns(lxw_worksheet* ws) {
    // Columns A to E: line number, line name, place, element and mark.
    worksheet_set_column(ws, 0, 0, 6, nullptr);
    worksheet_set_column(ws, 1, 1, 26, nullptr);
    worksheet_set_column(ws, 2, 2, 18, nullptr);
    worksheet_set_column(ws, 3, 3, 24, nullptr);
    worksheet_set_column(ws, 4, 4, 16, nullptr);
    worksheet_set_column(ws, col0(L::kFirstTemperatureColumn), col0(L::kFirstTemperatureColumn + 13), 6.3, nullptr);
    // The last column is widest; it holds the texts about limiting elements.
    worksheet_set_column(ws, col0(L::kLastColumn), col0(L::kLastColumn), 30, nullptr);
}

// "=IFERROR(text & name of the first element at the smallest current & end, "")"
std::string limitFormula(int minRow, char valueColumn, const char* text, const char* end) {
    // Names are read from column A and values from the given column, over the 14 rows starting at
    // kHelperRow. MATCH with 0 finds the first row whose value equals the smallest current in the
    // limiting column at minRow. IFERROR returns an empty string when no row matches, for example
    // when that minimum is blank.
    const std::string names = "$A$" + std::to_string(L::kHelperRow) + ":$A$" + std::to_string(L::kHelperRow + 13);
    const std::string values = std::string("$") + valueColumn + "$" + std::to_string(L::kHelperRow) + ":$" +
                               valueColumn + "$" + std::to_string(L::kHelperRow + 13);
    const std::string minimum = "$" + excel::columnName(L::kLimitingColumn) + "$" + std::to_string(minRow);
    return "=IFERROR(\"" + std::string(text) + "\"&INDEX(" + names + ",MATCH(" + minimum + "," + values + ",0))&\"" +
           end + "\",\"\")";
}

void lineTemplate(const fs::path& path) {
    Book b(path);
    Formats f = makeFormats(b);
    lxw_worksheet* ws = b.sheet("ВЛ");
    lineColumns(ws);
    // The temperature columns run from first to last, inclusive.
    const int first = L::kFirstTemperatureColumn, last = first + L::kTemperatureCount - 1;
    merge(ws, 1, 1, 1, L::kLastColumn, "Допустимые токовые нагрузки ВЛ, ошиновки и концевого оборудования", f.title);
    merge(ws, 2, 1, 2, L::kLastColumn, "ДДТН — длительно допустимый ток, АДТН — аварийно допустимый ток", f.legend);
    // Row index 0 is sheet row 1, the title.
    worksheet_set_row(ws, 0, 22, nullptr);
    merge(ws, 3, 1, 4, 1, "№ ВЛ", f.head);
    merge(ws, 3, 2, 4, 2, "Наименование ВЛ", f.head);
    merge(ws, 3, 3, 4, 3, "Место установки", f.head);
    merge(ws, 3, 4, 4, 4, "Элемент", f.head);
    merge(ws, 3, 5, 4, 5, "Марка", f.head);
    merge(ws, 3, first, 3, last, "Допустимый ток, А, при температуре воздуха, °С", f.head);
    temperatureHeads(ws, 4, first, f.headTemp);
    merge(ws, 3, L::kLastColumn, 4, L::kLastColumn, "Ограничивающий элемент при +25 °С", f.head);

    // The emergency row of the last element is the bottom of the element block; the merged A and B
    // cells and the limiting column span down to it.
    const int lastRow = L::emergencyRow(L::kElementCount - 1);
    merge(ws, 5, 1, lastRow, 1, "", f.centred);  // A5: line number
    merge(ws, 5, 2, lastRow, 2, "", f.centred);  // B5: line
    // Rows 5 to 8 of column C are labelled "Линия"; the two substations take the rows below.
    merge(ws, 5, 3, 8, 3, "Линия", f.centred);
    merge(ws, 9, 3, 20, 3, "", f.centred);                                // C9: substation at end 1
    merge(ws, 21, 3, 32, 3, "", f.centred);                               // C21: substation at end 2
    merge(ws, 5, L::kLastColumn, lastRow, L::kLastColumn, "", f.limits);  // T5: limiting elements
    for (int i = 0; i < L::kElementCount; ++i) {
        // Each element takes two rows: long-term current at r and emergency current at r + 1, with
        // one mark cell merged across both.
        const int r = L::longTermRow(i);
        put(ws, r, 4, std::string(L::kElements[i].label) + ", ДДТН", f.label);
        put(ws, r + 1, 4, std::string(L::kElements[i].label) + ", АДТН", f.label);
        merge(ws, r, 5, r + 1, 5, "", f.centred);  // E: conductor or bus mark
        for (int c = first; c <= last; ++c) {
            // The current cells are left blank but already carry the number format and borders.
            blank(ws, r, c, f.number);
            blank(ws, r + 1, c, f.number);
        }
    }
    // Rows 33 and 34: the smallest long-term and emergency current of each temperature.
    merge(ws, L::kLongTermMinRow, 1, L::kEmergencyMinRow, 2, "Наименьшие допустимые токи", f.head);
    merge(ws, L::kLongTermMinRow, 3, L::kEmergencyMinRow, 3, "", f.centred);  // C33: line
    put(ws, L::kLongTermMinRow, 4, "Наименьший ДДТН", f.head);
    put(ws, L::kEmergencyMinRow, 4, "Наименьший АДТН", f.head);
    merge(ws, L::kLongTermMinRow, 5, L::kEmergencyMinRow, 5, "", f.centred);
    merge(ws, L::kLongTermMinRow, L::kLastColumn, L::kEmergencyMinRow, L::kLastColumn, "", f.limits);
    // For each temperature column, m = 0 takes the minimum over the long-term rows of all elements
    // and m = 1 over the emergency rows. The cached result is 0 until the spreadsheet
    // recalculates.
    for (int c = first; c <= last; ++c)
        for (int m = 0; m < 2; ++m) {
            std::string formula = "=MIN(";
            for (int i = 0; i < L::kElementCount; ++i)
                formula += (i ? "," : "") + excel::cellName(L::longTermRow(i) + m, c);
            formula += ")";
            check(worksheet_write_formula_num(ws, row0(L::kLongTermMinRow + m), col0(c), formula.c_str(), f.minimum, 0),
                  "formula");
        }

    // Working block of the limiting texts (A35:Q62, cleared by the export): each element's
    // name and its currents at +25 °C, numbers only.
    put(ws, L::kLongTermLimitRow, 1, "Ограничивающий элемент при +25 °С", f.plain);
    // This is the column of the limiting temperature, the one the MIN cells are compared in.
    const std::string at25 = excel::columnName(L::kLimitingColumn);
    for (int i = 0; i < L::kElementCount; ++i) {
        const int r = L::kHelperRow + i;
        put(ws, r, 1, L::kElements[i].name, f.plain);
        for (int m = 0; m < 2; ++m) {
            const std::string cell = "$" + at25 + "$" + std::to_string(L::longTermRow(i) + m);
            // ISNUMBER keeps only numeric currents; a blank or text cell gives "", which MATCH in
            // limitFormula cannot match against a number.
            const std::string formula = "=IF(ISNUMBER(" + cell + ")," + cell + ",\"\")";
            check(worksheet_write_formula_str(ws, row0(r), col0(2 + m), formula.c_str(), f.plain, ""), "formula");
        }
    }
    // The long-term text compares the long-term minimum with column B of the working block; the
    // emergency text below uses the emergency minimum and column C.
    check(worksheet_write_formula_str(
              ws, row0(L::kLongTermLimitRow), col0(L::kLimitColumn),
              limitFormula(L::kLongTermMinRow, 'B', L::kLongTermLimitText, L::kLongTermLimitEnd).c_str(), f.plain, ""),
          "formula");
    check(
        worksheet_write_formula_str(
            ws, row0(L::kEmergencyLimitRow), col0(L::kLimitColumn),
            limitFormula(L::kEmergencyMinRow, 'C', L::kEmergencyLimitText, L::kEmergencyLimitEnd).c_str(), f.plain, ""),
        "formula");

    // The print area ends at the emergency minimum row, so the working block below it is not
    // printed.
    check(worksheet_print_area(ws, 0, 0, row0(L::kEmergencyMinRow), col0(L::kLastColumn)), "print area");
    worksheet_fit_to_pages(ws, 1, 1);
    b.close();
}

void minimalTemplate(const fs::path& path) {
    Book b(path);
    Formats f = makeFormats(b);
    lxw_worksheet* ws = b.sheet("Минимальная выгрузка");
    // The temperature columns start at kMinimalFirstColumn; the column after the last one labels
    // the two rows ДДТН and АДТН.
    const int first = L::kMinimalFirstColumn, last = first + L::kTemperatureCount - 1;
    worksheet_set_column(ws, 0, 0, 40, nullptr);
    worksheet_set_column(ws, col0(first), col0(last), 6.3, nullptr);
    worksheet_set_column(ws, col0(last + 1), col0(last + 1), 8, nullptr);
    merge(ws, 1, 1, 1, last + 1, "Наименьшие допустимые токовые нагрузки ВЛ с учётом ошиновки и концевого оборудования",
          f.title);
    worksheet_set_row(ws, 0, 22, nullptr);
    merge(ws, 2, 1, 3, 1, "Наименование ВЛ", f.head);
    merge(ws, 2, first, 2, last, "Допустимый ток, А, при температуре воздуха, °С", f.head);
    merge(ws, 2, last + 1, 3, last + 1, "Ток", f.head);
    temperatureHeads(ws, 3, first, f.headTemp);
    merge(ws, 4, 1, 5, 1, "", f.centred);  // A4: line
    for (int c = first; c <= last; ++c) {
        blank(ws, 4, c, f.number);
        blank(ws, 5, c, f.number);
    }
    put(ws, 4, last + 1, "ДДТН", f.head);
    put(ws, 5, last + 1, "АДТН", f.head);
    worksheet_fit_to_pages(ws, 1, 1);
    b.close();
}

void summaryTemplate(const fs::path& path) {
    Book b(path);
    lxw_worksheet* ws = b.sheet("Все линии");
    lineColumns(ws);
    // One page wide and, with height 0, as many pages tall as the rows need.
    worksheet_fit_to_pages(ws, 1, 0);
    b.close();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: mktemplates OUT_DIR\n";
        return 2;
    }
    try {
        fs::path out = argv[1];
        fs::create_directories(out);
        // The three templates are built and closed one after another; the first exception stops
        // the run with exit code 1.
        lineTemplate(out / excel::kLineTemplate);
        minimalTemplate(out / excel::kMinimalTemplate);
        summaryTemplate(out / excel::kSummaryTemplate);
    } catch (const std::exception& e) {
        std::cerr << "mktemplates: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
