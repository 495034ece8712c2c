// The section passes of the TXF reader: each walks the lines from the first for its own section
// and copies what it reads into the working tables. A line a pass cannot read refuses the file
// with the pass's text, the reason and the line.
#include "cadimport/txf/txf_tables.h"

#include "platform/compat/numbers.h"
#include "platform/compat/text_codec.h"

#include <string>
#include <utility>

namespace ktv
{

namespace
{

    // True for lines whose key is the opening or closing brace.
    bool isBraceLine(const TxfWords& w)
    {
        return w.is(TxfKey::Open) || w.is(TxfKey::Close);
    }

    // Runs `pass`; a line it cannot read refuses the file with `failure` in front of the reason.
    template <class Pass> void trapped(const char* failure, const TxfCursor& cursor, Pass&& pass)
    {
        // The refusal is placed at the cursor's current line, the one the pass was reading when it
        // failed.
        try {
            pass();
        } catch (const TxfFailure& f) {
            throw CadFileRefused(failure + std::string(f.what()), cursor.lineNumber());
        } catch (const OverflowError&) {
            throw CadFileRefused(
                failure + std::string("A number is too large for its field."), cursor.lineNumber());
        }
    }

    // The walk that most passes share. Lines before the start keyword are passed over unread; the
    // start keyword's line is replaced at once by the line after it, and from there on every
    // line goes to `handle(cursor, words)`, which returns false where the section ends. With
    // `progress`, lines "{" and "}" are passed over and the lines of the section count as
    // progress.
    template <class Handle>
    void sectionPass(const TxfLines& lines, const char* failure, TxfKey start,
        TxfProgress* progress, Handle&& handle)
    {
        // Each pass has its own cursor, starting at the first line.
        TxfCursor cursor(lines);
        trapped(failure, cursor, [&] {
            bool found = false;
            while (!cursor.atEnd()) {
                if (!found) {
                    // passUntil is called only until the start keyword has been seen; after that
                    // every line is read in turn until handle returns false.
                    cursor.passUntil(start, start);
                    if (cursor.atEnd())
                        break;
                }
                TxfWords w = cursor.next();
                // With progress, brace lines are dropped before the start test, so handle never
                // sees them. Without it, as in CheckVersion, handle gets them too.
                if (progress && isBraceLine(w))
                    continue;
                // A repeated start keyword inside the section is also consumed, and the line after
                // it is handled.
                if (w.is(start)) {
                    w = cursor.next();
                    found = true;
                }
                if (!found)
                    continue;
                // Only lines from the start keyword on are ticked.
                if (progress)
                    progress->tick();
                if (!handle(cursor, w))
                    break;
            }
        });
    }

