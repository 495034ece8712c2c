// The section passes of the GenCAD reader: the splitter, the line store and one pass per section
// into the reader's tables.
#include "cadimport/neutral/gencad_tables.h"

#include "platform/compat/line_reader.h"
#include "platform/compat/memory_advice.h"
#include "platform/compat/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace ktv
{

namespace
{

    constexpr std::size_t kMaxLineLength = 32767;

    // Calls `store` with each field of the line. A field is one contiguous stretch of the line, its
    // quotes included, so it can be handed on as a view.
    template <class Store> void splitLine(std::string_view line, char separator, Store&& store)
    {
        if (line.size() > kMaxLineLength)
            throw OverflowError();
        constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
        std::size_t start = kNone;
        bool quoted = false;
        int count = 0;
        const auto storeField = [&](std::size_t end) {
            if (++count > kGenCadMaxFields)
                throw SubscriptError();
            store(line.substr(start, end - start));
            start = kNone;
        };
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == separator && !quoted) {
                if (start != kNone)
                    storeField(i);
                continue;
            }
            if (c == '"')
                quoted = !quoted;
            if (start == kNone)
                start = i;
        }
        if (start != kNone)
            storeField(line.size());
    }

    using Line = GenCadFields;

    // Splits a line into `fields` without emptying the entries past its last field.
    void splitInto(std::string_view text, GenCadFields& fields)
    {
        fields.count = 0;
        splitLine(text, ' ', [&](std::string_view field) {
            fields.tokens[static_cast<std::size_t>(++fields.count)] = field;
        });
    }

    constexpr std::array<std::string_view, 16> kMarkers = {
        "$HEADER",
        "$ENDHEADER",
        "$PADS",
        "$ENDPADS",
        "$PADSTACKS",
        "$ENDPADSTACKS",
        "$SHAPES",
        "$ENDSHAPES",
        "$COMPONENTS",
        "$ENDCOMPONENTS",
        "$SIGNALS",
        "$ENDSIGNALS",
        "$TRACKS",
        "$ENDTRACKS",
        "$ROUTES",
        "$ENDROUTES",
    };

    std::uint8_t markerNumber(std::string_view marker)
    {
        return static_cast<std::uint8_t>(
            std::find(kMarkers.begin(), kMarkers.end(), marker) - kMarkers.begin() + 1);
    }

    // Walks the lines of one pass; reading past the last line refuses the file.
    class LineCursor
    {
    public:
        LineCursor(const GenCadLines& lines, std::size_t first)
            : lines_(lines)
            , pos_(first)
        {
        }
        bool atEnd() const { return pos_ >= lines_.size(); }
        // The index of the next line, which is then behind the cursor.
        std::size_t take()
        {
            if (atEnd())
                throw CadFileRefused("The file ends inside a record.", lines_.size());
            last_ = pos_;
            return pos_++;
        }
        // The line number (from 1) of the line taken last.
        std::size_t lineNumber() const { return last_ + 1; }
        // The fields of line i; valid until the next call.
        const Line& split(std::size_t i)
        {
            splitInto(lines_.text(i), fields_);
            return fields_;
        }
        // The fields of the next line; valid until the next call.
        const Line& next() { return split(take()); }
        // The section marker of the next line (0: none); the cursor stays where it is.
        std::uint8_t peekMarker() const { return atEnd() ? 0 : lines_.marker(pos_); }
        // The fields of the next line, which stays before the cursor; valid until the next call.
        const Line& peek() { return split(pos_); }

    private:
        const GenCadLines& lines_;
        std::size_t pos_ = 0;
        std::size_t last_ = 0;
        GenCadFields fields_;
    };

    // One pass over the whole file for one section. The line after the start marker is always taken
    // as the section's first line; the first end marker ends the pass, also one met before the
    // start marker. `handle` gets each line of the section and returns false when it has ended the
    // section itself.
    template <class Handle>
    void scanSection(const GenCadLines& lines, std::string_view startMarker,
        std::string_view endMarker, Handle&& handle)
    {
        const std::uint8_t start = markerNumber(startMarker);
        const std::uint8_t end = markerNumber(endMarker);
        // Nothing before the start marker is handled: the pass begins there, unless an end marker
        // comes first or there is no start marker.
        const std::size_t first = lines.firstLineOf(start);
        if (first == lines.size() || lines.firstLineOf(end) < first)
            return;
        LineCursor cursor(lines, first);
        bool entered = false;
        while (!cursor.atEnd()) {
            std::size_t i = cursor.take();
            if (lines.marker(i) == start) {
                i = cursor.take();
                entered = true;
            }
            if (lines.marker(i) == end)
                return;
            if (!entered)
                continue;
            // A record the reader cannot take refuses the file at the line it stopped at.
            try {
                if (!handle(cursor.split(i), cursor))
                    return;
            } catch (const OverflowError&) {
                throw CadFileRefused("A number is too large for its field.", cursor.lineNumber());
            } catch (const CadFileRefused& refused) {
                if (refused.line() > 0)
                    throw;
                throw CadFileRefused(refused.what(), cursor.lineNumber());
            }
        }
        // A file cut short: what the section would have held after this point is lost.
        throw CadFileRefused("The " + std::string(startMarker) + " section that starts here has no "
                + std::string(endMarker) + " line.",
            first + 1);
    }

    // Refuses a record of fewer fields than it needs.
    void need(const Line& line, int fields)
    {
        if (line.count < fields)
            throw CadFileRefused("The " + std::string(line.keyword()) + " record has fewer than "
                + std::to_string(fields) + " fields.");
    }

    // A position in file units that a job file can hold once converted to thou.
    double position(std::string_view field, double factor)
    {
        const double v = Val(field);
        if (!std::isfinite(v) || std::abs(v * factor) > std::numeric_limits<std::int32_t>::max())
            throw CadFileRefused("The position is beyond the coordinates a job file can hold.");
        return v;
    }

    // A size in file units: finite and not negative.
    double size(std::string_view field)
    {
        const double v = Val(field);
        if (!std::isfinite(v) || v < 0)
            throw CadFileRefused("A size is negative or not a number.");
        return v;
    }

    // A drill or width in file units that the 16-bit field of a job file can hold.
    double smallValue(std::string_view field, double factor)
    {
        const double v = Val(field);
        if (!std::isfinite(v) || std::abs(v * factor) > std::numeric_limits<std::int16_t>::max())
            throw CadFileRefused("A drill or width is too large for a job file.");
        return v;
    }

    // The number of lines from a section's start marker to its end marker or the end of the file:
    // room for its records. Room that stays unused is never written, so it takes no memory.
    std::size_t sectionLength(
        const GenCadLines& lines, std::string_view startMarker, std::string_view endMarker)
    {
        const std::size_t first = lines.firstLineOf(markerNumber(startMarker));
        const std::size_t end = lines.firstLineOf(markerNumber(endMarker));
        return first < end ? end - first : 0;
    }

    std::int16_t number16(std::string_view field)
    {
        return toInt16(Val(field));
    }
    GenCadText asWritten(std::string_view field)
    {
        return field;
    }

    bool equalsUpperCase(std::string_view field, std::string_view keyword)
    {
        return field.size() == keyword.size()
            && std::equal(field.begin(), field.end(), keyword.begin(), [](char a, char b) {
                   return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
               });
    }

    // Fields 2 to 5 of a LINE or ARC row; `factor` checks them as board positions.
    GenCadSegment segmentOf(const Line& line, double factor)
    {
        need(line, 5);
        return { position(line.field(2), factor), position(line.field(3), factor),
            position(line.field(4), factor), position(line.field(5), factor) };
    }

    // The rows that draw a pad's geometry.
    bool isGeometryRow(std::string_view keyword)
    {
        return keyword == "CIRCLE" || keyword == "RECTANGLE" || keyword == "LINE"
            || keyword == "ARC";
    }

    void addPadDefinition(
        GenCadTables& tables, GenCadText name, std::int16_t shape, double sizeX, double sizeY)
    {
        tables.Pads.push_back({ name, shape, sizeX, sizeY });
    }

} // namespace

