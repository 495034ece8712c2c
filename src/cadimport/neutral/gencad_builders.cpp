// The builders of the GenCAD reader: layer numbering, pins and vias into the pad table, route
// segments into the track arrays, single-pin nets and the layer list.
#include "cadimport/neutral/gencad_tables.h"

#include "cadimport/common/board_builders.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <numeric>
#include <span>
#include <string>

namespace ktv
{

namespace
{

    constexpr std::int16_t kRound = 1;
    constexpr std::int16_t kRectangle = 6;
    constexpr double kLargestPad = 1000; // thou; larger pads are not pads to probe
    constexpr LayerCode kNoLayer = -1;

    template <class Map, class Key> std::int32_t firstOf(const Map& map, const Key& key)
    {
        const auto it = map.find(key);
        return it == map.end() ? -1 : it->second;
    }

    // Keeps the first index of every key.
    template <class Map, class Key> void indexFirst(Map& map, const Key& key, std::int32_t i)
    {
        map.try_emplace(key, i);
    }

    // The pad definition named by a pin's or via's reference, else the one of the padstack's pad on
    // the layer.
    const GenCadPad* padOfReference(
        const GenCadTables& tables, std::string_view reference, std::string_view layer)
    {
        std::int32_t i = firstOf(tables.index.padByName, reference);
        if (i < 0)
            i = firstOf(tables.index.padByName, IP_GenCad_PadOfPadstack(tables, reference, layer));
        return i < 0 ? nullptr : &tables.Pads[static_cast<std::size_t>(i)];
    }

    // The values of one pad as the builders give them, in file units.
    struct PadValues {
        std::int32_t net = 0;
        std::string_view netName;
        std::string_view component;
        std::string_view pin;
        std::string_view package;
        double drill = 0;
        double x = 0;
        double y = 0;
        LayerCode access = 0;
        std::int16_t shape = 0;
        double sizeX = 0;
        double sizeY = 0;
        std::int16_t rotation = 0;
    };

    // Converts to thou and appends one pad, unless it is larger than 1000 thou either way or lies
    // on no layer of the board.
    // Returns false for a pad left out for its size.
    bool IP_GenCad_AddPad(GrowableTable<PadRecord>& pads, double factor, const PadValues& v)
    {
        const double sizeX = factor * v.sizeX;
        const double sizeY = factor * v.sizeY;
        if (sizeX > kLargestPad || sizeY > kLargestPad)
            return false;
        if (v.access == kNoLayer)
            return true;
        const std::int16_t hole = toInt16(factor * v.drill);
        appendPad(pads,
            { .OpCode = "317",
                .NetNumber = v.net,
                .NetName = v.netName,
                .Component = trimBlanks(v.component),
                .Pin = trimBlanks(v.pin),
                .PackageDescription = v.package,
                .HoleSize = hole,
                .Plated = "P",
                .Access = v.access,
                .X = factor * v.x,
                .Y = factor * v.y,
                .FeatureShape = v.shape,
                .FeatureSizeX = sizeX,
                .FeatureSizeY = sizeY,
                .FeatureRotation = v.rotation });
        return true;
    }

    void IP_GenCad_AddTrack(TrackSegmentArrays& tracks, double factor, std::int32_t net,
        const GenCadRouteSegment& s, LayerCode layer, double width)
    {
        IP_Eagle_AddTrackSegment(tracks, net, toInt32(factor * s.X1), toInt32(factor * s.Y1),
            toInt32(factor * s.X2), toInt32(factor * s.Y2), layer, toInt16(factor * width), 0);
    }

