#pragma once
// Temporary folders and small workbooks built part by part for the editor's tests.
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include "test_util.h"

namespace testutil {

// A zip archive of the given entries, made by libzip.
inline std::vector<std::uint8_t> zipOf(const std::map<std::string, std::string>& entries) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    zip_source_keep(src);
    for (const auto& [name, text] : entries)
        zip_file_add(za, name.c_str(), zip_source_buffer(za, text.data(), text.size(), 0), 0);
    zip_close(za);
    std::vector<std::uint8_t> out;
    zip_source_open(src);
    std::uint8_t buf[4096];
    for (zip_int64_t n; (n = zip_source_read(src, buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + n);
    zip_source_close(src);
    zip_source_free(src);
    zip_error_fini(&err);
    return out;
}

inline const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const char* const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The parts of a one-sheet workbook with the given sheet data and shared strings.
inline std::map<std::string, std::string> workbookParts(const std::string& sheetData,
                                                        const std::string& sharedStrings = "") {
    const std::string rel = std::string(kRel) + "/";
    std::map<std::string, std::string> p;
    p["[Content_Types].xml"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
        "ContentType=\"application/xml\"/></Types>";
    p["_rels/.rels"] =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    p["xl/workbook.xml"] = std::string("<?xml version=\"1.0\"?><workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel +
                           "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    p["xl/_rels/workbook.xml.rels"] =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
        "sharedStrings\" Target=\"/xl/sharedStrings.xml\"/></Relationships>";
    p["xl/worksheets/sheet1.xml"] =
        std::string("<?xml version=\"1.0\"?><worksheet xmlns=\"") + kMain + "\">" + sheetData + "</worksheet>";
    p["xl/sharedStrings.xml"] =
        std::string("<?xml version=\"1.0\"?><sst xmlns=\"") + kMain + "\">" + sharedStrings + "</sst>";
    return p;
}

}  // namespace testutil
