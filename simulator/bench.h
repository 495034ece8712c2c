// The bench of the station simulator: which board lies on the bed (its pads), where it lies
// (offset and rotation against the machine's axes) and the faults injected into it. From these it
// tells what the probe touches: the machine position under the needle, through the placement, to
// a pad of the board, to that pad's net, to the circuit the instrument sees there.
#pragma once

#include "database/board_model.h"
#include "simulator/instrument/signature_model.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ktv::sim
{

class BoardArtwork;
class MachineModel;
class StationSimulator;

// Millimetres of one thou, as the station converts board coordinates.
inline constexpr double kMillimetresPerThou = 0.025399956;

// Where the board's origin lies in machine coordinates (mm) and how far the board is turned
// (degrees, counter-clockwise).
struct BoardPlacement {
    double originX = 0;
    double originY = 0;
    double rotationDegrees = 0;

    // The board position (thou) of a machine position (mm), and back.
    void toBoard(double machineX, double machineY, double& boardX, double& boardY) const;
    void toMachine(double boardX, double boardY, double& machineX, double& machineY) const;
};

enum class FaultKind { Open, ShortToGround, ShortToNet, ChangedValue };

// A fault at one component pin. An open pin is cut from its net (probing its pad finds nothing);
// a short joins the pin's net to ground or to `otherNet`; a changed value scales the pin's element
// by `valueFactor`.
struct InjectedFault {
    FaultKind kind = FaultKind::Open;
    std::string component;
    std::string pin;
    std::string otherNet;
    double valueFactor = 1.0;
    bool active = true; // switched off, the bench is as if the fault were not there
};

// The fault as a bench file writes it ("Open U1 3", "ShortToNet U2 4 GND").
std::string faultText(const InjectedFault& fault);

class Bench
{
public:
    // The board's pads (keep-out pads are left out).
    void setBoard(const GrowableTable<PadRecord>& pads);
    // The board's pads and, for the cameras, its tracks.
    void setBoard(const BoardModel& board);
    // The entries of the position look-ups (pads by grid cell, the large pads, the cameras' copper
    // by cell): a measure of what a board takes to hold, whatever the size of its pads.
    std::size_t indexEntries() const;
    // What the cameras see of the board.
    std::shared_ptr<const BoardArtwork> artwork() const;
    void setPlacement(const BoardPlacement& placement);
    // The placement now. What maps several points (a camera picture) maps them all through one
    // copy, so that a placement set meanwhile never mixes into it.
    BoardPlacement placement() const;
    // Counts the changes of what the cameras see of the bench (its board and its placement), so
    // that a camera standing still over an unchanged bench can show its last picture again.
    std::uint64_t pictureRevision() const;
    void addFault(const InjectedFault& fault);
    void clearFaults();
    // The faults in the order they were added, and their switches (false: no such fault).
    std::vector<InjectedFault> faults() const;
    bool setFaultActive(std::size_t index, bool active);

    // The pad under a machine position (mm), or nothing; the nearest pad centre wins where pads
    // overlap.
    std::optional<std::size_t> padAt(double machineX, double machineY) const;
    // The board position (thou) of a machine position (mm), and back, through the placement now
    // (set the placement first).
    void toBoard(double machineX, double machineY, double& boardX, double& boardY) const;
    void toMachine(double boardX, double boardY, double& machineX, double& machineY) const;
    // The circuit the instrument sees at pad `pad`, faults included.
    hmx::NodeCircuit nodeAtPad(std::size_t pad) const;
    // What the probe touches in the machine's present state: nothing unless the needle is on the
    // board surface.
    hmx::NodeCircuit touchedNode(const MachineModel& machine) const;

private:
    struct Pad {
        std::string component;
        std::string pin;
        std::string net;
        double x = 0, y = 0; // thou
        double halfX = 0, halfY = 0; // thou
    };
    using CellKey = std::int64_t;
    static CellKey cellOf(std::int64_t cx, std::int64_t cy);
    // The grid column or row of a board coordinate within the bench's reach.
    static std::int64_t cellIndex(double v);
    static bool withinReach(double x, double y);
    void loadPads(const GrowableTable<PadRecord>& pads);
    const InjectedFault* faultAt(
        const std::string& component, const std::string& pin, FaultKind kind) const;
    hmx::NodeCircuit netNode(const std::string& net, bool followShorts) const;

    mutable std::mutex mutex_;
    std::vector<Pad> pads_;
    // Pads by the grid cells their outline covers; pads that would cover more cells than a few
    // are kept apart and looked at on every query, so no pad costs in proportion to its area.
    // Pads whose centre lies beyond kBenchReachThou are in neither.
    std::unordered_map<CellKey, std::vector<std::size_t>> grid_;
    std::vector<std::size_t> largePads_;
    std::unordered_map<std::string, std::vector<std::size_t>> netPads_;
    std::unordered_map<std::string, std::string> pinNets_; // component and pin -> net
    BoardPlacement placement_;
    std::vector<InjectedFault> faults_;
    std::shared_ptr<const BoardArtwork> artwork_;
    std::uint64_t pictureRevision_ = 0;
};

// Serves the bench's answer to "what does the probe touch" on the simulator's ADS link.
void attachBench(StationSimulator& simulator, std::shared_ptr<Bench> bench);

} // namespace ktv::sim
