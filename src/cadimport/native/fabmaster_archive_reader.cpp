/*
 * Reads a FabMaster archive into the board in two scans of the text. The first scan fills
 * FabMasterTables from the PARTS, PAD_STACKS, NETS and PACKAGE sections: parts by number,
 * pad-stack sizes, net names, and the pad shape of each package pin. The second scan reads against
 * those finished tables. It turns each FABXYDATA line into a pad and each LAYERS route into track
 * segments, then moves the bottom layer past any inner layers. Every section is read through
 * SectionLines, which stops at :EOSECTION, and each record is parsed inside native::readLine with
 * the number of its first line.
 */
#include "cadimport/native/fabmaster_archive_reader.h"

#include "cadimport/native/native_support.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/splitters.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <vector>

namespace ktv
{

namespace
{

    // Widths given to native::storedText for part components, package names and net names.
    // packagePadKey and findPackagePad both use kPackageWidth, so the keys they build agree.
    constexpr std::size_t kComponentWidth = 20;
    constexpr std::size_t kPackageWidth = 40;
    constexpr std::size_t kNetNameWidth = 50;

    bool contains(std::string_view text, std::string_view part)
    {
        return text.find(part) != std::string_view::npos;
    }

    bool isEndLine(std::string_view line)
    {
        return native::beginsWithKeyword(line, ":EOSECTION");
    }

    // The lines of one section after its header, up to its end line. A file that ends before the
    // end line is refused at the header.
    class SectionLines
    {
    public:
        // Takes the reader's line number as it stands, which is that of the header line just read,
        // so a missing end line is reported there.
        SectionLines(LineReader& lines, std::string_view name)
            : lines_(lines)
            , name_(name)
            , header_(lines.lineNumber())
        {
        }
        // The next line of the section that is not blank, without its trailing blanks; nothing at
        // the end line, which is then taken.
        std::optional<std::string_view> next()
        {
            const auto line = lines_.nextNonBlank();
            // The text ending before :EOSECTION refuses the whole file, with the header's line
            // number rather than the current one.
            if (!line)
                throw CadFileRefused(
                    "The section " + std::string(name_) + " has no end line (:EOSECTION).",
                    header_);
            if (isEndLine(*line))
                return std::nullopt;
            // Blanks at the end of a line are no part of a record.
            return trimRight(*line);
        }
        std::size_t lineNumber() const { return lines_.lineNumber(); }

    private:
        LineReader& lines_;
        std::string_view name_;
        std::size_t header_;
    };

    // The text between the quote at `open` and the next quote; a missing closing quote refuses
    // the file.
    std::string_view quotedAt(std::string_view text, std::size_t open, const char* what)
    {
        // Example: in the text a"bc" with open 1, close is 4 and the result is the two characters
        // bc. Two quotes side by side give an empty view.
        const std::size_t close = text.find('"', open + 1);
        if (close == std::string_view::npos)
            throw CadFileRefused(std::string(what) + " has an opening quote and no closing one.");
        return text.substr(open + 1, close - open - 1);
    }

    // The position of the n-th quote (from 1), npos when there are fewer.
    std::size_t nthQuote(std::string_view text, int n)
    {
        std::size_t at = std::string_view::npos;
        // Each search starts one past the quote found before, and an n of 0 or less returns npos.
        // Example: in "a" "b", n = 3 finds the quote before b.
        for (int i = 0; i < n; ++i) {
            at = text.find('"', at == std::string_view::npos ? 0 : at + 1);
            if (at == std::string_view::npos)
                break;
        }
        return at;
    }

    // The number after the first `marker` of the field; 0 when the field has none.
    double numberAfter(std::string_view field, std::string_view marker)
    {
        const std::size_t at = field.find(marker);
        return at == std::string_view::npos ? 0.0 : Val(field.substr(at + marker.size()));
    }

    // A number written after one or two opening parentheses: "((12" and "(12" give 12.
    double numberAfterParentheses(std::string_view field)
    {
        // Anything other than "((" skips exactly one character, whatever it is. The min keeps an
        // empty field from being cut past its end.
        return Val(
            field.substr(std::min<std::size_t>(field.starts_with("((") ? 2 : 1, field.size())));
    }

