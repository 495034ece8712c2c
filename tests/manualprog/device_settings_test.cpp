// The Apply check of the device settings: every fault of the panel in one mask and one message,
// and the live checks of the pin-count fields.
#include "prober/recording_prober_port.h"

#include "manualprog/device_settings.h"
#include "manualprog/manual_programming.h"
#include "platform/compat/operator_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ktv
{
namespace
{

    // One Apply check case. `lines` holds the expected message lines after the bullet is stripped,
    // and an empty list means the mask must be 0.
    struct FaultCase {
        std::string what;
        DeviceSettings settings;
        DeviceFieldTexts texts;
        std::vector<std::string> lines; // in message order
    };

    // Builds settings that pass the Apply check, as the "a good SIL" case shows: a description,
    // layer "1", round pads and `QFPPin1Position` 2. Each case then changes only the field it is
    // about.
    DeviceSettings device(std::string type, std::int16_t pins, std::string name = "U1")
    {
        DeviceSettings s;
        s.DeviceType = std::move(type);
        s.ComponentName = std::move(name);
        s.PinCount = pins;
        s.PackageDescription = "PKG";
        s.Layer = "1";
        s.PadShape = "Round";
        s.QFPPin1Position = 2;
        return s;
    }

    // Mirrors the settings into the texts the fields would show, so both agree unless a case edits
    // the texts. The check receives both, which lets a case make them differ.
    DeviceFieldTexts texts(const DeviceSettings& s)
    {
        return { s.ComponentName, s.PackageDescription, std::to_string(s.PinCount),
            std::to_string(s.QFPPin1SideCount), std::to_string(s.QFPAdjSideCount) };
    }

    // `edit` runs only on the texts taken from the settings. The empty pin count case, for
    // instance, leaves `PinCount` at 0 but makes the field text empty.
    FaultCase make(std::string what, DeviceSettings s, std::vector<std::string> lines,
        void (*edit)(DeviceFieldTexts&) = nullptr)
    {
        DeviceFieldTexts t = texts(s);
        if (edit)
            edit(t);
        return { std::move(what), std::move(s), t, std::move(lines) };
    }

    // Splits an error message into its lines. After the fixed heading, each fault is "     * "
    // followed by the text and "\r\r", so heading + "     * A\r\r" gives {"A"}. A missing bullet
    // or terminator fails an expectation.
    std::vector<std::string> messageLines(const std::string& message)
    {
        const std::string heading = "The Following Errors have occured: \r\r";
        EXPECT_EQ(message.substr(0, heading.size()), heading);
        std::vector<std::string> lines;
        std::size_t at = heading.size();
        while (at < message.size()) {
            const std::size_t end = message.find("\r\r", at);
            EXPECT_NE(end, std::string::npos);
            std::string line = message.substr(at, end - at);
            EXPECT_EQ(line.substr(0, 7), "     * ");
            lines.push_back(line.substr(7));
            // Skips the two-character "\r\r" terminator so that the next search starts at the
            // following bullet.
            at = end + 2;
        }
        return lines;
    }

    TEST(DeviceSettingsCheck, FaultsOfTheApplyCheck)
    {
        // The board already holds a pad of component "R7". "  R7 " is refused as a duplicate while
        // "r7" passes, so the name is compared after trimming blanks and with case kept.
        GrowableTable<PadRecord> pads;
        PadRecord existing;
        existing.Component = "R7";
        pads.append(existing);

        // The total pin count is kept at 2·pin1 + 2·adj, matching the sides. For example, qfp(100,
        // 100, 2) gives 400 pins, over the maximum, while qfp(9, 4, 1) gives 26 and passes.
        // Position 1 is used by the cases that expect the middle pin-1 messages.
        auto qfp = [](std::int16_t pin1, std::int16_t adj, std::int16_t position) {
            DeviceSettings s = device("QFP", static_cast<std::int16_t>(2 * pin1 + 2 * adj));
            s.QFPPin1SideCount = pin1;
            s.QFPAdjSideCount = adj;
            s.QFPPin1Position = position;
            return s;
        };
        // Values the panel does not offer ("PLCC", layer "0", shape "Oval") are each refused as
        // user-defined. `typedLayer` also blanks the name and the description, so one mask yields
        // three lines.
        DeviceSettings typedType = device("PLCC", 20);
        DeviceSettings typedLayer = device("SIL", 8, "");
        typedLayer.Layer = "0";
        typedLayer.PackageDescription = "";
        DeviceSettings typedShape = device("SIL", 8);
        typedShape.PadShape = "Oval";

        // Where a case has several faults, the listed order is the order of the message. For DIL
        // of 3, the even-count line comes before the minimum line.
        const std::vector<FaultCase> cases = {
            make("a good SIL", device("SIL", 8), {}),
            make("SOIC of 5", device("SOIC", 5), {}),
            make("Custom of 300", device("Custom", 300), {}),
            make("empty pin count", device("SIL", 0), { "Pin count is required" },
                [](DeviceFieldTexts& t) { t.pinCount.clear(); }),
            make("321 pins", device("SIL", 321),
                { "Device has more than maximum pin count allowable" }),
            make("SIL of 1", device("SIL", 1),
                { "Device has less than minimum pin count allowable" }),
            make(
                "SP of 2", device("SP", 2), { "Device has less than minimum pin count allowable" }),
            make("DIL of 3", device("DIL", 3),
                { "DIL must have an even-numbered pin count",
                    "Device has less than minimum pin count allowable" }),
            make("name on the board with blanks", device("SIL", 8, "  R7 "),
                { "Component Name already exists on the board" }),
            make("name in another case", device("SIL", 8, "r7"), {}),
            make("placeholder name", device("SIL", 8, "<NEW_COMPONENT>"),
                { "A suitable Component name must be entered." }),
            make("typed type", typedType, { "User-defined Device Type cannot be used" }),
            make("typed shape", typedShape, { "User-Defined Pad-Shape cannot be used" }),
            make("three faults", typedLayer,
                { "User-defined Layer cannot be used", "Packaged Description field is required",
                    "Component Name field is required" }),
            make("QFP 100 by 100", qfp(100, 100, 2),
                { "Device has more than maximum pin count allowable" }),
            make(
                "QFP corner 3", qfp(3, 8, 2), { "QFP Pin-1 side has less than minimum pin count" }),
            make("QFP middle 4", qfp(4, 8, 1),
                { "QFP Middle Pin-1 side must have an odd-numbered pin count",
                    "QFP Pin-1 side has less than minimum pin count" }),
            make("QFP middle 9 by 4", qfp(9, 4, 1), {}),
            make("QFP adjacent 3", qfp(8, 3, 2),
                { "QFP Adjacent-side has less than minimum pin count" }),
            make("QFP sides empty", qfp(0, 0, 2),
                { "QFP Adjacent-side pin count is required",
                    "QFP Pin-1 side pin count is required" },
                [](DeviceFieldTexts& t) {
                    t.qfpPin1Side.clear();
                    t.qfpAdjSide.clear();
                }),
        };
        for (const FaultCase& c : cases) {
            SCOPED_TRACE(c.what);
            // All faults go into one mask, and `deviceErrorMessage` turns that mask back into the
            // full text. A case therefore checks both the set of faults and their order in one
            // comparison.
            const std::int32_t mask = deviceErrorMask(c.settings, c.texts, pads);
            if (c.lines.empty()) {
                EXPECT_EQ(mask, 0);
                continue;
            }
            EXPECT_EQ(messageLines(deviceErrorMessage(mask)), c.lines);
        }
    }

    class LiveChecks : public ::testing::Test
    {
    protected:
        // Each test gets a recording prober and starts with `gManualProgramCopy` at 0. `TearDown`
        // removes the port so that no later test sees it.
        void SetUp() override
        {
            setProberPort(&prober_);
            gManualProgramCopy = 0;
        }
        void TearDown() override { setProberPort(nullptr); }

        // The command is set before the object is built and loaded, since loading picks the device
        // type from it. Messages shown while loading are cleared, so a test sees only what its own
        // edits raise.
        std::unique_ptr<ManualProgramming> open(const std::string& command)
        {
            gManualProgramCommand = command;
            auto mp = std::make_unique<ManualProgramming>(host_, board_);
            mp->load();
            messages_.clear();
            return mp;
        }

        test::RecordingProberPort prober_;
        ScopedRecordingMessages messages_;
        NullManualProgrammingHost host_;
        BoardModel board_;
    };

    TEST_F(LiveChecks, PinCountOfARow)
    {
        auto mp = open("Manual_Program_SIL");
        // A leading zero is dropped from the field. The setting and the laid-out pads follow the
        // new count at once, without Apply.
        mp->setFieldText("txtPinCount", "012");
        EXPECT_EQ(mp->control("txtPinCount").text, "12");
        EXPECT_EQ(mp->work().Settings.PinCount, 12);
        EXPECT_EQ(mp->work().DevicePads.count(), 12);
        // An out-of-range count only sets the error label and erases the preview. `PinCount` keeps
        // the last good value, 12.
        mp->setFieldText("txtPinCount", "1");
        EXPECT_EQ(mp->control("lblPinCountErrorMessage").text, "Min number of pins for a SIL is 2");
        EXPECT_EQ(mp->work().Settings.PinCount, 12);
        EXPECT_TRUE(mp->previewErased());
        // An empty field is reported with the same minimum message as a count that is too small.
        mp->setFieldText("txtPinCount", "");
        EXPECT_EQ(mp->control("lblPinCountErrorMessage").text, "Min number of pins for a SIL is 2");
        mp->setFieldText("txtPinCount", "400");
        EXPECT_EQ(
            mp->control("lblPinCountErrorMessage").text, "Max number of pins for a SIL is 320");

        // The minimum depends on the type: 2 for SIL and 4 for SOIC.
        auto soic = open("Manual_Program_SOIC");
        soic->setFieldText("txtPinCount", "1");
        EXPECT_EQ(
            soic->control("lblPinCountErrorMessage").text, "Min number of pins for a SOIC is 4");
    }

    TEST_F(LiveChecks, QfpSides)
    {
        auto mp = open("Manual_Program_QFP");
        // Each side of 100 is accepted on its own and the total field becomes 2·100 + 2·100 = 400.
        // The maximum is enforced only at Apply, which shows the message, turns the pin count
        // label red and leaves `PanelMode` at 1.
        mp->setFieldText("txtQFPPin1Side", "100");
        mp->setFieldText("txtQFPAdjSide", "100");
        EXPECT_EQ(mp->control("lblQFPPinCountErrorMessage").text, "");
        EXPECT_EQ(mp->control("txtPinCount").text, "400");
        mp->setFieldText("txtComponent", "U9");
        mp->apply();
        EXPECT_EQ(messageLines(messages_.texts().at(0)),
            std::vector<std::string> { "Device has more than maximum pin count allowable" });
        EXPECT_EQ(mp->control("lblPinCount").foreground, Paint::Red);
        EXPECT_EQ(mp->work().PanelMode, 1);

        // Middle pin 1 with a four-pin adjacent side.
        auto middle = open("Manual_Program_QFP");
        // In middle mode, entering the pin-1 side after the adjacent side still shows the adjacent
        // message, as does clearing the adjacent side, and Apply stays disabled. Entering the
        // adjacent side again clears the label and re-enables Apply.
        middle->qfpMiddleClicked();
        middle->setFieldText("txtQFPAdjSide", "4");
        middle->setFieldText("txtQFPPin1Side", "9");
        EXPECT_EQ(middle->control("lblQFPPinCountErrorMessage").text,
            "Enter a valid Adjacent Pin Count first");
        middle->setFieldText("txtQFPAdjSide", "");
        EXPECT_EQ(middle->control("lblQFPPinCountErrorMessage").text,
            "Enter a valid Adjacent Pin Count first");
        EXPECT_FALSE(middle->control("cmdApplyComponentSettings").enabled);
        middle->setFieldText("txtQFPAdjSide", "4");
        EXPECT_EQ(middle->control("lblQFPPinCountErrorMessage").text, "");
        EXPECT_TRUE(middle->control("cmdApplyComponentSettings").enabled);
        middle->setFieldText("txtComponent", "U10");
        middle->apply();
        // With 9 by 4 in middle mode, Apply moves to capture mode 2. If it does not, the first
        // message is streamed to explain the failure.
        EXPECT_EQ(middle->work().PanelMode, 2) << messages_.texts().at(0);

        // A side too large for a 16-bit field counts as above the maximum.
        auto huge = open("Manual_Program_QFP");
        // 99999999 does not fit a 16-bit field. It is reported with the corner pin-1 side maximum,
        // and Apply is disabled.
        huge->setFieldText("txtQFPPin1Side", "99999999");
        EXPECT_EQ(huge->control("lblQFPPinCountErrorMessage").text,
            "Max number of pins for a corner Pin 1 Side on a QFP is 320");
        EXPECT_FALSE(huge->control("cmdApplyComponentSettings").enabled);
    }

    TEST_F(LiveChecks, FaultyLabelsTurnRedUntilTheTypeChanges)
    {
        auto mp = open("Manual_Program_SIL");
        // Blank name, blank description and layer "0" give three faults in one Apply. Each faulty
        // label turns red, while the untouched pin count label keeps its default paint and the
        // capture step stays 0.
        mp->setFieldText("txtComponent", "");
        mp->setFieldText("txtPackageDescription", "");
        mp->setFieldText("cboLayer", "0");
        mp->apply();
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messageLines(messages_.shown()[0].text),
            (std::vector<std::string> { "User-defined Layer cannot be used",
                "Packaged Description field is required", "Component Name field is required" }));
        for (const char* label : { "lblLayer", "lblPackageDescription", "lblComponent" })
            EXPECT_EQ(mp->control(label).foreground, Paint::Red) << label;
        EXPECT_EQ(mp->control("lblPinCount").foreground, Paint::Default);
        EXPECT_EQ(mp->work().CaptureStep, 0);
        // Changing the type resets the labels to black, which is a different value from the
        // default paint the pin count label had.
        mp->setFieldText("cboType", "DIL");
        mp->typeClicked();
        EXPECT_EQ(mp->control("lblLayer").foreground, Paint::Black);
    }

} // namespace
} // namespace ktv
