#pragma once
// The number parsers of every editing field: "." and "," both separate decimals, an empty
// text or a lone "-" is 0, and a bad character is reported by its 1-based position.
#include <cstdint>
#include <string>
#include <string_view>

namespace model {

template <class T>
struct Parsed {
    T value = 0;       // the value parsed so far; stored by callers even on error
    int errorPos = 0;  // 1-based position of the offending character, 0 = success
    bool ok() const { return errorPos == 0; }
};

Parsed<float> StrToFloatChecked(std::string_view text);
Parsed<std::int32_t> StrToIntChecked(std::string_view text);

// The message shown for a failed parse.
std::string parseErrorMessage(int errorPos);

}  // namespace model
