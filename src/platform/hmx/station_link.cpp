// The instrument's link to the station: what the probe touches.
#include "platform/hmx/simulated_instrument.h"

namespace ktv::hmx {
namespace {

class NoStation : public NodeSource {
public:
    bool open() override { return false; }
    bool touchedNode(NodeCircuit&) override { return false; }
};

}  // namespace

std::unique_ptr<NodeSource> makeStationNodeSource() { return std::make_unique<NoStation>(); }

}  // namespace ktv::hmx
