#pragma once
// The conductor grid as text cells, and its exchange file "glld_temp.txt".
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogs/conductor_catalog.h"
#include "model/line_set.h"

namespace catalogs {

using Grid = std::vector<std::vector<std::string>>;  // [row][column], row 0 the headers

inline constexpr int kConductorGridColumns = 12;
extern const char* const kConductorGridHeaders[kConductorGridColumns];

// Text of one cell of entry j in column c, in the grid's display format.
std::string conductorCell(const ConductorCatalog& cat, int j, int c);
Grid conductorGrid(const ConductorCatalog& cat);

// The shortest decimal text that reads back as exactly v ("0.00403", "52279").
std::string exactNumber(float v);
// A cell as its editor starts: the exact value, so that opening and leaving an editor
// never rounds a value to the display format.
std::string conductorEditText(const ConductorCatalog& cat, int j, int c);
// The grid as the exchange file keeps it: the display headers, every value exact, so that
// importing an export changes nothing.
Grid conductorExportGrid(const ConductorCatalog& cat);

// Stores a cell's text into entry j as an edit while typing does: column 0 cut to 30
// characters, the others through StrToFloatChecked. Returns the parser's error position.
int setConductorCell(ConductorCatalog& cat, int j, int c, const std::string& text);

// Takes the grid back into the catalogue (the save): rows 1..n become entries 1..n,
// AlfaR is kept. A cell that is not a number throws GridError with the rows before it
// already taken over.
class GridError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
void takeConductorGrid(ConductorCatalog& cat, const Grid& grid);

// Export: column count, row count, then every row's cells each followed by ";", a line cut
// at 255 characters; CP1251, CR LF.
std::vector<std::uint8_t> exportGridText(const Grid& grid);
// Import: sizes the grid to the stored counts and splits each row at ";"; missing cells
// stay empty. Throws FormatError on counts that are not numbers or are out of range.
Grid importGridText(const std::vector<std::uint8_t>& bytes, const std::string& fileName);

// Entries without a mark cannot be told apart in any list: a saved catalogue leaves them
// out (their parallel values go with them). Returns how many were removed.
int dropNameless(ConductorCatalog& cat);

// A catalogue key that spans or line ends use and that a new catalogue would no longer
// hold: their conductors would stop following the catalogue.
struct LostKey {
    std::string text;  // ConductorListText of the key, trimmed
    int spans = 0;     // spans with this conductor
    int buses = 0;     // buses and busbars with it
};
// Keys (mark with its nominal sections) of `before` used in `set` that `after` lacks, in
// the order of `before`.
std::vector<LostKey> keysLostByChange(const ConductorCatalog& before, const ConductorCatalog& after,
                                      const model::LineSet& set);

}  // namespace catalogs
