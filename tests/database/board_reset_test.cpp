/*
 * Checks that MDI_ResetBoardData puts the board and session globals back to their defaults and
 * calls the outside services in a fixed order. A recording services object is installed in SetUp
 * and removed in TearDown, and it logs each call together with the globals it saw at that moment.
 * The settings-missing handler writes into the same log, so its place among the service calls is
 * checked too. dirty() moves each checked global away from its default before a reset, and
 * writeSettings gives the reset a settings file to read.
 */
#include "database/board_model.h"
#include "database/board_reset.h"
#include "database/process_state.h"
#include "database/settings.h"

#include "platform/compat/safe_write.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace ktv;
namespace fs = std::filesystem;

namespace
{

// Records each outside call with the state it saw.
class RecordingServices : public BoardResetServices
{
public:
    void updateTestingLight() override
    {
        // Logging both globals at call time shows where the reset is when the light is updated. In
        // the first test the first call sees tracking already 0 but external still -1, and the
        // second call sees both at 0.
        calls.push_back("testing light: tracking " + std::to_string(gProberTrackCursor)
            + ", external " + std::to_string(gExternalInstrumentsMode));
    }
    void clearFiducialOffsets() override { calls.push_back("clear fiducial offsets"); }
    void clearBoardViewSelection() override { calls.push_back("clear board-view selection"); }
    void unloadSchematicWindow() override
    {
        // The logged path shows whether the schematic path was cleared before the window is
        // unloaded; the expected '' means it was.
        calls.push_back("unload schematic, path '" + gSchematicPath + "'");
    }
    std::vector<std::string> calls;
};

class BoardResetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setBoardResetServices(&services_);
        // The handler logs into services_.calls rather than a list of its own, so the dialog's
        // position between the other calls is part of the expected sequence.
        setSettingsMissingHandler([this] { services_.calls.push_back("settings dialog"); });
    }
    void TearDown() override
    {
        // Both hooks are cleared here so that no pointer to this fixture's services_ or lambda
        // outlives the fixture. The snapshot mode is reset because SnapshotLoadKeepsTheJobPath
        // changes it.
        setBoardResetServices(nullptr);
        setSettingsMissingHandler({});
        gSnapshotMode = kSnapshotNone;
    }
    // A board and a session in use.
    static void dirty()
    {
        gPadTable.append(PadRecord {});
        gCriticalNetList = { "VCC", "GND" };
        gDisplayPads = 0;
        gHighlightNet1.NetName = "GND";
        gStepPitchX = 5;
        gCursorUnits = 0;
        gRelativeOriginY = 7;
        gCfgAsaTolerance = 40;
        gCfgSignature4Range = 8;
        gZelOptionPresent = -1;
        gTPAOneTestPerNet = 0;
        gProberNoTracking = 0;
        gProberTrackCursor = -1;
        gExternalInstrumentsMode = -1;
        gBoardNotes = "notes";
        gBoardNotAligned = 0;
        gJobPath = "/jobs/board.ktv";
        gLayerCodeTop = "n/a";
        gTestPointsChanged = -1;
        gSchematicPath = "/jobs/board.pdf";
        // This global is set but is expected to survive the reset, unlike the others set above.
        gSetASATolerance = 12;
    }
    static void writeSettings(const std::string& testingLines)
    {
        // The header lines and the section lines end in "\r\n". The given testing lines are
        // followed by a closing row "-999999,0".
        const std::string stars(55, '*');
        const std::string text = stars + "\r\nKTV Global Settings" + std::string(24, ' ')
            + "Version 2.00\r\n" + stars + "\r\n\r\n[Testing]\r\n" + testingLines
            + "-999999,0\r\n\r\n";
        // A failed ASSERT inside this helper returns only from the helper; the calling test goes
        // on running.
        ASSERT_TRUE(writeFileAtomically(settingsFilePath(), text));
    }

    ktv::test::TempStationFolder station_;
    RecordingServices services_;
};

TEST_F(BoardResetTest, StepsRunInOrderAndRestoreTheDefaults)
{
    dirty();
    MDI_ResetBoardData();

    // The expected order is light, fiducials, light, settings dialog, selection, schematic. The
    // dialog entry appears because no settings file was written in this test.
    EXPECT_EQ(services_.calls,
        (std::vector<std::string> { "testing light: tracking 0, external -1",
            "clear fiducial offsets", "testing light: tracking 0, external 0", "settings dialog",
            "clear board-view selection", "unload schematic, path ''" }));

    EXPECT_EQ(gPadTable.count(), 0);
    EXPECT_EQ(gCriticalNetList, CriticalNetList { "" });
    EXPECT_EQ(gDisplayPads, 1);
    EXPECT_TRUE(gHighlightNet1.NetName.empty());
    EXPECT_EQ(gStepPitchX, 10000);
    EXPECT_EQ(gCursorUnits, 1);
    EXPECT_EQ(gRelativeOriginY, 0);
    // gCfgLoaded stays 0 at the end of this test for the same reason.
    EXPECT_EQ(gCfgAsaTolerance, 5); // no settings file: the defaults stand
    EXPECT_EQ(gCfgSignature4Range, 0);
    EXPECT_EQ(gZelOptionPresent, 0);
    EXPECT_EQ(gTPAOneTestPerNet, -1);
    EXPECT_EQ(gProberNoTracking, -1);
    EXPECT_EQ(gProberTrackCursor, 0);
    EXPECT_EQ(gExternalInstrumentsMode, 0);
    EXPECT_TRUE(gBoardNotes.isBlank());
    EXPECT_EQ(gBoardNotAligned, -1);
    EXPECT_EQ(fs::path(gJobPath).filename(), "Untitled.KTV");
    EXPECT_EQ(gLayerCodeTop, "01");
    EXPECT_EQ(gTestPointsChanged, 0);
    EXPECT_EQ(gCfgLoaded, 0);
    EXPECT_EQ(gSetASATolerance, 12); // the job's test properties stay
}

TEST_F(BoardResetTest, SettingsFileOverridesTheTestingDefaults)
{
    // Each line is a key, a comma and a value with a trailing space, and each ends in "\r\n".
    writeSettings("Asa Tolerance, 9 \r\nSignature4 Range, 16 \r\n");
    dirty();
    MDI_ResetBoardData();
    EXPECT_EQ(gCfgLoaded, -1);
    EXPECT_EQ(gCfgAsaTolerance, 9);
    EXPECT_EQ(gCfgSignature4Range, 16);
    // A key absent from the file keeps its default rather than failing the load.
    EXPECT_EQ(gCfgBusTestTolerance, 25); // missing from the file

    // The second file lacks Asa Tolerance. Setting 9 by hand and expecting 5 afterwards shows that
    // each reset restores the defaults before reading the file, rather than keeping the earlier
    // value.
    writeSettings("Signature4 Range, 16 \r\n");
    gCfgAsaTolerance = 9;
    MDI_ResetBoardData();
    EXPECT_EQ(gCfgAsaTolerance, 5);
}

TEST_F(BoardResetTest, SnapshotLoadKeepsTheJobPath)
{
    gJobPath = "/jobs/board.ktv";
    // While a snapshot is loading, the reset leaves the job path alone. When saving, it falls back
    // to Untitled.KTV as in a plain reset.
    gSnapshotMode = kSnapshotLoading;
    MDI_ResetBoardData();
    EXPECT_EQ(gJobPath, "/jobs/board.ktv");
    gSnapshotMode = kSnapshotSaving;
    MDI_ResetBoardData();
    EXPECT_EQ(fs::path(gJobPath).filename(), "Untitled.KTV");
}

} // namespace
