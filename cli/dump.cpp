#include "cli/dump.h"

#include "cli/json.h"
#include "model/record_fields.h"

namespace cli {
namespace {

struct JsonVisitor {
    JsonWriter& j;
    void str(const char* name, const std::string& s, int) { j.value(name, s); }
    void num(const char* name, std::uint8_t x) { j.value(name, std::int64_t(x)); }
    void num(const char* name, std::int32_t x) { j.value(name, std::int64_t(x)); }
    void num(const char* name, float x) { j.value(name, x); }
    void num(const char* name, double x) { j.value(name, x); }
    template <std::size_t N>
    void raw(const char* name, const std::array<std::uint8_t, N>& a) {
        j.beginArray(name);
        for (auto b : a) j.value("", std::int64_t(b));
        j.endArray();
    }
    template <class T, int Lo, int Hi>
    void array(const char* name, const model::Arr<T, Lo, Hi>& a) {
        j.beginArray(name);
        for (const auto& x : a) j.value("", x);
        j.endArray();
    }
    template <class T, class F>
    void nested(const char* name, const T& rec, F&& fn) {
        j.beginObject(name);
        fn(rec);
        j.endObject();
    }
    template <class T, int Lo, int Hi, class F>
    void records(const char* name, const model::Arr<T, Lo, Hi>& a, F&& fn) {
        j.beginArray(name);
        for (const auto& x : a) {
            j.beginObject();
            fn(x);
            j.endObject();
        }
        j.endArray();
    }
};

}  // namespace

std::string dumpLineSetJson(const model::LineSet& set) {
    std::string out;
    JsonWriter j(out);
    JsonVisitor v{j};
    j.beginObject();
    j.value("LineCount", set.LineCount);
    j.beginArray("Lines");
    for (int li = 1; li <= set.LineCount; ++li) {
        const auto& l = set.line(li);
        j.beginObject();
        model::visitLineHeader(v, l);
        j.beginArray("Spans");
        for (int si = 1; si <= l.SpanCount; ++si) {
            j.beginObject();
            model::visitSpan(v, l.Spans[std::size_t(si)]);
            j.endObject();
        }
        j.endArray();
        model::visitLineTail(v, l);
        j.endObject();
    }
    j.endArray();
    j.endObject();
    return out;
}

}  // namespace cli
