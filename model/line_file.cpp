#include "model/line_file.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "model/bytes.h"
#include "model/files.h"
#include "model/parallel.h"
#include "model/record_io.h"

namespace model {
namespace {

// Where SpanCount lies in a line's header.
constexpr std::uint64_t kSpanCountAt = 73;

// A line's header, r at the start of its block, with the span count checked against the
// bytes left.
void readLineStart(ByteReader& r, TyLine& l, int li) {
    r.setContext(li, 0);
    const std::size_t lineStart = r.offset();
    readLineHeader(r, l);
    if (l.SpanCount < 1 || l.SpanCount > kMaxSpans)
        r.fail("SpanCount " + std::to_string(l.SpanCount) + " is outside 1..2550", lineStart + kSpanCountAt);
    const std::uint64_t spanBytes = std::uint64_t(l.SpanCount) * kSpanSize;
    if (spanBytes + kLineTailSize > r.remaining())
        r.fail("SpanCount " + std::to_string(l.SpanCount) + " needs " + std::to_string(spanBytes + kLineTailSize) +
                   " bytes, the file has " + std::to_string(r.remaining()) + " left",
               lineStart + kSpanCountAt);
}

// What follows a line's spans, r behind the last one.
void readLineEnd(ByteReader& r, TyLine& l, int li, bool fixedSlots) {
    r.setContext(li, 0);
    if (fixedSlots) r.skip(std::size_t(kMaxSpans - l.SpanCount) * kSpanSize, "unused span slots");
    readLineTail(r, l);
}

// One line block, r at its start: the header, the spans, the tail.
void readLine(ByteReader& r, TyLine& l, int li, bool fixedSlots) {
    readLineStart(r, l, li);
    // Each span is made where it stays and read while it is at hand, so the memory of
    // a large file is written once.
    l.Spans.reserve(std::size_t(l.SpanCount) + 1);
    l.Spans.emplace_back();
    for (int si = 1; si <= l.SpanCount; ++si) {
        r.setContext(li, si);
        readSpan(r, l.Spans.emplace_back());
    }
    readLineEnd(r, l, li, fixedSlots);
}

std::int32_t lineCount(ByteReader& r) {
    const std::int32_t count = r.i32("LineCount");
    if (count < 0 || count > kMaxLines) r.fail("LineCount " + std::to_string(count) + " is outside 0..1000", 0);
    // Each line needs at least its fixed part and one span.
    if (std::uint64_t(count) * std::uint64_t(kLineFixedSize + kSpanSize) > r.remaining())
        r.fail("LineCount " + std::to_string(count) + " needs more bytes than the file holds", 0);
    return count;
}

// The whole file front to back; its first fault is the one reported.
std::vector<TyLine> parseInOrder(ByteReader& r, bool fixedSlots) {
    const std::int32_t count = lineCount(r);
    std::vector<TyLine> lines(std::size_t(count) + 1);
    for (int li = 1; li <= count; ++li) readLine(r, lines[std::size_t(li)], li, fixedSlots);
    r.setContext("");
    if (r.remaining() != 0)
        r.fail(std::to_string(r.remaining()) +
               " bytes follow the last line; the file length does not match its contents");
    return lines;
}

// Reads 4 bytes at an offset of the file, false past its end.
using PeekI32 = std::function<bool(std::uint64_t, std::int32_t&)>;

// Where each line block starts and ends, from the span counts of the headers; empty when a
// count cannot be right or the blocks do not fill the file exactly.
std::vector<std::pair<std::uint64_t, std::uint64_t>> lineBlocks(std::int32_t count, std::uint64_t size, bool fixedSlots,
                                                                const PeekI32& peek) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> blocks;
    std::uint64_t at = 4;
    for (int li = 1; li <= count; ++li) {
        std::int32_t spans = 0;
        if (!peek(at + kSpanCountAt, spans) || spans < 1 || spans > kMaxSpans) return {};
        const std::uint64_t end =
            at + std::uint64_t(kLineFixedSize) + std::uint64_t(fixedSlots ? kMaxSpans : spans) * kSpanSize;
        if (end > size) return {};
        blocks.emplace_back(at, end);
        at = end;
    }
    if (at != size) return {};
    return blocks;
}

// The open line file read from a reader's own position, never past end, so threads can
// read it at once.
class BlockSource : public ByteSource {
public:
    BlockSource(const InputFile& in, std::uint64_t end) : in_(in), end_(end) {}
    std::size_t readSome(std::uint8_t* out, std::size_t n) override {
        n = std::size_t(std::min<std::uint64_t>(n, end_ > pos_ ? end_ - pos_ : 0));
        if (n == 0) return 0;
        const std::size_t k = in_.readAt(pos_, out, n);
        pos_ += k;
        return k;
    }
    void seek(std::uint64_t offset) override { pos_ = offset; }
    void setEnd(std::uint64_t end) { end_ = end; }

private:
    const InputFile& in_;
    std::uint64_t pos_ = 0, end_;
};

// A reader of the file's bytes: in memory (no source), or from the open file.
struct FileReader {
    std::unique_ptr<BlockSource> source;
    std::unique_ptr<ByteReader> reader;
};

// A reader of the file that starts at offset at and need not read past end.
template <class MakeReader>
FileReader readerAt(MakeReader& reader, std::uint64_t at, std::uint64_t end) {
    FileReader r = reader(end);
    r.reader->skip(std::size_t(at), "line");
    return r;
}

// Spans a thread reads at a time when a file has fewer lines than there are cores.
constexpr int kSpanRange = 128;

// Fewer lines than cores: the headers and tails read in turn, the spans in ranges spread
// over the cores, each read into its place. False when a block does not read as it should.
template <class MakeReader>
bool parseSpanRanges(std::vector<TyLine>& lines, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& blocks,
                     bool fixedSlots, MakeReader& reader) {
    struct Range {
        int line, first, last;
    };
    std::vector<Range> ranges;
    try {
        for (int li = 1; li < int(lines.size()); ++li) {
            const auto start = blocks[std::size_t(li - 1)].first;
            TyLine& l = lines[std::size_t(li)];
            FileReader r = readerAt(reader, start, start + kLineHeaderSize);
            readLineStart(*r.reader, l, li);
            l.Spans.resize(std::size_t(l.SpanCount) + 1);
            for (int first = 1; first <= l.SpanCount; first += kSpanRange)
                ranges.push_back({li, first, std::min(first + kSpanRange - 1, l.SpanCount)});
        }
    } catch (const FormatError&) {
        return false;
    }
    std::atomic<bool> faulty{false};
    parallelFor(int(ranges.size()), 0, [&](int k) {
        if (faulty) return;
        const Range g = ranges[std::size_t(k)];
        const std::uint64_t spans = blocks[std::size_t(g.line - 1)].first + kLineHeaderSize;
        try {
            FileReader r = readerAt(reader, spans + std::uint64_t(g.first - 1) * kSpanSize,
                                    spans + std::uint64_t(g.last) * kSpanSize);
            for (int si = g.first; si <= g.last; ++si) {
                r.reader->setContext(g.line, si);
                readSpan(*r.reader, lines[std::size_t(g.line)].Spans[std::size_t(si)]);
            }
        } catch (const FormatError&) {
            faulty = true;
        }
    });
    if (faulty) return false;
    try {
        for (int li = 1; li < int(lines.size()); ++li) {
            TyLine& l = lines[std::size_t(li)];
            const auto [start, end] = blocks[std::size_t(li - 1)];
            FileReader r = readerAt(reader, start + kLineHeaderSize + std::uint64_t(l.SpanCount) * kSpanSize, end);
            readLineEnd(*r.reader, l, li, fixedSlots);
            if (r.reader->offset() != end) return false;
        }
    } catch (const FormatError&) {
        return false;
    }
    return true;
}

// The lines spread over the cores, each thread reading its blocks with its own reader
// (reader(end): one from the start of the file that need not read past end), so the
// records' memory is made and filled by all of them. A file with a fault is read again
// front to back, which reports the first one as it always has.
template <class MakeReader>
std::vector<TyLine> parseLayout(std::uint64_t size, bool fixedSlots, MakeReader reader, const PeekI32& peek) {
    auto inOrder = [&] {
        FileReader r = reader(size);
        return parseInOrder(*r.reader, fixedSlots);
    };
    const int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    std::int32_t count = 0;
    if (threads < 2 || !peek(0, count) || count < 1 || count > kMaxLines) return inOrder();
    const auto blocks = lineBlocks(count, size, fixedSlots, peek);
    if (blocks.size() != std::size_t(count)) return inOrder();
    std::vector<TyLine> lines(std::size_t(count) + 1);
    if (count < threads) {
        if (parseSpanRanges(lines, blocks, fixedSlots, reader)) return lines;
        lines = {};
        return inOrder();
    }
    std::atomic<int> next{1};
    std::atomic<bool> faulty{false};
    parallelFor(threads, 0, [&](int) {
        FileReader r;
        for (int li; !faulty && (li = next++) <= count;) {
            const auto [start, end] = blocks[std::size_t(li - 1)];
            if (!r.reader)
                r = reader(end);
            else if (r.source)
                r.source->setEnd(end);
            try {
                r.reader->skip(std::size_t(start - r.reader->offset()), "line");
                readLine(*r.reader, lines[std::size_t(li)], li, fixedSlots);
            } catch (const FormatError&) {
                faulty = true;
            }
            if (r.reader->offset() != end) faulty = true;
        }
    });
    if (faulty) {
        lines = {};
        return inOrder();
    }
    return lines;
}

// The layouts a file may have, tried in order: every line as long as its spans, then, only
// when the length is exactly that layout's, room for every span in every line.
template <class MakeReader>
std::vector<TyLine> parseEitherLayout(std::uint64_t size, MakeReader reader, const PeekI32& peek) {
    try {
        return parseLayout(size, false, reader, peek);
    } catch (const FormatError&) {
        if (size >= 4 && (size - 4) % kFixedSlotLineSize == 0) {
            std::int32_t count = 0;
            if (peek(0, count) && count >= 0 && std::uint64_t(count) == (size - 4) / kFixedSlotLineSize)
                return parseLayout(size, true, reader, peek);
        }
        throw;
    }
}

void checkSpanCount(const TyLine& l, int li) {
    if (l.SpanCount < 1 || std::size_t(l.SpanCount) + 1 != l.Spans.size())
        throw std::logic_error("line " + std::to_string(li) + ": SpanCount does not match its spans");
}

std::int32_t littleEndianI32(const std::uint8_t* p) {
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

}  // namespace

std::vector<TyLine> parseLineFile(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    return parseEitherLayout(
        bytes.size(),
        [&](std::uint64_t) {
            return FileReader{nullptr, std::make_unique<ByteReader>(bytes, fileName)};
        },
        [&](std::uint64_t at, std::int32_t& v) {
            if (at > bytes.size() || bytes.size() - at < 4) return false;
            v = littleEndianI32(bytes.data() + at);
            return true;
        });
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
    const std::string name = pathText(path);
    return parseEitherLayout(
        in.size(),
        [&](std::uint64_t end) {
            FileReader r{std::make_unique<BlockSource>(in, end), nullptr};
            r.reader = std::make_unique<ByteReader>(*r.source, in.size(), name);
            return r;
        },
        [&](std::uint64_t at, std::int32_t& v) {
            std::uint8_t b[4];
            if (at > in.size() || in.size() - at < 4 || in.readAt(at, b, 4) != 4) return false;
            v = littleEndianI32(b);
            return true;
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
