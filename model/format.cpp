/*
 * Turns printf-style formats into std::string in two ways. fmt hands everything to vsnprintf.
 * format and formatCells share the formatWith loop, which parses a small subset of printf itself
 * (%%, '-', width, precision, f/d/u/s) over FmtArg values, so that widths are counted with
 * charCount rather than in bytes. The cells flag adds the '#' overflow fill and the non-finite
 * check.
 */
#include "model/format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "model/text.h"

namespace model {

// Formats into a 512-byte stack buffer first. When vsnprintf reports a length that does not fit,
// the second pass uses the copy ap2, because ap cannot be reused once consumed.
std::string fmt(const char* format, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, format);
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    std::string out;
    // A negative result from vsnprintf is an encoding error, and the result is then an empty
    // string.
    if (n < 0) {
        va_end(ap2);
        return out;
    }
    if (std::size_t(n) < sizeof buf) {
        out.assign(buf, std::size_t(n));
    } else {
        // Room for n characters plus the terminator vsnprintf writes, which is then cut off; e.g.
        // n = 600 resizes to 601, then back to 600.
        out.resize(std::size_t(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, ap2);
        out.resize(std::size_t(n));
    }
    va_end(ap2);
    return out;
}

namespace {
// A text already width characters or wider, or a width of 0, is returned unchanged.
std::string padLeft(std::string s, int width) {
    std::size_t n = charCount(s);
    if (width > 0 && n < std::size_t(width)) s.insert(0, std::size_t(width) - n, ' ');
    return s;
}
}  // namespace

std::string fixed(double x, int width, int prec) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", prec, x);
    return padLeft(buf, width);
}

namespace {

// Walks the format once, copying plain characters and taking one FmtArg per conversion, in order;
// arguments left over at the end are ignored.
std::string formatWith(std::string_view f, std::initializer_list<FmtArg> args, bool cells) {
    std::string out;
    auto arg = args.begin();
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out += f[i];
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool left = false;
        if (j < f.size() && f[j] == '-') {
            left = true;
            ++j;
        }
        int width = 0, prec = -1;
        while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) width = width * 10 + (f[j++] - '0');
        if (j < f.size() && f[j] == '.') {
            prec = 0;
            ++j;
            while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) prec = prec * 10 + (f[j++] - '0');
        }
        // A format that ends after '%' or its flags, or that has more conversions than arguments,
        // throws invalid_argument.
        if (j >= f.size() || arg == args.end()) throw std::invalid_argument("format: bad format or too few arguments");
        const char conv = f[j];
        const FmtArg& a = *arg++;
        std::string piece;
        const bool numeric = conv == 'f' || conv == 'd' || conv == 'u';
        if (cells && numeric && a.kind == FmtArg::Kind::Num && !std::isfinite(a.num))
            throw NotFiniteCell("a report cell \"" + std::string(f.substr(i, j + 1 - i)) +
                                "\" got a number that is not finite");
        switch (conv) {
            case 'f':
                // Int arguments become double for %f, and the precision defaults to 6 as in
                // printf. fixed gets width 0 so that the padding below counts characters.
                piece = fixed(a.kind == FmtArg::Kind::Int ? double(a.integer) : a.num, 0, prec < 0 ? 6 : prec);
                break;
            case 'd':
            case 'u':
                // A Num of magnitude 9e18 or more, or a NaN (whose comparison is false), would not
                // fit in long long, so it prints as width '#' characters, at least one.
                if (a.kind != FmtArg::Kind::Int && !(std::fabs(a.num) < 9e18))
                    piece.assign(std::size_t(std::max(width, 1)), '#');  // no integer holds it
                else
                    piece = std::to_string(a.kind == FmtArg::Kind::Int ? a.integer : static_cast<long long>(a.num));
                break;
            case 's':
                piece = std::string(a.str);
                break;
            default:
                throw std::invalid_argument("format: unsupported conversion");
        }
        std::size_t n = charCount(piece);
        // A number wider than its width is replaced by width '#' characters. For example, 12345.6
        // with %6.1f gives "12345.6" (7 characters), which becomes "######".
        if (cells && numeric && width > 0 && n > std::size_t(width)) {
            piece.assign(std::size_t(width), '#');
            n = piece.size();
        }
        if (width > 0 && n < std::size_t(width)) {
            if (left)
                piece.append(std::size_t(width) - n, ' ');
            else
                piece.insert(0, std::size_t(width) - n, ' ');
        }
        out += piece;
        // Moves i to the conversion letter; the loop's ++i then steps past it.
        i = j;
    }
    return out;
}

}  // namespace

std::string format(std::string_view f, std::initializer_list<FmtArg> args) { return formatWith(f, args, false); }

std::string formatCells(std::string_view f, std::initializer_list<FmtArg> args) { return formatWith(f, args, true); }

}  // namespace model
