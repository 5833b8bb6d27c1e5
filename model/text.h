#pragma once
// Strings are CP1251 on disk and UTF-8 in memory.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace model {

// A text that cannot be stored: a character outside Windows-1251 or invalid UTF-8.
class TextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string cp1251ToUtf8(std::string_view bytes);
// Throws TextError naming the first character Windows-1251 cannot hold.
std::string utf8ToCp1251(std::string_view utf8);
// The text as it will be stored in a field of maxChars characters: checked, then cut
// at a character boundary.
std::string fitText(std::string_view utf8, std::size_t maxChars);
// The text without the blanks (spaces, tabs, line ends) at its ends.
std::string trimmed(std::string_view text);
// Characters of a UTF-8 text (its width in a monospace report).
std::size_t charCount(std::string_view utf8);
// The lines of a text file, without their CR LF or LF endings.
std::vector<std::string> splitLines(std::string_view text);
// Byte order of the CP1251 images, the order catalogue sorting uses.
int compareCp1251(std::string_view utf8a, std::string_view utf8b);

}  // namespace model
