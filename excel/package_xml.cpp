/*
 * Matches elements and attributes of pugixml trees by local name, ignoring namespace prefixes, and
 * converts cell text to and from its stored form with _xHHHH_ escapes. It also extracts the text
 * of string items and parses A1 addresses. decodeCellText turns escapes back into UTF-8 through
 * appendUtf8, joining surrogate pairs; itemText joins the <t> texts of an item before decoding
 * them.
 */
#include "excel/package_xml.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace excel {

// Only the first colon splits; a name without one is returned whole.
std::string_view localName(std::string_view qualified) {
    const auto colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Only elements match, so text, comments and processing instructions are skipped whatever their
// name.
bool isNamed(const pugi::xml_node& n, std::string_view local) {
    return n.type() == pugi::node_element && localName(n.name()) == local;
}

pugi::xml_node childNamed(const pugi::xml_node& parent, std::string_view local) {
    for (auto c : parent.children())
        if (isNamed(c, local)) return c;
    return {};
}

pugi::xml_attribute attributeNamed(const pugi::xml_node& n, std::string_view local) {
    for (auto a : n.attributes())
        if (localName(a.name()) == local) return a;
    return {};
}

namespace {

// True when s holds "_x", four hex digits and "_" at i, such as "_x000D_"; the length is checked
// before any character is read.
bool isEscapeAt(std::string_view s, std::size_t i) {
    if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return false;
    for (std::size_t k = i + 2; k < i + 6; ++k)
        if (!std::isxdigit(static_cast<unsigned char>(s[k]))) return false;
    return true;
}

// Called only where isEscapeAt holds, so the four hex digits always parse, giving a value from 0
// to 0xFFFF.
unsigned escapedCode(std::string_view s, std::size_t i) {
    unsigned code = 0;
    std::from_chars(s.data() + i + 2, s.data() + i + 6, code, 16);
    return code;
}

// Writes one to four bytes depending on the range. For 0xE9 this gives C3 A9, since 0xC0 | (0xE9
// >> 6) = C3 and 0x80 | (0xE9 & 0x3F) = A9.
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool isHighSurrogate(unsigned code) { return code >= 0xD800 && code <= 0xDBFF; }
bool isLowSurrogate(unsigned code) { return code >= 0xDC00 && code <= 0xDFFF; }

}  // namespace

// A literal escape gets "_x005F" before its underscore and is otherwise copied, so "_x0041_"
// becomes "_x005F_x0041_". Control characters other than tab and line feed, and DEL, become
// escapes, so a carriage return becomes "_x000D_".
std::string encodeCellText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto ch = static_cast<unsigned char>(s[i]);
        if (isEscapeAt(s, i)) {
            out += "_x005F";
            out += s[i];
        } else if ((ch < 0x20 && ch != '\t' && ch != '\n') || ch == 0x7f) {
            // A carriage return kept as is would read back as a line feed: XML readers
            // normalise line ends.
            static const char* const hex = "0123456789ABCDEF";
            out += "_x00";
            out += hex[ch >> 4];
            out += hex[ch & 15];
            out += '_';
        } else {
            out += s[i];
        }
    }
    return out;
}

// Reverses the escapes: "_x0041_" gives "A" and "_x005F_x0041_" gives "_x0041_"; anything else is
// copied byte by byte.
std::string decodeCellText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (!isEscapeAt(s, i)) {
            out += s[i++];
            continue;
        }
        unsigned code = escapedCode(s, i);
        // The two escapes share an underscore, the last of the first being the first of the
        // second, so together they span 13 characters.
        if (code == 0x5F && isEscapeAt(s, i + 6)) {
            out.append(s.substr(i + 6, 7));
            i += 13;
            continue;
        }
        i += 7;
        // A character beyond the first plane comes as two escaped halves; a half alone is
        // no character and would make the text invalid UTF-8.
        if (isHighSurrogate(code) && isEscapeAt(s, i) && isLowSurrogate(escapedCode(s, i))) {
            // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is
            // written as four UTF-8 bytes.
            code = 0x10000 + ((code - 0xD800) << 10) + (escapedCode(s, i) - 0xDC00);
            i += 7;
        } else if (isHighSurrogate(code) || isLowSurrogate(code)) {
            // A lone half becomes U+FFFD.
            code = 0xFFFD;
        }
        appendUtf8(out, code);
    }
    return out;
}

// Runs are joined before decoding, so an escape split across two runs still decodes. Children
// other than <t> and <r> add nothing.
std::string itemText(const pugi::xml_node& item) {
    std::string out;
    for (auto c : item.children()) {
        if (isNamed(c, "t")) {
            out += c.child_value();
        } else if (isNamed(c, "r")) {
            out += childNamed(c, "t").child_value();
        }
    }
    return decodeCellText(out);
}

// Counts the bytes that are not continuation bytes (10xxxxxx), so a two-byte "é" counts as 1;
// malformed input is not checked.
std::size_t utf8Chars(std::string_view s) {
    return std::size_t(
        std::count_if(s.begin(), s.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

// Accepts up to three letters followed by digits and nothing else. "AB12" gives column 1 × 26 + 2
// = 28 and row 12. "A0", "12", "A", "A1x" and "AAAA1" give nothing, while "A007" gives row 7.
std::optional<CellRef> cellAddress(std::string_view a1) {
    std::size_t i = 0;
    int col = 0;
    // ASCII only, whatever the locale says is a letter.
    for (; i < a1.size() && i < 3; ++i) {
        const char ch = a1[i];
        if (ch >= 'A' && ch <= 'Z')
            col = col * 26 + (ch - 'A' + 1);
        else if (ch >= 'a' && ch <= 'z')
            col = col * 26 + (ch - 'a' + 1);
        else
            break;
    }
    const std::size_t letters = i;
    int row = 0;
    // Leading zeros aside, a row number has at most seven digits.
    while (i < a1.size() && a1[i] >= '0' && a1[i] <= '9' && row <= kMaxRow) row = row * 10 + (a1[i++] - '0');
    if (letters == 0 || i == letters || i != a1.size() || col > kMaxColumn || row < 1 || row > kMaxRow)
        return std::nullopt;
    return CellRef{row, col};
}

}  // namespace excel
