#include "cadimport/native/theda_reader.h"

#include "cadimport/common/name_keys.h"
#include "cadimport/common/pin_index.h"
#include "cadimport/native/native_support.h"
#include "cadimport/neutral/plain_decimal.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/splitters.h"

#include <array>
#include <bit>
#include <cmath>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ktv
{

namespace
{

    constexpr std::size_t kShapeNameWidth = 40; // ThedaPadShape.Name
    constexpr std::size_t kLayerNameWidth = 20; // ThedaLayer.LayerName
    constexpr std::size_t kComponentWidth = 20; // PadRecord.Component, PadRecord.Pin
    constexpr std::int16_t kRound = 1;
    constexpr std::int16_t kRectangle = 6;
    // A pad whose padstack is unknown.
    constexpr std::int16_t kDefaultPadSize = 25;
    // The progress text that names the record being read is shown for the first record and then
    // for one record in this many: redrawing the status bar for each of a hundred thousand
    // components would take longer than reading them.
    constexpr std::uint32_t kNamedStatusEvery = 1024;

    std::string upper(std::string_view text)
    {
        std::string s(text);
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return s;
    }

    // A field that reads as a number as a whole: an optional sign, digits with at most one point,
    // an optional exponent.
    bool isNumber(std::string_view f)
    {
        std::size_t i = 0;
        if (i < f.size() && (f[i] == '+' || f[i] == '-'))
            ++i;
        bool digits = false, point = false;
        for (; i < f.size(); ++i) {
            if (f[i] >= '0' && f[i] <= '9')
                digits = true;
            else if (f[i] == '.' && !point)
                point = true;
            else
                break;
        }
        if (!digits)
            return false;
        if (i < f.size() && (f[i] == 'E' || f[i] == 'e' || f[i] == 'D' || f[i] == 'd')) {
            ++i;
            if (i < f.size() && (f[i] == '+' || f[i] == '-'))
                ++i;
            const std::size_t exponent = i;
            while (i < f.size() && f[i] >= '0' && f[i] <= '9')
                ++i;
            if (i == exponent)
                return false;
        }
        return i == f.size();
    }

    // A line split at blanks (character 32 only; no empty fields) as FieldViews::splitAtBlanks
    // splits it, sixteen characters at a time: each blank ends the field since the blank before
    // it, when there is one. A line that may refuse the splitter is split by it first.
    class BlankFields
    {
    public:
        // `text` is the text the lines lie in: a line is read sixteen characters at a time as far
        // as the text goes on.
        explicit BlankFields(std::string_view text)
            : textEnd_(text.data() + text.size())
        {
        }

        void split(std::string_view line)
        {
            if (!native::splitsWithoutRefusal(line)) {
                whole_.splitAtBlanks(line);
                count_ = whole_.fieldCount();
                for (int k = 1; k <= count_; ++k)
                    fields_[static_cast<std::size_t>(k)] = whole_.field(k);
                return;
            }
            const char* const p = line.data();
            const std::size_t size = line.size();
            std::string_view* const fields = fields_.data();
            std::size_t at = 0, start = 0;
            int count = 0;
            const auto blank = [&](std::size_t i) {
                if (i > start)
                    fields[++count] = std::string_view(p + start, i - start);
                start = i + 1;
            };
#if defined(__SSE2__)
            const __m128i blanks = _mm_set1_epi8(' ');
            for (; at < size && textEnd_ - (p + at) >= 16; at += 16) {
                auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), blanks)));
                if (size - at < 16)
                    found &= (1u << (size - at)) - 1;
                for (; found != 0; found &= found - 1)
                    blank(at + static_cast<std::size_t>(std::countr_zero(found)));
            }
