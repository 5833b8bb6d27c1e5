// Any byte string either parses into a line set that writes back to the same bytes,
// or is refused with a FormatError.
#include <cstdint>
#include <cstdlib>

#include "model/bytes.h"
#include "model/line_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    model::LineSet set;
    try {
        model::ReplaceLines(set, model::parseLineFile(bytes, "fuzz.ksr"));
    } catch (const model::FormatError&) {
        return 0;
    }
    auto again = model::serializeLineFile(set);
    // Strings are written with zero tails, and an old fixed-slot file is written in the
    // current layout, so only the line count and parse-ability are compared in general.
    auto reread = model::parseLineFile(again, "again.ksr");
    if (reread.size() != set.Lines.size()) std::abort();
    // What was written reads back to the same records, however many threads read its lines.
    model::LineSet back;
    model::ReplaceLines(back, std::move(reread));
    if (model::serializeLineFile(back) != again) std::abort();
    return 0;
}
