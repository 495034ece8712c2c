// Joystick, inputs, lamps, serial-port switch and barcode reader against the simulated station.
#include "motion/kinetrax.h"
#include "motion/library_state.h"
#include "motion/motion_fixture.h"
#include "platform/ads/plc_symbols.h"
#include "platform/compat/operator_messages.h"
#include "simulator/station_control.h"
#include "simulator/station_io.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace ktv;
using namespace ktv::motion;
using ktv::sim::MachineModel;

namespace
{

class MotionIo : public test::MotionFixture
{
protected:
    template <typename F> decltype(auto) model(F&& f)
    {
        return sim().withModel(std::forward<F>(f));
    }

    sim::LampState lamps()
    {
        return model([](MachineModel& m) { return sim::lampState(m); });
    }
    void pressButtons(uint8_t b)
    {
        model([b](MachineModel& m) { sim::setJoystickButtons(m, b); });
    }
    int32_t serviceButtons()
    {
        ProberJoystickStatus s {};
        EXPECT_EQ(ProberServiceJoystick(&s), 1);
        return s.Buttons;
    }
    ProberError collectError()
    {
        ProberError e {};
        ProberGetLastError(&e);
        return e;
    }
};

// --- Joystick

TEST_F(MotionIo, JoystickButtonsGiveLevelAndEdges)
{
    ASSERT_EQ(ProberSetJoystickMode(1), 1);
    EXPECT_EQ(model([](MachineModel& m) { return m.wordValue("xAxisX.uAxisState"); }), 101);

    pressButtons(0x2); // button 2 held over three reads: one edge
    EXPECT_EQ(serviceButtons(), 0x2);
    EXPECT_EQ(serviceButtons(), 0);
    EXPECT_EQ(serviceButtons(), 0);
    pressButtons(0x1); // button 1 held: the level every time
    EXPECT_EQ(serviceButtons(), 0x1);
    EXPECT_EQ(serviceButtons(), 0x1);
    pressButtons(0xD); // buttons 1, 3, 4 pressed
    EXPECT_EQ(serviceButtons(), 0xD);
    pressButtons(0x0);
    EXPECT_EQ(serviceButtons(), 0);

    // An edge read by the raw reading is not seen again by the service call.
    pressButtons(0x8);
    ProberJoystickReading r {};
    EXPECT_EQ(ProberReadJoystick(&r), 1);
    EXPECT_EQ(r.Buttons, 0x8);
    EXPECT_EQ(serviceButtons(), 0);

    ASSERT_EQ(ProberSetJoystickMode(0), 1);
    EXPECT_EQ(model([](MachineModel& m) { return m.wordValue("xAxisY.uAxisState"); }), 5);
    EXPECT_FALSE(library().joystickMode);
}

TEST_F(MotionIo, JoystickModeSwitchingEdges)
{
    EXPECT_EQ(ProberSetJoystickMode(-1), 1);
    EXPECT_FALSE(library().joystickMode);
    EXPECT_EQ(ProberSetJoystickMode(0), 1); // not on: nothing to leave

    // Servicing outside joystick mode.
    ProberJoystickStatus s {};
    EXPECT_EQ(ProberServiceJoystick(&s), 0);
    EXPECT_EQ(collectError().Code, PROBER_SERVICE_JOYSTICK_ERROR);

    ASSERT_EQ(ProberSetJoystickMode(1), 1);
    const uint64_t requests = sim().requests();
    EXPECT_EQ(ProberSetJoystickMode(1), 1); // already on: the PLC is not asked
    EXPECT_EQ(sim().requests(), requests);

    // The status carries the set positions; an open lid still fills it but reports code 9.
    model([](MachineModel& m) {
        m.placeAxis(sim::AxisId::X, -120.7);
        m.placeAxis(sim::AxisId::Y, 45.2);
        m.setLidOpen(true);
    });
    EXPECT_EQ(ProberServiceJoystick(&s), 0);
    EXPECT_EQ(s.Position.X, -120.0);
    EXPECT_EQ(s.Position.RawY, 45.0);
    EXPECT_EQ(collectError().Code, PROBER_LID_OR_STOP_ERROR);
    // Each refresh of X wrote the squareness correction of Y.
    EXPECT_DOUBLE_EQ(library().correctionY,
        -120.7 / library().speeds.MaxXCoorinate * library().speeds.DeviationY);

    // With mapping on, Z is reported relative to the fiducial Z offset.
    model([](MachineModel& m) { m.setLidOpen(false); });
    library().mappingOn = true;
    library().fiducialZOffset = 15;
    EXPECT_EQ(ProberServiceJoystick(&s), 1);
    EXPECT_EQ(s.Position.Z, -15.0);
    EXPECT_EQ(s.Position.RawZ, 0.0);

    // ProberConfigure leaves the mode off without a handshake.
    ProberConfigure();
    EXPECT_FALSE(library().joystickMode);
}

TEST_F(MotionIo, JoystickHandshakeAbortsOnAnAxisError)
{
    // The X axis answers the request to enter joystick mode with its error state.
    model([](MachineModel& m) {
        m.addWriteHook("xAxisX.uAxisState", [](MachineModel& mm, size_t) {
            if (mm.wordValue("xAxisX.uAxisState") == 101)
                mm.setWord("xAxisX.uAxisState", 255);
        });
    });
    EXPECT_EQ(ProberSetJoystickMode(1), 0);
    EXPECT_FALSE(library().joystickMode);
    EXPECT_EQ(model([](MachineModel& m) { return m.wordValue("xAxisY.uAxisState"); }), 250);
    const ProberError e = collectError();
    EXPECT_EQ(e.Code, PROBER_LID_OR_STOP_ERROR);
    EXPECT_EQ(e.RehomeFlag, 1);
}

TEST_F(MotionIo, StickDeflectionReading)
{
    model([](MachineModel& m) { sim::setJoystick(m, 0xFFFF, 0x4080); });
    ProberJoystickReading r {};
    ASSERT_EQ(ProberReadJoystick(&r), 1); // works outside joystick mode too
    EXPECT_EQ(r.AxisX, 511.0);
    EXPECT_EQ(r.AxisY, 129.0);
}

// --- Inputs and limit switches

TEST_F(MotionIo, InputAndLimitFlags)
{
    // At home: safety closed, key switch on, needle up, no contact; no limit switch active.
    library().cachedX = 800.4;
    library().cachedY = 19313.0;
    EXPECT_EQ(ProberGetInputs(), 0x2 | 0x1000);
    EXPECT_EQ(ProberGetLimits(), 0x3F);
    model([](MachineModel& m) {
        m.setLidOpen(true);
        m.setBool(".bSchluesselSchalter", false);
        m.placeAxis(sim::AxisId::X, m.settings().travelX.max); // X right switch
        m.placeAxis(sim::AxisId::Z, m.settings().travelZ.max); // Z top switch
    });
    EXPECT_EQ(ProberGetInputs(), 0x2 | 0x1000 | 0x800 | 0x400);
    EXPECT_EQ(ProberGetLimits(), 0x1 | 0x2 | 0x8 | 0x10 | 0x200 | 0x400);
    EXPECT_EQ(ProberIsSaftyCircuitActive(), 0);
    EXPECT_EQ(ProberResetSafetyCircuit(), 0);
    EXPECT_EQ(collectError().Code, PROBER_RESET_SAFETY_ERROR);

    // With the link closed only the position bits remain, and no code is set.
    ProberUnloadOperatingSystem();
    reloadLibrary();
    EXPECT_EQ(ProberGetInputs(), 0);
    EXPECT_EQ(ProberGetLimits(), 0);
    EXPECT_EQ(ProberIsErrorPending(), 0);
}

// --- Lamps, lights, serial-port switch

TEST_F(MotionIo, ConfigureSwitchesPortsAndRingLights)
{
    ASSERT_EQ(ProberConfigure(), 1);
    sim::LampState l = lamps();
    EXPECT_TRUE(l.ringVertical && l.ringOblique);
    EXPECT_FALSE(l.comAP);
    EXPECT_TRUE(l.com[0] && l.com[1] && l.com[2] && l.com[3]);

    EXPECT_EQ(ProberSetRelayMatrix(0, 16), 1);
    l = lamps();
    EXPECT_TRUE(l.comAP);
    EXPECT_FALSE(l.com[0] || l.com[1] || l.com[2] || l.com[3]);
    EXPECT_EQ(ProberSetRelayMatrix(0, 159), 1);
    l = lamps();
    EXPECT_TRUE(l.comAP && l.com[0] && l.com[1] && l.com[2] && l.com[3]);
    EXPECT_EQ(ProberSetRelayMatrix(0, 0x105), 1); // low byte 5: COMAP off, COM2 and COM4 on
    l = lamps();
    EXPECT_FALSE(l.comAP || l.com[0] || l.com[2]);
    EXPECT_TRUE(l.com[1] && l.com[3]);

    // Safety open: code 13, the ports stay as they were, the ring lights go on all the same.
    EXPECT_EQ(ProberSwitchLedRingOnOff(3, 0), 1);
    model([](MachineModel& m) { m.setLidOpen(true); });
    EXPECT_EQ(ProberConfigure(), 0);
    l = lamps();
    EXPECT_TRUE(l.ringVertical && l.ringOblique);
    EXPECT_TRUE(l.com[1] && !l.com[0]);
    EXPECT_EQ(ProberSetRelayMatrix(0, 15), 0); // latched
    EXPECT_EQ(collectError().Code, PROBER_RESET_SAFETY_ERROR);
}

TEST_F(MotionIo, LampsAndLightsReachThePlc)
{
    struct Case {
        int32_t which, on, result;
        bool vertical, oblique;
    };
    model([](MachineModel& m) {
        m.setBool(".bBeleuchtungKamVertikal", true);
        m.setBool(".bBeleuchtungKamSchraeg", true);
    });
    const Case rings[] = {
        { 1, 0, 1, true, false },
        { 2, 0, 1, false, false },
        { 3, 7, 1, true, true },
        { 3, 0, 1, false, false },
        { 4, 1, 0, false, false },
    };
    for (const Case& c : rings) {
        EXPECT_EQ(ProberSwitchLedRingOnOff(c.which, c.on), c.result) << c.which << "," << c.on;
        const sim::LampState l = lamps();
        EXPECT_EQ(l.ringVertical, c.vertical) << c.which << "," << c.on;
        EXPECT_EQ(l.ringOblique, c.oblique) << c.which << "," << c.on;
    }

    EXPECT_EQ(ProberSetLaserPointer(5), 1);
    EXPECT_TRUE(lamps().laser);
    EXPECT_EQ(ProberGetLaserPointerState(), 1);
    EXPECT_EQ(ProberSetLaserPointer(0), 1);
    EXPECT_EQ(ProberGetLaserPointerState(), 0);

    ProberTrafficLight t {};
    EXPECT_EQ(ProberReadTrafficLightState(&t), 1);
    EXPECT_EQ((t.Green << 2) | (t.Orange << 1) | t.Red, 0b100);
    EXPECT_EQ(ProberShowTesting(1), 1);
    EXPECT_TRUE(lamps().operate);
    EXPECT_EQ(library().testSpeedSelector, 1);
    EXPECT_EQ(ProberReadTrafficLightState(&t), 1);
    EXPECT_EQ((t.Green << 2) | (t.Orange << 1) | t.Red, 0b010);
    EXPECT_EQ(ProberSetErrorLight(1), 1);
    EXPECT_TRUE(lamps().error);
    EXPECT_EQ(ProberReadTrafficLightState(&t), 1);
    EXPECT_EQ((t.Green << 2) | (t.Orange << 1) | t.Red, 0b011);
    // The error lamp shares the test-speed selector with the operate lamp.
    EXPECT_EQ(ProberSetErrorLight(0), 1);
    EXPECT_EQ(library().testSpeedSelector, 0);
    EXPECT_EQ(library().lastTrafficLight.Red, 1);
}

TEST_F(MotionIo, LegacyCallsOnlyShowAMessage)
{
    ScopedRecordingMessages messages;
    EXPECT_EQ(ProberSendBlock(1), 0);
    EXPECT_EQ(ProberSetPortBit(1, 2, 3), 1);
    EXPECT_EQ(ProberIsProberPresent(), 1);
    ProberCamera(2);
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, "Call in ProberSendBlock()!");
    EXPECT_EQ(messages.shown()[1].text, "Call in ProberSetPortBit()!");
    EXPECT_EQ(messages.shown()[1].caption, "KinetraxDLL");
    EXPECT_EQ(messages.shown()[1].icon, MsgIcon::Critical);
}