    std::string text(std::string_view prefix, const std::string& value)
    {
        std::string s(prefix);
        s += value;
        return s;
    }

} // namespace

void IP_TopCADV5_CheckVersion(const TxfLines& lines, TxfTables& tables)
{
    sectionPass(lines, "Error Checking Version ", TxfKey::Header, nullptr,
        [&](const TxfCursor& cursor, const TxfWords& w) {
            // Reading stops at the next top-level section. Unit and version may stand anywhere
            // before it, with a later line overriding an earlier one.
            const TxfKey k = w.key();
            if (IP_TopCADV5_IsSectionKey(k, TxfLevel::Top))
                return false;
            if (k == TxfKey::Unit) {
                tables.Unit = IP_TopCADV5_GetValueText(w);
                // Kept so that IP_TopCADV5_UnitFactor can refuse an unknown unit at the line that
                // gave it.
                tables.UnitLine = cursor.lineNumber();
            } else if (k == TxfKey::Version) {
                tables.Version = IP_TopCADV5_GetValueText(w);
            }
            return true;
        });
}

void IP_TopCADV5_CheckVersionGate(const TxfTables& tables)
{
    // Only the first character of the version is read as a number, so "5.00" passes and "4.10" is
    // refused.
    if (Val(std::string_view(tables.Version).substr(0, 1)) == 5)
        return;
    throw CadFileRefused::notice("Attempting to read a version " + cp1252ToUtf8(tables.Version)
        + " txf file.\r\nThis Input Processor only supports version 5.00 txf files");
}

void IP_TopCADV5_ReadComponentList(const TxfLines& lines, TxfTables& tables, TxfProgress& progress)
{
    static constexpr std::string_view kText = "1/10 -  Gathering Components: ";
    progress.step(std::string(kText));
    // Flags of the component being read; block is true from a component line until the component
    // completes.
    struct Marks {
        bool block = false, din = false, shape = false;
        bool name = false, pivot = false, rotation = false, layer = false;
    } m;
    auto& t = tables.Components;
    // Room for one record per component line, plus the spare the table fills.
    t.items.reserve(lines.count(TxfKey::Component) + 1);
    sectionPass(lines, "Error Building Component List ", TxfKey::ComponentList, &progress,
        [&](TxfCursor& cursor, TxfWords w) {
            // A section key ends the list only outside a block, so one met inside a component
            // block does not end it.
            if (!m.block && IP_TopCADV5_IsSectionKey(w.key(), TxfLevel::Top))
                return false;
            if (w.is(TxfKey::Component)) {
                // A block left incomplete is written over, its marks with it.
                m = {};
                m.block = true;
                // The component keeps the line of its component keyword, where generation refuses
                // it.
                t.spare().Line = cursor.lineNumber();
                // The line after the component keyword is handled as the block's first field.
                w = cursor.next();
            }
            if (!m.block)
                return true;
            const TxfKey k = w.key();
            TxfComponent& c = t.spare();
            if (k == TxfKey::Din) {
                c.Designator = IP_TopCADV5_GetValueText(w);
                m.din = true;
            } else if (k == TxfKey::Shape) {
                m.shape = true;
            } else if (m.din && m.shape) {
                if (k == TxfKey::Name) {
                    c.ShapeName = IP_TopCADV5_GetValueText(w);
                    m.name = true;
                } else if (k == TxfKey::Pivot) {
                    c.Pivot = IP_TopCADV5_GetPoint(w);
                    m.pivot = true;
                } else if (k == TxfKey::Rotation) {
                    c.Rotation = IP_TopCADV5_GetReal(w);
                    m.rotation = true;
                } else if (k == TxfKey::Layer) {
                    c.Layer = IP_TopCADV5_GetInteger(w);
                    m.layer = true;
                }
            }
            // Once all four fields are in, the spare becomes a record and the marks clear. Lines
            // up to the next component keyword are then ignored, as block is false again.
            if (m.name && m.pivot && m.rotation && m.layer) {
                progress.record([&] { return text(kText, c.Designator); });
                t.grow();
                m = {};
            }
            return true;
        });
}

void IP_TopCADV5_ReadShapeDefinitions(
    const TxfLines& lines, TxfTables& tables, TxfProgress& progress)
{
    progress.step("2/10 -  Gathering Shape Definitions:");
    auto& t = tables.Shapes;
    sectionPass(lines, "Error Building Parts/Pins List ", TxfKey::ShapeDefinitions, &progress,
        [&](TxfCursor& cursor, TxfWords w) {
            const TxfKey k = w.key();
            if (IP_TopCADV5_IsSectionKey(k, TxfLevel::Top))
                return false;
            if (k == TxfKey::Shape) {
                // Each shape keyword starts a record. A name line outside a pin names the last
                // shape, with a later one overriding it.
                t.start();
            } else if (k == TxfKey::Name) {
                t.last().Name = IP_TopCADV5_GetValueText(w);
            } else if (k == TxfKey::Pin) {
                // "pin", a line passed over, then pivot, rotation, name and padstack in this
                // order, each where it stands; the first line out of order ends the pin
                // unstored.
                cursor.skip();
                // The line that breaks the order is consumed here and not handed back, so the
                // shape-level branches above never see it.
                w = cursor.next();
                TxfShape& shape = t.last();
                TxfShapePin& pin = shape.Pins.back();
                if (w.is(TxfKey::Pivot)) {
                    pin.Pivot = IP_TopCADV5_GetPoint(w);
                    w = cursor.next();
                }
                if (w.is(TxfKey::Rotation)) {
                    pin.Rotation = IP_TopCADV5_GetReal(w);
                    w = cursor.next();
                }
                if (w.is(TxfKey::Name)) {
                    pin.PinName = IP_TopCADV5_GetValueText(w);
                    w = cursor.next();
                }
                if (w.is(TxfKey::Padstack)) {
                    pin.PadstackName = IP_TopCADV5_GetValueText(w);
                    progress.record(
                        [&] { return text("2/10 -  Gathering Shape Definitions: ", shape.Name); });
                    // Only a pin that reaches its padstack is kept: the filled spare stays and a
                    // new spare is appended.
                    shape.Pins.emplace_back();
                }
            }
            return true;
        });
}

void IP_TopCADV5_ReadPadstackList(const TxfLines& lines, TxfTables& tables, TxfProgress& progress)
{
    static constexpr std::string_view kText = "3/10 -  Gathering PadStack Information: ";
    progress.step(std::string(kText));
    auto& t = tables.Padstacks;
    bool nameTaken = false;
    // The pad being read; what a pad left incomplete took stays until a later pad completes it.
    TxfPadstackPad pad;
    bool padName = false, firstLayer = false, lastLayer = false;
    sectionPass(lines, "Error building PadStack list: ", TxfKey::PadstackList, &progress,
        [&](TxfCursor& cursor, TxfWords w) {
            const TxfKey k = w.key();
            if (IP_TopCADV5_IsSectionKey(k, TxfLevel::Top))
                return false;
            if (k == TxfKey::Padstack) {
                // The progress text for a padstack is recorded when the next padstack begins.
                if (t.started)
                    progress.record([&] { return text("Gathering PadStacks: ", t.last().Name); });
                t.start();
                nameTaken = false;
            } else if (k == TxfKey::Name) {
                // Only the first name line after a padstack keyword names it.
                if (!nameTaken)
                    t.last().Name = IP_TopCADV5_GetValueText(w);
                nameTaken = true;
            } else if (k == TxfKey::Pad) {
                // The layout is fixed: pad, a skipped line, name, first_layer, a skipped line, its
                // soldermask or track value, a skipped line, last_layer, a skipped line, its
                // supply, track or soldermask value. Each step is taken only if its line has the
                // expected key.
                cursor.skip();
                w = cursor.next();
                if (w.is(TxfKey::Name)) {
                    pad.PadName = IP_TopCADV5_GetValueText(w);
                    padName = true;
                    w = cursor.next();
                }
                if (w.is(TxfKey::FirstLayer)) {
                    cursor.skip();
                    w = cursor.next();
                    if (w.is(TxfKey::Soldermask) || w.is(TxfKey::Track)) {
                        pad.FirstLayer = IP_TopCADV5_GetInteger(w);
                        firstLayer = true;
                        cursor.skip();
                        w = cursor.next();
                    }
                }
                if (w.is(TxfKey::LastLayer)) {
                    cursor.skip();
                    w = cursor.next();
                    if (w.is(TxfKey::Supply) || w.is(TxfKey::Track) || w.is(TxfKey::Soldermask)) {
                        pad.LastLayer = IP_TopCADV5_GetInteger(w);
                        lastLayer = true;
                    }
                }
                // A pad is stored only when name, first layer and last layer have all been read
                // since the last stored pad, possibly across several pad blocks. The completed pad
                // fills the padstack's spare entry and a new spare is appended.
                if (padName && firstLayer && lastLayer) {
                    TxfPadstack& padstack = t.last();
                    padstack.Pads.back() = pad;
                    progress.record([&] { return text(kText, padstack.Name); });
                    padstack.Pads.emplace_back();
                    padName = firstLayer = lastLayer = false;
                }
            }
            return true;
        });
}

void IP_TopCADV5_ReadPadParameters(const TxfLines& lines, TxfTables& tables, TxfProgress& progress)
{
    static constexpr std::string_view kText = "4/10 -  Gathering Pads: ";
    progress.step(std::string(kText));
    auto& t = tables.PadParameters;
    // Room for one record per place_comp or place_solder line, plus one.
    t.items.reserve(lines.count(TxfKey::PlaceComp) + lines.count(TxfKey::PlaceSolder) + 1);
    std::string padName;
    bool placed = false;
    bool contact = false; // not reset between records
    sectionPass(lines, "Error building PadParameter list: ", TxfKey::PadParameter, &progress,
        [&](const TxfCursor& cursor, const TxfWords& w) {
            const TxfKey k = w.key();
            // This section ends at a second-level section key, not only a top-level one.
            if (IP_TopCADV5_IsSectionKey(k, TxfLevel::Second))
                return false;
            if (k == TxfKey::Name) {
                // The name applies to every place record after it until the next name line, so
                // both place records of one pad share it.
                padName = IP_TopCADV5_GetValueText(w);
            } else if (k == TxfKey::PlaceComp || k == TxfKey::PlaceSolder) {
                // A record's progress text is recorded when the next record starts.
                if (t.started)
                    progress.record([&] { return text(kText, t.last().Name); });
                t.start();
                TxfPadParameter& record = t.last();
                record.Name = padName;
                record.Placement = k == TxfKey::PlaceComp ? "place_comp" : "place_solder";
                record.Line = cursor.lineNumber();
                placed = true;
            } else if (placed) {
                TxfPadParameter& record = t.last();
                // contact carries over: after a contact line every smd_pad is typed
                // smd_contact_pad until a no_contact line, even in later records.
                if (k == TxfKey::Contact)
                    contact = true;
                else if (k == TxfKey::NoContact)
                    contact = false;
                else if (k == TxfKey::SmdPad)
                    record.PadType = contact ? "smd_contact_pad" : "smd_pad";
                else if (k == TxfKey::StdPad)
                    record.PadType = "std_pad";
                else if (k == TxfKey::Diameter)
                    record.Diameter = IP_TopCADV5_GetReal(w);
                else if (k == TxfKey::Start)
                    record.Start = IP_TopCADV5_GetPoint(w);
                else if (k == TxfKey::End)
                    record.End = IP_TopCADV5_GetPoint(w);
            }
            return true;
        });
}

void IP_TopCADV5_ReadNetList(const TxfLines& lines, TxfTables& tables, TxfProgress& progress)
{
    static constexpr std::string_view kText = "5/10 -  Gathering Nets: ";
    progress.step(std::string(kText));
    auto& t = tables.Nets;
    // Room for one net per net line, plus one.
    t.items.reserve(lines.count(TxfKey::Net) + 1);
    // The pins of all nets in one table, with room for a pin a "din" line and a spare a net.
    auto& pins = tables.NetPins;
    pins.reserve(lines.count(TxfKey::Din) + lines.count(TxfKey::Net) + 1);
    bool nameTaken = false;
    bool pinList = false;
    sectionPass(lines, "Error building NetList: ", TxfKey::NetList, &progress,
        [&](const TxfCursor&, const TxfWords& w) {
            const TxfKey k = w.key();
            if (IP_TopCADV5_IsSectionKey(k, TxfLevel::Top))
                return false;
            if (k == TxfKey::Net) {
                if (t.started) {
                    // A net after the first: its spare pin after the last net's pins.
                    t.start();
                    // FirstPin is the index of the entry appended next, which this net's first pin
                    // fills.
                    t.last().FirstPin = static_cast<std::uint32_t>(pins.size());
                    pins.emplace_back();
                }
                t.started = true;
                nameTaken = false;
                pinList = false;
            } else if (k == TxfKey::Name && !nameTaken) {
                t.last().Name = IP_TopCADV5_GetValueText(w);
                nameTaken = true;
            } else if (k == TxfKey::PinList) {
                pinList = true;
            } else if (pinList && k == TxfKey::Din) {
                // A pin's din and name fill the last entry. The name line completes the pin,
                // appends a fresh entry and counts the pin for its net.
                pins.back().Designator = IP_TopCADV5_GetValueText(w);
            } else if (pinList && k == TxfKey::Name) {
                TxfNet& net = t.last();
                pins.back().PinName = IP_TopCADV5_GetValueText(w);
                progress.record([&] { return text(kText, net.Name); });
                pins.emplace_back();
                ++net.PinCount;
            }
            return true;
        });
    // Nets are numbered 1, 2, ... in table order, duplicate names included; TxfIndex maps a name
    // to the number of its first net.
    for (std::size_t i = 0; i < t.items.size(); ++i)
        t.items[i].Number = toInt32(static_cast<double>(i) + 1);
    progress.yield();
}

void IP_TopCADV5_ReadViaDefinitions(const TxfLines& lines, TxfTables& tables, TxfProgress& progress)
{
    progress.step("7/10 -  Checking Global Via definitions... ");
    auto& t = tables.ViaDefinitions;
    TxfCursor cursor(lines);
    trapped("Error Getting Via Diameter ", cursor, [&] {
        bool globalData = false;
        bool viaParameter = false;
        while (!cursor.atEnd()) {
            if (!globalData || !viaParameter) {
                // Lines are skipped to a global_data or via_parameter line until both have been
                // seen; either may come first. A section key of either level then ends the scan.
                cursor.passUntil(TxfKey::GlobalData, TxfKey::ViaParameter);
                if (cursor.atEnd())
                    break;
            }
            TxfWords w = cursor.next();
            if (w.is(TxfKey::GlobalData)) {
                globalData = true;
                w = cursor.next();
            }
            if (w.is(TxfKey::ViaParameter)) {
                viaParameter = true;
                w = cursor.next();
            }
            if (!globalData || !viaParameter)
                continue;
            const TxfKey k = w.key();
            if (IP_TopCADV5_IsSectionKey(k, TxfLevel::Either))
                break;
            // Each via line starts a definition, and name and diameter lines go to the last one,
            // with a later line overriding an earlier one.
            if (k == TxfKey::Via)
                t.start();
            else if (k == TxfKey::Name)
                t.last().Name = IP_TopCADV5_GetValueText(w);
            else if (k == TxfKey::Diameter)
                t.last().Diameter = IP_TopCADV5_GetReal(w);
        }
    });
}

void IP_TopCADV5_ReadTracksAndVias(const TxfLines& lines, TxfTables& tables, TxfProgress& progress)
{
    static constexpr std::string_view kText = "7/10 -  Gathering Tracks and Vias on net: ";
    progress.step(std::string(kText));
    auto& tracks = tables.Tracks;
    auto& vias = tables.Vias;
    // A segment completes at most once a "start" line, a via once a "via" line.
    tracks.items.reserve(lines.count(TxfKey::Start) + 1);
    vias.items.reserve(lines.count(TxfKey::Via) + 1);
    TxfCursor cursor(lines);
    trapped("Error building Track List: ", cursor, [&] {
        bool layout = false;
        bool netList = false;
        std::string net;
        bool track = false, via = false, layerBlock = false;
        bool start = false, end = false, width = false, layer = false;
        while (!cursor.atEnd()) {
            if (!layout || !netList) {
                // Lines count only after both layout and net_list have been seen, in either order.
                cursor.passUntil(TxfKey::Layout, TxfKey::NetList);
                if (cursor.atEnd())
                    break;
            }
            TxfWords w = cursor.next();
            // Brace lines are dropped before the gate and are not ticked.
            if (isBraceLine(w))
                continue;
            if (w.is(TxfKey::Layout)) {
                layout = true;
                w = cursor.next();
            }
            if (w.is(TxfKey::NetList)) {
                netList = true;
                w = cursor.next();
            }
            if (!layout || !netList)
                continue;
            progress.tick();
            const TxfKey k = w.key();
            if (IP_TopCADV5_IsSectionKey(k, TxfLevel::Top))
                break;
            TxfTrack& segment = tracks.spare();
            // A name line outside a via sets the net for the lines that follow and clears the
            // flags of any half-read segment.
            if (k == TxfKey::Name && !via) {
                net = IP_TopCADV5_GetValueText(w);
                start = end = width = layer = false;
            }
            // Track mode lasts until a via line; lines outside it do not touch the segment.
            if (k == TxfKey::Track && !via)
                track = true;
            if (track) {
                if (k == TxfKey::Start) {
                    segment.Start = IP_TopCADV5_GetPoint(w);
                    start = true;
                } else if (k == TxfKey::End) {
                    segment.End = IP_TopCADV5_GetPoint(w);
                    end = true;
                } else if (k == TxfKey::Width && !via) {
                    segment.Width = IP_TopCADV5_GetReal(w);
                    width = true;
                }
                // The layer of a segment is the "track" line of the layer block after it.
                if (k == TxfKey::Layer) {
                    // A layer line opens the block. The next line, if a track line, gives the
                    // layer; any other line closes the block and clears layer. So the layer block
                    // must come after start, end and width: a segment completes at its "track 3"
                    // line with layer id 3.
                    layerBlock = true;
                } else if (layerBlock) {
                    if (k == TxfKey::Track) {
                        segment.Layer = IP_TopCADV5_GetInteger(w);
                        layer = true;
                    } else {
                        layerBlock = false;
                        layer = false;
                    }
                }
            }
            if (k == TxfKey::Via) {
                via = true;
                track = false;
            }
            // A via takes coor, then name. The name line stores the via with the current net and
            // its line, and ends via mode without turning track mode back on.
            if (via) {
                if (k == TxfKey::Coor) {
                    vias.spare().Position = IP_TopCADV5_GetPoint(w);
                } else if (k == TxfKey::Name) {
                    TxfVia& v = vias.spare();
                    v.Name = IP_TopCADV5_GetValueText(w);
                    v.NetName = net;
                    v.Line = cursor.lineNumber();
                    vias.grow();
                    via = false;
                }
            }
            if (start && end && width && layer) {
                // Segments of these two nets are read but not stored; the flags still reset, so
                // the spare is reused for the next segment.
                if (net != "...undef" && net != "$MEASURE") {
                    segment.NetName = net;
                    // A stored segment keeps the line of the line that completed it.
                    segment.Line = cursor.lineNumber();
                    progress.record([&] { return text(kText, net); });
                    tracks.grow();
                }
                start = end = width = layer = false;
            }
        }
    });
}

void IP_TopCADV5_ReadLayers(const TxfLines& lines, TxfTables& tables, TxfProgress& progress)
{
    static constexpr std::string_view kText = "8/10 -  Gathering Layers: ";
    static constexpr const char* kFailure = "Error building layer list: ";
    progress.step(std::string(kText));
    // A local table whose last entry is the spare being filled; its items move into tables.Layers
    // at the end.
    TxfSpareTable<TxfLayer> t;
    bool trackId = false, type = false, name = false, order = false;
    sectionPass(lines, kFailure, TxfKey::LayerParameter, &progress,
        [&](const TxfCursor&, const TxfWords& w) {
            const TxfKey k = w.key();
            // Ends at a second-level section key.
            if (IP_TopCADV5_IsSectionKey(k, TxfLevel::Second))
                return false;
            TxfLayer& l = t.spare();
            if (k == TxfKey::Track) {
                l.TrackId = IP_TopCADV5_GetInteger(w);
                trackId = true;
            } else if (k == TxfKey::Typ) {
                l.Type = IP_TopCADV5_GetInteger(w);
                type = true;
            } else if (k == TxfKey::Name) {
                l.Name = IP_TopCADV5_GetValueText(w);
                name = true;
            } else if (k == TxfKey::LayerOrder) {
                l.Order = IP_TopCADV5_GetInteger(w);
                order = true;
            }
            // The four fields may come in any order, and a field repeated before the fourth
            // arrives overrides. The line that completes the fourth stores the layer.
            if (trackId && type && name && order) {
                progress.record([&] { return text(kText, l.Name); });
                t.grow();
                trackId = type = name = order = false;
            }
            return true;
        });
    // Only the spare is left when no layer completed. This refusal keeps Layers non-empty for the
    // later front and back uses.
    if (t.items.size() == 1)
        throw CadFileRefused(std::string(kFailure)
            + "No layer of the layer_parameter block has its track, typ, name and "
              "layer_order.");
    // The spare is dropped, so Layers holds only complete layers.
    t.items.pop_back();
    tables.Layers = std::move(t.items);
}

} // namespace ktv