    // The nets of one component's pins: the first node of each pin name among the nodes of the
    // component. Components of many pins get a map of their own.
    class ComponentNodes
    {
    public:
        ComponentNodes(const GenCadTables& tables, std::string_view component)
            : ComponentNodes(tables, firstOf(tables.index.nodeGroup, component))
        {
        }
        // The nodes of a group of the index; none for a group below 0.
        ComponentNodes(const GenCadTables& tables, std::int32_t group)
            : tables_(tables)
        {
            const GenCadIndex& index = tables.index;
            if (group < 0)
                return;
            const auto first
                = index.nodeOrder.begin() + index.nodeGroupStart[static_cast<std::size_t>(group)];
            const auto last = index.nodeOrder.begin()
                + index.nodeGroupStart[static_cast<std::size_t>(group) + 1];
            nodes_ = std::span<const std::int32_t>(first, last);
            if (nodes_.size() > kScanLimit)
                for (const std::int32_t node : nodes_)
                    byPin_.try_emplace(tables.Nodes[static_cast<std::size_t>(node)].Pin, node);
        }

        // 0 when no node names the pin.
        std::int32_t netOf(std::string_view pin) const
        {
            if (nodes_.size() > kScanLimit) {
                const std::int32_t node = firstOf(byPin_, pin);
                return node < 0 ? 0 : tables_.index.nodeNet[static_cast<std::size_t>(node)];
            }
            for (const std::int32_t node : nodes_)
                if (tables_.Nodes[static_cast<std::size_t>(node)].Pin == pin)
                    return tables_.index.nodeNet[static_cast<std::size_t>(node)];
            return 0;
        }

    private:
        static constexpr std::size_t kScanLimit = 16;
        const GenCadTables& tables_;
        std::span<const std::int32_t> nodes_;
        std::unordered_map<std::string_view, std::int32_t> byPin_;
    };

    // The last answer of a lookup by name, kept because route segments and vias come in runs of one
    // route, layer, track and padstack.
    template <class Value> class LastAnswer
    {
    public:
        template <class Lookup> const Value& operator()(std::string_view name, Lookup&& lookup)
        {
            if (!known_ || name != name_) {
                name_ = name;
                value_ = lookup(name);
                known_ = true;
            }
            return value_;
        }

    private:
        std::string_view name_;
        Value value_ {};
        bool known_ = false;
    };

    // The nets of the pins of every component name, each group's pin map made once however often
    // its name comes again.
    class ComponentNets
    {
    public:
        explicit ComponentNets(const GenCadTables& tables)
            : tables_(tables)
            , groups_(
                  tables.index.nodeGroupStart.empty() ? 0 : tables.index.nodeGroupStart.size() - 1)
        {
        }
        const ComponentNodes& of(std::int32_t group)
        {
            if (group < 0)
                return none_;
            std::unique_ptr<ComponentNodes>& nodes = groups_[static_cast<std::size_t>(group)];
            if (!nodes)
                nodes = std::make_unique<ComponentNodes>(tables_, group);
            return *nodes;
        }

    private:
        const GenCadTables& tables_;
        std::vector<std::unique_ptr<ComponentNodes>> groups_;
        ComponentNodes none_ { tables_, -1 };
    };

    // Node groups of component names. Components mostly come in the order of their nodes, so the
    // group after the one last found is compared before the index is asked.
    class ComponentGroups
    {
    public:
        explicit ComponentGroups(const GenCadTables& tables)
            : tables_(tables)
        {
        }
        // -1 when no node names the component.
        std::int32_t operator()(std::string_view component)
        {
            const GenCadIndex& index = tables_.index;
            if (next_ + 1 < index.nodeGroupStart.size()) {
                const auto first = static_cast<std::size_t>(index.nodeGroupStart[next_]);
                const GenCadNode& node
                    = tables_.Nodes[static_cast<std::size_t>(index.nodeOrder[first])];
                if (node.Component == component)
                    return static_cast<std::int32_t>(next_++);
            }
            const std::int32_t group = firstOf(index.nodeGroup, component);
            if (group >= 0)
                next_ = static_cast<std::size_t>(group) + 1;
            return group;
        }

    private:
        const GenCadTables& tables_;
        std::size_t next_ = 0; // the group compared first
    };

