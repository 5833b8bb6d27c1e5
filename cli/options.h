#pragma once
// Command-line options: "--name value" pairs, "--flag" switches and one positional file.
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Options {
public:
    // valued: options that take a value; flags: options that take none.
    Options(const std::vector<std::string>& args, const std::set<std::string>& valued,
            const std::set<std::string>& flags);
    const std::string& file() const { return file_; }
    bool has(const std::string& name) const { return values_.count(name) || flags_.count(name); }
    std::optional<std::string> value(const std::string& name) const;
    // An integer option within lo..hi; UsageError naming the option otherwise.
    std::optional<int> integer(const std::string& name, int lo, int hi) const;
    std::optional<double> number(const std::string& name) const;
    int requiredInteger(const std::string& name, int lo, int hi) const;

private:
    std::string file_;
    std::map<std::string, std::string> values_;
    std::set<std::string> flags_;
};

}  // namespace cli
