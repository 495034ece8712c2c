/*
 * Holds the board on the bed and answers what the needle touches. setBoard turns the pad table
 * into pads with trimmed names and half sizes. It files them in a grid of 100-thou cells, or in a
 * list of large pads, for position look-ups, and builds maps from net to pads and from component
 * pin to net. The camera artwork is swapped in under the same lock. padAt maps a machine point
 * through the placement to board thou and picks the nearest pad whose outline holds it; nodeAtPad
 * and netNode then build that pad's net circuit with the active faults applied. One mutex guards
 * all state, and pictureRevision counts board and placement changes for the cameras.
 */
#include "simulator/bench.h"

#include "platform/hmx/node_wire.h"
#include "simulator/board_artwork.h"
#include "simulator/machine_model.h"
#include "simulator/station_simulator.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>

namespace ktv::sim
{
namespace
{

    using namespace std::string_view_literals;

    // Grid cell pitch in thou. A pad is filed under every cell its outline covers, so a look-up
    // only needs the one cell that holds the point.
    constexpr double kCellThou = 100.0;
    constexpr double kMinHalfSizeThou = 5.0;
    // Above this many cells a pad goes to largePads_ instead. A pad at the origin with halves of
    // 150 thou spans cells -2..1 each way, 16 cells, and goes in the grid; halves of 500 span
    // -5..5, 121 cells, and make it a large pad.
    constexpr std::int64_t kMostCellsOfAPad = 64;

    // Half a pad's size, at least the smallest pad the needle can find and at most what covers
    // the bench's whole reach (a size that is not a number counts as the smallest).
    double halfSizeOf(double size)
    {
        const double half = std::abs(size) / 2;
        // A NaN half fails the comparison and falls to the minimum. A size of 8 gives 5, a size of
        // 30 gives 15, and no half exceeds twice the reach.
        return half >= kMinHalfSizeThou ? std::min(half, 2 * kBenchReachThou) : kMinHalfSizeThou;
    }

    std::string pinKey(const std::string& component, const std::string& pin)
    {
        // The unit separator keeps component and pin apart, so ("U1","23") and ("U12","3") give
        // different keys.
        return component + '\x1f' + pin;
    }