    // Net numbers of route names. Routes mostly come in the order of their signals, so the signal
    // after the one last found is compared before the index is asked.
    class RouteNets
    {
    public:
        explicit RouteNets(const GenCadTables& tables)
            : tables_(tables)
        {
        }
        std::int32_t operator()(std::string_view name)
        {
            const std::vector<GenCadSignal>& all = tables_.Signals;
            if (next_ < all.size() && all[next_].Name == name)
                return tables_.index.signalNet[++next_];
            const std::int32_t net = IP_GenCad_NetNumberOfName(tables_, name);
            if (net > 0)
                next_ = static_cast<std::size_t>(net);
            return net;
        }

    private:
        const GenCadTables& tables_;
        std::size_t next_ = 0; // the signal compared first
    };

    // A turn counter-clockwise by whole degrees, with the angle factor 0.0174533 per degree; its
    // sine and cosine are worked out once for all the pins of a component.
    class Turn
    {
    public:
        explicit Turn(std::int16_t degrees)
            : cos_(std::cos(IP_GenCad_NormalAngle(degrees) * 0.0174533))
            , sin_(std::sin(IP_GenCad_NormalAngle(degrees) * 0.0174533))
        {
        }
        void apply(double& x, double& y) const
        {
            const double turnedX = cos_ * x - sin_ * y;
            const double turnedY = sin_ * x + cos_ * y;
            x = turnedX;
            y = turnedY;
        }

    private:
        double cos_;
        double sin_;
    };

    // What a via's padstack is.
    struct ViaPadstack {
        bool isPad = false;
        bool isThrough = false;
        const GenCadPad* pad = nullptr; // the pad that gives the via's size
    };

    // What a shape pin's pad is, whichever component it is placed with.
    struct PinPad {
        double drill = 0;
        LayerCode access = kNoLayer;
        LayerCode flippedAccess = kNoLayer; // on a flipped component
        std::int16_t shape = 0;
        double sizeX = 0;
        double sizeY = 0;
    };