    // ---- Pass A

    // Counts the ")" of a record outside quoted texts, line by line as it grows.
    struct ParenthesisCount {
        int closing = 0;
        // Kept across add calls, so a quoted text that runs over a line break still hides its
        // parentheses on the next line.
        bool quoted = false;
        void add(std::string_view text)
        {
            for (const char c : text) {
                if (c == '"')
                    quoted = !quoted;
                else if (c == ')' && !quoted)
                    ++closing;
            }
        }
    };

    void readPart(std::string_view record, FabMasterTables& tables)
    {
        FabMasterPart part;
        // The part number follows the first character of the record.
        part.PartNumber = toInt32(Val(record.substr(std::min<std::size_t>(1, record.size()))));
        // Quotes pair up in order, so the 1st quote opens the component name and the 7th opens the
        // fourth quoted text, the package name.
        if (const std::size_t q1 = nthQuote(record, 1); q1 != std::string_view::npos)
            part.Component
                = native::storedText(quotedAt(record, q1, "The part record"), kComponentWidth);
        if (const std::size_t q7 = nthQuote(record, 7); q7 != std::string_view::npos)
            part.Package
                = native::storedText(quotedAt(record, q7, "The part record"), kPackageWidth);
        // Rotation comes from marker text anywhere in the record: 2700[ gives 270, otherwise 900[
        // gives 90, otherwise 0.
        part.Rotation = contains(record, "2700[") ? 270 : contains(record, "900[") ? 90 : 0;
        // try_emplace keeps the first record of a part number, and later records with the same
        // number are dropped.
        tables.Parts.try_emplace(part.PartNumber, std::move(part));
    }

    void readParts(SectionLines& section, FabMasterTables& tables)
    {
        if (!section.next())
            return; // the line after the header is no record
        std::string record;
        // Each record starts on a line of its own. Its line number is taken before the join and is
        // the one reported if the record fails.
        while (const auto first = section.next()) {
            const std::size_t line = section.lineNumber();
            record.assign(*first);
            ParenthesisCount count;
            count.add(*first);
            // A record runs over lines, joined as they stand, until its fifth ")".
            while (count.closing < 5) {
                const auto more = section.next();
                // Here the end line has already been taken, so the section cannot go on; unlike a
                // route, a cut-off part record refuses the file.
                if (!more)
                    throw CadFileRefused("The section PARTS ends inside a part record.", line);
                record += *more;
                count.add(*more);
            }
            native::readLine(line, [&] { readPart(record, tables); });
        }
    }

    void readPadStacks(SectionLines& section, FabMasterTables& tables, FieldViews& fields)
    {
        while (const auto line = section.next()) {
            native::readLine(section.lineNumber(), [&] {
                fields.splitAtBlanks(*line);
                // Fields pair up from field 1: an odd field holding a "(" lists pad-stack numbers,
                // and the even field after it gives their size. Odd fields without "(" are passed
                // over together with their partners.
                for (int k = 1; k <= fields.fieldCount(); k += 2) {
                    const std::string_view stack = fields.field(k);
                    if (!contains(stack, "("))
                        continue;
                    // One size serves all the numbers of the field. try_emplace keeps the first
                    // size a pad-stack number gets, so a number listed again later keeps its
                    // earlier size.
                    const std::int16_t size = toInt16(Val(fields.field(k + 1)));
                    // Every "(" from the last to the first opens a pad-stack number.
                    for (std::size_t i = stack.size(); i-- > 0;)
                        if (stack[i] == '(')
                            tables.PadStackSizes.try_emplace(
                                toInt32(Val(stack.substr(i + 1))), size);
                }
            });
        }
    }

    void readNets(SectionLines& section, FabMasterTables& tables, FieldViews& fields)
    {
        std::string joined;
        while (const auto line = section.next()) {
            native::readLine(section.lineNumber(), [&] {
                fields.splitAtBlanks(*line);
                joined.clear();
                // Fields from the second on are joined with no blanks between them, so the net
                // number and the quoted name are searched in one text.
                for (int k = 2; k <= fields.fieldCount(); ++k)
                    joined += fields.field(k);
                const std::size_t quote = joined.find('"');
                // A line with no quote holds no net name and is skipped without being counted.
                if (quote == std::string::npos)
                    return;
                const std::int32_t number = toInt32(Val(std::string_view(joined).substr(0, quote)));
                const std::string_view name = quotedAt(joined, quote, "The net name");
                tables.NetNames.try_emplace(number, native::storedText(name, kNetNameWidth));
                // Counted even when the number was already in the table and its name was not
                // stored; this count sets where single-pin net numbers start.
                ++tables.NetEntries;
            });
        }
    }

