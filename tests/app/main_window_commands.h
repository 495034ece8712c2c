// Test fixture: the program's main window with the station's commands and a board view, over an
// empty board, with the operator's messages and file dialogs recorded and a station folder of the
// test's own.
#pragma once

#include "app/main_window.h"
#include "app/station_commands.h"
#include "boardview/board_view_window.h"
#include "database/board_model.h"
#include "platform/command_registry.h"
#include "platform/compat/operator_messages.h"
#include "platform/file_dialogs.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace ktv::test
{

class MainWindowCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gBoardModel.reset();
        registerStationCommands(window, registry);
        view = new BoardView(registry);
        window.addChildView(view);
    }
    void TearDown() override { gBoardModel.reset(); }

    TempStationFolder station;
    ScopedRecordingMessages messages;
    ScopedRecordingFileDialogs dialogs;
    CommandRegistry registry;
    MainWindow window { registry };
    BoardView* view = nullptr;
};

} // namespace ktv::test
