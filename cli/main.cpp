// ksr: the batch tool. Calculates line files without a display.
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "model/version.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--version") {
        std::cout << "ksr " << model::kVersion << "\n";
        return cli::kExitOk;
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? std::cerr : std::cout) << cli::kUsage;
        return args.empty() ? cli::kExitBadInput : cli::kExitOk;
    }
    try {
        return cli::run(args, std::cout, std::cerr);
    } catch (const cli::UsageError& e) {
        std::cerr << "ksr: " << e.what() << " (ksr --help lists the commands)\n";
        return cli::kExitBadInput;
    } catch (const std::exception& e) {
        std::cerr << "ksr: " << e.what() << "\n";
        return cli::kExitBadInput;
    }
}
