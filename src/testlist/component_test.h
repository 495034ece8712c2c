// The component test: probes and measures the test points of one component, pin by pin, with
// the height learning, the retries of open and failing pins, the barcode point and the stop
// request, and leaves every result in the test-point records.
#pragma once

#include "database/board_model.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ktv
{

class SignatureInstrument;
class ProberPort;

struct ComponentTestOutcome {
    bool openCircuitDetected = false; // some pin was given up as open
    bool shortCircuitDetected = false; // working flag of one attempt; false on return
    std::int32_t openCircuitCounter = 0; // pins judged open
    std::int32_t shortCircuitCounter = 0; // attempts that ended with a flat signature
};

// Tests the component `component` (padded to 20 characters in place) of `model` with the given
// instrument and prober. `onlyCritical` limits it to test points on critical nets. An error of
// the instrument or the prober ends the component and sets frmBRTestList.StopRequested; the
// failure has already been shown.
ComponentTestOutcome testComponent(BoardModel& model, SignatureInstrument& instrument,
    ProberPort& prober, std::string& component, bool onlyCritical);

// The test list's form on the process-wide board and devices; `onlyCnt` -1 = critical nets only.
void TL_Test_Component(std::string& component, bool& openCircuitDetected,
    bool& shortCircuitDetected, std::int32_t& openCircuitCounter, std::int32_t& shortCircuitCounter,
    std::int16_t onlyCnt);

// What asks the operator about the open pins of gOpenCircuitViewContext.HighlightComponent: the
// open-circuit dialog unless a test installed another; an empty function restores the dialog.
void setOpenCircuitPrompt(std::function<void()> prompt);
// What the component test does once after every attempt: let the message loop run (where stop
// requests arrive). Tests install their own; an empty function restores the message loop.
void setComponentTestYield(std::function<void()> yield);

} // namespace ktv
