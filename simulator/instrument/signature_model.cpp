/*
 * Models what a test point sees as a NodeCircuit: a resistance, a capacitance and counts of
 * forward and reverse junctions. pinCircuit gives a component pin values chosen from a hash of its
 * designator, according to the designator's leading letters. netCircuit puts wiring capacitance, a
 * short for ground-named nets and every pin in parallel. synthesiseSignature drives the node with
 * a sine through the range's source resistance and steps it by backward Euler. It samples one
 * period after settling, and asaDeviation and busValue turn nodes and signatures into numbers.
 */
#include "simulator/instrument/signature_model.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace ktv::hmx
{
namespace
{

    constexpr double kJunctionVolts = 0.65;
    constexpr double kJunctionOnOhms = 20.0;
    constexpr double kShortOhms = 0.5;
    constexpr int kStepsPerPeriod = 2000;
    constexpr int kSettlingPeriods = 2;

    std::uint32_t fnv1a(std::string_view text, std::uint32_t seed = 2166136261u)
    {
        // FNV-1a, so one name always gives one hash and a board's values repeat from run to run.
        // The seed lets a pin's hash continue from its component's.
        std::uint32_t h = seed;
        for (unsigned char c : text) {
            h ^= c;
            h *= 16777619u;
        }
        return h;
    }

    std::string upperTrimmed(std::string_view text)
    {
        const auto first = text.find_first_not_of(' ');
        if (first == std::string_view::npos)
            return {};
        const auto last = text.find_last_not_of(' ');
        // Only spaces are trimmed, and the text is upper-cased, so "r12 " and "R12" get the same
        // values.
        std::string s(text.substr(first, last - first + 1));
        for (char& c : s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

    // The letters of a reference designator before its number ("RN12" -> "RN").
    std::string designatorKind(const std::string& component)
    {
        std::size_t n = 0;
        while (n < component.size() && std::isalpha(static_cast<unsigned char>(component[n])))
            ++n;
        // A name starting with a digit gives "", which no kind in pinCircuit matches.
        return component.substr(0, n);
    }

    // A standard value: one of the mantissas times a power of ten chosen by the hash.
    double pickValue(
        std::uint32_t hash, std::span<const double> mantissas, int lowestExponent, int exponents)
    {
        // Example with the six E6 mantissas, lowest exponent 2 and three exponents, for hash 20.
        // The mantissa is index 20 % 6 = 2, giving 2.2. The exponent is 2 + (20 / 6) % 3 = 2,
        // giving 220 ohms.
        const double mantissa = mantissas[hash % mantissas.size()];
        const int exponent
            = lowestExponent + static_cast<int>((hash / mantissas.size()) % exponents);
        return mantissa * std::pow(10.0, exponent);
    }

    bool isGroundNet(const std::string& name)
    {
        static constexpr std::array<std::string_view, 7> kNames { "GND", "AGND", "DGND", "PGND",
            "GROUND", "VSS", "0V" };
        // The name arrives upper-cased; besides the listed names, any name beginning "GND" (such
        // as "GND_A") counts.
        return std::find(kNames.begin(), kNames.end(), name) != kNames.end()
            || name.starts_with("GND");
    }

    double conductance(double ohms)
    {
        // Infinite resistance conducts nothing; the 1-milliohm floor keeps a zero resistance from
        // dividing by zero.
        if (std::isinf(ohms))
            return 0;
        return 1.0 / std::max(ohms, 1e-3);
    }

} // namespace

bool rangeSource(int range, RangeSource& out)
{
    // Only the five single-bit codes name a range; any other code, such as 3, is refused.
    switch (range) {
    case 1:
        out = { 2.0, 100.0 };
        return true; // Junction
    case 2:
        out = { 5.0, 470.0 };
        return true; // Logic
    case 4:
        out = { 10.0, 1000.0 };
        return true; // Low
    case 8:
        out = { 20.0, 10000.0 };
        return true; // Medium
    case 16:
        out = { 40.0, 100000.0 };
        return true; // High
    default:
        return false;
    }
}

bool testFrequencyHz(int frequency, double& out)
{
    switch (frequency) {
    case 1:
        out = 50.0;
        return true;
    case 2:
        out = 500.0;
        return true;
    case 4:
        out = 5000.0;
        return true;
    default:
        return false;
    }
}

NodeCircuit parallel(const NodeCircuit& a, const NodeCircuit& b)
{
    // An unconnected side adds nothing, so the other side is returned as it is.
    if (!a.connected)
        return b;
    if (!b.connected)
        return a;
    NodeCircuit n;
    n.connected = true;
    // Conductances, capacitances and junction counts each add. No conductance at all gives
    // infinite resistance.
    const double g = conductance(a.resistanceOhms) + conductance(b.resistanceOhms);
    n.resistanceOhms = g > 0 ? 1.0 / g : std::numeric_limits<double>::infinity();
    n.capacitanceFarads = a.capacitanceFarads + b.capacitanceFarads;
    n.forwardJunctions = a.forwardJunctions + b.forwardJunctions;
    n.reverseJunctions = a.reverseJunctions + b.reverseJunctions;
    return n;
}

NodeCircuit shortToGround()
{
    NodeCircuit n;
    n.connected = true;
    n.resistanceOhms = kShortOhms;
    return n;
}

NodeCircuit pinCircuit(std::string_view component, std::string_view pin, double valueFactor)
{
    static constexpr std::array<double, 6> kE6 { 1.0, 1.5, 2.2, 3.3, 4.7, 6.8 };
    static constexpr std::array<double, 3> kCaps { 1.0, 2.2, 4.7 };
    const std::string name = upperTrimmed(component);
    const std::string pinName = upperTrimmed(pin);
    const std::string kind = designatorKind(name);
    const std::uint32_t hash = fnv1a(name);
    NodeCircuit n;
    if (kind == "R" || kind == "RN" || kind == "RP") {
        // The value factor scales the chosen value.
        n.resistanceOhms = pickValue(hash, kE6, 2, 3) * valueFactor; // 100 ohm .. 68 kohm
    } else if (kind == "C") {
        n.capacitanceFarads = pickValue(hash, kCaps, -9, 3) * valueFactor; // 1 nF .. 470 nF
    } else if (kind == "L") {
        n.resistanceOhms = (1.0 + hash % 10) * valueFactor; // winding resistance
    } else if (kind == "D" || kind == "LED" || kind == "ZD" || kind == "Q" || kind == "T") {
        // Pins "A", "1" and "B" get a forward junction; every other pin gets a reverse one.
        const bool anode = pinName == "A" || pinName == "1" || pinName == "B";
        (anode ? n.forwardJunctions : n.reverseJunctions) = 1;
    } else if (kind == "U" || kind == "IC") {
        n.forwardJunctions = 1;
        n.reverseJunctions = 1;
        // Hashing the pin onto the component's hash gives each pin of one IC its own leakage, 100
        // kohm to 680 kohm before the factor.
        n.resistanceOhms = pickValue(fnv1a(pinName, hash), kE6, 5, 1) * valueFactor; // leakage
    } else {
        // Unrecognised kinds stay unconnected, so parallel ignores them.
        return n;
    }
    n.connected = true;
    return n;
}

NodeCircuit netCircuit(std::string_view netName, std::span<const NetPin> pins)
{
    const std::string name = upperTrimmed(netName);
    NodeCircuit node;
    node.connected = true;
    node.capacitanceFarads = (10.0 + fnv1a(name) % 41) * 1e-12; // wiring: 10 .. 50 pF
    if (isGroundNet(name))
        node = parallel(node, shortToGround());
    for (const NetPin& p : pins)
        node = parallel(node, pinCircuit(p.component, p.pin, p.valueFactor));
    return node;
}

bool synthesiseSignature(const NodeCircuit& node, int range, int frequency,
    std::span<std::uint8_t> out, std::uint32_t noiseSeed)
{
    RangeSource source;
    double hz = 0;
    if (!rangeSource(range, source) || !testFrequencyHz(frequency, hz))
        return false;
    // No more than kSignatureSamples are written, and a shorter `out` gets only its own length.
    const std::size_t count = std::min<std::size_t>(out.size(), kSignatureSamples);
    const double omega = 2 * std::numbers::pi * hz;
    const double dt = 1.0 / (hz * kStepsPerPeriod);
    // The backward-Euler capacitor term C/dt; an unconnected node has none.
    const double a = node.connected ? node.capacitanceFarads / dt : 0.0;
    const double gSource = 1.0 / source.sourceOhms;
    const double gLoad = node.connected ? conductance(node.resistanceOhms) : 0.0;
    const double gForward = node.connected ? node.forwardJunctions / kJunctionOnOhms : 0.0;
    const double gReverse = node.connected ? node.reverseJunctions / kJunctionOnOhms : 0.0;
    constexpr int kSampleStride = kStepsPerPeriod / kSignatureSamples;

    std::mt19937 noise(noiseSeed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    double v = 0;
    for (int step = 0; step < (kSettlingPeriods + 1) * kStepsPerPeriod; ++step) {
        const double vs = source.peakVolts * std::sin(omega * step * dt);
        if (!node.connected) {
            // An open node follows the source exactly.
            v = vs;
        } else {
            // Backward Euler on C dV/dt = (Vs - V) / Rs - V / R - junction currents; the junctions
            // are piecewise linear, so each region has a closed-form solution.
            const double base = a * v + vs * gSource;
            // Solving C(v - vPrev)/dt = (Vs - v)/Rs - v/R for v gives base / den.
            const double den = a + gSource + gLoad;
            v = base / den;
            // Past the 0.65 V knee, the junctions' 20-ohm conductance is added and v is solved
            // again. The max keeps the result from falling back below the knee.
            if (v > kJunctionVolts && gForward > 0)
                v = std::max(kJunctionVolts, (base + gForward * kJunctionVolts) / (den + gForward));
            else if (v < -kJunctionVolts && gReverse > 0)
                v = std::min(
                    -kJunctionVolts, (base - gReverse * kJunctionVolts) / (den + gReverse));
        }
        // The first two periods are discarded as settling; samples come from the third period, one
        // every kSampleStride steps.
        const int inPeriod = step - kSettlingPeriods * kStepsPerPeriod;
        if (inPeriod >= 0 && inPeriod % kSampleStride == 0) {
            const auto i = static_cast<std::size_t>(inPeriod / kSampleStride);
            if (i >= count)
                continue;
            // v at +peak maps to 255, 0 to 128, and -peak to 1.
            double sample = std::round(128.0 + 127.0 * v / source.peakVolts);
            // A zero seed gives a clean signature. Otherwise about 12% of samples drop by 1 and
            // 12% rise by 1.
            if (noiseSeed != 0) {
                const double r = uniform(noise);
                sample += r < 0.12 ? -1.0 : (r > 0.88 ? 1.0 : 0.0);
            }
            // Clamping to 1..255 means a sample is never 0.
            out[i] = static_cast<std::uint8_t>(std::clamp(sample, 1.0, 255.0));
        }
    }
    return true;
}

std::int32_t asaDeviation(std::span<const std::uint8_t> referenceOC,
    std::span<const std::uint8_t> reference, std::span<const std::uint8_t> currentOC,
    std::span<const std::uint8_t> current)
{
    // Each of the four signatures must hold at least kSignatureSamples samples.
    if (referenceOC.size() < kSignatureSamples || reference.size() < kSignatureSamples
        || currentOC.size() < kSignatureSamples || current.size() < kSignatureSamples)
        throw std::invalid_argument("a signature has fewer than 100 samples");
    double sum = 0;
    for (int i = 0; i < kSignatureSamples; ++i) {
        const double dx = double(current[i]) - double(reference[i]);
        // dx compares the two signatures. dy compares how far each differs from its own
        // open-circuit signature.
        const double dy = (double(current[i]) - double(currentOC[i]))
            - (double(reference[i]) - double(referenceOC[i]));
        sum += std::sqrt(dx * dx + dy * dy);
    }
    // The mean distance scaled by 100/128. For example, current 64 above reference at every
    // sample, with equal open-circuit offsets, gives 64√2 ≈ 90.5 per sample and 71.
    return static_cast<std::int32_t>(std::lround(100.0 / 128.0 * sum / kSignatureSamples));
}

std::uint8_t busValue(const NodeCircuit& node, int code)
{
    double shift = 0;
    if (node.connected) {
        // The load grows with conductance, capacitance and junctions, and it moves the shift from
        // 0 toward -60.
        const double load = conductance(node.resistanceOhms) * 1000.0 + node.capacitanceFarads * 1e7
            + 0.3 * (node.forwardJunctions + node.reverseJunctions);
        shift = -60.0 * load / (1.0 + load);
    }
    // A logistic curve falling from 255 to 0 around code 128 + shift. For an unconnected node,
    // code 128 gives 127.5, which rounds to 128.
    const double value = 255.0 / (1.0 + std::exp((code - (128.0 + shift)) / 18.0));
    return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
}

} // namespace ktv::hmx
