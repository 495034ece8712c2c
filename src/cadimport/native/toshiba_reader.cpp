#include "cadimport/native/toshiba_reader.h"

#include "cadimport/common/field_numbers.h"
#include "cadimport/native/native_support.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/splitters.h"

#include <string>

namespace ktv
{

namespace
{

    constexpr double kThouPerMicrometre = 0.03937;

    // The side field: F the top, B the bottom, FB or BF (and anything else) all layers.
    LayerCode accessOf(std::string_view side)
    {
        side = trimBlanks(side);
        if (native::isKeyword(side, "F"))
            return 1;
        if (native::isKeyword(side, "B"))
            return 2;
        return 0;
    }

    double coordinate(std::string_view field)
    {
        if (const auto value = wholeNumber(field))
            return *value * kThouPerMicrometre;
        throw CadFileRefused("The position \"" + std::string(field) + "\" is not a number.");
    }

} // namespace

void IP_Toshiba_ReadPasses(CadRead& read)
{
    IP_IPCD356_ClearBoardData(read.board);
    read.status("Loading Netlist : Reading Toshiba Component Position Data...");
    GrowableTable<PadRecord>& pads = read.board.PadTable;
    pads.reserve(native::countUpTo(read.text(), "\n", kCadPadLimit));
    FieldViews fields;
    LineReader lines(read.text());
    while (const auto line = lines.next()) {
        native::readLine(lines.lineNumber(), [&] {
            // Blanks at the end of a line make no field.
            fields.splitAtCommas(trimRight(*line));
            // Headings, comments and blank lines have another number of fields.
            if (fields.fieldCount() != 6)
                return;
            const std::int32_t net = toInt32(Val(fields.field(1)));
            const std::string number = std::to_string(net);
            const std::string netName = net == 0 ? std::string() : "DRM_NET" + number;
            const std::string package = "DRM_PACK" + number;
            appendPad(pads,
                { .NetNumber = net,
                    .NetName = netName,
                    .Component = fields.field(3),
                    .Pin = fields.field(4),
                    .PackageDescription = package,
                    .Access = accessOf(fields.field(2)),
                    .X = coordinate(fields.field(5)),
                    .Y = coordinate(fields.field(6)),
                    .FeatureShape = 2,
                    .FeatureSizeX = 15,
                    .FeatureSizeY = 15 });
        });
    }

    // A pin whose net field is blank (or 0) is on no net: it gets a single-pin net of its own
    // rather than one shared net "DRM_NET0".
    IP_AddSinglePinNets(read.board, 1);

    // Two layers whatever the pins' sides; the through code stays "n/a".
    read.board.LayerList = { "1", "2" };
    read.board.LayerCodeTop.assign(1, '1');
    read.board.LayerCodeBottom.assign(1, '2');
    read.board.DisplayLayer = 1;
}

const CadTextReader& toshibaReader()
{
    static const CadTextReader reader {
        {
            .dialogTitle = "Read Toshiba Component Position",
            .filter = "DRM (*.drm)|*.drm",
            .failureText = kToshibaFailureText,
            .preparingText = "Loading Netlist : Preparing Data...",
            .passesBuildLayerList = true,
        },
        IP_Toshiba_ReadPasses,
    };
    return reader;
}

bool IP_Toshiba_ReadComponentPositions(ImportContext& context)
{
    return IP_ReadCadFile(context, toshibaReader());
}

} // namespace ktv
