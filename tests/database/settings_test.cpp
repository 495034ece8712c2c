/*
 * Checks the reader and writer of the global settings file against exact CRLF text: files saved
 * from start values and from factory values, a full file that loads and saves back byte for byte,
 * reader edge cases, a missing file, and a save that cannot make its folder. Every test shares the
 * process-wide gGlobalSettings, the gCfgLoaded flag and the settings-missing handler. The fixture
 * resets these before each test, and station_ gives each test a folder of its own. The usual order
 * is writeSettings or a save, then CFG_LoadGlobalSettings, then checks on the globals or on the
 * file's bytes.
 */
#include "database/settings.h"

#include "platform/compat/line_reader.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/safe_write.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

using namespace ktv;
namespace fs = std::filesystem;

namespace
{

// Every line gets "\r\n", the last one too, so an empty string in the list becomes a bare "\r\n"
// (a blank line), and an empty list gives an empty string.
std::string crlf(std::initializer_list<std::string> lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

// Four lines: 55 asterisks, the title padded with 24 spaces before the version, 55 asterisks
// again, then a blank line. The tests compare whole files byte for byte, so these widths must
// match what the writer emits.
const std::string kHeader = crlf({ std::string(55, '*'),
    "KTV Global Settings" + std::string(24, ' ') + "Version 2.00", std::string(55, '*'), "" });

// Every setting at its own value, negatives, fractions and a text with a comma included.
const std::string kFullFile = kHeader
    + crlf({
        "[Video]",
        "Video Control Enabled, 1 ",
        "Back Camera Index, 2 ",
        "Front Camera Index, 3 ",
        "Offset OpenCV x,-6801 ",
        "Offset OpenCV y, 6802 ",
        "Wait Before Take Image, 201 ",
        "Max Distance X, 301 ",
        "Max Distance Y, 302 ",
        "Pah To Auto Align Images,/srv/align images",
        "Image Width, 351 ",
        "Image Height, 352 ",
        "Crosshair Length, 353 ",
        "-999999,0",
        "",
        "[Prober]",
        "Table Min X,-10 ",
        "Table Min Y, 11 ",
        "Table Max X, 17251 ",
        "Table Max Y, 11501 ",
        "Calibration X,-1234567",
        "Calibration Y,106000000",
        "Steps Per Inch, 1601 ",
        "Auto Home Mode, 1 ",
        "Align Before Test All, 1 ",
        "Z Compression, 12 ",
        "Learn Z Height, 1 ",
        "Clear Result After Printing, 1 ",
        "RF Head Mounted, 1 ",
        "Adjustment X,25",
        "Adjustment Y,-3",
        "Position Adjustment Cylinder X,4412345",
        "Position Adjustment Cylinder Y,3300001",
        "Barcode Reader Mounted, 1 ",
        "Status Lights Mounted, 1 ",
        "Service Code,SVC-77",
        "-999999,0",
        "",
        "[HMX]",
        "Com Port, 4 ",
        "Idle Mode, 8 ",
        "-999999,0",
        "",
        "[Signatures]",
        "Signature Background Colour, 8421505 ",
        "Signature Axis Colour, 1 ",
        "Signature Learnt Colour, 65281 ",
        "Signature Current Colour, 254 ",
        "-999999,0",
        "",
        "[Testing]",
        "Signature1 Range, 16 ",
        "Signature1 Freq, 4 ",
        "Signature2 Range, 8 ",
        "Signature2 Freq, 1 ",
        "Signature3 Range, 2 ",
        "Signature3 Freq, 4 ",
        "Signature4 Range, 1 ",
        "Signature4 Freq, 1 ",
        "Signature5 Range, 4 ",
        "Signature5 Freq, 4 ",
        "Asa Tolerance, 9 ",
        "Asa Precharge, 3 ",
        "Switchable Commons, 7 ",
        "Bus Test Status, 1 ",
        "Bus Test Tolerance, 30 ",
        "Retest on fail, 2 ",
        "-999999,0",
        "",
        "[Fault Entry]",
        "FE Selection, 3 ",
        "-999999,0",
        "",
        "[Prompts]",
        "Show Board Notes On File Open, 1 ",
        "Confirm Before Deletion Of Data, 1 ",
        "Confirm Before Saving Duplicate Vendor, 1 ",
        "Confirm Before Saving Open Circuits, 1 ",
        "Display Summary After Test, 1 ",
        "-999999,0",
        "",
        "[Print Report]",
        "Company Name,Acme, Inc.",
        "Operator Name,J. \"Jo\" Smith",
        "Batch Number,  B-17",
        "Comment,M\xfcller repair",
        "Path To Reports,/srv/reports",
        "Print Special Report, 1 ",
        "-999999,0",
        "",
        "[Software]",
        "Software Name,KTV730",
        "-999999,0",
        "",
    });

// Each test starts from value-initialised settings and gCfgLoaded 0, with a handler that counts
// its calls, so a test can check that a failed or missing read called it exactly once.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are globals, so without this reset the values from an earlier test would
        // carry into the next one.
        gGlobalSettings = {};
        gCfgLoaded = 0;
        // The lambda captures this, and TearDown clears the handler so that nothing calls into a
        // fixture that has already been destroyed.
        setSettingsMissingHandler([this] { ++missingCalls_; });
    }
    void TearDown() override { setSettingsMissingHandler({}); }
    // ASSERT_TRUE in a void helper returns only from the helper, so a failed write does not stop
    // the calling test by itself.
    static void writeSettings(const std::string& text)
    {
        ASSERT_TRUE(writeFileAtomically(settingsFilePath(), text));
    }

