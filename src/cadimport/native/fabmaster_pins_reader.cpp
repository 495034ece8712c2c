#include "cadimport/native/fabmaster_pins_reader.h"

#include "cadimport/native/native_support.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/splitters.h"

#include <string>

namespace ktv
{

namespace
{

    // Lines 1 to 7 are the report's heading; line 4 names the units.
    constexpr std::size_t kHeadingLines = 7;
    // Counted from 1, like i in readHeading.
    constexpr std::size_t kUnitsLine = 4;

    // Reads the heading of the list; the lines after it are left to the caller.
    double readHeading(LineReader& lines)
    {
        std::string_view unitsLine;
        for (std::size_t i = 1; i <= kHeadingLines; ++i) {
            const auto line = lines.next();
            // The reported line number is one past the last line read, that is, the line that is
            // missing.
            if (!line)
                throw CadFileRefused("The file ends inside its heading of "
                        + std::to_string(kHeadingLines) + " lines.",
                    lines.lineNumber() + 1);
            if (i == kUnitsLine)
                unitsLine = *line;
        }
        // Example: with "MM units" the factor is 39.37, so 2.54 becomes about 100 thou.
        const double factor = IP_FabMaster_PinsUnitFactor(unitsLine);
        // Without units every pin would lie at 0, 0.
        if (factor == 0)
            throw CadFileRefused(
                "The units line names neither \"INCH units\" nor \"MM units\".", kUnitsLine);
        return factor;
    }

    // "(NC)" in any case marks a pin that belongs to no net.
    bool isNoConnect(std::string_view net)
    {
        return native::isKeyword(trimBlanks(net), "(NC)");
    }

} // namespace

double IP_FabMaster_PinsUnitFactor(std::string_view unitsLine)
{
    // "MM units" is tested first, so a line naming both units gets 39.37.
    if (unitsLine.find("MM units") != std::string_view::npos)
        return 39.37;
    if (unitsLine.find("INCH units") != std::string_view::npos)
        return 1000;
    return 0;
}

void IP_FabMaster_ReadPinsPasses(CadRead& read)
{
    IP_IPCD356_ClearBoardData(read.board);
    native::NetNameTable nets;
    FieldViews fields;

    // First pass: the net names of the lines that have a sixth field, part lines included.
    read.status("Loading Netlist : Reading Net Names...");
    LineReader lines(read.text());
    const double factor = readHeading(lines);
    std::int32_t pinCount = 0;
    while (const auto line = lines.next()) {
        native::readLine(lines.lineNumber(), [&] {
            fields.splitAtBlanks(*line);
            const std::string_view net = fields.field(6);
            // "(NC)" nets are never added, so the second pass gives those pins net number 0.
            if (!net.empty() && !isNoConnect(net))
                nets.add(net);
            // The count stops at kCadPadLimit and serves only to reserve the pad table.
            if (fields.fieldCount() == 6 && pinCount < kCadPadLimit)
                ++pinCount;
        });
    }

    // Second pass: a pin of every line of exactly six fields, of the part named last.
    read.status("Loading Netlist : Placing Components...");
    // The heading is read again so the second pass starts on the same line as the first; its
    // factor matches the first pass, since the text is the same.
    lines.rewind();
    readHeading(lines);
    std::string_view component;
    GrowableTable<PadRecord>& pads = read.board.PadTable;
    pads.reserve(pinCount);
    while (const auto line = lines.next()) {
        native::readLine(lines.lineNumber(), [&] {
            fields.splitAtBlanks(*line);
            // The component is taken before the field count is tested, so a PART line with exactly
            // six fields also becomes a pin of its own part.
            if (native::isKeyword(fields.field(1), "PART"))
                component = fields.field(2);
            if (fields.fieldCount() != 6)
                return;
            const std::string_view net = fields.field(6);
            // The list gives no pad shapes, so every pin gets the same fixed shape and size.
            appendPad(pads,
                { .NetNumber = isNoConnect(net) ? 0 : nets.find(net),
                    .NetName = net,
                    .Component = component,
                    .Pin = fields.field(2),
                    .Plated = "P",
                    .Access = toInt16(Val(fields.field(5))),
                    .X = Val(fields.field(3)) * factor,
                    .Y = Val(fields.field(4)) * factor,
                    .FeatureShape = 2,
                    .FeatureSizeX = 15,
                    .FeatureSizeY = 15 });
        });
    }
    // Net numbers from here on are left for the single-pin nets.
    read.singlePinStart = nets.count() + 1;
}

const CadTextReader& fabmasterPinsReader()
{
    // Built once, on the first call, and shared by every later read.
    static const CadTextReader reader {
        {
            .dialogTitle = "Read FabMaster Parts Pins List",
            .filter = "Parts Pins List (*.asc)|*.asc",
            .failureText = kFabMasterPinsFailureText,
            .preparingText = "Loading Netlist : Preparing Data...",
            .singlePinText = "Loading Netlist : Assigning Single Pin Net Information...",
            .layerListText = "",
        },
        IP_FabMaster_ReadPinsPasses,
    };
    return reader;
}

bool IP_FabMaster_ReadPartsPinsList(ImportContext& context)
{
    return IP_ReadCadFile(context, fabmasterPinsReader());
}

} // namespace ktv
