// The command keys of the board view's procedures, used by its tables and its registrations (with
// the keys other views run in it, from the view core).
#pragma once

#include "viewcore/view_links.h"

#include <string_view>

namespace ktv::keys
{

// Each value spells its own name, so rows that write a command key as a string literal, as the key
// table and the manual toolbar do, reach the same command as code that uses these constants.
inline constexpr std::string_view BV_Initialise_BoardView = "BV_Initialise_BoardView";
inline constexpr std::string_view BV_Display_Extents = "BV_Display_Extents";
// highlightPad runs this directly after placing a fault, to redraw the board view.
inline constexpr std::string_view BV_Display_GlobalToBoardView = "BV_Display_GlobalToBoardView";
inline constexpr std::string_view BV_Display_BoardView = "BV_Display_BoardView";
inline constexpr std::string_view BV_Switch_MainFormMode = "BV_Switch_MainFormMode";
inline constexpr std::string_view BV_ManualProgram_Mode = "BV_ManualProgram_Mode";
inline constexpr std::string_view BV_KeepOut_Mode = "BV_KeepOut_Mode";
inline constexpr std::string_view BV_TestPoint_Mode = "BV_TestPoint_Mode";
inline constexpr std::string_view BV_ManualProgram_Mode_Menu = "BV_ManualProgram_Mode_Menu";
inline constexpr std::string_view BV_KeepOut_Mode_Menu = "BV_KeepOut_Mode_Menu";
inline constexpr std::string_view BV_TestPoint_Mode_Menu = "BV_TestPoint_Mode_Menu";
// The pan commands are bound to the unmodified arrow keys. With Ctrl alone, the same arrows run
// the prober moves below instead.
inline constexpr std::string_view BV_Pan_Left = "BV_Pan_Left";
inline constexpr std::string_view BV_Pan_Right = "BV_Pan_Right";
inline constexpr std::string_view BV_Pan_Up = "BV_Pan_Up";
inline constexpr std::string_view BV_Pan_Down = "BV_Pan_Down";
// Bound to 1 and keypad 1. The second net is bound to 2 and keypad 2, and clearing to 0 and keypad
// 0.
inline constexpr std::string_view BV_Highlight_FirstNet = "BV_Highlight_FirstNet";
inline constexpr std::string_view BV_Highlight_SecondNet = "BV_Highlight_SecondNet";
inline constexpr std::string_view BV_Highlight_Clear = "BV_Highlight_Clear";
inline constexpr std::string_view BV_SelectComponent = "BV_SelectComponent";
// It has no BV_ prefix, like the procedure SetRelativeOrigin that the Z key runs. Inside ktv::keys
// the constant does not clash with that function.
inline constexpr std::string_view SetRelativeOrigin = "SetRelativeOrigin";
inline constexpr std::string_view BV_HighlightAllLayers_Toggle = "BV_HighlightAllLayers_Toggle";
// Bound to F in any mode. BV_FaultEntry opens the dialog for the form chosen by gCfgFESelection.
inline constexpr std::string_view BV_FaultEntry = "BV_FaultEntry";
// P and T open the query windows in any mode.
inline constexpr std::string_view BV_Query_Pad = "BV_Query_Pad";
inline constexpr std::string_view BV_Query_TestPoint = "BV_Query_TestPoint";
inline constexpr std::string_view BV_Display_Options = "BV_Display_Options";
inline constexpr std::string_view BV_Highlight_Fault_Information = "BV_Highlight_Fault_Information";
inline constexpr std::string_view BV_Net_Information = "BV_Net_Information";
inline constexpr std::string_view BV_Set_1stAlignmentPoint = "BV_Set_1stAlignmentPoint";
inline constexpr std::string_view BV_Set_2ndAlignmentPoint = "BV_Set_2ndAlignmentPoint";
inline constexpr std::string_view BV_Set_3rdAlignmentPoint = "BV_Set_3rdAlignmentPoint";
inline constexpr std::string_view BV_Clear_AlignmentPoints = "BV_Clear_AlignmentPoints";
inline constexpr std::string_view BV_Add_TestPoint = "BV_Add_TestPoint";
inline constexpr std::string_view BV_Delete_TestPoint = "BV_Delete_TestPoint";
inline constexpr std::string_view BV_RemoveComponent_TestPoint = "BV_RemoveComponent_TestPoint";
inline constexpr std::string_view BV_Offset_TestPoint = "BV_Offset_TestPoint";
inline constexpr std::string_view BV_Jog_TestPoint = "BV_Jog_TestPoint";
inline constexpr std::string_view BV_InJog_TestPoint = "BV_InJog_TestPoint";
inline constexpr std::string_view BV_UnJog_TestPoint = "BV_UnJog_TestPoint";
// A, D, C and R run these only in keep-out mode; the advanced options have a toolbar button but no
// key.
inline constexpr std::string_view BV_Add_KeepOut = "BV_Add_KeepOut";
inline constexpr std::string_view BV_Delete_KeepOut = "BV_Delete_KeepOut";
inline constexpr std::string_view BV_AddComponent_KeepOut = "BV_AddComponent_KeepOut";
inline constexpr std::string_view BV_RemoveComponent_KeepOut = "BV_RemoveComponent_KeepOut";
inline constexpr std::string_view BV_Advanced_KeepOutOptions = "BV_Advanced_KeepOutOptions";
inline constexpr std::string_view BV_RenameVias = "BV_RenameVias";
inline constexpr std::string_view BV_Create_Component = "BV_Create_Component";
inline constexpr std::string_view BV_Load_ComponentPins = "BV_Load_ComponentPins";
// S runs this in any mode. M runs it as well only while seriesOfPinsState is positive.
inline constexpr std::string_view BV_Add_SeriesofPins = "BV_Add_SeriesofPins";
inline constexpr std::string_view BV_ESC_Cancel = "BV_ESC_Cancel";
inline constexpr std::string_view BV_RemoveCadData = "BV_RemoveCadData";
inline constexpr std::string_view BV_Manual_Program_Delete_Component
    = "BV_Manual_Program_Delete_Component";
// Bound to Space, and to a main-toolbar button, in any mode.
inline constexpr std::string_view BV_Mirror_All = "BV_Mirror_All";
inline constexpr std::string_view BV_Mirror = "BV_Mirror";
// M runs this only while moveAllState is positive; the same press may also run the series of pins.
inline constexpr std::string_view BV_Move_All = "BV_Move_All";
inline constexpr std::string_view BV_Rotate = "BV_Rotate";
inline constexpr std::string_view BV_StepAndRepeat = "BV_StepAndRepeat";
// Bound to the arrow keys with Ctrl alone; Ctrl together with Shift or Alt runs nothing.
inline constexpr std::string_view BV_Prober_MoveUp = "BV_Prober_MoveUp";
inline constexpr std::string_view BV_Prober_MoveDown = "BV_Prober_MoveDown";
inline constexpr std::string_view BV_Prober_MoveLeft = "BV_Prober_MoveLeft";
inline constexpr std::string_view BV_Prober_MoveRight = "BV_Prober_MoveRight";
// Served by the prober's side of the program, which the board view does not link.
inline constexpr std::string_view BV_Slow_DownUp = "BV_Slow_DownUp";
// Run by its toolbar buttons with their direction, not through the registry.
inline constexpr std::string_view BV_Offset_Selected_TestPoints = "BV_Offset_Selected_TestPoints";

} // namespace ktv::keys