void IP_GenCad_SplitFields(std::string_view line, char separator, GenCadFields& fields)
{
    fields.tokens.fill({});
    fields.count = 0;
    splitLine(line, separator, [&](std::string_view field) {
        fields.tokens[static_cast<std::size_t>(++fields.count)] = field;
    });
}

std::string IP_GenCad_StripQuotes(std::string_view text)
{
    if (text.find('"') == std::string_view::npos)
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    for (const char c : text)
        if (c != '"')
            result.push_back(c);
    return result;
}

std::uint8_t GenCadLines::markerOf(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos || text[first] != '$')
        return 0;
    std::string_view keyword;
    splitLine(text, ' ', [&](std::string_view field) {
        if (keyword.empty())
            keyword = field;
    });
    const std::uint8_t marker = markerNumber(keyword);
    return marker > kMarkers.size() ? 0 : marker;
}

GenCadLines::GenCadLines(std::string_view text)
{
    // Room for lines of eight characters on average; room that stays unused is never written, so
    // it takes no memory.
    lines_.reserve(text.size() / 8 + 1);
    markers_.reserve(text.size() / 8 + 1);
    LineReader reader(text);
    // A line of more fields than allowed is longer than this: shorter lines need no count.
    constexpr std::size_t kShortLine = 2 * kGenCadMaxFields;
    while (const auto line = reader.next()) {
        lines_.push_back(*line);
        // Checks the length and the number of fields; a marker line is split again for its keyword.
        try {
            if (line->size() > kShortLine)
                splitLine(*line, ' ', [](std::string_view) {});
            markers_.push_back(markerOf(*line));
        } catch (const OverflowError&) {
            throw CadFileRefused("The line is longer than 32767 characters.", lines_.size());
        } catch (const SubscriptError&) {
            throw CadFileRefused("The line holds more than 100 fields.", lines_.size());
        }
    }
    firstLines_.fill(lines_.size());
    for (std::size_t i = lines_.size(); i-- > 0;)
        firstLines_[markers_[i]] = i;
}

