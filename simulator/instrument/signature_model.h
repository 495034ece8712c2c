// The simulated signature instrument's physics: the circuit a probed node presents to ground, the
// 100-sample V-I signature the instrument records on it for a range and frequency, and the
// deviation between two signatures. Plain functions, no state; the station simulator and the
// simulated instrument behind the driver library share them.
#pragma once

#include "platform/hmx/node_circuit.h"

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ktv::hmx
{

inline constexpr int kSignatureSamples = 100;

// Test source of one range: the sine's peak voltage and the source resistance it drives through.
struct RangeSource {
    double peakVolts = 0;
    double sourceOhms = 0;
};

// The range and frequency bitmask values the instrument knows (one bit at a time); nothing for any
// other value.
bool rangeSource(int range, RangeSource& out);
bool testFrequencyHz(int frequency, double& out);

// Two circuits joined (a short between their nodes).
NodeCircuit parallel(const NodeCircuit& a, const NodeCircuit& b);
// A dead short to ground.
NodeCircuit shortToGround();

// One component pin on a net; `valueFactor` scales the pin's resistance and capacitance (2 for a
// doubled value).
struct NetPin {
    std::string component;
    std::string pin;
    double valueFactor = 1.0;
};

// What one component pin adds to its net, from the component's name: R.. a resistance, C.. a
// capacitance, D.. and Q.. one junction (direction by pin), U.. and IC.. a pair of protection
// junctions and a leakage resistance; connectors, test pads and unknown kinds add nothing. Values
// are chosen from the name, so the same board always gives the same circuits.
NodeCircuit pinCircuit(std::string_view component, std::string_view pin, double valueFactor = 1.0);

// The node of a whole net: a little wiring capacitance derived from its name, every pin's
// element, and a short to ground for the ground nets (GND, AGND, DGND, VSS, 0V and the like).
NodeCircuit netCircuit(std::string_view netName, std::span<const NetPin> pins);

// The signature of `node` for a range and frequency: one period of the test sine, sampled at 100
// points starting at phase 0, each the node's voltage as a byte (128 + 127 x V / peak, kept to
// 1 .. 255). `noiseSeed` 0 gives the clean curve; any other seed adds the small reading noise of
// one capture. False (and no samples) for an unknown range or frequency.
bool synthesiseSignature(const NodeCircuit& node, int range, int frequency,
    std::span<std::uint8_t> out, std::uint32_t noiseSeed = 0);

// Deviation of a current signature from a reference, in percent. Each sample i is the point
// (x, y) = (signature[i], signature[i] - openCircuit[i]) of the V-I picture; the deviation is the
// mean distance between the reference's and the current's points over the 100 samples, taken
// relative to half the byte scale (128) and rounded to a whole percent:
//     deviation = round(100 / 128 x (1/100) x sum_i sqrt(dx_i^2 + dy_i^2))
// Identical signatures give 0, the reading noise of repeated captures stays below 3, and an
// opened or shorted node or a doubled component value on a node the range suits gives tens.
std::int32_t asaDeviation(std::span<const std::uint8_t> referenceOC,
    std::span<const std::uint8_t> reference, std::span<const std::uint8_t> currentOC,
    std::span<const std::uint8_t> current);

// The value the simulated bus test reads at a drive code on `node`: it falls from 255 towards 0
// as the code rises, its middle shifted by what the node loads.
std::uint8_t busValue(const NodeCircuit& node, int code);

} // namespace ktv::hmx
