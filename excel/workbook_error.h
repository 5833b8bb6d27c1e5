#pragma once
#include <stdexcept>

namespace excel {

// A workbook that cannot be read or used: not a workbook, a missing or malformed part, a
// limit exceeded. The text says why, for the user, and names the file.
class WorkbookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace excel
