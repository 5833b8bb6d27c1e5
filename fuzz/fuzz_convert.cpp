// The release 1.9 readers refuse bad input with FormatError and never read past the end,
// and whatever they accept converts into files the current readers read back.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "catalogs/conductor_catalog.h"
#include "convert/release19.h"
#include "model/bytes.h"
#include "model/line_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input is the start of one line record; the rest of it is zero (a record is
    // 965,965 bytes, too long to mutate whole).
    static std::vector<std::uint8_t> record(convert::kOldLineSize, 0);
    const std::size_t used = std::min(size, record.size());
    std::memcpy(record.data(), data, used);
    for (auto f : {convert::Flavour::Release192, convert::Flavour::Release193}) {
        try {
            const model::TyLine line = convert::convertLineRecord(record, 1, f);
            std::vector<std::uint8_t> file = {1, 0, 0, 0};
            model::appendLineBlock(file, line);
            if (model::parseLineFile(file, "converted.ksr").size() != 2) std::abort();
        } catch (const model::FormatError&) {
        }
    }
    std::memset(record.data(), 0, used);

    std::span<const std::uint8_t> bytes(data, size);
    try {
        const auto cat = convert::convertCatalogueImage(bytes, "glld.cat");
        if (!convert::isOldCatalogueSize(size, data[0])) std::abort();
        const auto back = catalogs::parseConductorCatalog(catalogs::serializeConductorCatalog(cat), "glld.cat");
        if (back.CatCount != cat.CatCount) std::abort();
    } catch (const model::FormatError&) {
    }
    return 0;
}
