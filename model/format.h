#pragma once
// printf-style formatting into a std::string; the reports and grids use the C formats.
#include <string>

namespace model {

[[gnu::format(printf, 1, 2)]] std::string fmt(const char* format, ...);

}  // namespace model

#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace model {

// One argument of `format`: a number or a text.
struct FmtArg {
    enum class Kind { Num, Int, Str } kind;
    double num = 0;
    long long integer = 0;
    std::string_view str;
    FmtArg(double x) : kind(Kind::Num), num(x) {}
    FmtArg(float x) : kind(Kind::Num), num(double(x)) {}
    FmtArg(int x) : kind(Kind::Int), integer(x) {}
    FmtArg(long long x) : kind(Kind::Int), integer(x) {}
    FmtArg(unsigned x) : kind(Kind::Int), integer(x) {}
    FmtArg(std::string_view s) : kind(Kind::Str), str(s) {}
    FmtArg(const std::string& s) : kind(Kind::Str), str(s) {}
    FmtArg(const char* s) : kind(Kind::Str), str(s) {}
};

// The report formats ("%6.2f", "%5s", "%7u", "%10d") as printf has them, except that widths
// count characters, not bytes, so Cyrillic texts line up.
std::string format(std::string_view fmt, std::initializer_list<FmtArg> args);

// A number of a report table that is not finite: the table cannot show it.
class NotFiniteCell : public std::domain_error {
public:
    using std::domain_error::domain_error;
};
// format for the rows of a report table: a number wider than its conversion's width fills
// the cell with "#" instead of pushing the columns apart, and a number that is not finite
// throws NotFiniteCell instead of printing "inf" or "nan".
std::string formatCells(std::string_view fmt, std::initializer_list<FmtArg> args);
// "%W.Pf" of x.
std::string fixed(double x, int width, int prec);

}  // namespace model