    std::string trimmedText(std::string_view text)
    {
        // Trims spaces and NUL characters from both ends, since either can pad a record field;
        // text made only of those gives an empty string.
        const auto first = text.find_first_not_of(" \0"sv);
        if (first == std::string_view::npos)
            return {};
        const auto last = text.find_last_not_of(" \0"sv);
        return std::string(text.substr(first, last - first + 1));
    }

} // namespace

Bench::CellKey Bench::cellOf(std::int64_t cx, std::int64_t cy)
{
    // Column goes in the high 32 bits and row in the low 32. Masking the row stops a negative
    // row's sign bits from spilling into the column, so (1, -1) gives 0x1FFFFFFFF.
    return (cx << 32) ^ (cy & 0xFFFFFFFF);
}

std::int64_t Bench::cellIndex(double v)
{
    // Floors rather than truncates, so -50 thou lands in cell -1 and not in cell 0 beside +50.
    return static_cast<std::int64_t>(std::floor(v / kCellThou));
}

bool Bench::withinReach(double x, double y)
{
    return std::abs(x) <= kBenchReachThou && std::abs(y) <= kBenchReachThou;
}

void Bench::setBoard(const GrowableTable<PadRecord>& pads)
{
    // The artwork is built before the lock is taken, so readers are not held up meanwhile. Pads,
    // artwork and revision then change together under one lock, so no reader sees one board's pads
    // with another's artwork.
    auto artwork = std::make_shared<const BoardArtwork>(pads, TrackSegmentArrays {});
    std::lock_guard lock(mutex_);
    loadPads(pads);
    artwork_ = std::move(artwork);
    ++pictureRevision_;
}

void Bench::setBoard(const BoardModel& board)
{
    auto artwork = std::make_shared<const BoardArtwork>(board.PadTable, board.Tracks);
    std::lock_guard lock(mutex_);
    loadPads(board.PadTable);
    artwork_ = std::move(artwork);
    ++pictureRevision_;
}

void Bench::loadPads(const GrowableTable<PadRecord>& pads)
{
    // Every look-up is rebuilt from scratch, because the indexes stored in them point into pads_,
    // which is cleared too.
    pads_.clear();
    grid_.clear();
    largePads_.clear();
    netPads_.clear();
    pinNets_.clear();
    pads_.reserve(static_cast<std::size_t>(pads.count()));
    for (const PadRecord& r : pads) {
        // Keep-out records get no pad index, so they can neither be probed nor join a net.
        if (r.Status == kKeepOutStatus)
            continue;
        Pad p;
        p.component = trimmedText(r.Component.view());
        p.pin = trimmedText(r.Pin.view());
        p.net = trimmedText(r.NetName.view());
        p.x = r.X;
        p.y = r.Y;
        // A round pad gives its diameter as the X size alone.
        const double sizeY = r.FeatureSizeY != 0 ? r.FeatureSizeY : r.FeatureSizeX;
        p.halfX = halfSizeOf(r.FeatureSizeX);
        p.halfY = halfSizeOf(sizeY);
        // The index the pad will have once it is appended at the end of this pass.
        const std::size_t index = pads_.size();
        // A pad whose centre lies beyond the bench's reach is never under the needle; it still
        // belongs to its net.
        if (withinReach(p.x, p.y)) {
            // The outline is clipped to the reach before cells are taken, so a pad near the edge
            // files only cells inside the reach.
            const std::int64_t x0 = cellIndex(std::max(p.x - p.halfX, -kBenchReachThou));
            const std::int64_t x1 = cellIndex(std::min(p.x + p.halfX, kBenchReachThou));
            const std::int64_t y0 = cellIndex(std::max(p.y - p.halfY, -kBenchReachThou));
            const std::int64_t y1 = cellIndex(std::min(p.y + p.halfY, kBenchReachThou));
            if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMostCellsOfAPad)
                largePads_.push_back(index);
            else
                for (std::int64_t cx = x0; cx <= x1; ++cx)
                    for (std::int64_t cy = y0; cy <= y1; ++cy)
                        grid_[cellOf(cx, cy)].push_back(index);
        }
        // Pads without a net stay probeable but are listed under no net.
        if (!p.net.empty())
            netPads_[p.net].push_back(index);
        // A repeated component and pin overwrites the earlier net; a pin without a net maps to an
        // empty string.
        pinNets_[pinKey(p.component, p.pin)] = p.net;
        pads_.push_back(std::move(p));
    }
}

std::size_t Bench::indexEntries() const
{
    std::lock_guard lock(mutex_);
    // One entry per large pad plus one per pad in each cell it covers.
    std::size_t entries = largePads_.size();
    for (const auto& [cell, padsThere] : grid_)
        entries += padsThere.size();
    return entries + (artwork_ ? artwork_->indexEntries() : 0);
}

std::shared_ptr<const BoardArtwork> Bench::artwork() const
{
    std::lock_guard lock(mutex_);
    return artwork_;
}

void Bench::setPlacement(const BoardPlacement& placement)
{
    std::lock_guard lock(mutex_);
    // Bumps the revision so the cameras redraw the moved board.
    placement_ = placement;
    ++pictureRevision_;
}

BoardPlacement Bench::placement() const
{
    std::lock_guard lock(mutex_);
    return placement_;
}

std::uint64_t Bench::pictureRevision() const
{
    std::lock_guard lock(mutex_);
    return pictureRevision_;
}

void Bench::addFault(const InjectedFault& fault)
{
    std::lock_guard lock(mutex_);
    faults_.push_back(fault);
}

void Bench::clearFaults()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::vector<InjectedFault> Bench::faults() const
{
    std::lock_guard lock(mutex_);
    return faults_;
}

bool Bench::setFaultActive(std::size_t index, bool active)
{
    std::lock_guard lock(mutex_);
    // An out-of-range index changes nothing and reports false.
    if (index >= faults_.size())
        return false;
    faults_[index].active = active;
    return true;
}

