/*
 * Turns a conductor catalogue into a grid of text cells and back, and moves such grids to and from
 * a semicolon-separated exchange text. Columns 1 to 11 are reached through cellField, which maps a
 * column to a numeric field in the entry or in one of the catalogue's parallel arrays, so display
 * text, edit text, single-cell edits and whole-grid saves all address the same values.
 * conductorGrid formats with the per-column printf formats, while conductorExportGrid writes exact
 * values that takeConductorGrid reads back unchanged. exportGridText and importGridText only move
 * cells as text; takeConductorGrid is where cell text is validated into the catalogue.
 */
#include "catalogs/conductor_grid.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "model/bytes.h"
#include "model/format.h"
#include "model/numbers.h"
#include "model/text.h"

namespace catalogs {

// Row 0 of every grid, in column order: column 0 is the mark, and columns 1 to 11 line up with the
// cases of cellField and the entries of kFormats.
const char* const kConductorGridHeaders[kConductorGridColumns] = {
    "Тип",     "S Al н,мм2", "S ст н,мм2", "S Al,мм2",   "S ст,мм2",   "d пр,см",
    "d ст,см", "r,Ом/км",    "m Al,кг/км", "m ст,кг/км", "Разр.ус.,Н", "Макс. Т.,С"};

namespace {
// Returns the address of column c's value for entry j; the return type follows CatFrz's element,
// so a const catalogue yields const pointers and one template serves both reading and writing.
// Columns 3, 4 and 10 live in the catalogue's parallel arrays rather than in the entry. Column 0
// and any c outside 1..11 give nullptr, so each caller handles column 0 before calling.
template <class Cat>
auto cellField(Cat& cat, int j, int c) -> decltype(&cat.CatFrz[j]) {
    auto& e = cat.Cat[j];
    switch (c) {
        case 1:
            return &e.SAlNom;
        case 2:
            return &e.SStNom;
        case 3:
            return &cat.CatSAl[j];
        case 4:
            return &cat.CatSSt[j];
        case 5:
            return &e.D;
        case 6:
            return &e.DSt;
        case 7:
            return &e.R20;
        case 8:
            return &e.MAl;
        case 9:
            return &e.MSt;
        case 10:
            return &cat.CatFrz[j];
        case 11:
            return &e.TMax;
        default:
            return nullptr;
    }
}
// printf formats by column, with index 0 unused because the mark is text; e.g. column 7 with
// "%5.3f" shows 0.0403 as "0.040".
const char* const kFormats[kConductorGridColumns] = {"",      "%4.0f", "%3.0f", "%6.1f", "%5.1f", "%4.2f",
                                                     "%4.2f", "%5.3f", "%4.0f", "%4.0f", "%6.0f", "%6.0f"};
}  // namespace

std::string conductorCell(const ConductorCatalog& cat, int j, int c) {
    // Column 0 is the mark text; any other column is read through cellField and widened to double
    // for the format.
    if (c == 0) return cat.Cat[j].Mark;
    return model::fmt(kFormats[c], double(*cellField(cat, j, c)));
}

Grid conductorGrid(const ConductorCatalog& cat) {
    Grid g;
    g.emplace_back(kConductorGridHeaders, kConductorGridHeaders + kConductorGridColumns);
    // Catalogue entries are 1-based, so entry j becomes grid row j and row 0 keeps the headers.
    for (int j = 1; j <= cat.CatCount; ++j) {
        std::vector<std::string> row;
        for (int c = 0; c < kConductorGridColumns; ++c) row.push_back(conductorCell(cat, j, c));
        g.push_back(std::move(row));
    }
    return g;
}

std::string exactNumber(float v) {
    char buf[64];
    // Fixed notation without a precision gives the shortest digits that read back as exactly v;
    // e.g. 52279.0f gives "52279".
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    // Very large or very small magnitudes read better, and fit a row, with an exponent.
    if (r.ec != std::errc() || r.ptr - buf > 20) r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string conductorEditText(const ConductorCatalog& cat, int j, int c) {
    if (c == 0) return cat.Cat[j].Mark;
    // Same column rules as conductorCell; only the number's text differs, exact instead of
    // display-rounded.
    return exactNumber(*cellField(cat, j, c));
}

Grid conductorExportGrid(const ConductorCatalog& cat) {
    Grid g;
    g.emplace_back(kConductorGridHeaders, kConductorGridHeaders + kConductorGridColumns);
    for (int j = 1; j <= cat.CatCount; ++j) {
        std::vector<std::string> row;
        // Same layout as conductorGrid but with exact text in every numeric cell, which
        // takeConductorGrid parses back to the same floats.
        for (int c = 0; c < kConductorGridColumns; ++c) row.push_back(conductorEditText(cat, j, c));
        g.push_back(std::move(row));
    }
    return g;
}

int setConductorCell(ConductorCatalog& cat, int j, int c, const std::string& text) {
    if (c == 0) {
        // The mark is cut to kMarkLen by fitText, and a mark edit reports no error position.
        cat.Cat[j].Mark = model::fitText(text, model::kMarkLen);
        return 0;
    }
    // The parsed value is stored whatever the error position is, and the caller gets the position
    // back; c is 1..11 here, as cellField has no field for other columns.
    auto p = model::StrToFloatChecked(text);
    *cellField(cat, j, c) = p.value;
    return p.errorPos;
}

void takeConductorGrid(ConductorCatalog& cat, const Grid& grid) {
    // Row 0 is the header row, so n grid rows give n-1 entries; an empty grid gives 0 and more
    // than kMaxCat data rows are cut to kMaxCat. CatCount is set before the loop, so when a cell
    // throws, the rows before it are already stored and the later entries keep their old values
    // under the new count.
    int rows = int(grid.size()) - 1;
    if (rows < 0) rows = 0;
    if (rows > kMaxCat) rows = kMaxCat;
    cat.CatCount = rows;
    for (int j = 1; j <= rows; ++j) {
        const auto& row = grid[std::size_t(j)];
        // A short row reads its missing cells as empty text; that fails the number check for
        // columns 1 and up, while a missing mark becomes empty.
        auto cell = [&](int c) { return std::size_t(c) < row.size() ? row[std::size_t(c)] : std::string(); };
        cat.Cat[j].Mark = model::fitText(cell(0), model::kMarkLen);
        for (int c = 1; c < kConductorGridColumns; ++c) {
            std::string t = cell(c);
            // Strict conversion: the whole cell must be a number, either decimal separator.
            for (char& ch : t)
                if (ch == ',') ch = '.';
            // Trims blanks and tabs at both ends; an all-blank cell becomes empty and then fails
            // the check below.
            std::size_t b = t.find_first_not_of(" \t"), e = t.find_last_not_of(" \t");
            t = b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
            // from_chars does not accept a leading plus, so one is dropped first; e.g. " +12,5 "
            // becomes "12.5".
            if (!t.empty() && t[0] == '+') t.erase(0, 1);
            // Read straight into single precision, in any locale: an exported value comes
            // back bit for bit.
            float v = 0;
            // Only a conversion that consumes the whole trimmed text is accepted: "12.5x" stops at
            // x and throws, as do an empty cell and a value out of float range; the error quotes
            // the cell as it was before trimming.
            const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
            if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
                throw GridError("row " + std::to_string(j) + ", column \"" + kConductorGridHeaders[c] + "\": \"" +
                                cell(c) + "\" is not a valid number");
            *cellField(cat, j, c) = v;
        }
    }
}

std::vector<std::uint8_t> exportGridText(const Grid& grid) {
    std::string out;
    // The column count comes from the header row; rows of other lengths are still written with all
    // of their own cells.
    std::size_t cols = grid.empty() ? 0 : grid[0].size();
    // Two count lines come first: the column count, then the row count with the header row
    // included.
    out += std::to_string(cols) + "\r\n" + std::to_string(grid.size()) + "\r\n";
    for (const auto& row : grid) {
        std::string line;
        // Every cell, the last one included, is converted from UTF-8 to CP1251 and followed by a
        // semicolon.
        for (const auto& cell : row) line += model::utf8ToCp1251(cell) + ";";
        // The cut is made on the CP1251 bytes, so a long row loses its last cells and semicolons;
        // e.g. 12 cells of 25 bytes plus their semicolons make 312 bytes, of which 255 are kept.
        if (line.size() > 255) line.resize(255);
        out += line + "\r\n";
    }
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

Grid importGridText(const std::vector<std::uint8_t>& bytes, const std::string& fileName) {
    const std::vector<std::string> lines = model::splitLines(std::string(bytes.begin(), bytes.end()));
    // Reads line k as an integer from 0 to maxv; an absent line, a non-number or a value out of
    // range throws FormatError naming the file and the 1-based line.
    auto count = [&](std::size_t k, int maxv, const char* what) {
        auto p = model::StrToIntChecked(k < lines.size() ? lines[k] : "");
        if (k >= lines.size() || !p.ok() || p.value < 0 || p.value > maxv)
            throw model::FormatError(fileName + ": line " + std::to_string(k + 1) + ": the " + what +
                                     " count is not a number from 0 to " + std::to_string(maxv));
        return std::size_t(p.value);
    };
    std::size_t cols = count(0, 64, "column");
    // The row count includes the header row, hence one more than kMaxCat.
    std::size_t rows = count(1, kMaxCat + 1, "row");
    // The grid is sized from the counts up front, so missing lines or cells stay empty strings
    // instead of shrinking the grid.
    Grid g(rows, std::vector<std::string>(cols));
    for (std::size_t r = 0; r < rows; ++r) {
        // Rows start at the third line; a file with fewer lines than its row count leaves the
        // remaining rows empty.
        if (r + 2 >= lines.size()) break;
        const std::string& line = lines[r + 2];
        std::size_t pos = 0;
        for (std::size_t c = 0; c < cols; ++c) {
            std::size_t semi = line.find(';', pos);
            // A row with fewer semicolons than columns leaves its last cells empty; text after the
            // last semicolon and cells beyond cols are never read.
            if (semi == std::string::npos) break;
            g[r][c] = model::cp1251ToUtf8(line.substr(pos, semi - pos));
            pos = semi + 1;
        }
    }
    return g;
}

// Compacts in place: kept counts the entries whose mark holds something other than blanks and
// tabs, and each such entry j moves down to slot kept along with its three parallel values; while
// nothing has been dropped kept equals j and no copy is made. E.g. marks A, blank, B leave A and B
// as entries 1 and 2 and return 1. Slots above the new CatCount keep their old contents.
int dropNameless(ConductorCatalog& cat) {
    int kept = 0;
    for (int j = 1; j <= cat.CatCount; ++j) {
        if (cat.Cat[j].Mark.find_first_not_of(" \t") == std::string::npos) continue;
        ++kept;
        if (kept == j) continue;
        cat.Cat[kept] = cat.Cat[j];
        cat.CatFrz[kept] = cat.CatFrz[j];
        cat.CatSAl[kept] = cat.CatSAl[j];
        cat.CatSSt[kept] = cat.CatSSt[j];
    }
    const int removed = cat.CatCount - kept;
    cat.CatCount = kept;
    return removed;
}

std::vector<LostKey> keysLostByChange(const ConductorCatalog& before, const ConductorCatalog& after,
                                      const model::LineSet& set) {
    // The key is the mark with both nominal sections; diameters and other data can change without
    // a key being lost.
    auto sameKey = [](const model::TyConductor& a, const model::TyConductor& b) {
        return a.Mark == b.Mark && a.SAlNom == b.SAlNom && a.SStNom == b.SStNom;
    };
    auto holds = [&](const ConductorCatalog& cat, const model::TyConductor& c) {
        for (int j = 1; j <= cat.CatCount; ++j)
            if (sameKey(cat.Cat[j], c)) return true;
        return false;
    };
    std::vector<LostKey> lost;
    // Each key of before that after lacks is considered only at its first occurrence, so
    // duplicates in before are not reported twice.
    for (int j = 1; j <= before.CatCount; ++j) {
        const model::TyConductor& key = before.Cat[j];
        if (holds(after, key)) continue;
        bool seen = false;
        for (int k = 1; k < j && !seen; ++k) seen = sameKey(before.Cat[k], key);
        if (seen) continue;
        LostKey l;
        // Uses are counted over every line: the conductor of each span and the four bus records.
        for (int li = 1; li <= set.LineCount; ++li) {
            const model::TyLine& line = set.line(li);
            for (int s = 1; s <= line.SpanCount; ++s) l.spans += sameKey(line.Spans[std::size_t(s)].Pr, key);
            for (const auto* b : {&line.Bus1, &line.Bus2, &line.Bus3, &line.Bus4}) l.buses += sameKey(*b, key);
        }
        // A lost key that no line uses is not reported.
        if (l.spans + l.buses == 0) continue;
        const std::string t = ConductorListText(key);
        // Leading blanks of the list text are dropped; min turns npos for an all-blank text into
        // t.size(), which gives an empty string.
        l.text = t.substr(std::min(t.find_first_not_of(' '), t.size()));
        lost.push_back(std::move(l));
    }
    return lost;
}

}  // namespace catalogs