    PinPad pinPadOf(const GenCadTables& tables, const GenCadShapePin& p)
    {
        PinPad pad;
        pad.drill = IP_GenCad_DrillOf(tables, p.Padstack);
        std::string_view layer = p.Layer;
        pad.access = IP_GenCad_LayerCodeOf(tables, layer);
        // A flipped component's pins go to the other side; the pad is still the one of the shape's
        // own side.
        pad.flippedAccess = layer == "TOP" ? IP_GenCad_LayerCodeOf(tables, "BOTTOM")
            : layer == "BOTTOM"            ? IP_GenCad_LayerCodeOf(tables, "TOP")
                                           : pad.access;
        if (pad.drill > 0) {
            pad.access = 0;
            pad.flippedAccess = 0;
            layer = "ALL";
        }
        if (const GenCadPad* shaped = padOfReference(tables, p.Padstack, layer))
            pad.shape = shaped->Shape;
        // The size is the one of the shape's first pin of this name.
        const std::int32_t first = firstOf(tables.index.shapePinByName,
            std::pair<std::string_view, std::string_view>(p.Shape, p.Pin));
        if (const GenCadPad* sized = padOfReference(
                tables, tables.ShapePins[static_cast<std::size_t>(first)].Padstack, layer)) {
            pad.sizeX = sized->SizeX;
            pad.sizeY = sized->SizeY;
        }
        return pad;
    }

} // namespace

void IP_GenCad_IndexTables(GenCadTables& tables)
{
    GenCadIndex& index = tables.index;
    index = GenCadIndex {};
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(tables.Pads.size()); ++i)
        indexFirst(
            index.padByName, std::string_view(tables.Pads[static_cast<std::size_t>(i)].Name), i);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(tables.Padstacks.size()); ++i) {
        const GenCadPadstackEntry& e = tables.Padstacks[static_cast<std::size_t>(i)];
        indexFirst(index.padstackFirst, std::string_view(e.Padstack), i);
        indexFirst(index.padstackEntryByPad, std::string_view(e.Pad), i);
        indexFirst(index.padstackEntryByLayer,
            std::pair<std::string_view, std::string_view>(e.Padstack, e.Layer), i);
    }
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(tables.ShapePins.size()); ++i) {
        const GenCadShapePin& p = tables.ShapePins[static_cast<std::size_t>(i)];
        index.shapePins[p.Shape].push_back(i);
        indexFirst(
            index.shapePinByName, std::pair<std::string_view, std::string_view>(p.Shape, p.Pin), i);
    }
    // The net of every SIGNAL line is the number of the first signal of its name.
    std::vector<std::int32_t>& signalNet = index.signalNet;
    signalNet.assign(tables.Signals.size() + 1, 0);
    index.signalNumber.reserve(tables.Signals.size());
    for (std::size_t k = 0; k < tables.Signals.size(); ++k) {
        const GenCadSignal& signal = tables.Signals[k];
        signalNet[k + 1] = index.signalNumber.try_emplace(signal.Name, signal.Number).first->second;
    }
    const std::size_t nodes = tables.Nodes.size();
    std::vector<std::int32_t> groupOf(nodes);
    index.nodeNet.resize(nodes);
    for (std::size_t i = 0; i < nodes; ++i) {
        const GenCadNode& n = tables.Nodes[i];
        // The nodes of a component mostly follow one another: the group of the node before serves.
        if (i > 0 && n.Component == tables.Nodes[i - 1].Component) {
            groupOf[i] = groupOf[i - 1];
        } else {
            const auto groups = static_cast<std::int32_t>(index.nodeGroup.size());
            groupOf[i] = index.nodeGroup.try_emplace(n.Component, groups).first->second;
        }
        index.nodeNet[i] = n.Signal > 0 ? signalNet[static_cast<std::size_t>(n.Signal)]
                                        : IP_GenCad_NetNumberOfName(tables, n.Net);
    }
    index.nodeGroupStart.assign(index.nodeGroup.size() + 1, 0);
    for (const std::int32_t g : groupOf)
        ++index.nodeGroupStart[static_cast<std::size_t>(g) + 1];
    std::partial_sum(
        index.nodeGroupStart.begin(), index.nodeGroupStart.end(), index.nodeGroupStart.begin());
    std::vector<std::int32_t> next(index.nodeGroupStart.begin(), index.nodeGroupStart.end() - 1);
    index.nodeOrder.resize(nodes);
    for (std::size_t i = 0; i < nodes; ++i)
        index.nodeOrder[static_cast<std::size_t>(next[static_cast<std::size_t>(groupOf[i])]++)]
            = static_cast<std::int32_t>(i);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(tables.Tracks.size()); ++i)
        indexFirst(index.trackByName,
            std::string_view(tables.Tracks[static_cast<std::size_t>(i)].Name), i);
}

LayerCode IP_GenCad_LayerCodeOf(const GenCadTables& tables, std::string_view name)
{
    const std::int32_t code = firstOf(tables.index.layerCode, name);
    return code < 0 ? kNoLayer : static_cast<LayerCode>(code);
}

std::int32_t IP_GenCad_NetNumberOfName(const GenCadTables& tables, std::string_view name)
{
    const auto it = tables.index.signalNumber.find(name);
    return it == tables.index.signalNumber.end() ? 0 : it->second;
}

std::string_view IP_GenCad_NetNameOfNumber(const GenCadTables& tables, std::int32_t number)
{
    // Signals are numbered 1, 2, 3 ... in table order.
    if (number < 1 || number > static_cast<std::int32_t>(tables.Signals.size()))
        return {};
    return tables.Signals[static_cast<std::size_t>(number - 1)].Name;
}

