/*
 * Turns a view name or test-mode name into the menu settings and the toolbar change that the menu
 * switch applies, by reading one column of a fixed matrix. columnOf picks the column, and
 * planMenuSwitch walks the rows in order and skips the cells holding -1, so the plan can be
 * checked without a window.
 */
#include "app/menu_state.h"

#include <optional>

namespace ktv
{

namespace
{

    // Columns of the matrix.
    enum Column { Board, TestList, SignatureOrCamera, TestMode, NonTestMode, ColumnCount };

    // -1: not changed by this column.
    struct MatrixRow {
        std::string_view item;
        std::array<int, ColumnCount> state;
    };

    // There are seventeen rows: the twelve top-level menus of kTopMenus and the five entries of
    // kMatrixEntries, each with one cell per column.
    constexpr std::array<MatrixRow, 17> kMatrix = { {
        { "mnuMDI_File", { 1, 1, 1, 0, 1 } },
        { "mnuMDI_PrintSignatures", { 0, 1, 0, -1, -1 } },
        { "mnuMDI_PrintReport", { 0, 1, 0, -1, -1 } },
        { "mnuMDI_Prober", { 1, 1, 1, 0, 1 } },
        { "mnuBV_Set_1stAlignmentPoint", { 1, 0, 1, -1, -1 } },
        { "mnuBV_Set_2ndAlignmentPoint", { 1, 0, 1, -1, -1 } },
        { "mnuBV_Clear_AlignmentPoints", { 1, 0, 1, -1, -1 } },
        { "mnuBV_DisplayInfo", { 1, 0, 0, 0, 1 } },
        { "mnuBV_EnhanceData", { 1, 0, 0, 0, 1 } },
        { "mnuBV_ManualProgramming", { 1, 0, 0, 0, 1 } },
        { "mnuBV_KeepOutAreas", { 1, 0, 0, 0, 1 } },
        { "mnuBV_TestPoints", { 1, 0, 0, 0, 1 } },
        { "mnuBV_StepandRepeat", { 1, 0, 0, 0, 1 } },
        { "mnuTL_TestList", { 0, 1, 1, 0, 1 } },
        { "mnuMDI_Configure", { 1, 1, 1, 0, 1 } },
        { "mnuMDI_Window", { 1, 1, 1, 0, 1 } },
        { "mnuMDI_Help", { 1, 1, 1, 0, 1 } },
    } };

    std::optional<Column> columnOf(std::string_view name)
    {
        if (name == "frmBRMain")
            return Board;
        if (name == "frmBRTestList")
            return TestList;
        // Both views share one column, so activating either of them sets the same menus.
        if (name == "frmKTV_SignatureView" || name == "frmKTV_CameraView")
            return SignatureOrCamera;
        if (name == "Test_Mode")
            return TestMode;
        if (name == "NonTest_Mode")
            return NonTestMode;
        return std::nullopt;
    }

} // namespace

MenuSwitchPlan planMenuSwitch(std::string_view name)
{
    MenuSwitchPlan plan;
    const auto column = columnOf(name);
    // An unknown name returns known false, no settings and no toolbar change.
    if (!column)
        return plan;
    plan.known = true;
    // For example, Test_Mode: the five entries hold -1 in that column and are skipped, which
    // leaves twelve settings that disable every top-level menu, plus DisableAll for the toolbar.
    // NonTest_Mode gives the same twelve menus enabled, with EnableAll.
    for (const auto& row : kMatrix) {
        const int state = row.state[*column];
        if (state >= 0)
            plan.settings.push_back(MenuSetting { row.item, state == 1 });
    }
    if (*column == TestMode)
        plan.toolbar = ToolbarChange::DisableAll;
    else if (*column == NonTestMode)
        plan.toolbar = ToolbarChange::EnableAll;
    return plan;
}

} // namespace ktv