#endif
            for (; at < size; ++at)
                if (p[at] == ' ')
                    blank(at);
            if (start < size)
                fields[++count] = std::string_view(p + start, size - start);
            count_ = count;
        }

        // Field k (1-based) or the empty text past the last field.
        std::string_view field(int k) const
        {
            return k >= 1 && k <= count_ ? fields_[static_cast<std::size_t>(k)]
                                         : std::string_view {};
        }

    private:
        const char* textEnd_;
        FieldViews whole_;
        int count_ = 0;
        std::array<std::string_view, TokenTable::kMaxFields + 1> fields_ {};
    };

    // ThedaPadShape: a shape of a SHAPE[ block, or a padstack with the shape it refers to.
    struct ThedaPadShape {
        std::int16_t FeatureShape = 0; // 1 round, 6 rectangle
        std::int16_t SizeX = 0;
        std::int16_t SizeY = 0;
    };

    class ThedaRead
    {
    public:
        ThedaRead(CadRead& read, ThedaVersion version)
            : read_(read)
            , v6_(version == ThedaVersion::V6)
            , lines_(read.text())
            , fields_(read.text())
        {
        }

        void run()
        {
            IP_IPCD356_ClearBoardData(read_.board);
            guarded([&] {
                while (nextLineOrEnd())
                    topLevelLine();
            });
            firstPass_ = false;
            lines_.rewind();
            padIndex_.finish();
            // The second pass reads the net blocks only: it starts one at each line whose field 4
            // is "NET[" and that no block before it has read, and passes over every other line.
            // The first pass split every line without fault, so none of them can be refused here.
            guarded([&] {
                for (const auto& [position, linesBefore] : netLines_) {
                    if (position < lines_.position())
                        continue;
                    lines_.seek(position, linesBefore);
                    nextLineOrEnd();
                    netBlock();
                }
            });
            read_.singlePinStart = toInt32(netCount_ + 1.0);
        }

    private:
        // ---- Lines and fields

        // Runs a pass; a number that does not fit its field refuses the file at its line.
        template <class Pass> void guarded(Pass&& pass)
        {
            try {
                pass();
            } catch (const OverflowError&) {
                throw CadFileRefused(
                    "A number is too large for its field, or the line is too long.", line());
            } catch (const SubscriptError&) {
                throw CadFileRefused("The line holds more than 500 fields.", line());
            } catch (const CadFileRefused& refused) {
                if (refused.line() != 0 || refused.isWarning())
                    throw;
                throw CadFileRefused(refused.what(), line());
            }
        }

        std::size_t line() const { return lines_.lineNumber(); }

        // The next line that is not blank: a blank line is no part of any record.
        bool nextLineOrEnd(bool split = true)
        {
            if (!lines_.nextNonBlank(text_))
                return false;
            if (split) {
                fields_.split(text_);
                if (firstPass_ && native::isKeyword(f(4), "NET["))
                    netLines_.emplace_back(
                        static_cast<std::size_t>(text_.data() - read_.text().data()),
                        lines_.lineNumber() - 1);
            }
            return true;
        }
        // The next line inside a block that opened at line `opened`.
        void nextLine(const char* block, std::size_t opened, bool split = true)
        {
            if (!nextLineOrEnd(split))
                throw CadFileRefused("The file ends inside the " + std::string(block)
                        + " block of line " + std::to_string(opened) + ".",
                    line());
        }

        std::string_view f(int k) const { return fields_.field(k); }
        bool is(int k, std::string_view keyword) const { return native::isKeyword(f(k), keyword); }

        // The value forms of the fields.
        std::string_view quoted(int k) const
        {
            const std::string_view v = f(k);
            if (v.size() < 3)
                throw CadFileRefused("A quoted value is missing or too short.");
            return v.substr(1, v.size() - 3);
        }
        std::string_view terminated(int k) const
        {
            const std::string_view v = f(k);
            if (v.empty())
                throw CadFileRefused("A value ending in \";\" is missing.");
            return v.substr(0, v.size() - 1);
        }
        std::string_view entry(int k) const
        {
            const std::string_view v = f(k);
            if (v.size() < 2)
                throw CadFileRefused("A net entry value is missing or too short.");
            return v.substr(1, v.size() - 2);
        }
        double number(int k) const { return fieldValue(f(k)); }
        double scaled(int k) const { return fieldValue(f(k)) * unit_; }

        // Reads the lines of a block opened by the current line up to the line that `ends`; each
        // line before it goes to `use`. The terminator is tested before each further line.
        template <class Ends, class Use> void block(const char* name, Ends&& ends, Use&& use)
        {
            const std::size_t opened = line();
            for (;;) {
                if (ends())
                    return;
                nextLine(name, opened);
                if (ends())
                    return;
                use();
            }
        }

        void namedStatus(std::uint32_t& count, const char* text, std::string_view name)
        {
            if (count++ % kNamedStatusEvery == 0)
                read_.status(text + std::string(name));
        }

        // ---- Tables

        std::int16_t layerNumber(std::string_view name) const
        {
            const auto it = layers_.find(name);
            return it == layers_.end() ? std::int16_t(0) : it->second;
        }
        const ThedaPadShape* padstack(std::string_view name) const
        {
            const auto it = padstacks_.find(name);
            return it == padstacks_.end() ? nullptr : &it->second;
        }

        // ---- First pass

        void topLevelLine()
        {
            if (is(3, "SOFTWARE_REVISION"))
                versionGate();
            else if (is(2, "UNIT"))
                units();
            else if (is(4, "LINE_PENS"))
                penBlock();
            else if (is(4, "SHAPE["))
                shapeBlock();
            else if (is(4, "PADSTACK["))
                padstackBlock();
            else if (is(3, "LAYER_STRUCTURE"))
                layerBlock();
            else if (is(4, "COMPONENT["))
                componentBlock();
            else if (is(4, "SIGNAL["))
                signalBlock();
        }

        void versionGate()
        {
            const std::string major = upper(f(6).substr(0, 1));
            const bool accepted = v6_ ? major == "6" : Val(major) >= 4 && Val(major) <= 5;
            if (!accepted)
                throw CadFileRefused::warning(
                    IP_Theda_VersionMessage(v6_ ? ThedaVersion::V6 : ThedaVersion::V4V5, major));
        }

        void units()
        {
            if (is(5, "MM;"))
                unit_ = 39.37;
            else if (is(5, "INCH;"))
                unit_ = 1000;
        }

        void penBlock()
        {
            read_.status("Loading Netlist : Reading Line Size Definitions...");
            block(
                "LINE_PENS", [&] { return f(4) == "!..FIN_LINE_PENS;"; },
                [&] {
                    if (number(5) > 0)
                        pens_.try_emplace(toInt16(number(5)), toInt16(scaled(6)));
                });
        }

        void shapeBlock()
        {
            read_.status("Loading Netlist : Reading Pad Shape Definitions...");
            std::string name = "0";
            std::int16_t sizeX = 0, sizeY = 0;
            const auto add = [&](std::int16_t shape) {
                shapes_[std::string(native::storedText(name, kShapeNameWidth))].push_back(
                    { shape, sizeX, sizeY });
            };
            block(
                "SHAPE[", [&] { return f(4) == "!..FIN_SHAPE["; },
                [&] {
                    if (is(5, "IDENTIFIER")) {
                        name = upper(quoted(7));
                    } else if (is(6, "FILLED_RECTANGLE")) {
                        const double x1 = scaled(10), y1 = scaled(11);
                        nextLine("FILLED_RECTANGLE", line());
                        sizeX = toInt16(std::abs(x1 - scaled(7)));
                        sizeY = toInt16(std::abs(y1 - scaled(8)));
                        add(kRectangle);
                    } else if (is(6, "CIRCLE")) {
                        const std::size_t opened = line();
                        for (;;) {
                            nextLine("CIRCLE", opened);
                            if (f(6) == "@..FIN_CIRCLE;")
                                break;
                            if (is(7, "RADIUS"))
                                sizeX = toInt16(scaled(9));
                        }
                        // The radius stands as the round pad's size, as the shape gives it.
                        add(kRound);
                    }
                });
        }

        void padstackBlock()
        {
            stackKnown_ = false;
            read_.status("Loading Netlist : Reading Pad Stack Definitions...");
            std::string name = "0";
            block(
                "PADSTACK[", [&] { return f(4) == "!..FIN_PADSTACK["; },
                [&] {
                    if (is(5, "IDENTIFIER"))
                        name = upper(quoted(7));
                    else if (is(7, "LAYER"))
                        (void)terminated(9);
                    else if (is(7, "SHAPE_ID"))
                        shapeReference_ = upper(quoted(9));
                });
            // The first entry of a padstack name is the one every lookup finds.
            const auto shapes = shapes_.find(shapeReference_);
            if (shapes != shapes_.end() && !shapes->second.empty())
                padstacks_.try_emplace(
                    std::string(native::storedText(name, kShapeNameWidth)), shapes->second.front());
        }

        void layerBlock()
        {
            contactedKnown_ = false;
            read_.status("Loading Netlist : Reading Layer Definitions...");
            block(
                "LAYER_STRUCTURE", [&] { return f(3) == "@..FIN_LAYER_STRUCTURE;"; },
                [&] {
                    if (isNumber(f(5)) && isNumber(f(6)) && !is(4, "INSULATION")) {
                        const std::int16_t number = toInt16(++layerCount_);
                        layers_.try_emplace(
                            std::string(native::storedText(f(4), kLayerNameWidth)), number);
                    }
                });
        }

        void componentBlock()
        {
            static constexpr const char* kReading
                = "Loading Netlist : Reading Placing Components...";
            const bool shown = componentsNamed_++ % kNamedStatusEvery == 0;
            if (shown)
                read_.status(kReading);
            componentX_ = componentY_ = 0;
            componentRotation_ = 0;
            componentLayer_ = 0;
            mirrored_ = false;
            block(
                "COMPONENT[", [&] { return f(4) == "!..FIN_COMPONENT["; },
                [&] {
                    if (is(5, "REFERENCE_DESIGNATOR")) {
                        reference_ = quoted(7);
                        if (shown)
                            read_.status(kReading + std::string(reference_));
                    } else if (is(5, "LAYER")) {
                        if (const std::int16_t n = layerNumber(terminated(7)))
                            componentLayer_ = n;
                    } else if (v6_ && is(5, "X_MIRROR;")) {
                        mirrored_ = true;
                    } else if (is(5, "ROTATION")) {
                        componentRotation_ = number(7);
                    } else if (is(5, "LOCATION")) {
                        componentX_ = toInt32(scaled(8));
                        componentY_ = toInt32(scaled(9));
                    } else if (is(7, "PIN[")) {
                        pinBlock();
                    }
                });
        }

        // Pins mostly repeat the layer, padstack and turn of the pin before: each is worked out
        // once for a run of equal texts or values. A layer or padstack block read meanwhile
        // starts the runs again.
        std::int16_t contactedLayer(std::string_view name)
        {
            if (!contactedKnown_ || name != contactedName_) {
                contactedName_ = name;
                contactedLayer_ = layerNumber(upper(name));
                contactedKnown_ = true;
            }
            return contactedLayer_;
        }
        const ThedaPadShape* pinStack(std::string_view name)
        {
            if (!stackKnown_ || name != stackName_) {
                stackName_ = name;
                stack_ = padstack(upper(name));
                stackKnown_ = true;
            }
            return stack_;
        }
        // The cosine and sine of a rotation in degrees.
        std::pair<double, double> turn(double rotation)
        {
            if (!turnKnown_ || rotation != turnRotation_) {
                const double a = 0.0174533 * rotation;
                turn_ = { std::cos(a), std::sin(a) };
                turnRotation_ = rotation;
                turnKnown_ = true;
            }
            return turn_;
        }

        void pinBlock()
        {
            pin_ = {};
            std::int16_t pinLayer = 0;
            std::string_view pinPadstack; // as the file writes it
            double pinRotation = 0;
            std::int32_t x = 0, y = 0;
            block(
                "PIN[", [&] { return f(7) == "!..FIN_PIN["; },
                [&] {
                    if (is(8, "IDENTIFIER")) {
                        pin_ = quoted(10);
                    } else if (is(8, "CONTACTED")) {
                        if (!trimRight(text_).ends_with(';')) {
                            pinLayer = 0; // all layers
                        } else {
                            pinLayer = contactedLayer(f(11));
                            if (pinLayer == 0)
                                pinLayer = componentLayer_;
                        }
                    } else if (is(8, "ROTATION")) {
                        pinRotation = number(10);
                    } else if (is(8, "LOCATION")) {
                        const double lx = toInt32(scaled(11));
                        double ly = toInt32(scaled(12));
                        if (mirrored_)
                            ly = -ly;
                        const auto [cos, sin] = turn(componentRotation_);
                        x = toInt32(
                            toInt32(lx * cos - ly * sin) + static_cast<double>(componentX_));
                        y = toInt32(
                            toInt32(lx * sin + ly * cos) + static_cast<double>(componentY_));
                    } else if (is(8, "PADSTACK_ID")) {
                        pinPadstack = quoted(10);
                    }
                });

            ThedaPadShape feature { kRound, kDefaultPadSize, kDefaultPadSize };
            if (const ThedaPadShape* stack = pinStack(pinPadstack)) {
                feature = *stack;
                if (feature.FeatureShape == kRectangle) {
                    const auto quarter = [](double r) { return r == 90 || r == 270; };
                    if (quarter(componentRotation_))
                        std::swap(feature.SizeX, feature.SizeY);
                    if (quarter(pinRotation))
                        std::swap(feature.SizeX, feature.SizeY);
                }
            }
            indexPad(reference_, pin_);
            appendPad(read_.board.PadTable,
                { .Component = reference_,
                    .Pin = pin_,
                    .Plated = "P",
                    .Access = pinLayer,
                    .X = static_cast<double>(x),
                    .Y = static_cast<double>(y),
                    .FeatureShape = feature.FeatureShape,
                    .FeatureSizeX = static_cast<double>(feature.SizeX),
                    .FeatureSizeY = static_cast<double>(feature.SizeY) });
        }

        void signalBlock()
        {
            signalNumber_ = toInt32(number(5));
            block(
                "SIGNAL[", [&] { return f(4) == "!..FIN_SIGNAL["; },
                [&] {
                    if (is(5, "IDENTIFIER")) {
                        signalName_ = upper(quoted(7));
                        namedStatus(signalsNamed_,
                            "Loading Netlist : Reading Net, Track and Via Information... ",
                            signalName_);
                    } else if (is(5, "TRACES")) {
                        block(
                            "TRACES", [&] { return f(5) == "!..FIN_TRACES;"; },
                            [&] { traceLine(); });
                    } else if (is(5, "VIAS")) {
                        block(
                            "VIAS", [&] { return f(5) == "!..FIN_VIAS;"; },
                            [&] { viaLine("@..FIN_VIA["); });
                    } else if (is(5, "TEST_POINTS")) {
                        block(
                            "TEST_POINTS", [&] { return f(5) == "!..FIN_TEST_POINTS;"; },
                            [&] { viaLine("@..FIN_TEST_POINT["); });
                    }
                });
        }

        void traceLine()
        {
            if (is(6, "LAYER")) {
                traceLayer_ = 0;
                const std::string name = upper(f(8));
                if (name.empty())
                    throw CadFileRefused("A value ending in \";\" is missing.");
                traceLayer_ = layerNumber(std::string_view(name).substr(0, name.size() - 1));
            } else if (is(6, "LINE_PEN")) {
                lineWidth_ = 5;
                const auto pen = pens_.find(toInt16(number(8)));
                if (pen != pens_.end())
                    lineWidth_ = pen->second;
            } else if (is(6, "LINE")) {
                pointList();
            } else if (is(6, "POLYGON")) {
                lineWidth_ = 5;
                pointList();
            }
        }

        // The points of a LINE or POLYGON, up to the line whose field 10 is "];", as segments
        // from each point to the next.
        void pointList()
        {
            const std::size_t opened = line();
            points_.clear();
            points_.emplace_back(toInt32(scaled(10)), toInt32(scaled(11)));
            while (f(10) != "];") {
                nextLine("LINE", opened);
                points_.emplace_back(toInt32(scaled(7)), toInt32(scaled(8)));
            }
            TrackSegmentArrays& tracks = read_.board.Tracks;
            for (std::size_t k = 1; k < points_.size(); ++k) {
                IP_Eagle_AddTrackSegment(tracks, signalNumber_, points_[k - 1].first,
                    points_[k - 1].second, points_[k].first, points_[k].second, traceLayer_,
                    lineWidth_, 0);
            }
        }

        void viaLine(std::string_view finish)
        {
            if (is(7, "LOCATION")) {
                viaX_ = toInt32(scaled(10));
                viaY_ = toInt32(scaled(11));
            } else if (is(7, "PADSTACK_ID")) {
                viaPadstack_ = upper(quoted(9));
            } else if (f(6) == finish) {
                // A via keeps its padstack's sizes: it is not turned.
                ThedaPadShape feature { kRound, kDefaultPadSize, kDefaultPadSize };
                if (const ThedaPadShape* stack = padstack(viaPadstack_))
                    feature = *stack;
                indexPad("VIA", {});
                appendPad(read_.board.PadTable,
                    { .NetNumber = signalNumber_,
                        .NetName = signalName_,
                        .Component = "VIA",
                        .Plated = "P",
                        .X = static_cast<double>(viaX_),
                        .Y = static_cast<double>(viaY_),
                        .FeatureShape = feature.FeatureShape,
                        .FeatureSizeX = static_cast<double>(feature.SizeX),
                        .FeatureSizeY = static_cast<double>(feature.SizeY) });
            }
        }

        // ---- Second pass

        // The pad about to be added, in the index of the first pad of each component and pin:
        // by its names as the pad will hold them (cut to their fields, blanks around them left
        // out), copied into blocks of their own so that the look-ups of the second pass compare
        // with them there. The pins of a component mostly follow one another: its name is copied
        // once for them.
        void indexPad(std::string_view component, std::string_view pin)
        {
            const auto held = [](std::string_view name) {
                return trimBlanks(name.substr(0, std::min(name.size(), kComponentWidth)));
            };
            component = held(component);
            if (component != indexedComponent_) {
                indexedComponent_ = component;
                keptComponent_ = indexNames_.keep(component);
            }
            padIndex_.add(keptComponent_, indexNames_.keep(held(pin)),
                static_cast<std::int32_t>(read_.board.PadTable.count()));
        }

        void assignNet(std::string_view reference, std::string_view pin)
        {
            reference = trimBlanks(reference);
            pin = trimBlanks(pin);
            // A name longer than its field was cut in the pad and matches no pad.
            if (reference.size() > kComponentWidth || pin.size() > kComponentWidth)
                return;
            const std::int32_t i = padIndex_.first(reference, pin);
            if (i < 0)
                return;
            if (pads_.empty())
                pads_ = read_.board.PadTable.records();
            PadRecord& pad = pads_[static_cast<std::size_t>(i)];
            pad.NetNumber = netNumber_;
            pad.NetName = netName_;
        }

        void netBlock()
        {
            netNumber_ = toInt32(number(5));
            netName_.clear();
            block(
                "NET[", [&] { return f(4) == "!..FIN_NET["; },
                [&] {
                    if (is(5, "IDENTIFIER")) {
                        netName_ = upper(quoted(7));
                        ++netCount_;
                        namedStatus(netsNamed_,
                            "Loading Netlist : Reading Net Definitions to Components...", netName_);
                    } else if (is(5, "UNCONNECTED;")) {
                        netName_.clear();
                        netNumber_ = 0;
                    } else if (!v6_ && is(5, "REFERENCE_DESIGNATOR")) {
                        entryTable();
                    } else if (v6_ && is(7, "REFERENCE_DESIGNATOR")) {
                        reference_ = quoted(9);
                    } else if (v6_ && is(7, "PIN_ID")) {
                        pin_ = quoted(9);
                    } else if (v6_ && is(6, "@..FIN_PIN[")) {
                        assignNet(reference_, pin_);
                    }
                });
        }

        // Revisions 4 and 5: a heading line, then one entry of reference and pin a line up to a
        // line whose field 5 begins with "#----".
        void entryTable()
        {
            const std::size_t opened = line();
            // The heading of the table is passed over as it stands.
            nextLine("REFERENCE_DESIGNATOR", opened, false);
            for (;;) {
                nextLine("REFERENCE_DESIGNATOR", opened);
                if (f(5).starts_with("#----"))
                    return;
                assignNet(entry(5), entry(6));
            }
        }

        CadRead& read_;
        const bool v6_;
        native::TextLines lines_;
        std::string_view text_;
        BlankFields fields_;
        bool firstPass_ = true;
        // Where each line whose field 4 is "NET[" starts, and the number of lines before it.
        std::vector<std::pair<std::size_t, std::size_t>> netLines_;

        double unit_ = 0; // thou per file unit; 0 until the first UNIT line
        // Tables of the read, by the names as their fields hold them.
        std::unordered_map<std::int16_t, std::int16_t> pens_; // pen number -> width
        std::unordered_map<std::string, std::vector<ThedaPadShape>> shapes_;
        std::unordered_map<std::string, ThedaPadShape, CadNameHash, std::equal_to<>> padstacks_;
        std::unordered_map<std::string, std::int16_t, CadNameHash, std::equal_to<>> layers_;
        double layerCount_ = 0;
        double netCount_ = 0;
        CadPinIndex padIndex_;
        std::span<PadRecord> pads_; // the pads, taken for the second pass's changes
        native::PackedNames indexNames_; // the names of padIndex_
        std::string_view indexedComponent_, keptComponent_; // the last component indexed

        // Current values, kept from line to line and block to block.
        std::string shapeReference_;
        std::string_view reference_;
        std::string_view pin_;
        std::int32_t componentX_ = 0, componentY_ = 0;
        double componentRotation_ = 0;
        std::int16_t componentLayer_ = 0;
        bool mirrored_ = false;
        std::int32_t signalNumber_ = 0;
        std::string signalName_;
        std::int16_t traceLayer_ = 0;
        std::int16_t lineWidth_ = 0;
        std::int32_t viaX_ = 0, viaY_ = 0;
        std::string viaPadstack_;
        std::int32_t netNumber_ = 0;
        std::string netName_;
        std::vector<std::pair<std::int32_t, std::int32_t>> points_;
        std::uint32_t componentsNamed_ = 0, signalsNamed_ = 0, netsNamed_ = 0;
        std::string_view contactedName_, stackName_; // the runs of pinBlock's look-ups
        std::int16_t contactedLayer_ = 0;
        const ThedaPadShape* stack_ = nullptr;
        double turnRotation_ = 0;
        std::pair<double, double> turn_;
        bool contactedKnown_ = false, stackKnown_ = false, turnKnown_ = false;
    };

} // namespace

