/*
 * Reads a HyperLynx board text into pads, vias and track segments in two passes over its non-blank
 * lines. The first pass fills a Tables value with the units factor, the stackup layers, the
 * surface layer of each device, a number for each net and the padstacks. The second pass uses
 * those tables to place vias, pins and segments, each on the net of the latest "{NET=" line above
 * it. IP_Hyperlynx_ReadPasses runs the passes in that order, refuses a file without units or
 * stackup, and then builds the layer codes and layer list from what pass 2 placed. Any refusal or
 * numeric overflow during a pass is reported with the file line being read.
 */
#include "cadimport/neutral/hyperlynx_reader.h"

#include "cadimport/common/line_ends.h"
#include "cadimport/common/view_map.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/numbers.h"
#include "platform/compat/splitters.h"

#include <algorithm>
#include <deque>
#include <string>

namespace ktv
{

namespace
{

    constexpr double kEnglishFactor = 1000.0; // inches to thou
    constexpr double kMetricFactor = 393.7; // centimetres to thou
    // splitLines refuses the whole file if any single line is longer than this.
    constexpr std::size_t kMaxLineLength = 32767;
    // Device references are also cut to this width before they are stored and looked up in the
    // device table.
    constexpr std::size_t kLayerNameWidth = 20;
    constexpr std::size_t kNetNameWidth = 50;
    constexpr std::size_t kPadstackNameWidth = 40;

    // The keywords and keys are compared in any case of their ASCII letters.
    bool equalsNoCase(std::string_view text, std::string_view word)
    {
        if (text.size() != word.size())
            return false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Only ASCII a to z are folded, so other bytes must match exactly.
            const auto upper
                = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
            if (upper(text[i]) != upper(word[i]))
                return false;
        }
        return true;
    }

    bool startsWithNoCase(std::string_view text, std::string_view prefix)
    {
        return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
    }

    bool isBlankOrTab(char c)
    {
        return c == ' ' || c == '\t';
    }

