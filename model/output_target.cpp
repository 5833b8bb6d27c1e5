/*
 * Decides whether a command may write its output to a given path. An existing target that is not a
 * regular file is refused, with its kind named in the message. A target that is the same file as
 * any input is also refused. Sameness is decided by device and inode when both names exist, and by
 * resolved absolute paths otherwise. checkOutput turns the refusal text into an OutputRefused
 * exception.
 */
#include "model/output_target.h"

#include <sys/stat.h>

namespace model {

namespace {

std::optional<struct stat> statOf(const std::filesystem::path& p) {
    struct stat st;
    // stat follows symbolic links, so a link to a folder is judged as the folder.
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return st;
}

// The absolute path a name stands for, its links followed as far as they exist.
std::filesystem::path resolved(const std::filesystem::path& p) {
    std::filesystem::path to;
    try {
        to = followLinks(p);
    } catch (const FileError&) {
        to = p;
    }
    std::error_code ec;
    auto abs = std::filesystem::weakly_canonical(std::filesystem::absolute(to, ec), ec);
    // If making the path absolute or canonical reports an error, the lexically normalized absolute
    // path is compared instead.
    return ec ? std::filesystem::absolute(to).lexically_normal() : abs;
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "папка";
    if (S_ISFIFO(mode)) return "именованный канал (FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "устройство";
    if (S_ISSOCK(mode)) return "сокет";
    return "не обычный файл";
}

}  // namespace

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    // An empty path never matches anything.
    if (a.empty() || b.empty()) return false;
    const auto sa = statOf(a), sb = statOf(b);
    if (sa && sb) return sa->st_dev == sb->st_dev && sa->st_ino == sb->st_ino;
    // A name that does not exist yet is the input it would become once written.
    return resolved(a) == resolved(b);
}

std::optional<std::string> outputRefusal(const std::filesystem::path& target,
                                         std::span<const std::filesystem::path> inputs) {
    // A target that does not exist yet passes this test and is only compared with the inputs.
    if (auto st = statOf(target); st && !S_ISREG(st->st_mode))
        return "Результат не записывается в " + pathText(target) + ": это " + kindOf(st->st_mode) +
               ", а не обычный файл";
    for (const auto& in : inputs)
        if (sameFile(target, in))
            return "Результат не записывается в " + pathText(target) + ": это входной файл " + pathText(in);
    return std::nullopt;
}

void checkOutput(const std::filesystem::path& target, std::span<const std::filesystem::path> inputs) {
    if (auto why = outputRefusal(target, inputs)) throw OutputRefused(*why);
}

}  // namespace model