std::string faultText(const InjectedFault& fault)
{
    // Fields follow the kind's name, separated by spaces. ShortToNet appends the other net, and
    // ChangedValue appends the factor as the stream prints it.
    const std::string at = " " + fault.component + " " + fault.pin;
    switch (fault.kind) {
    case FaultKind::Open:
        return "Open" + at;
    case FaultKind::ShortToGround:
        return "ShortToGround" + at;
    case FaultKind::ShortToNet:
        return "ShortToNet" + at + " " + fault.otherNet;
    case FaultKind::ChangedValue: {
        std::ostringstream factor;
        factor << fault.valueFactor;
        return "ChangedValue" + at + " " + factor.str();
    }
    }
    return {};
}

void BoardPlacement::toBoard(double machineX, double machineY, double& boardX, double& boardY) const
{
    // Undoes the placement: subtract the origin, rotate by the negative angle, then scale mm to
    // thou. With origin (10, 0) and 90 degrees, machine (10, 2.54) gives dx 0, dy 2.54 and board
    // about (100, 0).
    const double a = -rotationDegrees * std::numbers::pi / 180.0;
    const double dx = machineX - originX;
    const double dy = machineY - originY;
    boardX = (dx * std::cos(a) - dy * std::sin(a)) / kMillimetresPerThou;
    boardY = (dx * std::sin(a) + dy * std::cos(a)) / kMillimetresPerThou;
}

void BoardPlacement::toMachine(
    double boardX, double boardY, double& machineX, double& machineY) const
{
    // The inverse of toBoard: scale thou to mm, rotate by the angle, add the origin. Board (100,
    // 0) at 90 degrees about origin (10, 0) comes back to about (10, 2.54).
    const double a = rotationDegrees * std::numbers::pi / 180.0;
    const double x = boardX * kMillimetresPerThou;
    const double y = boardY * kMillimetresPerThou;
    machineX = originX + x * std::cos(a) - y * std::sin(a);
    machineY = originY + x * std::sin(a) + y * std::cos(a);
}

void Bench::toBoard(double machineX, double machineY, double& boardX, double& boardY) const
{
    // Copies the placement under the lock, then converts outside it.
    placement().toBoard(machineX, machineY, boardX, boardY);
}

void Bench::toMachine(double boardX, double boardY, double& machineX, double& machineY) const
{
    placement().toMachine(boardX, boardY, machineX, machineY);
}

std::optional<std::size_t> Bench::padAt(double machineX, double machineY) const
{
    std::lock_guard lock(mutex_);
    double x = 0, y = 0;
    // The search runs in board thou, the units of the pads and the grid.
    placement_.toBoard(machineX, machineY, x, y);
    std::optional<std::size_t> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    const auto consider = [&](std::size_t i) {
        const Pad& p = pads_[i];
        // The outline is tested as a rectangle of the half sizes; only pads that contain the point
        // compete on distance to their centre.
        if (std::abs(x - p.x) > p.halfX || std::abs(y - p.y) > p.halfY)
            return;
        const double d = std::hypot(x - p.x, y - p.y);
        // On an exact tie the lower pad index wins, so the answer does not depend on the order in
        // which pads are visited.
        if (d < bestDistance || (d == bestDistance && best && i < *best)) {
            bestDistance = d;
            best = i;
        }
    };
    // Outside the reach no grid cell exists, but large pads are still checked. Inside it, the
    // point's own cell is enough because each pad is filed in every cell it covers.
    if (withinReach(x, y))
        if (const auto cell = grid_.find(cellOf(cellIndex(x), cellIndex(y))); cell != grid_.end())
            for (const std::size_t i : cell->second)
                consider(i);
    for (const std::size_t i : largePads_)
        consider(i);
    return best;
}

const InjectedFault* Bench::faultAt(
    const std::string& component, const std::string& pin, FaultKind kind) const
{
    // The first active fault of that kind on the pin is used. The caller must already hold mutex_.
    for (const InjectedFault& f : faults_)
        if (f.active && f.kind == kind && f.component == component && f.pin == pin)
            return &f;
    return nullptr;
}