GenCadText GenCadTables::stripped(std::string_view field)
{
    const std::size_t quote = field.find('"');
    if (quote == std::string_view::npos)
        return field;
    // Mostly a name in quotes with none inside: the text between them, viewed where it stands.
    if (quote == 0 && field.size() >= 2 && field.back() == '"'
        && field.find('"', 1) == field.size() - 1)
        return field.substr(1, field.size() - 2);
    return strippedTexts.emplace_back(IP_GenCad_StripQuotes(field));
}

bool GenCadTables::sameRecords(const GenCadTables& o) const
{
    return UnitFactor == o.UnitFactor && Pads == o.Pads && Padstacks == o.Padstacks
        && ShapePins == o.ShapePins && Components == o.Components && Nodes == o.Nodes
        && Signals == o.Signals && Tracks == o.Tracks && RouteSegments == o.RouteSegments
        && Vias == o.Vias && LayerNames == o.LayerNames && Layers == o.Layers;
}

void IP_GenCad_ClearTables(GenCadTables& tables)
{
    // A file without a UNITS line is read in thou, like one with a unit of an unknown name.
    tables = GenCadTables {};
}

double IP_GenCad_UnitFactor(std::string_view unitName, std::int32_t count)
{
    const auto perCount = [&](double thouPerUnit) {
        if (count == 0)
            throw CadFileRefused("The unit count is 0.");
        return (1.0 / count) * thouPerUnit;
    };
    if (unitName == "INCH")
        return 1000;
    if (unitName == "THOU")
        return 1;
    if (unitName == "MM")
        return 39.37;
    if (unitName == "MM100")
        return 0.3937;
    if (unitName == "USER")
        return perCount(1000);
    if (unitName == "USERM")
        return perCount(393.7);
    if (unitName == "USERMM")
        return perCount(39.37);
    return 1;
}

void IP_GenCad_ReadHeader(const GenCadLines& lines, GenCadTables& tables)
{
    scanSection(lines, "$HEADER", "$ENDHEADER", [&](const Line& line, LineCursor&) {
        // The version of a GENCAD line is read and any version accepted.
        if (equalsUpperCase(line.keyword(), "UNITS"))
            tables.UnitFactor = IP_GenCad_UnitFactor(line.field(2), toInt32(Val(line.field(3))));
        return true;
    });
}

