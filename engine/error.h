#pragma once
// A calculation that cannot give a number: an iteration bound reached without a fallback,
// a division by zero, or a value that is not finite. The window reports it as
// "Произошла ошибка при расчёте".
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kCalcErrorMessage = "Произошла ошибка при расчёте";

// Returns x, or raises EngineError naming what was computed when x is NaN or infinite.
inline double finiteOr(double x, const char* what) {
    if (!std::isfinite(x)) throw EngineError(std::string(what) + " is not a finite number");
    return x;
}

}  // namespace engine
