/*
 * Builds a zip archive wholly in memory from a map of entry names to contents and returns its
 * bytes. Entries go in in the map's sorted name order, and any libzip failure frees what is held
 * and throws std::runtime_error.
 */
#pragma once
// Zip packages made part by part in memory (libzip), for workbooks no writer produces.
#include <zip.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace testutil {

// The zip archive of the given entries, as bytes.
inline std::vector<std::uint8_t> zipOf(const std::map<std::string, std::string>& entries) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* za = src ? zip_open_from_source(src, ZIP_TRUNCATE, &err) : nullptr;
    if (!za) {
        zip_source_free(src);
        zip_error_fini(&err);
        throw std::runtime_error("cannot start a zip archive in memory");
    }
    // Takes an extra reference so the buffer source, which receives the written archive, outlives
    // zip_close or zip_discard; each later exit therefore ends with its own zip_source_free.
    zip_source_keep(src);
    for (const auto& [name, text] : entries) {
        // With freep 0 the source reads the map's string in place, so the text must stay alive
        // until zip_close, as it does here.
        zip_source_t* part = zip_source_buffer(za, text.data(), text.size(), 0);
        if (!part || zip_file_add(za, name.c_str(), part, 0) < 0) {
            zip_source_free(part);
            zip_discard(za);
            zip_source_free(src);
            zip_error_fini(&err);
            throw std::runtime_error("cannot add " + name);
        }
    }
    const bool closed = zip_close(za) == 0;
    if (!closed) zip_discard(za);
    std::vector<std::uint8_t> out;
    // The archive is read back from the start of the same buffer source; a failed close leaves out
    // empty, and that is reported as the error below.
    if (closed && zip_source_open(src) == 0) {
        std::uint8_t buf[4096];
        for (zip_int64_t n; (n = zip_source_read(src, buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + n);
        zip_source_close(src);
    }
    zip_source_free(src);
    zip_error_fini(&err);
    if (out.empty()) throw std::runtime_error("cannot write a zip archive in memory");
    return out;
}

}  // namespace testutil
