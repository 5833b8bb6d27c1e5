#pragma once
// What the build makes for the tests: the shipped catalogues and the demo network, and
// data folders made of them.
#include <filesystem>

#include "model/config.h"

namespace testutil {

inline std::filesystem::path built(const char* name) { return std::filesystem::path(KSR_BUILD_DIR) / name; }
inline std::filesystem::path demoFile() { return built("demo") / "ВЛ 110 кВ Северная - Заречная.ksr"; }

inline constexpr const char* kCatalogues[] = {"glld.cat", "hdg7.cat", "hdg6.cat", "концевое оборудование.cat"};

inline void copyCatalogues(const std::filesystem::path& data) {
    for (const char* f : kCatalogues) std::filesystem::copy_file(built(f), data / f);
}

// A data folder with the shipped catalogues and the folder file naming lineFolder and the
// index-th file in it.
inline void seedDataFolder(const std::filesystem::path& data, const std::filesystem::path& lineFolder, int index = 0) {
    copyCatalogues(data);
    model::SaveConfig(data, model::Config{}, model::FolderFile{lineFolder.string(), index});
}

}  // namespace testutil
