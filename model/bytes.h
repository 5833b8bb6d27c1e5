#pragma once
// Bounds-checked little-endian reading and writing of record images. Every byte of a
// file passes through these two classes; nothing else indexes raw file bytes.
#include <bit>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace model {

// A file that is shorter than it claims, or holds a value it cannot hold.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a ByteReader takes its bytes from when they are not all in memory: a file read
// front to back through a bounded buffer.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to n bytes from the current position; 0 at the end.
    virtual std::size_t readSome(std::uint8_t* out, std::size_t n) = 0;
    virtual void seek(std::uint64_t offset) = 0;
};

class ByteReader {
public:
    ByteReader(std::span<const std::uint8_t> data, std::string file)
        : window_(data), size_(data.size()), file_(std::move(file)) {}
    // Reads the size bytes of source from its current position (offset 0 of the file)
    // through a buffer of kStreamBuffer bytes (or size, when less), so no second copy of a
    // large file is held.
    ByteReader(ByteSource& source, std::uint64_t size, std::string file);
    static constexpr std::size_t kStreamBuffer = std::size_t(1) << 16;

    // Where the next fields belong ("line 3, span 17"); goes into error messages.
    void setContext(std::string where) {
        where_ = std::move(where);
        line_ = span_ = 0;
    }
    // The same for line (and span, when not 0), said only when a message needs it: a large
    // file sets it for every span.
    void setContext(int line, int span) {
        where_.clear();
        line_ = line;
        span_ = span;
    }
    std::string context() const;

    std::uint8_t u8(const char* field) { return *take(1, field); }
    std::int32_t i32(const char* field) { return static_cast<std::int32_t>(loadLE<std::uint32_t>(take(4, field))); }
    float f32(const char* field) { return std::bit_cast<float>(loadLE<std::uint32_t>(take(4, field))); }
    double f64(const char* field) { return std::bit_cast<double>(loadLE<std::uint64_t>(take(8, field))); }
    // Length-prefixed CP1251 string of capacity n (n + 1 bytes), returned as UTF-8.
    std::string sstr(int n, const char* field);
    void bytes(std::uint8_t* out, std::size_t n, const char* field);
    void skip(std::size_t n, const char* field);

    std::size_t offset() const { return pos_; }
    std::size_t remaining() const { return size_ - pos_; }
    std::size_t size() const { return size_; }

    [[noreturn]] void fail(const std::string& what, std::size_t at) const;
    [[noreturn]] void fail(const std::string& what) const { fail(what, pos_); }

private:
    template <class U>
    static U loadLE(const std::uint8_t* p) {
        U v = 0;
        for (std::size_t k = 0; k < sizeof(U); ++k) v |= U(p[k]) << (8 * k);
        return v;
    }
    const std::uint8_t* take(std::size_t n, const char* field) {
        if (n > remaining()) failShort(n, field);
        if (pos_ + n > windowStart_ + window_.size()) refill(n, field);
        const std::uint8_t* p = window_.data() + (pos_ - windowStart_);
        pos_ += n;
        return p;
    }
    [[noreturn]] void failShort(std::size_t n, const char* field) const;
    void refill(std::size_t n, const char* field);

    std::span<const std::uint8_t> window_;  // the bytes at hand, from file offset windowStart_
    std::size_t windowStart_ = 0;
    std::size_t pos_ = 0;
    std::size_t size_ = 0;
    ByteSource* source_ = nullptr;
    std::vector<std::uint8_t> buffer_;
    std::string file_;
    std::string where_;
    int line_ = 0, span_ = 0;
};

class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void u8(std::uint8_t v) { out_.push_back(v); }
    void i32(std::int32_t v);
    void f32(float v);
    void f64(double v);
    // Text is checked and cut to n characters; the unused tail is zero.
    void sstr(std::string_view utf8, int n);
    void bytes(const std::uint8_t* p, std::size_t n) { out_.insert(out_.end(), p, p + n); }
    void zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }
    std::size_t size() const { return out_.size(); }

private:
    std::vector<std::uint8_t>& out_;
};

}  // namespace model
