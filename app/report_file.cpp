#include "app/report_file.h"

#include "model/files.h"
#include "model/text.h"

namespace app {

std::string reportFileBytes(const engine::Report& r) {
    std::string bytes;
    for (const auto& l : r.lines) bytes += model::utf8ToCp1251(l.text) + "\r\n";
    return bytes;
}

void writeReportFile(const std::filesystem::path& path, const engine::Report& r) {
    const std::string bytes = reportFileBytes(r);
    model::writeFileAtomically(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace app