std::int32_t IP_GenCad_NetNumberOfPin(
    const GenCadTables& tables, std::string_view component, std::string_view pin)
{
    return ComponentNodes(tables, component).netOf(pin);
}

double IP_GenCad_DrillOf(const GenCadTables& tables, std::string_view name)
{
    // The first entry whose pad or whose padstack has the name.
    const std::int32_t byPad = firstOf(tables.index.padstackEntryByPad, name);
    const std::int32_t byPadstack = firstOf(tables.index.padstackFirst, name);
    std::int32_t i = byPad;
    if (i < 0 || (byPadstack >= 0 && byPadstack < i))
        i = byPadstack;
    return i < 0 ? 0 : tables.Padstacks[static_cast<std::size_t>(i)].Drill;
}

std::string_view IP_GenCad_PadOfPadstack(
    const GenCadTables& tables, std::string_view padstack, std::string_view layer)
{
    const std::int32_t i = layer == "ALL"
        ? firstOf(tables.index.padstackFirst, padstack)
        : firstOf(tables.index.padstackEntryByLayer, std::pair(padstack, layer));
    return i < 0 ? std::string_view {}
                 : std::string_view(tables.Padstacks[static_cast<std::size_t>(i)].Pad);
}

bool IP_GenCad_IsPadName(const GenCadTables& tables, std::string_view name)
{
    return tables.index.padByName.contains(name);
}

bool IP_GenCad_IsThroughPadstack(const GenCadTables& tables, std::string_view padstack)
{
    const std::int32_t first = firstOf(tables.index.padstackFirst, padstack);
    if (first < 0)
        return false;
    bool top = false;
    bool bottom = false;
    // The run of entries from the padstack's first entry up to an entry of another padstack.
    for (std::size_t i = static_cast<std::size_t>(first);
         i < tables.Padstacks.size() && tables.Padstacks[i].Padstack == padstack; ++i) {
        top = top || tables.Padstacks[i].Layer == "TOP";
        bottom = bottom || tables.Padstacks[i].Layer == "BOTTOM";
    }
    return top && bottom;
}

double IP_GenCad_TrackWidthOf(const GenCadTables& tables, std::string_view name)
{
    const std::int32_t i = firstOf(tables.index.trackByName, name);
    return i < 0 ? 0 : tables.Tracks[static_cast<std::size_t>(i)].Width;
}

void IP_GenCad_RotateOffset(std::int16_t degrees, double& x, double& y)
{
    Turn(degrees).apply(x, y);
}

std::int16_t IP_GenCad_NormalAngle(std::int16_t degrees)
{
    return static_cast<std::int16_t>((degrees % 360 + 360) % 360);
}

void IP_GenCad_SwapRotatedSize(
    std::int16_t degrees, double& sizeX, double& sizeY, std::int16_t shape)
{
    degrees = IP_GenCad_NormalAngle(degrees);
    if ((degrees == 90 || degrees == 270) && shape == kRectangle)
        std::swap(sizeX, sizeY);
}

void IP_GenCad_BuildLayers(GenCadTables& tables)
{
    std::unordered_map<std::string_view, bool> known;
    std::string_view previous;
    const auto collect = [&](GenCadText name) {
        // Layers come in runs: a name like the one before is known already.
        if (!tables.LayerNames.empty() && name == previous)
            return;
        previous = name;
        if (known.try_emplace(name, true).second)
            tables.LayerNames.push_back(name);
    };
    for (const GenCadComponent& c : tables.Components)
        collect(c.Layer);
    for (const GenCadRouteSegment& s : tables.RouteSegments)
        collect(s.Layer);

    // TOP first, the other layers in order of first use, BOTTOM last.
    std::int32_t code = 1;
    const auto add = [&](GenCadText name) { tables.Layers.push_back({ name, toInt16(code++) }); };
    if (known.contains("TOP"))
        add("TOP");
    for (const GenCadText name : tables.LayerNames)
        if (name != "TOP" && name != "BOTTOM")
            add(name);
    if (known.contains("BOTTOM"))
        add("BOTTOM");
    for (const GenCadLayer& layer : tables.Layers)
        tables.index.layerCode.try_emplace(layer.Name, layer.Code);
}

