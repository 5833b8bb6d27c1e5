/*
 * Binds the field lists of record_fields.h to a byte stream. Reader fills each field from
 * ByteReader's typed reads, and Writer sends each field to ByteWriter, so both follow one order.
 * Each public function wraps the stream in a visitor and walks one record. readSpan also checks
 * PrepCount once the whole span has been read.
 */
#include "model/record_io.h"

#include <string>

#include "model/record_fields.h"

namespace model {
namespace {

struct Reader {
    ByteReader& r;
    // The reader receives each field's name along with the capacity n; the writer receives the
    // capacity but drops the name.
    void str(const char* name, std::string& s, int n) { s = r.sstr(n, name); }
    void num(const char* name, std::uint8_t& x) { x = r.u8(name); }
    void num(const char* name, std::int32_t& x) { x = r.i32(name); }
    void num(const char* name, float& x) { x = r.f32(name); }
    void num(const char* name, double& x) { x = r.f64(name); }
    template <std::size_t N>
    void raw(const char* name, std::array<std::uint8_t, N>& a) {
        r.bytes(a.data(), N, name);
    }
    template <class T, int Lo, int Hi>
    void array(const char* name, Arr<T, Lo, Hi>& a) {
        // Each element goes through the num overload of its type, so only u8, i32, f32 and f64
        // arrays can be read.
        for (auto& x : a) num(name, x);
    }
    template <class T, class F>
    void nested(const char*, T& rec, F&& fn) {
        fn(rec);
    }
    template <class T, int Lo, int Hi, class F>
    void records(const char*, Arr<T, Lo, Hi>& a, F&& fn) {
        // Nested records are read one after another through the callback, each filling itself
        // field by field.
        for (auto& x : a) fn(x);
    }
};

struct Writer {
    ByteWriter& w;
    void str(const char*, const std::string& s, int n) { w.sstr(s, n); }
    void num(const char*, std::uint8_t x) { w.u8(x); }
    void num(const char*, std::int32_t x) { w.i32(x); }
    void num(const char*, float x) { w.f32(x); }
    void num(const char*, double x) { w.f64(x); }
    template <std::size_t N>
    void raw(const char*, const std::array<std::uint8_t, N>& a) {
        w.bytes(a.data(), N);
    }
    template <class T, int Lo, int Hi>
    void array(const char* name, const Arr<T, Lo, Hi>& a) {
        for (const auto& x : a) num(name, x);
    }
    template <class T, class F>
    void nested(const char*, const T& rec, F&& fn) {
        fn(rec);
    }
    template <class T, int Lo, int Hi, class F>
    void records(const char*, const Arr<T, Lo, Hi>& a, F&& fn) {
        for (const auto& x : a) fn(x);
    }
};

}  // namespace

void readConductor(ByteReader& r, TyConductor& c) {
    Reader v{r};
    visitConductor(v, c);
}
void writeConductor(ByteWriter& w, const TyConductor& c) {
    Writer v{w};
    visitConductor(v, c);
}
void readKO(ByteReader& r, TyKO& k) {
    Reader v{r};
    visitKO(v, k);
}
void writeKO(ByteWriter& w, const TyKO& k) {
    Writer v{w};
    visitKO(v, k);
}
void readSpan(ByteReader& r, TySpan& s) {
    // The span's start offset is kept so the failure below can be placed relative to the record.
    const std::size_t start = r.offset();
    Reader v{r};
    visitSpan(v, s);
    // Every obstacle loop runs 1..PrepCount over a ten-slot array.
    if (s.PrepCount < 0 || s.PrepCount > kMaxPrep)
        r.fail("PrepCount " + std::to_string(s.PrepCount) + " is outside 0..10", start + 724);
}
void writeSpan(ByteWriter& w, const TySpan& s) {
    Writer v{w};
    visitSpan(v, s);
}
void readLineHeader(ByteReader& r, TyLine& l) {
    Reader v{r};
    visitLineHeader(v, l);
}
void writeLineHeader(ByteWriter& w, const TyLine& l) {
    Writer v{w};
    visitLineHeader(v, l);
}
void readLineTail(ByteReader& r, TyLine& l) {
    Reader v{r};
    visitLineTail(v, l);
}
void writeLineTail(ByteWriter& w, const TyLine& l) {
    Writer v{w};
    visitLineTail(v, l);
}

}  // namespace model
