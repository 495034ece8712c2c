// The bench as a text file for ktv-stationsim --bench: lines of a key, "=" and a value.
//   Board=<file>                      the board on the bed: a job database (.ktv, .kta) or a CAD
//                                     file of the reader given (a path relative to the bench
//                                     file's folder, or absolute)
//   Placement=<x mm>,<y mm>,<degrees> where the board's origin lies and how far it is turned
//   Fault=Open <component> <pin>
//   Fault=ShortToGround <component> <pin>
//   Fault=ShortToNet <component> <pin> <net>
//   Fault=ChangedValue <component> <pin> <factor>
// Blank lines and lines starting with ";" or "#" are skipped.
#pragma once

#include "simulator/bench.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ktv::sim
{

// Reads a board that is not a job database; false with the reason in `why`.
using CadBoardReader
    = std::function<bool(const std::filesystem::path& path, BoardModel& board, std::string& why)>;

// Sets up `bench` from the file; `errors` gets one text per line or board that could not be
// used. False when the file or its board could not be read.
bool loadBenchFile(const std::filesystem::path& path, Bench& bench,
    std::vector<std::string>& errors, const CadBoardReader& cadReader = {});

} // namespace ktv::sim