void GenCadExtents::point(double x, double y)
{
    if (empty_) {
        minX_ = maxX_ = x;
        minY_ = maxY_ = y;
        empty_ = false;
        return;
    }
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x);
    minY_ = std::min(minY_, y);
    maxY_ = std::max(maxY_, y);
}

void GenCadExtents::line(const GenCadSegment& s)
{
    point(s.X1, s.Y1);
    point(s.X2, s.Y2);
}

void GenCadExtents::arc(const GenCadSegment& s, double centreX, double centreY)
{
    const double radius = std::hypot(s.X1 - centreX, s.Y1 - centreY);
    if (s.X1 == s.X2 && s.Y1 == s.Y2) {
        circle(centreX, centreY, radius);
        return;
    }
    line(s);
    // The points of the circle at 0, 90, 180 and 270 degrees that the arc passes on its way
    // counter-clockwise from its start to its end.
    constexpr double kFullTurn = 2 * std::numbers::pi;
    const double start = std::atan2(s.Y1 - centreY, s.X1 - centreX);
    double sweep = std::atan2(s.Y2 - centreY, s.X2 - centreX) - start;
    if (sweep <= 0)
        sweep += kFullTurn;
    for (int quarter = 0; quarter < 4; ++quarter) {
        const double angle = quarter * std::numbers::pi / 2;
        double from = angle - start;
        while (from < 0)
            from += kFullTurn;
        if (from <= sweep)
            point(centreX + radius * std::cos(angle), centreY + radius * std::sin(angle));
    }
}

void GenCadExtents::circle(double centreX, double centreY, double radius)
{
    point(centreX - radius, centreY - radius);
    point(centreX + radius, centreY + radius);
}

void GenCadExtents::rectangle(double x, double y, double width, double height)
{
    point(x, y);
    point(x + width, y + height);
}

std::pair<double, double> GenCadExtents::size() const
{
    if (empty_)
        return { 0, 0 };
    return { maxX_ - minX_, maxY_ - minY_ };
}

std::pair<double, double> IP_GenCad_FingerSize(const GenCadSegment& side, const GenCadSegment& arc)
{
    if (side.X1 == side.X2)
        return { std::abs(arc.X1 - arc.X2), std::abs(side.Y1 - side.Y2) };
    if (side.Y1 == side.Y2)
        return { std::abs(side.X1 - side.X2), std::abs(arc.Y1 - arc.Y2) };
    return { 0, 0 };
}