    // station_ is declared before home_, and members are initialised in declaration order, so the
    // reference binds to a folder that already exists.
    ktv::test::TempStationFolder station_;
    const fs::path& home_ = station_.home();
    int missingCalls_ = 0;
};

// Only the Video, Prober-section and Testing start values are applied. Every other key stays at
// zero or empty from the reset, which the golden text shows.
TEST_F(SettingsTest, FreshFileFromStartValuesMatchesTheKeyTables)
{
    applyVideoStartValues(gGlobalSettings);
    applyProberSectionStartValues(gGlobalSettings);
    applyTestingStartValues(gGlobalSettings);
    // A successful save returns true and also sets gCfgLoaded to -1.
    ASSERT_TRUE(CFG_SaveGlobalSettings());
    EXPECT_EQ(gCfgLoaded, -1);

    // Integers are written as ", n ", with a space on each side of the number. Texts and scaled
    // reals follow the comma directly, and a zero scaled real such as Calibration X is written
    // empty. The cylinder positions come out as 4300000 and 3300000.
    const std::string golden = kHeader
        + crlf({
            "[Video]",
            "Video Control Enabled, 0 ",
            "Back Camera Index, 0 ",
            "Front Camera Index, 0 ",
            "Offset OpenCV x, 6800 ",
            "Offset OpenCV y, 6800 ",
            "Wait Before Take Image, 200 ",
            "Max Distance X, 300 ",
            "Max Distance Y, 300 ",
            "Pah To Auto Align Images,",
            "Image Width, 350 ",
            "Image Height, 350 ",
            "Crosshair Length, 350 ",
            "-999999,0",
            "",
            "[Prober]",
            "Table Min X, 0 ",
            "Table Min Y, 0 ",
            "Table Max X, 0 ",
            "Table Max Y, 0 ",
            "Calibration X,",
            "Calibration Y,",
            "Steps Per Inch, 0 ",
            "Auto Home Mode, 0 ",
            "Align Before Test All, 0 ",
            "Z Compression, 0 ",
            "Learn Z Height, 0 ",
            "Clear Result After Printing, 0 ",
            "RF Head Mounted, 0 ",
            "Adjustment X,",
            "Adjustment Y,",
            "Position Adjustment Cylinder X,4300000",
            "Position Adjustment Cylinder Y,3300000",
            "Barcode Reader Mounted, 0 ",
            "Status Lights Mounted, 0 ",
            "Service Code,QPL418",
            "-999999,0",
            "",
            "[HMX]",
            "Com Port, 0 ",
            "Idle Mode, 0 ",
            "-999999,0",
            "",
            "[Signatures]",
            "Signature Background Colour, 0 ",
            "Signature Axis Colour, 0 ",
            "Signature Learnt Colour, 0 ",
            "Signature Current Colour, 0 ",
            "-999999,0",
            "",
            "[Testing]",
            "Signature1 Range, 1 ",
            "Signature1 Freq, 2 ",
            "Signature2 Range, 2 ",
            "Signature2 Freq, 2 ",
            "Signature3 Range, 4 ",
            "Signature3 Freq, 2 ",
            "Signature4 Range, 0 ",
            "Signature4 Freq, 0 ",
            "Signature5 Range, 0 ",
            "Signature5 Freq, 0 ",
            "Asa Tolerance, 5 ",
            "Asa Precharge, 0 ",
            "Switchable Commons, 15 ",
            "Bus Test Status, 0 ",
            "Bus Test Tolerance, 25 ",
            "Retest on fail, 0 ",
            "-999999,0",
            "",
            "[Fault Entry]",
            "FE Selection, 0 ",
            "-999999,0",
            "",
            "[Prompts]",
            "Show Board Notes On File Open, 0 ",
            "Confirm Before Deletion Of Data, 0 ",
            "Confirm Before Saving Duplicate Vendor, 0 ",
            "Confirm Before Saving Open Circuits, 0 ",
            "Display Summary After Test, 0 ",
            "-999999,0",
            "",
            "[Print Report]",
            "Company Name,",
            "Operator Name,",
            "Batch Number,",
            "Comment,",
            "Path To Reports,",
            "Print Special Report, 0 ",
            "-999999,0",
            "",
            "[Software]",
            "Software Name,",
            "-999999,0",
            "",
        });
    // The result of readWholeFile is compared as a whole, so the check also fails if the file
    // cannot be read.
    EXPECT_EQ(readWholeFile(settingsFilePath().string()), golden);
}