    // Pad sizes of a track pad: a horizontal one is dx + w by w, a vertical one w by dy + w.
    FabMasterPackagePad trackPad(double width, double x1, double y1, double x2, double y2)
    {
        // All values go through toInt16 before the differences are taken. Example: width 10 from
        // (0,0) to (40,0) gives 50 by 10, from (0,0) to (0,30) gives 10 by 40, and a slanted track
        // keeps dx by dy.
        const std::int32_t w = toInt16(width);
        const std::int32_t dx = std::abs(toInt16(x1) - toInt16(x2));
        const std::int32_t dy = std::abs(toInt16(y1) - toInt16(y2));
        std::int32_t sizeX = dx, sizeY = dy;
        // A dx of 0 marks a vertical pad; a pad of zero length also lands here and comes out w by
        // w.
        if (dx == 0) {
            sizeX = w;
            sizeY = dy + w;
        }
        // A dy of 0 with a non-zero dx marks a horizontal pad, so the width is added along X.
        if (sizeY == 0) {
            sizeY = w;
            sizeX += w;
        }
        // Track pads are stored with feature shape 6, the shape that readPlacement turns with the
        // part.
        return { 6, toInt16(sizeX), toInt16(sizeY) };
    }

    void readPackages(SectionLines& section, FabMasterTables& tables, FieldViews& fields)
    {
        std::string package;
        while (const auto line = section.next()) {
            native::readLine(section.lineNumber(), [&] {
                fields.splitAtBlanks(*line);
                // A line that opens with a quoted name starts a new package, and this line, like
                // the ones after it, is then read as a pin of that package.
                if (line->starts_with("((\"") || line->starts_with("(\"")) {
                    const std::string_view name
                        = quotedAt(*line, line->find('"'), "The package line");
                    // The name ends in its four-character file ending (".pkg").
                    if (name.size() < 4)
                        throw CadFileRefused("The package name is shorter than its ending.");
                    package.assign(
                        native::storedText(name.substr(0, name.size() - 4), kPackageWidth));
                }
                // The current package holds until the next package line. Pins read before any
                // package line are keyed under an empty name.
                const std::int32_t pin = toInt32(numberAfterParentheses(fields.field(1)));
                const auto add = [&](const FabMasterPackagePad& pad) {
                    // The first pad read for a package and pin is kept, and a later shape for the
                    // same key is ignored.
                    tables.PackagePads.try_emplace(
                        FabMasterTables::packagePadKey(package, pin), pad);
                };
                const int n = fields.fieldCount();
                const std::string_view f2 = fields.field(2);
                // Four fields with 0(( in the third make a round pad (shape 1) sized from the pad
                // stack numbered in field 2, or 0 when that number is unknown. The tables fill in
                // file order, so PAD_STACKS must come before PACKAGE for the size to be found.
                if (n == 4 && contains(fields.field(3), "0((")) {
                    const auto it = tables.PadStackSizes.find(toInt32(Val(f2)));
                    add({ 1, it == tables.PadStackSizes.end() ? std::int16_t(0) : it->second, 0 });
                }
                // A block is the rectangle between two corners: the first X follows the "]" of
                // field 2, then Y, X and Y are in fields 3 to 5. Its sizes are the absolute
                // differences.
                if (n == 5 && contains(f2, "((BLOCK")) {
                    const std::size_t bracket = f2.find(']');
                    if (bracket == std::string_view::npos)
                        throw CadFileRefused("The block pad has no \"]\" before its corner.");
                    const std::int32_t x1 = toInt16(Val(f2.substr(bracket + 1)));
                    const std::int32_t y1 = toInt16(Val(fields.field(3)));
                    const std::int32_t x2 = toInt16(Val(fields.field(4)));
                    const std::int32_t y2 = toInt16(Val(fields.field(5)));
                    add({ 6, toInt16(std::abs(x1 - x2)), toInt16(std::abs(y1 - y2)) });
                }
                // Fields here have the form "Y(X". Field 3 holds the width and, after "((", the
                // first X; field 4 holds the first Y and, after "(", the second X; field 5 holds
                // the second Y.
                if (n == 5 && contains(f2, "((TRACK"))
                    add(trackPad(Val(fields.field(3)), numberAfter(fields.field(3), "(("),
                        Val(fields.field(4)), numberAfter(fields.field(4), "("),
                        Val(fields.field(5))));
                // With six fields the second X sits after the "(" of field 5 and the second Y is
                // in field 6, while field 4 gives only the first Y.
                if (n == 6 && contains(f2, "((TRACK"))
                    add(trackPad(Val(fields.field(3)), numberAfter(fields.field(3), "(("),
                        Val(fields.field(4)), numberAfter(fields.field(5), "("),
                        Val(fields.field(6))));
            });
        }
    }

