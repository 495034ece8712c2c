// The frame grid of the visual compare: its size over the data extents and the table, the cell
// corners, numbers and picture names, the nearest cell with its tie rule, the image folder, and
// the learning of the frames against a recording motion library.
#include "prober/fake_motion.h"
#include "qt_test_environment.h"
#include "temp_folder.h"

#include "database/settings.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober.h"
#include "prober/visual_compare.h"
#include "prober/visual_compare_grid.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace ktv
{
namespace
{

    // The extents 150 to 1450 by 100 to 700 give 4 columns and 3 rows on the full table. A table
    // 1900 thou wide takes one column off. The row cases put the boundary at 1284, as the comment
    // works out.
    TEST(VisualCompareGrid, ColumnsAndRowsOverTheExtentsAndTheTable)
    {
        struct Case {
            double tableMaxX;
            double tableMaxY;
            std::int16_t columns;
            std::int16_t rows;
        };
        const Case cases[] = {
            { 17250, 11500, 4, 3 },
            { 1900, 11500, 3, 3 },
            // 100 + 4 × 296 = 1284: one row fewer below it.
            { 17250, 1283, 4, 2 },
            { 17250, 1284, 4, 3 },
        };
        for (const Case& c : cases) {
            const FrameGrid grid = VC_ComputeGrid(150, 1450, 100, 700, c.tableMaxX, c.tableMaxY);
            EXPECT_EQ(grid.columns, c.columns) << c.tableMaxX << " " << c.tableMaxY;
            EXPECT_EQ(grid.rows, c.rows) << c.tableMaxX << " " << c.tableMaxY;
        }
    }

    // Cells are 400 by 296 thou and numbered row by row. In 5 columns, cell (3, 2) is (2 − 1) × 5
    // + 3 = 8 and starts at 150 + 2 × 400 = 950, 100 + 1 × 296 = 396. Names are padded to four
    // digits, and only four digits plus .bmp count as a frame picture.
    TEST(VisualCompareGrid, CellsNumbersAndNames)
    {
        const FrameGrid grid { 150, 100, 5, 3 };
        EXPECT_EQ(VC_CellNumber(grid, 3, 2), 8);
        EXPECT_EQ(VC_FrameFileName(8), "0008");
        EXPECT_EQ(VC_FrameFileName(42), "0042");
        EXPECT_EQ(VC_FrameFileName(123), "0123");
        EXPECT_EQ(VC_FrameFileName(1000), "1000");
        EXPECT_EQ(VC_CellOrigin(grid, 3, 2), (FrameCell { 950, 396, 3, 2 }));
        // A fractional grid origin still gives a whole-thou cell corner.
        EXPECT_EQ(
            VC_CellOrigin(FrameGrid { 150.5, 100.5, 2, 2 }, 1, 1), (FrameCell { 150, 100, 1, 1 }));
        EXPECT_TRUE(isFrameFileName("0001.bmp"));
        EXPECT_FALSE(isFrameFileName("notes.bmp"));
        EXPECT_FALSE(isFrameFileName("0001.txt"));
        EXPECT_FALSE(isFrameFileName("00011.bmp"));
    }

    // Cell centres of this grid lie at x 200, 600 and 1000, and at y 148 and 444. A tie in
    // distance picks the later cell. A corner such as (400, 296) is equally far from four centres,
    // so it lands on (2, 2). An empty grid gives an empty cell.
    TEST(VisualCompareGrid, NearestCellAndItsTies)
    {
        const FrameGrid grid { 0, 0, 3, 2 };
        // Inside a cell.
        EXPECT_EQ(VC_FindNearestCell(grid, 450, 100), (FrameCell { 400, 0, 2, 1 }));
        // Halfway between the centres of cells 1 and 2 (x = 400): the later one.
        EXPECT_EQ(VC_FindNearestCell(grid, 400, 148), (FrameCell { 400, 0, 2, 1 }));
        // A cell's own lower-left corner selects that cell.
        EXPECT_EQ(VC_FindNearestCell(grid, 400, 296), (FrameCell { 400, 296, 2, 2 }));
        EXPECT_EQ(VC_FindNearestCell(FrameGrid {}, 10, 10), FrameCell {});
    }

    // Only the file's last extension is dropped, so a dot in a folder name stays. The stem gets
    // the _KTV_VC_Images suffix, in the job file's own folder.
    TEST(VisualCompareGrid, TheFolderComesFromTheJobsFileName)
    {
        EXPECT_EQ(visualCompareImageFolder("/jobs/Board7.ktv"),
            std::filesystem::path("/jobs/Board7_KTV_VC_Images"));
        EXPECT_EQ(visualCompareImageFolder("/jobs.old/Board.ktv"),
            std::filesystem::path("/jobs.old/Board_KTV_VC_Images"));
    }

    // Saves a small file for each picture and keeps what the window was asked to do.
    class RecordingLearning : public FrameLearningServices
    {
    public:
        // Records the cell as column,row, marked red for the current cell and cyan for the others.
        void outlineCell(const FrameCell& cell, bool current) override
        {
            outlines.push_back(std::to_string(cell.column) + "," + std::to_string(cell.row)
                + (current ? " red" : " cyan"));
        }
        // Total of all waits, in milliseconds.
        void settle(int milliseconds) override { settled += milliseconds; }
        bool saveBackCameraImage(const std::filesystem::path& file) override
        {
            // The name is kept before the failure check, so a failed save still counts.
            saved.push_back(file.filename().string());
            // failAt is the 1-based number of the save that fails. A value of 0 never matches,
            // since saved holds at least one name by this point.
            if (failAt == int(saved.size()))
                return false;
            // Writes a real file, so the existence checks in the tests find it.
            std::ofstream(file) << "picture " << saved.size();
            return true;
        }
        void showLearntImage(const std::filesystem::path& file) override
        {
            shown = file.filename().string();
        }
        std::vector<std::string> outlines;
        std::vector<std::string> saved;
        std::string shown;
        int settled = 0;
        int failAt = 0;
    };

    // Sets a table of 17250 by 11500 thou with minimums of -1 and clears the fake's call log, for
    // every learning and picking test.
    class FrameLearning : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            gGlobalSettings = {};
            gGlobalSettings.TableMaxX = 17250;
            gGlobalSettings.TableMaxY = 11500;
            gGlobalSettings.TableMinX = -1;
            gGlobalSettings.TableMinY = -1;
            test::FakeMotion::calls.clear();
        }
        void TearDown() override { gGlobalSettings = {}; }
        // Keeps only XY moves and Z parks from the log; rfind at position 0 is a prefix test.
        std::vector<std::string> moves() const
        {
            std::vector<std::string> out;
            for (const std::string& c : test::FakeMotion::calls)
                if (c.rfind("ProberMoveXYDouble", 0) == 0 || c == "ProberParkZ")
                    out.push_back(c);
            return out;
        }
        test::FakeMotionScope motion;
        ScopedRecordingMessages messages;
        test::TempFolder jobs;
    };

    // Six cells are saved row by row as 0001 to 0006. Each cell is outlined red while its picture
    // is taken and cyan after, and the last picture is shown. 600 ms of waits over six cells is
    // 100 ms each. The seven moves are one Z park and six XY moves.
    TEST_F(FrameLearning, EveryCellGetsItsPictureRowByRow)
    {
        const FrameGrid grid { 150, 100, 3, 2 };
        const auto folder = jobs.path() / "Board_KTV_VC_Images";
        RecordingLearning window;
        EXPECT_TRUE(VC_Learn_Frames(grid, folder, window));
        EXPECT_EQ(window.saved,
            (std::vector<std::string> {
                "0001.bmp", "0002.bmp", "0003.bmp", "0004.bmp", "0005.bmp", "0006.bmp" }));
        for (const std::string& name : window.saved)
            EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
        EXPECT_EQ(window.outlines.front(), "1,1 red");
        EXPECT_EQ(window.outlines[1], "1,1 cyan");
        EXPECT_EQ(window.outlines.back(), "3,2 cyan");
        EXPECT_EQ(window.shown, "0006.bmp");
        EXPECT_EQ(window.settled, 600);
        EXPECT_EQ(moves().front(), "ProberParkZ");
        EXPECT_EQ(moves().size(), 7u);
        // The last cell's centre: (950 + 200, 396 + 148) thou, whole millimetres.
        EXPECT_DOUBLE_EQ(test::FakeMotion::lastX, roundHalfEven(PRB_MilsToMm(1150)));
        EXPECT_DOUBLE_EQ(test::FakeMotion::lastY, roundHalfEven(PRB_MilsToMm(544)));
        EXPECT_TRUE(messages.shown().empty());
    }

    // Four-digit .bmp pictures already in the folder, here 0007 outside this grid, bring a Visual
    // Compare question. No leaves everything and moves nothing. Yes removes only such pictures
    // before learning and keeps other files. A folder holding only other files asks nothing.
    TEST_F(FrameLearning, OnlyFormerFramePicturesAreReplacedAndOnlyWhenAgreed)
    {
        const FrameGrid grid { 0, 0, 2, 1 };
        const auto folder = jobs.path() / "Board_KTV_VC_Images";
        std::filesystem::create_directory(folder);
        std::ofstream(folder / "0007.bmp") << "old";
        std::ofstream(folder / "notes.txt") << "keep";
        std::ofstream(folder / "board.bmp") << "keep";

        RecordingLearning declined;
        // Sets the reply given to the next question.
        messages.answer(MsgResult::No);
        EXPECT_FALSE(VC_Learn_Frames(grid, folder, declined));
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, kMsgFramesExist);
        EXPECT_EQ(messages.shown()[0].caption, "Visual Compare");
        EXPECT_TRUE(declined.saved.empty());
        EXPECT_TRUE(moves().empty());
        EXPECT_TRUE(std::filesystem::exists(folder / "0007.bmp"));

        RecordingLearning agreed;
        messages.answer(MsgResult::Yes);
        EXPECT_TRUE(VC_Learn_Frames(grid, folder, agreed));
        // 0007.bmp is gone, although this two-cell grid never writes it again.
        EXPECT_FALSE(std::filesystem::exists(folder / "0007.bmp"));
        EXPECT_TRUE(std::filesystem::exists(folder / "notes.txt"));
        EXPECT_TRUE(std::filesystem::exists(folder / "board.bmp"));
        EXPECT_TRUE(std::filesystem::exists(folder / "0002.bmp"));

        // A folder with other files only: nothing to ask.
        std::filesystem::remove(folder / "0001.bmp");
        std::filesystem::remove(folder / "0002.bmp");
        messages.clear();
        RecordingLearning quiet;
        EXPECT_TRUE(VC_Learn_Frames(grid, folder, quiet));
        EXPECT_TRUE(messages.shown().empty());
    }

    // The second save fails, so learning returns false after trying two names, with the failing
    // cell still outlined red. With TableMaxX at 500, the second cell's centre at 600 thou is past
    // the table: one picture is saved, then the table message is shown.
    TEST_F(FrameLearning, AFailedPictureOrMoveEndsTheLearningAtThatCell)
    {
        const FrameGrid grid { 0, 0, 3, 1 };
        RecordingLearning window;
        window.failAt = 2;
        EXPECT_FALSE(VC_Learn_Frames(grid, jobs.path() / "A_KTV_VC_Images", window));
        EXPECT_EQ(window.saved.size(), 2u);
        EXPECT_EQ(window.outlines.back(), "2,1 red");

        // A cell beyond the table: the table message, and the learning stops there.
        gGlobalSettings.TableMaxX = 500;
        RecordingLearning beyond;
        EXPECT_FALSE(VC_Learn_Frames(grid, jobs.path() / "B_KTV_VC_Images", beyond));
        EXPECT_EQ(beyond.saved.size(), 1u);
        EXPECT_EQ(messages.shown().size(), 1u);
    }

    // The window of the frame procedures as text: what was drawn and shown.
    class RecordingWindow : public VisualCompareServices
    {
    public:
        // Only the current outline is kept, as the selected cell.
        void outlineCell(const FrameCell& cell, bool current) override
        {
            if (current)
                red = std::to_string(cell.column) + "," + std::to_string(cell.row);
        }
        void settle(int) override { }
        bool saveBackCameraImage(const std::filesystem::path&) override { return true; }
        void showLearntImage(const std::filesystem::path&) override { }
        void redrawBoard() override { ++redraws; }
        void drawMarkedCell(const FrameCell& cell) override
        {
            marked.push_back(std::to_string(cell.column) + "," + std::to_string(cell.row));
        }
        void refresh() override { }
        void setFramesCaption(const std::string& text) override { caption = text; }
        void setNotes(const std::string& text) override { notesBox = text; }
        std::string notes() const override { return notesBox; }
        // Returns whether the picture exists, which decides whether the no-file message appears.
        bool loadLearntImage(const std::filesystem::path& file) override
        {
            loaded = file.filename().string();
            return std::filesystem::exists(file);
        }
        void setNoFileMessage(const std::string& text) override { noFile = text; }

        std::string red, caption, notesBox, loaded, noFile;
        std::vector<std::string> marked;
        int redraws = 0;
    };

    // SelectedColumn and SelectedRow are static members of VisualCompare, so they carry over
    // between tests and are reset here.
    class FramePicking : public FrameLearning
    {
    protected:
        void SetUp() override
        {
            FrameLearning::SetUp();
            VisualCompare::SelectedColumn = 0;
            VisualCompare::SelectedRow = 0;
        }
        // A 4 x 3 grid from (150, 100).
        GrowableTable<VisualCompareFrame> frames;
        RecordingWindow window;
        // Declared after frames and window, which are therefore constructed first and exist when
        // compare takes them.
        VisualCompare compare { FrameGrid { 150, 100, 4, 3 }, jobs.path(), frames, window };

        std::string selected() const
        {
            return std::to_string(VisualCompare::SelectedColumn) + ","
                + std::to_string(VisualCompare::SelectedRow);
        }
        // Clicks the cell's lower-left corner, which by the tie rule selects that very cell.
        void select(std::int16_t column, std::int16_t row)
        {
            const FrameCell cell = VC_CellOrigin(compare.grid(), column, row);
            compare.VC_ShowFrame(cell.left, cell.bottom);
        }
    };

    // In 4 columns, cell (3, 2) is number 7 and has no picture, so the no-file message shows. Cell
    // (2, 2) is number 6, whose file exists, so the message is cleared. Each click parks Z and
    // then moves to the cell centre, here 1150, 544 thou.
    TEST_F(FramePicking, AClickSelectsMovesAndShowsThePictureOfTheNearestCell)
    {
        // The picture goes in the job folder, which is the folder this compare reads.
        std::ofstream(jobs.path() / "0006.bmp") << "picture";
        // Between the centres of (2, 2) and (3, 2): the later cell wins.
        compare.VC_ShowFrame(950, 544);
        EXPECT_EQ(selected(), "3,2");
        EXPECT_EQ(window.red, "3,2");
        EXPECT_EQ(window.loaded, "0007.bmp");
        EXPECT_EQ(window.noFile, kMsgNoLearntImage);
        ASSERT_EQ(moves().size(), 2u);
        EXPECT_EQ(moves().front(), "ProberParkZ");
        EXPECT_DOUBLE_EQ(test::FakeMotion::lastX, roundHalfEven(PRB_MilsToMm(1150)));
        EXPECT_DOUBLE_EQ(test::FakeMotion::lastY, roundHalfEven(PRB_MilsToMm(544)));

        compare.VC_ShowFrame(800, 400);
        EXPECT_EQ(selected(), "2,2");
        EXPECT_EQ(window.loaded, "0006.bmp");
        EXPECT_EQ(window.noFile, "");
    }

    // A cell with its corner at 0, 0 is selected and shown without parking or moving. Cell (2, 2),
    // at 400, 296, gets the usual park and move.
    TEST_F(FramePicking, ACellWithAnEdgeAtZeroIsShownWithoutMoving)
    {
        VisualCompare atZero { FrameGrid { 0, 0, 2, 2 }, jobs.path(), frames, window };
        atZero.VC_ShowFrame(100, 100);
        EXPECT_EQ(selected(), "1,1");
        EXPECT_EQ(window.loaded, "0001.bmp");
        EXPECT_TRUE(moves().empty());
        atZero.VC_ShowFrame(600, 400);
        EXPECT_EQ(selected(), "2,2");
        EXPECT_EQ(moves().size(), 2u);
    }

    // Adding the same cell twice keeps one frame. Frames keep their adding order, (2, 1), (4, 3),
    // (1, 3), and First, Next, Previous and Last walk that order and stop at its ends. The caption
    // gives the 1-based place in that list. It is empty on unmarked cells, which also clear the
    // notes.
    TEST_F(FramePicking, MarkedFramesAreAddedOnceDeletedAndWalkedThrough)
    {
        select(2, 1);
        window.notesBox = "solder bridge";
        compare.VC_AddFrame();
        compare.VC_AddFrame();
        ASSERT_EQ(frames.count(), 1);
        EXPECT_EQ(frames[0].FrameX, 2);
        EXPECT_EQ(frames[0].Notes.trimmedRight(), "solder bridge");
        EXPECT_EQ(window.caption, "Selected Frame 1");
        EXPECT_EQ(window.marked.back(), "2,1");

        select(4, 3);
        EXPECT_EQ(window.caption, "");
        EXPECT_EQ(window.notesBox, "");
        window.notesBox = "missing part";
        compare.VC_AddFrame();
        select(1, 3);
        window.notesBox = "";
        compare.VC_AddFrame();
        EXPECT_EQ(frames.count(), 3);

        // Deleting a cell that is not marked only redraws.
        select(3, 3);
        const int redraws = window.redraws;
        compare.VC_DeleteFrame();
        EXPECT_EQ(frames.count(), 3);
        EXPECT_EQ(window.redraws, redraws + 1);
        // Next and Previous do nothing from a cell that is not marked.
        compare.VC_NextFrame();
        compare.VC_PreviousFrame();
        EXPECT_EQ(selected(), "3,3");

        compare.VC_FirstFrame();
        EXPECT_EQ(selected(), "2,1");
        // Notes come back padded to 50 characters: 13 of text plus 37 spaces.
        EXPECT_EQ(window.notesBox, "solder bridge" + std::string(37, ' '));
        compare.VC_PreviousFrame();
        EXPECT_EQ(selected(), "2,1");
        compare.VC_NextFrame();
        EXPECT_EQ(selected(), "4,3");
        EXPECT_EQ(window.caption, "Selected Frame 2");
        compare.VC_LastFrame();
        EXPECT_EQ(selected(), "1,3");
        compare.VC_NextFrame();
        EXPECT_EQ(selected(), "1,3");

        select(4, 3);
        // Deleting (4, 3) moves (1, 3) up to index 1.
        compare.VC_DeleteFrame();
        ASSERT_EQ(frames.count(), 2);
        EXPECT_EQ(frames[1].FrameX, 1);
        EXPECT_EQ(window.caption, "");
    }

    // Arrow keys step one cell and stop at the grid's edges, and Up raises the row number. A marks
    // the selected cell and D removes it.
    TEST_F(FramePicking, ArrowKeysStepWithinTheGridAndLettersMarkFrames)
    {
        select(1, 1);
        struct Step {
            int key;
            const char* selected;
        };
        const Step steps[] = { { kVcKeyLeft, "1,1" }, { kVcKeyDown, "1,1" }, { kVcKeyUp, "1,2" },
            { kVcKeyUp, "1,3" }, { kVcKeyUp, "1,3" }, { kVcKeyRight, "2,3" },
            { kVcKeyRight, "3,3" }, { kVcKeyRight, "4,3" }, { kVcKeyRight, "4,3" },
            { kVcKeyDown, "4,2" }, { kVcKeyLeft, "3,2" } };
        for (const Step& step : steps) {
            compare.keyPressed(step.key);
            EXPECT_EQ(selected(), step.selected) << step.key;
        }
        compare.keyPressed(kVcKeyA);
        ASSERT_EQ(frames.count(), 1);
        EXPECT_EQ(frames[0].FrameX, 3);
        compare.keyPressed(kVcKeyD);
        EXPECT_TRUE(frames.empty());
    }

    // A selection outside this 4 × 3 grid marks nothing.
    TEST_F(FramePicking, NothingIsMarkedWithoutACellOfThisGrid)
    {
        VisualCompare::SelectedColumn = 9;
        VisualCompare::SelectedRow = 9;
        compare.VC_AddFrame();
        EXPECT_TRUE(frames.empty());
    }

} // namespace
} // namespace ktv
