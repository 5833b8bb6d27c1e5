/*
 * Reads the whole file into memory, then splits it into rows and fields in one pass, switching
 * into a quoted mode at each opening quote so that commas and line breaks inside quotes stay part
 * of the field. The first row then names the columns, and every later row becomes a map from
 * column name to cell. cellFloat reads one cell of such a map as a number.
 */
#pragma once
// Minimal RFC 4180 reader for the reference tables: quoted fields, doubled quotes.
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools {

using CsvRow = std::map<std::string, std::string>;

inline std::vector<CsvRow> readCsv(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    // any marks that the current line has content, so a line of just "" or a lone comma still
    // yields a row while a blank line is skipped.
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
            any = true;
        } else if (c == '\n' || c == '\r') {
            // A CR followed by LF is taken as one line end, so files with Windows line endings
            // give no empty rows.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (any || !field.empty()) {
                row.push_back(field);
                rows.push_back(row);
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !field.empty()) {
        row.push_back(field);
        rows.push_back(row);
    }
    // A file with only blank lines throws, but a header-only file returns no rows.
    if (rows.empty()) throw std::runtime_error(path + " is empty");
    std::vector<CsvRow> out;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        CsvRow m;
        // Missing trailing cells become empty strings and extra cells are dropped; if two columns
        // share a name, the later one wins.
        for (std::size_t c = 0; c < rows[0].size(); ++c) m[rows[0][c]] = c < rows[r].size() ? rows[r][c] : "";
        out.push_back(std::move(m));
    }
    return out;
}

// A blank cell means "not found"; the catalogues store 0 there for the user to fill in.
inline float cellFloat(const CsvRow& r, const std::string& col) {
    auto it = r.find(col);
    if (it == r.end()) throw std::runtime_error("missing column " + col);
    if (it->second.empty()) return 0;
    // std::stof throws on text that does not start with a number.
    return std::stof(it->second);
}

}  // namespace tools