// Factory values fill the table area, for example Table Max X 17250 and Calibration Y 106000000.
// The saved file must end with the closing line "-999999,0" followed by a blank line.
TEST_F(SettingsTest, FactoryValuesFileHasTheTableAreaAndEndsWithTheClosingLine)
{
    gGlobalSettings.IdleMode = 16;
    applyFactoryValues(gGlobalSettings);
    EXPECT_EQ(gGlobalSettings.IdleMode, 16); // only a 0 becomes 2
    ASSERT_TRUE(CFG_SaveGlobalSettings());
    // The dereference relies on the save asserted just above having written the file.
    const std::string text = *readWholeFile(settingsFilePath().string());
    EXPECT_NE(text.find("\r\nTable Max X, 17250 \r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nCalibration Y,106000000\r\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\r\n-999999,0\r\n\r\n"));

    // From fully reset settings, an IdleMode of 0 is turned into 2.
    gGlobalSettings = {};
    applyFactoryValues(gGlobalSettings);
    EXPECT_EQ(gGlobalSettings.IdleMode, 2);
}

TEST_F(SettingsTest, FullFileRoundTripsByteForByte)
{
    writeSettings(kFullFile);
    CFG_LoadGlobalSettings();
    ASSERT_EQ(gCfgLoaded, -1);
    EXPECT_EQ(missingCalls_, 0);
    EXPECT_EQ(gCfgOffsetOpenCVX, -6801);
    EXPECT_DOUBLE_EQ(gCfgCalibrationX, -12.34567);
    EXPECT_DOUBLE_EQ(gCfgCalibrationY, 1060.0);
    EXPECT_DOUBLE_EQ(gCfgPositionAdjustmentCylinderX, 44.12345);
    EXPECT_EQ(gCfgCompanyName, "Acme, Inc.");
    EXPECT_EQ(gCfgOperatorName, "J. \"Jo\" Smith");
    EXPECT_EQ(gCfgBatchNumber, "  B-17");
    EXPECT_EQ(gCfgPrintSpecialReport, 1);
    EXPECT_EQ(gCfgSoftwareName, "KTV730");

    // gCfgLoaded is cleared first, so the check after the save proves that the save set it, not
    // the earlier load.
    gCfgLoaded = 0;
    ASSERT_TRUE(CFG_SaveGlobalSettings());
    EXPECT_EQ(gCfgLoaded, -1);
    // Byte equality also covers signs. A positive value gets a space before it (6802 becomes "
    // 6802 "), while a negative one does not (-6801 becomes "-6801 ").
    EXPECT_EQ(readWholeFile(settingsFilePath().string()), kFullFile);
}

