// ksr: the batch tool. Works on line files without a display.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "catalogs/catalogues.h"
#include "cli/check.h"
#include "cli/dump.h"
#include "model/config.h"
#include "model/line_file.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitProblems = 1;
constexpr int kExitBadInput = 2;

const char* const kUsage =
    "usage:\n"
    "  ksr dump FILE.ksr [--data DIR]    print the line set as JSON\n"
    "  ksr check FILE.ksr [--data DIR]   check a line file and say what is wrong\n";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Args {
    std::string command;
    std::string file;
    std::string data;
};

Args parseArgs(int argc, char** argv) {
    Args a;
    std::vector<std::string> rest(argv + 1, argv + argc);
    if (rest.empty()) throw UsageError("no command given");
    a.command = rest[0];
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const std::string& s = rest[i];
        if (s == "--data") {
            if (i + 1 >= rest.size()) throw UsageError("--data needs a folder");
            a.data = rest[++i];
        } else if (s.size() > 1 && s[0] == '-' && s != "-") {
            throw UsageError("unknown option " + s);
        } else if (a.file.empty()) {
            a.file = s;
        } else {
            throw UsageError("unexpected argument " + s);
        }
    }
    if (a.file.empty()) throw UsageError(a.command + " needs a line file");
    return a;
}

std::filesystem::path dataFolder(const Args& a) {
    if (!a.data.empty()) return a.data;
    return model::resolveDataFolder(model::executableFolder());
}

model::LineSet readLines(const std::string& file) {
    model::LineSet set;
    model::ReplaceLines(set, model::ReadLineFile(file));
    return set;
}

int run(int argc, char** argv) {
    Args a = parseArgs(argc, argv);
    if (a.command == "dump") {
        auto set = readLines(a.file);
        std::cout << cli::dumpLineSetJson(set);
        return kExitOk;
    }
    if (a.command == "check") {
        auto set = readLines(a.file);
        catalogs::Catalogues cats;
        auto folder = dataFolder(a);
        auto rep = catalogs::LoadCatalogues(cats, folder, model::PeekConfig(folder).CatFile);
        for (const auto& e : rep.errors) std::cerr << "ksr: " << e << "\n";
        auto problems = cli::checkLineSet(set, rep.conductorFileFound ? &cats.conductors : nullptr);
        int spans = 0;
        for (int li = 1; li <= set.LineCount; ++li) spans += set.line(li).SpanCount;
        for (const auto& p : problems) std::cout << p << "\n";
        std::cout << a.file << ": " << set.LineCount << " lines, " << spans << " spans, "
                  << (problems.empty() ? "no problems" : std::to_string(problems.size()) + " problems") << "\n";
        return problems.empty() ? kExitOk : kExitProblems;
    }
    throw UsageError("unknown command " + a.command);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "ksr: " << e.what() << "\n" << kUsage;
        return kExitBadInput;
    } catch (const std::exception& e) {
        std::cerr << "ksr: " << e.what() << "\n";
        return kExitBadInput;
    }
}
