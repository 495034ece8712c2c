// The operator's main window stays outside an operation that owns the station however it comes
// back on the screen: minimised and restored by the window system (also while the prober moves),
// or hidden and shown again by code that is not the operation's. File > New Board and a
// board-view pop-up item clicked in it afterwards run nothing during the toolbar's Auto Align, a
// CAD read's form or a client's Align, and work again once the operation is over. The windows the
// operation opened keep running their buttons after the same.
#include "automation_station.h"

#include "app/job_commands.h"
#include "app/station_commands.h"
#include "app/touch_screen_view.h"
#include "boardview/board_view_window.h"
#include "cadimport/neutral/ui/gerber_form.h"
#include "prober/auto_align_loop.h"
#include "prober/board_alignment.h"
#include "prober/motion_binding.h"
#include "prober/prober_window.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <functional>
#include <string>
#include <utility>

namespace ktv
{
namespace
{
    using test::DialogOperator;

    enum class Operation { ToolbarAutoAlign, GerberRead, ClientsAlign };
    enum class ShownAgain {
        MinimisedAndRestored,
        ByAnotherWindowsHandler,
        MinimisedAndRestoredInAMove
    };

    struct Row {
        Operation operation;
        ShownAgain way;
    };

    // The program's message pump as the motion library runs it in its waits, hooked: in the first
    // wait of the alignment's first move the window system minimises the window and restores it.
    QWidget* gRestoreInAMove = nullptr;
    void restoringPump(std::int32_t mode)
    {
        if (QWidget* window = std::exchange(gRestoreInAMove, nullptr)) {
            window->windowHandle()->setWindowStates(Qt::WindowMinimized);
            motionMessagePump(mode);
            window->windowHandle()->setWindowStates(Qt::WindowNoState);
        }
        motionMessagePump(mode);
    }

