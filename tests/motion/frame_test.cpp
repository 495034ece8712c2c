// The library frame: error latch, error record, message-pump mode, the wait step and the routing
// of the library's messages to the host's message box.
#include "motion/export_guard.h"
#include "motion/kinetrax.h"
#include "motion/library_state.h"
#include "motion/motion_fixture.h"
#include "platform/compat/operator_messages.h"

#include <gtest/gtest.h>

using namespace ktv;
using namespace ktv::motion;

namespace
{

// Each test starts with the simulator running and the library state reloaded, but with no link
// open: the tests call ProberLoadOperatingSystem themselves when they need the PLC.
class Frame : public test::SimFixture
{
protected:
    void SetUp() override
    {
        test::SimFixture::SetUp();
        // Reloading after the simulator fixture's setup means no test sees state left by an
        // earlier one; the first test checks the values this reload produces.
        reloadLibrary();
    }
};

TEST_F(Frame, StartUpStateAndLoad)
{
    // These are the values a fresh reload holds before any load: a cached position of 27657/19313,
    // no stretch, and speed entries 200 and 25 for axis index 2. The reload also leaves
    // motor.speed in the station folder.
    const LibraryState& lib = library();
    EXPECT_EQ(lib.error.Code, 0);
    EXPECT_EQ(lib.cachedX, 27657.0);
    EXPECT_EQ(lib.cachedY, 19313.0);
    EXPECT_EQ(lib.mapping.Stretch, 1.0);
    EXPECT_EQ(lib.axisSpeeds[2].Values[0], 200);
    EXPECT_EQ(lib.axisSpeeds[2].Values[1], 25);
    EXPECT_TRUE(std::filesystem::exists(stationFolder() / "motor.speed"));

    // Loading with these arguments returns 1 and opens the link, and unloading closes it.
    // Unloading a second time, with no link open, still returns 1.
    EXPECT_EQ(ProberLoadOperatingSystem(832, "", 0), 1);
    EXPECT_EQ(ProberIsErrorPending(), 0);
    EXPECT_TRUE(library().link.isOpen());
    EXPECT_EQ(ProberUnloadOperatingSystem(), 1);
    EXPECT_FALSE(library().link.isOpen());
    EXPECT_EQ(ProberUnloadOperatingSystem(), 1);
}

TEST_F(Frame, LatchedErrorRefusesWorkUntilCollected)
{
    // The fields are Code 9, SubCode 1, Reserved 0 and RehomeFlag 1. While Code is latched, the
    // work exports return 0 and leave the code unchanged.
    library().error = ProberError { 9, 1, 0, 1 };
    EXPECT_EQ(ProberHome(), 0);
    EXPECT_EQ(ProberMoveXYDouble(1.0, 2.0, 0), 0);
    EXPECT_EQ(library().error.Code, 9);
    EXPECT_EQ(ProberIsErrorPending(), 1);

    // Load clears Code only; SubCode and RehomeFlag wait for ProberGetLastError.
    EXPECT_EQ(ProberLoadOperatingSystem(832, "", 0), 1);
    EXPECT_EQ(library().error.Code, 0);
    EXPECT_EQ(library().error.SubCode, 1);
    EXPECT_EQ(library().error.RehomeFlag, 1);

    // The -1 sentinels show that ProberGetLastError writes every field. The first call returns the
    // Code already cleared by the load, together with the kept SubCode and RehomeFlag. The second
    // call finds the whole record zeroed.
    ProberError e { -1, -1, -1, -1 };
    EXPECT_EQ(ProberGetLastError(&e), 0);
    EXPECT_EQ(e.SubCode, 1);
    EXPECT_EQ(e.RehomeFlag, 1);
    EXPECT_EQ(ProberGetLastError(&e), 0);
    EXPECT_EQ(e.Code, 0);
    EXPECT_EQ(e.SubCode, 0);
    EXPECT_EQ(e.Reserved, 0);
    EXPECT_EQ(e.RehomeFlag, 0);

    // Only a Code above zero counts as pending; a negative value such as -3 does not.
    library().error.Code = -3;
    EXPECT_EQ(ProberIsErrorPending(), 0);
}

TEST_F(Frame, MessagePumpModeAndWaitStep)
{
    // SetMessagePump returns the mode that was set before the call: 0 after the reload, then 1.
    EXPECT_EQ(SetMessagePump(1), 0);
    EXPECT_EQ(SetMessagePump(7), 1);
    // The callback is a lambda without captures, so it can only reach storage that is static.
    static std::vector<int32_t> modes;
    modes.clear();
    KinetraxSetMessagePumpCallback([](int32_t mode) { modes.push_back(mode); });
    // Each waitStep hands the current mode to the callback: first 7, then 1 after the reset. Once
    // the callback is cleared, nothing is recorded, so exactly two modes are seen.
    waitStep();
    SetMessagePump(1);
    waitStep();
    KinetraxSetMessagePumpCallback(nullptr);
    waitStep();
    EXPECT_EQ(modes, (std::vector<int32_t> { 7, 1 }));
}

TEST_F(Frame, AnExportCalledInsideAnotherOnesWaitStepLeavesItsSequenceAsItWas)
{
    // The pump callback reads the lamps over the link, so the link must be open first.
    ASSERT_EQ(ProberLoadOperatingSystem(832, "", 0), 1);
    // The host reads the lamps whenever the library runs its pump.
    static int32_t reads;
    // The counter is static because the captureless callback cannot reach a local; each successful
    // read adds 1.
    reads = 0;
    KinetraxSetMessagePumpCallback([](int32_t) {
        ProberTrafficLight light {};
        reads += ProberReadTrafficLightState(&light);
    });
    // An export whose link failed before its wait step stays failed after it.
    const bool failedAfterTheWait = guarded(
        [] {
            // ResumeSequence(true) puts the outer export's sequence into the failed state. That
            // state must survive the nested export that the pump runs inside waitStep.
            library().link.ResumeSequence(true);
            waitStep();
            return library().link.LinkFailedInSequence();
        },
        false);
    // One whose link did not fail goes on.
    const bool failedWithout = guarded(
        [] {
            waitStep();
            return library().link.LinkFailedInSequence();
        },
        true);
    KinetraxSetMessagePumpCallback(nullptr);
    // There is one pump call per waitStep, and each lamp read returns 1, so the count is 2.
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(failedAfterTheWait);
    EXPECT_FALSE(failedWithout);
    // Depth 0 shows that both guarded calls, and the exports nested in them, have unwound.
    EXPECT_EQ(library().exportDepth, 0);
}

// This fixture uses MotionFixture, so the link is already open when a test starts.
class HostMessageBox : public test::MotionFixture
{
};

TEST_F(HostMessageBox, LibraryMessagesGoToTheHostMessageBox)
{
    struct Shown {
        std::string text, caption;
        int32_t style;
    };
    static std::vector<Shown> shown;
    shown.clear();
    // The operator messages are routed to the host, and the routing is removed again with
    // setOperatorMessages(nullptr) once the read is done.
    installHostMessages();
    KinetraxSetMessageBoxCallback([](const char* text, const char* caption, int32_t style) {
        shown.push_back({ text, caption, style });
        return int32_t(1);
    });
    uint8_t out = 0;
    // A read of a name the PLC does not know fails and produces two boxes: the handle error, then
    // the variable name.
    EXPECT_FALSE(library().link.ReadBool("MAIN.bNoSuchVariable", &out, 0));
    KinetraxSetMessageBoxCallback(nullptr);
    setOperatorMessages(nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "TwincatVariablePool: Error in GetHandle()!");
    EXPECT_EQ(shown[1].text, "MAIN.bNoSuchVariable");
    EXPECT_EQ(shown[0].caption, "KinetraxDLL");
    EXPECT_EQ(shown[0].style, 16); // OK button, error icon
}

} // namespace
