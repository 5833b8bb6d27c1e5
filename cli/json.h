#pragma once
// A small streaming JSON writer. Floats are written in their shortest round-trip form,
// so a stored f32 prints as the value it is (12.5, not 12.500000476837158).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class JsonWriter {
public:
    explicit JsonWriter(std::string& out, bool pretty = true) : out_(out), pretty_(pretty) {}
    void beginObject(std::string_view key = {});
    void endObject();
    void beginArray(std::string_view key = {});
    void endArray();
    void value(std::string_view key, std::string_view s);
    void value(std::string_view key, const char* s) { value(key, std::string_view(s)); }
    void value(std::string_view key, float x);
    void value(std::string_view key, double x);
    void value(std::string_view key, std::int64_t x);
    void value(std::string_view key, int x) { value(key, std::int64_t(x)); }
    void value(std::string_view key, bool b);

private:
    void prefix(std::string_view key);
    void newline();
    std::string& out_;
    bool pretty_;
    std::vector<bool> first_{true};
    std::vector<bool> inArray_{false};
};

std::string jsonEscape(std::string_view s);

}  // namespace cli