    // Tells whether the window system's show of a window came inside a wait of the motion
    // library.
    class ShowWatch : public QObject
    {
    public:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show && event->spontaneous())
                shownInAWait = shownInAWait || motionWaitActive();
            return false;
        }
        bool shownInAWait = false;
    };

    class OwnWindows : public test::AutomationStation, public ::testing::WithParamInterface<Row>
    {
    protected:
        void SetUp() override
        {
            test::AutomationStation::SetUp();
            if (HasFatalFailure())
                return;
            hooksBefore_ = autoAlignHooks();
            installJobCommands(*window_, registry_);
            registerCadImportCommands(*window_, registry_);
            // A new board view starts with no alignment points; the job keeps its own.
            const auto points = gBoardModel.ProberAlignment;
            board_ = new BoardView(registry_);
            window_->addChildView(board_);
            gBoardModel.ProberAlignment = points;
            window_->MDI_MenuSwitchHandler(QStringLiteral("frmBRTestList"));
            // The pop-up item's command, counted.
            registry_.add(keys::BV_Zoom_In, [this] { ++zooms_; });
            window_->show();
            // Another window of the operator's, whose handler shows the main window again.
            elsewhere_.show();
            messages_.clear();
        }

        void TearDown() override
        {
            if (std::exchange(pumpHooked_, false)) {
                gRestoreInAMove = nullptr;
                setMotionMessagePump(nullptr);
            }
            setAutoAlignHooks(hooksBefore_);
            test::AutomationStation::TearDown();
        }

        // The row's way of bringing `window` back on the screen, made from the message loop the
        // operation lets run.
        void showAgain(QWidget& window)
        {
            const ShownAgain way = GetParam().way;
            if (way == ShownAgain::MinimisedAndRestoredInAMove && &window == window_.get()) {
                // Done already, while the prober moved.
                EXPECT_TRUE(showWatch_.shownInAWait) << "the restore did not come inside a move";
                EXPECT_FALSE(window.isMinimized());
                return;
            }
            if (way != ShownAgain::ByAnotherWindowsHandler) {
                ASSERT_NE(window.windowHandle(), nullptr);
                window.windowHandle()->setWindowStates(Qt::WindowMinimized);
                QCoreApplication::processEvents();
                window.windowHandle()->setWindowStates(Qt::WindowNoState);
                QCoreApplication::processEvents();
                return;
            }
            // Hidden, a modal dialog would end; it is minimised and restored by the handler.
            const bool modal = window.isModal();
            QMetaObject::invokeMethod(
                &elsewhere_,
                [&window, modal] {
                    if (modal) {
                        window.showMinimized();
                    } else {
                        window.hide();
                        window.show();
                    }
                },
                Qt::QueuedConnection);
            QCoreApplication::processEvents();
            if (modal) {
                QMetaObject::invokeMethod(
                    &elsewhere_, [&window] { window.showNormal(); }, Qt::QueuedConnection);
                QCoreApplication::processEvents();
            }
            EXPECT_TRUE(window.isVisible());
        }

        // File > New Board by mouse in the main window's menu, answered Yes should it ask.
        void clickNewBoard()
        {
            auto* item = window_->findChild<QAction*>(QStringLiteral("mnuMDI_NewBoard"));
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(item->isEnabled());
            QMenu* file = nullptr;
            for (QMenu* menu : window_->findChildren<QMenu*>())
                if (menu->actions().contains(item))
                    file = menu;
            ASSERT_NE(file, nullptr);
            messages_.answer(MsgResult::Yes);
            file->popup(window_->mapToGlobal(QPoint(10, 10)));
            QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(item).center());
            file->hide();
        }

        // A right click in the board view, and the pop-up menu's Zoom In clicked.
        void clickZoomInOfThePopup()
        {
            QMenu* popup = window_->popupMenu(QStringLiteral("PopUp_BoardView"));
            ASSERT_NE(popup, nullptr);
            auto* zoomIn = popup->findChild<QAction*>(QStringLiteral("mnuPU_BV_Zoom_In"));
            ASSERT_NE(zoomIn, nullptr);
            QTimer::singleShot(0, popup, [popup, zoomIn] {
                QTest::mouseClick(
                    popup, Qt::LeftButton, {}, popup->actionGeometry(zoomIn).center());
                popup->close();
            });
            QWidget* picture = board_->picture();
            QTest::mouseClick(picture, Qt::RightButton, {}, picture->rect().center());
        }

        // What the operator does in the main window while the operation runs, after the window
        // came back on the screen: nothing of it runs.
        void operateTheMainWindow()
        {
            const std::string path = gBoardModel.JobPath;
            const std::int32_t pads = gBoardModel.PadTable.count();
            const std::int32_t points = gBoardModel.TestPointTable.count();
            showAgain(*window_);
            clickNewBoard();
            clickZoomInOfThePopup();
            EXPECT_EQ(gBoardModel.JobPath, path);
            EXPECT_EQ(gBoardModel.PadTable.count(), pads);
            EXPECT_EQ(gBoardModel.TestPointTable.count(), points);
            EXPECT_EQ(zooms_, 0) << "the pop-up item ran";
            EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
            messages_.clear();
            operated_ = true;
        }

        // Once the operation is over, the same clicks run.
        void expectTheMainWindowWorks()
        {
            EXPECT_TRUE(operated_) << "the operator's clicks were not made during the operation";
            clickZoomInOfThePopup();
            EXPECT_EQ(zooms_, 1);
            clickNewBoard();
            EXPECT_EQ(gBoardModel.PadTable.count(), 0);
            messages_.clear();
        }

        QAction* mainToolbarAction(const char* key) const
        {
            auto* bar = window_->findChild<QToolBar*>(QStringLiteral("tlbMain"));
            return bar ? bar->findChild<QAction*>(QLatin1String(key)) : nullptr;
        }

        BoardView* board_ = nullptr;
        QWidget elsewhere_;
        AutoAlignHooks hooksBefore_;
        ShowWatch showWatch_;
        bool pumpHooked_ = false;
        int zooms_ = 0;
        bool operated_ = false;
    };

    TEST_P(OwnWindows, TheOperatorsWindowStaysOutsideAndTheOperationsOwnWork)
    {
        switch (GetParam().operation) {
        case Operation::ToolbarAutoAlign: {
            learnAll();
            ASSERT_TRUE(IsAutoAlignActive(*window_));
            // Laid down off where it was learnt: each point needs a correction.
            bench_->setPlacement(sim::BoardPlacement { 0.4, 0.3, 0.0 });
            messages_.clear();
            const std::string path = gBoardModel.JobPath;
            const auto points = gBoardModel.ProberAlignment;
            // The alignment's own window: shown from one of its steps.
            QDialog own(window_.get());
            auto* button = new QPushButton(QStringLiteral("Own"), &own);
            button->setObjectName(QStringLiteral("cmdOwn"));
            int ownSteps = 0;
            registry_.add("OwnStep", [&ownSteps] { ++ownSteps; });
            QObject::connect(button, &QPushButton::clicked, [this] { registry_.run("OwnStep"); });
            AutoAlignHooks hooks = hooksBefore_;
            hooks.pumpMessages = [&] {
                if (!operated_) {
                    own.show();
                    operateTheMainWindow();
                    showAgain(own);
                    test::clickButton(own, "cmdOwn");
                    own.hide();
                }
                if (hooksBefore_.pumpMessages)
                    hooksBefore_.pumpMessages();
            };
            setAutoAlignHooks(std::move(hooks));
            if (GetParam().way == ShownAgain::MinimisedAndRestoredInAMove) {
                gRestoreInAMove = window_.get();
                window_->installEventFilter(&showWatch_);
                setMotionMessagePump(&restoringPump);
                pumpHooked_ = true;
            }
            const DialogOperator<AlignmentDialog> none;
            QAction* autoAlign = mainToolbarAction("MDI_Auto_Align");
            ASSERT_NE(autoAlign, nullptr);
            autoAlign->trigger();
            setAutoAlignHooks(hooksBefore_);
            EXPECT_EQ(ownSteps, 1) << "the alignment's own window's button";
            // The alignment ended normally, on its own job.
            EXPECT_FALSE(none.seen()) << "Align Board opened after the alignment";
            EXPECT_EQ(gBoardNotAligned, 0);
            EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
            EXPECT_EQ(gBoardModel.JobPath, path);
            for (std::size_t i = 0; i < points.size(); ++i) {
                const AlignmentPoint& now = gBoardModel.ProberAlignment[i];
                EXPECT_EQ(now.Desc.trimmed(), points[i].Desc.trimmed()) << "point " << i + 1;
                EXPECT_NEAR(now.X, points[i].X, 40.0) << "point " << i + 1;
                EXPECT_NEAR(now.Y, points[i].Y, 40.0) << "point " << i + 1;
            }
            break;
        }
        case Operation::GerberRead: {
            const std::string plot = std::string(KTV_FIXTURES_DIR) + "/gerber/board_274d_inch.pho";
            bool read = false;
            const DialogOperator<GerberForm> op([&](GerberForm& form) {
                operateTheMainWindow();
                showAgain(form);
                form.findChild<QLineEdit*>(QStringLiteral("txtGerberFilename"))
                    ->setText(QString::fromStdString(plot));
                test::clickButton(form, "cmdReadGerber");
                test::clickButton(form, "cmdSaveToData");
                read = gBoardModel.PadTable.count() == 3;
                test::clickButton(form, "cmdClose");
            });
            auto* item = window_->findChild<QAction*>(QStringLiteral("mnuMDI_GerberPlotData"));
            ASSERT_NE(item, nullptr);
            item->trigger();
            ASSERT_TRUE(op.seen());
            EXPECT_TRUE(read) << "the form's Read and Save to Data";
            EXPECT_EQ(gBoardModel.JobPath, plot);
            break;
        }
        case Operation::ClientsAlign: {
            align();
            enterExternalMode();
            messages_.clear();
            int saved = 0;
            const DialogOperator<AlignmentDialog> op([&](AlignmentDialog& dialog) {
                operateTheMainWindow();
                showAgain(dialog);
                // Save takes each point where the dialog put the camera.
                for (int point = 1; point <= 3 && dialog.isVisible(); ++point) {
                    ASSERT_EQ(dialog.alignment().currentPoint(), point);
                    dialog.alignment().setDescription("Point " + std::to_string(point));
                    QTest::mouseClick(dialog.jogPanel()->saveButton(), Qt::LeftButton);
                    ++saved;
                }
                if (dialog.isVisible())
                    dialog.reject();
            });
            const QDBusMessage reply = client_.call(QStringLiteral("Align"));
            ASSERT_TRUE(op.seen());
            EXPECT_EQ(saved, 3);
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << test::errorOf(reply);
            EXPECT_EQ(gBoardNotAligned, 0);
            // Back out of the external instruments mode, which holds the board view's commands.
            ok(QStringLiteral("EnableDisableExternalInstruments"));
            ASSERT_EQ(gExternalInstrumentsMode, 0);
            break;
        }
        }
        expectTheMainWindowWorks();
    }

    const Row kRows[] = {
        { Operation::ToolbarAutoAlign, ShownAgain::MinimisedAndRestored },
        { Operation::ToolbarAutoAlign, ShownAgain::ByAnotherWindowsHandler },
        { Operation::ToolbarAutoAlign, ShownAgain::MinimisedAndRestoredInAMove },
        { Operation::GerberRead, ShownAgain::MinimisedAndRestored },
        { Operation::GerberRead, ShownAgain::ByAnotherWindowsHandler },
        { Operation::ClientsAlign, ShownAgain::MinimisedAndRestored },
        { Operation::ClientsAlign, ShownAgain::ByAnotherWindowsHandler },
    };

    std::string rowName(const ::testing::TestParamInfo<Row>& info)
    {
        const char* operation[] = { "ToolbarAutoAlign", "GerberRead", "ClientsAlign" };
        const char* way[] = { "MinimisedAndRestored", "ShownAgainByAnotherWindow",
            "MinimisedAndRestoredInAMove" };
        return std::string(operation[int(info.param.operation)]) + way[int(info.param.way)];
    }

    INSTANTIATE_TEST_SUITE_P(Operations, OwnWindows, ::testing::ValuesIn(kRows), rowName);

} // namespace
} // namespace ktv
