#include "cadimport/native/pdif_reader.h"

#include "cadimport/native/native_support.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/splitters.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace ktv
{

namespace
{

    constexpr std::int16_t kRound = 1;
    // Every pin: a round pad of 25 thou with a plated hole of 25 thou.
    constexpr std::int16_t kPinSize = 25;
    constexpr std::size_t kDefinitionNameWidth = 40;
    constexpr std::size_t kPinNameWidth = 10;

    // One "{P" line of a "{COMP_DEF" block (PdifPinDefinition).
    struct PdifPinDefinition {
        std::string_view DefinitionName; // as a 40-character field holds it
        std::string_view PinName; // as a 10-character field holds it
        std::int32_t OffsetX = 0; // thou
        std::int32_t OffsetY = 0;
        std::int32_t PadStyle = 0;
    };

    // The tables of one read. Names are views into the text of the read.
    struct PdifTables {
        native::NetNameTable nets; // "{N" lines, each name once
        // The pins of the definitions by definition name, in file order; a name defined twice
        // has the pins of both.
        std::unordered_map<std::string_view, std::vector<PdifPinDefinition>> definitions;
        std::int32_t unknownRotations = 0; // instances turned by a code the reader does not know
        std::int32_t unplaced = 0; // instances without a "{PL" line
    };

    // What the lines of one "{I" block say of the instance.
    struct PdifInstance {
        std::string_view definition; // field 2 of the "{I" line
        std::string_view reference; // field 3
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool placed = false; // a "{PL" line gave the position
        double rotation = 0; // the code of "{RO": 1, 2, 3 quarter turns
        bool secondSide = false; // "{PS": mirrored across the component's Y axis
        std::string connectionText; // the "{CN" line with its continuation lines
        std::vector<std::string_view> nets; // the net of each pin in order, into connectionText
    };

    bool isBlockEnd(const FieldViews& fields)
    {
        return fields.field(1) == "}";
    }

    // Reads the lines of a block up to the line whose first field is "}", calling `use` with the
    // fields of each line before it.
    template <class Use>
    void readBlock(LineReader& lines, FieldViews& fields, const std::string& what, Use&& use)
    {
        const std::size_t opened = lines.lineNumber();
        for (;;) {
            const auto line = lines.next();
            if (!line)
                throw CadFileRefused("The file ends inside " + what + ".", opened);
            bool ended = false;
            native::readLine(lines.lineNumber(), [&] {
                fields.splitAtBlanks(*line);
                ended = isBlockEnd(fields);
                if (!ended)
                    use(*line);
            });
            if (ended)
                return;
        }
    }

    void readDefinition(
        std::string_view name, LineReader& lines, FieldViews& fields, PdifTables& tables)
    {
        name = native::storedText(name, kDefinitionNameWidth);
        std::vector<PdifPinDefinition>& pins = tables.definitions[name];
        readBlock(lines, fields, "the component definition \"" + std::string(name) + "\"",
            [&](std::string_view) {
                if (!native::isKeyword(fields.field(1), "{P"))
                    return;
                pins.push_back({ name, native::storedText(fields.field(2), kPinNameWidth),
                    toInt32(Val(fields.field(6))), toInt32(Val(fields.field(7))),
                    toInt32(Val(fields.field(4))) });
            });
    }

    // A "{CN" line and, while the text read so far does not end with "}", the lines after it as
    // they are, with nothing put between them: the nets from the second field on, in pin order.
    // A writer breaks a long list at a blank, at the end of one line or at the start of the next;
    // a break without one runs the names on either side of it together.
    void readConnections(std::string_view line, LineReader& lines, PdifInstance& instance)
    {
        const std::size_t opened = lines.lineNumber();
        // The "}" may be followed by blanks, which go with it: otherwise the list would run on
        // into the instance's own "}" line.
        const auto closed = [&] {
            const std::string_view text = trimRight(instance.connectionText);
            return !text.empty() && text.back() == '}';
        };
        instance.connectionText.assign(line);
        while (!closed()) {
            const auto more = lines.next();
            if (!more)
                throw CadFileRefused("The file ends inside a connection list.", opened);
            instance.connectionText += *more;
        }
        instance.connectionText.resize(trimRight(instance.connectionText).size() - 1);
        FieldViews names;
        native::readLine(opened, [&] { names.splitAtBlanks(instance.connectionText); });
        instance.nets.clear();
        for (int k = 2; k <= names.fieldCount(); ++k)
            instance.nets.push_back(names.field(k));
    }

    // The offset of a pin turned by `quarterTurns` (1, 2 or 3) counterclockwise.
    void turn(double& u, double& v, int quarterTurns)
    {
        const double u0 = u, v0 = v;
        switch (quarterTurns) {
        case 1:
            u = -v0;
            v = u0;
            break;
        case 2:
            u = -u0;
            v = -v0;
            break;
        case 3:
            u = v0;
            v = -u0;
            break;
        default:
            break;
        }
    }

    // The pins of the instance's definitions at the instance's place, each on the net at its
    // position in the connection list.
    void placeInstance(
        const PdifInstance& instance, PdifTables& tables, GrowableTable<PadRecord>& pads)
    {
        const auto it = tables.definitions.find(
            native::storedText(instance.definition, kDefinitionNameWidth));
        if (it == tables.definitions.end() || it->second.empty())
            return; // not defined before the instance: no pins
        if (!instance.placed)
            ++tables.unplaced;
        int quarterTurns = 0;
        if (instance.rotation == 1 || instance.rotation == 2 || instance.rotation == 3)
            quarterTurns = static_cast<int>(instance.rotation);
        else if (instance.rotation > 0)
            ++tables.unknownRotations;
        const std::int16_t rotation = toInt16(instance.rotation);
        std::size_t c = 0;
        for (const PdifPinDefinition& pin : it->second) {
            // Pins beyond the connection list have no net.
            const std::string_view net = c < instance.nets.size() ? instance.nets[c] : "";
            const std::int32_t netNumber = c < instance.nets.size() ? tables.nets.find(net) : 0;
            ++c;
            double u = pin.OffsetX, v = pin.OffsetY;
            if (instance.secondSide)
                u = -u;
            turn(u, v, quarterTurns);
            appendPad(pads,
                { .NetNumber = netNumber,
                    .NetName = net,
                    .Component = instance.reference,
                    .Pin = pin.PinName,
                    .PackageDescription = pin.DefinitionName,
                    .HoleSize = kPinSize,
                    .Plated = "P",
                    .Access = static_cast<LayerCode>(instance.secondSide ? 2 : 1),
                    .X = static_cast<double>(toInt32(static_cast<double>(instance.x) + toInt32(u))),
                    .Y = static_cast<double>(toInt32(static_cast<double>(instance.y) + toInt32(v))),
                    .FeatureShape = kRound,
                    .FeatureSizeX = kPinSize,
                    .FeatureSizeY = kPinSize,
                    .FeatureRotation = rotation,
                    .PadCodeNumber = toInt16(pin.PadStyle) });
        }
    }

    void readInstance(std::string_view definition, std::string_view reference, LineReader& lines,
        FieldViews& fields, PdifTables& tables, GrowableTable<PadRecord>& pads)
    {
        // Every instance starts afresh: no position, turn, side or nets of the one before.
        PdifInstance instance;
        instance.definition = definition;
        instance.reference = reference;
        readBlock(lines, fields,
            "the placement of the component \"" + std::string(reference) + "\"",
            [&](std::string_view line) {
                const std::string_view keyword = fields.field(1);
                if (native::isKeyword(keyword, "{CN")) {
                    readConnections(line, lines, instance);
                } else if (native::isKeyword(keyword, "{PL")) {
                    instance.x = toInt32(Val(fields.field(2)));
                    instance.y = toInt32(Val(fields.field(3)));
                    instance.placed = true;
                } else if (native::isKeyword(keyword, "{RO")) {
                    instance.rotation = Val(fields.field(2));
                } else if (native::isKeyword(keyword, "{PS")) {
                    instance.secondSide = true;
                }
            });
        placeInstance(instance, tables, pads);
    }

    std::string plural(std::int32_t count, const char* one, const char* many)
    {
        return std::to_string(count) + " " + (count == 1 ? one : many);
    }

} // namespace

void IP_PCADPDIF_ReadPass(CadRead& read)
{
    IP_IPCD356_ClearBoardData(read.board);
    PdifTables tables;
    StatusShown status(read);
    FieldViews fields;
    native::forEachLine(read.text(), [&](std::string_view line, LineReader& lines) {
        fields.splitAtBlanks(line);
        const std::string_view keyword = fields.field(1);
        if (native::isKeyword(keyword, "{N")) {
            status("Loading Netlist : Reading Net Names...");
            tables.nets.add(fields.field(2));
        } else if (native::isKeyword(keyword, "{COMP_DEF")) {
            status("Loading Netlist : Reading Package Definitions...");
            readDefinition(fields.field(2), lines, fields, tables);
        } else if (native::isKeyword(keyword, "{I")) {
            status("Loading Netlist : Reading Placing Components...");
            readInstance(
                fields.field(2), fields.field(3), lines, fields, tables, read.board.PadTable);
        }
    });
    read.singlePinStart = tables.nets.count() + 1;
    if (tables.unknownRotations > 0)
        read.warnings.push_back(plural(tables.unknownRotations, "component is", "components are")
            + " turned by a rotation code other than 0, 1, 2 or 3; "
            + (tables.unknownRotations == 1 ? "its" : "their")
            + " pins were placed without a turn.");
    if (tables.unplaced > 0)
        read.warnings.push_back(plural(tables.unplaced, "component has", "components have")
            + " no \"{PL\" line; " + (tables.unplaced == 1 ? "its" : "their")
            + " pins were placed around 0, 0.");
}

const CadTextReader& pdifReader()
{
    static const CadTextReader reader {
        native::loadingNetlistTexts("Read PCAD PADIF", "PDIF (*.pdf)|*.pdf", kPdifFailureText),
        IP_PCADPDIF_ReadPass,
    };
    return reader;
}

bool IP_PCADPDIF_ReadPDIF(ImportContext& context)
{
    return IP_ReadCadFile(context, pdifReader());
}

} // namespace ktv