// --- Barcode reader

TEST_F(MotionIo, BarcodeAnswerIsReturnedForTheCallerToFree)
{
    model([this](MachineModel&) { sim().barcodeReader().setCode("4006381333931"); });
    char* text = nullptr;
    ASSERT_EQ(ProberReadBarcode(&text), 1);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "4006381333931");
    std::free(text);
    EXPECT_FALSE(
        model([](MachineModel& m) { return m.boolValue("SerialCommunication.StringReceived"); }));

    // An answer that fills the whole 80-byte field without a terminating zero.
    const std::string full(80, 'A');
    model([&](MachineModel&) { sim().barcodeReader().setCode(full); });
    ASSERT_EQ(ProberTuneBarcode(&text), 1);
    EXPECT_EQ(std::string(text), full);
    std::free(text);
    ASSERT_EQ(ProberFocusTuneBarcode(&text), 1);
    std::free(text);

    const auto commands = model([this](MachineModel&) { return sim().barcodeReader().commands(); });
    EXPECT_EQ(commands, (std::vector<std::string> { "LON", "TUNE", "FTUNE" }));
    EXPECT_EQ(ProberIsErrorPending(), 0);
}

TEST_F(MotionIo, SilentBarcodeReaderTimesOut)
{
    model([this](MachineModel&) { sim().barcodeReader().setCode(std::nullopt); });
    library().barcodeWait = std::chrono::milliseconds(50);
    char* text = nullptr;
    EXPECT_EQ(ProberReadBarcode(&text), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    std::free(text);
    EXPECT_EQ(collectError().Code, PROBER_TIMEOUT_ERROR);

    // A command that cannot be written still hands back an (empty) answer.
    ProberUnloadOperatingSystem();
    text = nullptr;
    EXPECT_EQ(ProberReadBarcode(&text), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    std::free(text);
}

TEST_F(MotionIo, LateBarcodeAnswerIsNotHandedToTheNextRequest)
{
    // The reader answers 20 s of machine time after the command: long after the library gave up.
    model([this](MachineModel&) {
        sim().barcodeReader().setCode("OLD-BOARD");
        sim().barcodeReader().setAnswerDelay(20.0);
    });
    library().barcodeWait = std::chrono::milliseconds(50);
    char* text = nullptr;
    EXPECT_EQ(ProberReadBarcode(&text), 0);
    std::free(text);
    EXPECT_EQ(collectError().Code, PROBER_TIMEOUT_ERROR);
    model([](MachineModel& m) { m.advance(30.0); }); // the late answer arrives

    // The next board's reader takes half a second of machine time.
    model([this](MachineModel&) {
        sim().barcodeReader().setCode("NEXT-BOARD");
        sim().barcodeReader().setAnswerDelay(0.5);
    });
    library().barcodeWait = std::chrono::milliseconds(2000);
    text = nullptr;
    ASSERT_EQ(ProberReadBarcode(&text), 1);
    EXPECT_STREQ(text, "NEXT-BOARD");
    std::free(text);
}

// A PLC that keeps the answer text read-only, as the library only reads it: every barcode export
// still sends its command and hands back the reader's answer, without an error.
TEST_F(MotionIo, BarcodeExchangeNeverWritesTheAnswerText)
{
    ASSERT_TRUE(sim().refuseWrites(ads::var::kBarcodeAnswer));
    const struct {
        const char* command;
        int32_t (*exchange)(char**);
    } cases[] = {
        { "LON", ProberReadBarcode },
        { "TUNE", ProberTuneBarcode },
        { "FTUNE", ProberFocusTuneBarcode },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string code = std::string("READ-ONLY-") + c.command;
        model([&](MachineModel&) { sim().barcodeReader().setCode(code); });
        char* text = nullptr;
        EXPECT_EQ(c.exchange(&text), 1);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), code);
        std::free(text);
        EXPECT_EQ(collectError().Code, 0);
    }
    const auto commands = model([this](MachineModel&) { return sim().barcodeReader().commands(); });
    EXPECT_EQ(commands, (std::vector<std::string> { "LON", "TUNE", "FTUNE" }));
}

} // namespace

