// The program's message pump for the motion library's waits: what it lets through.
#include "platform/command_guard.h"
#include "platform/command_registry.h"
#include "prober/jog_panel_widget.h"
#include "prober/prober_window.h"
#include "qt_test_environment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ktv
{
namespace
{

    // Counts what reaches it.
    class EventCounter : public QWidget
    {
    public:
        // Each counter counts one of the four event kinds the tests post.
        int keys = 0, clicks = 0, others = 0, paints = 0;

    protected:
        // The four counted kinds are taken here by returning true; any other event goes on to
        // QWidget.
        bool event(QEvent* e) override
        {
            switch (e->type()) {
            case QEvent::KeyPress:
                ++keys;
                return true;
            case QEvent::MouseButtonPress:
                ++clicks;
                return true;
            case QEvent::User:
                ++others;
                return true;
            case QEvent::UpdateRequest:
                ++paints;
                return true;
            default:
                return QWidget::event(e);
            }
        }
    };

    TEST(MotionMessagePump, ModeZeroDropsKeysOnlyAndModeOneLetsOnlyPaintsThrough)
    {
        EventCounter target;
        // Devices of the test's own, so that no default device outlives the application.
        const QInputDevice keyboard(
            QStringLiteral("keyboard"), 1, QInputDevice::DeviceType::Keyboard);
        const QPointingDevice mouse(QStringLiteral("mouse"), 2, QInputDevice::DeviceType::Mouse,
            QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3);
        // Posts one event of each kind, so after a second round each count can be compared with
        // the first.
        auto post = [&] {
            QCoreApplication::postEvent(&target,
                new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, 0, 0, 0,
                    QStringLiteral(" "), false, 1, &keyboard));
            QCoreApplication::postEvent(&target,
                new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, &mouse));
            QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
            QCoreApplication::postEvent(&target, new QEvent(QEvent::UpdateRequest));
        };
        post();
        motionMessagePump(0);
        EXPECT_EQ(target.others, 1);
        EXPECT_EQ(target.clicks, 1);
        EXPECT_EQ(target.paints, 1);
        EXPECT_EQ(target.keys, 0);
        // Running the queue again delivers no key, so the pump threw the key press away instead of
        // leaving it queued.
        QCoreApplication::processEvents(); // dropped, not kept for later
        EXPECT_EQ(target.keys, 0);

        post();
        // In mode 1 only the paint request arrives: the paint count goes from 1 to 2 and the
        // others stay at 1.
        motionMessagePump(1);
        EXPECT_EQ(target.paints, 2);
        EXPECT_EQ(target.others, 1);
        EXPECT_EQ(target.clicks, 1);
        EXPECT_EQ(target.keys, 0);
        // The counts stay put after the queue runs again, so mode 1 also throws away the events it
        // does not deliver.
        QCoreApplication::processEvents();
        EXPECT_EQ(target.others, 1);
        EXPECT_EQ(target.clicks, 1);
        EXPECT_EQ(target.keys, 0);
    }

    TEST(MotionMessagePump, HeldJogKeysFollowTheKeysItHoldsBack)
    {
        const QInputDevice keyboard(
            QStringLiteral("keyboard"), 1, QInputDevice::DeviceType::Keyboard);
        // In both modes a Ctrl+Left press sets the held left key and its release clears it, while
        // the widget receives no key event.
        for (const std::int32_t mode : { 0, 1 }) {
            EventCounter target;
            const HeldJogKeys held;
            auto left = [&](QEvent::Type type) {
                QCoreApplication::postEvent(&target,
                    new QKeyEvent(type, Qt::Key_Left, Qt::ControlModifier, 0, 0, 0, QString(),
                        false, 1, &keyboard));
                // Each event goes through the pump at once, so the held state is checked after
                // every single event.
                motionMessagePump(mode);
            };
            left(QEvent::KeyPress);
            EXPECT_TRUE(held.keys().left) << "mode " << mode;
            left(QEvent::KeyRelease);
            EXPECT_FALSE(held.keys().left) << "mode " << mode;
            EXPECT_EQ(target.keys, 0) << "mode " << mode;
        }
    }

    TEST(MotionMessagePump, WhatItDispatchesRunsOnlyStopRequests)
    {
        CommandRegistry registry;
        std::vector<std::string> ran;
        registry.add("Home", [&] { ran.emplace_back("Home"); });
        registry.addStop("Stop", [&] { ran.emplace_back("Stop"); });
        EXPECT_TRUE(registry.isStop("Stop"));
        EXPECT_FALSE(registry.isStop("Home"));
        QObject target;
        // The handler stands for work dispatched during a wait: Home and the guarded button are
        // refused, while Stop, the stop request and the state-showing handler run.
        QObject::connect(&target, &QObject::objectNameChanged, [&] {
            EXPECT_TRUE(motionWaitActive());
            EXPECT_FALSE(registry.canRun("Home"));
            EXPECT_FALSE(registry.run("Home"));
            EXPECT_TRUE(registry.run("Stop"));
            EXPECT_FALSE(runGuarded([&] { ran.emplace_back("button"); }));
            EXPECT_TRUE(runStopRequest([&] { ran.emplace_back("stop button"); }));
            // A handler that only shows state (the traffic light's tick) runs as well.
            EXPECT_TRUE(runGuarded([&] { ran.emplace_back("lamps shown"); }, NestedError::Report,
                RunKind::ShowsState));
        });
        // Queued, so the name change and its checks run only when motionMessagePump processes the
        // queue, while the wait is active.
        QMetaObject::invokeMethod(
            &target, [&] { target.setObjectName(QStringLiteral("x")); }, Qt::QueuedConnection);
        motionMessagePump(0);
        EXPECT_FALSE(motionWaitActive());
        // Only the three allowed handlers ran, in this order; once the pump returns, Home runs
        // again.
        EXPECT_EQ(ran, (std::vector<std::string> { "Stop", "stop button", "lamps shown" }));
        EXPECT_TRUE(registry.run("Home"));
        EXPECT_EQ(ran.back(), "Home");
    }

} // namespace
} // namespace ktv
