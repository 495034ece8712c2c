#include "cadimport/native/unidat_reader.h"

#include "cadimport/common/field_numbers.h"
#include "cadimport/common/named_layers.h"
#include "cadimport/common/view_map.h"
#include "cadimport/native/native_support.h"
#include "cadimport/neutral/plain_decimal.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/memory_advice.h"
#include "platform/compat/splitters.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ktv
{

namespace
{

    constexpr int kUnidatMaxFields = 400;

    // The sections read after the header, each in a pass of its own.
    enum class Section { Components, Pins, PadShapes, Vias, Traces };

    struct UnidatComponent {
        std::string_view Name, Package, Side, Mount;
    };
    struct UnidatPin {
        // The shape of field 7, else of field 10 (a field of "NONE" gives none), else of field
        // 13; the rotation of field 8, else of field 11.
        std::string_view Component, Pin, Net, X, Y, Shape, Rotation, Hole;
        std::int32_t NetNumber = 0;
    };
    struct UnidatVia {
        std::string_view Net, X, Y, FirstLayer, LastLayer, Shape7, Shape10, Hole;
    };
    struct UnidatPadShape {
        std::int16_t ShapeCode = 0;
        double SizeX = 0;
        double SizeY = 0;
    };

    // The factor from the file's unit to thou.
    double unitFactor(std::string_view units)
    {
        if (units == "MM")
            return 39.3700787;
        if (units == "UM")
            return 0.039370078;
        if (units == "INCH")
            return 1000;
        return 1;
    }

    // A field that must hold a whole number of 16 bits (a side, a rotation, a layer).
    std::int16_t int16Field(std::string_view field)
    {
        const auto value = wholeNumber(field);
        if (!value)
            throw CadFileRefused(
                "\"" + std::string(field) + "\" is not a number where the file must give one.");
        return toInt16(*value);
    }

    // The shape name of a pin: the first of the names given and not "NONE", else the last.
    std::string_view pinShape(
        std::string_view first, std::string_view second, std::string_view last)
    {
        for (const std::string_view name : { first, second })
            if (!name.empty() && name != "NONE")
                return name;
        return last;
    }

    // The text without the characters `c`.
    std::string without(std::string_view text, char c)
    {
        std::string out;
        out.reserve(text.size());
        for (const char ch : text)
            if (ch != c)
                out += ch;
        return out;
    }

    // The value of the text without the characters `c`; mostly a number with a bracket before
    // or after it, which is passed over without a copy.
    double valueWithout(std::string_view text, char c)
    {
        std::string_view inner = text;
        if (inner.starts_with(c))
            inner.remove_prefix(1);
        if (inner.ends_with(c))
            inner.remove_suffix(1);
        return inner.find(c) == std::string_view::npos ? fieldValue(inner) : Val(without(text, c));
    }

    // The large tables of a read lie on huge pages and are kept for the tables of the next read
    // when given back, as the board's own tables are.
    template <class T> using HugeTable = std::vector<T, HugePageAllocator<T>>;

    class UnidatRead
    {
    public:
        explicit UnidatRead(CadRead& read)
            : read_(read)
        {
        }

        void run()
        {
            IP_IPCD356_ClearBoardData(read_.board);
            read_.status("1/10 - Preparing File...");
            read_.status("2/10 - Reading File Header...");
            readHeader();
            factor_ = unitFactor(units_);
            panel_ = Val(boardCount_) > 0;
            if (version_ != "2.1.2")
                throw CadFileRefused("The file is of UniDAT version \"" + version_
                    + "\"; only version 2.1.2 is read.");

            read_.status("3/10 - Reading Components...");
            scan(Section::Components, [this] {
                const std::string_view name = field(1);
                if (line_.find('|') != std::string_view::npos && !name.empty()
                    && !wholeNumber(name))
                    roomFor(components_).push_back({ name, field(6), field(10), field(15) });
            });
            read_.status("4/10 - Reading Component Pins...");
            scan(Section::Pins, [this] {
                if (!field(1).empty())
                    roomFor(pins_).push_back({ field(1), field(2), field(4), field(5), field(6),
                        pinShape(field(7), field(10), field(13)),
                        !field(8).empty() ? field(8) : field(11), field(15), pinNet(field(4)) });
            });
            read_.status("5/10 - Reading Nets...");
            read_.status("6/10 - Reading Shapes...");
            readShapes();
            read_.status("7/10 - Reading Vias...");
            scan(Section::Vias, [this] {
                if (!field(1).empty())
                    roomFor(vias_).push_back(
                        { field(2), field(3), field(4), field(5), field(6), field(7), field(10),
                            field(15).empty() ? std::string_view("0") : field(15) });
            });
            read_.status("8/10 - Reading Traces...");
            readTraces();
            read_.status("9/10 - Building Layers...");
            IP_FillNamedLayerList(read_.board, layers_, " - ");
            read_.board.LayerCodeTop = topLayer_;
            read_.board.LayerCodeBottom = bottomLayer_;
            read_.status("10/10 - Loading KTV Data...");
            read_.board.PadTable.reserve(static_cast<std::int32_t>(
                std::min<std::size_t>(pins_.size() + vias_.size(), kCadPadLimit)));
            loadComponentPads();
            loadVias();
        }

    private:
        std::string_view field(int k) const { return fields_.field(k); }
        // Field 1 when it is one character, else 0.
        char letter() const { return field(1).size() == 1 ? field(1).front() : '\0'; }

        // Splits at "|", "=" and ",", or (words) at "=", blank and ",".
        // Blanks at the end of a line belong to no field.
        void split(std::string_view line, bool words)
        {
            line = trimRight(line);
            line_ = line;
            try {
                fields_.splitQuoted(line, words ? "= ," : "|=,", true, kUnidatMaxFields);
            } catch (const SubscriptError&) {
                throw CadFileRefused("The line holds more than 400 fields.");
            }
        }

        // Runs `read` over the lines, a refusal naming the line it stopped at.
        template <class Read> void overLines(native::TextLines& lines, Read&& read)
        {
            native::readLineAt([&lines] { return lines.lineNumber(); }, std::forward<Read>(read));
        }

        void readHeader()
        {
            native::TextLines lines(read_.text());
            overLines(lines, [&] {
                bool open = false, inLayers = false;
                std::string_view line;
                while (lines.nextNonBlank(line)) {
                    split(line, false);
                    if (!open) {
                        if (field(1) != "%%%INFO")
                            continue;
                        open = true;
                        if (!lines.nextNonBlank(line))
                            return;
                        split(line, false);
                    }
                    const std::string key = native::upperCase(field(1));
                    if (inLayers) {
                        if (key == "%ENDLAYERS")
                            return;
                        if (key == "LAYER" && native::upperCase(field(2)) != "INSULATION")
                            layers_.push_back({ toInt16(static_cast<double>(layers_.size() + 1)),
                                std::string(field(2)) });
                        continue;
                    }
                    if (key == "%LAYERS")
                        inLayers = true;
                    else if (key == "UNIDAT_VERSION")
                        version_ = field(2);
                    else if (key == "UNITS")
                        units_ = field(2);
                    else if (key == "NR_OF_PCBOARDS" || key == "NUMBER_OF_PCBOARDS")
                        boardCount_ = field(2);
                    else if (key == "TOP_LAYER")
                        topLayer_ = field(2);
                    else if (key == "BOTTOM_LAYER")
                        bottomLayer_ = field(2);
                }
            });
        }

        bool begins(Section section) const
        {
            switch (section) {
            case Section::Components:
                return field(1) == "%%COMPONENTS";
            case Section::Pins:
                return field(1) == "%%COMPONENT_PINS";
            case Section::PadShapes:
                return line_.find("%%PADS") != std::string_view::npos;
            case Section::Vias:
                return field(1) == "%%VIAS";
            case Section::Traces:
                return field(1) == "%%TRACKS";
            }
            return false;
        }

        bool ends(Section section) const
        {
            switch (section) {
            case Section::Components:
                return field(1) == "%%COMPONENT_PINS" || field(1) == "%%OTHER_DRILLINGS";
            case Section::Pins:
                return field(1) == "%%COMPONENT_BONDS" || field(1) == "%%COMPONENT_TOEPRINTS";
            case Section::PadShapes:
                return line_.find("%%PACKAGES") != std::string_view::npos;
            case Section::Vias:
                return native::isKeyword(field(1), "%%TRACKS");
            case Section::Traces:
                return native::isKeyword(field(1), "%%CONDUCTIONS");
            }
            return false;
        }

        // True when the line is the panel or board marker `marker`, as the pass looks for it.
        bool marks(Section section, std::string_view marker) const
        {
            switch (section) {
            case Section::Components:
            case Section::Pins:
                return field(1).find(marker) != std::string_view::npos;
            case Section::PadShapes:
            case Section::Vias:
                return line_.find(marker) != std::string_view::npos;
            case Section::Traces:
                return field(1) == marker;
            }
            return false;
        }

        // The next line of the pass, split as its section is; in the traces a polyline continued
        // with a backslash is joined to the lines after it. Before its section (`open` false) a
        // pass looks only for the section's start and the panel and board markers, which all hold
        // "%%": a line without them is left unsplit, with no fields.
        bool next(native::TextLines& lines, Section section, bool open = true)
        {
            const auto take = [&](std::string_view text, bool words) {
                // A line that may hold more fields than a line can is split all the same, so
                // that it refuses the file in every pass.
                if (!open && text.find("%%") == std::string_view::npos
                    && (text.size() < kUnidatMaxFields - 1
                        || std::count_if(text.begin(), text.end(),
                               [](char c) { return c == '|' || c == '=' || c == ',' || c == ' '; })
                            < kUnidatMaxFields - 1))
                    text = {};
                split(text, words);
            };
            // Blank lines belong to no section; blanks at the end of a line to no field.
            std::string_view read;
            if (!lines.nextNonBlank(read))
                return false;
            const std::string_view line = trimRight(read);
            const bool words = section == Section::PadShapes || section == Section::Traces;
            if (section == Section::Traces && line.starts_with('L')
                && line.find('\\') + 1 == line.size()) {
                // Every backslash goes; the joined text never holds one, so only what is
                // appended needs looking at.
                joined_ = without(line, '\\');
                std::string_view more;
                while (lines.nextNonBlank(more)) {
                    joined_ += without(trimRight(more), '\\');
                    if (more.find('\\') == std::string_view::npos)
                        break;
                }
                take(joined_, words);
                return true;
            }
            take(line, words);
            return true;
        }

        // One section pass: `handle` for every line inside the section. While `inEntry()` holds,
        // the line belongs to an entry and does not end the section. Of a panel, the panel's
        // section and the first board's are read.
        template <class Handle, class InEntry>
        void scan(Section section, Handle&& handle, InEntry&& inEntry)
        {
            native::TextLines lines(read_.text());
            overLines(lines, [&] {
                bool open = false, panelPassed = false, boardPassed = false;
                const auto note = [&] {
                    panelPassed = panelPassed || marks(section, "%%%PANEL");
                    boardPassed = boardPassed || marks(section, "%%%PCBOARD");
                };
                // Before its section a pass passes over every line that can neither start it
                // nor mark a panel or board nor refuse the file nor, in the traces, be joined
                // to the lines after it.
                const auto advance = [&] {
                    if (!open)
                        skipToMarker(lines);
                    return next(lines, section, open);
                };
                // Only a panel's markers change where a pass stops.
                while (advance()) {
                    if (panel_)
                        note();
                    if (!open) {
                        if (!begins(section))
                            continue;
                        open = true;
                        roomAhead_ = linesToMarker(lines);
                        if (!next(lines, section))
                            return;
                        if (panel_)
                            note();
                    }
                    if (!inEntry() && ends(section)) {
                        if (panel_ && panelPassed) {
                            open = false;
                            panelPassed = false;
                            continue;
                        }
                        if (!panel_ || boardPassed)
                            return;
                        continue;
                    }
                    handle();
                }
            });
        }
        // Where a line starts and how many lines are before it.
        struct LinePlace {
            std::size_t position = 0;
            std::size_t linesBefore = 0;
        };

        // True when the line (without its blanks at the end) is continued on the next lines in
        // the traces.
        static bool continued(std::string_view line)
        {
            return line.starts_with('L') && line.find('\\') + 1 == line.size();
        }

        // True when the line (without its blanks at the end) is one that a pass before its
        // section must look at: it holds "%%", is long enough to hold more fields than a line may
        // or is continued on the next lines.
        static bool marker(std::string_view line)
        {
            const std::string_view text = trimRight(line);
            return text.find("%%") != std::string_view::npos || text.size() >= kUnidatMaxFields - 1
                || continued(text);
        }

        // The places of such lines, found once for every pass. The text is searched sixteen bytes
        // at a time for line ends, "%" and backslashes: only a line holding one of those or a long
        // line is looked at closely. Lines are counted as the passes count them.
        void findMarkers()
        {
            const std::string_view text = read_.text();
            const char* const p = text.data();
            const std::size_t n = text.size();
            std::size_t lineStart = 0, lines = 0;
            bool notable = false; // the line holds "%" or a backslash
            const auto endLine = [&](std::size_t end) {
                if ((notable || end - lineStart >= kUnidatMaxFields - 1)
                    && marker(text.substr(lineStart, end - lineStart)))
                    markers_.push_back({ lineStart, lines });
                ++lines;
                lineStart = end + 1;
                notable = false;
            };
            const auto at = [&](std::size_t i) {
                const char c = p[i];
                if (c == '%' || c == '\\')
                    notable = true;
                else if (c == '\n' && i == lineStart && i > 0 && p[i - 1] == '\r')
                    lineStart = i + 1; // the LF of a CR LF
                else
                    endLine(i);
            };
            std::size_t i = 0;
#if defined(__SSE2__)
            const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'),
                          percent = _mm_set1_epi8('%'), backslash = _mm_set1_epi8('\\');
            for (; i + 16 <= n; i += 16) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                auto mask = static_cast<unsigned>(_mm_movemask_epi8(
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)),
                        _mm_or_si128(
                            _mm_cmpeq_epi8(block, percent), _mm_cmpeq_epi8(block, backslash)))));
                for (; mask != 0; mask &= mask - 1)
                    at(i + static_cast<std::size_t>(std::countr_zero(mask)));
            }
