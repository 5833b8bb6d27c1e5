/*
 * Resolves relationship targets into normalised part names, and derives a part's folder and its
 * relationships part, by plain string handling.
 */
#include "excel/package_paths.h"

#include <vector>

namespace excel {

std::string resolvePartTarget(const std::string& base, const std::string& target) {
    // A leading "/" starts from the package root; otherwise target follows base. Segments are
    // split on "/", empty and "." ones are dropped, and ".." pops one, so "xl/worksheets/" +
    // "../sharedStrings.xml" gives "xl/sharedStrings.xml". The result has no leading slash.
    const std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : base + target;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string seg = path.substr(start, end - start);
        if (seg == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

}  // namespace excel

namespace excel {

std::string partFolder(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

std::string relsPartOf(const std::string& part) {
    const std::string folder = partFolder(part);
    // A part at the root has folder "", so "workbook.xml" gives "_rels/workbook.xml.rels".
    return folder + "_rels/" + part.substr(folder.size()) + ".rels";
}

}  // namespace excel
