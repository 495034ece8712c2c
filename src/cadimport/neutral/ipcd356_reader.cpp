#include "cadimport/neutral/ipcd356_reader.h"

#include "cadimport/common/board_builders.h"
#include "cadimport/neutral/ipcd356_records.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/numbers.h"

#include <algorithm>

namespace ktv {

namespace {

// Feature shapes of the pad table.
constexpr std::int16_t kRound = 1;
constexpr std::int16_t kRectangle = 6;
constexpr std::int16_t kHole = 10;

// "N/C" in any case marks a pin that belongs to no net; a blank net field names no net either.
bool namesNoNet(std::string_view name)
{
    if (name.empty())
        return true;
    if (name.size() != 3)
        return false;
    return (name[0] == 'N' || name[0] == 'n') && name[1] == '/' && (name[2] == 'C' || name[2] == 'c');
}

template <class Fn>
void forEachTestRecord(std::string_view text, Fn&& fn)
{
    LineReader lines(text);
    while (const auto line = lines.next())
        if (ipcd356::isTestRecord(*line))
            fn(*line);
}

}  // namespace

const CadReaderTexts& ipcd356ReaderTexts()
{
    static const CadReaderTexts texts{
        "Read IPC-D-356",
        "IPC (*.*)|*.*",
        kIpcd356FailureText,
        "1/7 - Preparing File...",
        "6/7 - Allocating Single Pin Nets...",
        "7/7 - Building Layer List...",
    };
    return texts;
}

void IP_IPCD356_ClearTables(Ipcd356Tables& tables)
{
    tables.LongNames.clear();
    tables.Nets.clear();
    tables.NetCount = 0;
}

double IP_IPCD356_ReadUnits(std::string_view text)
{
    LineReader lines(text);
    while (const auto line = lines.next())
        if (ipcd356::isUnitsRecord(*line))
            return ipcd356::unitFactorOf(*line);
    return 0.0;
}

void IP_IPCD356_ReadLongNetNames(std::string_view text, Ipcd356Tables& tables)
{
    LineReader lines(text);
    while (const auto line = lines.next()) {
        if (!ipcd356::isLongNameRecord(*line))
            continue;
        const auto record = ipcd356::splitLongNameRecord(*line);
        tables.LongNames.try_emplace(std::string(record.alias), record.netName);
    }
}

std::string_view IP_IPCD356_ResolveNetName(const Ipcd356Tables& tables, std::string_view name)
{
    name = trimBlanks(name);
    const auto it = tables.LongNames.find(name);
    return it == tables.LongNames.end() ? name : std::string_view(it->second);
}

void IP_IPCD356_ReadNetNames(std::string_view text, Ipcd356Tables& tables)
{
    forEachTestRecord(text, [&](std::string_view line) {
        const std::string_view name = IP_IPCD356_ResolveNetName(tables, ipcd356::splitTestRecord(line).netName);
        if (namesNoNet(name))
            return;
        if (tables.Nets.try_emplace(std::string(name), tables.NetCount + 1).second)
            ++tables.NetCount;
    });
}

std::int32_t IP_IPCD356_NetNumberOf(const Ipcd356Tables& tables, std::string_view name)
{
    const auto it = tables.Nets.find(trimBlanks(name));
    return it == tables.Nets.end() ? 0 : it->second;
}

void IP_IPCD356_ReadPads(std::string_view text, double factor, const Ipcd356Tables& tables,
                         GrowableTable<PadRecord>& pads)
{
    using ipcd356::fieldValue;
    int pseudoComponent = 1;
    forEachTestRecord(text, [&](std::string_view line) {
        const ipcd356::TestRecord r = ipcd356::splitTestRecord(line);
        const std::string_view netName = IP_IPCD356_ResolveNetName(tables, r.netName);
        const std::int32_t netNumber = IP_IPCD356_NetNumberOf(tables, netName);

        std::string component(r.refDes);
        std::string pin(r.pin);
        std::string package;
        if (trimBlanks(r.refDes).empty()) {
            const std::string counter = std::to_string(pseudoComponent++);
            component = "G" + counter;
            pin = "1";
            package = "GER_PACK" + counter;
        }

        const std::int16_t hole = toInt16(fieldValue(r.hole) * factor);
        const std::int16_t access = toInt16(fieldValue(r.access));
        const std::int32_t x = toInt32(fieldValue(r.x) * factor);
        const std::int32_t y = toInt32(fieldValue(r.y) * factor);
        std::int16_t sizeX = toInt16(fieldValue(r.sizeX) * factor);
        std::int16_t sizeY = toInt16(fieldValue(r.sizeY) * factor);
        const std::int16_t rotation = toInt16(fieldValue(r.rotation));

        // Each rule overrides the ones before it when it applies.
        std::int16_t shape = 0;
        if (sizeX > 0 && sizeY == 0)
            shape = kRound;
        if (sizeX > 0 && sizeY > 0)
            shape = kRectangle;
        if (sizeX == 0 && sizeY == 0)
            shape = kHole;
        if (hole > 0)
            shape = kRound;
        if (sizeX == 0 && hole > 0) {
            shape = kRound;
            sizeX = hole;
            sizeY = hole;
        }
        if (shape == 0) {
            // Only a Y size: a round pad of that diameter.
            shape = kRound;
            if (sizeX == 0)
                sizeX = sizeY;
        }
        if (rotation == 90 || rotation == 270)
            std::swap(sizeX, sizeY);

        IP_IPCD356_AddPad(pads, r.opCode, netNumber, netName, component, pin, package, "", hole, r.plated,
                          access, x, y, shape, sizeX, sizeY, rotation, 0, 0, 0, 0);
    });
}

void IP_IPCD356_ReadPasses(CadRead& read)
{
    Ipcd356Tables tables;
    IP_IPCD356_ClearBoardData(read.board);
    IP_IPCD356_ClearTables(tables);

    read.status("2/7 - Reading File Header and Units...");
    const double factor = IP_IPCD356_ReadUnits(read.text());
    // Without known units every coordinate would read as 0: the file is refused.
    if (factor == 0.0)
        throw CadFileRefused("no units record of SI or CUST units");

    read.status("3/7 - Reading Long Net Names...");
    IP_IPCD356_ReadLongNetNames(read.text(), tables);

    read.status("4/7 - Reading Net Names...");
    IP_IPCD356_ReadNetNames(read.text(), tables);

    read.status("5/7 - Reading Pad Information...");
    IP_IPCD356_ReadPads(read.text(), factor, tables, read.board.PadTable);

    read.singlePinStart = tables.NetCount + 1;
}

bool IP_IPCD356_ReadNetlist(ImportContext& context)
{
    return IP_ReadCadFile(context, ipcd356ReaderTexts(), IP_IPCD356_ReadPasses);
}

}  // namespace ktv
