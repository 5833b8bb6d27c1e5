/*
 * Splits the arguments once into valued options, flags and a single positional file, and refuses
 * anything else with UsageError. The typed getters convert a stored value only when asked, so a
 * malformed value is reported only by the command that reads it.
 */
#include "cli/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace cli {

Options::Options(const std::vector<std::string>& args, const std::set<std::string>& valued,
                 const std::set<std::string>& flags) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A bare "--" is not longer than two characters, so it falls through to the next branch
        // and is refused as an unknown option.
        if (a.size() > 2 && a.rfind("--", 0) == 0) {
            const std::string name = a.substr(2);
            if (valued.count(name)) {
                if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
                // A valued option given twice is refused, while a repeated flag is simply inserted
                // into the set again.
                if (values_.count(name)) throw UsageError(a + " is given twice");
                values_[name] = args[++i];
            } else if (flags.count(name)) {
                flags_.insert(name);
            } else {
                throw UsageError("unknown option " + a);
            }
        } else if (a.size() > 1 && a[0] == '-' && a != "-" && !std::isdigit(static_cast<unsigned char>(a[1]))) {
            throw UsageError("unknown option " + a);
        } else if (file_.empty()) {
            file_ = a;
        } else {
            throw UsageError("unexpected argument " + a);
        }
    }
}

std::optional<std::string> Options::value(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::optional<int> Options::integer(const std::string& name, int lo, int hi) const {
    auto v = value(name);
    if (!v) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    long x = std::strtol(v->c_str(), &end, 10);
    // strtol skips leading spaces, so " 12" is accepted, but "12x" is refused by the end check;
    // with lo 1, "--jobs 0" is refused by the range.
    if (v->empty() || *end != '\0' || errno == ERANGE || x < lo || x > hi)
        throw UsageError("--" + name + " must be a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi) + ", not \"" + *v + "\"");
    return int(x);
}

int Options::requiredInteger(const std::string& name, int lo, int hi) const {
    auto v = integer(name, lo, hi);
    if (!v) throw UsageError("--" + name + " is required");
    return *v;
}

std::optional<double> Options::number(const std::string& name) const {
    auto v = value(name);
    if (!v) return std::nullopt;
    char* end = nullptr;
    double x = std::strtod(v->c_str(), &end);
    // The isfinite check refuses "inf" and "nan" and also an overflow, which strtod returns as
    // infinity.
    if (v->empty() || *end != '\0' || !std::isfinite(x))
        throw UsageError("--" + name + " must be a number, not \"" + *v + "\"");
    return x;
}

}  // namespace cli
