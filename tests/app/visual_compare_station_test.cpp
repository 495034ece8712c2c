// The learning of the visual compare's frames on the simulated station: every cell of the grid
// gets its picture from the back camera, and with nothing moved the stored picture of a cell and
// the live one taken there again match by phase correlation.
#include "prober/linked_motion.h"
#include "qt_test_environment.h"
#include "station_window_support.h"
#include "temp_folder.h"

#include "app/camera_commands.h"
#include "app/main_window.h"
#include "app/prober_action_commands.h"
#include "motion/auto_align.h"
#include "platform/camera/station_cameras.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "prober/camera_view.h"
#include "prober/compare/visual_compare_dialog.h"
#include "prober/prober.h"
#include "prober/prober_commands.h"
#include "prober/prober_keys.h"
#include "prober/prober_state.h"
#include "prober/visual_compare_grid.h"
#include "simulator/bench.h"
#include "simulator/bench_cameras.h"
#include "viewcore/view_context.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cmath>

namespace ktv
{
namespace
{

    // The grid's extents (thou) and the cells whose centres hold a cluster of pads.
    constexpr double kExtents[4] = { 275, 1325, 275, 1225 };
    // Column and row pairs as VC_CellOrigin takes them; SetUp puts a cluster of pads at the centre
    // of each, so the pictures compared in the first test show board features and not bare
    // background. With the 3 by 4 grid the first test asserts, (3, 3) is a cell of the last
    // column.
    constexpr std::int16_t kClusterCells[4][2] = { { 1, 1 }, { 2, 1 }, { 1, 2 }, { 3, 3 } };

    // The camera view's back camera as the learning's window.
    class CameraViewLearning : public FrameLearningServices
    {
    public:
        // Nothing is outlined or shown during this learning, and settle ignores the time it is
        // given and only processes the pending Qt events.
        void outlineCell(const FrameCell&, bool) override { }
        void settle(int) override { QCoreApplication::processEvents(); }
        // An exception from the camera view becomes a test failure and false, so VC_Learn_Frames
        // sees a failed save instead of an exception; the first test also takes its live pictures
        // through here.
        bool saveBackCameraImage(const std::filesystem::path& file) override
        {
            try {
                SC_SaveBackCameraImage(*cameraView(), file.string());
                return true;
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                return false;
            }
        }
        void showLearntImage(const std::filesystem::path&) override { }
    };

    class VisualCompareStation : public test::MainWindowStation
    {
    protected:
        // The grid is computed before the board is built, because the cluster centres come from
        // its cells: each centre is the cell's left and bottom plus half a frame's width and
        // height. The board is placed before the prober is initialised and the main window opened.
        void SetUp() override
        {
            test::MainWindowStation::SetUp();
            // Stops here when the base setup already failed, so nothing is built on a broken
            // station.
            if (HasFatalFailure())
                return;
            grid_ = VC_ComputeGrid(kExtents[0], kExtents[1], kExtents[2], kExtents[3],
                gGlobalSettings.TableMaxX, gGlobalSettings.TableMaxY);
            double centres[4][2];
            for (std::size_t i = 0; i < 4; ++i) {
                const FrameCell cell
                    = VC_CellOrigin(grid_, kClusterCells[i][0], kClusterCells[i][1]);
                centres[i][0] = cell.left + kFrameWidth / 2;
                centres[i][1] = cell.bottom + kFrameHeight / 2;
            }
            gBoardModel = test::clusteredBoard(centres);
            placeBoard(gBoardModel);
            MDI_Prober_Initialise();
            openMainWindow();
            installProberActionCommands(*window_, registry_);
            // The setup itself must leave no operator message, or every test would start with one.
            ASSERT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        }
        void TearDown() override
        {
            // The window goes before the globals are cleared, then the frames and job path that
            // the tests set are emptied so the next test starts without them.
            window_.reset();
            gVisualCompareFrames.clear();
            gJobPath.clear();
            test::MainWindowStation::TearDown();
        }

        FrameGrid grid_;
    };

