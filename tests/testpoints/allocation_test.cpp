// Allocation modes on one small board: golden report texts, the new test-point tables, the split
// test over another surface's report, report names and the failures that keep the old table.
#include "testpoints/allocation.h"

#include "platform/compat/line_reader.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/safe_write.h"
#include "temp_folder.h"
#include "testpoints/allocation_board.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ktv
{
namespace
{

    using test::crlfLines;

    // Status panel that keeps every text shown, in order, so progress messages can be compared.
    class RecordingStatus : public StatusPanel
    {
    public:
        void showText(const std::string& text) override { texts.push_back(text); }
        std::vector<std::string> texts;
    };

    // The One Test Per Net and All Points titles are padded with spaces to 55 characters, the
    // border's width. The Devices With > 2 Pins title runs to 59 and gets the longer border.
    const std::string kBorder55(55, '*');
    const std::string kBorder59(59, '*');
    // The stamp line the report writes for test::fixedStamp, which SetUp sets as the job clock.
    const std::string kStampLine = "Date : 12/12/2026  Time : 14:05:00";
    // Heading above the list of nets a surface could not reach. The split test reads its nets back
    // from under this line.
    const std::string kHeading
        = "The following Nets were not accessible from the selected Test Point Surface";

    class AllocationTest : public ::testing::Test
    {
    protected:
        // The job folder and file name both carry dots. The tests therefore also check that report
        // names are cut at the file name's first dot and land in jobs.v2.
        void SetUp() override
        {
            std::filesystem::create_directories(folder / "jobs.v2");
            test::loadAllocationBoard(pads);
            job.pads = &pads;
            job.jobPath = (folder / "jobs.v2" / "board.rev.ktv").string();
            job.clock = test::fixedStamp;
            job.status = &status;
            // Every slot gets range 4 and frequency 2, except index 4, whose frequency 0 means
            // None and leaves that slot's setup state off.
            for (std::size_t s = 0; s < 5; ++s) {
                job.properties.SigRangeBitmask[s] = 4;
                job.properties.SigFreqBitmask[s] = s == 4 ? 0 : 2;
            }
            // Bus test status 2 is expected to come out as BusTestEnable 1 on new points.
            job.properties.Tolerance = 15;
            job.properties.Precharge = 20;
            job.properties.ProberSwitchComs = 9;
            job.properties.BusTestStatus = 2;
            job.properties.BusTestTolerance = 30;
        }

        // Runs a mode into `table` and gives back the report read from disk.
        std::string run(AllocationMode mode)
        {
            // An empty path is how TPA_Allocate reports failure. The empty string then compares
            // unequal to every golden report.
            const auto path = TPA_Allocate(mode, job, table);
            if (path.empty())
                return {};
            // A report that cannot be read back becomes a marker text, which likewise fails any
            // golden comparison.
            return readWholeFile(path.string()).value_or("<unreadable>");
        }

        // Lists the table as Component.Pin@Access, such as R1.1@1, with padding trimmed.
        std::vector<std::string> tableNames() const
        {
            std::vector<std::string> names;
            for (const auto& t : table)
                names.push_back(std::string(t.Component.trimmed()) + "."
                    + std::string(t.Pin.trimmed()) + "@" + std::to_string(t.Access));
            return names;
        }

        test::TempFolder temp;
        const std::filesystem::path folder = temp.path();
        GrowableTable<PadRecord> pads;
        GrowableTable<TestPointRecord> table;
        AllocationJob job;
        RecordingStatus status;
        ScopedRecordingMessages messages;
    };

    // One mode run: surface and single-pin setting in, and the expected report name, table entries
    // and full report text out.
    struct ModeCase {
        const char* name;
        AllocationMode mode;
        LayerCode surface;
        std::int16_t singlePin;
        const char* reportName;
        std::vector<std::string> points;
        std::string report;
    };

    TEST_F(AllocationTest, EachModeWritesItsGoldenReportAndTable)
    {
        // Net lines in the report are padded to 50 characters.
        const auto net = [](const char* n) { return padText(n, 50); };
        // On side 1 one per net, 1 single-pin net eliminated + 5 not accessible + 2 allocated make
        // the 8 nets total; side 2 makes 1 + 4 + 3. All Points gives 5 eliminated + 2 not
        // accessible + 5 allocated = 12.
        const std::vector<ModeCase> cases = {
            { "one per net, side 1", AllocationMode::OneTestPerNet, 1, 1,
                "board_TPA_OneTestPerNet.txt", { "R1.1@1", "R1.2@1" },
                crlfLines({ kBorder55, "KTV730 Test Point Allocation Report - One Test Per Net ",
                    kStampLine, kBorder55, "", kHeading, net("N3"), net("N4"), net("N5"), net("N6"),
                    net("N7"), "", "Total Test Points (One Test Per Net)  : 8",
                    "Single Pin Nets Eliminated            : 1",
                    "Nets Not Accessible                   : 5",
                    "Nets Allocated Test Points            : 2", "" }) },
            { "one per net, side 2", AllocationMode::OneTestPerNet, 2, 1,
                "board_TPA_OneTestPerNet.txt", { "U1.1@2", "U1.2@2", "U1.5@2" },
                crlfLines({ kBorder55, "KTV730 Test Point Allocation Report - One Test Per Net ",
                    kStampLine, kBorder55, "", kHeading, net("N2"), net("N4"), net("N5"), net("N6"),
                    "", "Total Test Points (One Test Per Net)  : 8",
                    "Single Pin Nets Eliminated            : 1",
                    "Nets Not Accessible                   : 4",
                    "Nets Allocated Test Points            : 3", "" }) },
            { "all points, side 1", AllocationMode::AllPoints, 1, 0, "board_TPA_AllPoints.txt",
                { "R1.1@1", "R1.2@1", "U1.1@1", "U1.4@1", "J1.1@1" },
                crlfLines({ kBorder55, "KTV730 Test Point Allocation Report - All Points       ",
                    kStampLine, kBorder55, "",
                    "Unable to Allocate Test Point to Selected Surface : U1.2",
                    "Unable to Allocate Test Point to Selected Surface : U1.5", "",
                    "Total Test Points (All Points)        : 12",
                    "Test Points Eliminated                : 5",
                    "Test Points Not Accessible            : 2",
                    "Test Points Allocated                 : 5", "" }) },
            { "devices with more than two pins, side 1", AllocationMode::DevicesGreater2Pins, 1, 0,
                "board_TPA_DevicesWithGreater2Pins.txt", { "U1.1@1", "U1.4@1" },
                crlfLines({ kBorder59,
                    "KTV730 Test Point Allocation Report - Devices With > 2 Pins", kStampLine,
                    kBorder59, "", "Unable to Allocate Test Point to Selected Surface : U1.2",
                    "Unable to Allocate Test Point to Selected Surface : U1.5", "",
                    "Total Test Points (Devices > 2 Pins)  : 5",
                    "Test Points Eliminated                : 5",
                    "Test Points Not Accessible            : 2",
                    "Test Points Allocated                 : 2", "" }) },
        };
        // The table is cleared before each run so tableNames lists only that mode's points.
        for (const ModeCase& c : cases) {
            SCOPED_TRACE(c.name);
            table.clear();
            job.options.TPASurface = c.surface;
            job.options.TPAEliminateSinglePinNets = c.singlePin;
            EXPECT_EQ(run(c.mode), c.report);
            // The report is named after the mode and written beside the job file.
            EXPECT_TRUE(std::filesystem::exists(folder / "jobs.v2" / c.reportName));
            EXPECT_EQ(tableNames(), c.points);
        }
        EXPECT_TRUE(messages.shown().empty());
    }

    TEST_F(AllocationTest, NewTestPointsTakeTheJobTestSettings)
    {
        // Surface 1 gives two points. The first is on net N1 and has the first pad's position.
        job.options.TPASurface = 1;
        run(AllocationMode::OneTestPerNet);
        ASSERT_EQ(table.count(), 2);
        const TestPointRecord& t = table[0];
        EXPECT_EQ(t.NetName, FixedText<50>("N1"));
        EXPECT_EQ(t.X, pads[0].X);
        EXPECT_EQ(t.Slot[0].RangeBitmask, 4);
        EXPECT_EQ(t.Slot[0].FrequencyBitmask, 2);
        // A slot with a frequency set starts in learn. Index 4, with frequency 0, starts off.
        EXPECT_EQ(t.Slot[0].Reference.SetupState, kSetupLearn);
        EXPECT_EQ(t.Slot[4].Reference.SetupState, kSetupOff); // frequency None
        EXPECT_EQ(t.Tolerance, 15);
        EXPECT_EQ(t.Precharge, 20);
        EXPECT_EQ(t.SwitchableCommons, 9);
        EXPECT_EQ(t.BusTestEnable, 1);
        EXPECT_EQ(t.BusTestTolerance, 30);
        EXPECT_EQ(t.LearnedZ, 0);
    }

    TEST_F(AllocationTest, SplitTestAllocatesExactlyTheNetsTheOtherSurfaceCouldNotReach)
    {
        job.options.TPASurface = 1;
        // The side-1 report lists N3 to N7 as not reachable and becomes the split file for side 2.
        const std::string first = run(AllocationMode::OneTestPerNet);
        ASSERT_FALSE(first.empty());

        table.clear();
        job.options.TPASurface = 2;
        job.options.TPASplitTestFile
            = (folder / "jobs.v2" / "board_TPA_OneTestPerNet.txt").string();
        // Split test on side 2 allocates only the listed nets that side 2 can reach, N3 and N7,
        // and reports N4, N5 and N6. Its total of 5 is the number of nets read: 3 not accessible +
        // 2 allocated.
        const std::string split = run(AllocationMode::SplitTest);

        std::vector<std::string> nets;
        for (const auto& t : table)
            nets.emplace_back(t.NetName.trimmed());
        EXPECT_EQ(nets, (std::vector<std::string> { "N3", "N7" }));
        EXPECT_EQ(split,
            crlfLines({ kBorder55, "KTV730 Test Point Allocation Report - Split Test", kStampLine,
                kBorder55, "", kHeading, padText("N4", 50), padText("N5", 50), padText("N6", 50),
                "", "Total Test Points (Split Test)        : 5",
                "Single Pin Nets Eliminated            : 0",
                "Nets Not Accessible                   : 3",
                "Nets Allocated Test Points            : 2", "" }));
        // Phase 1 posts one status text per net read from the file; this checks the last one, N7.
        EXPECT_NE(std::find(status.texts.begin(), status.texts.end(),
                      "Phase 1 : Reading List of Nets from file : N7"),
            status.texts.end());
    }

    TEST_F(AllocationTest, SplitFileSectionsAreJoinedAndDuplicatesReadOnce)
    {
        // The file is removed first so writeFileAtomically creates it fresh.
        const auto file = folder / "joined.txt";
        std::filesystem::remove(file);
        // Lines are trimmed and duplicates kept once. A line of only spaces ends a section like an
        // empty one, text outside a section is ignored, and the heading matches in any letter
        // case. The result is N3, N7, then N2, with N6 dropped after the blank line.
        ASSERT_TRUE(writeFileAtomically(file,
            crlfLines({ "header", kHeading, "  N3  ", "N7", "N3", "", "noise N4",
                "THE FOLLOWING NETS WERE NOT ACCESSIBLE FROM THE SELECTED TEST POINT SURFACE", "N2",
                "   ", "N6" })));
        AllocationNetList nets;
        // A null status panel is accepted.
        EXPECT_TRUE(TPA_ReadSplitTestNets(file.string(), nets, nullptr));
        EXPECT_EQ(nets, (AllocationNetList { "N3", "N7", "N2" }));

        // A section not closed by an empty line: told, and the nets before the end still count.
        ASSERT_TRUE(writeFileAtomically(file, crlfLines({ kHeading, "N3", "N7" })));
        nets.clear();
        // Reaching end of file inside a section returns false and shows the not-opened message,
        // though the nets already read stay in the list.
        EXPECT_FALSE(TPA_ReadSplitTestNets(file.string(), nets, nullptr));
        EXPECT_EQ(nets, (AllocationNetList { "N3", "N7" }));
        EXPECT_EQ(messages.texts(),
            (std::vector<std::string> {
                "Split Test Test Point Allocation (TPA) file not opened" }));
    }

    TEST_F(AllocationTest, UnreadableSplitFileKeepsTheExistingTestPoints)
    {
        // LearnedZ 77 marks the old record so any replacement would show.
        table.append(TestPointRecord {});
        table[0].LearnedZ = 77;
        // No name, no file, and a folder where the file should be.
        for (const std::string& file :
            { std::string(), (folder / "missing.txt").string(), folder.string() }) {
            messages.clear();
            job.options.TPASplitTestFile = file;
            // Each bad name yields an empty path and both messages, in this order.
            EXPECT_TRUE(TPA_Allocate(AllocationMode::SplitTest, job, table).empty());
            EXPECT_EQ(messages.texts(),
                (std::vector<std::string> {
                    "Split Test Test Point Allocation (TPA) file not opened",
                    "No Net information was read from the Split Test filename specified" }));
            ASSERT_EQ(table.count(), 1);
            EXPECT_EQ(table[0].LearnedZ, 77);
        }
        // No split report is written when no nets were read.
        EXPECT_FALSE(std::filesystem::exists(folder / "jobs.v2" / "board_TPA_SplitTest.txt"));
    }

    TEST_F(AllocationTest, ReportThatCannotBeWrittenKeepsTheExistingTestPoints)
    {
        table.append(TestPointRecord {});
        // The job folder does not exist, so the report cannot be written. The run gives an empty
        // path, keeps the one old record and shows a single exclamation message.
        job.jobPath = (folder / "no such folder" / "board.ktv").string();
        EXPECT_TRUE(TPA_Allocate(AllocationMode::AllPoints, job, table).empty());
        EXPECT_EQ(table.count(), 1);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Exclamation);
    }

    TEST(AllocationReportPath, NamedFromTheJobFileInTheJobFolder)
    {
        // The job path is a CAD file's after an import: the report lies beside it. The cut is at
        // the first "." of the file name, never of a folder name.
        const std::vector<std::pair<std::string, std::string>> cases = {
            { "/jobs/board.rev.ktv", "/jobs/board_TPA_OneTestPerNet.txt" },
            { "/data/v1.5/board.ktv", "/data/v1.5/board_TPA_OneTestPerNet.txt" },
            { "/data/v1.5/board", "/data/v1.5/board_TPA_OneTestPerNet.txt" },
            { "/src/fixtures/demo/demo.cad", "/src/fixtures/demo/demo_TPA_OneTestPerNet.txt" },
            { "/opt/ktv/Untitled.KTV", "/opt/ktv/Untitled_TPA_OneTestPerNet.txt" },
        };
        // A name with no extension still gets the suffix, and an upper-case extension is cut too.
        for (const auto& [job, report] : cases)
            EXPECT_EQ(TPA_ReportPath(job, AllocationMode::OneTestPerNet).string(), report) << job;
    }

    TEST_F(AllocationTest, ProgressTextsOfOnePerNetAndAllPoints)
    {
        run(AllocationMode::OneTestPerNet);
        // Percentages are three digits wide: 000%, then 008%.
        const std::vector<std::string> expected = { "Phase 1 : Building List of Nets",
            "Phase 1 : Building List of Nets : 000%", "Phase 1 : Building List of Nets : 008%" };
        ASSERT_GE(status.texts.size(), expected.size());
        EXPECT_EQ(
            std::vector<std::string>(status.texts.begin(), status.texts.begin() + 3), expected);
        // The last status text is empty, clearing the panel.
        EXPECT_EQ(status.texts.back(), "");

        status.texts.clear();
        run(AllocationMode::AllPoints);
        // All Points posts exactly these three texts, with an empty text between its two phases.
        EXPECT_EQ(status.texts,
            (std::vector<std::string> { "Phase 1 : Determine how many Test Points are required", "",
                "Phase 2 : Allocating Test Points To All Points" }));
    }

    TEST_F(AllocationTest, EligibilityRules)
    {
        // Default options drop via pads, as the first check shows. Surface 2 is the side under
        // test.
        AllocationOptions options;
        options.TPASurface = 2;
        // The component name has trailing spaces and access 0, and still counts as a via.
        PadRecord pad = test::allocationPad("VIA  ", "1", "N1", 0);
        EXPECT_FALSE(TPA_IsEligible(pad, options));
        options.TPAEliminateViaPoints = 0;
        EXPECT_TRUE(TPA_IsEligible(pad, options));
        // Lower-case via is not treated as a via, so with via elimination on it stays eligible.
        pad.Component = "via";
        options.TPAEliminateViaPoints = 1;
        EXPECT_TRUE(TPA_IsEligible(pad, options));
        // Access 1 is the other side from surface 2, so the pad is refused. Access 2 with keep-out
        // status is refused too.
        pad.Access = 1;
        EXPECT_FALSE(TPA_IsEligible(pad, options));
        pad.Access = 2;
        pad.Status = kKeepOutStatus;
        EXPECT_FALSE(TPA_IsEligible(pad, options));
        // A keep-out refusal is not counted as an elimination.
        EXPECT_EQ(TPA_EliminationHits(pad, options), 0);
    }

    TEST_F(AllocationTest, EmptyBoardGivesHeaderAndZeroTotals)
    {
        pads.clear();
        // With no pads the report is still written: header, heading, nothing listed and every
        // total 0.
        EXPECT_EQ(run(AllocationMode::OneTestPerNet),
            crlfLines(
                { kBorder55, "KTV730 Test Point Allocation Report - One Test Per Net ", kStampLine,
                    kBorder55, "", kHeading, "", "Total Test Points (One Test Per Net)  : 0",
                    "Single Pin Nets Eliminated            : 0",
                    "Nets Not Accessible                   : 0",
                    "Nets Allocated Test Points            : 0", "" }));
        EXPECT_TRUE(table.empty());
    }

} // namespace
} // namespace ktv