std::size_t IP_GenCad_BuildPadsAndComponents(
    const GenCadTables& tables, CadBoardData& board, CadProgress& progress)
{
    std::size_t tooLarge = 0;
    const double factor = tables.UnitFactor;
    GrowableTable<PadRecord>& pads = board.PadTable;
    std::size_t pins = 0;
    for (const GenCadComponent& c : tables.Components)
        if (const auto it = tables.index.shapePins.find(c.Shape);
            it != tables.index.shapePins.end())
            pins += it->second.size();
    // A shape of many pins placed many times could make more pads than any board has: refused
    // before the room for them is taken.
    if (pins + tables.Vias.size() > static_cast<std::size_t>(kCadPadLimit))
        throw CadFileRefused(
            cadPadLimitReason(static_cast<std::int64_t>(pins + tables.Vias.size())));
    pads.reserve(static_cast<std::int32_t>(pins + tables.Vias.size()));

    std::vector<PinPad> pinPads;
    pinPads.reserve(tables.ShapePins.size());
    for (const GenCadShapePin& p : tables.ShapePins)
        pinPads.push_back(pinPadOf(tables, p));

    ComponentGroups groupOf(tables);
    ComponentNets componentNets(tables);
    for (const GenCadComponent& c : tables.Components) {
        const auto shapePins = tables.index.shapePins.find(c.Shape);
        if (shapePins == tables.index.shapePins.end())
            continue;
        const ComponentNodes& nets = componentNets.of(groupOf(c.Name));
        const bool flipped = c.Flip == "FLIP";
        // A turn of any sign counts as its angle modulo 360: -90 places as 270.
        const std::int16_t rotation = IP_GenCad_NormalAngle(c.Rotation);
        const Turn turn(rotation);
        for (const std::int32_t pinIndex : shapePins->second) {
            const GenCadShapePin& p = tables.ShapePins[static_cast<std::size_t>(pinIndex)];
            const PinPad& pad = pinPads[static_cast<std::size_t>(pinIndex)];
            PadValues v;
            v.net = nets.netOf(p.Pin);
            v.netName = IP_GenCad_NetNameOfNumber(tables, v.net);
            v.component = c.Name;
            v.pin = p.Pin;
            v.package = c.Device;
            v.drill = pad.drill;
            v.access = flipped ? pad.flippedAccess : pad.access;
            v.shape = pad.shape;
            v.sizeX = pad.sizeX;
            v.sizeY = pad.sizeY;

            // Mirrored, then turned by the component; the pin's own turn changes only the size.
            double x = p.X;
            double y = p.Y;
            if (c.Mirror == "MIRRORX")
                y = -y;
            if (c.Mirror == "MIRRORY")
                x = -x;
            if (rotation > 0) {
                turn.apply(x, y);
                IP_GenCad_SwapRotatedSize(rotation, v.sizeX, v.sizeY, v.shape);
            }
            IP_GenCad_SwapRotatedSize(p.Rotation, v.sizeX, v.sizeY, v.shape);
            v.x = c.X + x;
            v.y = c.Y + y;
            v.rotation = IP_GenCad_NormalAngle(p.Rotation);
            try {
                tooLarge += IP_GenCad_AddPad(pads, factor, v) ? 0 : 1;
            } catch (const CadFileRefused& refused) {
                throw CadFileRefused(std::string(refused.what()) + " (component "
                    + std::string(c.Name) + ", pin " + std::string(p.Pin) + ")");
            }
        }
    }
    progress.yield();

    RouteNets netOfRoute(tables);
    LastAnswer<std::int32_t> routeNet;
    // Each padstack is looked into once, however the vias alternate between them.
    std::unordered_map<std::string_view, ViaPadstack> padstacks;
    for (const GenCadVia& via : tables.Vias) {
        auto [known, added] = padstacks.try_emplace(via.Padstack);
        if (added)
            known->second = ViaPadstack { IP_GenCad_IsPadName(tables, via.Padstack),
                IP_GenCad_IsThroughPadstack(tables, via.Padstack),
                padOfReference(tables, via.Padstack, "ALL") };
        const ViaPadstack& padstack = known->second;
        PadValues v;
        const std::string_view layer = via.Layer;
        if (layer == "TOP" || layer == "BOTTOM") {
            if (padstack.isPad)
                v.access = IP_GenCad_LayerCodeOf(tables, layer);
            else if (padstack.isThrough)
                v.access = 0;
            else
                continue;
        } else if (layer == "INNER") {
            if (!padstack.isPad && !padstack.isThrough)
                continue;
            v.access = 0;
        } else if (layer == "ALL") {
            v.access = 0;
        } else {
            // A via on a named layer lies on that layer; one on a layer the board lacks is dropped.
            v.access = IP_GenCad_LayerCodeOf(tables, layer);
        }
        v.net = routeNet(via.Net, netOfRoute);
        v.netName = via.Net;
        v.component = "VIA";
        v.pin = "1";
        v.package = "VIA";
        v.drill = via.Drill;
        v.x = via.X;
        v.y = via.Y;
        v.shape = kRound;
        if (padstack.pad) {
            v.sizeX = padstack.pad->SizeX;
            v.sizeY = padstack.pad->SizeY;
        }
        tooLarge += IP_GenCad_AddPad(pads, factor, v) ? 0 : 1;
    }
    progress.yield();
    return tooLarge;
}

