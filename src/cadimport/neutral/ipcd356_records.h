// IPC-D-356 netlist records as the reader takes them: fixed columns counted from 1, a field taken
// by position and length whether or not the line is long enough (a missing part reads as empty).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ktv::ipcd356
{

// Columns first..first+length-1 of a line (1-based), cut where the line ends.
std::string_view column(std::string_view line, std::size_t first, std::size_t length);
// Column `first` to the end of the line.
std::string_view columnsFrom(std::string_view line, std::size_t first);

// Test record: column 1 is "3" and column 3 is "7" (317, 327, 367 ...).
// The columns a test record needs: up to the end of its Y field.
inline constexpr std::size_t kTestRecordLength = 57;
bool isTestRecord(std::string_view line);
// Long net name parameter record: column 1 "P", columns 4-8 "NNAME".
bool isLongNameRecord(std::string_view line);
// Cadence's long net name record: columns 4-8 "NNAME", whatever column 1 holds.
bool isAnyLongNameRecord(std::string_view line);
// End record: "999".
bool isEndRecord(std::string_view line);
// Units parameter record: the line contains "P  UNITS".
bool isUnitsRecord(std::string_view line);
// Thou per file unit of a units record: SI (micrometres) 0.03937, else CUST 1 (0.001 mm) 0.03937,
// other CUST (0.0001 inch) 0.1, else 0 (units the reader does not know).
double unitFactorOf(std::string_view unitsLine);

// The fields of one test record.
struct TestRecord {
    std::string_view opCode; // 1-3
    std::string_view netName; // 4-17, trimmed: a net name or an NNAME alias
    std::string_view refDes; // 21-26, as written
    std::string_view pin; // 28-31
    std::string_view hole; // 34-37, drilled diameter
    std::string_view plated; // 38
    std::string_view access; // 40-41, the layer number after the "A" of column 39
    std::string_view x; // 43-49 with its sign
    std::string_view y; // 51-57 with its sign
    std::string_view sizeX; // 59-62
    std::string_view sizeY; // 64-67
    std::string_view rotation; // 69-71, degrees
};
TestRecord splitTestRecord(std::string_view line);
// The net name field of a test record alone, as splitTestRecord gives it.
std::string_view testRecordNetName(std::string_view line);

// A long net name record: alias from columns 4-13 (trimmed), name from column 15 to the end
// (cut to 50 characters, trimmed).
struct LongNameRecord {
    std::string_view alias;
    std::string_view netName;
};
LongNameRecord splitLongNameRecord(std::string_view line);
// Cadence's: alias from columns 9-13 (the five characters after "NNAME"), trimmed.
LongNameRecord splitCadenceLongNameRecord(std::string_view line);

// The decimal value of a numeric field: blanks anywhere are ignored, an empty field is 0.
double fieldValue(std::string_view field);

} // namespace ktv::ipcd356