namespace
{

// --- The simulator's operator control

TEST_F(MotionIo, SimulatorControlCommands)
{
    using sim::runControlCommand;
    EXPECT_EQ(runControlCommand(sim(), "joystick 65535 128"), "ok");
    EXPECT_EQ(runControlCommand(sim(), "buttons 4"), "ok");
    ProberJoystickReading r {};
    ASSERT_EQ(ProberReadJoystick(&r), 1);
    EXPECT_EQ(r.AxisX, 511.0);
    EXPECT_EQ(r.AxisY, 1.0);
    EXPECT_EQ(r.Buttons, 0x4);

    EXPECT_EQ(runControlCommand(sim(), "barcode  LOT 42 "), "ok");
    char* text = nullptr;
    ASSERT_EQ(ProberReadBarcode(&text), 1);
    EXPECT_STREQ(text, "LOT 42");
    std::free(text);

    ProberSetLaserPointer(1);
    EXPECT_NE(runControlCommand(sim(), "lamps").find("laser=1"), std::string::npos);

    const auto image = std::filesystem::path(stationFolder()) / "camera.bmp";
    EXPECT_EQ(runControlCommand(sim(), "camera " + image.string()), "ok");
    EXPECT_GT(std::filesystem::file_size(image), 640u * 480u * 3u);

    for (const char* bad : { "joystick 70000 1", "buttons 16", "buttons", "camera", "fly" })
        EXPECT_EQ(runControlCommand(sim(), bad).rfind("error:", 0), 0u) << bad;
}

} // namespace
