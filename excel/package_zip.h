#pragma once
// The zip container of an .xlsx, read over a byte image for the editor and the import
// reader alike. Every entry's name and size is checked when the package is opened, and a
// part is trusted only after it unpacked to its declared size with a good checksum.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct zip;

namespace excel {

struct PackageFault {
    enum class Kind {
        NoSource,        // the image cannot be handed to libzip (detail: its reason)
        NotZip,          // not an archive, or a damaged one (detail: libzip's reason)
        TooManyParts,    // more entries than the limit
        BadEntry,        // an entry without a name or size (detail: its index)
        DuplicatePart,   // part: a name met twice, case aside
        TooLarge,        // the parts unpacked exceed the limit
        PartTooLarge,    // part: bigger than one part may be
        PartUnopened,    // part (detail: libzip's reason)
        PartUnreadable,  // part (detail: libzip's reason)
        PartSize,        // part: unpacked to another size than declared
        // Found in the parts (excel/xlsx_package.h):
        PartMissing,          // part: one the workbook needs is not in the package
        PartTooManyElements,  // part: more elements than a part may hold
        PartMalformed,        // part (detail: the parser's reason, position: its offset)
        PartEmpty,            // part: no root element
        PartDocType,          // part: holds a document type declaration
        NoWorkbook,           // no workbook relationship, or part: the workbook it names is missing
        NoSheets,             // the workbook lists no sheet
        NotAWorksheet,        // the sheet to use has no worksheet relationship
        SheetMissing,         // part: the sheet to use is not in the package
        NoSheetData,          // part: a worksheet without its cell data
        SharedStringTooLong,  // part (position: the string's number from 1, limit: characters)
        RowOrder,             // part (detail: the row's address if given, position: its number)
        CellAddress,          // part (detail: the address)
        CellOutOfRow,         // part (detail: the address, position: the row it is in)
        CellOrder,            // part (detail: the address if given, position: the row)
    };
    Kind kind;
    std::string part = {};
    std::string detail = {};
    std::uint64_t position = 0;
    std::uint64_t limit = 0;
};

// The message of the WorkbookError a fault is reported with; each reader says it its way.
using PackageMessages = std::function<std::string(const PackageFault&)>;

struct PackageLimits {
    std::uint64_t maxParts = 10000;
    std::uint64_t maxPartBytes = 256u << 20;          // one part unpacked
    std::uint64_t maxTotalBytes = UINT64_C(1) << 40;  // all parts unpacked, as declared
};

class ZipPackage {
public:
    // bytes must outlive the package: libzip reads them in place. Throws WorkbookError.
    ZipPackage(std::span<const std::uint8_t> bytes, const PackageLimits& limits, PackageMessages messages);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // Part names compare without case (ASCII), as the package format has them.
    bool has(std::string_view part) const;
    // The unpacked part; nothing when there is no such part. Throws WorkbookError when the
    // part is damaged or too large.
    std::optional<std::string> read(std::string_view part) const;

private:
    struct Discard {
        void operator()(zip* z) const;
    };
    struct Entry {
        std::uint64_t index = 0, size = 0;
    };
    [[noreturn]] void fail(PackageFault::Kind kind, std::string_view part = {}, std::string detail = {}) const;

    PackageLimits limits_;
    PackageMessages messages_;
    std::unique_ptr<zip, Discard> zip_;
    std::map<std::string, Entry, std::less<>> parts_;  // by the name in lower case
};

}  // namespace excel
