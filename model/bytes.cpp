/*
 * Implements the out-of-line parts of ByteReader and ByteWriter: error messages naming file,
 * context and offset, refilling a bounded window from a ByteSource, length-prefixed CP1251 strings
 * and little-endian stores. A reader over an in-memory span never refills, because its window
 * already covers the whole size and take() refuses anything past it. A streamed reader keeps a
 * window of at most kStreamBuffer bytes starting at windowStart_, and take() calls refill() only
 * when the bytes asked for run past that window. Every failure ends in fail(), which throws
 * FormatError.
 */
#include "model/bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "model/text.h"

namespace model {

// The shifts in storeLE and loadLE give little-endian bytes whatever the host order; this rejects
// hosts with any other order.
static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);

namespace {
// Appends the lowest byte first: storing 0x01020304 pushes 04, 03, 02, 01.
template <class U>
void storeLE(std::vector<std::uint8_t>& out, U v) {
    for (std::size_t k = 0; k < sizeof(U); ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}
}  // namespace

std::string ByteReader::context() const {
    if (line_ == 0) return where_;
    return "line " + std::to_string(line_) + (span_ ? ", span " + std::to_string(span_) : std::string());
}

void ByteReader::fail(const std::string& what, std::size_t at) const {
    // Parts are joined with ": " and empty ones skipped, so with no file and no context the
    // message begins at "offset".
    std::string msg = file_;
    if (const std::string where = context(); !where.empty()) msg += (msg.empty() ? "" : ": ") + where;
    msg += (msg.empty() ? "" : ": ") + std::string("offset ") + std::to_string(at) + ": " + what;
    throw FormatError(msg);
}

// The buffer is sized once, to the smaller of kStreamBuffer and size. The window starts empty, so
// the first take refills.
ByteReader::ByteReader(ByteSource& source, std::uint64_t size, std::string file)
    : size_(static_cast<std::size_t>(size)),
      source_(&source),
      buffer_(std::min<std::size_t>(kStreamBuffer, static_cast<std::size_t>(size))),
      file_(std::move(file)) {}

void ByteReader::failShort(std::size_t n, const char* field) const {
    fail(std::string(field) + ": the file ends after " + std::to_string(size_) + " bytes, " + std::to_string(n) +
         " more bytes were expected");
}

void ByteReader::refill(std::size_t n, const char* field) {
    // A field larger than the buffer cannot be served at once, so it fails as a short file.
    if (!source_ || n > buffer_.size()) failShort(n, field);
    // Keep the bytes not yet taken, then fill the buffer behind them.
    const std::size_t keep = windowStart_ + window_.size() - pos_;
    if (keep > 0) std::memmove(buffer_.data(), window_.data() + (pos_ - windowStart_), keep);
    windowStart_ = pos_;
    // want includes the kept bytes: with a 65536-byte buffer, 100 bytes kept and 1000 left in the
    // file from pos_, want is 1000 and 900 are read.
    const std::size_t want = std::min(buffer_.size(), size_ - pos_);
    std::size_t have = keep;
    while (have < want) {
        const std::size_t k = source_->readSome(buffer_.data() + have, want - have);
        if (k == 0) break;
        have += k;
    }
    window_ = std::span<const std::uint8_t>(buffer_.data(), have);
    // A source that returns 0 before the window holds n bytes ends the read here.
    if (have < n) fail(std::string(field) + ": the file became shorter while it was read");
}

std::string ByteReader::sstr(int n, const char* field) {
    std::size_t at = pos_;
    // The length byte and all n character bytes are taken together, so the reader always moves
    // past the whole field: n = 20 with length byte 5 takes 21 bytes and decodes 5.
    const std::uint8_t* p = take(std::size_t(n) + 1, field);
    if (p[0] > n)
        fail(
            std::string(field) + ": text length " + std::to_string(p[0]) + " exceeds its field of " + std::to_string(n),
            at);
    return cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(p + 1), p[0]));
}

void ByteReader::bytes(std::uint8_t* out, std::size_t n, const char* field) {
    while (n > 0) {
        // Pieces of at most kStreamBuffer, since take can serve no more than the buffer holds in
        // streamed reading.
        const std::size_t piece = std::min(n, kStreamBuffer);
        std::memcpy(out, take(piece, field), piece);
        out += piece;
        n -= piece;
    }
}

void ByteReader::skip(std::size_t n, const char* field) {
    if (n > remaining()) failShort(n, field);
    // Within the window only the position moves; past it the source is repositioned and the window
    // emptied, so the next take refills from the new offset.
    if (pos_ + n <= windowStart_ + window_.size()) {
        pos_ += n;
        return;
    }
    pos_ += n;
    source_->seek(pos_);
    windowStart_ = pos_;
    window_ = {};
}

void ByteWriter::i32(std::int32_t v) { storeLE(out_, static_cast<std::uint32_t>(v)); }
// Floats are stored by their bit patterns, so NaNs and signed zeros come back as written.
void ByteWriter::f32(float v) { storeLE(out_, std::bit_cast<std::uint32_t>(v)); }
void ByteWriter::f64(double v) { storeLE(out_, std::bit_cast<std::uint64_t>(v)); }

void ByteWriter::sstr(std::string_view utf8, int n) {
    // Throws TextError for a character CP1251 lacks, which storableFileName relies on.
    std::string enc = utf8ToCp1251(utf8);
    if (enc.size() > std::size_t(n)) enc.resize(std::size_t(n));  // one byte per character
    out_.push_back(static_cast<std::uint8_t>(enc.size()));
    out_.insert(out_.end(), enc.begin(), enc.end());
    // Exactly n + 1 bytes are written whatever the text: the length byte, the encoded text, then
    // zeros.
    out_.insert(out_.end(), std::size_t(n) - enc.size(), 0);
}

}  // namespace model
