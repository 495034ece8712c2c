// The instrument wrappers over a scripted driver: error reports, the "RF Head Mounted" bypass, the
// capture recipe, the open-circuit table, the start-up, the name converters and the bus threshold
// search.
#include "fake_driver.h"

#include "database/settings.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "signature/hmx.h"
#include "signature/instrument_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ktv
{
namespace
{

    using test::fake;
    using ::testing::ElementsAre;

    // Global settings are saved, reset and given port 3 and idle mode 2, and the restore happens
    // in the destructor. The error light and the start-up wait go to hooks that only record their
    // arguments, so nothing lights up or sleeps. The driver_ member is built before the
    // constructor body runs, so the fake is already installed then.
    class HmxWrappers : public ::testing::Test
    {
    protected:
        HmxWrappers()
        {
            saved_ = gGlobalSettings;
            gGlobalSettings = GlobalSettings {};
            gCfgComPort = 3;
            gCfgIdleMode = 2;
            setInstrumentErrorLight([this](bool on) { light_.push_back(on); });
            setInstrumentStartupWait(
                [this](std::chrono::milliseconds ms) { waits_.push_back(ms); });
        }
        ~HmxWrappers() override
        {
            // The hooks capture this, so they are cleared before the vectors they push into are
            // destroyed.
            setInstrumentErrorLight({});
            setInstrumentStartupWait({});
            gGlobalSettings = saved_;
        }

        test::ScopedFakeDriver driver_;
        ScopedRecordingMessages messages_;
        std::vector<bool> light_;
        std::vector<std::chrono::milliseconds> waits_;
        GlobalSettings saved_;
    };

    struct ErrorCase {
        std::int32_t code;
        bool result;
        const char* message; // nullptr: none shown
    };

    // Each case forces a failed driver result with one error code. Only codes 1, 2 and 4 (after
    // masking to 16 bits) produce a message.
    TEST_F(HmxWrappers, DriverErrorsAreReportedWithTheErrorLightOnWhileShown)
    {
        const ErrorCase cases[] = {
            { 1, false,
                "Is the HMX Connected ?\rIs the HMX Powered Up ?\r[HMX Error DLL_COM_TX_TIMEOUT]" },
            { 2, false,
                "Is the HMX Connected ?\rIs the HMX Powered Up ?\r[HMX Error DLL_COM_RX_TIMEOUT]" },
            { 4, false,
                "Is the HMX Connected ?\rIs the HMX Powered Up ?\r[HMX Error "
                "DLL_COM_INIT_FAILURE]" },
            { 3, false, nullptr }, { 5, false, nullptr },
            { 0x10004, false, // only the low 16 bits count
                "Is the HMX Connected ?\rIs the HMX Powered Up ?\r[HMX Error "
                "DLL_COM_INIT_FAILURE]" },
            { 0, true, nullptr }, // a zero result without an error code counts as success
        };
        for (const ErrorCase& c : cases) {
            SCOPED_TRACE(c.code);
            messages_.clear();
            light_.clear();
            fake().result = 0;
            fake().dllError = c.code;
            EXPECT_EQ(HMX_SetAsaHardware(0, 4, 2, -1), c.result);
            if (c.message) {
                ASSERT_EQ(messages_.shown().size(), 1u);
                EXPECT_EQ(messages_.shown()[0].text, c.message);
                EXPECT_EQ(messages_.shown()[0].icon, MsgIcon::Exclamation);
                EXPECT_EQ(messages_.shown()[0].buttons, MsgButtons::OK);
            } else {
                EXPECT_TRUE(messages_.shown().empty());
            }
            // Any non-zero code, even the unreported 3 and 5, turns the light on and then off; a
            // zero code only turns it off.
            const std::vector<bool> expected
                = c.code ? std::vector<bool>({ true, false }) : std::vector<bool>({ false });
            EXPECT_EQ(light_, expected);
        }
    }

    // With the head mounted, capture, bus test and OC load succeed although the driver would fail,
    // and they make no driver calls. The OC table still receives each setup with an empty curve.
    // Entry 7 is Low/Medium because the order is frequency-major: frequency index 1 times 5, plus
    // range index 2.
    TEST_F(HmxWrappers, RfHeadMountedSkipsTheDriverExceptForTheDeviation)
    {
        gCfgRfHeadMounted = 1;
        fake().result = 0;
        fake().deviation = 12;
        SignatureCurve curve {};
        EXPECT_TRUE(HMX_CaptureSignature(curve, kRangeJunction, kFrequencyLow, 0));
        EXPECT_TRUE(HMX_EnableBusTest(-1));
        EXPECT_TRUE(HMX_LoadOCReferenceData());
        EXPECT_TRUE(fake().calls.empty());
        EXPECT_EQ(gOCReferenceTable[7].Range, kRangeLow);
        EXPECT_EQ(gOCReferenceTable[7].Frequency, kFrequencyMedium);
        EXPECT_EQ(gOCReferenceTable[7].Curve, SignatureCurve());

        // The deviation is the one operation that still reaches the driver.
        EXPECT_EQ(HMX_CalculateAsaDeviation(curve, curve, curve, curve), 12);
        EXPECT_THAT(fake().calls, ElementsAre("CalculateAsaDeviation"));
    }

    // The raw deviation is passed on as it is, and only deviationAsField clamps it to the 16-bit
    // range. A curve of 99 points is rejected, so every curve must have at least 100.
    TEST_F(HmxWrappers, DeviationPassesUnchangedAndIsClampedIntoItsField)
    {
        fake().deviation = 70000;
        const SignatureCurve c {};
        EXPECT_EQ(HMX_CalculateAsaDeviation(c, c, c, c), 70000);
        EXPECT_EQ(deviationAsField(70000), 32767);
        EXPECT_EQ(deviationAsField(-70000), -32768);
        EXPECT_EQ(deviationAsField(42), 42);
        const std::array<std::uint8_t, 99> tooShort {};
        EXPECT_THROW(HMX_CalculateAsaDeviation(tooShort, c, c, c), SubscriptError);
    }

    // The junction range adds 100 to the precharge (0 becomes 100), while logic keeps 7. Only
    // points 0 to 99 are filled. Adding 100 to 32700 overflows 16 bits and throws, and a count of
    // 200 throws as a range error.
    TEST_F(HmxWrappers, CaptureRecipeAddsOneHundredOnTheJunctionRangeAndIdlesAtMedium)
    {
        SignatureCurve curve {};
        EXPECT_TRUE(HMX_CaptureSignature(curve, kRangeJunction, kFrequencyHigh, 0));
        EXPECT_TRUE(HMX_CaptureSignature(curve, kRangeLogic, kFrequencyLow, 7));
        EXPECT_TRUE(HMX_SetIdleSetup());
        EXPECT_THAT(fake().calls,
            ElementsAre("SetAsaHardware(0,1,4,-1)", "GetAsaChannelData(100,100,-1)",
                "SetAsaHardware(0,2,1,-1)", "GetAsaChannelData(100,7,-1)",
                "SetAsaHardware(0,2,2,-1)"));
        EXPECT_EQ(curve[99], 77);
        EXPECT_EQ(curve[100], 0);
        EXPECT_THROW(
            HMX_CaptureSignature(curve, kRangeJunction, kFrequencyHigh, 32700), OverflowError);
        EXPECT_THROW(HMX_GetAsaChannelData(curve, 200, 0, 0), SubscriptError);
    }

    // The calls run through ranges 1 to 16 within each frequency 1, 2 and 4. Entry 15, past the
    // fifteen setups, is reset. Medium/High is found at 3 + 2*5 = 13 with points of 8 + 4. Range 3
    // is not a single range, so nothing is found.
    TEST_F(HmxWrappers, OpenCircuitTableHoldsTheFifteenSetupsFrequencyMajor)
    {
        gOCReferenceTable[15].Range = 99;
        ASSERT_TRUE(HMX_LoadOCReferenceData());
        ASSERT_EQ(fake().calls.size(), 15u);
        EXPECT_EQ(fake().calls[0], "GetAsaOCRefData(100,1,1)");
        EXPECT_EQ(fake().calls[4], "GetAsaOCRefData(100,16,1)");
        EXPECT_EQ(fake().calls[5], "GetAsaOCRefData(100,1,2)");
        EXPECT_EQ(fake().calls[14], "GetAsaOCRefData(100,16,4)");
        EXPECT_EQ(gOCReferenceTable[15], OCReferenceEntry());
        const OCReferenceEntry* e = findOCReference(kRangeMedium, kFrequencyHigh);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e - gOCReferenceTable.data(), 13);
        EXPECT_EQ(e->Curve[99], 8 + 4);
        EXPECT_EQ(e->Curve[100], 0);
        EXPECT_EQ(findOCReference(3, 1), nullptr);
    }

    // The fourth load (index 3) fails, so loading stops after four calls with one message. Earlier
    // curves are kept, and the later entries still get their setups but have empty curves.
    TEST_F(HmxWrappers, FailedOpenCircuitLoadIsReportedAndReturnsFailure)
    {
        fake().failOCRefAt = 3;
        fake().dllError = 2;
        EXPECT_FALSE(HMX_LoadOCReferenceData());
        EXPECT_EQ(fake().calls.size(), 4u);
        EXPECT_EQ(messages_.shown().size(), 1u);
        EXPECT_NE(gOCReferenceTable[2].Curve, SignatureCurve());
        EXPECT_EQ(gOCReferenceTable[3].Curve, SignatureCurve());
        EXPECT_EQ(gOCReferenceTable[14].Range, kRangeHigh);
        EXPECT_EQ(gOCReferenceTable[14].Curve, SignatureCurve());
    }

    // 17 calls are InitComms, the present check and 15 OC loads, with one 1000 ms wait. If
    // InitComms fails, nothing else runs and one message is shown.
    TEST_F(HmxWrappers, StartupOpensThePortWaitsOneSecondAndLoadsTheReferences)
    {
        EXPECT_TRUE(MDI_HMXTdx_Initialise());
        ASSERT_EQ(fake().calls.size(), 17u);
        EXPECT_EQ(fake().calls[0], "InitComms(3)");
        EXPECT_EQ(fake().calls[1], "GetHardwarePresentFlag()");
        EXPECT_THAT(waits_, ElementsAre(std::chrono::milliseconds(1000)));

        fake().calls.clear();
        fake().result = 0;
        fake().dllError = 4;
        EXPECT_FALSE(MDI_HMXTdx_Initialise());
        EXPECT_THAT(fake().calls, ElementsAre("InitComms(3)"));
        EXPECT_EQ(messages_.shown().size(), 1u);
    }

    // The five reads at code 128 follow even though the switch itself fails.
    TEST_F(HmxWrappers, BusTestSwitchIsFollowedByFiveReadsEvenWhenItFails)
    {
        fake().result = 0;
        fake().dllError = 3;
        EXPECT_FALSE(HMX_EnableBusTest(-1));
        EXPECT_THAT(fake().calls,
            ElementsAre("EnableBusTest(-1)", "GetSingleBusValue(128)", "GetSingleBusValue(128)",
                "GetSingleBusValue(128)", "GetSingleBusValue(128)", "GetSingleBusValue(128)"));
    }

    // With the default values of 255 minus code, the found values are 255 - 64 and 255 - 190. The
    // last call reads 201 values at code 190 with a settle argument of 10.
    TEST_F(HmxWrappers, BusThresholdsAreFoundByBinarySearch)
    {
        std::uint8_t upperCode = 0, upperValue = 0, lowerCode = 9, lowerValue = 9;
        HMX_FindBusThresholds(upperCode, upperValue, lowerCode, lowerValue);
        EXPECT_EQ(upperCode, 64); // the last mid of 64, 32, 48, 56, 60, 62, 63, 63.5 -> 64
        EXPECT_EQ(upperValue, 191);
        EXPECT_EQ(lowerCode, 190); // ... 191, 190.5 -> 190
        EXPECT_EQ(lowerValue, 65);
        EXPECT_EQ(fake().calls.back(), "GetMultipleValue(201,190,10)");
    }

    // Here code 0 reads 180 and code 128 reads 52. The upper outputs keep their input values, the
    // lower ones are zeroed, and only three driver calls are made.
    TEST_F(HmxWrappers, BusThresholdSearchSkipsTheUpperSearchWhenCodeZeroReadsLow)
    {
        fake().busValue = [](std::uint8_t code) {
            return static_cast<std::uint8_t>(code < 180 ? 180 - code : 0);
        };
        std::uint8_t upperCode = 0, upperValue = 9, lowerCode = 5, lowerValue = 6;
        HMX_FindBusThresholds(upperCode, upperValue, lowerCode, lowerValue);
        EXPECT_EQ(upperCode, 0);
        EXPECT_EQ(upperValue, 9);
        EXPECT_EQ(lowerCode, 0); // 52 at code 128 is below 64: no lower search either
        EXPECT_EQ(lowerValue, 0);
        EXPECT_EQ(fake().calls.size(), 3u);
    }

    // Only an exact single bit has a name, and any other value gives "None". Name lookup ignores
    // case but nothing else, so spaces, partial names, the empty string and range names given as
    // frequencies all give 0.
    TEST(HmxNames, RangeAndFrequencyConverters)
    {
        const std::pair<std::int16_t, const char*> rangeNames[]
            = { { 0, "None" }, { 1, "Junction" }, { 2, "Logic" }, { 4, "Low" }, { 8, "Medium" },
                  { 16, "High" }, { 3, "None" }, { 32, "None" } };
        for (const auto& [value, name] : rangeNames)
            EXPECT_EQ(HMX_RangeBitmaskToName(value), name) << value;
        const std::pair<std::int16_t, const char*> freqNames[]
            = { { 0, "None" }, { 1, "Low" }, { 2, "Medium" }, { 4, "High" }, { 8, "None" } };
        for (const auto& [value, name] : freqNames)
            EXPECT_EQ(HMX_FreqBitmaskToName(value), name) << value;

        const std::pair<const char*, std::int16_t> rangeBits[]
            = { { "NONE", 0 }, { "junction", 1 }, { "Logic", 2 }, { "LOW", 4 }, { "medium", 8 },
                  { "High", 16 }, { " Low", 0 }, { "Low ", 0 }, { "", 0 }, { "Lo", 0 } };
        for (const auto& [name, value] : rangeBits)
            EXPECT_EQ(HMX_RangeNameToBitmask(name), value) << '"' << name << '"';
        const std::pair<const char*, std::int16_t> freqBits[] = { { "none", 0 }, { "low", 1 },
            { "MEDIUM", 2 }, { "High", 4 }, { "Junction", 0 }, { "Logic", 0 } };
        for (const auto& [name, value] : freqBits)
            EXPECT_EQ(HMX_FreqNameToBitmask(name), value) << '"' << name << '"';
    }

} // namespace
} // namespace ktv
