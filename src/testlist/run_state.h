// Process-wide values shared by the test runs, the component test and the test-list window.
// Flags are 16-bit, -1 set and 0 clear.
#pragma once

#include "signature/instrument_error.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ktv
{

// Stop request from outside the test-list window (touch-screen panel, automation); cleared when a
// pass starts.
inline std::int16_t gStopTest = 0;
// The pass retests only failed rows and failed test points.
inline std::int16_t gRepeatOnFail = 0;
// A critical-net run started from the menu or the toolbar is in progress.
inline std::int16_t gCriticalNetRun = 0;
// A test run was started from the touch-screen panel (leaving test mode then keeps the focus
// where it is); New Board clears it.
inline std::int16_t gTouchScreenTestRun = 0;

// Members of the test-list window that the runs share.
struct TestListRunState {
    std::int16_t StopRequested = 0; // -1 = stop the running test
    double LastProbeX = 0; // millimetres: the last commanded probe position
    double LastProbeY = 0;
    std::string BarcodeResponse; // text read at the last barcode point
    bool ProberFailed = false; // a prober call failed in the running pass (its message is shown)
};
inline TestListRunState frmBRTestList;

// Error 6000: a prober call inside a test run failed; the wrapper has already shown why. Caught
// where the run's error handler stands, which ends the run without a second message.
class ProberRunError : public std::runtime_error
{
public:
    ProberRunError()
        : std::runtime_error(source)
    {
    }
    static constexpr int number = 6000;
    static constexpr const char* source = "Prober";
};

// Raises error 6000 when a prober wrapper returned false.
inline void requireProber(bool ok)
{
    if (!ok)
        throw ProberRunError();
}

} // namespace ktv
