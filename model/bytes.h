#pragma once
// Bounds-checked little-endian reading and writing of record images. Every byte of a
// file passes through these two classes; nothing else indexes raw file bytes.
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

class ByteReader {
public:
    ByteReader(std::span<const std::uint8_t> data, std::string file) : data_(data), file_(std::move(file)) {}

    // Where the next fields belong ("line 3, span 17"); goes into error messages.
    void setContext(std::string where) { where_ = std::move(where); }
    const std::string& context() const { return where_; }

    std::uint8_t u8(const char* field);
    std::int32_t i32(const char* field);
    float f32(const char* field);
    double f64(const char* field);
    // Length-prefixed CP1251 string of capacity n (n + 1 bytes), returned as UTF-8.
    std::string sstr(int n, const char* field);
    void bytes(std::uint8_t* out, std::size_t n, const char* field);
    void skip(std::size_t n, const char* field);

    std::size_t offset() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    std::size_t size() const { return data_.size(); }

    [[noreturn]] void fail(const std::string& what, std::size_t at) const;
    [[noreturn]] void fail(const std::string& what) const { fail(what, pos_); }

private:
    const std::uint8_t* take(std::size_t n, const char* field);

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    std::string file_;
    std::string where_;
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