    // Character by character: a search for one of a set of characters tests each character of
    // the text against the set in a call of its own.
    std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && isBlankOrTab(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isBlankOrTab(text.back()))
            text.remove_suffix(1);
        return text;
    }

    std::string_view unquoted(std::string_view text)
    {
        // A value with only an opening quote loses just that quote, so "\"GND" gives GND.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            return text.substr(1, text.size() - 2);
        if (!text.empty() && text.front() == '"')
            return text.substr(1);
        return text;
    }

    // A name as its fixed-width field holds it: cut to the width, trailing blanks not counted
    // (so that two names compare as their blank-padded forms do).
    std::string_view fixedName(std::string_view name, std::size_t width)
    {
        // Only spaces are dropped from the end, not tabs. For example, "TOP   " gives TOP, and a
        // name made only of spaces gives an empty view.
        name = name.substr(0, std::min(name.size(), width));
        const auto last = name.find_last_not_of(' ');
        return last == std::string_view::npos ? std::string_view {} : name.substr(0, last + 1);
    }

    // The text after the first occurrence of `key`, cut before its first blank and then before
    // its first ")"; a quoted name keeps its blanks.
    std::string_view nameAfterKey(std::string_view line, std::string_view key)
    {
        // The first occurrence wins, and a short key also matches inside a longer one. That is why
        // the device reader searches for " L=" with a leading blank.
        const auto at = line.find(key);
        if (at == std::string_view::npos)
            return {};
        std::string_view rest = line.substr(at + key.size());
        if (!rest.empty() && rest.front() == '"') {
            const auto close = rest.find('"', 1);
            // A quoted value runs to the closing quote, or to the end if there is none. For
            // example, L="Top Layer" gives Top Layer.
            return rest.substr(1, close == std::string_view::npos ? rest.size() - 1 : close - 1);
        }
        // std::min with the size handles a missing blank or ")". For example, L=TOP) gives TOP.
        rest = rest.substr(0, std::min(rest.find(' '), rest.size()));
        return rest.substr(0, std::min(rest.find(')'), rest.size()));
    }

    // The first blank-separated field of a line: enough to know its keyword.
    std::string_view firstField(std::string_view line)
    {
        std::size_t start = 0;
        while (start < line.size() && isBlankOrTab(line[start]))
            ++start;
        std::size_t end = start;
        while (end < line.size() && !isBlankOrTab(line[end]))
            ++end;
        return line.substr(start, end - start);
    }

    // A line of the text with its number.
    struct TextLine {
        std::string_view text;
        std::size_t number = 0;
    };

    // The lines of the text with their numbers; blank lines, which a writer may put anywhere, are
    // left out.
    std::vector<TextLine> splitLines(std::string_view text)
    {
        std::vector<TextLine> lines;
        // The number of newlines plus one is an upper bound on the lines kept.
        lines.reserve(countByte(text, '\n') + 1);
        LineReader reader(text);
        while (const std::optional<std::string_view> line = reader.next()) {
            // The line number comes from the reader, so a refusal points at the line in the file.
            if (line->size() > kMaxLineLength)
                throw CadFileRefused(
                    "A line is longer than 32,767 characters.", reader.lineNumber());
            // A line of only blanks and tabs is dropped, but the lines kept still carry their
            // numbers in the file.
            if (!trimmed(*line).empty())
                lines.push_back({ *line, reader.lineNumber() });
        }
        return lines;
    }

    // A record that the exporter spread over several lines, "(PIN X=1 Y=2" then "R=U1.1 P=A)",
    // is joined into one: lines are taken on until one closes the record with ")" or another
    // record or block begins.
    std::string_view joinedRecord(
        const std::vector<TextLine>& lines, std::size_t& i, std::string& buffer)
    {
        // A record closed on its first line is returned as a view into the file's text. keep tells
        // the two cases apart by this.
        std::string_view first = lines[i].text;
        if (first.find(')') != std::string_view::npos)
            return first;
        buffer.assign(first);
        // The line that stops the join is not consumed. i is left on the last line taken, so the
        // caller's loop resumes after it. For example, "(PIN X=1 Y=2" followed by "R=U1.1 P=A)"
        // gives "(PIN X=1 Y=2 R=U1.1 P=A)" and moves i by one.
        while (i + 1 < lines.size()) {
            const std::string_view next = trimmed(lines[i + 1].text);
            if (!next.empty()
                && (next.front() == '(' || next.front() == '{' || next.front() == '}'))
                break;
            ++i;
            // The single blank keeps the joined parts in separate fields for IP_Hyperlynx_Fields.
            buffer += ' ';
            buffer += next;
            if (next.find(')') != std::string_view::npos)
                break;
        }
        return buffer;
    }

    // A field's key: the text before its "=", without a leading "(".
    bool fieldHasKey(std::string_view field, std::string_view key)
    {
        // No key holds a "=", so the one after the key is the field's first.
        return field.size() > key.size() && field[key.size()] == '='
            && equalsNoCase(field.substr(0, key.size()), key);
    }

    // The keyed value of the field with that key, else of the field at `position` (from 1).
    std::string_view recordValue(
        const std::vector<std::string_view>& fields, std::string_view key, std::size_t position)
    {
        // The search starts at the second field because the first is the keyword itself. The
        // position counts that keyword as 1, so X at position 2 is the first value after "(PIN". A
        // record with too few fields gives an empty view.
        for (std::size_t k = 1; k < fields.size(); ++k)
            if (fieldHasKey(fields[k], key))
                return IP_Hyperlynx_KeyedValue(fields[k]);
        return position <= fields.size() ? IP_Hyperlynx_KeyedValue(fields[position - 1])
                                         : std::string_view {};
    }

    // The tables of one read; names are views into the text or the joined records kept here.
    struct Tables {
        // Numbers are 1, 2, 3 and so on by order of the "(SIGNAL" and "(PLANE" lines. A repeated
        // name gets a new entry here.
        std::vector<std::pair<std::string_view, LayerCode>> layers; // stackup, in file order
        CadViewMap<LayerCode> layerNumbers; // first of each name
        CadViewMap<LayerCode> deviceLayers; // first of each reference
        CadViewMap<HyperlynxPadstack> padstacks; // first of each name
        // The ++ in the argument runs even when try_emplace keeps an earlier entry. A repeated net
        // name therefore still advances netCount, and netCount stays at least as large as every
        // number handed out.
        CadViewMap<std::int32_t> nets; // first of each name
        std::int32_t netCount = 0;
        // A padstack is scaled by the factor in force when pass 1 reaches it. Sizes read before
        // the units line are therefore multiplied by 0.
        double factor = 0; // thou per file unit; 0 until a units line
        // Records joined from several lines. A deque: the views taken into earlier records stay
        // valid while it grows (a vector would move short strings with their characters).
        std::deque<std::string> joined;
        // Each pass sets this before handling a line, and atLine reads it when a refusal has no
        // line of its own.
        std::size_t line = 0; // the line being read, for a refusal
        bool endRecord = false; // the file holds its "{END}"
    };

    // An unknown layer name maps to layer 0.
    LayerCode layerNumber(const Tables& tables, std::string_view name)
    {
        const auto it = tables.layerNumbers.find(fixedName(name, kLayerNameWidth));
        return it == tables.layerNumbers.end() ? LayerCode { 0 } : it->second;
    }

    // The buffer is reused for the next joined record, so a record built in it is copied into the
    // deque before views into it are stored in the tables.
    std::string_view keep(Tables& tables, std::string_view text, const std::string& buffer)
    {
        if (text.data() != buffer.data())
            return text; // a view into the file's text
        return tables.joined.emplace_back(buffer);
    }

    // Starts on the "{DEVICES" line and consumes lines up to the closing brace. Records without
    // REF= are skipped. A record without " L=", or with an unknown layer, maps its reference to
    // layer 0.
    void readDeviceBlock(const std::vector<TextLine>& lines, std::size_t& i, Tables& tables)
    {
        const std::size_t start = lines[i].number;
        std::string buffer;
        for (;;) {
            if (i + 1 >= lines.size())
                throw CadFileRefused("The file ends inside the {DEVICES block.", start);
            ++i;
            // Refusals raised while reading this record then name its line, not the block's first
            // line.
            tables.line = lines[i].number;
            // Exporters indent the closing brace too.
            if (trimmed(lines[i].text).starts_with('}'))
                return;
            const std::string_view record = keep(tables, joinedRecord(lines, i, buffer), buffer);
            const std::string_view reference = nameAfterKey(record, "REF=");
            if (reference.empty())
                continue;
            const LayerCode layer = record.find(" L=") != std::string_view::npos
                ? layerNumber(tables, nameAfterKey(record, " L="))
                : LayerCode { 0 };
            tables.deviceLayers.try_emplace(fixedName(reference, kLayerNameWidth), layer);
        }
    }

    void readPass1(CadRead& read, const std::vector<TextLine>& lines, Tables& tables)
    {
        StatusShown status(read);
        std::string buffer;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            tables.line = lines[i].number;
            const std::string_view line = lines[i].text;
            const std::string_view first = firstField(line);
            // The check uses the trimmed line and does not skip the rest of the loop, so the same
            // line is still tested as other kinds.
            if (startsWithNoCase(trimmed(line), "{END}"))
                tables.endRecord = true;
            // The line itself must begin with "{UNITS", not an indented form of it. An
            // unrecognised unit leaves the factor unchanged, and a later units line replaces an
            // earlier one. For example, "{UNITS=METRIC LENGTH}" has the first field
            // "{UNITS=METRIC" and sets the metric factor.
            if (startsWithNoCase(line, "{UNITS")) {
                // "{UNITS=ENGLISH LENGTH}", or without the second word "{UNITS=ENGLISH}".
                const std::string_view unit
                    = first.ends_with('}') ? first.substr(0, first.size() - 1) : first;
                if (equalsNoCase(unit, "{UNITS=ENGLISH"))
                    tables.factor = kEnglishFactor;
                else if (equalsNoCase(unit, "{UNITS=METRIC"))
                    tables.factor = kMetricFactor;
            }
            if (equalsNoCase(first, "(SIGNAL") || equalsNoCase(first, "(PLANE")) {
                status("Loading Netlist : Reading Layer Definitions...");
                const std::string_view record
                    = keep(tables, joinedRecord(lines, i, buffer), buffer);
                const std::string_view name
                    = fixedName(nameAfterKey(record, "L="), kLayerNameWidth);
                // The layer number is one more than the count of stackup lines so far, so the
                // third such line gets 3.
                const LayerCode number = toInt16(static_cast<double>(tables.layers.size()) + 1);
                tables.layers.emplace_back(name, number);
                tables.layerNumbers.try_emplace(name, number);
                continue;
            }
            // The blocks below begin at a "{": a line without one is none of them.
            const std::size_t brace = line.find('{');
            if (brace == std::string_view::npos)
                continue;
            if (line.find("{DEVICES", brace) != std::string_view::npos) {
                status("Loading Netlist : Reading Component Surface Information...");
                readDeviceBlock(lines, i, tables);
                continue;
            }
            if (line.find("{NET=", brace) != std::string_view::npos) {
                status("Loading Netlist : Reading Net Names...");
                const std::string_view name
                    = fixedName(unquoted(trimmed(line.substr(line.find('=') + 1))), kNetNameWidth);
                tables.nets.try_emplace(name, ++tables.netCount);
                continue;
            }
            if (line.find("{PADSTACK=", brace) != std::string_view::npos) {
                status("Loading Netlist : Reading Pad Codes...");
                // A padstack takes its sizes from the line after it, so the file must not end
                // here. The ++i below consumes that second line.
                if (i + 1 >= lines.size())
                    throw CadFileRefused("The file ends after a {PADSTACK line.", lines[i].number);
                const HyperlynxPadstack padstack
                    = IP_Hyperlynx_ReadPadstack(line, lines[i + 1].text, tables.factor);
                tables.padstacks.try_emplace(padstack.name, padstack);
                ++i;
            }
        }
    }

    // netNumber and netName carry from the latest "{NET=" line to every record below it. Before
    // the first such line they are 0 and empty.
    void readPass2(CadRead& read, const std::vector<TextLine>& lines, Tables& tables)
    {
        GrowableTable<PadRecord>& pads = read.board.PadTable;
        std::vector<std::string_view> fields;
        std::int32_t netNumber = 0;
        std::string_view netName;
        std::string buffer;
        const auto padstackOf = [&tables](std::string_view name) -> const HyperlynxPadstack* {
            // Blanks and tabs around the name are ignored, matching the trimmed names stored by
            // IP_Hyperlynx_ReadPadstack.
            const auto it = tables.padstacks.find(trimmed(name));
            return it == tables.padstacks.end() ? nullptr : &it->second;
        };
        for (std::size_t i = 0; i < lines.size(); ++i) {
            tables.line = lines[i].number;
            const std::string_view line = lines[i].text;
            if (line.find("{NET=") != std::string_view::npos) {
                netName
                    = fixedName(unquoted(trimmed(line.substr(line.find('=') + 1))), kNetNameWidth);
                // The pins of a net without a name are on no net: single-pin nets each.
                const auto it = tables.nets.find(netName);
                // A net that is missing from the table, or whose name is only blanks, gets number
                // 0.
                netNumber = it == tables.nets.end() || trimBlanks(netName).empty() ? 0 : it->second;
                continue;
            }
            const std::string_view first = firstField(line);
            const bool via = equalsNoCase(first, "(VIA");
            const bool pin = equalsNoCase(first, "(PIN");
            const bool seg = equalsNoCase(first, "(SEG");
            if (!via && !pin && !seg)
                continue;
            // The number is taken before joinedRecord moves i, so a refusal names the record's
            // first line.
            const std::size_t number = lines[i].number;
            const std::string_view record = joinedRecord(lines, i, buffer);
            IP_Hyperlynx_Fields(record, fields);
            const double f = tables.factor;
            if (seg) {
                // For example, X1=1.25 in an English file gives 1.25 × 1000 = 1250 thou.
                const auto whole = [&](std::string_view key, std::size_t position) {
                    return toInt32(Val(recordValue(fields, key, position)) * f);
                };
                // The layer comes from the record's L= name; an unknown name gives layer 0. The
                // width is read from W, or else from position 6.
                IP_Eagle_AddTrackSegment(read.board.Tracks, netNumber, whole("X1", 2),
                    whole("Y1", 3), whole("X2", 4), whole("Y2", 5),
                    layerNumber(tables, nameAfterKey(record, "L=")),
                    toInt16(Val(recordValue(fields, "W", 6)) * f), 0);
                continue;
            }
            // Pad positions stay in floating thou, while segment ends are rounded to whole
            // numbers.
            const double x = Val(recordValue(fields, "X", 2)) * f;
            const double y = Val(recordValue(fields, "Y", 3)) * f;
            if (via) {
                // The padstack is found by P, or else by the fourth field. A missing padstack
                // leaves the hole and feature sizes 0.
                const HyperlynxPadstack* stack = padstackOf(recordValue(fields, "P", 4));
                appendPad(pads,
                    { .NetNumber = netNumber,
                        .NetName = netName,
                        .Component = "VIA",
                        .PackageDescription = "VIA",
                        .HoleSize = stack ? stack->holeSize : std::int16_t { 0 },
                        .Plated = "P",
                        .X = x,
                        .Y = y,
                        .FeatureShape = stack ? stack->shape : std::int16_t { 0 },
                        .FeatureSizeX = stack ? stack->sizeX : 0.0,
                        .FeatureSizeY = stack ? stack->sizeY : 0.0 });
                continue;
            }
            // The reference splits at its first dot. For example, "U1.A.2" gives component U1 and
            // pin A.2.
            const std::string_view reference = recordValue(fields, "R", 4);
            const auto dot = reference.find('.');
            if (dot == std::string_view::npos)
                throw CadFileRefused(
                    "The pin reference \"" + std::string(reference) + "\" has no \".\".", number);
            const std::string_view component = reference.substr(0, dot);
            const HyperlynxPadstack* stack = padstackOf(recordValue(fields, "P", 5));
            // Only a pad whose padstack has no hole takes its device's surface layer. Pads with a
            // hole, or with no known padstack, get access 0.
            LayerCode access = 0;
            if (stack && stack->holeSize <= 0) {
                const auto device = tables.deviceLayers.find(fixedName(component, kLayerNameWidth));
                access = device == tables.deviceLayers.end() ? LayerCode { 0 } : device->second;
            }
            appendPad(pads,
                { .NetNumber = netNumber,
                    .NetName = netName,
                    .Component = component,
                    .Pin = reference.substr(dot + 1),
                    .HoleSize = stack ? stack->holeSize : std::int16_t { 0 },
                    .Plated = "P",
                    .Access = access,
                    .X = x,
                    .Y = y,
                    .FeatureShape = stack ? stack->shape : std::int16_t { 0 },
                    .FeatureSizeX = stack ? stack->sizeX : 0.0,
                    .FeatureSizeY = stack ? stack->sizeY : 0.0 });
        }
    }

    // Runs a pass; a refusal or an overflow names the line being read.
    template <class Pass> void atLine(const Tables& tables, Pass&& pass)
    {
        try {
            pass();
        } catch (const OverflowError&) {
            // Overflow errors thrown while the pass runs become refusals naming the current line.
            throw CadFileRefused("A number is too large for its field.", tables.line);
        } catch (const CadFileRefused& refused) {
            // A refusal that already names a line passes through unchanged. One without a line,
            // such as the negative-size refusal from IP_Hyperlynx_ReadPadstack, is raised again
            // naming the line being read.
            if (refused.line() != 0)
                throw;
            throw CadFileRefused(refused.what(), tables.line);
        }
    }

    // The layer codes raised to the highest layer a pad or segment uses, and the stackup as the
    // layer list: "<number> <name of 20 characters>".
    void buildLayerList(CadBoardData& board, const Tables& tables)
    {
        // Starting at 2 keeps the bottom code at least "02". Pad access layers and track layers
        // can only raise it.
        LayerCode highest = 2;
        for (const PadRecord& pad : board.PadTable)
            highest = std::max(highest, pad.Access);
        for (std::int32_t t = 0; t < board.Tracks.count(); ++t)
            highest = std::max(highest, board.Tracks.TrackLayer[static_cast<std::size_t>(t)]);
        board.LayerCodeThrough = "00";
        board.LayerCodeTop = "01";
        // Only the value 2 is written with two digits. Any other highest layer is written by
        // std::to_string, so 4 gives "4" and 12 gives "12".
        board.LayerCodeBottom = highest == 2 ? "02" : std::to_string(highest);
        board.LayerList.clear();
        for (const auto& [name, number] : tables.layers) {
            std::string item = std::to_string(number) + ' ' + std::string(name);
            // Names are already at most 20 characters, so this only pads them with blanks. For
            // example, layer 3 named TOP becomes "3 TOP" followed by 17 blanks, 22 characters in
            // all.
            item.resize(std::to_string(number).size() + 1 + kLayerNameWidth, ' ');
            board.LayerList.push_back(std::move(item));
        }
        // IP_Hyperlynx_ReadPasses refuses a file with no stackup layers before this is called, so
        // front() has an element. The display layer is the first stackup layer.
        board.DisplayLayer = tables.layers.front().second;
    }

} // namespace

