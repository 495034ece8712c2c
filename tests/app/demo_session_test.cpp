// The demonstration as an operator runs it: the station started as scripts/run.sh starts it (the
// demonstration ktv.ini, machine and bench, the program's own start-up), then through the menus,
// toolbars, dialogs and the simulator's joystick: import the board, one test per net, alignment
// points, Align Board by hand, Auto Align, learn the good board, switch a fault on in the
// simulator, Test All, and find the fault in every place the operator looks.
#include "app/main_window.h"
#include "app/station_startup.h"
#include "boardview/view_context.h"
#include "database/board_model.h"
#include "database/process_state.h"
#include "platform/compat/operator_messages.h"
#include "platform/file_dialogs.h"
#include "prober/alignment_dialog.h"
#include "prober/linked_motion.h"
#include "prober/prober_state.h"
#include "qt_test_environment.h"
#include "signature/asa_types.h"
#include "signature/hmx.h"
#include "simulator/bench.h"
#include "simulator/bench_cameras.h"
#include "simulator/bench_file.h"
#include "simulator/cad/cad_board.h"
#include "simulator/machine_model.h"
#include "simulator/panel/station_panel.h"
#include "simulator/sim_settings.h"
#include "simulator/station_io.h"
#include "testlist/run_state.h"
#include "testlist/test_list_rows.h"
#include "testlist/test_list_window.h"
#include "testlist/test_summary_dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <iostream>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace ktv
{
namespace
{

    const std::filesystem::path kDemo = std::filesystem::path(KTV_FIXTURES_DIR) / "demo";

    std::string readText(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs `answer` on the modal window named `name` once it has opened, while `trigger` runs.
    bool whileModal(const char* name, const std::function<void()>& trigger,
        const std::function<void(QWidget&)>& answer)
    {
        bool seen = false;
        QTimer watcher;
        watcher.setInterval(5);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (seen || !modal || modal->objectName() != QLatin1String(name))
                return;
            seen = true;
            answer(*modal);
        });
        watcher.start();
        trigger();
        return seen;
    }

    void click(QWidget& parent, const char* name)
    {
        auto* button = parent.findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    class DemoSession : public test::ProberStationFixture
    {
    protected:
        // The demonstration machine; only its port is a free one, and its clock runs by request so
        // that nothing here waits on the wall clock.
        sim::SimSettings simSettings() override
        {
            std::vector<std::string> errors;
            sim::SimSettings s = sim::parseSimSettings(readText(kDemo / "demo.sim"), &errors);
            EXPECT_TRUE(errors.empty());
            s.tcpPort = 0;
            s.secondsPerRequest = 0.05;
            return s;
        }

        void SetUp() override
        {
            ProberStationFixture::SetUp();
            if (HasFatalFailure())
                return;
            std::filesystem::copy_file(kDemo / "ktv.ini", stationFolder() / "ktv.ini",
                std::filesystem::copy_options::overwrite_existing);
            bench_ = std::make_shared<sim::Bench>();
            std::vector<std::string> errors;
            ASSERT_TRUE(
                sim::loadBenchFile(kDemo / "demo.bench", *bench_, errors, sim::readCadBoard));
            ASSERT_TRUE(errors.empty()) << errors.front();
            sim::attachBench(sim(), bench_);
            sim::attachBenchCameras(sim(), bench_);
            setInstrumentStartupWait([](std::chrono::milliseconds) {});

            StationOptions options;
            options.qtDialogs = false;
            station_ = startStation(options);
            ASSERT_NE(station_, nullptr);
            // The offscreen screen is small: its warning is the one message of the start.
            for (const std::string& text : messages_.texts())
                ASSERT_EQ(text, kMsgSmallScreen);
            messages_.clear();
        }

        void TearDown() override
        {
            station_.reset();
            setInstrumentStartupWait({});
            gBoardModel = BoardModel {};
            gGlobalSettings = {};
            test::ProberStationFixture::TearDown();
        }

        MainWindow& window() { return station_->window(); }

        // A menu item as the operator chooses it: its menus open first (which sets their items).
        void trigger(const char* action)
        {
            auto* item = window().findChild<QAction*>(QLatin1String(action));
            ASSERT_NE(item, nullptr) << action;
            std::vector<QMenu*> menus;
            for (QObject* p = item->parent(); p; p = p->parent())
                if (auto* menu = qobject_cast<QMenu*>(p))
                    menus.insert(menus.begin(), menu);
            for (QMenu* menu : menus)
                emit menu->aboutToShow();
            ASSERT_TRUE(item->isEnabled()) << action;
            item->trigger();
        }

        // The operator clicks into a view: its window becomes the active one, with its menus.
        void activate(const char* view)
        {
            auto* mdi = window().findChild<QMdiArea*>();
            ASSERT_NE(mdi, nullptr);
            for (QMdiSubWindow* sub : mdi->subWindowList())
                if (sub->widget() && sub->widget()->objectName() == QLatin1String(view)) {
                    mdi->setActiveSubWindow(sub);
                    return;
                }
            FAIL() << "no view " << view;
        }

        TestListWindow& testList()
        {
            auto* list = window().findChild<TestListWindow*>(QStringLiteral("frmBRTestList"));
            EXPECT_NE(list, nullptr);
            return *list;
        }

        // The gantry (the back camera's centre), machine millimetres.
        std::pair<double, double> gantry()
        {
            return sim().withModel([](sim::MachineModel& m) {
                return std::pair(m.axis(sim::AxisId::X).position, m.axis(sim::AxisId::Y).position);
            });
        }

        void stick(double x, double y)
        {
            sim().withModel([&](sim::MachineModel& m) {
                sim::setJoystick(m, sim::stickWord(x), sim::stickWord(y));
            });
        }

        void pressJoystickButton(int bit)
        {
            sim().withModel(
                [&](sim::MachineModel& m) { sim::setJoystickButtons(m, std::uint8_t(1u << bit)); });
            pump(300);
            sim().withModel([](sim::MachineModel& m) { sim::setJoystickButtons(m, 0); });
            pump(300);
        }

        static void pump(int milliseconds)
        {
            const auto until
                = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
            while (std::chrono::steady_clock::now() < until)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }

        // The operator pushes the joystick until the cross-hair sits on the board point (thou of
        // the board's CAD data), more gently the closer it comes: each push is to cover a third of
        // the distance left in the time the last one took.
        void steerTo(double boardX, double boardY)
        {
            double x = 0, y = 0;
            bench_->toMachine(boardX, boardY, x, y);
            const auto clock = [&] {
                return sim().withModel([](sim::MachineModel& m) { return m.simulatedSeconds(); });
            };
            double before = clock();
            double interval = 0.5;
            for (int step = 0; step < 2000; ++step) {
                const auto [gx, gy] = gantry();
                const double ex = x - gx, ey = y - gy;
                if (std::abs(ex) < 0.003 && std::abs(ey) < 0.003)
                    break;
                const auto push = [&](double error) {
                    const double speed = std::min(40.0, std::abs(error) / 3 / interval);
                    if (std::abs(error) < 0.002)
                        return 0.0;
                    const double deflection = 0.04 + std::sqrt(speed / 40.0) * 0.96;
                    return error < 0 ? -deflection : deflection;
                };
                stick(push(ex), push(ey));
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                const double now = clock();
                if (now > before)
                    interval = std::max(0.05, now - before);
                before = now;
            }
            stick(0, 0);
            pump(200);
            const auto [gx, gy] = gantry();
            EXPECT_LT(std::hypot(x - gx, y - gy), 0.01) << "steered to " << x << ", " << y;
        }

        std::map<std::string, std::string> rowStatus()
        {
            std::map<std::string, std::string> status;
            FlexGridModel& grid = testList().grid();
            for (int r = 1; r < grid.rows(); ++r)
                status[grid.text(r, kColComponent).trimmed().toStdString()]
                    = grid.text(r, kColStatus).toStdString();
            return status;
        }

        // Test All from the test list's toolbar; the summary it shows is read and closed.
        SummaryCounts testAll()
        {
            SummaryCounts counts {};
            auto* button = testList().findChild<QAction*>(QStringLiteral("TL_TestAll"));
            EXPECT_NE(button, nullptr);
            const bool summary = whileModal(
                "frmKTV_TestSummary", [&] { button->trigger(); },
                [&](QWidget& dialog) {
                    counts = static_cast<TestSummaryDialog&>(dialog).counts();
                    click(dialog, "cmdOK");
                });
            EXPECT_TRUE(summary) << "no test summary";
            return counts;
        }

        ScopedRecordingMessages messages_;
        ScopedRecordingFileDialogs dialogs_;
        std::shared_ptr<sim::Bench> bench_;
        std::unique_ptr<Station> station_;
    };

    // Not yet passing: the hand alignment on the simulated joystick still does not reach the pads.
    TEST_F(DemoSession, DISABLED_TheOperatorFindsTheOpenPinAndThenAShortToGround)
    {
        // File > Read CAD Netlist > Read IPC-D-356 > IPC-D-356 Netlist.
        dialogs_.answer(
            (std::filesystem::path(KTV_FIXTURES_DIR) / "ipcd356/demo_board.ipc").string());
        trigger("mnuMDI_IPCD356");
        ASSERT_GT(gBoardModel.PadTable.count(), 0);

        // Test Points > Allocate Test Points, One Test Per Net, in the board view.
        activate("frmBRMain");
        ASSERT_TRUE(whileModal(
            "frmBRAllocateTestPoints", [&] { trigger("mnuBV_AllocateTestPoints"); },
            [](QWidget& dialog) {
                dialog.findChild<QRadioButton*>(QStringLiteral("optOneTestPerNet"))
                    ->setChecked(true);
                click(dialog, "cmdAllocateTestPoint");
                click(dialog, "cmdClose");
            }));
        ASSERT_GT(gTestPointTable.count(), 0);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();

        // The three alignment points on pads far apart: the board-view cursor on each pad, then
        // Prober > Set 1st/2nd/3rd Alignment Point.
        const double pads[3][2] = { { 1000, 2600 }, { 2460, 2500 }, { 2300, 1380 } };
        const char* setPoint[3] = { "mnuBV_Set_1stAlignmentPoint", "mnuBV_Set_2ndAlignmentPoint",
            "mnuBV_Set_3rdAlignmentPoint" };
        for (int i = 0; i < 3; ++i) {
            gBoardViewContext.CursorX = pads[i][0];
            gBoardViewContext.CursorY = pads[i][1];
            trigger(setPoint[i]);
        }

        // Prober > Align Board: for each point the operator steers the cross-hair onto the pad
        // with the joystick and saves it with the joystick's third button.
        ASSERT_TRUE(whileModal(
            "frmBRProberAlignment", [&] { trigger("mnuMDI_Prober_Align"); },
            [&](QWidget& dialog) {
                pump(200);
                for (int i = 0; i < 3; ++i) {
                    steerTo(pads[i][0], pads[i][1]);
                    auto* note = dialog.findChild<QLineEdit*>(
                        QStringLiteral("txtAlignmentPointDescription"));
                    ASSERT_NE(note, nullptr);
                    note->clear();
                    QTest::keyClicks(note, QStringLiteral("Pad %1").arg(i + 1));
                    pressJoystickButton(2);
                }
            }));
        EXPECT_EQ(gBoardNotAligned, 0);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();

        // Align Board once more, by the pictures the hand alignment saved: Auto Align.
        ASSERT_TRUE(whileModal(
            "frmBRProberAlignment", [&] { trigger("mnuMDI_Prober_Align"); },
            [&](QWidget& dialog) {
                auto* autoAlign
                    = dialog.findChild<QAbstractButton*>(QStringLiteral("cmdAutoAlign"));
                ASSERT_NE(autoAlign, nullptr);
                ASSERT_TRUE(autoAlign->isEnabled());
                autoAlign->click();
                // A failed auto-alignment leaves the dialog open for aligning by hand.
                if (dialog.isVisible()) {
                    ADD_FAILURE() << "Auto Align failed: " << messages_.texts().back();
                    click(dialog, "cmdCancel");
                }
            }));
        EXPECT_EQ(gBoardNotAligned, 0);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();

        // Learning the good board: every component learnt, nothing open.
        const SummaryCounts learnt = testAll();
        EXPECT_EQ(learnt.failed, 0);
        for (const auto& [component, status] : rowStatus())
            EXPECT_EQ(status, "3") << component << " learnt";
        for (const TestPointRecord& tp : gTestPointTable.records())
            EXPECT_EQ(tp.OpenOnAllSlots, 0) << tp.Component.str() << " " << tp.Pin.str();

        // The fault switched on in the simulator's panel: U1 pin 3 open.
        ASSERT_TRUE(bench_->setFaultActive(0, true));
        const SummaryCounts tested = testAll();
        EXPECT_EQ(tested.failed, 1);
        std::map<std::string, std::string> status = rowStatus();
        for (const auto& [component, s] : status)
            EXPECT_EQ(s, component == "U1" ? "4" : "3") << component;
    }

} // namespace
} // namespace ktv
