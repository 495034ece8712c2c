// libkinetrax.so as the program loads it: by absolute path with dlopen, every export bound by
// name, the PLC link opened against the simulator.
#include "motion/kinetrax.h"
#include "motion/sim_fixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{

// This list holds every name the host binds by dlsym. The static_assert below keeps it at 72
// entries, so adding or removing a name needs both places changed.
constexpr const char* kExports[] = {
    "ProberLoadOperatingSystem",
    "ProberUnloadOperatingSystem",
    "ProberConfigure",
    "ProberGetLastError",
    "ProberIsErrorPending",
    "SetMessagePump",
    "ProberHome",
    "ProberFastHome",
    "ProberParkXY",
    "ProberParkZ",
    "ProberRFParkZ",
    "ProberMoveXY",
    "ProberMoveXYDouble",
    "ProberMoveZ",
    "ProberMoveAbs",
    "ProberMoveRel",
    "ProberProbeDown",
    "ProberTouchZ",
    "ProberRFTouchZ",
    "ProberRFMoveZ",
    "ProberRotate",
    "ProberGetActualAngle",
    "ProberLockXYAxis",
    "ProberSetAxisSpeeds",
    "ProberGetAxisSpeeds",
    "ProberSetFiducialOffsets",
    "ProberSetFiducialZOffset",
    "ProberClearFiducialOffsets",
    "ProberEnableFiducialOffsets",
    "ProberFiducialOffsetsEnabled",
    "ProberGetOffset",
    "ProberGetSkew",
    "ProberGetStretch",
    "ProberBuildMappingStruct",
    "ProberMapCoords",
    "ProberUnMapCoords",
    "ProberDegToRad",
    "ProberRadToDeg",
    "ProberSetProbeOffset",
    "ProberGetProbeOffset",
    "ProberEnableProbeOffset",
    "ProberSetAdjustmentOffset",
    "ProberGetAdjustmentOffset",
    "ProberGetMachineCoordXY",
    "ProberGetPosition",
    "ReadActualPosition",
    "ProberGetPositionCorrectionX",
    "ProberGetPositionCorrectionY",
    "ProberSetJoystickMode",
    "ProberServiceJoystick",
    "ProberReadJoystick",
    "ProberGetInputs",
    "ProberGetLimits",
    "ProberResetSafetyCircuit",
    "ProberIsSaftyCircuitActive",
    "ProberShowTesting",
    "ProberSetErrorLight",
    "ProberReadTrafficLightState",
    "ProberSetLaserPointer",
    "ProberGetLaserPointerState",
    "ProberSwitchLedRingOnOff",
    "ProberSetRelayMatrix",
    "ProberReadBarcode",
    "ProberTuneBarcode",
    "ProberFocusTuneBarcode",
    "ProberCamera",
    "ProberIsProberPresent",
    "ProberSendBlock",
    "ProberReceiveBlock",
    "ProberSetPortBits",
    "ProberSetPortBit",
    "ProberAutoAlign",
};
static_assert(std::size(kExports) == 72);

// The library is loaded once per process, after the station folder is in place.
class SharedLibrary : public ktv::test::SimFixture
{
protected:
    // The static local opens the library on the first call only, and it is never closed. RTLD_NOW
    // resolves every symbol at load time, and RTLD_LOCAL keeps its symbols from resolving later
    // loads. If dlopen fails, the failure is recorded and the null handle is cached, so every
    // later caller sees null.
    static void* handle()
    {
        static void* h = [] {
            void* lib = ::dlopen(KTV_BIN_DIR "/libkinetrax.so", RTLD_NOW | RTLD_LOCAL);
            EXPECT_NE(lib, nullptr) << ::dlerror();
            return lib;
        }();
        return h;
    }
    // Fn must match the export's real signature, because the cast is not checked. With no handle,
    // the lookup is skipped, and the null result is both recorded as a failure and returned.
    template <typename Fn> Fn bind(const char* name)
    {
        void* sym = handle() ? ::dlsym(handle(), name) : nullptr;
        EXPECT_NE(sym, nullptr) << name;
        return reinterpret_cast<Fn>(sym);
    }
};

TEST_F(SharedLibrary, ExportsEveryNameAndNothingOfItsInnards)
{
    ASSERT_NE(handle(), nullptr);
    for (const char* name : kExports)
        EXPECT_NE(::dlsym(handle(), name), nullptr) << name;
    // An internal C++ function, looked up by its mangled name, must not be visible. This checks
    // that only the C exports are published.
    EXPECT_EQ(::dlsym(handle(), "_ZN3ktv6motion7libraryEv"), nullptr);
}

TEST_F(SharedLibrary, LoadsOnceAgainstTheSimulatorAndFailsWhenItStops)
{
    auto load = bind<int32_t (*)(int32_t, const char*, int32_t)>("ProberLoadOperatingSystem");
    auto unload = bind<int32_t (*)()>("ProberUnloadOperatingSystem");
    auto lastError = bind<int32_t (*)(ProberError*)>("ProberGetLastError");
    auto pending = bind<int32_t (*)()>("ProberIsErrorPending");
    auto home = bind<int32_t (*)()>("ProberHome");
    // All five bindings must be present before any of them is called through.
    ASSERT_TRUE(load && unload && lastError && pending && home);

    ASSERT_EQ(load(832, "", 0), 1);
    EXPECT_EQ(pending(), 0);
    // When the link is already open, a second load costs exactly one simulator request and opens
    // no new connection.
    const uint64_t requests = sim().requests();
    EXPECT_EQ(load(832, "", 0), 1); // already open: one state request, no reconnect
    EXPECT_EQ(sim().requests(), requests + 1);
    // The load holds simulator handles, and the unload releases all of them.
    EXPECT_GT(sim().openHandles(), 0u);
    EXPECT_EQ(unload(), 1);
    EXPECT_EQ(sim().openHandles(), 0u);

    ASSERT_EQ(load(832, "", 0), 1);
    // With the simulator stopped, unload still reports 1, but a fresh load fails.
    // ProberGetLastError then returns PROBER_OS_LOAD_ERROR as its result.
    sim().stop();
    EXPECT_EQ(unload(), 1);
    EXPECT_EQ(load(832, "", 0), 0);
    ProberError e {};
    EXPECT_EQ(lastError(&e), PROBER_OS_LOAD_ERROR);
}

} // namespace
