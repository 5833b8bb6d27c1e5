/*
 * Test helpers: a scratch directory that is deleted with all its contents when its TempDir is
 * destroyed, and a one-call binary file writer.
 */
#pragma once
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testutil {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // The process id plus a counter within the process keeps directories from different test
        // processes and different TempDirs apart.
        static int n = 0;
        path = std::filesystem::temp_directory_path() /
               ("ksr_cat_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

inline void writeBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

}  // namespace testutil