    // ---- Pass B

    void readPlacement(SectionLines& section, const FabMasterTables& tables, FieldViews& fields,
        GrowableTable<PadRecord>& pads)
    {
        // Numbers the test points of the read from 1, counting top and bottom ones together.
        int testPoint = 1;
        std::string testPointName;
        // The net and part of the record before: the pins of a part, and mostly of a net, follow
        // one another.
        std::int32_t lastNet = 0;
        // A view into tables.NetNames, which is not changed during this pass, so the cached view
        // stays valid from line to line.
        std::string_view lastNetName;
        bool netFound = false;
        std::int32_t lastPartNumber = 0;
        const FabMasterPart* lastPart = nullptr;
        // Used for a part number that PARTS did not list, so such pins take the component and
        // package of a default FabMasterPart.
        const FabMasterPart none;
        while (const auto line = section.next()) {
            native::readLine(section.lineNumber(), [&] {
                fields.splitAtBlanks(*line);
                // Fields: 1 is "(" and X, 2 is Y, 3 the net number, 4 the part number (0 for
                // none), 5 the pin name, and 6 a four-letter type such as TPIN or DVIA.
                const std::string_view type = fields.field(6);
                if (!fields.field(1).starts_with("(") || type.size() != 4)
                    return;
                const bool pin = native::isKeyword(type.substr(1), "PIN");
                if (!pin && !native::isKeyword(type.substr(1), "VIA"))
                    return;
                LayerCode access = 0;
                // The first letter of the type gives the access: T is 1, B is 2 and D is 0. Any
                // other letter drops the line.
                if (native::isKeyword(type.substr(0, 1), "T"))
                    access = 1;
                else if (native::isKeyword(type.substr(0, 1), "B"))
                    access = 2;
                else if (!native::isKeyword(type.substr(0, 1), "D"))
                    return;

                const std::int32_t net = toInt32(Val(fields.field(3)));
                const std::int32_t partNumber = toInt32(Val(fields.field(4)));
                const std::string_view pinName = fields.field(5);
                // The net table is searched only when the net number differs from the line before,
                // and an unknown net gets an empty name.
                if (!netFound || net != lastNet) {
                    const auto name = tables.NetNames.find(net);
                    lastNetName
                        = name == tables.NetNames.end() ? std::string_view {} : name->second;
                    lastNet = net;
                    netFound = true;
                }
                const std::string_view netName = lastNetName;

                PadFields pad { .NetNumber = net,
                    .NetName = netName,
                    .Pin = pinName,
                    .Plated = "P",
                    .Access = access,
                    .X = Val(fields.field(1).substr(1)),
                    .Y = Val(fields.field(2)) };
                if (partNumber != 0) {
                    if (!lastPart || partNumber != lastPartNumber) {
                        const auto part = tables.Parts.find(partNumber);
                        lastPart = part == tables.Parts.end() ? &none : &part->second;
                        lastPartNumber = partNumber;
                    }
                    const FabMasterPart& p = *lastPart;
                    pad.Component = p.Component;
                    pad.PackageDescription = p.Package;
                    // Part pins default to shape 2, 15 by 15, when their package has no pad for
                    // the pin.
                    pad.FeatureShape = 2;
                    pad.FeatureSizeX = 15;
                    pad.FeatureSizeY = 15;
                    if (const FabMasterPackagePad* shape
                        = tables.findPackagePad(p.Package, toInt32(Val(pinName)))) {
                        pad.FeatureShape = shape->FeatureShape;
                        pad.FeatureSizeX = shape->SizeX;
                        pad.FeatureSizeY = shape->SizeY;
                        // Only rectangles (shape 6) turn with the part: at 90 or 270 degrees their
                        // X and Y sizes swap.
                        if (shape->FeatureShape == 6 && (p.Rotation == 90 || p.Rotation == 270))
                            std::swap(pad.FeatureSizeX, pad.FeatureSizeY);
                    }
                    appendPad(pads, pad);
                    return;
                }
                // Vias and test points: round, 15 across.
                pad.FeatureShape = 1;
                pad.FeatureSizeX = 15;
                if (pin) {
                    // A pin that names no part belongs to none.
                } else if (access == 0) {
                    pad.Component = "VIA";
                    pad.PackageDescription = "VIA";
                } else {
                    testPointName
                        = (access == 1 ? "VORLO_TTP" : "VORLO_BTP") + std::to_string(testPoint++);
                    pad.Component = testPointName;
                    pad.PackageDescription = netName;
                }
                appendPad(pads, pad);
            });
        }
    }

