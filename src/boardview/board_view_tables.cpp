/*
 * Builds, as static data, the board view's four toolbars (main, manual programming, keep-out and
 * test point) and the item names of its three mode menus. Each toolbar pairs a name with an
 * image-list name and an ordered list of buttons. Each button holds a leading number and a command
 * row (key, tooltip, command key to run, resource picture); four buttons also hold a direction.
 * The table is built on the first call and then only read: boardViewToolbar and toolbarDispatch
 * look things up by toolbar name and button key and return pointers into it. boardViewImages loads
 * the pictures' resource and gathers the command rows of the bars that carry a given image-list
 * name.
 */
#include "boardview/board_view_tables.h"

#include "boardview/board_view_keys.h"
#include "testpoints/test_point_keys.h"

// The pictures are resources of this static library: they join the program when first used.
static void initBoardViewPictures()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this free static function
    // sits outside ktv. It registers the compiled board_view_toolbars resource so that the
    // ":/boardview/..." picture paths below can be opened.
    Q_INIT_RESOURCE(board_view_toolbars);
}

namespace ktv
{

namespace
{

    // Each bar is filled by value here. Within a bar, buttons are listed in the order
    // boardViewImages hands their rows on to imageListOf, so moving a button here also moves its
    // row in that list.
    std::vector<BoardViewToolbar> buildToolbars()
    {
        using B = BoardViewButton;
        // Buttons with the same leading number sit next to each other: 1 the alignment points, 2
        // zoom, extents, pan and Mirror All, 3 the two queries, 4 the fault highlights, 5 the
        // three modes and 6 the slow probe move. The bracketed keys in the tooltips name rows of
        // boardViewKeyTable in board_view_input.cpp. Examples are [+] for keypad + and the =/+
        // key, and [Space] for Mirror All. A key changed there must also be changed here.
        BoardViewToolbar main { kMainBoardToolbar, "ilsToolBar",
            {
                B { 1,
                    { .key = "BV_Set_1stAlignmentPoint",
                        .tooltip = "Set 1st Alignment Point",
                        .runs = keys::BV_Set_1stAlignmentPoint,
                        .picture = ":/boardview/BV_Set_1stAlignmentPoint.svg" } },
                B { 1,
                    { .key = "BV_Set_2ndAlignmentPoint",
                        .tooltip = "Set 2nd Alignment Point",
                        .runs = keys::BV_Set_2ndAlignmentPoint,
                        .picture = ":/boardview/BV_Set_2ndAlignmentPoint.svg" } },
                B { 1,
                    { .key = "BV_Set_3rdAlignmentPoint",
                        .tooltip = "Set 3nd Alignment Point",
                        .runs = keys::BV_Set_3rdAlignmentPoint,
                        .picture = ":/boardview/BV_Set_3rdAlignmentPoint.svg" } },
                B { 1,
                    { .key = "BV_Clear_AlignmentPoints",
                        .tooltip = "Clear Alignment Points",
                        .runs = keys::BV_Clear_AlignmentPoints,
                        .picture = ":/boardview/BV_Clear_AlignmentPoints.svg" } },
                B { 2,
                    { .key = "BV_Zoom_In",
                        .tooltip = "Zoom In - [+]",
                        .runs = keys::BV_Zoom_In,
                        .picture = ":/boardview/BV_Zoom_In.svg" } },
                B { 2,
                    { .key = "BV_Zoom_Out",
                        .tooltip = "Zoom Out - [-]",
                        .runs = keys::BV_Zoom_Out,
                        .picture = ":/boardview/BV_Zoom_Out.svg" } },
                B { 2,
                    { .key = "BV_Display_Extents",
                        .tooltip = "Display Extents - [Home]",
                        .runs = keys::BV_Display_Extents,
                        .picture = ":/boardview/BV_Display_Extents.svg" } },
                B { 2,
                    { .key = "BV_Pan_Left",
                        .tooltip = "Pan Left - [Left]",
                        .runs = keys::BV_Pan_Left,
                        .picture = ":/boardview/BV_Pan_Left.svg" } },
                B { 2,
                    { .key = "BV_Pan_Right",
                        .tooltip = "Pan Right - [Right]",
                        .runs = keys::BV_Pan_Right,
                        .picture = ":/boardview/BV_Pan_Right.svg" } },
                B { 2,
                    { .key = "BV_Pan_Up",
                        .tooltip = "Pan Up - [Up]",
                        .runs = keys::BV_Pan_Up,
                        .picture = ":/boardview/BV_Pan_Up.svg" } },
                B { 2,
                    { .key = "BV_Pan_Down",
                        .tooltip = "Pan Down - [Down]",
                        .runs = keys::BV_Pan_Down,
                        .picture = ":/boardview/BV_Pan_Down.svg" } },
                B { 2,
                    { .key = "BV_Mirror_All",
                        .tooltip = "Mirror All - [Space]",
                        .runs = keys::BV_Mirror_All,
                        .picture = ":/boardview/BV_Mirror_All.svg" } },
                B { 3,
                    { .key = "BV_Query_Pad",
                        .tooltip = "Query Pad - [P]",
                        .runs = keys::BV_Query_Pad,
                        .picture = ":/boardview/BV_Query_Pad.svg" } },
                B { 3,
                    { .key = "BV_Query_TestPoint",
                        .tooltip = "Query Test Point - [T]",
                        .runs = keys::BV_Query_TestPoint,
                        .picture = ":/boardview/BV_Query_TestPoint.svg" } },
                B { 4,
                    { .key = "BV_Highlight_FirstNet",
                        .tooltip = "Highlight Fault 1 - [1]",
                        .runs = keys::BV_Highlight_FirstNet,
                        .picture = ":/boardview/BV_Highlight_FirstNet.svg" } },
                B { 4,
                    { .key = "BV_Highlight_SecondNet",
                        .tooltip = "Highlight Fault 2 - [2]",
                        .runs = keys::BV_Highlight_SecondNet,
                        .picture = ":/boardview/BV_Highlight_SecondNet.svg" } },
                B { 4,
                    { .key = "BV_Highlight_Clear",
                        .tooltip = "Clear Highlighted Faults - [0]",
                        .runs = keys::BV_Highlight_Clear,
                        .picture = ":/boardview/BV_Highlight_Clear.svg" } },
                B { 4,
                    { .key = "BV_Highlight_Fault_Information",
                        .tooltip = "Fault Information",
                        .runs = keys::BV_Highlight_Fault_Information,
                        .picture = ":/boardview/BV_Highlight_Fault_Information.svg" } },
                B { 4,
                    { .key = "BV_HighlightAllLayers_Toggle",
                        .tooltip = "Toggle Fault Display - [X]",
                        .runs = keys::BV_HighlightAllLayers_Toggle,
                        .picture = ":/boardview/BV_HighlightAllLayers_Toggle.svg" } },
                B { 5,
                    { .key = "BV_ManualProgram_Mode",
                        .tooltip = "Manual Programming Mode",
                        .runs = keys::BV_ManualProgram_Mode,
                        .picture = ":/boardview/BV_ManualProgram_Mode.svg" } },
                B { 5,
                    { .key = "BV_KeepOut_Mode",
                        .tooltip = "Keep Out Mode",
                        .runs = keys::BV_KeepOut_Mode,
                        .picture = ":/boardview/BV_KeepOut_Mode.svg" } },
                B { 5,
                    { .key = "BV_TestPoint_Mode",
                        .tooltip = "Test Point Mode",
                        .runs = keys::BV_TestPoint_Mode,
                        .picture = ":/boardview/BV_TestPoint_Mode.svg" } },
                B { 6,
                    { .key = "BV_Slow_DownUp",
                        .tooltip = "Move probe slow Down and Up at current position",
                        .runs = keys::BV_Slow_DownUp,
                        .picture = ":/boardview/BV_Slow_DownUp.svg" } },
            } };
        // All five keep-out buttons share leading number 1. Their bracketed keys A, D, C and R are
        // bound only in keep-out mode, and the advanced-options button has no key at all.
        BoardViewToolbar keepOut { kKeepOutToolbar, "ilsKeepOutMode",
            {
                B { 1,
                    { .key = "BV_Add_KeepOut",
                        .tooltip = "Add Keep Out Point(s) - [A]",
                        .runs = keys::BV_Add_KeepOut,
                        .picture = ":/boardview/BV_Add_KeepOut.svg" } },
                B { 1,
                    { .key = "BV_Delete_KeepOut",
                        .tooltip = "Delete Keep Out Point(s) - [D]",
                        .runs = keys::BV_Delete_KeepOut,
                        .picture = ":/boardview/BV_Delete_KeepOut.svg" } },
                B { 1,
                    { .key = "BV_AddComponent_KeepOut",
                        .tooltip = "Add Keep Out Component - [C]",
                        .runs = keys::BV_AddComponent_KeepOut,
                        .picture = ":/boardview/BV_AddComponent_KeepOut.svg" } },
                B { 1,
                    { .key = "BV_RemoveComponent_KeepOut",
                        .tooltip = "Remove Keep Out Component - [R]",
                        .runs = keys::BV_RemoveComponent_KeepOut,
                        .picture = ":/boardview/BV_RemoveComponent_KeepOut.svg" } },
                B { 1,
                    { .key = "BV_Advanced_KeepOutOptions",
                        .tooltip = "Advanced Keep Out Options",
                        .runs = keys::BV_Advanced_KeepOutOptions,
                        .picture = ":/boardview/BV_Advanced_KeepOutOptions.svg" } },
            } };
        // The four selection-offset buttons all run BV_Offset_Selected_TestPoints. They differ
        // only by their key and their trailing direction, which the tooltips read as 0 left, 1
        // right, 2 up and 3 down. Because toolbarDispatch matches on the key and not on the
        // command, each click finds its own button and so its own direction. The other eight
        // buttons carry no direction.
        BoardViewToolbar testPoint { kTestPointToolbar, "ilsTestPointMode",
            {
                B { 1,
                    { .key = "BV_Allocate_TestPoints",
                        .tooltip = "Allocate Test Points",
                        .runs = keys::BV_Allocate_TestPoints,
                        .picture = ":/boardview/BV_Allocate_TestPoints.svg" } },
                B { 1,
                    { .key = "BV_Add_TestPoint",
                        .tooltip = "Add Test Point(s) - [A]",
                        .runs = keys::BV_Add_TestPoint,
                        .picture = ":/boardview/BV_Add_TestPoint.svg" } },
                B { 1,
                    { .key = "BV_Delete_TestPoint",
                        .tooltip = "Delete Test Point(s) - [D]",
                        .runs = keys::BV_Delete_TestPoint,
                        .picture = ":/boardview/BV_Delete_TestPoint.svg" } },
                B { 1,
                    { .key = "BV_RemoveComponent_TestPoint",
                        .tooltip = "Remove All Test Points from Nearest Component",
                        .runs = keys::BV_RemoveComponent_TestPoint,
                        .picture = ":/boardview/BV_RemoveComponent_TestPoint.svg" } },
                B { 2,
                    { .key = "BV_Jog_TestPoint",
                        .tooltip = "Jog Test Points Outward - [J]",
                        .runs = keys::BV_Jog_TestPoint,
                        .picture = ":/boardview/BV_Jog_TestPoint.svg" } },
                B { 2,
                    { .key = "BV_InJog_TestPoint",
                        .tooltip = "Jog Test Points Inward - [I]",
                        .runs = keys::BV_InJog_TestPoint,
                        .picture = ":/boardview/BV_InJog_TestPoint.svg" } },
                B { 3,
                    { .key = "BV_Offset_TestPoint",
                        .tooltip = "Offset Test Point - [O]",
                        .runs = keys::BV_Offset_TestPoint,
                        .picture = ":/boardview/BV_Offset_TestPoint.svg" } },
                B { 3,
                    { .key = "BV_OffsetLeft_Selected_TestPoint",
                        .tooltip = "Offset-Left Test Points In Selection",
                        .runs = keys::BV_Offset_Selected_TestPoints,
                        .picture = ":/boardview/BV_OffsetLeft_Selected_TestPoint.svg" },
                    0 },
                B { 3,
                    { .key = "BV_OffsetRight_Selected_TestPoint",
                        .tooltip = "Offset-Right Test Points In Selection",
                        .runs = keys::BV_Offset_Selected_TestPoints,
                        .picture = ":/boardview/BV_OffsetRight_Selected_TestPoint.svg" },
                    1 },
                B { 3,
                    { .key = "BV_OffsetUp_Selected_TestPoint",
                        .tooltip = "Offset-Up Test Points In Selection",
                        .runs = keys::BV_Offset_Selected_TestPoints,
                        .picture = ":/boardview/BV_OffsetUp_Selected_TestPoint.svg" },
                    2 },
                B { 3,
                    { .key = "BV_OffsetDown_Selected_TestPoint",
                        .tooltip = "Offset-Down Test Points In Selection",
                        .runs = keys::BV_Offset_Selected_TestPoints,
                        .picture = ":/boardview/BV_OffsetDown_Selected_TestPoint.svg" },
                    3 },
                B { 4,
                    { .key = "BV_UnJog_TestPoint",
                        .tooltip = "Undo/Restore Test Point Movements [U]",
                        .runs = keys::BV_UnJog_TestPoint,
                        .picture = ":/boardview/BV_UnJog_TestPoint.svg" } },
            } };
        // Unlike the other bars, these command keys are written as string literals; only
        // BV_Manual_Program_Delete_Component also has a constant in the keys header. The barcode
        // button's key and command differ (key BV_Manual_Program_Barcode, command
        // BV_Manual_Program_BarcodePoint), so it is found by the first and runs the second. The
        // last two buttons set no tooltip.
        BoardViewToolbar manual { kManualProgramToolbar, "ilsManualProgramMode",
            {
                B { 1,
                    { .key = "BV_Manual_Program_Align",
                        .tooltip = "Manual Programming Alignment Points",
                        .runs = "BV_Manual_Program_Align",
                        .picture = ":/boardview/BV_Manual_Program_Align.svg" } },
                B { 1,
                    { .key = "BV_Manual_Program_SP",
                        .tooltip = "Manual Programming Single Point",
                        .runs = "BV_Manual_Program_SP",
                        .picture = ":/boardview/BV_Manual_Program_SP.svg" } },
                B { 1,
                    { .key = "BV_Manual_Program_SIL",
                        .tooltip = "Manual Programming SIL",
                        .runs = "BV_Manual_Program_SIL",
                        .picture = ":/boardview/BV_Manual_Program_SIL.svg" } },
                B { 1,
                    { .key = "BV_Manual_Program_SOIC",
                        .tooltip = "Manual Programming SOIC",
                        .runs = "BV_Manual_Program_SOIC",
                        .picture = ":/boardview/BV_Manual_Program_SOIC.svg" } },
                B { 1,
                    { .key = "BV_Manual_Program_DIL",
                        .tooltip = "Manual Programming DIL",
                        .runs = "BV_Manual_Program_DIL",
                        .picture = ":/boardview/BV_Manual_Program_DIL.svg" } },
                B { 1,
                    { .key = "BV_Manual_Program_QFP",
                        .tooltip = "Manual Programming QFP",
                        .runs = "BV_Manual_Program_QFP",
                        .picture = ":/boardview/BV_Manual_Program_QFP.svg" } },
                B { 2,
                    { .key = "BV_Manual_Program_Copy_Component",
                        .tooltip = "Copy Component",
                        .runs = "BV_Manual_Program_Copy_Component",
                        .picture = ":/boardview/BV_Manual_Program_Copy_Component.svg" } },
                B { 2,
                    { .key = "BV_Manual_Program_Pitch_Pins_Count",
                        .tooltip = "Pitch and Pins Count",
                        .runs = "BV_Manual_Program_Pitch_Pins_Count",
                        .picture = ":/boardview/BV_Manual_Program_Pitch_Pins_Count.svg" } },
                B { 2,
                    { .key = "BV_Manual_Program_Delete_Component",
                        .tooltip = "Delete Component",
                        .runs = "BV_Manual_Program_Delete_Component",
                        .picture = ":/boardview/BV_Manual_Program_Delete_Component.svg" } },
                B { 3,
                    { .key = "BV_Manual_Program_Barcode",
                        .runs = "BV_Manual_Program_BarcodePoint",
                        .picture = ":/boardview/BV_Manual_Program_Barcode.svg" } },
                B { 3,
                    { .key = "BV_Manual_Program_Custom",
                        .runs = "BV_Manual_Program_Custom",
                        .picture = ":/boardview/BV_Manual_Program_Custom.svg" } },
            } };
        // The order is main, manual, keep-out, test point, not the order built above. It is the
        // order of every search: boardViewToolbar returns the first bar whose name matches, and
        // boardViewImages appends rows bar by bar in this order.
        return { main, manual, keepOut, testPoint };
    }

} // namespace

const std::vector<BoardViewToolbar>& boardViewToolbars()
{
    // A function-local static is initialised once, on the first call, even with concurrent
    // callers. It is never changed afterwards, so the pointers handed out by the lookups below
    // stay valid until the program ends.
    static const std::vector<BoardViewToolbar> toolbars = buildToolbars();
    return toolbars;
}

// Linear search over the four bars by toolbar name, not by image-list name; an unknown name gives
// nullptr.
const BoardViewToolbar* boardViewToolbar(std::string_view name)
{
    for (const BoardViewToolbar& toolbar : boardViewToolbars())
        if (toolbar.name == name)
            return &toolbar;
    return nullptr;
}

// Gives null when either the toolbar or the key is unknown. The match is on command.key rather
// than the command run, since several buttons share one command.
const BoardViewButton* toolbarDispatch(std::string_view toolbar, std::string_view key)
{
    const BoardViewToolbar* bar = boardViewToolbar(toolbar);
    if (!bar)
        return nullptr;
    for (const BoardViewButton& button : bar->buttons)
        if (button.command.key == key)
            return &button;
    return nullptr;
}

ImageList boardViewImages(std::string_view imageList)
{
    // Registered before imageListOf receives rows that name pictures in this resource.
    initBoardViewPictures();
    // The pointers aim into the static table, so they outlive this call.
    std::vector<const CommandRow*> rows;
    for (const BoardViewToolbar& toolbar : boardViewToolbars()) {
        // Bars are chosen by image-list name. Each of the four bars has its own name here, so one
        // name yields that bar's rows in button order. For example, "ilsKeepOutMode" gives five
        // rows, from BV_Add_KeepOut to BV_Advanced_KeepOutOptions. An unknown name hands
        // imageListOf an empty list.
        if (toolbar.imageList != imageList)
            continue;
        for (const BoardViewButton& button : toolbar.buttons)
            rows.push_back(&button.command);
    }
    return imageListOf(rows);
}

// Nine items. Unlike the manual toolbar, there are no barcode or custom entries, and Pitch and
// Pins Count comes after Delete Component.
const std::vector<std::string_view>& manualProgramMenuItems()
{
    static const std::vector<std::string_view> items
        = { "mnuBV_Manual_Program_Align", "mnuBV_Manual_Program_SP", "mnuBV_Manual_Program_SIL",
              "mnuBV_Manual_Program_SOIC", "mnuBV_Manual_Program_DIL", "mnuBV_Manual_Program_QFP",
              "mnuBV_Manual_Program_Copy_Component", "mnuBV_Manual_Program_Delete_Component",
              "mnuBV_Manual_Program_Pitch_Pins_Count" };
    return items;
}

// Eight items. The toolbar's four selection-offset buttons have no entry, and Offset comes before
// the two jogs while Remove Components comes after them.
const std::vector<std::string_view>& testPointMenuItems()
{
    static const std::vector<std::string_view> items
        = { "mnuBV_AllocateTestPoints", "mnuBV_AddTestPoint", "mnuBV_DeleteTestPoint",
              "mnuBV_OffsetTestPoint", "mnuBV_JogTestPointsOutward", "mnuBV_JogTestPointsInward",
              "mnuBV_RemoveComponentsTestPoints", "mnuBV_UndoTestPointMovements" };
    return items;
}

// Five items, in the same order as the keep-out toolbar's buttons.
const std::vector<std::string_view>& keepOutMenuItems()
{
    static const std::vector<std::string_view> items
        = { "mnuBV_AddKeepOutPoint", "mnuBV_DeleteKeepOutPoint", "mnuBV_AddKeepOutComponent",
              "mnuBV_RemoveKeepOutComponent", "mnuBV_AdvancedKeepOutOptions" };
    return items;
}

} // namespace ktv
