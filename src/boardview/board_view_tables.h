// The board view's command surface as data: its four toolbars with their keys, tooltips and the
// commands they run, and the main-window menu items that each editing mode enables.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "boardview/board_view_keys.h"
#include "platform/command_row.h"
#include "platform/toolbar_images.h"

namespace ktv
{

struct BoardViewButton {
    int group; // runs of buttons between separators, counted from 1
    CommandRow command;
    std::int16_t direction = -1; // argument of the offset of selected test points, -1 none
};

struct BoardViewToolbar {
    std::string_view name; // object name
    std::string_view imageList;
    std::vector<BoardViewButton> buttons;
};

inline constexpr std::string_view kMainBoardToolbar = "tlbMain";
inline constexpr std::string_view kManualProgramToolbar = "tlbManualProgramMode";
inline constexpr std::string_view kKeepOutToolbar = "tlbKeepOutMode";
inline constexpr std::string_view kTestPointToolbar = "tlbTestPointMode";

// tlbMain, tlbManualProgramMode, tlbKeepOutMode, tlbTestPointMode.
const std::vector<BoardViewToolbar>& boardViewToolbars();
const BoardViewToolbar* boardViewToolbar(std::string_view name);
// The first button of the toolbar whose key equals `key` exactly; nothing for any other key.
const BoardViewButton* toolbarDispatch(std::string_view toolbar, std::string_view key);

// The pictures of one of the image lists (ilsToolBar, ilsManualProgramMode, ilsKeepOutMode,
// ilsTestPointMode), one per key of its toolbar.
ImageList boardViewImages(std::string_view imageList);

// Main-window menu items of the editing modes: all disabled on every mode change, then those of
// the new mode enabled.
const std::vector<std::string_view>& manualProgramMenuItems(); // nine
const std::vector<std::string_view>& testPointMenuItems(); // eight
const std::vector<std::string_view>& keepOutMenuItems(); // five

// The main-toolbar buttons of the three modes (mode 1, 2, 3) and their toolbars.
struct ModeControls {
    std::int16_t mode;
    std::string_view button;
    std::string_view toolbar;
};
inline constexpr std::array<ModeControls, 3> kModeControls = { {
    { 1, keys::BV_ManualProgram_Mode, kManualProgramToolbar },
    { 2, keys::BV_KeepOut_Mode, kKeepOutToolbar },
    { 3, keys::BV_TestPoint_Mode, kTestPointToolbar },
} };

} // namespace ktv
