// Test points for the signature-view tests: pins of a component with learnt set-ups whose curves
// are a smooth reference, and a current curve equal to it unless the set-up failed.
#pragma once

#include "database/board_model.h"

#include <string>
#include <vector>

namespace ktv::svfixture
{

struct SlotSpec {
    std::int16_t range = 4; // Low
    std::int16_t deviation = 0;
    std::int16_t state = kSetupLearnt;
    std::int16_t frequency = 1;
};

inline SignatureCurve referenceCurve()
{
    SignatureCurve c {};
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = static_cast<std::uint8_t>(40 + 2 * i);
    return c;
}

inline SignatureCurve openCircuit()
{
    SignatureCurve c {};
    c.fill(120);
    return c;
}

// A failed set-up's current curve: far from the reference.
inline SignatureCurve failedCurve()
{
    SignatureCurve c {};
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = static_cast<std::uint8_t>(200 - i);
    return c;
}

inline std::int32_t addTestPoint(BoardModel& model, const std::string& component,
    const std::string& pin, const std::vector<SlotSpec>& setUps, double x = 0, double y = 0,
    std::int16_t tolerance = 10)
{
    TestPointRecord t;
    t.Component = component;
    t.Pin = pin;
    t.X = x;
    t.Y = y;
    t.Access = 1;
    t.Tolerance = tolerance;
    for (std::size_t s = 0; s < setUps.size(); ++s) {
        SignatureSlot& slot = t.Slot[s];
        slot.RangeBitmask = setUps[s].range;
        slot.FrequencyBitmask = setUps[s].frequency;
        slot.Reference.SetupState = setUps[s].state;
        slot.Reference.Deviation = setUps[s].deviation;
        slot.Reference.LearntOCCurve = openCircuit();
        slot.Reference.CurrentOCCurve = openCircuit();
        slot.Reference.LearntCurve = referenceCurve();
        slot.Reference.CurrentCurve
            = setUps[s].state == kSetupFail ? failedCurve() : referenceCurve();
    }
    return model.TestPointTable.append(t);
}

// `pins` pins "1" .. of one component, each with one learnt Low set-up.
inline void addPins(BoardModel& model, const std::string& component, int pins)
{
    model.TestPointTable.reserve(model.TestPointTable.count() + pins);
    for (int p = 1; p <= pins; ++p)
        addTestPoint(model, component, std::to_string(p), { SlotSpec {} }, 100.0 * p, 0);
}

} // namespace ktv::svfixture
