// Every command key the program's tables name is registered by the assembled program, or marked
// planned while no module builds it; a planned key that is registered has been built and loses
// its mark.  A misspelt key therefore fails here instead of passing for a command not built yet.
#include "app/command_tables.h"
#include "app/main_window.h"
#include "app/station_commands.h"
#include "app/toolbar_pictures.h"
#include "boardview/board_view_input.h"
#include "boardview/board_view_tables.h"
#include "boardview/board_view_window.h"
#include "database/board_model.h"
#include "platform/compat/operator_messages.h"
#include "qt_test_environment.h"
#include "signature/view/signature_view_window.h"
#include "testlist/test_list_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ktv
{
namespace
{

    struct NamedKey {
        std::string key;
        bool planned;
        std::string where; // the control that names it
    };

    std::vector<NamedKey> keysOfTheTables()
    {
        std::vector<NamedKey> out;
        const auto fromMenus = [&](const MenuNode& node) {
            if (!node.key.empty())
                out.push_back({ std::string(node.key), node.planned, std::string(node.name) });
            if (!node.thenKey.empty())
                out.push_back(
                    { std::string(node.thenKey), node.thenPlanned, std::string(node.name) });
        };
        forEachMenuNode(menuBarTable(), fromMenus);
        forEachMenuNode(popupMenuTable(), fromMenus);
        for (const CommandRow* row : mainToolbarCommands())
            out.push_back({ std::string(row->runs), row->planned, std::string(row->key) });
        for (const BoardViewToolbar& toolbar : boardViewToolbars()) {
            for (const BoardViewButton& button : toolbar.buttons) {
                // Offset buttons call their procedure with their direction, not by key.
                if (button.direction < 0)
                    out.push_back({ std::string(button.command.runs), button.command.planned,
                        std::string(button.command.key) });
            }
        }
        for (const KeyBinding& row : boardViewKeyTable())
            out.push_back({ std::string(row.runs), row.planned,
                "board view key " + std::to_string(row.keyCode) });
        return out;
    }

    TEST(CommandKeys, EveryKeyOfTheTablesIsRegisteredOrPlanned)
    {
        ScopedRecordingMessages messages;
        gBoardModel.reset();
        CommandRegistry registry;
        MainWindow window(registry);
        registerStationCommands(window, registry);
        window.addChildView(new BoardView(registry));
        window.addChildView(new SignatureViewWindow(registry));
        window.addChildView(new TestListWindow(registry));

        const std::vector<NamedKey> keys = keysOfTheTables();
        EXPECT_GT(keys.size(), 250u);
        int built = 0;
        std::vector<std::string> planned;
        for (const NamedKey& k : keys) {
            if (k.planned) {
                planned.push_back(k.key + " (" + k.where + ")");
                EXPECT_FALSE(registry.contains(k.key))
                    << k.key << " (" << k.where << ") is built: remove its planned mark";
            } else {
                ++built;
                EXPECT_TRUE(registry.contains(k.key))
                    << k.key << " (" << k.where << ") is neither registered nor planned";
            }
        }
        EXPECT_GT(built, 80);
        EXPECT_EQ(planned, std::vector<std::string> {}) << "every command of the tables is built";
    }

    // Something is drawn: a picture missing from the resources leaves the pixmap clear.
    bool drawn(const QPixmap& picture)
    {
        const QImage image = picture.toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    return true;
        return false;
    }

    TEST(CommandKeys, EveryToolbarRowHasItsPicture)
    {
        mainToolbarImages(); // brings in the resources
        boardViewImages("ilsToolBar");
        for (const CommandRow* row : mainToolbarCommands())
            EXPECT_TRUE(drawn(toolbarPicture(row->picture))) << row->key;
        for (const BoardViewToolbar& toolbar : boardViewToolbars())
            for (const BoardViewButton& button : toolbar.buttons)
                EXPECT_TRUE(drawn(toolbarPicture(button.command.picture))) << button.command.key;
        EXPECT_FALSE(drawn(toolbarPicture(":/toolbar/no_such_picture.svg")));
        const ImageList images = mainToolbarImages();
        EXPECT_EQ(images.count(), static_cast<int>(mainToolbarCommands().size()));
        EXPECT_TRUE(images.indexOf(QStringLiteral("MDI_Camera_Off")).has_value());
    }

} // namespace
} // namespace ktv
