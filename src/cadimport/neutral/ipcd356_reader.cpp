/*
 * Turns the text of an IPC-D-356 netlist into pad records through a fixed chain of passes. One
 * scan of the text sorts out the units record, the long-name records and the test records. The
 * units give the scale, and the long names feed an alias table. The net-name pass numbers the nets
 * and yields one net per test record, and the pad pass turns each test record and its net into a
 * pad. Ipcd356Tables is the state these steps share; it holds views into the read's text, so it is
 * cleared at the start of each read.
 */
#include "cadimport/neutral/ipcd356_reader.h"

#include "cadimport/common/board_builders.h"
#include "cadimport/neutral/ipcd356_records.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/numbers.h"

#include <algorithm>

namespace ktv
{

namespace
{

    // Feature shapes of the pad table.
    constexpr std::int16_t kRound = 1;
    constexpr std::int16_t kRectangle = 6;
    constexpr std::int16_t kHole = 10;

    // "N/C" in any case marks a pin that belongs to no net; a blank net field names no net either.
    bool namesNoNet(std::string_view name)
    {
        // A blank name counts as no net; otherwise only a three-character name can match, so "n/c"
        // and "N/c" match but "NC" does not.
        if (name.empty())
            return true;
        if (name.size() != 3)
            return false;
        return (name[0] == 'N' || name[0] == 'n') && name[1] == '/'
            && (name[2] == 'C' || name[2] == 'c');
    }

} // namespace

// The maps key on views into the previous read's text, so they are emptied before a new text is
// read; NetCount restarts so numbering begins again at 1.
void IP_IPCD356_ClearTables(Ipcd356Tables& tables)
{
    tables.LongNames.clear();
    tables.Nets.clear();
    tables.NetCount = 0;
    tables.Layers.clear();
}

Ipcd356Lines IP_IPCD356_ScanLines(std::string_view text, const Ipcd356Variant& variant)
{
    // The recognizer is chosen once per scan: the Cadence variant accepts NNAME in columns 4-8
    // whatever column 1 holds.
    const auto isLongName
        = variant.longNamesInAnyRecord ? ipcd356::isAnyLongNameRecord : ipcd356::isLongNameRecord;
    Ipcd356Lines found;
    bool unitsFound = false;
    LineReader reader(text);
    while (const auto line = reader.next()) {
        // Only the first units record is kept; every line, that one included, is still tested as a
        // test, end or long-name record below.
        if (!unitsFound && ipcd356::isUnitsRecord(*line)) {
            found.unitsRecord = *line;
            unitsFound = true;
        }
        // The long-name test is separate from this chain, so one line can land in both testRecords
        // and longNames.
        if (ipcd356::isTestRecord(*line))
            found.testRecords.push_back(*line);
        else if (ipcd356::isEndRecord(*line))
            found.endRecord = true;
        // In Cadence's variant a test record may be a long name record too.
        if (isLongName(*line))
            found.longNames.push_back(*line);
    }
    return found;
}

double IP_IPCD356_ReadUnits(const Ipcd356Lines& lines)
{
    // With no units record this gives 0, and IP_IPCD356_ReadVariantPasses refuses the file on that
    // value.
    return lines.unitsRecord.empty() ? 0.0 : ipcd356::unitFactorOf(lines.unitsRecord);
}

void IP_IPCD356_ReadLongNetNames(
    const Ipcd356Lines& lines, Ipcd356Tables& tables, const Ipcd356Variant& variant)
{
    const auto split = variant.longNamesInAnyRecord ? ipcd356::splitCadenceLongNameRecord
                                                    : ipcd356::splitLongNameRecord;
    for (const std::string_view line : lines.longNames) {
        const auto record = split(line);
        // try_emplace leaves an existing alias untouched, so a repeated alias keeps the name from
        // its first record.
        tables.LongNames.try_emplace(record.alias, record.netName);
    }
}

std::string_view IP_IPCD356_ResolveNetName(const Ipcd356Tables& tables, std::string_view name)
{
    // The name is trimmed before the lookup because aliases are stored trimmed; a name with no
    // alias comes back as its trimmed self.
    name = trimBlanks(name);
    const auto it = tables.LongNames.find(name);
    return it == tables.LongNames.end() ? name : it->second;
}

std::vector<Ipcd356RecordNet> IP_IPCD356_ReadNetNames(
    const Ipcd356Lines& lines, Ipcd356Tables& tables)
{
    std::vector<Ipcd356RecordNet> nets;
    nets.reserve(lines.testRecords.size());
    // Half the record count is only a first size for the map of distinct nets; the map grows past
    // it as needed.
    tables.Nets.reserve(lines.testRecords.size() / 2);
    // The points of a net usually follow one another: the previous record's net serves again.
    std::string_view previousField;
    Ipcd356RecordNet previous { 0, {} };
    for (const std::string_view line : lines.testRecords) {
        const std::string_view field = ipcd356::column(line, 4, 14);
        // The comparison uses the untrimmed columns 4-17: a record whose raw field equals the
        // previous record's reuses its net without a lookup. The first record always takes the
        // full path because nets is still empty.
        if (!nets.empty() && field == previousField) {
            nets.push_back(previous);
            continue;
        }
        const std::string_view name = IP_IPCD356_ResolveNetName(tables, field);
        Ipcd356RecordNet net { 0, name };
        if (!namesNoNet(name)) {
            // A new name takes the next number: for the names A, B, A the numbers are 1, 2, 1 and
            // NetCount ends at 2. No-net names keep number 0 and never enter the map.
            const auto [it, added] = tables.Nets.try_emplace(name, tables.NetCount + 1);
            if (added)
                ++tables.NetCount;
            net.number = it->second;
        }
        nets.push_back(net);
        previousField = field;
        previous = net;
    }
    return nets;
}

std::int32_t IP_IPCD356_NetNumberOf(const Ipcd356Tables& tables, std::string_view name)
{
    // Unknown, blank and N/C names all give 0, since none of them is in the map.
    const auto it = tables.Nets.find(trimBlanks(name));
    return it == tables.Nets.end() ? 0 : it->second;
}

namespace
{
    // Appends the pad of one test record.
    void readPad(std::string_view line, const Ipcd356RecordNet& net, double factor,
        const Ipcd356Variant& variant, int& pseudoComponent, GrowableTable<PadRecord>& pads)
    {
        using ipcd356::fieldValue;
        const ipcd356::TestRecord r = ipcd356::splitTestRecord(line);
        const std::string_view netName = net.name;
        const std::int32_t netNumber = net.number;

        std::string_view component = r.refDes;
        std::string_view pin = r.pin;
        std::string_view package;
        std::string pseudoName, pseudoPackage;
        // Each blank reference designator draws a fresh counter value: the first two become G1
        // with GER_PACK1 and G2 with GER_PACK2, both with pin 1.
        if (variant.pseudoComponents && trimBlanks(r.refDes).empty()) {
            const std::string counter = std::to_string(pseudoComponent++);
            pseudoName = "G" + counter;
            pseudoPackage = "GER_PACK" + counter;
            component = pseudoName;
            pin = "1";
            package = pseudoPackage;
        }

        // Hole, coordinates and sizes are scaled by factor into thou, while access and rotation
        // are plain counts. For example, with SI units an X of 12700 comes to about 500 thou
        // before the integer conversion. IP_IPCD356_ReadPads turns an OverflowError from these
        // conversions into a refusal that names the line.
        const std::int16_t hole = toInt16(fieldValue(r.hole) * factor);
        const std::int16_t access = toInt16(fieldValue(r.access));
        const std::int32_t x = toInt32(fieldValue(r.x) * factor);
        const std::int32_t y = toInt32(fieldValue(r.y) * factor);
        std::int16_t sizeX = toInt16(fieldValue(r.sizeX) * factor);
        std::int16_t sizeY = toInt16(fieldValue(r.sizeY) * factor);
        const std::int16_t rotation = toInt16(fieldValue(r.rotation));

        // Each rule overrides the ones before it when it applies.
        std::int16_t shape = 0;
        // Traced in order: X 60, Y 0 and no hole give round 60. X and Y 0 with hole 40 pass
        // through kHole, then round, then take 40 as both sizes. X 0, Y 50 and no hole match no
        // rule, so the fallback below makes a round pad 50 across.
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
        // In this variant the hole replaces whatever sizes the record gave, after all the rules
        // above have run.
        if (variant.holeGivesSize && hole > 0) {
            shape = kRound;
            sizeX = hole;
            sizeY = hole;
        }
        // A round pad has the same diameter whichever way it is turned.
        if ((rotation == 90 || rotation == 270) && shape != kRound)
            std::swap(sizeX, sizeY);

        // X, Y and the sizes are already in thou and are stored here as doubles.
        appendPad(pads,
            { .OpCode = r.opCode,
                .NetNumber = netNumber,
                .NetName = netName,
                .Component = component,
                .Pin = pin,
                .PackageDescription = package,
                .HoleSize = hole,
                .Plated = r.plated,
                .Access = access,
                .X = static_cast<double>(x),
                .Y = static_cast<double>(y),
                .FeatureShape = shape,
                .FeatureSizeX = static_cast<double>(sizeX),
                .FeatureSizeY = static_cast<double>(sizeY),
                .FeatureRotation = rotation });
    }
} // namespace

void IP_IPCD356_ReadPads(const Ipcd356Lines& lines, const std::vector<Ipcd356RecordNet>& nets,
    double factor, GrowableTable<PadRecord>& pads, const Ipcd356Variant& variant)
{
    int pseudoComponent = 1;
    // The count is checked before reserve, so an oversized file is refused before any pad space is
    // allocated.
    if (lines.testRecords.size() > static_cast<std::size_t>(kCadPadLimit))
        throw CadFileRefused(
            cadPadLimitReason(static_cast<std::int64_t>(lines.testRecords.size())));
    pads.reserve(pads.count() + static_cast<std::int32_t>(lines.testRecords.size()));
    for (std::size_t i = 0; i < lines.testRecords.size(); ++i) {
        const std::string_view line = lines.testRecords[i];
        // Length 57 reaches the end of the Y field; a shorter record is refused instead of being
        // read with a cut or empty coordinate.
        if (line.size() < ipcd356::kTestRecordLength)
            throw CadFileRefused("The test record ends before its X and Y.", line);
        // nets[i] is the net of testRecords[i], so nets must come from IP_IPCD356_ReadNetNames on
        // the same lines. Both handlers rethrow with the offending line attached.
        try {
            readPad(line, nets[i], factor, variant, pseudoComponent, pads);
        } catch (const OverflowError&) {
            throw CadFileRefused("A number of the test record is too large for its field.", line);
        } catch (const CadFileRefused& refused) {
            throw CadFileRefused(refused.what(), line);
        }
    }
}

void IP_IPCD356_ReadVariantPasses(
    CadRead& read, const Ipcd356Variant& variant, Ipcd356Tables& tables)
{
    // The board and the tables are emptied first, so nothing from an earlier read remains in them.
    IP_IPCD356_ClearBoardData(read.board);
    IP_IPCD356_ClearTables(tables);

    read.status("2/7 - Reading File Header and Units...");
    const Ipcd356Lines lines = IP_IPCD356_ScanLines(read.text(), variant);
    const double factor = IP_IPCD356_ReadUnits(lines);
    // Without known units every coordinate would read as 0: the file is refused.
    if (factor == 0.0)
        throw CadFileRefused("no units record of SI or CUST units");
    // The layer table is filled only when the variant supplies a layer pass; otherwise Layers
    // stays empty.
    if (variant.readLayers)
        tables.Layers = variant.readLayers(read.text());

    read.status("3/7 - Reading Long Net Names...");
    // Long names must be read before net names, because net-name resolution looks aliases up in
    // tables.LongNames.
    IP_IPCD356_ReadLongNetNames(lines, tables, variant);

    read.status("4/7 - Reading Net Names...");
    const std::vector<Ipcd356RecordNet> nets = IP_IPCD356_ReadNetNames(lines, tables);

    read.status("5/7 - Reading Pad Information...");
    IP_IPCD356_ReadPads(lines, nets, factor, read.board.PadTable, variant);

    // Single-pin nets are numbered after the last named net: with 12 nets they start at 13.
    read.singlePinStart = tables.NetCount + 1;
    // A missing 999 record only adds a warning; the pads already read are kept.
    if (!lines.endRecord)
        read.warnings.push_back("The file has no end record (999): it may be incomplete.");
}

void IP_IPCD356_ReadPasses(CadRead& read)
{
    Ipcd356Tables tables;
    // The plain reader uses the default variant, with tables local to this call.
    IP_IPCD356_ReadVariantPasses(read, {}, tables);
}

const CadTextReader& ipcd356Reader()
{
    // The descriptor is built on the first call and then reused; its texts 1/7, 6/7 and 7/7 are
    // the status lines of the steps around the passes.
    static const CadTextReader reader {
        {
            .dialogTitle = "Read IPC-D-356",
            .filter = "IPC (*.*)|*.*",
            .failureText = kIpcd356FailureText,
            .preparingText = "1/7 - Preparing File...",
            .singlePinText = "6/7 - Allocating Single Pin Nets...",
            .layerListText = "7/7 - Building Layer List...",
        },
        IP_IPCD356_ReadPasses,
    };
    return reader;
}

bool IP_IPCD356_ReadNetlist(ImportContext& context)
{
    return IP_ReadCadFile(context, ipcd356Reader());
}

} // namespace ktv
