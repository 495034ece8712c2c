// Which menus of the main window may be used: the menu matrix driven by the activated view and by
// the test run, kept as data so that it is checked without a window.
#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace ktv
{

// The twelve top-level menus of the menu bar, left to right (object names).
inline constexpr std::array<std::string_view, 12> kTopMenus = { "mnuMDI_File", "mnuMDI_Prober",
    "mnuBV_DisplayInfo", "mnuBV_EnhanceData", "mnuBV_ManualProgramming", "mnuBV_KeepOutAreas",
    "mnuBV_TestPoints", "mnuBV_StepandRepeat", "mnuTL_TestList", "mnuMDI_Configure",
    "mnuMDI_Window", "mnuMDI_Help" };

// The five menu entries that the matrix sets besides the top-level menus.
inline constexpr std::array<std::string_view, 5> kMatrixEntries
    = { "mnuMDI_PrintSignatures", "mnuMDI_PrintReport", "mnuBV_Set_1stAlignmentPoint",
          "mnuBV_Set_2ndAlignmentPoint", "mnuBV_Clear_AlignmentPoints" };

enum class ToolbarChange { None, DisableAll, EnableAll };

struct MenuSetting {
    std::string_view item; // object name of a top-level menu or an entry
    bool enabled;
};

// What MDI_MenuSwitchHandler does for a name: the top-level menus are first all disabled, then
// `settings` applies in order; an unknown name leaves every top-level menu disabled and the
// entries as they were.
struct MenuSwitchPlan {
    bool known = false;
    std::vector<MenuSetting> settings;
    ToolbarChange toolbar = ToolbarChange::None;
};

MenuSwitchPlan planMenuSwitch(std::string_view name);

} // namespace ktv
