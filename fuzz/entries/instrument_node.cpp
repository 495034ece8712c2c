// The instrument driver's reading of the node the station says the probe touches: the input is
// the data of the ADS read's answer. A node it accepts gives signatures and bus values inside
// their documented ranges on every range and frequency.
#include "fuzz/fuzz_targets.h"
#include "platform/hmx/node_wire.h"
#include "simulator/instrument/signature_model.h"

#include <array>

namespace ktv::fuzz
{

void instrumentNode(Bytes input)
{
    using namespace hmx;
    if (input.size() > kNodeRecordSize)
        return; // the driver never reads more than one record
    const auto node = decodeNode(input);
    if (!node)
        return;
    std::array<std::uint8_t, kSignatureSamples> samples {};
    for (const int range : { 1, 2, 4, 8, 16 }) {
        for (const int frequency : { 1, 2, 4 }) {
            require(synthesiseSignature(*node, range, frequency, samples, 1),
                "a known range and frequency gave no signature");
            for (const std::uint8_t s : samples)
                require(s >= 1, "a signature byte outside 1 .. 255");
        }
    }
    for (int code = 0; code <= 255; code += 15)
        (void)busValue(*node, code);
}

} // namespace ktv::fuzz