void IP_GenCad_ReadPads(const GenCadLines& lines, GenCadTables& tables)
{
    constexpr std::int16_t kRound = 1;
    constexpr std::int16_t kRectangle = 6;
    const double factor = tables.UnitFactor;
    GenCadText name;
    GenCadText shape;
    GenCadExtents polygon;
    const auto completePolygon = [&] {
        const auto [sizeX, sizeY] = polygon.size();
        addPadDefinition(tables, name, kRectangle, sizeX, sizeY);
        polygon = GenCadExtents {};
    };

    // The next geometry row of a finger, past blank lines and lines of other keywords; a finger
    // whose rows the section or the file ends before is cut short.
    const auto nextFingerRow = [&](LineCursor& cursor, std::size_t fingerLine) -> const Line& {
        for (;;) {
            if (cursor.atEnd() || cursor.peekMarker() != 0 || cursor.peek().keyword() == "PAD")
                throw CadFileRefused("The PAD record of a FINGER pad ends before its four rows "
                                     "LINE, ARC, LINE and ARC.",
                    fingerLine);
            const Line& row = cursor.next();
            if (isGeometryRow(row.keyword()))
                return row;
        }
    };

    // One geometry row of the current pad.
    const auto geometry = [&](const Line& line, LineCursor& cursor) {
        const std::string_view keyword = line.keyword();
        if (shape == "FINGER") {
            // Two straight sides and two arcs, in either order; the size comes from the first side
            // and the first arc.
            if (keyword == "LINE" || keyword == "ARC") {
                const bool sideFirst = keyword == "LINE";
                const std::size_t fingerLine = cursor.lineNumber();
                const GenCadSegment first = segmentOf(line, factor);
                const GenCadSegment second = segmentOf(nextFingerRow(cursor, fingerLine), factor);
                nextFingerRow(cursor, fingerLine);
                nextFingerRow(cursor, fingerLine);
                const auto [sizeX, sizeY] = sideFirst ? IP_GenCad_FingerSize(first, second)
                                                      : IP_GenCad_FingerSize(second, first);
                addPadDefinition(tables, name, kRectangle, sizeX, sizeY);
            } else if (keyword == "RECTANGLE") {
                need(line, 5);
                addPadDefinition(
                    tables, name, kRectangle, size(line.field(4)), size(line.field(5)));
            }
        } else if (shape == "ROUND") {
            // A CIRCLE line: centre X, centre Y, radius. A round pad is as high as it is wide.
            need(line, 4);
            const double diameter = 2 * size(line.field(4));
            addPadDefinition(tables, name, kRound, diameter, diameter);
        } else if (shape == "RECTANGULAR") {
            need(line, 5);
            addPadDefinition(tables, name, kRectangle, size(line.field(4)), size(line.field(5)));
        } else if (shape == "LINE") {
            // 25 thou square whatever the geometry says.
            const double side = 25 / tables.UnitFactor;
            addPadDefinition(tables, name, kRectangle, side, side);
        } else if (shape == "POLYGON") {
            // The outline's extents, whatever rows draw it.
            if (keyword == "LINE") {
                polygon.line(segmentOf(line, factor));
            } else if (keyword == "ARC") {
                need(line, 7);
                polygon.arc(segmentOf(line, factor), position(line.field(6), factor),
                    position(line.field(7), factor));
            } else if (keyword == "CIRCLE") {
                need(line, 4);
                polygon.circle(position(line.field(2), factor), position(line.field(3), factor),
                    size(line.field(4)));
            } else if (keyword == "RECTANGLE") {
                need(line, 5);
                polygon.rectangle(position(line.field(2), factor), position(line.field(3), factor),
                    size(line.field(4)), size(line.field(5)));
            }
        }
        // Other pad shapes (ANNULAR, BULLET, HEXAGON, OCTAGON ...) get no definition.
    };

    // A pad is its PAD line and the geometry rows up to the next PAD line; blank lines and lines
    // of other keywords (attributes, what a writer adds) are no geometry and are passed over.
    scanSection(lines, "$PADS", "$ENDPADS", [&](const Line& line, LineCursor& cursor) {
        if (line.keyword() == "PAD") {
            if (shape == "POLYGON")
                completePolygon();
            name = tables.stripped(line.field(2));
            shape = tables.stripped(line.field(3));
        } else if (isGeometryRow(line.keyword())) {
            geometry(line, cursor);
        }
        return true;
    });
    // The section has ended at its end marker with a polygon pending.
    if (shape == "POLYGON")
        completePolygon();
}

void IP_GenCad_ReadPadstacks(const GenCadLines& lines, GenCadTables& tables)
{
    GenCadText padstack;
    double drill = 0;
    scanSection(lines, "$PADSTACKS", "$ENDPADSTACKS", [&](const Line& line, LineCursor&) {
        const std::string_view keyword = line.keyword();
        if (keyword == "PADSTACK") {
            need(line, 2);
            padstack = tables.stripped(line.field(2));
            drill = smallValue(line.field(3), tables.UnitFactor);
        } else if (keyword == "PAD") {
            need(line, 3);
            tables.Padstacks.push_back({ padstack, drill, tables.stripped(line.field(2)),
                asWritten(line.field(3)), number16(line.field(4)), asWritten(line.field(5)) });
        }
        return true;
    });
}

void IP_GenCad_ReadShapes(const GenCadLines& lines, GenCadTables& tables)
{
    GenCadText shape;
    scanSection(lines, "$SHAPES", "$ENDSHAPES", [&](const Line& line, LineCursor&) {
        const std::string_view keyword = line.keyword();
        if (keyword == "SHAPE") {
            shape = tables.stripped(line.field(2));
        } else if (keyword == "PIN") {
            need(line, 5);
            tables.ShapePins.push_back({ shape, tables.stripped(line.field(2)),
                tables.stripped(line.field(3)), position(line.field(4), tables.UnitFactor),
                position(line.field(5), tables.UnitFactor), tables.stripped(line.field(6)),
                number16(line.field(7)), asWritten(line.field(8)) });
        }
        return true;
    });
}