#endif
            for (; i < n; ++i)
                if (p[i] == '\n' || p[i] == '\r' || p[i] == '%' || p[i] == '\\')
                    at(i);
            if (lineStart < n)
                endLine(n);
            markers_.push_back({ n, lines });
        }

        // The first such line at or after `position`.
        const LinePlace& markerFrom(std::size_t position)
        {
            if (markers_.empty())
                findMarkers();
            return *std::lower_bound(markers_.begin(), markers_.end(), position,
                [](const LinePlace& m, std::size_t at) { return m.position < at; });
        }

        // Moves `lines` on to the next such line.
        void skipToMarker(native::TextLines& lines)
        {
            const LinePlace& found = markerFrom(lines.position());
            lines.seek(found.position, found.linesBefore);
        }

        // How many lines there are after `lines` before the next such line: the most entries a
        // section can have before it may end.
        std::size_t linesToMarker(const native::TextLines& lines)
        {
            const std::size_t before = markerFrom(lines.position()).linesBefore;
            const std::size_t read = lines.lineNumber();
            return before > read ? before - read : 0;
        }

        // The table, with room for the entries of the section up to its next marker (so that it
        // is not copied to grow), or twice its size if it is full past it.
        template <class Table> Table& roomFor(Table& table)
        {
            if (table.size() == table.capacity())
                table.reserve(
                    table.size() + std::max({ roomAhead_, table.size(), std::size_t(1) }));
            return table;
        }

        template <class Handle> void scan(Section section, Handle&& handle)
        {
            scan(section, std::forward<Handle>(handle), [] { return false; });
        }

        // The number of the net of the pin read next: each net is numbered by its first pin.
        // Pins of one net that follow one another look it up once.
        std::int32_t pinNet(std::string_view net)
        {
            if (net.empty())
                return 0;
            if (net != lastNet_) {
                lastNet_ = net;
                const auto found = nets_.find(net);
                lastNumber_ = found != nets_.end()
                    ? found->second
                    : nets_
                          .try_emplace(
                              netNames_.keep(net), toInt32(static_cast<double>(pins_.size()) + 1))
                          .first->second;
            }
            return lastNumber_;
        }
        std::int32_t netNumber(std::string_view name) const
        {
            const auto net = nets_.find(name);
            return net == nets_.end() || name.empty() ? 0 : net->second;
        }

        void readShapes()
        {
            std::int32_t awaiting = -1; // the shape whose first line is still to come
            scan(
                Section::PadShapes,
                [&] {
                    if (awaiting < 0) {
                        if (line_.find("PAD=") == std::string_view::npos)
                            return;
                        awaiting = static_cast<std::int32_t>(shapes_.size());
                        shapes_.push_back({});
                        shapeIndex_.try_emplace(field(2), awaiting);
                        return;
                    }
                    UnidatPadShape& shape = shapes_[static_cast<std::size_t>(awaiting)];
                    if (field(1) == "%ENDGRAFITEM") {
                        awaiting = -1;
                    } else if (field(1) == "L") {
                        shape.ShapeCode = 6;
                        outlineSize(shape);
                        awaiting = -1;
                    } else if (field(1) == "C") {
                        shape.ShapeCode = 1;
                        shape.SizeX = Val(field(4));
                        awaiting = -1;
                    }
                },
                [&] { return awaiting >= 0; });
        }

        // Width and height of an outline: the sums of the largest magnitudes on either side.
        void outlineSize(UnidatPadShape& shape) const
        {
            bool any = false;
            double x = 0, minX = 0, maxX = 0, minY = 0, maxY = 0;
            for (int k = 2; k <= fields_.fieldCount() && !field(k).empty(); ++k) {
                const std::string_view f = field(k);
                if (f.find('(') != std::string_view::npos)
                    x = valueWithout(f, '(');
                if (f.find(')') == std::string_view::npos)
                    continue;
                const double y = valueWithout(f, ')');
                if (!any) {
                    minX = maxX = x;
                    minY = maxY = y;
                    any = true;
                }
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
            shape.SizeX = std::abs(minX) + std::abs(maxX);
            shape.SizeY = std::abs(minY) + std::abs(maxY);
        }

        UnidatPadShape padShape(std::string_view name) const
        {
            const auto shape = shapeIndex_.find(name);
            return shape == shapeIndex_.end() ? UnidatPadShape {}
                                              : shapes_[static_cast<std::size_t>(shape->second)];
        }

        std::int32_t thou32(double fileUnits) const
        {
            return toInt32(fileUnits * factor_);
        }

        void readTraces()
        {
            bool inItem = false;
            std::int32_t net = 0;
            std::int16_t layer = 0, width = 0;
            scan(
                Section::Traces,
                [&] {
                    if (!inItem) {
                        if (native::isKeyword(field(1), "NET")) {
                            inItem = true;
                            net = netNumber(field(2));
                        }
                        return;
                    }
                    if (native::isKeyword(field(1), "%ENDGRAFITEM"))
                        inItem = false;
                    else if (letter() == 'N')
                        layer = int16Field(field(2));
                    else if (letter() == 'W')
                        width = toInt16(fieldValue(field(2)) * factor_);
                    else if (letter() == 'L')
                        polyline(net, layer, width);
                },
                [&] { return inItem; });
        }

        void polyline(std::int32_t net, std::int16_t layer, std::int16_t width)
        {
            int k = 0;
            while (!field(k + 2).empty())
                ++k;
            const auto x = [&](int i) { return thou32(valueWithout(field(i), '(')); };
            const auto y = [&](int i) { return thou32(valueWithout(field(i), ')')); };
            for (int i = 2; i <= k - 2; i += 2)
                IP_Eagle_AddTrackSegment(
                    read_.board.Tracks, net, x(i), y(i + 1), x(i + 2), y(i + 3), layer, width, 0);
        }

        void loadComponentPads()
        {
            CadViewMap<std::size_t> byName;
            byName.reserve(components_.size());
            for (std::size_t i = 0; i < components_.size(); ++i)
                byName.try_emplace(components_[i].Name, i);
            // The pins of a component, and pins of one shape, mostly follow each other: the
            // look-ups of the pin before are kept for the next.
            const UnidatComponent* component = nullptr;
            std::string_view componentName, shapeName;
            bool throughHole = false;
            LayerCode access = 0;
            UnidatPadShape shape;
            // So are the texts of their rotation and hole.
            std::string_view rotationText, holeText;
            std::int16_t rotation = 0, holeSize = 0;
            for (std::size_t i = 0; i < pins_.size(); ++i) {
                const UnidatPin& pin = pins_[i];
                if (i == 0 || pin.Component != componentName) {
                    componentName = pin.Component;
                    const auto found = byName.find(pin.Component);
                    component = found == byName.end() ? nullptr : &components_[found->second];
                    const std::string_view mount
                        = component ? component->Mount : std::string_view {};
                    throughHole = mount == "THT" || mount == "TH";
                    access = component && !component->Side.empty() ? int16Field(component->Side)
                                                                   : LayerCode { 0 };
                }
                if (i == 0 || pin.Shape != shapeName) {
                    shapeName = pin.Shape;
                    shape = padShape(shapeName);
                }
                std::int16_t code = shape.ShapeCode;
                if (throughHole)
                    code = 1;
                if (i == 0 || pin.Rotation != rotationText) {
                    rotationText = pin.Rotation;
                    rotation
                        = !pin.Rotation.empty() ? int16Field(pin.Rotation) : std::int16_t { 0 };
                }
                if (i == 0 || pin.Hole != holeText) {
                    holeText = pin.Hole;
                    holeSize = toInt16(fieldValue(pin.Hole) * factor_);
                }
                double sizeX = shape.SizeX, sizeY = shape.SizeY;
                if ((rotation == 90 || rotation == 270) && code == 6) {
                    std::swap(sizeX, sizeY);
                } else if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270
                    && rotation != 360 && (code == 6 || code == 2)) {
                    code = 1;
                    sizeX = std::min(sizeX, sizeY);
                }
                appendPad(read_.board.PadTable,
                    { .NetNumber = pin.NetNumber,
                        .NetName = pin.Net,
                        .Component = pin.Component,
                        .Pin = pin.Pin,
                        .PackageDescription = component ? component->Package : std::string_view {},
                        .HoleSize = holeSize,
                        .Access = access,
                        .X = static_cast<double>(thou32(fieldValue(pin.X))),
                        .Y = static_cast<double>(thou32(fieldValue(pin.Y))),
                        .FeatureShape = code,
                        .FeatureSizeX = static_cast<double>(thou32(sizeX)),
                        .FeatureSizeY = static_cast<double>(thou32(sizeY)),
                        .FeatureRotation = rotation });
            }
        }

        void loadVias()
        {
            for (const UnidatVia& via : vias_) {
                const UnidatPadShape shape
                    = padShape(via.Shape7.empty() ? via.Shape10 : via.Shape7);
                LayerCode access = 0;
                if (via.FirstLayer == topLayer_ && via.LastLayer == bottomLayer_)
                    access = 0;
                else if (via.FirstLayer == "0" && via.LastLayer == "0")
                    access = int16Field(via.Shape7.empty() ? bottomLayer_ : topLayer_);
                appendPad(read_.board.PadTable,
                    { .NetNumber = netNumber(via.Net),
                        .NetName = via.Net,
                        .Component = "VIA",
                        .Pin = "1",
                        .PackageDescription = "VIA",
                        .HoleSize = toInt16(fieldValue(via.Hole) * factor_),
                        .Access = access,
                        .X = static_cast<double>(thou32(fieldValue(via.X))),
                        .Y = static_cast<double>(thou32(fieldValue(via.Y))),
                        .FeatureShape = shape.ShapeCode,
                        .FeatureSizeX = static_cast<double>(thou32(shape.SizeX)),
                        .FeatureSizeY = static_cast<double>(thou32(shape.SizeY)) });
            }
        }

        CadRead& read_;
        FieldViews fields_;
        std::string_view line_;
        std::string joined_;

        std::string version_, units_, boardCount_ = "0", topLayer_, bottomLayer_;
        double factor_ = 1;
        bool panel_ = false;
        std::vector<NamedLayer> layers_;
        HugeTable<UnidatComponent> components_;
        HugeTable<UnidatPin> pins_;
        std::vector<LinePlace> markers_;
        std::size_t roomAhead_ = 0; // lines from the opening of the section to its next marker
        CadViewMap<std::int32_t> nets_; // names kept in netNames_
        native::PackedNames netNames_;
        std::string_view lastNet_; // the net of the last pin with one, and its number
        std::int32_t lastNumber_ = 0;
        std::vector<UnidatPadShape> shapes_;
        CadViewMap<std::int32_t> shapeIndex_;
        HugeTable<UnidatVia> vias_;
    };

} // namespace

void IP_Unicad_ReadPasses(CadRead& read)
{
    UnidatRead(read).run();
}

const CadTextReader& unidatReader()
{
    static const CadTextReader reader {
        {
            .dialogTitle = "Read Unicad File",
            .filter = "Unicad File (*.uni)|*.uni",
            .failureText = kUnidatFailureText,
            .preparingText = "",
            .singlePinText = "",
            .layerListText = "",
            .passesBuildLayerList = true,
        },
        IP_Unicad_ReadPasses,
    };
    return reader;
}

bool IP_Unicad_ReadUniDAT(ImportContext& context)
{
    return IP_ReadCadFile(context, unidatReader());
}

} // namespace ktv
