// The prober options dialog and the prober commands of the main window's registry.
#include "prober/fake_motion.h"
#include "prober/test_app.h"

#include "database/process_state.h"
#include "prober/prober_options_dialog.h"
#include "prober/prober_window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace ktv
{
namespace
{

    using test::FakeMotion;
    using Calls = std::vector<std::string>;

    TEST(ProberOptions, ClosingStoresTheChoiceAndSwitchesTheOperateLamp)
    {
        test::testApp();
        test::FakeMotionScope motion;
        gProberNoTracking = -1;
        gProberTrackCursor = 0;
        for (const bool byCloseBox : { false, true }) {
            ProberOptionsDialog dialog;
            EXPECT_EQ(dialog.windowTitle(), "Prober Options");
            auto* none = dialog.findChild<QRadioButton*>("optNoTracking");
            auto* track = dialog.findChild<QRadioButton*>("optTrackCursorPosition");
            auto* close = dialog.findChild<QPushButton*>("cmdClose");
            ASSERT_TRUE(none && track && close);
            EXPECT_EQ(track->isChecked(), byCloseBox);
            EXPECT_EQ(none->isChecked(), !byCloseBox);
            FakeMotion::calls.clear();
            if (byCloseBox) {
                none->setChecked(true);
                dialog.reject();
                EXPECT_EQ(gProberNoTracking, -1);
                EXPECT_EQ(gProberTrackCursor, 0);
                EXPECT_EQ(FakeMotion::calls, Calls { "ProberShowTesting(0)" });
            } else {
                track->setChecked(true);
                close->click();
                EXPECT_EQ(gProberNoTracking, 0);
                EXPECT_EQ(gProberTrackCursor, -1);
                EXPECT_EQ(FakeMotion::calls, Calls { "ProberShowTesting(1)" });
            }
        }
    }

    // Counts what reaches it.
    class EventCounter : public QWidget
    {
    public:
        int keys = 0, clicks = 0, others = 0;

    protected:
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress)
                ++keys;
            else if (e->type() == QEvent::MouseButtonPress)
                ++clicks;
            else if (e->type() == QEvent::User)
                ++others;
            return QWidget::event(e);
        }
    };

    TEST(MotionMessagePump, WaitingDropsKeysAndClicksButRunsTheRest)
    {
        test::testApp();
        EventCounter target;
        auto post = [&target] {
            QCoreApplication::postEvent(
                &target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
            QCoreApplication::postEvent(&target,
                new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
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

    TEST(ProberCommands, RegisteredUnderTheirKeys)
    {
        test::testApp();
        test::FakeMotionScope motion;
        CommandRegistry registry;
        registerProberCommands(registry, [] { return nullptr; });
        EXPECT_TRUE(registry.run("MDI_Prober_Home"));
        EXPECT_TRUE(registry.run("MDI_ToggleLaserPointer"));
        EXPECT_EQ(FakeMotion::calls,
            (Calls { "ProberShowTesting(1)", "ProberHome", "ProberShowTesting(0)",
                "ProberSetLaserPointer(1)" }));
        EXPECT_TRUE(registry.contains("MDI_Prober_FastHome"));
        EXPECT_TRUE(registry.contains("MDI_Prober_Options"));
    }

    TEST(ProberCommands, BoardResetClearsTheMappingAndUpdatesTheLamp)
    {
        test::FakeMotionScope motion;
        ProberResetServices services;
        services.clearFiducialOffsets();
        services.updateTestingLight();
        EXPECT_EQ(
            FakeMotion::calls, (Calls { "ProberClearFiducialOffsets", "ProberShowTesting(0)" }));
    }

} // namespace
} // namespace ktv
