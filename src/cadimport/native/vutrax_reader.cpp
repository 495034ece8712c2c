/*
 * Imports a comma-separated cross-reference text as pads in two passes over the same text. The
 * first pass gathers net names into a name table and counts the lines. The second turns each
 * non-blank line into a pad whose net number comes from that table, so every name is known before
 * any pad is made.
 */
#include "cadimport/native/vutrax_reader.h"

#include "cadimport/native/native_support.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/splitters.h"

namespace ktv
{

namespace
{

    // "N/C" in any case, blanks around it, marks an unconnected pin.
    bool isUnconnected(std::string_view net)
    {
        return native::isKeyword(trimBlanks(net), "N/C");
    }

    // Orientation codes of a rectangular pad turned across.
    bool turnedAcross(std::string_view code)
    {
        return code == "T" || code == "Q" || code == "LQ" || code == "LT";
    }

    // Calls `use` with the fields of every line of the text but blank ones.
    template <class Use> void forEachLine(std::string_view text, Use&& use)
    {
        // One field buffer is reused for every line, and each split happens inside
        // native::readLine, which is handed that line's number.
        FieldViews fields;
        LineReader lines(text);
        while (const auto line = lines.next())
            if (!native::isBlank(*line))
                native::readLine(lines.lineNumber(), [&] {
                    fields.splitAtCommas(*line);
                    use(fields);
                });
    }

} // namespace

void IP_Vutrax_ReadPasses(CadRead& read)
{
    // The board data is cleared before either pass, so this read starts from an empty board.
    IP_IPCD356_ClearBoardData(read.board);
    native::NetNameTable nets;

    read.status("Loading Netlist : Reading Net Names...");
    std::int32_t lineCount = 0;
    forEachLine(read.text(), [&](const FieldViews& fields) {
        // The count stops at kCadPadLimit, so the reservation below never exceeds it even for a
        // longer file.
        if (lineCount < kCadPadLimit)
            ++lineCount;
        const std::string_view net = fields.field(7);
        // Empty and N/C nets get no entry in the table.
        if (!net.empty() && !isUnconnected(net))
            nets.add(net);
    });

    read.status("Loading Netlist : Placing Components...");
    GrowableTable<PadRecord>& pads = read.board.PadTable;
    pads.reserve(lineCount);
    // Every line is a pin but a blank one.
    forEachLine(read.text(), [&](const FieldViews& fields) {
        const std::string_view net = fields.field(7);
        PadFields pad { .NetNumber = nets.find(net),
            .NetName = net,
            .Component = fields.field(1),
            .Pin = fields.field(2),
            .PackageDescription = fields.field(3),
            .Plated = "P",
            .X = Val(fields.field(5)),
            .Y = Val(fields.field(6)) };
        // Side code F gives access 1 and B gives 2; any other code leaves Access as PadFields
        // initialises it.
        if (fields.field(13) == "F")
            pad.Access = 1;
        else if (fields.field(13) == "B")
            pad.Access = 2;
        if (fields.field(22) == "R") {
            std::int16_t a = toInt16(Val(fields.field(23)));
            std::int16_t b = toInt16(Val(fields.field(24)));
            // For a turned pad the two sizes are exchanged: a 40 by 20 pad with code LQ becomes 20
            // by 40.
            if (turnedAcross(fields.field(11)))
                std::swap(a, b);
            pad.FeatureShape = 6;
            pad.FeatureSizeX = a;
            pad.FeatureSizeY = b;
        } else if (fields.field(22) == "U") {
            pad.FeatureShape = 1;
            // A U pad takes twice field 12 as its X size, so 15 gives 30.
            pad.FeatureSizeX = toInt16(2 * Val(fields.field(12)));
        }
        appendPad(pads, pad);
    });
    // Numbers after the named nets are left for single-pin nets: with 12 names, the first is 13.
    read.singlePinStart = nets.count() + 1;
}

const CadTextReader& vutraxReader()
{
    // Built on the first call and returned by reference to every later caller.
    static const CadTextReader reader {
        {
            .dialogTitle = "Read Vutrax Engineers Cross Reference",
            .filter = "Engineers Cross Reference (*.exg)|*.exg",
            .failureText = kVutraxFailureText,
            .preparingText = "Loading Netlist : Preparing Data...",
            .singlePinText = "Loading Netlist : Assigning Single Pin Net Information...",
            .layerListText = "",
        },
        IP_Vutrax_ReadPasses,
    };
    return reader;
}

bool IP_Vutrax_ReadCrossReference(ImportContext& context)
{
    return IP_ReadCadFile(context, vutraxReader());
}

} // namespace ktv
