// The command keys of the main window's own procedures and of the program's dialogs that the
// main window registers, used by its tables and its registrations.
#pragma once

#include <string_view>

namespace ktv::keys
{

// Each key's text spells its constant's name exactly, so a lookup by text and a lookup by constant
// find the same command; these three share their names with MainWindow's layout methods.
inline constexpr std::string_view DefaultLayout = "DefaultLayout";
inline constexpr std::string_view LargeLayout = "LargeLayout";
inline constexpr std::string_view CascadeLayout = "CascadeLayout";
// These keys are named as menu click handlers for tiling the views either way and for cascading
// them.
inline constexpr std::string_view mnuMDI_TileHorizontally_Click = "mnuMDI_TileHorizontally_Click";
inline constexpr std::string_view mnuMDI_TileVertically_Click = "mnuMDI_TileVertically_Click";
inline constexpr std::string_view mnuMDI_Cascade_Click = "mnuMDI_Cascade_Click";
inline constexpr std::string_view MinimiseAllViews = "MinimiseAllViews";
inline constexpr std::string_view RestoreAllViews = "RestoreAllViews";
// There is one focus key per child view; the schematic's focus key comes separately because it
// depends on the schematic hooks.
inline constexpr std::string_view MDI_FocusBoardView = "MDI_FocusBoardView";
inline constexpr std::string_view MDI_FocusTestList = "MDI_FocusTestList";
inline constexpr std::string_view MDI_FocusSignatureView = "MDI_FocusSignatureView";
inline constexpr std::string_view MDI_FocusCameraView = "MDI_FocusCameraView";
// Registered once the schematic's owner gives the window its hooks.
inline constexpr std::string_view MDI_FocusSchematic_View = "MDI_FocusSchematic_View";
// ToggleCameraViewSize and CameraOnOff share their names with MainWindow methods; the CameraOnOff
// method there takes the toolbar button it acts on.
inline constexpr std::string_view ToggleCameraViewSize = "ToggleCameraViewSize";
inline constexpr std::string_view CameraOnOff = "CameraOnOff";
inline constexpr std::string_view ShowConfiguration = "ShowConfiguration";
inline constexpr std::string_view mnuMDI_Exit_Click = "mnuMDI_Exit_Click";
// It shares its name with MainWindow's MDI_ProcessPopupMenuSelection, which goes with the popup
// choice held in strPopupMenuSelected.
inline constexpr std::string_view MDI_ProcessPopupMenuSelection = "MDI_ProcessPopupMenuSelection";
// Signature sort keys: this one shares its name with MainWindow's method that clears the checked
// sort items, and each of the seven that follow names one sort item to check.
inline constexpr std::string_view MDI_ClearSignatureSort_Checked_MenuItems
    = "MDI_ClearSignatureSort_Checked_MenuItems";
inline constexpr std::string_view MDI_CheckSignatureSortErrorMenuItem
    = "MDI_CheckSignatureSortErrorMenuItem";
inline constexpr std::string_view MDI_CheckSignatureSortJunctionMenuItem
    = "MDI_CheckSignatureSortJunctionMenuItem";
inline constexpr std::string_view MDI_CheckSignatureSortLogicMenuItem
    = "MDI_CheckSignatureSortLogicMenuItem";
inline constexpr std::string_view MDI_CheckSignatureSortLowMenuItem
    = "MDI_CheckSignatureSortLowMenuItem";
inline constexpr std::string_view MDI_CheckSignatureSortMediumMenuItem
    = "MDI_CheckSignatureSortMediumMenuItem";
inline constexpr std::string_view MDI_CheckSignatureSortHighMenuItem
    = "MDI_CheckSignatureSortHighMenuItem";
inline constexpr std::string_view MDI_CheckSignatureSortPinsMenuItem
    = "MDI_CheckSignatureSortPinsMenuItem";
// Switches the external instruments mode (its toolbar button and the automation class).
inline constexpr std::string_view MDI_External_Instruments = "MDI_External_Instruments";
// These are the keys of two program dialogs that the main window registers, named after their
// dialog forms.
inline constexpr std::string_view frmKTV_BoardNotes = "frmKTV_BoardNotes";
inline constexpr std::string_view frmBRConfiguration = "frmBRConfiguration";

} // namespace ktv::keys