// Each case writes a header and the given lines over settings that hold `before`.
TEST_F(SettingsTest, ReaderEdgeCases)
{
    // A case names the lines written after the header, whether the load should succeed, and a
    // check on the resulting settings.
    struct Case {
        const char* name;
        std::initializer_list<std::string> lines;
        bool loads;
        std::function<void(const GlobalSettings&)> check;
    };
    // Failing loads, besides the ones with checks here: Com Port 32768 is one past the 16-bit
    // maximum of 32767, a non-number such as "wide" also fails, and a section with no closing line
    // fails while keeping the keys it read (FE Selection 2).
    const Case cases[] = {
        { "a key whose letter case differs is skipped",
            { "[Prober]", "table max x, 5 ", "Table Max Y, 6 ", "-999999,0" }, true,
            [](const GlobalSettings& s) {
                // The marker 111 survives, so the lower-case key was not matched, yet the key
                // after it is still read.
                EXPECT_EQ(s.TableMaxX, 111);
                EXPECT_EQ(s.TableMaxY, 6);
            } },
        { "Offset OpenCV y is kept as its absolute value",
            { "[Video]", "Offset OpenCV y,-6800 ", "Offset OpenCV x,-6800 ", "-999999,0" }, true,
            [](const GlobalSettings& s) {
                // A negative Y offset is stored as 6800, while the X offset keeps its sign.
                EXPECT_EQ(s.OffsetOpenCVY, 6800);
                EXPECT_EQ(s.OffsetOpenCVX, -6800);
            } },
        { "a scaled real written empty reads as 0",
            { "[Prober]", "Calibration X,", "Calibration Y,106000000", "-999999,0" }, true,
            [](const GlobalSettings& s) {
                // An empty scaled real reads as exactly 0, not as a failure.
                EXPECT_EQ(s.CalibrationX, 0.0);
                EXPECT_DOUBLE_EQ(s.CalibrationY, 1060.0);
            } },
        { "sections in another order, keys reordered, an unknown section",
            { "[Testing]", "Asa Precharge, 4 ", "Signature1 Range, 8 ", "-999999,0", "", "[Extra]",
                "Com Port, 3 ", "-999999,0", "[HMX]", "Idle Mode, 4 ", "Com Port, 2 ",
                "-999999,0" },
            true,
            [](const GlobalSettings& s) {
                // Com Port 3 sits under the unknown [Extra] section and is ignored. Sections and
                // keys may come in any order.
                EXPECT_EQ(s.AsaPrecharge, 4);
                EXPECT_EQ(s.Signature1Range, 8);
                EXPECT_EQ(s.ComPort, 2);
                EXPECT_EQ(s.IdleMode, 4);
            } },
        { "missing Testing keys keep their defaults",
            { "[Testing]", "Asa Tolerance, 7 ", "-999999,0" }, true,
            [](const GlobalSettings& s) {
                EXPECT_EQ(s.AsaTolerance, 7);
                // These keys are absent from the file, so they keep the values that
                // applyTestingStartValues set in the loop.
                EXPECT_EQ(s.Signature1Range, 1);
                EXPECT_EQ(s.SwitchableCommons, 15);
                EXPECT_EQ(s.BusTestTolerance, 25);
            } },
        { "a key of another section is skipped", { "[Video]", "Table Max X, 5 ", "-999999,0" },
            true, [](const GlobalSettings& s) { EXPECT_EQ(s.TableMaxX, 111); } },
        { "the Prober section line restores the cylinder position",
            { "[Prober]", "Position Adjustment Cylinder Y,1000000", "-999999,0" }, true,
            [](const GlobalSettings& s) {
                // The file names only Y, yet X is reset from the marker 50.0 to 43.0. Y reads as
                // 1000000 / 100000 = 10.0.
                EXPECT_EQ(s.PositionAdjustmentCylinderX, 43.0);
                EXPECT_EQ(s.PositionAdjustmentCylinderY, 10.0);
                EXPECT_EQ(s.StatusLightsMounted, 0);
            } },
        { "without a Prober section the cylinder position stays", { "[HMX]", "-999999,0" }, true,
            [](const GlobalSettings& s) { EXPECT_EQ(s.PositionAdjustmentCylinderX, 50.0); } },
        { "fractions round half to even; steps per inch rounds",
            { "[Prober]", "Table Max X, 2.5 ", "Table Max Y, 3.5 ", "Steps Per Inch, 1600.6 ",
                "-999999,0" },
            true,
            [](const GlobalSettings& s) {
                // 2.5 rounds to 2 and 3.5 rounds to 4, because halves round to the even neighbour.
                // 1600.6 rounds to 1601.
                EXPECT_EQ(s.TableMaxX, 2);
                EXPECT_EQ(s.TableMaxY, 4);
                EXPECT_EQ(s.StepsPerInch, 1601);
            } },
        { "a comma in a text keeps the rest of the section",
            { "[Print Report]", "Comment,one, two,three", "Operator Name,Kim", "-999999,0" }, true,
            [](const GlobalSettings& s) {
                // Only the first comma separates the key, so everything after it is the value.
                EXPECT_EQ(s.Comment, "one, two,three");
                EXPECT_EQ(s.OperatorName, "Kim");
            } },
        { "Max Distance beyond 16 bits fails after the earlier keys",
            { "[Video]", "Image Width, 400 ", "Max Distance X, 40000 ", "Image Height, 401 ",
                "-999999,0" },
            false,
            [](const GlobalSettings& s) {
                // Reading stops at the first bad value: Image Width before it keeps 400, Max
                // Distance X keeps 300, and Image Height after it is never read, so it stays 350
                // instead of 401.
                EXPECT_EQ(s.ImageWidth, 400);
                EXPECT_EQ(s.MaxDistanceX, 300);
                EXPECT_EQ(s.ImageHeight, 350);
            } },
        { "a 16-bit key beyond its range fails", { "[HMX]", "Com Port, 32768 ", "-999999,0" },
            false, [](const GlobalSettings& s) { EXPECT_EQ(s.ComPort, 0); } },
        { "a value that is not a number fails", { "[Prober]", "Table Max X,wide", "-999999,0" },
            false, [](const GlobalSettings& s) { EXPECT_EQ(s.TableMaxX, 111); } },
        { "a section running into the end of the file fails",
            { "[Fault Entry]", "FE Selection, 2 " }, false,
            [](const GlobalSettings& s) { EXPECT_EQ(s.FESelection, 2); } },
    };
    // Each case starts from reset settings with markers (TableMaxX 111, cylinder X 50.0), so a
    // marker that survives shows a key was skipped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gGlobalSettings = {};
        gGlobalSettings.TableMaxX = 111;
        gGlobalSettings.PositionAdjustmentCylinderX = 50.0;
        applyTestingStartValues(gGlobalSettings);
        missingCalls_ = 0;
        writeSettings(kHeader + crlf(c.lines));
        CFG_LoadGlobalSettings();
        // A successful load sets gCfgLoaded to -1 and calls no handler. A failed load leaves it at
        // 0 and calls the handler once.
        EXPECT_EQ(gCfgLoaded, c.loads ? -1 : 0);
        EXPECT_EQ(missingCalls_, c.loads ? 0 : 1);
        c.check(gGlobalSettings);
    }
}