    // The state of the route reading, kept from one record to the next.
    struct RouteState {
        // The net, layer and width of the track being read. A net of 0 makes its points add no
        // segments.
        std::int32_t net = 0;
        std::int16_t layer = 0;
        std::int16_t width = 0;
        std::int32_t lastX = 0; // X of the last point read
        std::int32_t endX = 0; // the last point of the last track
        std::int32_t endY = 0;
        // Set by a record naming TRACK and cleared by one naming POLY, BLOCK or LINE. While it is
        // set, records of bare points continue the track.
        bool trackOn = false;
        // The points of the record being read: cleared for a new track, seeded with the end point
        // for a continuation.
        std::vector<std::pair<std::int32_t, std::int32_t>> points;
    };

    std::int16_t trackWidth(std::string_view field)
    {
        const std::int16_t width = toInt16(Val(field));
        // A width above 300 is replaced by 7.
        return width > 300 ? std::int16_t(7) : width;
    }

    // The points of fields s to the last but one: X after "((" or "(" of field i (else the X read
    // last), Y from field i + 1. Consecutive points make segments of the current net.
    void readPoints(RouteState& s, const FieldViews& fields, int first, TrackSegmentArrays& tracks)
    {
        // Each field i is read as "Y(X": its Y belongs to the point before, and its X to the next
        // point, whose Y is in field i + 1. Example: fields 10((0, 5(20, 30) read from field 3
        // give the points (0,5) and (20,30).
        for (int i = first; i < fields.fieldCount(); ++i) {
            const std::string_view f = fields.field(i);
            if (const std::size_t two = f.find("(("); two != std::string_view::npos)
                s.lastX = toInt32(Val(f.substr(two + 2)));
            else if (const std::size_t one = f.find('('); one != std::string_view::npos)
                s.lastX = toInt32(Val(f.substr(one + 1)));
            s.points.emplace_back(s.lastX, toInt32(Val(fields.field(i + 1))));
        }
        // With no net the points are kept, but neither segments nor the end point are recorded.
        if (s.net == 0)
            return;
        // Each point is joined to the next, so n points make n - 1 segments, all with the state's
        // net, layer and width.
        for (std::size_t k = 1; k < s.points.size(); ++k) {
            IP_Eagle_AddTrackSegment(tracks, s.net, s.points[k - 1].first, s.points[k - 1].second,
                s.points[k].first, s.points[k].second, s.layer, s.width, 0);
        }
        if (!s.points.empty()) {
            s.endX = s.points.back().first;
            s.endY = s.points.back().second;
        }
    }