std::vector<std::string_view> IP_Hyperlynx_Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    IP_Hyperlynx_Fields(line, fields);
    return fields;
}

// Fields are split at blanks and tabs outside double quotes, and the quotes stay in the field. For
// example, R="U 1.1") is one field.
void IP_Hyperlynx_Fields(std::string_view line, std::vector<std::string_view>& fields)
{
    fields.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        const std::size_t start = i;
        bool quoted = false;
        for (; i < line.size(); ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            else if (!quoted && (line[i] == ' ' || line[i] == '\t'))
                break;
        }
        // Reaching TokenTable::kMaxFields fields before adding another refuses the line. The
        // refusal carries no line number, so atLine supplies one.
        if (fields.size() == static_cast<std::size_t>(TokenTable::kMaxFields))
            throw CadFileRefused("A line holds more than 500 fields.");
        fields.push_back(line.substr(start, i - start));
    }
}

// The value is the text after the field's first "=", or the whole field if it has none. A quoted
// value gives what lies inside the quotes. Otherwise the value is cut at its first ")". For
// example, "Y=2.5)" gives 2.5 and R="U 1.1") gives U 1.1.
std::string_view IP_Hyperlynx_KeyedValue(std::string_view field)
{
    const auto eq = field.find('=');
    std::string_view value = eq == std::string_view::npos ? field : field.substr(eq + 1);
    if (!value.empty() && value.front() == '"') {
        const auto close = value.find('"', 1);
        return value.substr(1, close == std::string_view::npos ? value.size() - 1 : close - 1);
    }
    return value.substr(0, std::min(value.find(')'), value.size()));
}

