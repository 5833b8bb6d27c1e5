/*
 * Builds the text of every part of a minimal one-sheet spreadsheet package, keyed by each part's
 * path inside the zip. The package's root relationships point to xl/workbook.xml, whose
 * relationships point to one worksheet named "S" and to a shared-string table. The caller supplies
 * the inner XML of the worksheet and of the string table, and the helper wraps each in its root
 * element. Content types are declared only by file extension, with no per-part overrides.
 */
#pragma once
// Temporary folders and small workbooks built part by part for the editor's tests.
#include <map>
#include <string>

#include "test_util.h"
#include "zip_package.h"

namespace testutil {

// kMain is the namespace of the workbook, worksheet and shared-string elements; kRel is the
// namespace of relationship types and of the r:id attribute.
inline const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const char* const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The parts of a one-sheet workbook with the given sheet data and shared strings.
inline std::map<std::string, std::string> workbookParts(const std::string& sheetData,
                                                        const std::string& sharedStrings = "") {
    // With the trailing slash this prefix forms a full relationship type, for example rel +
    // "worksheet".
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
    // The worksheet target is relative and resolves against the xl/ folder, while the
    // shared-string target starts with "/" and resolves from the package root.
    p["xl/_rels/workbook.xml.rels"] =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
        "sharedStrings\" Target=\"/xl/sharedStrings.xml\"/></Relationships>";
    p["xl/worksheets/sheet1.xml"] =
        std::string("<?xml version=\"1.0\"?><worksheet xmlns=\"") + kMain + "\">" + sheetData + "</worksheet>";
    // This part is written even when sharedStrings is empty; it then holds an empty sst element.
    p["xl/sharedStrings.xml"] =
        std::string("<?xml version=\"1.0\"?><sst xmlns=\"") + kMain + "\">" + sharedStrings + "</sst>";
    return p;
}

}  // namespace testutil
