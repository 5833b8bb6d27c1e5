#include "app/report_file.h"

#include "model/files.h"
#include "model/text.h"

namespace app {

namespace {
// The file's bytes handed to sink in pieces of about this size, so a long report never
// needs a second copy of itself in memory.
constexpr std::size_t kPiece = std::size_t(1) << 16;

template <class Sink>
void reportPieces(const engine::Report& r, Sink sink) {
    std::string piece;
    piece.reserve(kPiece + 256);
    for (const auto& l : r.lines) {
        piece += model::utf8ToCp1251(l.text);
        piece += "\r\n";
        if (piece.size() >= kPiece) {
            sink(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) sink(piece);
}
}  // namespace

std::string reportFileBytes(const engine::Report& r) {
    std::string bytes;
    reportPieces(r, [&](const std::string& piece) { bytes += piece; });
    return bytes;
}

void writeReportFile(const std::filesystem::path& path, const engine::Report& r) {
    model::AtomicFileWriter out(path);
    reportPieces(r, [&](const std::string& piece) {
        out.write(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size());
    });
    out.commit();
}

}  // namespace app