HyperlynxPadstack IP_Hyperlynx_ReadPadstack(
    std::string_view line, std::string_view shapeLine, double factor)
{
    HyperlynxPadstack padstack;
    // The name is cut to 40 characters before the blanks and quotes are removed.
    std::string_view rest = line.substr(line.find('=') + 1);
    const auto comma = rest.find(',');
    padstack.name = trimmed(unquoted(
        trimmed(fixedName(rest.substr(0, std::min(comma, rest.size())), kPadstackNameWidth))));
    // The hole size is the value after the first comma, scaled to thou. Without a comma the hole
    // size is left as it was.
    if (comma != std::string_view::npos)
        padstack.holeSize = toInt16(Val(rest.substr(comma + 1)) * factor);
    TokenTable shape;
    shape.split(shapeLine, ',', true);
    // The sizes are scaled to thou, but the rotation in the next field is taken unscaled.
    padstack.sizeX = toInt16(Val(shape.field(3)) * factor);
    padstack.sizeY = toInt16(Val(shape.field(4)) * factor);
    const std::int16_t rotation = toInt16(Val(shape.field(5)));
    // Equal sizes give shape code 1. Unequal sizes give shape code 6, and a rotation of 90 or 270
    // swaps them. For example, 0.06 by 0.03 inch rotated 90 gives 30 by 60 thou.
    if (padstack.sizeX == padstack.sizeY) {
        padstack.shape = 1;
    } else {
        padstack.shape = 6;
        if (rotation == 90 || rotation == 270)
            std::swap(padstack.sizeX, padstack.sizeY);
    }
    // This is checked after scaling, so a negative size from the file refuses the padstack.
    if (padstack.holeSize < 0 || padstack.sizeX < 0 || padstack.sizeY < 0)
        throw CadFileRefused("A padstack has a negative size.");
    return padstack;
}

