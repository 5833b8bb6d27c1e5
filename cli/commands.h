#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitProblems = 1;
inline constexpr int kExitBadInput = 2;

extern const char* const kUsage;

// Runs one command line (without the program name); output goes to out, messages to err.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The program's main: the command line of argv on the standard streams, failures said there.
int runProgram(int argc, char** argv);

}  // namespace cli
