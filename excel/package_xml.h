#pragma once
// What the editor and the import reader both need of the XML parts of an .xlsx: element
// and attribute names whatever namespace prefix a producer chose, the texts of string
// cells, and cell addresses.
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "excel/cell.h"

namespace excel {

// "x:row" → "row".
std::string_view localName(std::string_view qualified);
bool isNamed(const pugi::xml_node& n, std::string_view local);
// The first child element of that local name, or an empty node.
pugi::xml_node childNamed(const pugi::xml_node& parent, std::string_view local);
template <class F>
void eachChildNamed(const pugi::xml_node& parent, std::string_view local, F f) {
    for (auto c : parent.children())
        if (isNamed(c, local)) f(c);
}
// An attribute by its local name (the prefix of the relationship namespace varies).
pugi::xml_attribute attributeNamed(const pugi::xml_node& n, std::string_view local);

// Texts in cells escape the characters XML cannot hold as "_xHHHH_", and a literal
// "_xHHHH_" as "_x005F_xHHHH_".
std::string encodeCellText(std::string_view text);
std::string decodeCellText(std::string_view stored);
// The characters of a UTF-8 text.
std::size_t utf8Chars(std::string_view s);

// The text of a string item (<si> or <is>): its <t>, or the <t> of each run, decoded;
// phonetic hints are not part of the text.
std::string itemText(const pugi::xml_node& item);

// "AB12" → row 12, column 28, within the sheet's bounds; nothing for anything else.
std::optional<CellRef> cellAddress(std::string_view a1);

}  // namespace excel
