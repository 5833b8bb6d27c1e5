/*
 * Parses the text of an editing field into a float or a 32-bit integer and reports the 1-based
 * character position of the first bad character. Both parsers trim blanks, cut the text to 60
 * characters and treat an empty text or a lone "-" as success with value 0. The float parser
 * checks a strict decimal grammar itself and hands only the accepted prefix to strtod. When the
 * failure falls on a comma, that comma becomes a point and the text is parsed again. Positions
 * count code points, so byte indices are turned into positions with charPos and back with bytePos.
 */
#include "model/numbers.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace model {
namespace {

// Trims blanks and keeps at most 60 characters (counted in code points).
std::string prepare(std::string_view text) {
    // Only spaces and tabs are trimmed, not other whitespace.
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    std::string s(text.substr(b, e - b));
    std::size_t chars = 0, i = 0;
    while (i < s.size()) {
        if (chars == 60) {
            s.resize(i);
            break;
        }
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the UTF-8 sequence length: below 0x80 one byte, 110xxxxx two,
        // 1110xxxx three, anything else four.
        i += c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        ++chars;
    }
    return s;
}

// 1-based character position of byte index i (the text may hold multibyte characters).
int charPos(const std::string& s, std::size_t i) {
    int pos = 1;
    for (std::size_t k = 0; k < i && k < s.size(); ++k)
        if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) ++pos;
    return pos;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal grammar: [sign] digits [. digits] [(e|E) [sign] digits]. Returns the byte index
// of the first character that does not fit, or npos when all fit.
struct Scan {
    double value = 0;
    std::size_t fail = std::string::npos;
};

Scan scanFloat(const std::string& s) {
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digitsStart = i;
    while (i < n && isDigit(s[i])) ++i;
    bool intDigits = i > digitsStart;
    bool fracDigits = false;
    if (i < n && s[i] == '.') {
        ++i;
        std::size_t f = i;
        while (i < n && isDigit(s[i])) ++i;
        fracDigits = i > f;
    }
    Scan r;
    std::size_t mantEnd = i;
    if (!intDigits && !fracDigits) {
        // With neither integer nor fraction digits the failure is the first character after the
        // sign: "." fails at position 1, and a lone "+" at position 2, one past the end.
        r.fail = digitsStart < n ? digitsStart : n;
        return r;
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        std::size_t e = j;
        while (j < n && isDigit(s[j])) ++j;
        // An 'e' without exponent digits keeps the mantissa's value and fails just after the 'e'
        // and its sign; "2e" gives 2 with position 3.
        if (j == e) {
            r.value = std::strtod(s.substr(0, mantEnd).c_str(), nullptr);
            r.fail = j;
            return r;
        }
        i = j;
    }
    // Only the prefix matching the grammar reaches strtod, so trailing characters never change the
    // value.
    r.value = std::strtod(s.substr(0, i).c_str(), nullptr);
    r.fail = i < n ? i : std::string::npos;
    return r;
}

Parsed<float> parseFloatOnce(const std::string& s) {
    Scan sc = scanFloat(s);
    Parsed<float> p;
    // Anything beyond float range is refused with value 0 at position 1; "1e39" is a finite double
    // but exceeds the float maximum.
    if (!std::isfinite(sc.value) || std::fabs(sc.value) > double(std::numeric_limits<float>::max())) {
        // A value no field can hold; refusing it keeps infinities out of the data.
        p.value = 0;
        p.errorPos = 1;
        return p;
    }
    p.value = static_cast<float>(sc.value);
    // On a partial parse the value of the accepted prefix is kept together with the position,
    // since callers store it anyway.
    p.errorPos = sc.fail == std::string::npos ? 0 : charPos(s, sc.fail);
    return p;
}

std::size_t bytePos(const std::string& s, int pos) {
    int cur = 1;
    for (std::size_t k = 0; k < s.size(); ++k) {
        if ((static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) continue;
        if (cur == pos) return k;
        ++cur;
    }
    return std::string::npos;
}

}  // namespace

Parsed<float> StrToFloatChecked(std::string_view text) {
    std::string s = prepare(text);
    // A default Parsed means value 0 and errorPos 0, which counts as success.
    if (s.empty() || s == "-") return {};
    Parsed<float> p = parseFloatOnce(s);
    if (p.errorPos != 0) {
        std::size_t b = bytePos(s, p.errorPos);
        if (b != std::string::npos && s[b] == '.') {
            s[b] = ',';
            p = parseFloatOnce(s);
        }
    }
    if (p.errorPos != 0) {
        std::size_t b = bytePos(s, p.errorPos);
        // A comma at the failing position is replaced by a point and the text parsed again; "1,5"
        // first fails at position 2, then reads as 1.5.
        if (b != std::string::npos && s[b] == ',') {
            s[b] = '.';
            p = parseFloatOnce(s);
        }
    }
    return p;
}

Parsed<std::int32_t> StrToIntChecked(std::string_view text) {
    std::string s = prepare(text);
    if (s.empty() || s == "-") return {};
    std::size_t i = 0, n = s.size();
    bool neg = false;
    // The sign is consumed only once; a second sign is then the first non-digit and is reported.
    if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
    Parsed<std::int32_t> p;
    std::int64_t v = 0;
    std::size_t start = i;
    while (i < n && isDigit(s[i])) {
        std::int64_t next = v * 10 + (s[i] - '0');
        // The limit is one higher for negatives so that -2147483648 fits; the digit that would
        // overflow is reported with the value so far, so "2147483648" gives 214748364 at position
        // 10.
        if (next > std::int64_t(std::numeric_limits<std::int32_t>::max()) + (neg ? 1 : 0)) {
            p.value = static_cast<std::int32_t>(neg ? -v : v);
            p.errorPos = charPos(s, i);
            return p;
        }
        v = next;
        ++i;
    }
    p.value = static_cast<std::int32_t>(neg ? -v : v);
    // No digits after the sign and a trailing non-digit both report the first unread character;
    // "12a" gives 12 at position 3, "+" gives 0 at position 2.
    if (i == start)
        p.errorPos = charPos(s, i);
    else if (i < n)
        p.errorPos = charPos(s, i);
    return p;
}

std::string parseErrorMessage(int errorPos) { return " Ошибка в позиции " + std::to_string(errorPos); }

}  // namespace model
