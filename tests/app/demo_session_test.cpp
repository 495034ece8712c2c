// The demonstration as an operator runs it: the station started as scripts/run.sh starts it (the
// demonstration ktv.ini, machine and bench, the program's own start-up, the simulator's clock
// running with the wall clock), then through the menus, toolbars, dialogs and the simulator's
// joystick: import the board, one test per net, alignment points, Align Board by hand, Auto
// Align, learn the good board, switch a fault on in the simulator, Test All, and find the fault in
// every place the operator looks; and the same at normal speed and in slow motion.
#include "app/main_window.h"
#include "app/station_startup.h"
#include "boardview/board_view_window.h"
#include "database/board_model.h"
#include "database/process_state.h"
#include "motion/library_state.h"
#include "platform/compat/operator_messages.h"
#include "platform/file_dialogs.h"
#include "prober/alignment_dialog.h"
#include "prober/linked_motion.h"
#include "prober/prober_state.h"
#include "qt_test_environment.h"
#include "signature/asa_types.h"
#include "signature/hmx.h"
#include "signature/signature_view.h"
#include "signature/view/signature_view_window.h"
#include "simulator/bench.h"
#include "simulator/bench_cameras.h"
#include "simulator/bench_file.h"
#include "simulator/cad/cad_board.h"
#include "simulator/machine_model.h"
#include "simulator/panel/station_panel.h"
#include "simulator/sim_settings.h"
#include "simulator/station_io.h"
#include "testlist/editors/pins_list_window.h"
#include "testlist/run_state.h"
#include "testlist/test_list_rows.h"
#include "testlist/test_list_window.h"
#include "testlist/test_summary_dialog.h"
#include "viewcore/board_picture.h"
#include "viewcore/view_context.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <iostream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

    struct ModalAnswer {
        const char* name;
        std::function<void(QWidget&)> answer;
    };

    // Runs each answer on the modal window of its name once it has opened, while `trigger` runs;
    // gives how many of them opened.
    int whileModals(const std::function<void()>& trigger, std::vector<ModalAnswer> answers)
    {
        int seen = 0;
        QTimer watcher;
        watcher.setInterval(5);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            for (ModalAnswer& a : answers)
                if (modal->objectName() == QLatin1String(a.name)) {
                    // A window answered already may still be closing.
                    if (const auto answer = std::exchange(a.answer, {})) {
                        ++seen;
                        answer(*modal);
                    }
                    return;
                }
            // Any other window that waits on the operator here is a fault of the session; it is
            // closed so that the run goes on to show what else went wrong.
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                ADD_FAILURE() << "unexpected window " << modal->objectName().toStdString();
                dialog->reject();
            }
        });
        watcher.start();
        trigger();
        return seen;
    }

    bool whileModal(const char* name, const std::function<void()>& trigger,
        std::function<void(QWidget&)> answer)
    {
        return whileModals(trigger, { { name, std::move(answer) } }) == 1;
    }

    std::vector<std::string> pdfLines(const std::filesystem::path& path)
    {
        const std::filesystem::path text = path.string() + ".txt";
        const std::string command
            = "pdftotext -raw -enc UTF-8 '" + path.string() + "' '" + text.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<std::string> lines;
        std::istringstream in(readText(text));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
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
        // The demonstration machine as scripts/run.sh starts it, on the wall clock; only its port
        // is a free one.
        sim::SimSettings simSettings() override
        {
            std::vector<std::string> errors;
            sim::SimSettings s = sim::parseSimSettings(readText(kDemo / "demo.sim"), &errors);
            EXPECT_TRUE(errors.empty());
            s.tcpPort = 0;
            return s;
        }

        void SetUp() override
        {
            ProberStationFixture::SetUp();
            if (HasFatalFailure())
                return;
            // The motion library's pauses take their time, as in the program.
            motion::setPauseHandler({});
            std::filesystem::copy_file(kDemo / "ktv.ini", stationFolder() / "ktv.ini",
                std::filesystem::copy_options::overwrite_existing);
            bench_ = std::make_shared<sim::Bench>();
            std::vector<std::string> errors;
            ASSERT_TRUE(
                sim::loadBenchFile(kDemo / "demo.bench", *bench_, errors, sim::readCadBoard));
            ASSERT_TRUE(errors.empty()) << errors.front();
            sim::attachBench(sim(), bench_);
            sim::attachBenchCameras(sim(), bench_);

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

        // The operator holds the joystick towards the board point (thou of the board's CAD data),
        // less far the nearer the cross-hair comes, and lets go once it sits on the point. The
        // gantry moves as the PLC moves it, on the wall clock.
        void steerTo(double boardX, double boardY)
        {
            double x = 0, y = 0;
            bench_->toMachine(boardX, boardY, x, y);
            // The station puts X and Y under the stick once the dialog has driven to the point.
            ASSERT_TRUE(QTest::qWaitFor([this] { return underStick(); }, 60000))
                << "the joystick does not drive the gantry";
            constexpr double kOnThePoint = 0.005; // millimetres
            QElapsedTimer held;
            held.start();
            bool there = false;
            while (!there && held.elapsed() < 60000) {
                sim().withModel([&](sim::MachineModel& m) {
                    const double ex = x - m.axis(sim::AxisId::X).position;
                    const double ey = y - m.axis(sim::AxisId::Y).position;
                    there = std::hypot(ex, ey) < kOnThePoint;
                    // The speed that would close the gap in half a second.
                    const double full = m.settings().joystickSpeed;
                    const auto push = [&](double error) {
                        return sim::stickWord(there ? 0.0 : stickFor(error / 0.5, full));
                    };
                    sim::setJoystick(m, push(ex), push(ey));
                });
                QTest::qWait(2);
            }
            const auto [gx, gy] = gantry();
            EXPECT_LT(std::hypot(x - gx, y - gy), 0.01) << "steered to " << x << ", " << y;
        }

        // The deflection that moves the gantry at `speed` (signed) under the stick.
        static double stickFor(double speed, double fullSpeed)
        {
            if (std::abs(speed) >= fullSpeed)
                return speed < 0 ? -1.0 : 1.0;
            double lo = 0, hi = 1;
            for (int i = 0; i < 40; ++i) {
                const double mid = (lo + hi) / 2;
                (sim::joystickSpeedAt(mid, fullSpeed) < std::abs(speed) ? lo : hi) = mid;
            }
            return speed < 0 ? -hi : hi;
        }

        bool underStick()
        {
            return sim().withModel([](sim::MachineModel& m) {
                return m.axis(sim::AxisId::X).state == ads::axis_state::kJoystickActive
                    && m.axis(sim::AxisId::Y).state == ads::axis_state::kJoystickActive;
            });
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

        // Test All from the test list's toolbar; the summary it shows is read and closed, or with
        // `report` its Print Report button prints the report on the PDF printer into that file.
        SummaryCounts testAll(const std::filesystem::path& report = {})
        {
            return runFromToolbar("TL_TestAll", report);
        }

        // A test run from the test list's toolbar button of that key, its summary read and closed
        // or printed into `report`.
        SummaryCounts runFromToolbar(const char* key, const std::filesystem::path& report)
        {
            SummaryCounts counts {};
            auto* button = testList().findChild<QAction*>(QLatin1String(key));
            EXPECT_NE(button, nullptr) << key;
            if (!button)
                return counts;
            if (!report.empty())
                dialogs_.answer(report.string());
            const int windows = whileModals([&] { button->trigger(); },
                { { "frmKTV_TestSummary",
                      [&](QWidget& dialog) {
                          counts = static_cast<TestSummaryDialog&>(dialog).counts();
                          click(dialog, report.empty() ? "cmdOK" : "cmdPrintReport");
                      } },
                    { "frmKTV_PrintReport",
                        [&](QWidget& dialog) { click(dialog, "cmdPrint"); } } });
            EXPECT_EQ(windows, report.empty() ? 1 : 2) << "summary and report";
            return counts;
        }

        // The operator looks at the run's result: `component` failed at `pin` and every other
        // component passed, in the test list, its pins list, the board view, the signature view
        // and the printed report.
        void expectFoundAt(const std::string& component, const std::string& pin,
            const std::filesystem::path& report)
        {
            SCOPED_TRACE(component + " pin " + pin);
            for (const auto& [name, s] : rowStatus())
                EXPECT_EQ(s, name == component ? "5" : "4") << name << " in the test list";

            // Test List > Component Pins List with the component's row selected.
            activate("frmBRTestList");
            FlexGridModel& grid = testList().grid();
            int row = 0;
            for (int r = 1; r < grid.rows(); ++r)
                if (grid.text(r, kColComponent).trimmed().toStdString() == component)
                    row = r;
            ASSERT_GT(row, 0);
            testList().gridMouseDown(1, 0, row, kColComponent);
            std::string pins;
            EXPECT_TRUE(whileModal(
                "frmBRComponentPinsList", [&] { trigger("mnuTL_ComponentPinsList"); },
                [&](QWidget& dialog) {
                    pins = static_cast<ComponentPinsListWindow&>(dialog).dump().toStdString();
                    static_cast<QDialog&>(dialog).accept();
                }));
            // One row per pin: its result picture, status, pin name, net number, net name and
            // whether it has a test point; a pin without one is not tested.
            std::istringstream rows(pins);
            int pinRows = 0;
            for (std::string line; std::getline(rows, line);) {
                const QStringList cells = QString::fromStdString(line).split(QLatin1Char('|'));
                ASSERT_GT(cells.size(), 5) << line;
                if (cells[5] == QLatin1String("tp=0"))
                    continue;
                ++pinRows;
                const bool failed = cells[2].toStdString() == pin;
                EXPECT_EQ(cells[0], failed ? "icon=5" : "icon=4") << line;
                EXPECT_EQ(cells[1], failed ? "5" : "4") << line;
            }
            EXPECT_GT(pinRows, 1);

            // The board view, maximised and showing the whole board (Display Extents), marks the
            // failed pin's test point.
            auto* board = window().findChild<BoardView*>(QStringLiteral("frmBRMain"));
            ASSERT_NE(board, nullptr);
            activate("frmBRMain");
            board->parentWidget()->showMaximized();
            QCoreApplication::processEvents();
            trigger("mnuBV_Display_Extents");
            QCoreApplication::processEvents();
            const QImage& picture = board->boardPicture().board();
            const PictureMapping& map = board->boardPicture().mapping();
            for (const TestPointRecord& tp : gTestPointTable.records()) {
                const QPoint at = map.point(tp.X, tp.Y).toPoint();
                ASSERT_TRUE(picture.rect().contains(at)) << "outside the view";
                const bool failed = tp.Component.str() == component && tp.Pin.str() == pin;
                EXPECT_EQ(picture.pixelColor(at) == QColor(128, 64, 0), failed)
                    << tp.Component.str() << " pin " << tp.Pin.str() << " in the board view";
            }

            // Test List > Nodal Impedance View: the failed pin's curves lie apart.
            trigger("mnuTL_AsaView");
            SignatureViewWindow* signatures = signatureViewWindow();
            ASSERT_NE(signatures, nullptr);
            int shown = 0;
            for (const auto& thumbnail : signatures->view().pageContents())
                if (thumbnail) {
                    ++shown;
                    EXPECT_EQ(thumbnail->overTolerance,
                        QString::fromStdString(thumbnail->pin).trimmed().toStdString() == pin)
                        << thumbnail->component << " pin " << thumbnail->pin;
                }
            EXPECT_GT(shown, 0);

            // The report: the component failed at the pin, every other one passed.
            const std::vector<std::string> lines = pdfLines(report);
            const auto has = [&lines](const std::string& text) {
                return std::find(lines.begin(), lines.end(), text) != lines.end();
            };
            for (const auto& [name, s] : rowStatus())
                EXPECT_TRUE(has("Component: " + name + ", Description: - "
                    + (name == component ? "FAILED" : "PASSED")))
                    << name << " in the report";
            EXPECT_TRUE(has("Failed 1 Pins - " + pin + ",")) << "the failed pin in the report";
        }

        // The first steps of the walk-through: the board read from its IPC-D-356 netlist, one test
        // point per net, the three alignment points and Align Board by hand.
        void importAllocateAndAlign()
        {
            // File > Read CAD Netlist > Read IPC-D-356 > IPC-D-356 Netlist. The CAD file is a copy
            // in a folder of the operator's: the station writes its allocation report and
            // alignment pictures beside it.
            const std::filesystem::path cad = reports_.path() / "demo_board.ipc";
            std::filesystem::copy_file(
                std::filesystem::path(KTV_FIXTURES_DIR) / "ipcd356/demo_board.ipc", cad);
            dialogs_.answer(cad.string());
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

            // The three alignment points on pads far apart, the board-view cursor on each pad,
            // then Prober > Set 1st/2nd/3rd Alignment Point. The station's correction takes the
            // line from the first point to the second as the board's X axis and from the first to
            // the third as its Y axis: U1 pin 2, U2 pin 8 on its row and C2 pin 1 in its column.
            const char* setPoint[3] = { "mnuBV_Set_1stAlignmentPoint",
                "mnuBV_Set_2ndAlignmentPoint", "mnuBV_Set_3rdAlignmentPoint" };
            for (int i = 0; i < 3; ++i) {
                gBoardViewContext.CursorX = kAlignmentPads[i][0];
                gBoardViewContext.CursorY = kAlignmentPads[i][1];
                trigger(setPoint[i]);
            }

            // Prober > Align Board: for each point the operator steers the cross-hair onto the
            // pad with the joystick, describes the point and saves it with the dialog's Save.
            ASSERT_TRUE(whileModal(
                "frmBRProberAlignment", [&] { trigger("mnuMDI_Prober_Align"); },
                [&](QWidget& dialog) {
                    for (int i = 0; i < 3; ++i) {
                        steerTo(kAlignmentPads[i][0], kAlignmentPads[i][1]);
                        auto* note = dialog.findChild<QLineEdit*>(
                            QStringLiteral("txtAlignmentPointDescription"));
                        ASSERT_NE(note, nullptr);
                        note->clear();
                        QTest::keyClicks(note, QStringLiteral("Pad %1").arg(i + 1));
                        click(dialog, "cmdJoystickSave");
                    }
                }));
            ASSERT_EQ(gBoardNotAligned, 0);
            EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
        }

        // Test Slow Motion on every component: the operator clicks the test list's first row and
        // Shift-clicks its last, then presses the toolbar's slow-motion button; the summary is
        // read and closed, or printed into `report`.
        SummaryCounts testSlowMotion(const std::filesystem::path& report = {})
        {
            activate("frmBRTestList");
            const int rows = testList().grid().rows();
            testList().gridMouseDown(1, 0, 1, kColComponent);
            testList().gridMouseDown(1, 1, rows - 1, kColComponent);
            for (int r = 1; r < rows; ++r)
                EXPECT_TRUE(testList().grid().isHighlighted(r)) << "row " << r << " selected";
            return runFromToolbar("TL_Test_SlowMotion", report);
        }

        // Learning the good board with `run` (a test run, its summary read and closed, or printed
        // into the report named): every component learnt, nothing open. Then the fault switched
        // on in the simulator's panel, U1 pin 3 open, and the same run finds it.
        void learnAndFindTheOpenPin(
            const std::function<SummaryCounts(const std::filesystem::path& report)>& run)
        {
            const SummaryCounts learnt = run({});
            EXPECT_EQ(learnt.total, 3);
            EXPECT_EQ(learnt.notLearnt, 0);
            EXPECT_EQ(learnt.failed, 0);
            for (const auto& [component, status] : rowStatus())
                EXPECT_EQ(status, "3") << component << " learnt";
            for (const TestPointRecord& tp : gTestPointTable.records())
                EXPECT_EQ(tp.OpenOnAllSlots, 0) << tp.Component.str() << " " << tp.Pin.str();

            ASSERT_TRUE(bench_->setFaultActive(0, true));
            const std::filesystem::path open = reports_.path() / "open U1 3.pdf";
            const SummaryCounts tested = run(open);
            EXPECT_EQ(tested.failed, 1);
            EXPECT_EQ(tested.passed, 2);
            expectFoundAt("U1", "3", open);
        }

        static constexpr double kAlignmentPads[3][2]
            = { { 1000, 2500 }, { 2460, 2500 }, { 1000, 1400 } };

        test::TempFolder reports_;
        ScopedRecordingMessages messages_;
        ScopedRecordingFileDialogs dialogs_;
        std::shared_ptr<sim::Bench> bench_;
        std::unique_ptr<Station> station_;
    };

    TEST_F(DemoSession, TheOperatorFindsTheOpenPinAndThenAShortToGround)
    {
        importAllocateAndAlign();
        if (HasFatalFailure())
            return;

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
        ASSERT_EQ(gBoardNotAligned, 0);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();

        learnAndFindTheOpenPin(
            [this](const std::filesystem::path& report) { return testAll(report); });

        // The open mended, R2 pin 1 shorted to ground instead: its net's test point, on U2 pin 7
        // (one test per net), finds it.
        ASSERT_TRUE(bench_->setFaultActive(0, false));
        ASSERT_TRUE(bench_->setFaultActive(1, true));
        const std::filesystem::path shorted = reports_.path() / "short R2 1.pdf";
        EXPECT_EQ(testAll(shorted).failed, 1);
        expectFoundAt("U2", "7", shorted);
    }

    // The two probing orders of a test run: at normal speed the head goes down to the board and
    // the needle is lowered there; in slow motion the needle is lowered first and the head brings
    // it down onto the board.
    struct ProbingOrder {
        const char* name;
        bool slowMotion;
    };

    class DemoProbingOrder : public DemoSession, public ::testing::WithParamInterface<ProbingOrder>
    {
    };

    TEST_P(DemoProbingOrder, LearnsTheGoodBoardAndFindsTheOpenPin)
    {
        importAllocateAndAlign();
        if (HasFatalFailure())
            return;

        learnAndFindTheOpenPin([this](const std::filesystem::path& report) {
            return GetParam().slowMotion ? testSlowMotion(report) : testAll(report);
        });
    }

    INSTANTIATE_TEST_SUITE_P(Orders, DemoProbingOrder,
        ::testing::Values(
            ProbingOrder { "NormalSpeed", false }, ProbingOrder { "SlowMotion", true }),
        [](const ::testing::TestParamInfo<ProbingOrder>& info) { return info.param.name; });

} // namespace
} // namespace ktv