void IP_Hyperlynx_ReadPasses(CadRead& read)
{
    // The board data is cleared before any line is read, so a read starts from empty tables.
    IP_IPCD356_ClearBoardData(read.board);
    const std::vector<TextLine> lines = splitLines(read.text());
    Tables tables;
    atLine(tables, [&] { readPass1(read, lines, tables); });
    // Positions cannot be scaled without a factor, so this check must come between the passes.
    if (tables.factor == 0)
        throw CadFileRefused(
            "The file has no units line ({UNITS=ENGLISH or {UNITS=METRIC), so no position can "
            "be read.");
    if (tables.layers.empty())
        throw CadFileRefused("The file has no stackup layers ((SIGNAL or (PLANE lines).");
    read.status("Loading Netlist : Placing Components, Vias and Routes...");
    atLine(tables, [&] { readPass2(read, lines, tables); });
    // Numbers for single-pin nets begin above every net number that pass 1 handed out.
    read.singlePinStart = tables.netCount + 1;
    // A missing "{END}" only adds a warning; the data read so far is kept.
    if (!tables.endRecord)
        read.warnings.push_back("The file has no end record ({END}): it may be incomplete.");
    // This runs after pass 2 because the layer codes come from the pads and tracks that pass
    // placed.
    buildLayerList(read.board, tables);
}

const CadTextReader& hyperlynxReader()
{
    // The reader is built once and shared. Its flag marks that the passes build the layer list
    // themselves, through buildLayerList.
    static const CadTextReader reader {
        {
            .dialogTitle = "Read HyperLynx File",
            .filter = "HyperLynx (*.hyp)|*.hyp",
            .failureText = kHyperlynxFailureText,
            .preparingText = "Loading Netlist : Preparing Data...",
            .singlePinText = "Loading Netlist : Assigning Single Pin Net Information...",
            .passesBuildLayerList = true,
        },
        IP_Hyperlynx_ReadPasses,
    };
    return reader;
}

bool IP_Hyperlynx_ReadHYP(ImportContext& context)
{
    // Opening, reading and reporting the file are done by IP_ReadCadFile with this reader.
    return IP_ReadCadFile(context, hyperlynxReader());
}

} // namespace ktv
