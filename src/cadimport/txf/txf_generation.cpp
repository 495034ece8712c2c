// The steps that build the board from the TXF working tables: layers numbered and sorted, one pad
// per placed shape pin and per via, single-pin nets, track segments, layer codes and layer list.
#include "cadimport/common/named_layers.h"
#include "cadimport/txf/txf_tables.h"

#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"
#include "platform/compat/text_codec.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace ktv
{

namespace
{
    // The two feature shapes pads are given: std_pad pads and vias get kRound, smd_pad and
    // smd_contact_pad pads get kRectangle.
    constexpr std::int16_t kRound = 1;
    constexpr std::int16_t kRectangle = 6;
    // Degrees to radians as the station has always turned TXF pins: not exactly pi / 180.
    constexpr double kRadiansPerDegree = 0.0174533;
    // The net of the pins the file lists as unconnected.
    constexpr std::string_view kUnconnectedNet = "...undef";

    // Returns the index stored under key, or -1 when the key is absent, so callers can tell a
    // missing name from index 0.
    template <class Map, class Key> std::int32_t lookUp(const Map& map, const Key& key)
    {
        const auto it = map.find(key);
        return it == map.end() ? -1 : it->second;
    }

    // A record the board cannot hold refuses the file at the record's line, `what()` naming it.
    template <class What, class Build> void refusedAt(std::size_t line, What&& what, Build&& build)
    {
        // what is called only on failure, so the prefix text and its code-page conversion are
        // built only for the refused record. A CadFileRefused from inside keeps its reason after
        // the prefix. An OverflowError becomes a refusal with a fixed reason. Any other exception
        // passes through unchanged.
        try {
            build();
        } catch (const CadFileRefused& refused) {
            throw CadFileRefused(what() + refused.what(), line);
        } catch (const OverflowError&) {
            throw CadFileRefused(what() + "A number is too large for its field.", line);
        }
    }
} // namespace

void IP_TopCADV5_NumberLayers(TxfTables& tables)
{
    for (TxfLayer& layer : tables.Layers) {
        // A layer's number is its layer_order plus one, so order 0 becomes layer 1. The largest
        // int32 order is refused first, because adding one to it would overflow.
        if (layer.Order == std::numeric_limits<std::int32_t>::max())
            throw CadFileRefused("The layer " + cp1252ToUtf8(layer.Name)
                + " has a layer_order too large to number it.");
        layer.Number = layer.Order + 1;
    }
}

void IP_TopCADV5_SortLayers(TxfTables& tables)
{
    // The sort is stable, so layers that share a number keep their file order. TxfIndex and the
    // layer list rely on this order: the first layer of a track id wins, and front and back give
    // top and bottom.
    std::stable_sort(tables.Layers.begin(), tables.Layers.end(),
        [](const TxfLayer& a, const TxfLayer& b) { return a.Number < b.Number; });
}

double IP_TopCADV5_UnitFactor(const TxfTables& tables)
{
    // Only ASCII a-z is raised, so "mm", "Mm" and "MM" all match. The factor turns one file unit
    // into mils: 39.3701 mils per millimetre, 1 for mils. Any other unit refuses the file at the
    // line the unit was read from.
    std::string unit = tables.Unit;
    for (char& c : unit)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (unit == "MM")
        return 39.3701;
    if (unit == "MILS")
        return 1;
    throw CadFileRefused("Unrecognised File Unit in function IP_TopCADV5_ToMils() (unit \""
            + cp1252ToUtf8(tables.Unit) + "\").",
        tables.UnitLine);
}

std::int32_t IP_TopCADV5_WholeTurn(double degrees)
{
    // A NaN or infinite angle is reported as OverflowError, which refusedAt turns into the
    // too-large-number refusal.
    if (!std::isfinite(degrees))
        throw OverflowError();
    // fmod keeps the sign, and rounding can reach a full turn, so both are folded back into
    // 0..359. For example, 359.6 rounds to 360 and % 360 gives 0; -90.4 gives -90 and then 270.
    const double turn = roundHalfEven(std::fmod(degrees, 360.0));
    const auto whole = static_cast<std::int32_t>(turn) % 360;
    return whole < 0 ? whole + 360 : whole;
}

void IP_TopCADV5_SwapRotatedPadSize(
    std::int32_t rotation, double& sizeX, double& sizeY, std::int16_t shape)
{
    // Only rectangles at 90 or 270 swap width and height, for example 60 x 20 at 90 becomes 20 x
    // 60. Round pads and other angles are left alone. Two swaps in a row restore the original
    // size.
    if ((rotation == 90 || rotation == 270) && shape == kRectangle)
        std::swap(sizeX, sizeY);
}

// The unit factor is fixed here, so an unknown unit refuses the file before any pad is generated.
// The index keeps a reference to tables, which must outlive it and stay unchanged.
TxfIndex::TxfIndex(const TxfTables& tables)
    : tables_(tables)
    , factor_(IP_TopCADV5_UnitFactor(tables))
{
    const auto& shapes = tables.Shapes.items;
    shapes_.reserve(shapes.size());
    // try_emplace keeps the first shape of a duplicate name, so findShape returns the earliest
    // one; padstacks below work the same way.
    for (std::size_t i = 0; i < shapes.size(); ++i)
        shapes_.try_emplace(shapes[i].Name, static_cast<std::int32_t>(i));
    const auto& padstacks = tables.Padstacks.items;
    padstacks_.reserve(padstacks.size());
    for (std::size_t i = 0; i < padstacks.size(); ++i)
        padstacks_.try_emplace(padstacks[i].Name, static_cast<std::int32_t>(i));

    // Pad parameters come in runs of one name (its place_comp and place_solder records); only the
    // first run of a name counts.
    const auto& params = tables.PadParameters.items;
    padParameterOfPad_.reserve(params.size());
    firstPadParameter_.reserve(params.size());
    // Within a run, the chosen record is the first smd_contact_pad, otherwise the last smd_pad or
    // std_pad. For example, std_pad, smd_pad picks the smd_pad; smd_pad, smd_contact_pad, std_pad
    // picks the contact pad. A run with neither stores -1, which still blocks later runs of that
    // name.
    for (std::size_t i = 0; i < params.size();) {
        const std::string_view name = params[i].Name;
        std::size_t end = i;
        std::int32_t found = -1;
        bool contact = false;
        for (; end < params.size() && params[end].Name == name; ++end) {
            const std::string& type = params[end].PadType;
            if (!contact && type == "smd_contact_pad") {
                found = static_cast<std::int32_t>(end);
                contact = true;
            } else if (!contact && (type == "smd_pad" || type == "std_pad")) {
                found = static_cast<std::int32_t>(end);
            }
        }
        padParameterOfPad_.try_emplace(name, found);
        i = end;
    }
    // Unlike padParameterOfPad_, this maps each name to its first record whatever its type;
    // getViaDiameter takes diameters from it.
    for (std::size_t i = 0; i < params.size(); ++i)
        firstPadParameter_.try_emplace(params[i].Name, static_cast<std::int32_t>(i));

    // Layers are already sorted, so a track id given by several layers maps to the lowest number.
    // highestLayer_ is the number whose pins addComponentPads mirrors.
    for (const TxfLayer& layer : tables.Layers) {
        layerNumbers_.try_emplace(layer.TrackId, layer.Number);
        highestLayer_ = std::max(highestLayer_, layer.Number);
    }

    const auto& nets = tables.Nets.items;
    // Each net's number is that of the first net of its name, found as the name is entered.
    netNumbers_.reserve(nets.size());
    netNumberOfNet_.reserve(nets.size());
    // ReadNetList numbers nets from 1 in table order, so netNumberOfNet_[i] is i + 1 unless an
    // earlier net has the same name.
    for (const TxfNet& net : nets)
        netNumberOfNet_.push_back(netNumbers_.try_emplace(net.Name, net.Number).first->second);

    // Every entry of every pin list counts, the spare one too.
    netPins_.reserve(tables.NetPins.size(), tables.Components.items.size());
    // Each pin is entered in net order with the table index of its net, and the table is finished
    // before any look-up.
    for (std::size_t i = 0; i < nets.size(); ++i)
        for (const TxfNetPin& pin : tables.pinsOf(nets[i]))
            netPins_.add(pin.Designator, pin.PinName, static_cast<std::int32_t>(i));
    netPins_.finish();

    const auto& vias = tables.ViaDefinitions.items;
    lastViaDefinition_.reserve(vias.size());
    // Assignment rather than try_emplace, so the last via definition of a name wins.
    for (std::size_t i = 0; i < vias.size(); ++i)
        lastViaDefinition_[vias[i].Name] = static_cast<std::int32_t>(i);
}

std::int32_t TxfIndex::findShape(std::string_view name) const
{
    return lookUp(shapes_, name);
}

bool TxfIndex::shapeHasPins(std::int32_t shape) const
{
    const TxfShape& s = tables_.Shapes.items[static_cast<std::size_t>(shape)];
    // The last pin of a shape is the spare the read fills. So a shape has pins when it holds more
    // than one entry, or when its single entry has a padstack or pin name.
    return s.Pins.size() > 1 || !s.Pins[0].PadstackName.empty() || !s.Pins[0].PinName.empty();
}

std::string_view TxfIndex::firstPadOfPadstack(std::string_view padstack) const
{
    const std::int32_t i = lookUp(padstacks_, padstack);
    if (i < 0)
        return {};
    const TxfPadstack& p = tables_.Padstacks.items[static_cast<std::size_t>(i)];
    // The read writes each completed pad into the last entry of Pads and appends a fresh one. So
    // only a list of more than one entry holds a completed first pad. An unknown padstack, or one
    // without pads, gives an empty name.
    return p.Pads.size() > 1 ? std::string_view(p.Pads[0].PadName) : std::string_view {};
}

std::int32_t TxfIndex::findPadParameter(std::string_view pad) const
{
    return lookUp(padParameterOfPad_, pad);
}

std::int32_t TxfIndex::contactPadLayer(std::string_view padstack) const
{
    const std::int32_t i = lookUp(padstacks_, padstack);
    if (i < 0)
        return 0;
    const auto& pads = tables_.Padstacks.items[static_cast<std::size_t>(i)].Pads;
    // An unknown padstack gives 0. Pads are scanned without the trailing spare. Any pad from layer
    // 0 to 0 makes the answer 0 at once; otherwise a pad from 1 to 1 makes it 1. The result is a
    // track id, which layerNumberOf turns into a layer number.
    bool onLayer1 = false;
    for (std::size_t p = 0; p + 1 < pads.size(); ++p) {
        if (pads[p].FirstLayer == 0 && pads[p].LastLayer == 0)
            return 0;
        if (pads[p].FirstLayer == 1 && pads[p].LastLayer == 1)
            onLayer1 = true;
    }
    return onLayer1 ? 1 : 0;
}

std::int32_t TxfIndex::layerNumberOf(std::int32_t trackId) const
{
    // A track id that no layer has gives layer number 0.
    const auto it = layerNumbers_.find(trackId);
    return it == layerNumbers_.end() ? 0 : it->second;
}

const std::string* TxfIndex::findNetOfPin(std::string_view designator, std::string_view pin) const
{
    // When several nets list the same designator and pin, the entry netPins_.last returns decides.
    // A pin that no net lists gives null.
    const std::int32_t i = netPins_.last(designator, pin);
    return i < 0 ? nullptr : &tables_.Nets.items[static_cast<std::size_t>(i)].Name;
}

std::int32_t TxfIndex::findNetNumber(std::string_view name) const
{
    // An unknown name gives 0, a number no net takes, since ReadNetList numbers them from 1.
    const auto it = netNumbers_.find(name);
    return it == netNumbers_.end() ? 0 : it->second;
}

std::int32_t TxfIndex::findNetNumber(std::string_view name, std::size_t& next) const
{
    const auto& nets = tables_.Nets.items;
    // This is the fast path for callers walking records in net-table order: when the net at next
    // has the name, its number is returned and next moves on. For example, with nets A, B and
    // records A, A, B: the first A takes nets[0] and next becomes 1. The second A misses nets[1],
    // finds number 1 by name and sets next to 1. B then takes nets[1].
    if (next < nets.size() && nets[next].Name == name)
        return netNumberOfNet_[next++];
    // A net's number is its place in the table from 1: the search goes on after it.
    const std::int32_t number = findNetNumber(name);
    // An unknown name returns 0 and leaves next where it was.
    if (number > 0)
        next = static_cast<std::size_t>(number);
    return number;
}

double TxfIndex::getViaDiameter(const TxfVia& via) const
{
    // The diameter is in file units. It comes from the last via definition of the via's name;
    // failing that, from the first pad parameter of the first pad of the padstack of that name. It
    // is 0 when neither exists.
    const std::int32_t definition = lookUp(lastViaDefinition_, std::string_view(via.Name));
    if (definition >= 0)
        return tables_.ViaDefinitions.items[static_cast<std::size_t>(definition)].Diameter;
    if (lookUp(padstacks_, std::string_view(via.Name)) < 0)
        return 0;
    const std::int32_t param = lookUp(firstPadParameter_, firstPadOfPadstack(via.Name));
    return param < 0 ? 0 : tables_.PadParameters.items[static_cast<std::size_t>(param)].Diameter;
}

namespace
{
    // What a shape pin's pad takes from the padstack and pad tables, found once for every shape.
    struct ShapePinPad {
        std::int32_t param = -1; // its pad parameter, -1 for a pin that makes no pad
        std::int32_t contactAccess = 0; // the layer of a contact pad
        // From the pad parameter: its shape and size (thou) before any turn.
        std::int16_t shape = 0;
        // Set only for smd_contact_pad; only then is contactAccess used as the pad's access.
        bool contact = false;
        double sizeX = 0;
        double sizeY = 0;
    };

    // Builds each shape's ShapePinPad list on first request and keeps it. shapes_ is sized once in
    // the constructor and never resized, so a reference returned by of stays valid across later
    // calls.
    class ShapePinPads
    {
    public:
        explicit ShapePinPads(const TxfIndex& index)
            : index_(index)
            , shapes_(index.tables().Shapes.items.size())
            , found_(shapes_.size(), false)
        {
        }
        // The pads of the pins of shape s, in its pin order.
        const std::vector<ShapePinPad>& of(std::int32_t s)
        {
            const auto i = static_cast<std::size_t>(s);
            // found_, not an empty list, marks a shape as done, so a shape whose list came out
            // empty is not scanned again.
            if (!found_[i]) {
                found_[i] = true;
                // Every entry of Pins gets a ShapePinPad, the spare included, so pads[k] lines up
                // with Pins[k] in addComponentPads.
                for (const TxfShapePin& pin : index_.tables().Shapes.items[i].Pins) {
                    ShapePinPad pad;
                    pad.param
                        = index_.findPadParameter(index_.firstPadOfPadstack(pin.PadstackName));
                    // Worked out for every pin, though addComponentPads reads it only for contact
                    // pads.
                    pad.contactAccess
                        = index_.layerNumberOf(index_.contactPadLayer(pin.PadstackName));
                    if (pad.param >= 0)
                        describe(pad);
                    shapes_[i].push_back(pad);
                }
            }
            return shapes_[i];
        }

    private:
        void describe(ShapePinPad& pad) const
        {
            const TxfPadParameter& param
                = index_.tables().PadParameters.items[static_cast<std::size_t>(pad.param)];
            // A pad type other than these three leaves shape 0 and both sizes 0.
            if (param.PadType == "std_pad") {
                pad.shape = kRound;
            } else if (param.PadType == "smd_pad") {
                pad.shape = kRectangle;
            } else if (param.PadType == "smd_contact_pad") {
                pad.shape = kRectangle;
                pad.contact = true;
            }
            if (pad.shape == kRectangle) {
                // The two points added, as TXF pads give them.
                pad.sizeX = index_.toMils(param.Start.X + param.End.X);
                pad.sizeY = index_.toMils(param.Start.Y + param.End.Y);
            } else if (pad.shape == kRound) {
                pad.sizeX = pad.sizeY = index_.toMils(param.Diameter);
            }
        }

        const TxfIndex& index_;
        std::vector<std::vector<ShapePinPad>> shapes_;
        std::vector<bool> found_;
    };

    // The pads a read will make: every pin of a placed shape whose padstack leads to a pad
    // parameter, and every via. Counted before any is made, so a file that would make more than
    // the station holds is refused before the memory is taken.
    double padsToMake(const TxfIndex& index, ShapePinPads& shapePads)
    {
        const TxfTables& t = index.tables();
        // -1 marks a shape not counted yet. Each shape's count is worked out once and added for
        // every component that places it.
        std::vector<double> pinsOfShape(t.Shapes.items.size(), -1);
        // Counting in double lets a sum beyond the int32 range still compare correctly against the
        // limit.
        double pads = static_cast<double>(t.Vias.records().size());
        for (const TxfComponent& c : t.Components.records()) {
            const std::int32_t s = index.findShape(c.ShapeName);
            // These are the same skips as in addComponentPads, so the count equals the pads it
            // appends.
            if (s < 0 || !index.shapeHasPins(s))
                continue;
            double& pins = pinsOfShape[static_cast<std::size_t>(s)];
            if (pins < 0) {
                pins = 0;
                // This fills the ShapePinPads cache, which addComponentPads then reuses.
                for (const ShapePinPad& pad : shapePads.of(s))
                    if (pad.param >= 0)
                        ++pins;
            }
            pads += pins;
        }
        return pads;
    }

    void addComponentPads(const TxfIndex& index, ShapePinPads& shapePads, const TxfComponent& c,
        CadBoardData& board, TxfProgress& progress)
    {
        const TxfTables& t = index.tables();
        const std::int32_t s = index.findShape(c.ShapeName);
        if (s < 0 || !index.shapeHasPins(s))
            return;
        // Whole degrees 0..359; the same turn drives both the coordinate rotation and the size
        // swap.
        const std::int32_t turn = IP_TopCADV5_WholeTurn(c.Rotation);
        const double angle = turn * kRadiansPerDegree;
        const double cosA = std::cos(angle);
        const double sinA = std::sin(angle);
        const std::int32_t componentAccess = index.layerNumberOf(c.Layer);
        const auto netPins = index.netPinsOf(c.Designator);
        const auto& pins = t.Shapes.items[static_cast<std::size_t>(s)].Pins;
        const std::vector<ShapePinPad>& pads = shapePads.of(s);
        for (std::size_t k = 0; k < pins.size(); ++k) {
            const TxfShapePin& pin = pins[k];
            const ShapePinPad& pad = pads[k];
            if (pad.param < 0)
                continue;
            const std::int16_t shape = pad.shape;
            // Contact pads take the layer of their padstack's contact pad, round pads take access
            // 0, and other pads take the component's layer.
            std::int32_t access = 0;
            if (pad.contact)
                access = pad.contactAccess;
            else if (shape != kRound)
                access = componentAccess;

            double sizeX = pad.sizeX;
            double sizeY = pad.sizeY;

            // Pins of the last layer are mirrored about the component's X axis.
            double x = pin.Pivot.X;
            double y = pin.Pivot.Y;
            // The mirror comes before the turn: a mirrored pin at (10, 5) turned by 90 lands at
            // about (5, 10).
            if (access == index.highestLayerNumber())
                y = -y;
            IP_TopCADV5_SwapRotatedPadSize(turn, sizeX, sizeY, shape);
            // The turn is counter-clockwise about the component's pivot: a pin at (10, 0) turned
            // by 90 ends near (0, 10). Turn 0 skips the trigonometry.
            if (turn > 0) {
                const double turnedX = x * cosA - y * sinA;
                y = x * sinA + y * cosA;
                x = turnedX;
            }
            const std::int32_t pinTurn = IP_TopCADV5_WholeTurn(pin.Rotation);
            // The pin's own turn swaps the size again, so a rectangle under component 90 and pin
            // 90 keeps its original size. Only the pin's turn is written as the feature rotation.
            IP_TopCADV5_SwapRotatedPadSize(pinTurn, sizeX, sizeY, shape);

            // A pin no net lists is taken as unconnected, like the pins of "...undef".
            const std::int32_t net = TxfIndex::netOfPin(netPins, pin.PinName);
            const std::string_view netName = net < 0
                ? kUnconnectedNet
                : std::string_view(t.Nets.items[static_cast<std::size_t>(net)].Name);
            // An unconnected pad takes the number of the net named ...undef, or 0 when there is
            // none; AddSinglePinNets later renumbers such pads by name. X and Y add the component
            // pivot before converting to mils; the sizes are already in mils.
            appendPad(board.PadTable,
                { .OpCode = "317",
                    .NetNumber
                    = net < 0 ? index.findNetNumber(kUnconnectedNet) : index.netNumberOf(net),
                    .NetName = netName,
                    .Component = c.Designator,
                    .Pin = pin.PinName,
                    .PackageDescription = c.ShapeName,
                    .Plated = "P",
                    .Access = toInt16(access),
                    .X = index.toMils(x + c.Pivot.X),
                    .Y = index.toMils(y + c.Pivot.Y),
                    .FeatureShape = shape,
                    .FeatureSizeX = sizeX,
                    .FeatureSizeY = sizeY,
                    .FeatureRotation = static_cast<std::int16_t>(pinTurn) });
            // The text is built only when needed, from the pad just appended.
            progress.record([&] {
                return "9/10 -  Generating KTV730 component-pads: "
                    + std::string(board.PadTable[board.PadTable.count() - 1].Component.trimmed());
            });
            progress.tick();
        }
    }
} // namespace

void IP_TopCADV5_GenerateComponentPads(
    const TxfIndex& index, CadBoardData& board, TxfProgress& progress)
{
    const TxfTables& t = index.tables();
    ShapePinPads shapePads(index);
    // Counted before anything is appended, so a refusal leaves the pad table as it was. The count
    // also fills shapePads.
    const double pads = padsToMake(index, shapePads);
    if (pads > kCadPadLimit)
        throw CadFileRefused(cadPadLimitReason(static_cast<std::int64_t>(pads)));
    // Reserved once for all component pads and vias.
    board.PadTable.reserve(board.PadTable.count() + static_cast<std::int32_t>(pads));

    progress.step("9/10 -  Generating KTV730 component-pads: ");
    // A component's failure refuses the file at that component's line, prefixed with its
    // designator.
    for (const TxfComponent& c : t.Components.records())
        refusedAt(
            c.Line, [&] { return "Component " + cp1252ToUtf8(c.Designator) + ": "; },
            [&] { addComponentPads(index, shapePads, c, board, progress); });

    // Vias of one net and one name follow each other: their look-ups are kept for the next.
    std::string_view viaName, viaNet;
    double viaDiameter = 0;
    std::int32_t viaNetNumber = 0;
    std::size_t nextNet = 0;
    // v is incremented in the name test, so the net test compares with 1 to spot the first via.
    for (std::size_t v = 0; const TxfVia& via : t.Vias.records()) {
        if (v++ == 0 || via.Name != viaName) {
            viaName = via.Name;
            // The diameter in mils is looked up again only when the via name differs from the
            // previous via's.
            viaDiameter = index.toMils(index.getViaDiameter(via));
        }
        if (v == 1 || via.NetName != viaNet) {
            viaNet = via.NetName;
            // nextNet follows the net table, so vias in net order find their number without a map
            // look-up.
            viaNetNumber = index.findNetNumber(via.NetName, nextNet);
        }
        refusedAt(
            via.Line, [&] { return "Via " + cp1252ToUtf8(via.Name) + ": "; },
            [&] {
                // The same value serves as hole size and both feature sizes; vias have access 0
                // and no pin.
                const double diameter = viaDiameter;
                appendPad(board.PadTable,
                    { .OpCode = "317",
                        .NetNumber = viaNetNumber,
                        .NetName = via.NetName,
                        .Component = "VIA",
                        .PackageDescription = "VIA",
                        .HoleSize = toInt16(diameter),
                        .Plated = "P",
                        .Access = 0,
                        .X = index.toMils(via.Position.X),
                        .Y = index.toMils(via.Position.Y),
                        .FeatureShape = kRound,
                        .FeatureSizeX = diameter,
                        .FeatureSizeY = diameter });
            });
    }
}

void IP_TopCADV5_AddSinglePinNets(const TxfIndex& index, CadBoardData& board)
{
    const auto& nets = index.tables().Nets.items;
    const auto records = board.PadTable.records();
    // Numbered from one above the last net, one number for every pad examined.
    const double first
        = IP_SinglePinNetStart(board, toInt32(static_cast<double>(nets.back().Number) + 1));
    if (!records.empty())
        toInt32(first + static_cast<double>(records.size()) - 1); // the highest must fit
    // Pad i, if unconnected, gets first + i, so numbers follow pad positions and leave gaps. For
    // example, with first 121 and pads 2 and 4 unconnected, they become 123 and 125.
    for (std::size_t i = 0; i < records.size(); ++i) {
        PadRecord& pad = records[i];
        // The first-character test rejects most pads before the right-trimmed name is compared.
        if (pad.NetName.data()[0] != kUnconnectedNet[0]
            || pad.NetName.trimmedRight() != kUnconnectedNet)
            continue;
        const std::int32_t n = static_cast<std::int32_t>(first) + static_cast<std::int32_t>(i);
        pad.NetNumber = n;
        // Each such pad becomes a net of its own, for example VORLO_SPNET 123.
        pad.NetName = "VORLO_SPNET " + std::to_string(n);
    }
}

void IP_TopCADV5_GenerateTracks(const TxfIndex& index, CadBoardData& board, TxfProgress& progress)
{
    progress.step(
        "10/10 -  Generating KTV730 Nets: " + std::to_string(board.Tracks.TrackNet.back()));
    // The segments of a net follow each other: its number is kept for the next.
    std::string_view net;
    std::int32_t netNumber = 0;
    std::size_t nextNet = 0;
    for (std::size_t i = 0; const TxfTrack& track : index.tables().Tracks.records()) {
        if (i++ == 0 || track.NetName != net) {
            net = track.NetName;
            // Looked up only when the net name changes, through the same nextNet walk as the vias;
            // an unknown net gives 0.
            netNumber = index.findNetNumber(net, nextNet);
        }
        refusedAt(
            track.Line, [&] { return "Track of the net " + cp1252ToUtf8(track.NetName) + ": "; },
            [&] {
                // Coordinates and width become mils, then int32 or int16. The layer is the number
                // of the segment's track id, or 0 when no layer has it. A value too large for its
                // field refuses the file at the segment's line.
                IP_Eagle_AddTrackSegment(board.Tracks, netNumber,
                    toInt32(index.toMils(track.Start.X)), toInt32(index.toMils(track.Start.Y)),
                    toInt32(index.toMils(track.End.X)), toInt32(index.toMils(track.End.Y)),
                    toInt16(index.layerNumberOf(track.Layer)), toInt16(index.toMils(track.Width)),
                    0);
            });
    }
}

void IP_TopCADV5_BuildLayerList(const TxfTables& tables, CadBoardData& board)
{
    // The default codes are in place while IP_FillNamedLayerList runs. Afterwards top and bottom
    // become the lowest and highest layer numbers, for example "1" and "4" for layers 1..4, while
    // through stays "00".
    board.LayerCodeThrough = "00";
    board.LayerCodeTop = "01";
    board.LayerCodeBottom = "02";
    std::vector<NamedLayer> layers;
    layers.reserve(tables.Layers.size());
    // Each layer is listed by its number and file name, in number order.
    for (const TxfLayer& layer : tables.Layers)
        layers.push_back({ layer.Number, layer.Name });
    IP_FillNamedLayerList(board, layers, " - ");
    // Layers is sorted and never empty here, because ReadLayers refuses a file without a complete
    // layer.
    board.LayerCodeTop = std::to_string(tables.Layers.front().Number);
    board.LayerCodeBottom = std::to_string(tables.Layers.back().Number);
}

} // namespace ktv