    TEST_F(VisualCompareStation, LearntFramesMatchTheLivePictureWhenNothingMoved)
    {
        // 3 columns by 4 rows give frames 1 to 12, so a file for frame 13 would mean the learning
        // stored one picture too many.
        ASSERT_EQ(grid_.columns, 3);
        ASSERT_EQ(grid_.rows, 4);
        const auto folder = visualCompareImageFolder((jobs_.path() / "Board.ktv").string());
        CameraViewLearning learning;
        ASSERT_TRUE(VC_Learn_Frames(grid_, folder, learning));
        for (std::int16_t n = 1; n <= grid_.columns * grid_.rows; ++n)
            EXPECT_TRUE(std::filesystem::exists(folder / (VC_FrameFileName(n) + ".bmp"))) << n;
        EXPECT_FALSE(std::filesystem::exists(folder / "0013.bmp"));

        // For each cluster cell the gantry goes back over the cell's centre, a live picture is
        // taken there and its shift against the stored one is measured; with nothing moved both
        // shifts must stay within half a pixel.
        for (const auto& [column, row] : kClusterCells) {
            const FrameCell cell = VC_CellOrigin(grid_, column, row);
            // The centre is in thou; PRB_MoveXY takes millimetres, rounded half to even.
            ASSERT_TRUE(PRB_MoveXY(roundHalfEven(PRB_MilsToMm(cell.left + kFrameWidth / 2)),
                roundHalfEven(PRB_MilsToMm(cell.bottom + kFrameHeight / 2))));
            const auto live = jobs_.path() / "live.bmp";
            ASSERT_TRUE(learning.saveBackCameraImage(live));
            const auto stored
                = folder / (VC_FrameFileName(VC_CellNumber(grid_, column, row)) + ".bmp");
            const motion::ImageShift shift = motion::measureImageShift(live.string(),
                stored.string(), gGlobalSettings.ImageWidth, gGlobalSettings.ImageHeight);
            EXPECT_NEAR(shift.dx, 0.0, 0.5) << column << "," << row;
            EXPECT_NEAR(shift.dy, 0.0, 0.5) << column << "," << row;
        }
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    // The colour of the board picture in the middle of a cell's top edge (the line may fall on
    // the pixel row either side of the exact place).
    QRgb topEdgeColour(const VisualCompareDialog& dialog, const FrameCell& cell)
    {
        // Maps the middle of the cell's top edge (bottom plus a frame's height) into picture
        // pixels and returns the first pixel that is not black among the row above, the row itself
        // and the row below; black when all three are black. The tests expect cyan for a cell not
        // selected and red for the selected one.
        const PictureMapping& m = gVisualCompareViewContext.Picture->mapping();
        const QImage picture = dialog.boardPicture();
        const int x = int(m.x(cell.left + kFrameWidth / 2));
        const int y = int(m.y(cell.bottom + kFrameHeight));
        for (int row = y - 1; row <= y + 1; ++row)
            if (qGray(picture.pixel(x, row)) != 0)
                return picture.pixel(x, row);
        return qRgb(0, 0, 0);
    }

    // Whether some pixel near the cell's centre is yellow (the hatching of a marked frame).
    bool hatched(const VisualCompareDialog& dialog, const FrameCell& cell)
    {
        // Scans a 21 by 21 pixel square around the cell's centre for pure yellow.
        const PictureMapping& m = gVisualCompareViewContext.Picture->mapping();
        const QImage picture = dialog.boardPicture();
        const int cx = int(m.x(cell.left + kFrameWidth / 2));
        const int cy = int(m.y(cell.bottom + kFrameHeight / 2));
        for (int y = cy - 10; y <= cy + 10; ++y)
            for (int x = cx - 10; x <= cx + 10; ++x)
                if (picture.pixel(x, y) == qRgb(255, 255, 0))
                    return true;
        return false;
    }

    // Finds the dialog's toolbar action by its key; null when no action has that key.
    QAction* toolbarButton(const VisualCompareDialog& dialog, const char* key)
    {
        for (QAction* a : dialog.findChild<QToolBar*>("tlbVisualCompare")->actions())
            if (toolbarKey(a) == QLatin1String(key))
                return a;
        return nullptr;
    }

    TEST_F(VisualCompareStation, TheDialogLearnsPicksAndMarksFramesOverTheBoardPicture)
    {
        // The job path decides the folder the learnt pictures go into, Board_KTV_VC_Images beside
        // Board.ktv. The camera view gives up its cameras first so the dialog's own camera system
        // can start the back camera.
        gJobPath = (jobs_.path() / "Board.ktv").string();
        SC_DisconnectCameras(*cameraView());
        VisualCompareDialog dialog(camera::makeStationCameraSystem());
        EXPECT_EQ(dialog.windowTitle(), "Video Sectioning");
        const FrameGrid grid = dialog.compare().grid();
        ASSERT_GE(grid.columns, 2);
        ASSERT_GE(grid.rows, 2);
        EXPECT_TRUE(dialog.backCamera().start());
        const FrameCell first = VC_CellOrigin(dialog.compare().grid(), 1, 1);
        // Before any click, the outline of cell (1, 1) is drawn in cyan.
        EXPECT_EQ(topEdgeColour(dialog, first), qRgb(0, 255, 255));

        toolbarButton(dialog, "VC_Learn_Frames")->trigger();
        const auto folder = jobs_.path() / "Board_KTV_VC_Images";
        for (std::int16_t n = 1; n <= grid.columns * grid.rows; ++n)
            EXPECT_TRUE(std::filesystem::exists(folder / (VC_FrameFileName(n) + ".bmp"))) << n;
        EXPECT_FALSE(dialog.learntPicture().isNull());
        // The label's name stands as the dialog spells it; it is hidden once a learnt picture can
        // be shown.
        EXPECT_TRUE(dialog.findChild<QLabel*>("lblNoFIleMessage")->isHidden());

        // A click in cell (2, 1): outlined in red, the prober over its centre, its picture shown.
        auto* board = dialog.findChild<QWidget*>("picBoardView");
        const FrameCell cell = VC_CellOrigin(dialog.compare().grid(), 2, 1);
        const PictureMapping& m = gVisualCompareViewContext.Picture->mapping();
        // The click lands on the picture pixel of the cell's centre, mapped from thou as the
        // drawing maps it.
        QTest::mouseClick(board, Qt::LeftButton, {},
            QPoint(
                int(m.x(cell.left + kFrameWidth / 2)), int(m.y(cell.bottom + kFrameHeight / 2))));
        EXPECT_EQ(VisualCompare::SelectedColumn, 2);
        EXPECT_EQ(VisualCompare::SelectedRow, 1);
        EXPECT_EQ(topEdgeColour(dialog, cell), qRgb(255, 0, 0));
        EXPECT_FALSE(hatched(dialog, cell));
        // Cell (2, 1) is frame 2, so its stored picture is 0002.bmp; it is converted to the
        // dialog's format before the pixels are compared.
        const QImage stored(QString::fromStdString((folder / "0002.bmp").string()));
        EXPECT_EQ(dialog.learntPicture(), stored.convertToFormat(dialog.learntPicture().format()));

        // A marks it with the note typed before; the mark is hatched in yellow.
        dialog.findChild<QLineEdit*>("txtVisualCompareFrameNotes")->setText("lifted pin");
        // The key goes to the board view; the note is stored padded, hence the right trim before
        // comparing.
        QTest::keyClick(board, Qt::Key_A);
        ASSERT_EQ(gVisualCompareFrames.count(), 1);
        EXPECT_EQ(gVisualCompareFrames[0].Notes.trimmedRight(), "lifted pin");
        EXPECT_EQ(dialog.findChild<QGroupBox*>("fraFrames")->title(), "Selected Frame 1");
        EXPECT_TRUE(hatched(dialog, cell));
        // The arrow key goes on to (2, 2), where no picture was missing.
        QTest::keyClick(board, Qt::Key_Up);
        EXPECT_EQ(VisualCompare::SelectedRow, 2);
        EXPECT_EQ(dialog.findChild<QGroupBox*>("fraFrames")->title(), "");
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    TEST_F(VisualCompareStation, TheToolbarKeyTakesTheCamerasAndGivesThemBack)
    {
        gJobPath = (jobs_.path() / "Board.ktv").string();
        bool opened = false;
        // The zero-time shot runs inside the modal dialog's event loop, after registry_.run has
        // shown the dialog; while the dialog is open the busy flag is -1 and the camera view
        // cannot start its back camera. A failed ASSERT here only leaves the lambda.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            opened = dialog->objectName() == "frmBRVisualCompare";
            EXPECT_EQ(gBusyVisualCompare, -1);
            EXPECT_FALSE(cameraView()->backCamera().start());
            dialog->reject();
        });
        registry_.run(keys::MDI_Visual_Compare);
        EXPECT_TRUE(opened);
        // After the dialog is rejected the busy flag is back to 0 and the camera view can start
        // its back camera again.
        EXPECT_EQ(gBusyVisualCompare, 0);
        EXPECT_TRUE(cameraView()->backCamera().start());
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

} // namespace
} // namespace ktv
