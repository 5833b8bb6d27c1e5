#include "model/line_file.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "model/bytes.h"
#include "model/files.h"
#include "model/record_io.h"

namespace model {
namespace {

std::vector<TyLine> parseLayout(ByteReader& r, bool fixedSlots) {
    const std::int32_t count = r.i32("LineCount");
    if (count < 0 || count > kMaxLines) r.fail("LineCount " + std::to_string(count) + " is outside 0..1000", 0);
    // Each line needs at least its fixed part and one span.
    if (std::uint64_t(count) * std::uint64_t(kLineFixedSize + kSpanSize) > r.remaining())
        r.fail("LineCount " + std::to_string(count) + " needs more bytes than the file holds", 0);
    std::vector<TyLine> lines(std::size_t(count) + 1);
    for (int li = 1; li <= count; ++li) {
        TyLine& l = lines[std::size_t(li)];
        r.setContext(li, 0);
        const std::size_t lineStart = r.offset();
        readLineHeader(r, l);
        if (l.SpanCount < 1 || l.SpanCount > kMaxSpans)
            r.fail("SpanCount " + std::to_string(l.SpanCount) + " is outside 1..2550", lineStart + 73);
        const std::uint64_t spanBytes = std::uint64_t(l.SpanCount) * kSpanSize;
        if (spanBytes + kLineTailSize > r.remaining())
            r.fail("SpanCount " + std::to_string(l.SpanCount) + " needs " + std::to_string(spanBytes + kLineTailSize) +
                       " bytes, the file has " + std::to_string(r.remaining()) + " left",
                   lineStart + 73);
        // Each span is made where it stays and read while it is at hand, so the memory of
        // a large file is written once.
        l.Spans.reserve(std::size_t(l.SpanCount) + 1);
        l.Spans.emplace_back();
        for (int si = 1; si <= l.SpanCount; ++si) {
            r.setContext(li, si);
            readSpan(r, l.Spans.emplace_back());
        }
        r.setContext(li, 0);
        if (fixedSlots) r.skip(std::size_t(kMaxSpans - l.SpanCount) * kSpanSize, "unused span slots");
        readLineTail(r, l);
    }
    r.setContext("");
    if (r.remaining() != 0)
        r.fail(std::to_string(r.remaining()) +
               " bytes follow the last line; the file length does not match its contents");
    return lines;
}

// The layouts a file may have, tried in order: every line as long as its spans, then, only
// when the length is exactly that layout's, room for every span in every line. reader()
// gives a reader from the start of the file each time it is called.
template <class MakeReader>
std::vector<TyLine> parseEitherLayout(std::uint64_t size, MakeReader reader) {
    try {
        auto r = reader();
        return parseLayout(*r, false);
    } catch (const FormatError&) {
        if (size >= 4 && (size - 4) % kFixedSlotLineSize == 0) {
            auto r = reader();
            const std::int32_t count = r->i32("LineCount");
            if (count >= 0 && std::uint64_t(count) == (size - 4) / kFixedSlotLineSize) {
                auto again = reader();
                return parseLayout(*again, true);
            }
        }
        throw;
    }
}

class FileSource : public ByteSource {
public:
    explicit FileSource(InputFile& in) : in_(in) {}
    std::size_t readSome(std::uint8_t* out, std::size_t n) override { return in_.readSome(out, n); }
    void seek(std::uint64_t offset) override { in_.seek(offset); }

private:
    InputFile& in_;
};

void checkSpanCount(const TyLine& l, int li) {
    if (l.SpanCount < 1 || std::size_t(l.SpanCount) + 1 != l.Spans.size())
        throw std::logic_error("line " + std::to_string(li) + ": SpanCount does not match its spans");
}

}  // namespace

std::vector<TyLine> parseLineFile(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    return parseEitherLayout(bytes.size(), [&] { return std::make_unique<ByteReader>(bytes, fileName); });
}

void writeLineFileImage(const LineSet& set, const std::function<void(std::span<const std::uint8_t>)>& sink,
                        std::size_t chunk) {
    std::vector<std::uint8_t> buf;
    buf.reserve(chunk + std::size_t(kLineFixedSize) + kSpanSize);
    ByteWriter w(buf);
    auto flushIfFull = [&] {
        if (buf.size() >= chunk) {
            sink(buf);
            buf.clear();
        }
    };
    w.i32(set.LineCount);
    for (int li = 1; li <= set.LineCount; ++li) {
        const TyLine& l = set.line(li);
        checkSpanCount(l, li);
        writeLineHeader(w, l);
        for (int si = 1; si <= l.SpanCount; ++si) {
            writeSpan(w, l.Spans[std::size_t(si)]);
            flushIfFull();
        }
        writeLineTail(w, l);
        flushIfFull();
    }
    if (!buf.empty()) sink(buf);
}

std::vector<std::uint8_t> serializeLineFile(const LineSet& set) {
    std::vector<std::uint8_t> out;
    std::size_t total = 4;
    for (int li = 1; li <= set.LineCount; ++li)
        total += std::size_t(kLineFixedSize) + std::size_t(set.line(li).SpanCount) * kSpanSize;
    out.reserve(total);
    writeLineFileImage(set,
                       [&](std::span<const std::uint8_t> piece) { out.insert(out.end(), piece.begin(), piece.end()); });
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
    InputFile in(path, kMaxLineFileSize);
    FileSource source(in);
    const std::string name = pathText(path);
    return parseEitherLayout(in.size(), [&] {
        in.seek(0);
        return std::make_unique<ByteReader>(source, in.size(), name);
    });
}

void WriteLineFile(const std::filesystem::path& path, const LineSet& set) {
    AtomicFileWriter out(path);
    writeLineFileImage(set, [&](std::span<const std::uint8_t> piece) { out.write(piece.data(), piece.size()); });
    out.commit();
}

bool isLineFileName(std::string_view name) {
    if (name.size() < 4) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const std::string_view ext = name.substr(name.size() - 4);
    return ext[0] == '.' && lower(ext[1]) == 'k' && lower(ext[2]) == 's' && lower(ext[3]) == 'r';
}

std::vector<std::string> ScanLineFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& p = it->path();
        if (!isLineFileName(p.filename().string())) continue;
        std::error_code tec;
        if (it->is_directory(tec)) continue;
        names.push_back(p.filename().string());
    }
    // By name: the row LODL.txt remembers names the same file at the next start.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace model
