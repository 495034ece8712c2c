// The import items of the main window's File menu that bring a board with more than pads: "Open
// Morlix Database" with its test points and alignment points, through the menu action, with the
// file dialog scripted.
#include "cadimport/neutral/morlix_database.h"
#include "main_window_commands.h"
#include "platform/menu_mnemonics.h"
#include "qt_test_environment.h"

#include <QAction>
#include <QComboBox>

#include <gtest/gtest.h>

#include <string>

namespace ktv
{
namespace
{

    using CadImportCommands = test::MainWindowCommands;

    TEST_F(CadImportCommands, OpenMorlixDatabaseReplacesTheBoardItsTestPointsAndAlignment)
    {
        TestPointRecord old;
        old.NetNumber = 9;
        gTestPointTable.append(old);
        QAction* item = window.findChild<QAction*>(QStringLiteral("mnuMDI_OpenMorlixDatabase"));
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isEnabled());
        EXPECT_EQ(withoutMnemonic(item->text()), QStringLiteral("Open Morlix Database"));
        const std::string path = std::string(KTV_FIXTURES_DIR) + "/morlix/board.mxd";
        dialogs.answer(path);
        item->trigger();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].options.title, "Open Morlix Database");
        EXPECT_EQ(dialogs.shown()[0].options.fileName, "MorlixSamplePCB-TP.mxd");
        EXPECT_TRUE(messages.shown().empty());
        EXPECT_EQ(gPadTable.count(), 4);
        EXPECT_EQ(gTracks.count(), 2);
        ASSERT_EQ(gTestPointTable.count(), 3);
        EXPECT_EQ(gTestPointTable[2].Component, FixedText<20>("J1"));
        EXPECT_EQ(gProberAlignment1X, 1000.5);
        EXPECT_EQ(gJobPath, path);
        // The board view shows the new board: its layers and the job in the caption.
        auto* layers = view->findChild<QComboBox*>(QStringLiteral("cboLayer"));
        ASSERT_TRUE(layers);
        ASSERT_EQ(layers->count(), 2);
        EXPECT_EQ(layers->itemText(1), QStringLiteral("2"));
        EXPECT_TRUE(window.windowTitle().endsWith(
            QStringLiteral("[%1]").arg(QString::fromStdString(path))));
    }

    TEST_F(CadImportCommands, RefusedMorlixDatabaseKeepsTheBoardAndSaysWhy)
    {
        TestPointRecord old;
        old.NetNumber = 9;
        gTestPointTable.append(old);
        gJobPath = "/jobs/before.ktv";
        dialogs.answer(std::string(KTV_FIXTURES_DIR) + "/cadence/pads.ipc");
        ASSERT_TRUE(registry.run("MDI_Open_MorlixDatabase"));
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts()[0].rfind(std::string(kMorlixFailureText) + "\n", 0), 0u);
        EXPECT_EQ(gTestPointTable.count(), 1);
        EXPECT_EQ(gJobPath, "/jobs/before.ktv");
    }

} // namespace
} // namespace ktv
