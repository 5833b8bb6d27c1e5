#include "model/line_file.h"

#include <system_error>

#include "model/bytes.h"
#include "model/files.h"
#include "model/record_io.h"

namespace model {
namespace {

std::vector<TyLine> parseLayout(std::span<const std::uint8_t> bytes, const std::string& fileName, bool fixedSlots) {
    ByteReader r(bytes, fileName);
    const std::int32_t count = r.i32("LineCount");
    if (count < 0 || count > kMaxLines) r.fail("LineCount " + std::to_string(count) + " is outside 0..1000", 0);
    // Each line needs at least its fixed part and one span.
    if (std::uint64_t(count) * std::uint64_t(kLineFixedSize + kSpanSize) > r.remaining())
        r.fail("LineCount " + std::to_string(count) + " needs more bytes than the file holds", 0);
    std::vector<TyLine> lines(std::size_t(count) + 1);
    for (int li = 1; li <= count; ++li) {
        TyLine& l = lines[std::size_t(li)];
        r.setContext("line " + std::to_string(li));
        const std::size_t lineStart = r.offset();
        readLineHeader(r, l);
        if (l.SpanCount < 1 || l.SpanCount > kMaxSpans)
            r.fail("SpanCount " + std::to_string(l.SpanCount) + " is outside 1..2550", lineStart + 73);
        const std::uint64_t spanBytes = std::uint64_t(l.SpanCount) * kSpanSize;
        if (spanBytes + kLineTailSize > r.remaining())
            r.fail("SpanCount " + std::to_string(l.SpanCount) + " needs " + std::to_string(spanBytes + kLineTailSize) +
                       " bytes, the file has " + std::to_string(r.remaining()) + " left",
                   lineStart + 73);
        l.Spans.resize(std::size_t(l.SpanCount) + 1);
        for (int si = 1; si <= l.SpanCount; ++si) {
            r.setContext("line " + std::to_string(li) + ", span " + std::to_string(si));
            readSpan(r, l.Spans[std::size_t(si)]);
        }
        r.setContext("line " + std::to_string(li));
        if (fixedSlots) r.skip(std::size_t(kMaxSpans - l.SpanCount) * kSpanSize, "unused span slots");
        readLineTail(r, l);
    }
    r.setContext("");
    if (r.remaining() != 0)
        r.fail(std::to_string(r.remaining()) +
               " bytes follow the last line; the file length does not match its contents");
    return lines;
}

}  // namespace

std::vector<TyLine> parseLineFile(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    try {
        return parseLayout(bytes, fileName, false);
    } catch (const FormatError&) {
        // A file with room for every span in every line: read it only when its length
        // is exactly that layout's.
        if (bytes.size() >= 4 && (bytes.size() - 4) % kFixedSlotLineSize == 0) {
            ByteReader r(bytes, fileName);
            std::int32_t count = r.i32("LineCount");
            if (count >= 0 && std::uint64_t(count) == (bytes.size() - 4) / kFixedSlotLineSize)
                return parseLayout(bytes, fileName, true);
        }
        throw;
    }
}

std::vector<std::uint8_t> serializeLineFile(const LineSet& set) {
    std::vector<std::uint8_t> out;
    std::size_t total = 4;
    for (int li = 1; li <= set.LineCount; ++li)
        total += std::size_t(kLineFixedSize) + std::size_t(set.line(li).SpanCount) * kSpanSize;
    out.reserve(total);
    ByteWriter w(out);
    w.i32(set.LineCount);
    for (int li = 1; li <= set.LineCount; ++li) {
        const TyLine& l = set.line(li);
        if (l.SpanCount < 1 || std::size_t(l.SpanCount) + 1 != l.Spans.size())
            throw std::logic_error("line " + std::to_string(li) + ": SpanCount does not match its spans");
        appendLineBlock(out, l);
    }
    return out;
}

void appendLineBlock(std::vector<std::uint8_t>& out, const TyLine& l) {
    if (l.SpanCount < 1 || std::size_t(l.SpanCount) + 1 != l.Spans.size())
        throw std::logic_error("SpanCount does not match the spans of the line");
    ByteWriter w(out);
    writeLineHeader(w, l);
    for (int si = 1; si <= l.SpanCount; ++si) writeSpan(w, l.Spans[std::size_t(si)]);
    writeLineTail(w, l);
}

std::vector<TyLine> ReadLineFile(const std::filesystem::path& path) {
    auto bytes = readWholeFile(path);
    return parseLineFile(bytes, pathText(path));
}

void WriteLineFile(const std::filesystem::path& path, const LineSet& set) {
    writeFileAtomically(path, serializeLineFile(set));
}

std::vector<std::string> ScanLineFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& p = it->path();
        if (p.extension() != ".ksr") continue;
        std::error_code tec;
        if (it->is_directory(tec)) continue;
        names.push_back(p.filename().string());
    }
    return names;
}

}  // namespace model
