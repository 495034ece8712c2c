/*
 * Reads CADIF (*.paf) text into the board's pad table, tracks and named layer list in one pass
 * over its lines. CadifRead::run takes each line that is not blank and dispatches it by its first
 * field to a record handler; handlers that read on leave the line that ended them to be matched
 * against later keywords. Signals, pad shapes, pad codes, layers, packages and package terminals
 * go into tables that later records look up. Components place their alternative's terminals as
 * pads filed under a component and terminal key, a NET record sets the current net, and pin
 * references, vias and routes take that net. Copper records count as routes only when the caller
 * asks for copper as tracks; the menu entry without that flag asks the operator.
 */
#include "cadimport/native/cadif_reader.h"

#include "cadimport/common/named_layers.h"
#include "cadimport/native/native_support.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/splitters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ktv
{

namespace
{

    // File units (0.01 micrometre) to thou.
    constexpr double kCadifUnitFactor = 0.0003937;
    // Degrees to radians as the file's writer turns them.
    constexpr double kDegrees = 0.0174533;

    // The record keywords in the order a line is compared with them.
    enum Record {
        Signal,
        PadShape,
        PadCode,
        Layer,
        Package,
        PackAlt,
        PackAltTerm,
        Component,
        Net,
        CompPinRef,
        Via,
        Route,
        Copper,
        RecordCount
    };
    // Indexed by Record, so each keyword must keep its record's position; RecordCount sizes the
    // array and ends the search in dispatch.
    constexpr std::array<std::string_view, RecordCount> kRecordKeywords { "(SIGNAL", "(PADSHAPE",
        "(PADCODE", "(LAYER", "(PACKAGE", "(PACKALT", "(PACKALTTERM", "(COMPONENT", "(NET",
        "(COMPPINREF", "(VIA", "(ROUTE", "(COPPER" };

    // The number a field starts with. The closing brackets after it end it, as any other
    // character that is no part of a number does, and are passed over without a look.
    double value(std::string_view field)
    {
        // Example: a field 1250)) is read as 1250; a field with no bracket is read whole.
        return Val(field.substr(0, field.find(')')));
    }

    // The number in a field from its `from`-th character on (S12 from its 2nd character is 12).
    double numberFrom(std::string_view field, std::size_t from)
    {
        // `from` counts from 1. A field shorter than `from` characters gives 0 without a call of
        // Val.
        return field.size() >= from ? value(field.substr(from - 1)) : 0;
    }

    // True when `text` holds `word` (an upper-case ASCII word) in any case.
    bool holdsKeyword(std::string_view text, std::string_view word)
    {
        // Every start position is tried, so the word may stand inside a longer field; a text
        // shorter than the word gives false.
        for (std::size_t at = 0; at + word.size() <= text.size(); ++at)
            if (native::isKeyword(text.substr(at, word.size()), word))
                return true;
        return false;
    }

    // The pad of each component pin, by the pin's key: an open-addressed table of whole
    // numbers, for the many pins of a board.
    class PinPads
    {
    public:
        // Adds the pad unless the key has one already.
        void try_emplace(std::uint32_t key, std::int32_t pad)
        {
            // Grows to twice its size, 64 at least, before it would be more than half full. The
            // size therefore stays a power of two for the mask in indexOf, and free slots always
            // remain, so each probe there ends.
            if ((size_ + 1) * 2 > slots_.size())
                rehash(std::max<std::size_t>(64, slots_.size() * 2));
            Slot& slot = slots_[indexOf(key)];
            // indexOf gives either this key's slot or a free one, so a taken slot means the key is
            // already there; its first pad is kept.
            if (slot.pad >= 0)
                return;
            slot = { key, pad };
            ++size_;
        }
        // The pad of the key, or -1.
        std::int32_t find(std::uint32_t key) const
        {
            // An empty table has no slot to probe, so it answers -1 at once.
            return slots_.empty() ? -1 : slots_[indexOf(key)].pad;
        }

    private:
        struct Slot {
            std::uint32_t key = 0;
            std::int32_t pad = -1; // -1: a free slot
        };
        // The slot of the key, or the free slot where it would go.
        std::size_t indexOf(std::uint32_t key) const
        {
            const std::size_t mask = slots_.size() - 1;
            // The high half of the product mixes every bit of the key.
            std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
            while (slots_[i].pad >= 0 && slots_[i].key != key)
                i = (i + 1) & mask;
            return i;
        }
        void rehash(std::size_t capacity)
        {
            // A fresh array of `capacity` free slots replaces the old one, whose taken slots are
            // then entered again; size_ stays as it was.
            std::vector<Slot> old(capacity);
            old.swap(slots_);
            for (const Slot& slot : old)
                if (slot.pad >= 0)
                    slots_[indexOf(slot.key)] = slot;
        }
        std::vector<Slot> slots_;
        std::size_t size_ = 0;
    };

    // The field without its last `count` characters; a shorter field refuses the file.
    std::string_view withoutLast(std::string_view field, std::size_t count)
    {
        // Example: U1) without 1 character is U1.
        if (field.size() < count)
            throw CadFileRefused("A field is too short for its record.");
        return field.substr(0, field.size() - count);
    }

    // Joined name fields without their opening quotes and brackets and their closing ones.
    std::string trimmedName(std::string name)
    {
        // Only the ends are stripped: ("CLK") becomes CLK, quotes or brackets inside the name
        // stay, and a name made only of them becomes empty.
        std::size_t first = 0;
        while (first < name.size() && (name[first] == '"' || name[first] == '('))
            ++first;
        std::size_t last = name.size();
        while (last > first && (name[last - 1] == '"' || name[last - 1] == ')'))
            --last;
        return name.substr(first, last - first);
    }

    // Pad sizes and offset in thou. FeatureShape is 1 for round and annular pads and for user
    // shapes of equal width and height, 6 for the other kinds read here, and 0 for a kind this
    // reader does not know.
    struct ShapeSizes {
        std::int16_t FeatureShape = 0;
        std::int16_t SizeX = 0;
        std::int16_t SizeY = 0;
        std::int16_t OffsetX = 0;
        std::int16_t OffsetY = 0;
    };

    // The pad code that terminals and vias take: the first shape entered under its shape number,
    // and the last drill size of its record, or 0 when it has none.
    struct CadifPadCode {
        ShapeSizes Shape;
        std::int16_t DrillSize = 0;
    };

    // A terminal of a package alternative, in thou relative to the component origin, with the
    // description of its alternative's package.
    struct CadifTerminal {
        std::int16_t TerminalNumber = 0;
        std::string PinName;
        std::string Description;
        std::int32_t X = 0;
        std::int32_t Y = 0;
        std::int32_t PadCodeNumber = 0;
    };

    // Example: 100000 file units are 39.37 thou before toInt16 takes them.
    std::int16_t thou16(double fileUnits)
    {
        return toInt16(fileUnits * kCadifUnitFactor);
    }
    std::int32_t thou32(double fileUnits)
    {
        return toInt32(fileUnits * kCadifUnitFactor);
    }

    // Records are taken in file order, and each can use only what earlier records entered. So a
    // component finds only the alternatives, terminals and pad codes read before it, and a pin
    // reference finds only the pads of components placed before it.
    class CadifRead
    {
    public:
        // `read` must outlive the object, since the lines are read from its text.
        CadifRead(CadRead& read, bool copperAsTracks)
            : read_(read)
            , lines_(read.text())
            , copperAsTracks_(copperAsTracks)
        {
        }

        void run()
        {
            IP_IPCD356_ClearBoardData(read_.board);
            native::readLineAt([this] { return lines_.lineNumber(); },
                [this] {
                    // A line that starts no known record, or that a record leaves over without a
                    // match, is passed over.
                    while (next())
                        dispatch(0);
                });
            // The count of SIGNAL records, duplicate numbers included, although only the first
            // name of a number is kept.
            read_.singlePinStart = signalCount_;
            IP_FillNamedLayerList(read_.board, layers_, " ");
            read_.board.LayerCodeTop = read_.board.LayerList.front();
            read_.board.LayerCodeBottom = read_.board.LayerList.back();
        }

    private:
        // Reads and splits the next line that is not blank; false at the end of the text.
        bool next()
        {
            // Each call replaces line_ and the fields, so after a record reads on, field() and
            // is() refer to the line that ended it.
            const auto line = lines_.nextNonBlank();
            if (!line)
                return false;
            line_ = *line;
            fields_.splitAtBlanks(line_);
            return true;
        }
        // The next line of a record that must go on.
        void nextInRecord()
        {
            // Inside a record, the end of the text refuses the file instead of ending the read
            // quietly.
            if (!next())
                throw CadFileRefused("The file ends inside a record.");
        }
        std::string_view field(int k) const { return fields_.field(k); }
        bool is(std::string_view keyword) const { return native::isKeyword(field(1), keyword); }

        // Reads on to the line whose first field is one of `ends`, calling `use` with every line
        // read, the last one included.
        template <class Use> void readUpTo(std::initializer_list<std::string_view> ends, Use&& use)
        {
            // The ending keywords are checked after `use` has seen the line. The lines in between
            // are not dispatched, whatever they begin with.
            for (;;) {
                nextInRecord();
                use();
                for (const std::string_view end : ends)
                    if (is(end))
                        return;
            }
        }

        void status(const char* text)
        {
            // Compares pointers, not texts: a call with the same pointer as the last one is
            // skipped, so a run of records of one kind sets the status once.
            if (text != lastStatus_) {
                lastStatus_ = text;
                read_.status(text);
            }
        }

        // Fields `from` up to `to` joined without a separator.
        std::string joined(int from, int to) const
        {
            // Blanks between fields are lost: the fields "Data and Bus") join as "DataBus"), which
            // trimmedName turns into DataBus.
            std::string name;
            for (int k = from; k <= to; ++k)
                name += field(k);
            return name;
        }

        // Handles the current line by the first record keyword from `order` on. A record that reads
        // on leaves the line that ended it, which is compared with the keywords after its own.
        void dispatch(int order)
        {
            // Example: a user-defined pad shape ends on a (PADCODE line, handle returns true, and
            // the search goes on from PadCode, so that line is read as a pad code. A line that
            // matches only a keyword before `order` is not handled.
            while (order < RecordCount) {
                int record = order;
                while (record < RecordCount && !is(kRecordKeywords[record]))
                    ++record;
                // The first matching keyword wins. A Copper line is passed over entirely when
                // copper is not read as tracks.
                if (record == RecordCount || (record == Copper && !copperAsTracks_))
                    return;
                if (!handle(static_cast<Record>(record)))
                    return;
                order = record + 1;
            }
        }

        // True when the record read on past its own line.
        bool handle(Record record)
        {
            switch (record) {
            case Signal:
                readSignal();
                return false;
            case PadShape:
                // True only when a user-defined shape ended on a pad code. The line naming the
                // shape kind belongs to no other record.
                return readPadShapes();
            case PadCode:
                readPadCode();
                return true;
            case Layer:
                readLayer();
                return true;
            case Package:
                readPackage();
                return false;
            case PackAlt:
                readPackageAlternative();
                return true;
            case PackAltTerm:
                readTerminal();
                return true;
            case Component:
                readComponent();
                return true;
            case Net:
                readNet();
                return false;
            case CompPinRef:
                readPinReference();
                return false;
            case Via:
                readVia();
                return true;
            case Route:
            case Copper:
                readRoute();
                return true;
            case RecordCount:
                break;
            }
            return false;
        }

        void readSignal()
        {
            status("Loading Netlist : Reading Net Names...");
            // A second SIGNAL with the same number keeps the first name but is still counted.
            const std::int32_t number = toInt32(numberFrom(field(2), 2));
            signals_.try_emplace(
                number, native::storedText(trimmedName(joined(4, fields_.fieldCount())), 50));
            ++signalCount_;
        }

        // A pad shape, and the ones that follow a user-defined shape directly. True when a pad
        // code ended the last one.
        bool readPadShapes()
        {
            for (;;) {
                status("Loading Netlist : Reading Pad Shapes...");
                // The shape number comes from the 3rd character of field 2 on; the next line gives
                // the kind and the sizes.
                const std::int32_t number = toInt32(numberFrom(field(2), 3));
                nextInRecord();
                ShapeSizes shape;
                if (is("(PADROUND") || is("(PADANNULR")) {
                    shape.FeatureShape = 1;
                    // Round pads set only SizeX; SizeY stays 0.
                    shape.SizeX = thou16(value(field(2)));
                } else if (is("(PADSQUARE")) {
                    shape.FeatureShape = 6;
                    shape.SizeX = shape.SizeY = thou16(value(field(2)));
                } else if (is("(PADOBLONG") || is("(PADBULLET") || is("(PADFINGER")) {
                    shape.FeatureShape = 6;
                    const std::int16_t a = thou16(value(field(2)));
                    // Fields 3 and 4 are summed into the length, and field 5 is taken without
                    // conversion. Example: a width of 100000 and a length of 200000 file units
                    // give 39.37 and 78.74 thou; at 0 or 180 the length goes on X, otherwise on Y.
                    const std::int16_t b = thou16(value(field(3)) + value(field(4)));
                    const std::int16_t r = toInt16(value(field(5)));
                    const bool along = r == 0 || r == 180;
                    shape.SizeX = along ? b : a;
                    shape.SizeY = along ? a : b;
                } else if (is("(PADUSRDEF")) {
                    // The user shape reads on to the next (PADSHAPE or (PADCODE line. A pad shape
                    // is handled by this loop with that line's fields, and a pad code is left to
                    // dispatch.
                    shape = readUserShape();
                    shapes_[number].push_back(shape);
                    if (is("(PADSHAPE"))
                        continue;
                    return true;
                }
                // A kind not listed still enters a shape of all zeros under its number.
                shapes_[number].push_back(shape);
                return false;
            }
        }

        // The extent of the points of a user-defined shape, read up to the next pad shape or pad
        // code.
        ShapeSizes readUserShape()
        {
            // Extents are taken in thou, and base, from field 3 of the (PADUSRDEF line, is added
            // to both sizes.
            const std::int16_t base = thou16(value(field(3)));
            std::int16_t minX = 32000, minY = 32000, maxX = -32000, maxY = -32000;
            const auto point = [&](std::string_view x, std::string_view y) {
                const std::int16_t px = thou16(value(x));
                const std::int16_t py = thou16(value(y));
                minX = std::min(minX, px);
                maxX = std::max(maxX, px);
                minY = std::min(minY, py);
                maxY = std::max(maxY, py);
            };
            readUpTo({ "(PADCODE", "(PADSHAPE" }, [&] {
                if (is("(PT")) {
                    point(field(2), field(3));
                } else if (is("(RECTANGLE")) {
                    // Fields 3, 4 and 6, 7 of a rectangle are its two corners.
                    point(field(3), field(4));
                    point(field(6), field(7));
                }
            });
            ShapeSizes shape;
            shape.FeatureShape = 1;
            shape.SizeX = base;
            // All four bounds still at their starting values means no point was read, which gives
            // a round pad of the base size.
            if (minX == 32000 && minY == 32000 && maxX == -32000 && maxY == -32000)
                return shape;
            const std::int32_t w = maxX - minX;
            const std::int32_t h = maxY - minY;
            // Equal width and height also give a round pad of the base size; this includes a
            // single point.
            if (w == h)
                return shape;
            // Example: points (0,0) and (100,50) thou with base 10 give SizeX 110, SizeY 60 and an
            // offset of (50,25) to the centre of the points.
            shape.FeatureShape = 6;
            shape.SizeX = toInt16(w + base);
            shape.SizeY = toInt16(h + base);
            shape.OffsetX = toInt16(w / 2.0 + minX);
            shape.OffsetY = toInt16(h / 2.0 + minY);
            return shape;
        }

        void readPadCode()
        {
            status("Loading Netlist : Reading Pad Codes...");
            // The last (DRILLSIZE line of the record gives the drill.
            const std::int32_t number = toInt32(numberFrom(field(2), 3));
            std::int16_t drill = 0;
            readUpTo({ "(PADASSIGN" }, [&] {
                if (is("(DRILLSIZE"))
                    drill = thou16(value(field(2)));
            });
            // Here field 2 is that of the (PADASSIGN line that ended the record, and its number
            // from the 3rd character on picks the shapes. With no shapes of that number no pad
            // code is entered, and pads naming the code keep their defaults.
            const auto shapes = shapes_.find(toInt32(numberFrom(field(2), 3)));
            if (shapes == shapes_.end())
                return;
            // The first pad code of a number is the one the terminals and vias take.
            padCodes_.try_emplace(number, CadifPadCode { shapes->second.front(), drill });
        }

        void readLayer()
        {
            status("Loading Netlist : Reading Layer Definitions...");
            const std::int16_t number = toInt16(numberFrom(field(2), 2));
            // The name runs from field 4 to the first field that ends with a bracket, or to the
            // last field.
            int last = 4;
            while (last < fields_.fieldCount() && !field(last).ends_with(')'))
                ++last;
            std::string name = trimmedName(joined(4, last));
            readUpTo({ "(LAYERUSAGE" }, [] {});
            // Field 2 of the (LAYERUSAGE line, bracket included. Only electrical and power-plane
            // layers are kept, in file order: the first kept is the top, the latest kept is the
            // bottom, and only their numbers take routes.
            const std::string usage = native::upperCase(field(2));
            if (usage != "ELECTRICAL)" && usage != "POWER_PLANE)")
                return;
            if (layers_.empty())
                topLayer_ = number;
            bottomLayer_ = number;
            trackLayers_.insert(number);
            layers_.push_back({ number, std::move(name) });
        }

        void readPackage()
        {
            status("Loading Netlist : Reading Package Definitions...");
            // Packages are keyed by their upper-cased identifier; a later package with the same
            // key is ignored.
            const std::string id = native::upperCase(field(2));
            packages_.try_emplace(std::string(native::storedText(id, 10)),
                native::storedText(trimmedName(joined(4, fields_.fieldCount())), 40));
        }

        void readPackageAlternative()
        {
            // The identifier and description stay in force for the (PACKALTTERM records that
            // follow, up to the next alternative. The (PACKREF line, without its last character,
            // names the package; an unknown package gives an empty description.
            altId_ = native::storedText(native::upperCase(field(2)), 10);
            readUpTo({ "(PACKREF" }, [] {});
            const auto package = packages_.find(native::upperCase(withoutLast(field(2), 1)));
            altDescription_ = package == packages_.end() ? std::string() : package->second;
        }

        void readTerminal()
        {
            CadifTerminal terminal;
            // The pin name is field 4 without its last character.
            terminal.TerminalNumber = toInt16(numberFrom(field(2), 2));
            terminal.PinName = native::storedText(withoutLast(field(4), 1), 10);
            terminal.Description = altDescription_;
            std::int32_t x = 0, y = 0;
            for (;;) {
                nextInRecord();
                // The record ends at a line whose first field begins with (EXITDIRN, and that line
                // is then dispatched from Component on. The position stays in file units until the
                // loop ends, and a terminal without (POSITION sits at 0,0.
                if (native::beginsWithKeyword(field(1), "(EXITDIRN"))
                    break;
                if (is("(POSITION")) {
                    x = toInt32(value(field(3)));
                    y = toInt32(value(field(4)));
                } else if (is("(PADCODEREF")) {
                    terminal.PadCodeNumber = toInt32(numberFrom(field(2), 3));
                }
            }
            terminal.X = thou32(x);
            terminal.Y = thou32(y);
            // Terminals are filed under the alternative read last.
            terminals_[altId_].push_back(std::move(terminal));
        }

        void readComponent()
        {
            status("Loading Netlist : Placing Components, Vias and Routes...");
            // The number of field 2 less 30000, so 30005 gives 5; readPinReference takes off the
            // same offset to find the pads.
            const std::int16_t number = toInt16(numberFrom(field(2), 2) - 30000);
            std::string_view name = withoutLast(field(4), 1);
            if (name.starts_with('"'))
                name.remove_prefix(1);
            if (name.ends_with('"'))
                name.remove_suffix(1);
            const std::string component(name);
            std::string reference;
            double orientation = 0;
            bool mirrored = false, bottom = false;
            std::int32_t x = 0, y = 0;
            // The reference is field 5 of (COMPDEFN without its last two characters; it picks the
            // alternative whose terminals are placed.
            readUpTo({ "(ATTRIBUTE", "(COMPPIN" }, [&] {
                if (is("(COMPDEFN"))
                    reference = withoutLast(field(5), 2);
                else if (is("(ORIENTATION"))
                    orientation = value(field(2));
                else if (is("(SIDE") && native::isKeyword(field(2), "BOTTOM)"))
                    bottom = true;
                else if (is("(POSITION")) {
                    x = thou32(value(field(3)));
                    y = thou32(value(field(4)));
                }
                // MIRRORED anywhere in any line of the record mirrors the component.
                if (holdsKeyword(line_, "MIRRORED"))
                    mirrored = true;
            });
            const auto terminals = terminals_.find(reference);
            // Without terminals for the reference no pad is placed, and later pin references to
            // this component find nothing.
            if (terminals == terminals_.end())
                return;
            const std::int16_t rotation = toInt16(orientation);
            const double angle = orientation * kDegrees;
            const double cosA = std::cos(angle), sinA = std::sin(angle);
            for (const CadifTerminal& terminal : terminals->second) {
                std::int32_t px = terminal.X, py = terminal.Y;
                // Only a positive orientation turns the terminal about the origin; mirroring then
                // negates X, and the component position is added. Example: terminal (10,0) at 90
                // degrees and position (1000,2000) gives a pad at about (1000,2010).
                if (orientation > 0) {
                    const double tx = px, ty = py;
                    px = toInt32(tx * cosA - ty * sinA);
                    py = toInt32(tx * sinA + ty * cosA);
                }
                if (mirrored)
                    px = -px;
                double padX = static_cast<double>(px) + x;
                double padY = static_cast<double>(py) + y;
                PadFields pad { .Component = component,
                    .Pin = terminal.PinName,
                    .PackageDescription = terminal.Description,
                    .HoleSize = 25,
                    .Plated = "P",
                    .FeatureRotation = rotation,
                    .ComponentNumber = number,
                    .TerminalNumber = terminal.TerminalNumber,
                    .PadCodeNumber = toInt16(terminal.PadCodeNumber) };
                if (const auto code = padCodes_.find(terminal.PadCodeNumber);
                    code != padCodes_.end()) {
                    const ShapeSizes& shape = code->second.Shape;
                    pad.FeatureShape = shape.FeatureShape;
                    pad.FeatureSizeX = shape.SizeX;
                    pad.FeatureSizeY = shape.SizeY;
                    // Only shape 6 pads carry an offset. At 90 and 270 the sizes swap and the
                    // offset turns with the component, at 180 it is negated, and any other
                    // orientation adds it unchanged; the offset is never mirrored.
                    if (shape.FeatureShape == 6) {
                        if (orientation == 90 || orientation == 270)
                            std::swap(pad.FeatureSizeX, pad.FeatureSizeY);
                        if (orientation == 90) {
                            padX -= shape.OffsetY;
                            padY += shape.OffsetX;
                        } else if (orientation == 270) {
                            padX += shape.OffsetY;
                            padY -= shape.OffsetX;
                        } else if (orientation == 180) {
                            padX -= shape.OffsetX;
                            padY -= shape.OffsetY;
                        } else {
                            padX += shape.OffsetX;
                            padY += shape.OffsetY;
                        }
                    }
                    // The pad code's drill replaces the default 25, and is 0 when the code had
                    // none. A drilled pad gets layer code 0; an undrilled one gets the first kept
                    // layer, or the latest kept layer for a bottom-side component.
                    pad.HoleSize = code->second.DrillSize;
                    pad.Access = pad.HoleSize > 0 ? LayerCode { 0 }
                        : bottom                  ? bottomLayer_
                                                  : topLayer_;
                }
                pad.X = toInt32(padX);
                pad.Y = toInt32(padY);
                // The index the pad is about to take; only the first pad of a key is kept.
                const std::int32_t index = read_.board.PadTable.count();
                appendPad(read_.board.PadTable, pad);
                pinPads_.try_emplace(pinKey(number, terminal.TerminalNumber), index);
            }
        }

        static std::uint32_t pinKey(std::int16_t component, std::int16_t terminal)
        {
            // Example: component 5, terminal 3 give 0x00050003. A negative number wraps to the top
            // of its 16 bits.
            return static_cast<std::uint32_t>(static_cast<std::uint16_t>(component)) << 16
                | static_cast<std::uint16_t>(terminal);
        }

        void readNet()
        {
            // The net number comes from the 2nd character of field 4 on, and its name from the
            // SIGNAL of the same number, empty when there is none. Both stay in force for the pin
            // references, vias and routes that follow, up to the next NET.
            netNumber_ = toInt32(numberFrom(field(4), 2));
            const auto signal = signals_.find(netNumber_);
            netName_ = signal == signals_.end() ? std::string() : signal->second;
        }

        void readPinReference()
        {
            const std::int16_t terminal = toInt16(numberFrom(field(2), 2));
            const std::int16_t component = toInt16(numberFrom(field(4), 2) - 30000);
            // A pin whose pad was never placed is passed over. A later reference to the same pin
            // gives it the later net.
            const std::int32_t pad = pinPads_.find(pinKey(component, terminal));
            if (pad < 0)
                return;
            PadRecord& record = read_.board.PadTable[pad];
            record.NetNumber = netNumber_;
            record.NetName = netName_;
        }

        void readVia()
        {
            std::int32_t x = 0, y = 0, padCode = 0;
            // Exactly three lines follow the VIA line, whatever they hold; the third is then
            // dispatched from Route on.
            for (int i = 0; i < 3; ++i) {
                nextInRecord();
                if (is("(POSITION")) {
                    x = toInt32(value(field(3)));
                    y = toInt32(value(field(4)));
                } else if (is("(PADCODEREF")) {
                    padCode = toInt32(numberFrom(field(2), 3));
                }
            }
            // Vias take the current net, which is 0 with no name before any NET record. Their
            // position is scaled by the factor alone, not through thou32.
            PadFields pad { .NetNumber = netNumber_,
                .NetName = netName_,
                .Component = "VIA",
                .PackageDescription = "VIA",
                .HoleSize = 25,
                .Plated = "P",
                .X = x * kCadifUnitFactor,
                .Y = y * kCadifUnitFactor,
                .PadCodeNumber = toInt16(padCode) };
            if (const auto code = padCodes_.find(padCode); code != padCodes_.end()) {
                pad.FeatureShape = code->second.Shape.FeatureShape;
                pad.FeatureSizeX = code->second.Shape.SizeX;
                pad.FeatureSizeY = code->second.Shape.SizeY;
                pad.HoleSize = code->second.DrillSize;
                // An undrilled via gets the first kept layer.
                pad.Access = pad.HoleSize > 0 ? LayerCode { 0 } : topLayer_;
            }
            appendPad(read_.board.PadTable, pad);
        }

        void readRoute()
        {
            std::int16_t layer = 0;
            // points_ is a member, so its storage is reused by every route.
            points_.clear();
            readUpTo({ "(WIDTH" }, [&] {
                if (is("(LAYERREF"))
                    layer = toInt16(numberFrom(field(2), 2));
                else if (is("(PT"))
                    points_.push_back({ thou32(value(field(2))), thou32(value(field(3))) });
            });
            // The width comes from field 2 of the (WIDTH line that ended the route.
            const std::int16_t width = thou16(value(field(2)));
            // A route before any net, or on a layer that was not kept, adds nothing. Otherwise n
            // points give n - 1 segments, so a single point gives none.
            if (netNumber_ == 0 || !trackLayers_.contains(layer))
                return;
            for (std::size_t i = 1; i < points_.size(); ++i)
                IP_Eagle_AddTrackSegment(read_.board.Tracks, netNumber_, points_[i - 1].x,
                    points_[i - 1].y, points_[i].x, points_[i].y, layer, width, 0);
        }

        struct Point {
            std::int32_t x, y;
        };

        CadRead& read_;
        LineReader lines_;
        FieldViews fields_;
        std::string_view line_;
        const bool copperAsTracks_;
        // Null, so the first status always goes out.
        const char* lastStatus_ = nullptr;

        std::unordered_map<std::int32_t, std::string> signals_;
        std::int32_t signalCount_ = 0;
        std::unordered_map<std::int32_t, std::vector<ShapeSizes>> shapes_;
        std::unordered_map<std::int32_t, CadifPadCode> padCodes_;
        std::vector<NamedLayer> layers_;
        std::unordered_set<std::int16_t> trackLayers_;
        // 0 until a layer is kept; undrilled pads read before then get 0.
        LayerCode topLayer_ = 0;
        LayerCode bottomLayer_ = 0;
        std::unordered_map<std::string, std::string> packages_;
        std::string altId_;
        std::string altDescription_;
        std::unordered_map<std::string, std::vector<CadifTerminal>> terminals_;
        PinPads pinPads_;
        // The net of the last NET record, or 0 before the first.
        std::int32_t netNumber_ = 0;
        std::string netName_;
        std::vector<Point> points_;
    };

} // namespace

void IP_CadstarVisuala_ReadPasses(CadRead& read, bool copperAsTracks)
{
    CadifRead(read, copperAsTracks).run();
}

const CadTextReader& cadifReader(bool copperAsTracks)
{
    // Two readers that differ only in the flag passed to the passes. Each is built once, and the
    // returned reference stays valid while the program runs.
    static const auto make = [](bool copper) {
        return CadTextReader {
            {
                .dialogTitle = "Read Cadstar / Visula CADIF",
                .filter = "CADIF (*.paf)|*.paf",
                .failureText = kCadifFailureText,
                .preparingText = "Loading Netlist : Preparing Data...",
                .singlePinText = "Loading Netlist : Assigning Single Pin Net Information...",
                .layerListText = "",
                .passesBuildLayerList = true,
            },
            [copper](CadRead& read) { IP_CadstarVisuala_ReadPasses(read, copper); },
        };
    };
    static const CadTextReader withCopper = make(true);
    static const CadTextReader withoutCopper = make(false);
    return copperAsTracks ? withCopper : withoutCopper;
}

bool IP_CadstarVisuala_ReadCADIF(ImportContext& context, bool copperAsTracks)
{
    return IP_ReadCadFile(context, cadifReader(copperAsTracks));
}

bool IP_CadstarVisuala_ReadCADIF(ImportContext& context)
{
    // The mark is taken before the dialog, so a read started while the dialog or the question is
    // open is refused. When the mark is refused, false is returned and nothing is shown.
    const CadReadMark running;
    if (!running.started())
        return false;
    // Both readers share the dialog title and filter, so either one serves.
    const CadTextReader& texts = cadifReader(false);
    const auto path = context.chooseFile({ texts.texts.dialogTitle, texts.texts.filter });
    if (!path)
        return false; // cancelled: nothing changed, no message
    // Yes reads copper records as tracks; any other answer leaves them out.
    const MsgResult answer = context.showMessage(
        { kCadifCopperQuestion, {}, MsgIcon::Question, MsgButtons::YesNo, 1 });
    // The chosen file is read within the mark held here.
    return IP_ReadChosenCadFile(context, cadifReader(answer == MsgResult::Yes), *path);
}

} // namespace ktv
