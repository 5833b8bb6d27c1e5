// The catalogue, clearance and configuration readers refuse bad input with FormatError
// and never read past the end.
#include <cstdint>
#include <cstdlib>

#include "catalogs/clearance_catalog.h"
#include "catalogs/conductor_catalog.h"
#include "catalogs/conductor_grid.h"
#include "catalogs/ko_catalog.h"
#include "model/bytes.h"
#include "model/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    try {
        // A catalogue that parses is written out and parsed again, and a different conductor count
        // after that round trip aborts, so serialization must keep the count the parser read.
        auto c = catalogs::parseConductorCatalog(bytes, "glld.cat");
        auto again = catalogs::parseConductorCatalog(catalogs::serializeConductorCatalog(c), "glld.cat");
        if (again.CatCount != c.CatCount) std::abort();
    } catch (const model::FormatError&) {
    }
    try {
        // The clearance tables passed in are empty, so the file's own bytes alone decide whether
        // it is read or refused.
        catalogs::parseClearanceCatalog(bytes, "hdg7.cat", catalogs::ClearanceTables{});
    } catch (const model::FormatError&) {
    }
    try {
        catalogs::parseKOCatalog(bytes, "ko.cat");
    } catch (const model::FormatError&) {
    }
    try {
        model::parseConfig(bytes, "ksr.cfg");
    } catch (const model::FormatError&) {
    }
    try {
        // The grid importer takes its own vector copy of the bytes instead of a span.
        catalogs::importGridText(std::vector<std::uint8_t>(data, data + size), "glld_temp.txt");
    } catch (const model::FormatError&) {
    }
    return 0;
}
