// ksr: the batch tool. Calculates line files without a display.
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return cli::run(args, std::cout, std::cerr);
    } catch (const cli::UsageError& e) {
        std::cerr << "ksr: " << e.what() << "\n" << cli::kUsage;
        return cli::kExitBadInput;
    } catch (const std::exception& e) {
        std::cerr << "ksr: " << e.what() << "\n";
        return cli::kExitBadInput;
    }
}
