/*
 * Builds JSON text into a string the caller owns. Two parallel stacks follow the open levels:
 * first_ says whether a level has had no member yet, and inArray_ says whether that level is an
 * array. prefix writes the comma, the indentation and the key before every value or container. The
 * stacks start with one entry for the top level, where keys are never written, and every begin
 * must be closed by its matching end in order.
 */
#include "cli/json.h"

#include <charconv>
#include <cmath>

namespace cli {

std::string jsonEscape(std::string_view s) {
    std::string o = "\"";
    for (char c : s) {
        switch (c) {
            case '"':
                o += "\\\"";
                break;
            case '\\':
                o += "\\\\";
                break;
            case '\n':
                o += "\\n";
                break;
            case '\r':
                o += "\\r";
                break;
            case '\t':
                o += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
                    o += buf;
                } else {
                    o += c;
                }
        }
    }
    return o + "\"";
}

// Indents two spaces per open level: members of the outermost object get 2 spaces, and its closing
// brace, written after the pop, gets none.
void JsonWriter::newline() {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(2 * (first_.size() - 1), ' ');
}

// The first member of a level gets no comma. Keys are written only inside objects, so the key
// given to an array element or a top-level value is ignored.
void JsonWriter::prefix(std::string_view key) {
    if (!first_.back()) out_ += ',';
    first_.back() = false;
    if (first_.size() > 1) newline();
    if (!inArray_.back() && first_.size() > 1) {
        out_ += jsonEscape(key);
        out_ += pretty_ ? ": " : ":";
    }
}

void JsonWriter::beginObject(std::string_view key) {
    prefix(key);
    out_ += '{';
    first_.push_back(true);
    inArray_.push_back(false);
}

void JsonWriter::endObject() {
    bool empty = first_.back();
    first_.pop_back();
    inArray_.pop_back();
    if (!empty) newline();
    out_ += '}';
    // Only the outermost object gets a trailing newline in pretty mode; endArray adds none.
    if (first_.size() == 1 && pretty_) out_ += '\n';
}

void JsonWriter::beginArray(std::string_view key) {
    prefix(key);
    out_ += '[';
    first_.push_back(true);
    inArray_.push_back(true);
}

void JsonWriter::endArray() {
    bool empty = first_.back();
    first_.pop_back();
    inArray_.pop_back();
    if (!empty) newline();
    out_ += ']';
}

void JsonWriter::value(std::string_view key, std::string_view s) {
    prefix(key);
    out_ += jsonEscape(s);
}

namespace {
// NaN and the infinities have no JSON number form, so they are written as strings. std::to_chars
// with no format gives the shortest text that reads back to the same value.
template <class F>
void appendNumber(std::string& out, F x) {
    if (std::isnan(x)) {
        out += "\"NaN\"";
        return;
    }
    if (std::isinf(x)) {
        out += x > 0 ? "\"Infinity\"" : "\"-Infinity\"";
        return;
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x);
    out.append(buf, res.ptr);
}
}  // namespace

void JsonWriter::value(std::string_view key, float x) {
    prefix(key);
    appendNumber(out_, x);
}
void JsonWriter::value(std::string_view key, double x) {
    prefix(key);
    appendNumber(out_, x);
}
void JsonWriter::value(std::string_view key, std::int64_t x) {
    prefix(key);
    out_ += std::to_string(x);
}
void JsonWriter::value(std::string_view key, bool b) {
    prefix(key);
    out_ += b ? "true" : "false";
}

}  // namespace cli
