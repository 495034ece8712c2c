// What a probed node presents to the instrument's ground, as the station reports it: all elements
// in parallel. A node that is not connected presents nothing and records the open-circuit curve.
#pragma once

#include <limits>

namespace ktv::hmx
{

struct NodeCircuit {
    bool connected = false;
    double resistanceOhms = std::numeric_limits<double>::infinity(); // infinity: none
    double capacitanceFarads = 0;
    int forwardJunctions = 0; // conduct above +0.65 V (anode at the node)
    int reverseJunctions = 0; // conduct below -0.65 V (cathode at the node)

    friend bool operator==(const NodeCircuit&, const NodeCircuit&) = default;
};

} // namespace ktv::hmx
