/*
 * Lays out the simulated PLC's data area and produces the ADS symbol information about it. Symbols
 * get offsets in plcSymbols() order, with 2-, 4- and 8-byte values aligned to their width. From
 * that layout the code answers handle info requests, maps an offset back to its symbol, and builds
 * the symbol upload and its summary. The layout and the upload are each built once, on first use,
 * and kept in function-local statics.
 */
#include "simulator/plc_symbol_info.h"

#include "platform/ads/ams.h"
#include "platform/ads/plc_symbols.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace ktv::sim
{

using namespace ktv::ads;

namespace
{

    // Writes the text with a terminating zero; the length fields written elsewhere do not count
    // that zero.
    void putText(std::vector<uint8_t>& out, std::string_view text)
    {
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    }

    struct DataArea {
        std::vector<uint32_t> offsets; // by symbol index
        std::unordered_map<uint32_t, size_t> starts; // offset -> symbol index

        DataArea()
        {
            uint32_t next = 0;
            const auto symbols = plcSymbols();
            for (size_t i = 0; i < symbols.size(); ++i) {
                const uint32_t width = symbols[i].width();
                // A 1-byte value at 0 leaves next at 1, and a following 4-byte value goes to (1 +
                // 3) / 4 × 4 = 4; other widths are not aligned.
                if (width == 2 || width == 4 || width == 8)
                    next = (next + width - 1) / width * width;
                offsets.push_back(next);
                // Only start offsets are recorded, so an offset inside a variable maps to no
                // symbol.
                starts.emplace(next, i);
                next += width;
            }
        }
    };

    const DataArea& dataArea()
    {
        // Built on first use; C++ makes the initialisation of a local static thread-safe.
        static const DataArea area;
        return area;
    }

} // namespace

std::vector<uint8_t> handleInfo(uint32_t handle, size_t index, uint32_t readLength)
{
    std::vector<uint8_t> bytes;
    putU32(bytes, handle);
    // A reply with room for 4 bytes or fewer carries only the handle; longer ones are cut to
    // readLength, so a readLength of 10 gives the handle, the width and 2 bytes of the type.
    if (readLength <= 4)
        return bytes;
    const PlcSymbol& symbol = plcSymbols()[index];
    putU32(bytes, symbol.width());
    putU32(bytes, plcAdsDataType(symbol.type));
    putU16(bytes, uint16_t(symbol.typeName().size()));
    putText(bytes, symbol.typeName());
    bytes.resize(std::min<size_t>(bytes.size(), readLength));
    return bytes;
}

uint32_t plcDataOffset(size_t index)
{
    return dataArea().offsets[index];
}

std::optional<size_t> plcSymbolAt(uint32_t offset)
{
    const auto& starts = dataArea().starts;
    if (const auto it = starts.find(offset); it != starts.end())
        return it->second;
    return std::nullopt;
}

std::vector<uint8_t> symbolEntry(size_t index)
{
    const PlcSymbol& symbol = plcSymbols()[index];
    constexpr std::string_view comment;
    // Six 32-bit fields (entry length, group, offset, size, type, flags) and three 16-bit lengths
    // make 30 bytes; the + 3 counts the three terminating zeros, so name "X" with type "BOOL"
    // gives 30 + 1 + 4 + 0 + 3 = 38.
    constexpr uint32_t kFixedPart = 6 * 4 + 3 * 2;
    std::vector<uint8_t> entry;
    putU32(entry,
        uint32_t(kFixedPart + symbol.name.size() + symbol.typeName().size() + comment.size() + 3));
    putU32(entry, kIndexGroupPlcData);
    putU32(entry, plcDataOffset(index));
    putU32(entry, symbol.width());
    putU32(entry, plcAdsDataType(symbol.type));
    putU32(entry, 0); // flags
    putU16(entry, uint16_t(symbol.name.size()));
    putU16(entry, uint16_t(symbol.typeName().size()));
    putU16(entry, uint16_t(comment.size()));
    putText(entry, symbol.name);
    putText(entry, symbol.typeName());
    putText(entry, comment);
    return entry;
}

const std::vector<uint8_t>& symbolUpload()
{
    // The size reported by uploadInfo is taken from this same buffer, so the two always agree.
    static const std::vector<uint8_t> upload = [] {
        std::vector<uint8_t> all;
        for (size_t i = 0; i < plcSymbols().size(); ++i) {
            const auto entry = symbolEntry(i);
            all.insert(all.end(), entry.begin(), entry.end());
        }
        return all;
    }();
    return upload;
}

std::vector<uint8_t> uploadInfo(bool extended)
{
    std::vector<uint8_t> info;
    putU32(info, uint32_t(plcSymbols().size()));
    putU32(info, uint32_t(symbolUpload().size()));
    // The extended form adds four zero counts, since the simulation has neither data types nor
    // dynamic symbols.
    if (extended) {
        putU32(info, 0); // data types
        putU32(info, 0); // their upload size
        putU32(info, 0); // dynamic symbols at most
        putU32(info, 0); // dynamic symbols in use
    }
    return info;
}

} // namespace ktv::sim
