#pragma once
// Helpers every test program may use: a temporary folder removed with its contents, and
// raw bytes written to a file.
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testutil {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        static int n = 0;
        path = std::filesystem::temp_directory_path() /
               ("ksr_test_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        // A folder of an earlier process with the same id (killed before it cleaned up) starts empty.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

inline void writeBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

}  // namespace testutil
