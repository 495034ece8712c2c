// The prober options dialog and the prober commands of the main window's registry.
#include "prober/fake_motion.h"
#include "qt_test_environment.h"

#include "database/process_state.h"
#include "prober/prober_options_dialog.h"
#include "prober/prober_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <gtest/gtest.h>

#include <algorithm>

namespace ktv
{
namespace
{

    using test::FakeMotion;
    using Calls = std::vector<std::string>;

    TEST(ProberOptions, ClosingStoresTheChoiceAndSwitchesTheOperateLamp)
    {
        test::FakeMotionScope motion;
        // The first pass starts with no tracking stored, so the dialog opens with no tracking
        // checked.
        gProberNoTracking = -1;
        gProberTrackCursor = 0;
        // The first pass closes with the Close button after choosing tracking; the second opens
        // from that stored choice and closes by rejecting after choosing no tracking. Both ways
        // store the choice.
        for (const bool byCloseBox : { false, true }) {
            ProberOptionsDialog dialog;
            EXPECT_EQ(dialog.windowTitle(), "Prober Options");
            auto* none = dialog.findChild<QRadioButton*>("optNoTracking");
            auto* track = dialog.findChild<QRadioButton*>("optTrackCursorPosition");
            auto* close = dialog.findChild<QPushButton*>("cmdClose");
            ASSERT_TRUE(none && track && close);
            EXPECT_EQ(track->isChecked(), byCloseBox);
            EXPECT_EQ(none->isChecked(), !byCloseBox);
            // Cleared so only the calls made by closing are compared.
            FakeMotion::calls.clear();
            if (byCloseBox) {
                none->setChecked(true);
                dialog.reject();
                EXPECT_EQ(gProberNoTracking, -1);
                EXPECT_EQ(gProberTrackCursor, 0);
                // Rejecting stores no tracking and sends ProberShowTesting(0).
                EXPECT_EQ(FakeMotion::calls, Calls { "ProberShowTesting(0)" });
            } else {
                track->setChecked(true);
                close->click();
                EXPECT_EQ(gProberNoTracking, 0);
                EXPECT_EQ(gProberTrackCursor, -1);
                // The Close button stores tracking and sends ProberShowTesting(1).
                EXPECT_EQ(FakeMotion::calls, Calls { "ProberShowTesting(1)" });
            }
        }
    }

    TEST(ProberOptions, OpensLargeEnoughForItsTitleAndControls)
    {
        test::FakeMotionScope motion;
        ProberOptionsDialog dialog;
        dialog.show();
        const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
        // The title with the window icon and three title-bar buttons beside it.
        const int bar = std::max(
            dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog), 16);
        EXPECT_GE(dialog.width(), title.horizontalAdvance(dialog.windowTitle()) + 4 * bar);
        EXPECT_GE(dialog.width(), dialog.layout()->minimumSize().width());
        EXPECT_GE(dialog.height(), dialog.layout()->minimumSize().height());
        // No button may be narrower than its minimum size hint.
        for (auto* button : dialog.findChildren<QAbstractButton*>())
            EXPECT_GE(button->width(), button->minimumSizeHint().width())
                << button->objectName().toStdString();
        dialog.reject();
    }

    TEST(ProberCommands, RegisteredUnderTheirKeys)
    {
        test::FakeMotionScope motion;
        CommandRegistry registry;
        // The window getter returns nullptr, so these commands are run with no window.
        registerProberCommands(registry, [] { return nullptr; });
        EXPECT_TRUE(registry.run("MDI_Prober_Home"));
        EXPECT_TRUE(registry.run("MDI_ToggleLaserPointer"));
        // Homing is wrapped between ProberShowTesting(1) and ProberShowTesting(0); toggling the
        // laser pointer from the start sends ProberSetLaserPointer(1).
        EXPECT_EQ(FakeMotion::calls,
            (Calls { "ProberShowTesting(1)", "ProberHome", "ProberShowTesting(0)",
                "ProberSetLaserPointer(1)" }));
        // The fast-home and options commands are only checked as registered, not run.
        EXPECT_TRUE(registry.contains("MDI_Prober_FastHome"));
        EXPECT_TRUE(registry.contains("MDI_Prober_Options"));
    }

    TEST(ProberCommands, BoardResetClearsTheMappingAndUpdatesTheLamp)
    {
        test::FakeMotionScope motion;
        ProberResetServices services;
        // Clearing the mapping and updating the lamp each make one motion call, in the order they
        // are called.
        services.clearFiducialOffsets();
        services.updateTestingLight();
        EXPECT_EQ(
            FakeMotion::calls, (Calls { "ProberClearFiducialOffsets", "ProberShowTesting(0)" }));
    }

} // namespace
} // namespace ktv
