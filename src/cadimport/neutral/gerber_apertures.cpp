/*
 * Builds, shows, edits and applies the aperture table, whose rows are fixed-column texts: D-code
 * in characters 1 to 4, shape in 8 to 16, size X in 19 to 23 and size Y in 27 to 31.
 * IP_Gerber_AperturesFromData gathers entries from the pads and then from the track segments.
 * IP_Gerber_ApertureRow and IP_Gerber_RowFromEditFields write rows, and IP_Gerber_EditFieldsOfRow
 * and IP_Gerber_ParseApertureRow read them back purely by position. IP_Gerber_ApplyApertureRows
 * parses every row before touching the board and then rewrites the matching pads and segments, so
 * both row writers must keep these exact column positions.
 */
#include "cadimport/neutral/gerber_apertures.h"

#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace ktv
{

namespace
{

    // Characters `from` (counted from 1) to `to` of a row; shorter where the row is.
    std::string_view columns(std::string_view row, std::size_t from, std::size_t to)
    {
        // A row shorter than `from` gives an empty column; otherwise substr clamps the length, so
        // columns(row, 19, 23) of a 20-character row gives characters 19 and 20.
        if (row.size() < from)
            return {};
        return row.substr(from - 1, to - from + 1);
    }

    // The last `width` characters of `width` zeros followed by `digits`.
    std::string zeroPadded(std::string_view digits, std::size_t width)
    {
        // Example: digits "40" with width 5 gives "0000040" cut to its last five, "00040"; digits
        // longer than the width lose their leading characters.
        const std::string padded = std::string(width, '0') + std::string(digits);
        return padded.substr(padded.size() - width);
    }

    // The inverse of IP_Gerber_ShapeName, exact and case-sensitive; 0 marks a name that is none of
    // the three.
    std::int16_t shapeOfName(std::string_view name)
    {
        if (name == "Round")
            return 1;
        if (name == "Square")
            return 2;
        if (name == "Rectangle")
            return 6;
        return 0;
    }

    // A size the row's column holds, rounded; nothing when it does not fit.
    std::optional<std::int16_t> columnSize(double size)
    {
        // The negated test also rejects NaN, whose comparisons are all false; 40.4 gives 40, while
        // 32768 or -1 gives nothing.
        const double rounded = roundHalfEven(size);
        if (!(rounded >= 0 && rounded <= kApertureSizeMax))
            return std::nullopt;
        return static_cast<std::int16_t>(rounded);
    }

    // Digits only (none at all reads as 0), at most `maxValue`.
    bool wholeNumberText(std::string_view text, std::int32_t maxValue)
    {
        // More than five characters is refused before summing, so the value never passes 99999 and
        // cannot overflow.
        if (text.size() > 5)
            return false;
        std::int32_t value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        return value <= maxValue;
    }

} // namespace

// The numbers are the pads' FeatureShape codes; any other code gives an empty name, which leaves
// the row's shape column blank.
std::string_view IP_Gerber_ShapeName(std::int16_t shape)
{
    switch (shape) {
    case 1:
        return "Round";
    case 2:
        return "Square";
    case 6:
        return "Rectangle";
    default:
        return {};
    }
}

std::vector<ApertureEntry> IP_Gerber_AperturesFromData(
    const GrowableTable<PadRecord>& pads, const TrackSegmentArrays& tracks, int* leftOut)
{
    std::vector<ApertureEntry> entries;
    std::unordered_set<std::int32_t> seen;
    std::unordered_set<std::int32_t> unfit;
    // The first pad or segment to use a code fixes its entry; pads are visited first, so a code
    // shared with tracks keeps the pad's shape and sizes. A code once rejected stays in `unfit`,
    // so a later fitting use of it is not added and it is counted only once.
    const auto add = [&](std::int32_t code, std::int16_t shape, double sizeX, double sizeY) {
        if (code == kNoAperture || seen.contains(code) || unfit.contains(code))
            return;
        const auto x = columnSize(sizeX);
        const auto y = columnSize(sizeY);
        // A negative code, one above 9999 or a size outside 0 to 32767 cannot be written into the
        // row's columns.
        if (code < 0 || code > kApertureDCodeMax || !x || !y) {
            unfit.insert(code);
            return;
        }
        seen.insert(code);
        entries.push_back({ code, shape, std::string(IP_Gerber_ShapeName(shape)), *x, *y });
    };
    for (const PadRecord& pad : pads)
        add(pad.PadCodeNumber, pad.FeatureShape, pad.FeatureSizeX, pad.FeatureSizeY);
    for (std::int32_t i = 0; i < tracks.count(); ++i)
        add(tracks.TrackType[i], 1, tracks.TrackWidth[i], 0);
    if (leftOut)
        *leftOut = static_cast<int>(unfit.size());
    return entries;
}

std::string IP_Gerber_ApertureRow(const ApertureEntry& entry)
{
    // Example: {10, 1, "Round", 40, 0} gives "0010   Round      00040   00000", the name padded to
    // ten characters in columns 8 to 17.
    std::string name = entry.ShapeName.substr(0, 10);
    name.resize(10, ' ');
    return zeroPadded(std::to_string(entry.DCode), 4) + "   " + name + " "
        + zeroPadded(std::to_string(entry.SizeX), 5) + "   "
        + zeroPadded(std::to_string(entry.SizeY), 5);
}

ApertureEditFields IP_Gerber_EditFieldsOfRow(std::string_view row)
{
    // The number columns go through Val and formatShortest, so the boxes get numbers rather than
    // the zero-padded column text; the shape column keeps its trailing blanks.
    return { formatShortest(Val(columns(row, 1, 4))), std::string(columns(row, 8, 16)),
        formatShortest(Val(columns(row, 19, 23))), formatShortest(Val(columns(row, 27, 31))) };
}

ApertureRowResult IP_Gerber_RowFromEditFields(const ApertureEditFields& fields)
{
    // Trimmed first so surrounding blanks do not fail the digit test. An empty D-code passes
    // wholeNumberText as 0 and is then refused by the D-code 0 check.
    const std::string dcode(trimBlanks(fields.DCode));
    const std::string sizeX(trimBlanks(fields.SizeX));
    const std::string sizeY(trimBlanks(fields.SizeY));
    // D-code 0 is no aperture: a row of it would never be applied.
    if (!wholeNumberText(dcode, kApertureDCodeMax) || Val(dcode) == kNoAperture)
        return { std::nullopt, "The D-code must be a whole number from 1 to 9999." };
    // The trimmed shape text must match Round, Square or Rectangle exactly as written. Empty size
    // fields pass the later checks as 0 and become "00000".
    if (shapeOfName(trimBlanks(fields.Shape)) == 0)
        return { std::nullopt, "The shape must be Round, Square or Rectangle." };
    if (!wholeNumberText(sizeX, kApertureSizeMax))
        return { std::nullopt, "Size X must be a whole number of thou from 0 to 32767." };
    if (!wholeNumberText(sizeY, kApertureSizeMax))
        return { std::nullopt, "Size Y must be a whole number of thou from 0 to 32767." };
    // The shape takes nine characters, columns 8 to 16, and two blanks follow so that size X
    // starts at column 19, as it does in IP_Gerber_ApertureRow.
    std::string shape = fields.Shape.substr(0, 9);
    shape.resize(9, ' ');
    return { zeroPadded(dcode, 4) + "   " + shape + "  " + zeroPadded(sizeX, 5) + "   "
            + zeroPadded(sizeY, 5),
        {} };
}

bool IP_Gerber_BoardHasDCodes(
    const GrowableTable<PadRecord>& pads, const TrackSegmentArrays& tracks)
{
    // Returns at the first pad or segment with a nonzero code, so a board with neither gives
    // false.
    for (const PadRecord& pad : pads)
        if (pad.PadCodeNumber != kNoAperture)
            return true;
    for (std::int32_t i = 0; i < tracks.count(); ++i)
        if (tracks.TrackType[static_cast<std::size_t>(i)] != kNoAperture)
            return true;
    return false;
}

ApertureEntry IP_Gerber_ParseApertureRow(std::string_view row)
{
    ApertureEntry entry;
    // Each field is read from its fixed columns. A shape name other than the three gives Shape 0,
    // which IP_Gerber_ApplyApertureRows takes as leaving the pads' shape alone.
    entry.DCode = toInt32(Val(columns(row, 1, 4)));
    entry.ShapeName = trimBlanks(columns(row, 8, 16));
    entry.Shape = shapeOfName(entry.ShapeName);
    entry.SizeX = toInt16(Val(columns(row, 19, 23)));
    entry.SizeY = toInt16(Val(columns(row, 27, 31)));
    return entry;
}

std::int32_t IP_Gerber_ApplyApertureRows(const std::vector<std::string>& rows,
    GrowableTable<PadRecord>& pads, TrackSegmentArrays& tracks)
{
    // Parsed first, so that a row that cannot be read changes nothing.
    std::unordered_map<std::int32_t, ApertureEntry> byCode;
    // insert_or_assign makes a later row of the same D-code replace an earlier one.
    for (const std::string& row : rows) {
        ApertureEntry entry = IP_Gerber_ParseApertureRow(row);
        if (entry.DCode != kNoAperture)
            byCode.insert_or_assign(entry.DCode, std::move(entry));
    }
    // With no usable rows, no pad or segment is visited and 0 is returned.
    if (byCode.empty())
        return 0;
    std::int32_t changed = 0;
    // records() gives the pads for writing; `changed` counts every matched pad and segment,
    // whether or not its values actually differ.
    for (PadRecord& pad : pads.records()) {
        const auto it = byCode.find(pad.PadCodeNumber);
        if (it == byCode.end())
            continue;
        if (it->second.Shape != 0)
            pad.FeatureShape = it->second.Shape;
        pad.FeatureSizeX = it->second.SizeX;
        pad.FeatureSizeY = it->second.SizeY;
        ++changed;
    }
    for (std::int32_t i = 0; i < tracks.count(); ++i) {
        const auto it = byCode.find(tracks.TrackType[i]);
        if (it == byCode.end())
            continue;
        // Only size X is used, as the width; a row's shape and size Y do not reach track segments.
        tracks.TrackWidth[i] = it->second.SizeX;
        ++changed;
    }
    return changed;
}

} // namespace ktv