void IP_GenCad_BuildTracks(const GenCadTables& tables, CadBoardData& board, CadProgress& progress)
{
    RouteNets netOfRoute(tables);
    LastAnswer<std::int32_t> routeNet;
    LastAnswer<LayerCode> layerCode;
    LastAnswer<double> trackWidth;
    for (const GenCadRouteSegment& s : tables.RouteSegments) {
        const std::int32_t net = routeNet(s.Net, netOfRoute);
        const LayerCode layer = layerCode(
            s.Layer, [&](std::string_view name) { return IP_GenCad_LayerCodeOf(tables, name); });
        const double width = trackWidth(
            s.Track, [&](std::string_view name) { return IP_GenCad_TrackWidthOf(tables, name); });
        IP_GenCad_AddTrack(board.Tracks, tables.UnitFactor, net, s, layer, width);
    }
    progress.yield();
}

std::int32_t IP_GenCad_SinglePinStart(const GenCadTables& tables)
{
    // Counted from the number of nodes, but never at or below a signal's own number.
    const auto nodes = static_cast<std::int32_t>(tables.Nodes.size());
    const auto signalCount = static_cast<std::int32_t>(tables.Signals.size());
    return std::max(nodes, signalCount + 1);
}

void IP_GenCad_AddSinglePinNets(const GenCadTables& tables, CadBoardData& board)
{
    IP_AddSinglePinNets(board, IP_GenCad_SinglePinStart(tables));
}

void IP_GenCad_FillLayerCombo(const GenCadTables& tables, CadBoardData& board)
{
    if (tables.Layers.empty())
        throw CadFileRefused("no layers");
    board.LayerCodeThrough = "00";
    board.LayerCodeTop = "01";
    board.LayerCodeBottom = "02";
    board.LayerList.clear();
    for (const GenCadLayer& layer : tables.Layers) {
        board.LayerList.push_back(std::to_string(layer.Code) + " - " + std::string(layer.Name));
        board.LayerCodeBottom = std::to_string(layer.Code);
    }
    board.DisplayLayer = toInt16(Val(board.LayerList.front()));
}

} // namespace ktv
