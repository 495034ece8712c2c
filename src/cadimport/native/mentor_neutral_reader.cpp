#include "cadimport/native/mentor_neutral_reader.h"

#include "cadimport/native/native_support.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/splitters.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace ktv
{

namespace
{

    constexpr std::int16_t kRound = 1;
    constexpr std::int16_t kRectangle = 6;
    // A pin or via whose pad name has no definition.
    constexpr std::int16_t kUndefinedPadSize = 25;

    // A pad definition: a PAD line and the P_SHAPE line that ends it (MentorPadCode).
    struct MentorPadCode {
        std::int16_t FeatureShape = 0; // 1 round, 6 rectangle, 0 a shape the reader does not know
        std::int16_t SizeX = 0; // thou
        std::int16_t SizeY = 0;
    };

    struct MentorTables {
        double factor = 0; // thou per file unit; none read: every scaled value is 0
        native::NetNameTable nets; // NET lines, every one numbered; lookups find the first
        // Pad definitions by their name as a 40-character field holds it; the first counts.
        CadViewMap<MentorPadCode> padCodes;
        // The NET lines the definitions pass read, in file order: where each begins in the text
        // and the number its name is found under, for the pass that places the pins.
        struct NetLine {
            const char* at = nullptr;
            std::int32_t number = 0;
        };
        std::vector<NetLine> netLines;

        const MentorPadCode* padCode(std::string_view name) const
        {
            const auto it = padCodes.find(native::storedText(name, 40));
            return it == padCodes.end() ? nullptr : &it->second;
        }
    };

    // The last look-up of a name, kept for the records after it: the pins of a net and the pads
    // of one definition mostly follow one another.
    template <class Value> struct LastFound {
        std::string_view name;
        Value value {};
        bool valid = false;

        template <class Find> Value operator()(std::string_view key, Find&& find)
        {
            if (!valid || key != name) {
                name = key;
                value = find(key);
                valid = true;
            }
            return value;
        }
    };

    // True when the line's first field is one of `keywords`, or when the line is too long to pass
    // over unsplit (splitting it may refuse it).
    bool ofKeywords(std::string_view line, std::initializer_list<std::string_view> keywords)
    {
        if (!native::splitsWithoutRefusal(line))
            return true;
        const std::string_view first = native::firstBlankField(line);
        for (const std::string_view keyword : keywords)
            if (native::isKeyword(first, keyword))
                return true;
        return false;
    }

    void readUnits(std::string_view word, double& factor)
    {
        if (native::isKeyword(word, "INCHES"))
            factor = 1000;
        else if (native::isKeyword(word, "MILS"))
            factor = 1;
        else if (native::isKeyword(word, "MM."))
            factor = 39.37;
    }

    // The lines after a PAD line up to its P_SHAPE line; the lines between are not read.
    void readPadDefinition(
        std::string_view name, LineReader& lines, FieldViews& fields, MentorTables& tables)
    {
        const std::size_t padLine = lines.lineNumber();
        for (;;) {
            const auto line = lines.next();
            if (!line)
                throw CadFileRefused("The file ends inside the definition of the pad \""
                        + std::string(name) + "\", before its P_SHAPE line.",
                    padLine);
            bool ended = false;
            native::readLine(lines.lineNumber(), [&] {
                fields.splitAtBlanks(*line);
                if (!native::isKeyword(fields.field(1), "P_SHAPE"))
                    return;
                ended = true;
                MentorPadCode code;
                const std::string_view shape = fields.field(4);
                if (native::isKeyword(shape, "CIRCLE")) {
                    code.FeatureShape = kRound;
                    code.SizeX = toInt16(tables.factor * Val(fields.field(5)));
                } else if (native::isKeyword(shape, "RECTANGLE")) {
                    code.FeatureShape = kRectangle;
                    code.SizeX = toInt16(tables.factor * Val(fields.field(5)));
                    code.SizeY = toInt16(tables.factor * Val(fields.field(6)));
                }
                tables.padCodes.try_emplace(native::storedText(name, 40), code);
            });
            if (ended)
                return;
        }
    }

    void readDefinitions(CadRead& read, MentorTables& tables)
    {
        StatusShown status(read);
        FieldViews fields;
        native::forEachLine(read.text(), [&](std::string_view line, LineReader& lines) {
            if (!ofKeywords(line, { "B_UNITS", "NET", "PAD" }))
                return;
            fields.splitAtBlanks(line);
            const std::string_view keyword = fields.field(1);
            if (native::isKeyword(keyword, "B_UNITS")) {
                readUnits(fields.field(2), tables.factor);
            } else if (native::isKeyword(keyword, "NET")) {
                status("Loading Netlist : Reading Net Names...");
                tables.netLines.push_back({ line.data(), tables.nets.append(fields.field(2)) });
            } else if (native::isKeyword(keyword, "PAD")) {
                status("Loading Netlist : Reading Pad Codes...");
                readPadDefinition(fields.field(3), lines, fields, tables);
            }
        });
    }

    // The net that the pins and vias after a NET or C_PIN line lie on.
    struct CurrentNet {
        std::int32_t number = 0;
        std::string_view name;
    };

    // True when a pin turned by `degrees` lies across its pad: a quarter turn either way.
    bool turnedAcross(std::int16_t degrees)
    {
        const int turn = (degrees % 360 + 360) % 360;
        return turn == 90 || turn == 270;
    }

    // The look-ups of the placing pass.
    struct PlacingLookUps {
        LastFound<std::int32_t> netNumber;
        LastFound<const MentorPadCode*> padCode;
        std::size_t nextNetLine = 0; // in MentorTables::netLines
    };

    void appendPin(const FieldViews& fields, const MentorTables& tables, std::string_view package,
        CurrentNet& net, PlacingLookUps& found, GrowableTable<PadRecord>& pads)
    {
        // "U12-3": component U12, pin 3; "R1-A-2": component R1, pin A-2.
        const std::string_view reference = fields.field(2);
        const std::size_t dash = reference.find('-');
        if (dash == std::string_view::npos)
            throw CadFileRefused("The pin \"" + std::string(reference)
                + "\" names no component: it holds no \"-\".");
        net = { found.netNumber(fields.field(9), [&](auto name) { return tables.nets.find(name); }),
            fields.field(9) };
        PadFields pad { .NetNumber = net.number,
            .NetName = net.name,
            .Component = reference.substr(0, dash),
            .Pin = reference.substr(dash + 1),
            .PackageDescription = package,
            .Plated = "P",
            .Access = toInt16(Val(fields.field(5))),
            .X = tables.factor * Val(fields.field(3)),
            .Y = tables.factor * Val(fields.field(4)),
            .FeatureShape = kRound,
            .FeatureSizeX = kUndefinedPadSize };
        if (const MentorPadCode* code
            = found.padCode(fields.field(8), [&](auto name) { return tables.padCode(name); })) {
            const std::int16_t rotation = toInt16(Val(fields.field(7)));
            pad.FeatureShape = code->FeatureShape;
            pad.FeatureSizeX = code->SizeX;
            pad.FeatureSizeY = code->SizeY;
            pad.FeatureRotation = rotation;
            if (code->FeatureShape == kRectangle && turnedAcross(rotation))
                std::swap(pad.FeatureSizeX, pad.FeatureSizeY);
        }
        appendPad(pads, pad);
    }

    void appendVia(const FieldViews& fields, const MentorTables& tables, const CurrentNet& net,
        PlacingLookUps& found, GrowableTable<PadRecord>& pads)
    {
        const std::int16_t first = toInt16(Val(fields.field(5)));
        const std::int16_t last = toInt16(Val(fields.field(6)));
        PadFields pad { .NetNumber = net.number,
            .NetName = net.name,
            .Component = "VIA",
            .PackageDescription = "VIA",
            .Plated = "P",
            // A via through several layers reaches them all.
            .Access = first == last ? first : LayerCode { 0 },
            .X = tables.factor * Val(fields.field(2)),
            .Y = tables.factor * Val(fields.field(3)),
            .FeatureShape = kRound,
            .FeatureSizeX = kUndefinedPadSize };
        if (const MentorPadCode* code
            = found.padCode(fields.field(4), [&](auto name) { return tables.padCode(name); })) {
            pad.FeatureShape = code->FeatureShape;
            pad.FeatureSizeX = code->SizeX;
            pad.FeatureSizeY = code->SizeY;
        }
        appendPad(pads, pad);
    }

    void placePinsAndVias(CadRead& read, const MentorTables& tables)
    {
        read.status("Loading Netlist : Placing Components and Vias ...");
        GrowableTable<PadRecord>& pads = read.board.PadTable;
        CurrentNet net;
        std::string_view package;
        FieldViews fields;
        PlacingLookUps found;
        const auto& netLines = tables.netLines;
        native::forEachLine(read.text(), [&](std::string_view line, LineReader&) {
            if (!ofKeywords(line, { "NET", "COMP", "N_VIA", "C_PIN" }))
                return;
            fields.splitAtBlanks(line);
            const std::string_view keyword = fields.field(1);
            if (native::isKeyword(keyword, "NET")) {
                // The definitions pass numbered this line already, unless it lay inside a pad
                // definition, which that pass does not read.
                std::size_t& k = found.nextNetLine;
                const bool numbered = k < netLines.size() && netLines[k].at == line.data();
                net = { numbered ? netLines[k++].number : tables.nets.find(fields.field(2)),
                    fields.field(2) };
            } else if (native::isKeyword(keyword, "COMP")) {
                package = fields.field(3);
            } else if (native::isKeyword(keyword, "N_VIA")) {
                appendVia(fields, tables, net, found, pads);
            } else if (native::isKeyword(keyword, "C_PIN")) {
                appendPin(fields, tables, package, net, found, pads);
            }
        });
    }

} // namespace

void IP_Mentor_ReadNeutralPasses(CadRead& read)
{
    IP_IPCD356_ClearBoardData(read.board);
    MentorTables tables;
    readDefinitions(read, tables);
    placePinsAndVias(read, tables);
    read.singlePinStart = tables.nets.count() + 1;
}

const CadTextReader& mentorNeutralReader()
{
    static const CadTextReader reader {
        native::loadingNetlistTexts(
            "Read Mentor Neutral File", "All Files (*.*)|*.*", kMentorNeutralFailureText),
        IP_Mentor_ReadNeutralPasses,
    };
    return reader;
}

bool IP_Mentor_ReadNeutralFile(ImportContext& context)
{
    return IP_ReadCadFile(context, mentorNeutralReader());
}

} // namespace ktv
