// The program's message pump for the motion library's waits: what it lets through.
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

namespace ktv
{
namespace
{

    // Counts what reaches it.
    class EventCounter : public QWidget
    {
    public:
        int keys = 0, clicks = 0, others = 0;

    protected:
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
            default:
                return QWidget::event(e);
            }
        }
    };

    TEST(MotionMessagePump, WaitingDropsKeysAndClicksButRunsTheRest)
    {
        EventCounter target;
        // Devices of the test's own, so that no default device outlives the application.
        const QInputDevice keyboard(
            QStringLiteral("keyboard"), 1, QInputDevice::DeviceType::Keyboard);
        const QPointingDevice mouse(QStringLiteral("mouse"), 2, QInputDevice::DeviceType::Mouse,
            QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3);
        auto post = [&] {
            QCoreApplication::postEvent(&target,
                new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, 0, 0, 0,
                    QStringLiteral(" "), false, 1, &keyboard));
            QCoreApplication::postEvent(&target,
                new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, &mouse));
            QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        };
        post();
        motionMessagePump(0);
        EXPECT_EQ(target.others, 1);
        EXPECT_EQ(target.keys, 0);
        EXPECT_EQ(target.clicks, 0);
        QCoreApplication::processEvents(); // dropped, not kept for later
        EXPECT_EQ(target.keys, 0);
        EXPECT_EQ(target.clicks, 0);

        // Mode 1 dispatches nothing; outside the wait everything arrives.
        post();
        motionMessagePump(1);
        EXPECT_EQ(target.others, 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(target.others, 2);
        EXPECT_EQ(target.keys, 1);
        EXPECT_EQ(target.clicks, 1);
    }

} // namespace
} // namespace ktv