    void readRoute(
        std::string_view record, RouteState& s, FieldViews& fields, TrackSegmentArrays& tracks)
    {
        fields.splitAtBlanks(record);
        // A record whose field 2 names ((TRACK starts a track of a new net and layer. The net
        // follows the parentheses of field 1, the layer is the number that opens field 2, and the
        // width comes from field 3.
        if (contains(fields.field(2), "((TRACK")) {
            s.net = toInt32(numberAfterParentheses(fields.field(1)));
            s.layer = toInt16(Val(fields.field(2)));
            s.width = trackWidth(fields.field(3));
            s.points.clear();
            readPoints(s, fields, 3, tracks);
        }
        // A record whose first field names (TRACK starts another track of the same net and layer,
        // with its own width in field 2.
        if (contains(fields.field(1), "(TRACK")) {
            s.width = trackWidth(fields.field(2));
            s.points.clear();
            readPoints(s, fields, 2, tracks);
        }
        // trackOn is judged on the record past its first character, while the continuation test
        // below searches the whole record.
        const std::string_view rest = record.substr(std::min<std::size_t>(1, record.size()));
        if (contains(rest, "TRACK"))
            s.trackOn = true;
        if (contains(rest, "POLY") || contains(rest, "BLOCK") || contains(rest, "LINE"))
            s.trackOn = false;
        static constexpr std::string_view kShapes[]
            = { "POLY", "BLOCK", "ROUND", "TEXT", "CIRCLE", "LINE", "TRACK" };
        // A record naming no shape word holds bare points. It continues the open track only while
        // trackOn holds and a net of 1 or more is set.
        if (std::none_of(std::begin(kShapes), std::end(kShapes),
                [&](std::string_view word) { return contains(record, word); })
            && s.trackOn && s.net >= 1) {
            // More points of the track before, from its last point on.
            s.points.assign(1, { s.endX, s.endY });
            readPoints(s, fields, 1, tracks);
        }
    }