std::string IP_Theda_VersionMessage(ThedaVersion version, const std::string& major)
{
    return "Attempted to open Theda file version " + major + ".*.**\r"
        + (version == ThedaVersion::V6 ? "Please try again using an earlier Theda Interface."
                                       : "Please try again using a later version of the Theda "
                                         "Interface.");
}

void IP_Theda_ReadPasses(CadRead& read, ThedaVersion version)
{
    ThedaRead(read, version).run();
}

namespace
{
    CadReaderTexts thedaTexts()
    {
        return {
            .dialogTitle = "Read Theda TL",
            .filter = "TL (*.tl)|*.tl",
            .failureText = kThedaFailureText,
            .preparingText = "Loading Netlist : Preparing Data...",
            .singlePinText = "Loading Netlist : Assigning Single Pin Net Information...",
            .layerListText = "",
        };
    }
} // namespace

const CadTextReader& thedaReader()
{
    static const CadTextReader reader { thedaTexts(),
        [](CadRead& read) { IP_Theda_ReadPasses(read, ThedaVersion::V4V5); } };
    return reader;
}

const CadTextReader& thedaV6Reader()
{
    static const CadTextReader reader { thedaTexts(),
        [](CadRead& read) { IP_Theda_ReadPasses(read, ThedaVersion::V6); } };
    return reader;
}

bool IP_Theda_ReadTL(ImportContext& context)
{
    return IP_ReadCadFile(context, thedaReader());
}

bool IP_Theda_ReadTLv6(ImportContext& context)
{
    return IP_ReadCadFile(context, thedaV6Reader());
}

} // namespace ktv
