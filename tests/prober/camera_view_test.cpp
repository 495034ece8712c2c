// The camera view and the ScreenCam procedures: the two-camera check, starts and their retry,
// disconnection, sizes, the cross-hair and the laser it switches, the keys the main window's
// buttons run, and the live picture of the simulated station.
#include "app/camera_commands.h"
#include "app/main_window.h"
#include "database/settings.h"
#include "motion/sim_fixture.h"
#include "platform/camera/station_cameras.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "platform/scripted_cameras.h"
#include "platform/toolbar_images.h"
#include "prober/camera_view.h"
#include "prober/prober_state.h"
#include "qt_test_environment.h"
#include "simulator/bench.h"
#include "simulator/bench_cameras.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QToolBar>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace ktv
{
namespace
{

    // The exact text the view shows when the camera count is not two. ThreeCamerasMeanNotReady
    // compares against it by value, so it must match the view's wording character for character.
    const char* const kNotReady = "The camera system has not initialised correctly.  Check the USB "
                                  "connection to both the Back and Front cameras.";

    // Fresh camera flags and settings, a recording laser and recorded messages for every test.
    class CameraViewTest : public ::testing::Test
    {
    protected:
        // The camera flags are globals that outlive each test in this process, so every one is
        // reset here. As the tests below read them, -1 means yes and 0 means no: a two-camera load
        // sets gCameraSystemReady to -1, and one size toggle moves gCameraViewSmall from -1 to 0.
        void SetUp() override
        {
            gCameraSystemReady = 0;
            gBackCameraStarted = 0;
            gFrontCameraStarted = 0;
            // The view starts small: LargeCrossHairGeometry expects 0 after one
            // SC_ToggleCameraSize and -1 again after the second.
            gCameraViewSmall = -1;
            gCrosshairOffsetX = 0;
            gCrosshairOffsetY = 0;
            gLaserPointerOn = 0;
            // The back camera is opened at index 0 and the front at index 1, unless a test swaps
            // them as TwoCamerasStartTheBackCameraWithItsIndex does.
            gCfgBackCameraIndex = 0;
            gCfgFrontCameraIndex = 1;
            // This length becomes the width of the horizontal arms and the height of the vertical
            // arms, as the 350s in LargeCrossHairGeometry show.
            gCfgCrosshairLength = 350;
            // Each on or off value the view sends to the laser is appended in order, so
            // TheLaserFollowsTheCrossHairWhenChosen can compare the whole sequence.
            setCrossHairLaser([this](std::int32_t on) { laser.push_back(on); });
            // Each test gets a new scripted system, so its opens, openedIndexes and failingOpens
            // counters start from their initial values.
            system = std::make_shared<test::ScriptedCameraSystem>();
        }
        // The view is destroyed while the recording hook still points at this fixture. Only then
        // is the hook cleared, so no later test calls a lambda that captured a freed fixture.
        void TearDown() override
        {
            view.reset();
            setCrossHairLaser({});
        }

        // Any earlier view is replaced. load() is where the camera count is checked and the back
        // camera started: the tests read opens and messages right after this call.
        CameraView& openView()
        {
            view = std::make_unique<CameraView>(system);
            view->load();
            return *view;
        }

        // Messages are recorded here, and shown() holds each message with its text, icon and
        // buttons.
        ScopedRecordingMessages messages;
        std::vector<std::int32_t> laser;
        std::shared_ptr<test::ScriptedCameraSystem> system;
        std::unique_ptr<CameraView> view;
    };

    // With three cameras, load reports not ready once, opens nothing and hides both picture
    // controls. The later switches still toggle the cross-hair but never try to open a camera.
    TEST_F(CameraViewTest, ThreeCamerasMeanNotReady)
    {
        system->cameras = 3;
        CameraView& v = openView();
        EXPECT_EQ(gCameraSystemReady, 0);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, kNotReady);
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Critical);
        EXPECT_EQ(system->opens, 0);
        EXPECT_FALSE(v.controls().AFCCameraBack.visible);
        EXPECT_FALSE(v.controls().AFCCameraFront.visible);
        // Nothing starts later either, but the cross-hair still shows and hides.
        v.CAM_Switch_Front();
        EXPECT_FALSE(v.controls().picCrossHairCentre.visible);
        v.CAM_Switch_Back();
        EXPECT_TRUE(v.controls().picCrossHairCentre.visible);
        EXPECT_EQ(system->opens, 0);
        EXPECT_EQ(messages.shown().size(), 1u);
    }

    // The indexes are swapped, so the back camera must be opened with index 1. That proves the
    // setting is used rather than the position in the list.
    TEST_F(CameraViewTest, TwoCamerasStartTheBackCameraWithItsIndex)
    {
        gCfgBackCameraIndex = 1;
        gCfgFrontCameraIndex = 0;
        CameraView& v = openView();
        // -1 marks the two-camera system as ready, and no message is shown.
        EXPECT_EQ(gCameraSystemReady, -1);
        EXPECT_TRUE(messages.shown().empty());
        EXPECT_TRUE(v.backCamera().start());
        EXPECT_EQ(v.backCamera().camera(), 1);
        EXPECT_FALSE(v.frontCamera().start());
        // Exactly one open, at the back index: loading never opens the front camera.
        EXPECT_EQ(system->openedIndexes, std::vector<int> { 1 });
        EXPECT_TRUE(v.controls().fraCameraBack.visible);
        EXPECT_FALSE(v.controls().fraCameraFront.visible);
    }

    // With failingOpens at 1, the first open fails and the single retry succeeds. That makes two
    // opens in total and no message.
    TEST_F(CameraViewTest, AFailedStartIsTriedOnceMore)
    {
        system->failingOpens = 1;
        CameraView& v = openView();
        EXPECT_EQ(system->opens, 2);
        EXPECT_TRUE(v.backCamera().start());
        EXPECT_TRUE(messages.shown().empty());
    }

    // Both tries fail, so one error is shown. gBackCameraStarted is still set to -1, and that
    // blocks further opens on a switch. SC_DisconnectCameras clears it, which lets the third open
    // happen.
    TEST_F(CameraViewTest, AStartThatFailsTwiceIsReportedOnceAndNotRetriedUntilDisconnected)
    {
        system->failingOpens = 2;
        CameraView& v = openView();
        EXPECT_EQ(system->opens, 2);
        EXPECT_FALSE(v.backCamera().start());
        ASSERT_EQ(messages.shown().size(), 1u);
        // The message carries the camera index, a blank line given as two CRLF pairs, the error
        // code and its text.
        EXPECT_EQ(messages.shown()[0].text,
            "Back Camera Error, Camera Index:0\r\n\r\n" + std::to_string(camera::kErrNoSuchCamera)
                + " Camera is busy");
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Critical);
        EXPECT_EQ(gBackCameraStarted, -1);
        // The start is already latched, so this switch opens nothing: opens stays at 2.
        v.CAM_Switch_Back();
        EXPECT_EQ(system->opens, 2);
        SC_DisconnectCameras(v);
        v.CAM_Switch_Back();
        EXPECT_EQ(system->opens, 3);
        EXPECT_TRUE(v.backCamera().start());
    }

    // The camera is already started, so the switch opens nothing more. The cross-hair, moved to 0
    // by hand, is still placed again. Small width 4830 / 2 = 2415, minus half of the 40-wide
    // centre, gives 2395.
    TEST_F(CameraViewTest, SwitchingBackTwiceStartsOnceButPlacesTheCrossHairAgain)
    {
        CameraView& v = openView();
        v.controls().picCrossHairCentre.left = 0;
        v.CAM_Switch_Back();
        EXPECT_EQ(system->opens, 1);
        EXPECT_EQ(v.controls().picCrossHairCentre.left, 2415 - 20);
    }

    // A disconnect stops the back camera and clears its flag to 0. The front switch then starts
    // only the front camera and shows only the front frame.
    TEST_F(CameraViewTest, DisconnectThenFrontStartsOnlyTheFrontCamera)
    {
        CameraView& v = openView();
        SC_DisconnectCameras(v);
        EXPECT_FALSE(v.backCamera().start());
        EXPECT_EQ(gBackCameraStarted, 0);
        v.CAM_Switch_Front();
        EXPECT_TRUE(v.frontCamera().start());
        EXPECT_FALSE(v.backCamera().start());
        EXPECT_TRUE(v.controls().fraCameraFront.visible);
        EXPECT_FALSE(v.controls().fraCameraBack.visible);
    }

    struct Box {
        std::int32_t left, top, width, height;
    };
    // Each field is checked on its own, and the control's name is attached, so a failure says
    // which box and which edge is wrong.
    void expectBox(const ControlBox& b, Box e, const char* name)
    {
        EXPECT_EQ(b.left, e.left) << name;
        EXPECT_EQ(b.top, e.top) << name;
        EXPECT_EQ(b.width, e.width) << name;
        EXPECT_EQ(b.height, e.height) << name;
    }

    // The large size is 7245 x 5445 for both pictures and the window. Each arm starts 150 from the
    // centre: left = 3622 - 150 - 350 = 3122, right = 3622 + 150 = 3772, top = 2722 - 150 - 350 =
    // 2222, bottom = 2722 + 150 = 2872. The centre box sits 20 before each centre coordinate.
    TEST_F(CameraViewTest, LargeCrossHairGeometry)
    {
        CameraView& v = openView();
        SC_ToggleCameraSize(v);
        EXPECT_EQ(gCameraViewSmall, 0);
        const CameraWindowControls& c = v.controls();
        expectBox(c.AFCCameraFront, { 0, 0, 7245, 5445 }, "front");
        expectBox(c.AFCCameraBack, { 0, 0, 7245, 5445 }, "back");
        EXPECT_EQ(c.window.width, 7245);
        EXPECT_EQ(c.window.height, 5445);
        // cx = 3622 and cy = 2722: the halves go to the even neighbour.
        expectBox(c.picCrossHairCentre, { 3602, 2702, 40, 40 }, "centre");
        expectBox(c.picCrossHairLeft, { 3122, 2702, 350, 40 }, "left");
        expectBox(c.picCrossHairRight, { 3772, 2702, 350, 40 }, "right");
        expectBox(c.picCrossHairTop, { 3602, 2222, 40, 350 }, "top");
        expectBox(c.picCrossHairBottom, { 3602, 2872, 40, 350 }, "bottom");
        // The window shows it: the view takes the large size.
        const double dpi = v.logicalDpiX();
        // The control sizes are in twips, 1440 to the inch, and the widget converts them with the
        // screen DPI. At 96 DPI, 7245 * 96 / 1440 = 483 pixels.
        EXPECT_EQ(v.width(), int(std::lround(7245 * dpi / 1440.0)));
        auto* centre = v.findChild<QWidget*>(QStringLiteral("picCrossHairCentre"));
        ASSERT_NE(centre, nullptr);
        // The centre widget is found by its object name. At 96 DPI, 3602 * 96 / 1440 = 240.13,
        // which rounds to 240.
        EXPECT_EQ(centre->x(), int(std::lround(3602 * dpi / 1440.0)));
        SC_ToggleCameraSize(v);
        EXPECT_EQ(gCameraViewSmall, -1);
        // A second toggle returns to small, and the picture width goes back to 4830.
        EXPECT_EQ(c.AFCCameraFront.width, 4830);
    }

    // CAM_ChangeCrossHairSize resizes the arms but leaves them where they are. Only
    // SC_PlaceCrossHair moves them, here to 2415 - 150 - 500 = 1765.
    TEST_F(CameraViewTest, ANewLengthShowsAtTheNextPlacement)
    {
        CameraView& v = openView();
        const std::int32_t left = v.controls().picCrossHairLeft.left;
        gCfgCrosshairLength = 500;
        v.CAM_ChangeCrossHairSize();
        EXPECT_EQ(v.controls().picCrossHairLeft.width, 500);
        EXPECT_EQ(v.controls().picCrossHairLeft.left, left);
        SC_PlaceCrossHair(v);
        EXPECT_EQ(v.controls().picCrossHairLeft.left, 2415 - 150 - 500);
    }

    // The laser is only driven when gLaserPointerOn is -1. Hiding the cross-hair (front) sends 0
    // and showing it (back) sends 1. The initial load sent nothing while the option was off.
    TEST_F(CameraViewTest, TheLaserFollowsTheCrossHairWhenChosen)
    {
        CameraView& v = openView();
        EXPECT_TRUE(laser.empty()); // not chosen: the cross-hair shows without it
        gLaserPointerOn = -1;
        v.CAM_Switch_Front();
        v.CAM_Switch_Back();
        EXPECT_EQ(laser, (std::vector<std::int32_t> { 0, 1 }));
    }

    // The saved file is a bitmap. Decoded, it must equal frame 0 of the scripted pattern at the
    // system's size. The file is removed afterwards so later runs start without it.
    TEST_F(CameraViewTest, SnapshotFromTheBackCamera)
    {
        CameraView& v = openView();
        const auto file = paths::runtimeFolder() / "camera-view-snapshot.bmp";
        SC_SaveBackCameraImage(v, file.string());
        camera::Frame back;
        ASSERT_TRUE(camera::decodeBitmap(*readWholeFile(file.string()), back));
        EXPECT_EQ(back, test::patternFrame(system->width, system->height, 0));
        std::filesystem::remove(file);
    }

    // Once frames stop arriving, saving throws CameraError and also drops the live frame. The next
    // paint then no longer counts as showing a live picture.
    TEST_F(CameraViewTest, APictureThatIsLostIsNoLongerShownAsLive)
    {
        CameraView& v = openView();
        const auto file = paths::runtimeFolder() / "camera-view-lost.bmp";
        SC_SaveBackCameraImage(v, file.string());
        ASSERT_NE(v.backCamera().liveFrame(), nullptr);
        // grab() paints the widget, so showedLivePicture() reflects this paint.
        v.backPicture()->grab();
        EXPECT_TRUE(v.backPicture()->showedLivePicture());
        system->deliver = false;
        EXPECT_THROW(SC_SaveBackCameraImage(v, file.string()), camera::CameraError);
        EXPECT_EQ(v.backCamera().liveFrame(), nullptr);
        v.backPicture()->grab();
        EXPECT_FALSE(v.backPicture()->showedLivePicture());
        std::filesystem::remove(file);
    }

    TEST_F(CameraViewTest, AHiddenCameraKeepsNoPicture)
    {
        CameraView& v = openView();
        // The view is made visible, so the switch below really hides a shown back picture.
        v.show();
        const auto file = paths::runtimeFolder() / "camera-view-hidden.bmp";
        SC_SaveBackCameraImage(v, file.string());
        ASSERT_NE(v.backCamera().liveFrame(), nullptr);
        // Switching to the front hides the back picture. Its camera stays started, but its last
        // frame is dropped.
        v.CAM_Switch_Front();
        // Still started, but what it showed last is not kept to be shown again as live.
        EXPECT_TRUE(v.backCamera().start());
        EXPECT_EQ(v.backCamera().liveFrame(), nullptr);
        std::filesystem::remove(file);
    }

    // ------------------------------------------------------------------ in the main window

    class CameraViewInMainWindow : public CameraViewTest
    {
    protected:
        // The base SetUp runs first, so the flags, the laser hook and the scripted system exist
        // before the window opens and loads the camera view.
        void SetUp() override
        {
            CameraViewTest::SetUp();
            window = std::make_unique<MainWindow>(registry);
            opened = openCameraView(*window, registry, system);
        }
        // The window goes first, and with it the camera view it holds, while the base fixture's
        // hook and scripted system are still in place.
        void TearDown() override
        {
            window.reset();
            CameraViewTest::TearDown();
        }
        // This looks up the main toolbar's action by its key. The tests assert the result is not
        // null before using it.
        QAction* button(const char* key) const
        {
            return toolbarButton(window->mainToolbar(), QLatin1String(key));
        }

        CommandRegistry registry;
        std::unique_ptr<MainWindow> window;
        // This is a non-owning pointer to the view that openCameraView put in the window.
        // ItsKeysLeaveWithIt deletes it itself.
        CameraView* opened = nullptr;
    };

    // The view is registered as a child window under kCameraViewName. The global cameraView()
    // returns the same object, and its keys run through the registry.
    TEST_F(CameraViewInMainWindow, IsAChildViewWhoseKeysTheButtonsRun)
    {
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(window->childView(QString::fromLatin1(kCameraViewName))->widget(), opened);
        EXPECT_EQ(cameraView(), opened);
        EXPECT_TRUE(opened->backCamera().start());

        EXPECT_TRUE(registry.run("CAM_Switch_Front"));
        EXPECT_TRUE(opened->frontCamera().start());
        EXPECT_TRUE(registry.run("CAM_Switch_Back"));

        // The camera button: off, then on again.
        QAction* on = button("MDI_Camera_On");
        ASSERT_NE(on, nullptr);
        EXPECT_TRUE(on->isEnabled());
        window->runToolbarButton(on);
        EXPECT_FALSE(opened->backCamera().start());
        EXPECT_FALSE(opened->frontCamera().start());
        QAction* off = button("MDI_Camera_Off");
        ASSERT_NE(off, nullptr);
        window->runToolbarButton(off);
        EXPECT_TRUE(opened->backCamera().start());

        // The size button: large pictures and the cross-hair placed for them.
        QAction* size = button("MDI_Camera_Size");
        ASSERT_NE(size, nullptr);
        EXPECT_TRUE(size->isEnabled());
        window->runToolbarButton(size);
        EXPECT_EQ(gCameraViewSmall, 0);
        EXPECT_EQ(opened->controls().picCrossHairCentre.left, 3602);
    }

    // Closing the child window is refused, so its keys stay registered. Only deleting the view
    // removes every key that cameraViewCommandKeys lists and clears cameraView().
    TEST_F(CameraViewInMainWindow, ItsKeysLeaveWithIt)
    {
        EXPECT_TRUE(registry.isAvailable("SC_ConnectBackCamera"));
        window->childView(QString::fromLatin1(kCameraViewName))->widget()->close();
        EXPECT_TRUE(registry.isAvailable("SC_ConnectBackCamera")); // it cannot be closed
        delete opened;
        EXPECT_EQ(cameraView(), nullptr);
        for (const std::string& key : cameraViewCommandKeys())
            EXPECT_FALSE(registry.contains(key)) << key;
    }

    // The shift-point image goes to the fixed runtime path, and its width is the scripted camera's
    // width.
    TEST_F(CameraViewInMainWindow, TheShiftPointImageGoesToTheRuntimeFolder)
    {
        const auto file = saveShiftPointImage(*window, registry);
        EXPECT_EQ(file, paths::shiftPointImagePath());
        camera::Frame saved;
        ASSERT_TRUE(camera::decodeBitmap(*readWholeFile(file.string()), saved));
        EXPECT_EQ(saved.width, system->width);
    }

    // ------------------------------------------------------------------ the simulated station

    class SimulatedCameraView : public test::SimFixture
    {
    protected:
        // If the simulator fixture failed fatally, the test ends here before any globals are
        // touched. Otherwise the same flags as in CameraViewTest are reset, and a bench with
        // cameras is attached to the simulator.
        void SetUp() override
        {
            SimFixture::SetUp();
            if (HasFatalFailure())
                return;
            gCameraSystemReady = 0;
            gBackCameraStarted = 0;
            gFrontCameraStarted = 0;
            gCfgBackCameraIndex = 0;
            gCfgFrontCameraIndex = 1;
            gCfgCrosshairLength = 350;
            // No laser hook is set here, so the switches below drive nothing.
            setCrossHairLaser({});
            bench_ = std::make_shared<sim::Bench>();
            sim::attachBenchCameras(sim(), bench_);
        }
        void TearDown() override
        {
            setCrossHairLaser({});
            SimFixture::TearDown();
        }

        // Lets the user-interface thread run until `done`, or gives up after a generous while.
        template <typename F> bool pumpUntil(F done)
        {
            // Each pass handles pending events for up to 20 ms and then sleeps 2 ms. After 20 s it
            // returns false, so the caller's ASSERT fails instead of hanging.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!done()) {
                if (std::chrono::steady_clock::now() > deadline)
                    return false;
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return true;
        }

        ScopedRecordingMessages messages;
        std::shared_ptr<sim::Bench> bench_;
    };

    // This uses the platform's station camera system on the simulated bench rather than scripted
    // cameras. The front picture must paint, follow a gantry move without being asked, and paint
    // again.
    TEST_F(SimulatedCameraView, TheFrontPictureFollowsTheGantry)
    {
        CameraView view(camera::makeStationCameraSystem());
        view.load();
        EXPECT_EQ(gCameraSystemReady, -1);
        EXPECT_TRUE(messages.shown().empty());
        view.CAM_Switch_Front();
        ASSERT_TRUE(view.frontCamera().start());
        view.show();
        CameraPicture* picture = view.frontPicture();
        ASSERT_TRUE(pumpUntil([&] { return picture->paintedFrames() > 0; }));
        const auto first = view.frontCamera().liveFrame();
        ASSERT_NE(first, nullptr);
        // The simulated front camera delivers 640-pixel-wide frames.
        EXPECT_EQ(first->width, 640);
        // Moving X to 30 changes what the simulated camera sees, so a later frame differs from the
        // first.
        sim().withModel([](sim::MachineModel& m) { m.placeAxis(sim::AxisId::X, 30.0); });
        // The live picture changes without anything asking for it.
        ASSERT_TRUE(pumpUntil([&] {
            const auto now = view.frontCamera().liveFrame();
            return now && *now != *first;
        }));
        // The paint count is taken after the frame changed. The next wait therefore needs a new
        // paint of the changed picture.
        const std::uint64_t painted = picture->paintedFrames();
        ASSERT_TRUE(pumpUntil([&] { return picture->paintedFrames() > painted; }));
        EXPECT_TRUE(picture->showedLivePicture());
    }

} // namespace
} // namespace ktv
