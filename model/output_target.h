#pragma once
// Where a command may write its output: never over one of the files it reads, and only into
// a regular file or a name that does not exist yet. The window's save dialogs and the batch
// tool ask the same question before anything is computed.
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "model/files.h"

namespace model {

// An output the command refuses to write.
class OutputRefused : public FileError {
public:
    using FileError::FileError;
};

// Whether a and b name one file: the same device and inode once links are followed, or,
// when either does not exist yet, the same absolute path once links are followed.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Why target may not be written, naming both paths; nullopt when it may. Refused: a target
// that is a folder, a device, a FIFO or a socket (links followed), and one that is the same
// file as any of inputs.
std::optional<std::string> outputRefusal(const std::filesystem::path& target,
                                         std::span<const std::filesystem::path> inputs);
// The same as an exception (OutputRefused).
void checkOutput(const std::filesystem::path& target, std::span<const std::filesystem::path> inputs);

}  // namespace model