void IP_GenCad_ReadComponents(const GenCadLines& lines, GenCadTables& tables)
{
    // Every value carries over to the next component until a line of its keyword replaces it.
    GenCadComponent current;
    scanSection(lines, "$COMPONENTS", "$ENDCOMPONENTS", [&](const Line& line, LineCursor&) {
        const std::string_view keyword = line.keyword();
        if (keyword == "COMPONENT") {
            current.Name = tables.stripped(line.field(2));
        } else if (keyword == "DEVICE") {
            current.Device = tables.stripped(line.field(2));
        } else if (keyword == "PLACE") {
            need(line, 3);
            current.X = position(line.field(2), tables.UnitFactor);
            current.Y = position(line.field(3), tables.UnitFactor);
        } else if (keyword == "LAYER") {
            current.Layer = tables.stripped(line.field(2));
        } else if (keyword == "ROTATION") {
            current.Rotation = number16(line.field(2));
        } else if (keyword == "SHAPE") {
            current.Shape = tables.stripped(line.field(2));
            current.Mirror = asWritten(line.field(3));
            current.Flip = asWritten(line.field(4));
            tables.Components.push_back(current);
        }
        return true;
    });
}

void IP_GenCad_ReadSignals(const GenCadLines& lines, GenCadTables& tables)
{
    tables.Nodes.reserve(sectionLength(lines, "$SIGNALS", "$ENDSIGNALS"));
    GenCadText signal;
    scanSection(lines, "$SIGNALS", "$ENDSIGNALS", [&](const Line& line, LineCursor&) {
        const std::string_view keyword = line.keyword();
        if (keyword == "SIGNAL") {
            signal = tables.stripped(line.field(2));
            tables.Signals.push_back(
                { signal, static_cast<std::int32_t>(tables.Signals.size() + 1) });
        } else if (keyword == "NODE") {
            need(line, 3);
            tables.Nodes.push_back({ signal, tables.stripped(line.field(2)),
                tables.stripped(line.field(3)), static_cast<std::int32_t>(tables.Signals.size()) });
        }
        return true;
    });
}

void IP_GenCad_ReadTracks(const GenCadLines& lines, GenCadTables& tables)
{
    scanSection(lines, "$TRACKS", "$ENDTRACKS", [&](const Line& line, LineCursor&) {
        // The name keeps its quotes here, while a route's TRACK loses them.
        if (line.keyword() == "TRACK") {
            need(line, 3);
            tables.Tracks.push_back(
                { asWritten(line.field(2)), smallValue(line.field(3), tables.UnitFactor) });
        }
        return true;
    });
}

void IP_GenCad_ReadRoutes(const GenCadLines& lines, GenCadTables& tables)
{
    GenCadText net;
    GenCadText track;
    GenCadText layer;
    tables.RouteSegments.reserve(sectionLength(lines, "$ROUTES", "$ENDROUTES"));
    tables.Vias.reserve(sectionLength(lines, "$ROUTES", "$ENDROUTES"));
    scanSection(lines, "$ROUTES", "$ENDROUTES", [&](const Line& line, LineCursor&) {
        const std::string_view keyword = line.keyword();
        if (keyword == "ROUTE") {
            net = tables.stripped(line.field(2));
        } else if (keyword == "TRACK") {
            track = tables.stripped(line.field(2));
        } else if (keyword == "LAYER") {
            layer = tables.stripped(line.field(2));
        } else if (keyword == "LINE") {
            const GenCadSegment s = segmentOf(line, tables.UnitFactor);
            tables.RouteSegments.push_back({ net, track, layer, s.X1, s.Y1, s.X2, s.Y2 });
        } else if (keyword == "VIA") {
            need(line, 4);
            tables.Vias.push_back(
                { tables.stripped(line.field(2)), position(line.field(3), tables.UnitFactor),
                    position(line.field(4), tables.UnitFactor), asWritten(line.field(5)),
                    smallValue(line.field(6), tables.UnitFactor), asWritten(line.field(7)), net });
        }
        return true;
    });
}

} // namespace ktv
