/*
 * Converts text between Windows-1251 bytes and UTF-8 through a 128-entry table of the code points
 * of the high bytes. A reverse map built from that table on first use serves the UTF-8 to CP1251
 * direction. Encoding walks the UTF-8 one code point at a time and throws TextError on malformed
 * input or on a character with no byte. It also holds small helpers for trimming, counting
 * characters, splitting lines and comparing strings in CP1251 byte order.
 */
#include "model/text.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace model {
namespace {

// Code points of bytes 0x80..0xFF. 0x98 is unassigned in Windows-1251; it maps to U+0098
// so that any stored byte survives a read and a write unchanged.
constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

const std::unordered_map<char32_t, unsigned char>& reverseTable() {
    // A function-local static, so the map is built once, on the first call, and later calls reuse
    // it.
    static const auto table = [] {
        std::unordered_map<char32_t, unsigned char> m;
        for (int i = 0; i < 128; ++i) m.emplace(kHigh[std::size_t(i)], static_cast<unsigned char>(0x80 + i));
        return m;
    }();
    return table;
}

// Callers pass only ASCII or char16_t table entries, all below 0x10000, so one to three bytes are
// enough.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; returns its code point and advances i. Throws on
// malformed input.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        throw TextError("the text is not valid UTF-8");
    }
    // The last continuation byte, at i+extra, must lie inside the string; a lead byte cut off at
    // the end throws.
    if (i + std::size_t(extra) >= s.size()) throw TextError("the text is not valid UTF-8");
    for (int k = 1; k <= extra; ++k) {
        unsigned char d = byte(i + std::size_t(k));
        if ((d & 0xC0) != 0x80) throw TextError("the text is not valid UTF-8");
        cp = (cp << 6) | (d & 0x3F);
    }
    i += std::size_t(extra) + 1;
    return cp;
}

unsigned char toCp1251(char32_t cp, std::string_view utf8, std::size_t start, std::size_t end) {
    // ASCII maps to itself without a lookup.
    if (cp < 0x80) return static_cast<unsigned char>(cp);
    const auto& rev = reverseTable();
    auto it = rev.find(cp);
    if (it == rev.end())
        throw TextError("the character \u00AB" + std::string(utf8.substr(start, end - start)) +
                        "\u00BB cannot be stored: it is not in the Windows-1251 character set");
    return it->second;
}

}  // namespace

// Every byte has a table entry, so decoding never throws; the reserve covers two output bytes per
// input byte, and the string grows past that if needed.
std::string cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else
            appendUtf8(out, kHigh[c - 0x80]);
    }
    return out;
}

std::string utf8ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t start = i;
        char32_t cp = nextCodePoint(utf8, i);
        // Each code point becomes exactly one byte.
        out += static_cast<char>(toCp1251(cp, utf8, start, i));
    }
    return out;
}

std::string fitText(std::string_view utf8, std::size_t maxChars) {
    std::size_t i = 0, chars = 0;
    // Each kept character is checked for a CP1251 byte (the result is discarded), and characters
    // after the cut are not checked; e.g. a six-letter Cyrillic word with maxChars 5 keeps five
    // letters, ten UTF-8 bytes.
    while (i < utf8.size() && chars < maxChars) {
        std::size_t start = i;
        char32_t cp = nextCodePoint(utf8, i);
        toCp1251(cp, utf8, start, i);
        ++chars;
    }
    return std::string(utf8.substr(0, i));
}

std::string trimmed(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::size_t charCount(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Empty text yields no lines, and a final newline adds no empty line: "a\r\nb\n" gives "a" and
    // "b", while "a\n\nb" keeps the empty middle line.
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        std::string line(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

int compareCp1251(std::string_view a, std::string_view b) {
    // Both strings are encoded first, so either may throw TextError.
    std::string ea = utf8ToCp1251(a), eb = utf8ToCp1251(b);
    std::size_t n = std::min(ea.size(), eb.size());
    for (std::size_t k = 0; k < n; ++k) {
        auto x = static_cast<unsigned char>(ea[k]), y = static_cast<unsigned char>(eb[k]);
        // Bytes compare as unsigned, so the high (Cyrillic) bytes sort after ASCII.
        if (x != y) return x < y ? -1 : 1;
    }
    if (ea.size() == eb.size()) return 0;
    // When one string is a prefix of the other, the shorter one comes first.
    return ea.size() < eb.size() ? -1 : 1;
}

}  // namespace model
