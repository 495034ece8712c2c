// What the simulated PLC tells ADS clients about its variables besides their values, all taken
// from the one symbol table: the extended answer to a handle by name, where each variable lies in
// the PLC's data area, the symbol entries of the symbol upload and of the symbol info by name,
// the upload's sizes and the symbol version.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ktv::sim
{

// The index group of the PLC's data area, where the variables lie one after another.
inline constexpr uint32_t kIndexGroupPlcData = 0x4040;
// The symbol version: the variables never change while the simulator runs.
inline constexpr uint8_t kSymbolVersion = 1;

// The answer to a handle by name for variable `index` of plcSymbols(): the handle alone when
// `readLength` is four bytes; asked for more, the handle, the size, the type decoration (the ADS
// data type), the type name's length (16 bits) and the type name with its terminating zero, cut
// to `readLength`.
std::vector<uint8_t> handleInfo(uint32_t handle, size_t index, uint32_t readLength);

// Offset of variable `index` in the data area: in the table's order, each variable of one, two,
// four or eight bytes at a multiple of its width.
uint32_t plcDataOffset(size_t index);
// The variable that starts at `offset` in the data area.
std::optional<size_t> plcSymbolAt(uint32_t offset);

// The symbol entry of variable `index`: entry length, index group, index offset, size, ADS data
// type, flags (32 bits each), the lengths of name, type name and comment (16 bits each), then the
// three texts each with its terminating zero. The entry length counts the whole entry.
std::vector<uint8_t> symbolEntry(size_t index);
// The symbol upload: every variable's entry, one after another in the table's order.
const std::vector<uint8_t>& symbolUpload();
// The upload info: symbol count and upload size; `extended` adds the count and size of the data
// type upload (none: every variable has a type of the PLC's own) and of the dynamic symbols.
std::vector<uint8_t> uploadInfo(bool extended);

} // namespace ktv::sim