    void readRoutes(SectionLines& section, FieldViews& fields, TrackSegmentArrays& tracks)
    {
        RouteState state;
        std::string record;
        // Set when the end line arrives inside a record. That record is still read, and the
        // section ends with it.
        bool sectionEnded = false;
        while (!sectionEnded) {
            const auto first = section.next();
            if (!first)
                break;
            const std::size_t line = section.lineNumber();
            record.assign(*first);
            std::string_view last = *first;
            // A record takes in lines until one ends with ")" (trailing blanks aside) or begins
            // with ":".
            while (!trimRight(last).ends_with(')') && !last.starts_with(':')) {
                const auto more = section.next();
                if (!more) {
                    sectionEnded = true;
                    break;
                }
                // Joined lines get one blank between them, except after a "(" or before a ")", so
                // the fields split as if the record were written on one line.
                if (!record.ends_with('(') && !more->starts_with(')'))
                    record += ' ';
                record += *more;
                last = *more;
            }
            native::readLine(line, [&] { readRoute(record, state, fields, tracks); });
        }
    }

} // namespace

// The key is the stored package name, a NUL, then the pin in decimal. The NUL keeps package AB
// with pin 12 apart from package AB1 with pin 2.
std::string FabMasterTables::packagePadKey(std::string_view package, std::int32_t pin)
{
    std::string key(native::storedText(package, kPackageWidth));
    key += '\0';
    key += std::to_string(pin);
    return key;
}

const FabMasterPackagePad* FabMasterTables::findPackagePad(
    std::string_view package, std::int32_t pin) const
{
    // The key is made on the stack: a look-up for every pin makes no string.
    const std::string_view name = native::storedText(package, kPackageWidth);
    // Room for a name of kPackageWidth characters, the NUL and the eleven characters of the
    // longest int32 (-2147483648). The bytes must match packagePadKey exactly for the look-up to
    // hit.
    char key[kPackageWidth + 16];
    std::copy(name.begin(), name.end(), key);
    key[name.size()] = '\0';
    char* const end = std::to_chars(key + name.size() + 1, key + sizeof key, pin).ptr;
    const auto it = PackagePads.find(std::string_view(key, static_cast<std::size_t>(end - key)));
    return it == PackagePads.end() ? nullptr : &it->second;
}

void IP_FabMaster_ReadArchiveTables(CadRead& read, FabMasterTables& tables)
{
    FieldViews fields;
    // One scan over all lines: a header opens its section, whose reader consumes it up to
    // :EOSECTION, and lines outside the four sections are passed over.
    LineReader lines(read.text());
    while (const auto line = lines.next()) {
        if (native::beginsWithKeyword(*line, ":SECTION PARTS 1")) {
            read.status("Loading Netlist : Reading Component Lookup...");
            SectionLines section(lines, "PARTS");
            readParts(section, tables);
        } else if (native::beginsWithKeyword(*line, ":SECTION PAD_STACKS 1")) {
            read.status("Loading Netlist : Reading Pad Stacks...");
            SectionLines section(lines, "PAD_STACKS");
            readPadStacks(section, tables, fields);
        } else if (native::beginsWithKeyword(*line, ":SECTION NETS 1")) {
            read.status("Loading Netlist : Reading Net Names...");
            SectionLines section(lines, "NETS");
            readNets(section, tables, fields);
        } else if (native::beginsWithKeyword(*line, ":SECTION PACKAGE 1")) {
            read.status("Loading Netlist : Reading Pad Shapes...");
            SectionLines section(lines, "PACKAGE");
            readPackages(section, tables, fields);
        }
    }
}

void IP_FabMaster_ReadArchivePlacement(CadRead& read, const FabMasterTables& tables)
{
    read.status("Loading Netlist : Placing Components and Vias...");
    FieldViews fields;
    LineReader lines(read.text());
    CadBoardData& board = read.board;
    // A second scan from the start of the text, in which only FABXYDATA and LAYERS are read,
    // against the finished tables.
    while (const auto line = lines.next()) {
        if (native::beginsWithKeyword(*line, ":SECTION FABXYDATA 1")) {
            SectionLines section(lines, "FABXYDATA");
            readPlacement(section, tables, fields, board.PadTable);
        } else if (native::beginsWithKeyword(*line, ":SECTION LAYERS 1")) {
            read.status("Loading Netlist : Adding Route Information...");
            SectionLines section(lines, "LAYERS");
            readRoutes(section, fields, board.Tracks);
        }
    }

    // With inner layers the bottom side becomes the layer after the highest one.
    std::int16_t highest = 2;
    // Example: tracks on layers 1 to 4 give highest 4, so bottom pads (access 2) and layer-2
    // tracks move to 5. With only layers 1 and 2, nothing moves.
    for (std::int32_t i = 0; i < board.Tracks.count(); ++i)
        highest = std::max(highest, board.Tracks.TrackLayer[static_cast<std::size_t>(i)]);
    if (highest > 2) {
        const std::int16_t bottom = toInt16(highest + 1.0);
        for (PadRecord& pad : board.PadTable.records())
            if (pad.Access == 2)
                pad.Access = bottom;
        for (std::int32_t i = 0; i < board.Tracks.count(); ++i)
            if (board.Tracks.TrackLayer[static_cast<std::size_t>(i)] == 2)
                board.Tracks.TrackLayer[static_cast<std::size_t>(i)] = bottom;
    }
}

void IP_FabMaster_ReadArchivePasses(CadRead& read)
{
    // The board is cleared first, and the tables live only for this read, so nothing carries over
    // from an earlier file.
    IP_IPCD356_ClearBoardData(read.board);
    FabMasterTables tables;
    IP_FabMaster_ReadArchiveTables(read, tables);
    IP_FabMaster_ReadArchivePlacement(read, tables);
    // Single-pin nets are numbered from one past the count of named lines in NETS.
    read.singlePinStart = tables.NetEntries + 1;
}

const CadTextReader& fabmasterArchiveReader()
{
    // Built on the first call and returned by reference on every later call.
    static const CadTextReader reader {
        {
            .dialogTitle = "Read FabMaster Archive File",
            .filter = "Archive File (*.far)|*.far",
            .failureText = kFabMasterArchiveFailureText,
            .preparingText = "Loading Netlist : Preparing Data...",
            .singlePinText = "Loading Netlist : Assigning Single Pin Net Information...",
            .layerListText = "",
        },
        IP_FabMaster_ReadArchivePasses,
    };
    return reader;
}

bool IP_FabMaster_ReadArchive(ImportContext& context)
{
    // Returns what IP_ReadCadFile gives for the FabMaster reader description.
    return IP_ReadCadFile(context, fabmasterArchiveReader());
}

} // namespace ktv