hmx::NodeCircuit Bench::netNode(const std::string& net, bool followShorts) const
{
    std::vector<hmx::NetPin> pins;
    std::vector<std::string> shortedNets;
    bool toGround = false;
    if (const auto it = netPads_.find(net); it != netPads_.end()) {
        // The caller must hold mutex_. An opened pin is dropped from the net; a changed value
        // scales that pin's element, otherwise the factor is 1.
        for (const std::size_t i : it->second) {
            const Pad& p = pads_[i];
            if (faultAt(p.component, p.pin, FaultKind::Open))
                continue;
            const InjectedFault* changed = faultAt(p.component, p.pin, FaultKind::ChangedValue);
            pins.push_back({ p.component, p.pin, changed ? changed->valueFactor : 1.0 });
            // Any pin shorted to ground grounds the whole net.
            toGround = toGround || faultAt(p.component, p.pin, FaultKind::ShortToGround);
            if (const InjectedFault* s = faultAt(p.component, p.pin, FaultKind::ShortToNet))
                shortedNets.push_back(s->otherNet);
        }
    }
    // A short made at a pin of the other net joins this one too.
    for (const InjectedFault& f : faults_) {
        if (!f.active || f.kind != FaultKind::ShortToNet || f.otherNet != net)
            continue;
        // The short's own pin is looked up for its net; a pin not on the board adds nothing.
        if (const auto it = pinNets_.find(pinKey(f.component, f.pin)); it != pinNets_.end())
            shortedNets.push_back(it->second);
    }
    hmx::NodeCircuit node = hmx::netCircuit(net, pins);
    if (toGround)
        node = hmx::parallel(node, hmx::shortToGround());
    // Shorted nets are joined one level deep. The recursive call does not follow their shorts, so
    // two nets shorted to each other do not recurse without end.
    if (followShorts)
        for (const std::string& other : shortedNets)
            if (other != net)
                node = hmx::parallel(node, netNode(other, false));
    return node;
}

hmx::NodeCircuit Bench::nodeAtPad(std::size_t pad) const
{
    std::lock_guard lock(mutex_);
    // at throws std::out_of_range for an index beyond the pads.
    const Pad& p = pads_.at(pad);
    // An opened pin's pad shows nothing, even though its net still exists through other pads.
    if (faultAt(p.component, p.pin, FaultKind::Open))
        return {};
    // A pad with no net shows only its own pin.
    if (p.net.empty())
        return hmx::pinCircuit(p.component, p.pin);
    return netNode(p.net, true);
}

hmx::NodeCircuit Bench::touchedNode(const MachineModel& machine) const
{
    // A needle off the surface touches nothing, whatever lies below it.
    if (!machine.needleContact())
        return {};
    // The gantry's position is the back camera's; the needle stands beside it.
    const SimSettings& s = machine.settings();
    const auto pad = padAt(machine.axis(AxisId::X).position + s.needleOffsetX,
        machine.axis(AxisId::Y).position + s.needleOffsetY);
    return pad ? nodeAtPad(*pad) : hmx::NodeCircuit {};
}

void attachBench(StationSimulator& simulator, std::shared_ptr<Bench> bench)
{
    simulator.addGroupReader(hmx::kTouchedNodeIndexGroup,
        [bench](MachineModel& machine, uint32_t offset,
            uint32_t length) -> std::optional<std::vector<uint8_t>> {
            // Only the touched-node offset is served; any other offset gets no answer.
            if (offset != hmx::kTouchedNodeIndexOffset)
                return std::nullopt;
            const auto bytes = hmx::encodeNode(bench->touchedNode(machine));
            // The reply is cut to the length asked; a shorter encoding is returned whole.
            const std::size_t n = std::min<std::size_t>(length, bytes.size());
            return std::vector<uint8_t>(bytes.begin(), bytes.begin() + n);
        });
}

} // namespace ktv::sim
