#pragma once
// What the build makes for the tests of the commands: the shipped catalogues and the
// demo network.
#include <filesystem>

namespace testutil {

inline std::filesystem::path built(const char* name) { return std::filesystem::path(KSR_BUILD_DIR) / name; }
inline std::filesystem::path demoFile() { return built("demo") / "ВЛ 110 кВ Северная - Заречная.ksr"; }

}  // namespace testutil
