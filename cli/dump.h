#pragma once
// "ksr dump": a line file, a catalogue or ksr.cfg as JSON, field names and values as the
// program reads them.
#include <filesystem>
#include <optional>
#include <string>

#include "model/line_set.h"

namespace cli {

// The whole line set as JSON, with the records' field names and the numbers as stored.
std::string dumpLineSetJson(const model::LineSet& set);

// The kinds of file the tool dumps.
enum class DumpKind { LineFile, Conductors, Clearances, Equipment, Config };
// The kind --as names ("line", "conductors", "clearances", "equipment", "config"); nullopt
// for another word.
std::optional<DumpKind> dumpKindNamed(const std::string& word);
// The kind a file name says: "hdg6.cat" and "hdg7.cat" the clearance tables, the equipment
// catalogue's name, any other "*.cat" a conductor catalogue, "*.cfg" the configuration,
// anything else a line file.
DumpKind dumpKindOf(const std::filesystem::path& file);
// The file read as that kind, as JSON: its structure is checked (a damaged file throws,
// naming it), its values are shown as they are, however implausible.
std::string dumpFileJson(const std::filesystem::path& file, DumpKind kind);

}  // namespace cli