// The file is written as "KTV.ini" beside the real settings path. The name differs only in letter
// case, and that is treated as no file at all.
TEST_F(SettingsTest, MissingFileSetsVideoStartValuesAndCallsTheHandler)
{
    // Only the exact name counts: a file named in other letters is missing.
    ASSERT_TRUE(writeFileAtomically(settingsFilePath().parent_path() / "KTV.ini", kFullFile));
    // The flag is set to -1 first, so the check proves that the load cleared it.
    gCfgLoaded = -1;
    CFG_LoadGlobalSettings();
    EXPECT_EQ(gCfgLoaded, 0);
    EXPECT_EQ(missingCalls_, 1);
    // Only the Video start values are filled in, for example crosshair 350 and offset Y 6800.
    // Table Max X stays 0.
    EXPECT_EQ(gCfgCrosshairLength, 350);
    EXPECT_EQ(gCfgOffsetOpenCVY, 6800);
    EXPECT_EQ(gCfgTableMaxX, 0);

    // The settings dialog's apply writes the file; the next read finds it.
    setSettingsMissingHandler([] {
        // The handler saves factory values itself, so the same load call ends with gCfgLoaded at
        // -1 and Table Max X at 17250.
        applyFactoryValues(gGlobalSettings);
        CFG_SaveGlobalSettings();
    });
    CFG_LoadGlobalSettings();
    EXPECT_EQ(gCfgLoaded, -1);
    EXPECT_EQ(gCfgTableMaxX, 17250);
    // The globals are cleared before the last load, so the 17250 must come from the file that the
    // handler wrote.
    gGlobalSettings = {};
    CFG_LoadGlobalSettings();
    EXPECT_EQ(gCfgTableMaxX, 17250);
}

TEST_F(SettingsTest, FailedSaveIsReportedAndChangesNothing)
{
    // The station folder cannot be made: a plain file stands in its place.
    fs::remove_all(home_ / "KTV730");
    ASSERT_TRUE(writeFileAtomically(home_ / "KTV730", "not a folder"));
    // Collects the messages shown while it lives; the checks below read them through shown().
    ScopedRecordingMessages messages;
    gCfgLoaded = 0;
    // The save returns false, leaves gCfgLoaded at 0, shows one message with an exclamation icon,
    // and leaves the plain file's text unchanged.
    EXPECT_FALSE(CFG_SaveGlobalSettings());
    EXPECT_EQ(gCfgLoaded, 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(readWholeFile((home_ / "KTV730").string()), "not a folder");
}

} // namespace
