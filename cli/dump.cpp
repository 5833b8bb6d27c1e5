/*
 * Turns line files, conductor and clearance catalogues, the equipment catalogue and ksr.cfg into
 * JSON text. dumpKindOf picks the kind from the file name, and dumpKindNamed maps a word given by
 * the caller. dumpFileJson reads the whole file up to a size bound for that kind, parses it, and
 * hands the result to the writer for that kind. Records are written through JsonVisitor, which the
 * model's visit functions call field by field, so the JSON keys are the names those functions
 * pass.
 */
#include "cli/dump.h"

#include <cctype>

#include "catalogs/clearance_catalog.h"
#include "catalogs/conductor_catalog.h"
#include "catalogs/ko_catalog.h"
#include "cli/json.h"
#include "model/config.h"
#include "model/files.h"
#include "model/line_file.h"
#include "model/record_fields.h"

namespace cli {
namespace {

// Adapts the visit callbacks onto one JsonWriter: each call writes a value, array or object under
// the given name, and integers are widened to int64 so the writer sees one integer type.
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
    // Writes each element the Arr yields when iterated, whatever count field goes with it.
    template <class T, int Lo, int Hi>
    void array(const char* name, const model::Arr<T, Lo, Hi>& a) {
        j.beginArray(name);
        for (const auto& x : a) j.value("", x);
        j.endArray();
    }
    // fn writes rec's fields inside an object named name.
    template <class T, class F>
    void nested(const char* name, const T& rec, F&& fn) {
        j.beginObject(name);
        fn(rec);
        j.endObject();
    }
    // Writes one unnamed object per element, with fn filling in its fields.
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

// A flat std::array becomes a JSON array of unnamed values.
template <class T, std::size_t N>
void numbers(JsonWriter& j, const char* name, const std::array<T, N>& a) {
    j.beginArray(name);
    for (const auto& x : a) j.value("", x);
    j.endArray();
}

// A table of N rows of M values becomes N nested arrays of M numbers; for example, a 3×4 table
// gives three arrays of four values.
template <class T, std::size_t N, std::size_t M>
void rows(JsonWriter& j, const char* name, const std::array<std::array<T, M>, N>& a) {
    j.beginArray(name);
    for (const auto& row : a) numbers(j, "", row);
    j.endArray();
}

std::string conductorsJson(const catalogs::ConductorCatalog& c) {
    std::string out;
    JsonWriter j(out);
    JsonVisitor v{j};
    j.beginObject();
    j.value("CatCount", c.CatCount);
    j.beginArray("Cat");
    // Conductor records are indexed from 1, so k runs from 1 to CatCount and entries past the
    // count are left out.
    for (int k = 1; k <= c.CatCount; ++k) {
        j.beginObject();
        model::visitConductor(v, c.Cat[k]);
        j.endObject();
    }
    j.endArray();
    // The parallel tables hold all their elements, whatever the count.
    v.array("CatFrz", c.CatFrz);
    v.array("CatSAl", c.CatSAl);
    v.array("CatSSt", c.CatSSt);
    j.endObject();
    return out;
}

std::string clearancesJson(const catalogs::ClearanceTables& t) {
    std::string out;
    JsonWriter j(out);
    JsonVisitor v{j};
    j.beginObject();
    rows(j, "GabGround", t.GabGround);
    rows(j, "GabLines", t.GabLines);
    rows(j, "GabObjects", t.GabObjects);
    v.array("IceByRegion", t.IceByRegion);
    v.array("WindByRegion", t.WindByRegion);
    j.endObject();
    return out;
}

std::string equipmentJson(const std::vector<model::TyKO>& cat) {
    std::string out;
    JsonWriter j(out);
    JsonVisitor v{j};
    j.beginObject();
    // The count is the vector's size, written as int64.
    j.value("Count", std::int64_t(cat.size()));
    j.beginArray("KOCat");
    for (const auto& k : cat) {
        j.beginObject();
        model::visitKO(v, k);
        j.endObject();
    }
    j.endArray();
    j.endObject();
    return out;
}

// The fields are written in this order, and the reserved words appear as stored; Reserved800 is a
// byte array, written as a list of numbers.
std::string configJson(const model::Config& c) {
    std::string out;
    JsonWriter j(out);
    JsonVisitor v{j};
    j.beginObject();
    j.value("FileName", c.FileName);
    j.value("CatFile", c.CatFile);
    j.value("RezFile", c.RezFile);
    j.value("WinLeft", c.WinLeft);
    j.value("WinTop", c.WinTop);
    j.value("WinWidth", c.WinWidth);
    j.value("WinHeight", c.WinHeight);
    j.value("WinPage", c.WinPage);
    j.value("Reserved788", c.Reserved788);
    j.value("Reserved792", c.Reserved792);
    j.value("Reserved796", c.Reserved796);
    v.raw("Reserved800", c.Reserved800);
    j.value("TDop", c.TDop);
    j.endObject();
    return out;
}

// Compares a lower-cased copy of s, so "LINES.CAT" ends with ".cat"; tail must itself be lower
// case to match.
bool endsWith(std::string s, std::string_view tail) {
    for (auto& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s.ends_with(tail);
}

}  // namespace

std::optional<DumpKind> dumpKindNamed(const std::string& word) {
    if (word == "line") return DumpKind::LineFile;
    if (word == "conductors") return DumpKind::Conductors;
    if (word == "clearances") return DumpKind::Clearances;
    if (word == "equipment") return DumpKind::Equipment;
    if (word == "config") return DumpKind::Config;
    return std::nullopt;
}

// The fixed names are tested before the suffixes, so the clearance files and the equipment
// catalogue win over the ".cat" rule. The fixed names compare exactly, case included, while the
// suffixes ignore case, and only the file name is looked at.
DumpKind dumpKindOf(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    if (name == catalogs::clearanceFileName(6) || name == catalogs::clearanceFileName(7)) return DumpKind::Clearances;
    if (name == catalogs::kKOFileName) return DumpKind::Equipment;
    if (endsWith(name, ".cat")) return DumpKind::Conductors;
    if (endsWith(name, ".cfg")) return DumpKind::Config;
    return DumpKind::LineFile;
}

std::string dumpFileJson(const std::filesystem::path& file, DumpKind kind) {
    const std::string name = model::pathText(file);
    switch (kind) {
        case DumpKind::LineFile: {
            model::LineSet set;
            // The file is loaded into a fresh LineSet through ReplaceLines and then written like
            // any other set.
            model::ReplaceLines(set, model::ReadLineFile(file));
            return dumpLineSetJson(set);
        }
        case DumpKind::Conductors:
            return conductorsJson(
                catalogs::parseConductorCatalog(model::readWholeFile(file, catalogs::kMaxConductorFileSize), name));
        case DumpKind::Clearances:
            return clearancesJson(catalogs::parseClearanceCatalog(
                model::readWholeFile(file, catalogs::kClearanceFileSize), name, catalogs::ClearanceTables{}));
        case DumpKind::Equipment:
            return equipmentJson(
                catalogs::parseKOCatalog(model::readWholeFile(file, catalogs::kMaxKOEntries * model::kKOSize), name));
        case DumpKind::Config:
            return configJson(model::parseConfig(model::readWholeFile(file, model::kConfigSize), name));
    }
    // Reached only for a value outside the enum; it gives an empty string.
    return {};
}

std::string dumpLineSetJson(const model::LineSet& set) {
    std::string out;
    JsonWriter j(out);
    JsonVisitor v{j};
    j.beginObject();
    j.value("LineCount", set.LineCount);
    j.beginArray("Lines");
    // Lines and spans are both indexed from 1 up to their counts; each line's spans sit between
    // its header fields and its tail fields.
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
