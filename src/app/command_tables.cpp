#include "app/command_tables.h"

#include "cadimport/common/cad_menu.h"

#include <algorithm>

namespace ktv
{

namespace
{

    using K = MenuNode::Kind;

    MenuNode item(std::string_view name, std::string_view caption, std::string_view key,
        std::string_view thenKey = {})
    {
        MenuNode n;
        n.name = name;
        n.caption = caption;
        n.key = key;
        n.thenKey = thenKey;
        return n;
    }

    MenuNode flagged(MenuNode n, MenuFlag flag)
    {
        n.flag = flag;
        return n;
    }

    MenuNode sep()
    {
        MenuNode n;
        n.kind = K::Separator;
        return n;
    }

    MenuNode menu(std::string_view name, std::string_view caption, std::vector<MenuNode> children,
        std::string_view openKey = {})
    {
        MenuNode n;
        n.kind = K::Menu;
        n.name = name;
        n.caption = caption;
        n.key = openKey;
        n.children = std::move(children);
        return n;
    }

    // The "Read CAD Netlist" menu from the import's own table: each item runs its reader (or the
    // reader's form, or the IPC-2581 hand-over), then fits the board view to the new data.
    MenuNode readCadNetlistMenu()
    {
        MenuNode cad = menu(kReadCadNetlistControl, kReadCadNetlistCaption, {});
        for (const CadMenuEntry& entry : cadNetlistMenu()) {
            MenuNode it = item(entry.control, entry.caption, cadMenuKey(entry));
            if (entry.action != CadMenuAction::Ipc2581)
                it.thenKey = "BV_Display_Extents";
            if (std::string_view(entry.submenuControl).empty()) {
                cad.children.push_back(std::move(it));
                continue;
            }
            // Rows of one submenu stand together in the table.
            if (cad.children.empty() || cad.children.back().name != entry.submenuControl)
                cad.children.push_back(menu(entry.submenuControl, entry.submenuCaption, {}));
            cad.children.back().children.push_back(std::move(it));
        }
        return cad;
    }

    MenuNode windowList()
    {
        MenuNode n;
        n.kind = K::WindowList;
        return n;
    }

    std::vector<MenuNode> buildMenuBar()
    {
        std::vector<MenuNode> bar;
        bar.push_back(menu("mnuMDI_File", "&File",
            { flagged(item("mnuMDI_NewBoard", "New Board", "MDI_NewBoard_WithConfirmation"),
                  { "gZHeightLearned", 0 }),
                flagged(item("mnuMDI_OpenKTVDatabase", "Open KTV Database", "MDI_Open_KTVDatabase",
                            "MDI_DisableOrEnableAutoAlign"),
                    { "gZHeightLearned", 0 }),
                item("mnuMDI_SaveKTVDatabase", "Save KTV Database", "MDI_Save_KTVDatabase"), sep(),
                readCadNetlistMenu(), sep(),
                menu("mnuMDI_Import", "Import",
                    { item("mnuMDI_OpenMorlixDatabase", "Open Morlix Database",
                          "MDI_Open_MorlixDatabase"),
                        item("mnuMDI_OpenKTV700Version1_00Database",
                            "Open KTV700 Database - Version 1.00 ",
                            "MDI_Open_KTVVersion1_00Database"),
                        item("mnuPU_TL_ImportCnt", "Import CNT", "TL_ImportCnt") }),
                menu("mnuMDI_Export", "Export",
                    { menu("mnuMDI_PCBManufacturingFormats", "PCB Manufacturing Formats",
                        { item("mnuMDI_ExportIPCD356", "IPC-D-356 Netlist", "EXP_Write_IPCD356",
                              "BV_Display_Extents"),
                            item("mnuMDI_VorloNOXT", "Vorlo NOXT", "MDI_VorloNOXT") }) }),
                sep(), item("mnuMDI_LoadSnapshot", "Load Snapshot", "MDI_LoadSnapshot"),
                item("mnuMDI_SaveSnapshot", "Save Snapshot", "MDI_SaveSnapshot"), sep(),
                item("mnuMDI_LinkSchematicFile", "Link Schematic File", "MDI_LinkAndOpenSchematic"),
                item("mnuMDI_BoardNotes", "Board Notes", "frmKTV_BoardNotes"), sep(),
                item("mnuMDI_PrintSignatures", "Print Signatures", "TL_Print"),
                item("mnuMDI_PrintReport", "Print Report", "frmKTV_PrintReport",
                    "TL_SelectAllComponents"),
                sep(), item("mnuMDI_Exit", "Exit", "mnuMDI_Exit_Click") }));

        bar.push_back(menu("mnuMDI_Prober", "&Prober",
            { item("mnuMDI_Prober_Align", "Align Board", "MDI_Prober_Align"),
                item("mnuMDI_Prober_SafeFlyHeight", "Set Safe Fly Height",
                    "MDI_Prober_SafeFlyHeight"),
                item("mnuMDI_Prober_Options", "Prober Options", "MDI_Prober_Options"),
                item("mnuMDI_Prober_FastHome", "Prober Fast Home", "MDI_Prober_FastHome"),
                item("mnuMDI_Prober_Home", "Prober Home", "MDI_Prober_Home"),
                item("mnuMDI_Prober_Calibrate", "Prober Calibration", "MDI_Prober_Calibrate"),
                item("mnuMDI_ProberDiagnostics", "Prober Diagnostics", "MDI_Prober_Diagnostics"),
                sep(),
                item("mnuBV_Set_1stAlignmentPoint", "Set 1st Alignment Point",
                    "BV_Set_1stAlignmentPoint"),
                item("mnuBV_Set_2ndAlignmentPoint", "Set 2nd Alignment Point",
                    "BV_Set_2ndAlignmentPoint"),
                item("mnuBV_Set_3rdAlignmentPoint", "Set 3rd Alignment Point",
                    "BV_Set_3rdAlignmentPoint"),
                item("mnuBV_Clear_AlignmentPoints", "Clear Alignment Points",
                    "BV_Clear_AlignmentPoints") }));

        bar.push_back(menu("mnuBV_DisplayInfo", "&Display / Info",
            { item("mnuBV_Zoom_In", "Zoom In - [+]", "BV_Zoom_In"),
                item("mnuBV_Zoom_Out", "Zoom Out- [-]", "BV_Zoom_Out"),
                item("mnuBV_Display_Extents", "Display Extents - [Home]", "BV_Display_Extents"),
                sep(), item("mnuBV_Pan_Left", "Pan Left - [Left]", "BV_Pan_Left"),
                item("mnuBV_Pan_Right", "Pan Right - [Right]", "BV_Pan_Right"),
                item("mnuBV_Pan_Up", "Pan Up - [Up]", "BV_Pan_Up"),
                item("mnuBV_Pan_Down", "Pan Down - [Down]", "BV_Pan_Down"), sep(),
                item("mnuBV_Mirror_All", "Mirror All - [Space]", "BV_Mirror_All"),
                item("mnuBV_Display_Options", "Display Options", "BV_Display_Options"), sep(),
                item("mnuBV_Query_Pad", "Query Pad - [P]", "BV_Query_Pad"),
                item("mnuBV_Query_TestPoint", "Query Test Point - [T]", "BV_Query_TestPoint"),
                sep(),
                item("mnuBV_Highlight_1stNet", "Highlight Fault 1 - [1]", "BV_Highlight_FirstNet"),
                item("mnuBV_Highlight_2ndNet", "Highlight Fault 2 - [2]", "BV_Highlight_SecondNet"),
                item("mnuBV_Clear_NetHighlights", "Clear Highlighted Faults - [0]",
                    "BV_Highlight_Clear"),
                item("mnuBV_Highlight_Fault_Information", "Fault Information",
                    "BV_Highlight_Fault_Information"),
                item("mnuBV_Toggle_FaultDisplay", "Toggle Fault Display - [X]",
                    "BV_HighlightAllLayers_Toggle"),
                item("mnuBV_FaultEntry", "Fault Entry - [F]", "BV_FaultEntry"), sep(),
                item("mnuBV_Net_Information", "Net Information", "BV_Net_Information") }));

        bar.push_back(menu("mnuBV_EnhanceData", "&Enhance Data",
            { item("mnuBV_Rotate", "Rotate Data", "BV_Rotate"),
                item("mnuBV_Mirror", "Mirror Data", "BV_Mirror"),
                item("mnuBV_Move", "Move Data", "BV_Move_All"), sep(),
                item("mnuBV_RemoveCADData", "Remove Data", "BV_RemoveCadData"),
                item("mnuBV_RenameVias", "Rename Vias", "BV_RenameVias"), sep(),
                item("mnuBV_CreateComponentName", "Create Component Name - [N]",
                    "BV_Create_Component"),
                item("mnuBV_LoadComponentPins", "Load Component Pins - [L]",
                    "BV_Load_ComponentPins"),
                item(
                    "mnuBV_AddSeriesofPins", "Add Series of Pins - [S]", "BV_Add_SeriesofPins") }));

        bar.push_back(menu("mnuBV_ManualProgramming", "&Manual Programming",
            { item("mnuBV_Manual_Program_Align", "Manual Program - Align",
                  "BV_Manual_Program_Align"),
                sep(),
                item("mnuBV_Manual_Program_SP", "Manual Program - Single Point",
                    "BV_Manual_Program_SP"),
                item("mnuBV_Manual_Program_SIL", "Manual Program - SIL", "BV_Manual_Program_SIL"),
                item(
                    "mnuBV_Manual_Program_SOIC", "Manual Program - SOIC", "BV_Manual_Program_SOIC"),
                item("mnuBV_Manual_Program_DIL", "Manual Program - DIL", "BV_Manual_Program_DIL"),
                item("mnuBV_Manual_Program_QFP", "Manual Program - QFP", "BV_Manual_Program_QFP"),
                item("mnuBV_Manual_Program_QR", "Manual Program - QR",
                    "BV_Manual_Program_BarcodePoint"),
                sep(),
                item("mnuBV_Manual_Program_Copy_Component", "Copy Component",
                    "BV_Manual_Program_Copy_Component"),
                item("mnuBV_Manual_Program_Delete_Component", "Delete Component",
                    "BV_Manual_Program_Delete_Component"),
                sep(),
                item("mnuBV_Manual_Program_Pitch_Pins_Count", "Pitch and Pins Count",
                    "BV_Manual_Program_Pitch_Pins_Count") },
            "BV_ManualProgram_Mode_Menu"));

        bar.push_back(menu("mnuBV_KeepOutAreas", "&Keep Out Areas",
            { item("mnuBV_AdvancedKeepOutOptions", "Advanced Keep Out Options",
                  "BV_Advanced_KeepOutOptions"),
                sep(), item("mnuBV_AddKeepOutPoint", "Add Keep Out Point - [A]", "BV_Add_KeepOut"),
                item(
                    "mnuBV_DeleteKeepOutPoint", "Delete Keep Out Point - [D]", "BV_Delete_KeepOut"),
                item("mnuBV_AddKeepOutComponent", "Add Keep Out Component - [C]",
                    "BV_AddComponent_KeepOut"),
                item("mnuBV_RemoveKeepOutComponent", "Remove Keep Out Component - [R]",
                    "BV_RemoveComponent_KeepOut") },
            "BV_KeepOut_Mode_Menu"));

        bar.push_back(menu("mnuBV_TestPoints", "&Test Points",
            { item("mnuBV_AllocateTestPoints", "Allocate Test Points", "BV_Allocate_TestPoints"),
                sep(), item("mnuBV_AddTestPoint", "Add Test Point - [A]", "BV_Add_TestPoint"),
                item("mnuBV_DeleteTestPoint", "Delete Test Point - [D]", "BV_Delete_TestPoint"),
                item("mnuBV_OffsetTestPoint", "Offset Test Point - [O]", "BV_Offset_TestPoint"),
                item("mnuBV_JogTestPointsOutward", "Jog Test Points Outward - [J]",
                    "BV_Jog_TestPoint"),
                item("mnuBV_JogTestPointsInward", "Jog Test Points Inward - [I]",
                    "BV_InJog_TestPoint"),
                item("mnuBV_RemoveComponentsTestPoints", "Remove Components Test Points - [R]",
                    "BV_RemoveComponent_TestPoint"),
                item("mnuBV_UndoTestPointMovements", "Undo Test Point Movements - [U]",
                    "BV_UnJog_TestPoint") },
            "BV_TestPoint_Mode_Menu"));

        bar.push_back(menu("mnuBV_StepandRepeat", "&Step and Repeat",
            { item(
                "mnuBV_StepandRepeatTestData", "Step and Repeat Test Data", "BV_StepAndRepeat") }));

        bar.push_back(menu("mnuTL_TestList", "Test&List",
            { item("mnuTL_SetAsaProperties", "Set Test Properties", "TL_SetAsaProperties"),
                item("mnuTL_SetAsaPropertiesTolerance", "Set Test Tolerance",
                    "TL_SetAsaPropertiesTolerance"),
                item("mnuTL_ComponentPinsList", "Component Pins List", "TL_ComponentPinsList"),
                sep(),
                flagged(item("mnuTL_Test_Slow_Motion", "Test Slow Motion", "TL_Test"),
                    { "gSlowMotionTest", 1, true, 0 }),
                item("mnuTL_Test", "Test", "TL_Test"),
                item("mnuTL_TestAll", "Test All", "TL_TestAll"),
                item("mnuTL_TestAll_WithAutoAlign", "Test All with Auto Align",
                    "TL_TestAll_AutoAlgin"),
                flagged(item("mnuTL_Test_CriticalNets", "Test Critical Nets", "TL_TestAll_CNT"),
                    { "gCriticalNetRun", -1, true, 0 }),
                flagged(item("mnuTL_RepeatTestFailedPins", "Repeat Test Failed Pins", "TL_Test"),
                    { "gRepeatOnFail", -1 }),
                item("mnuTL_StopTest", "Stop", "TL_StopTest"), sep(),
                item("mnuTL_SaveAlternateSignatures", "Save Alternate Signatures",
                    "TL_SaveAlternateSignatures"),
                item("mnuTL_DeleteAlternateSignatures", "Delete Alternate Signatures",
                    "TL_DeleteAlternateSignatures"),
                item("mnuTL_ReplaceReferenceSignatures", "Replace Reference Signatures",
                    "TL_ReplaceReferenceSignatures"),
                sep(), item("mnuTL_InspectionMode", "Inspection Mode", "TL_InspectionMode"),
                item("mnuTL_AsaView", "Nodal Impedance View", "TL_AsaView"),
                item("mnuTL_ClearResults", "Clear Results", "TL_ClearResults"), sep(),
                item("mnuTL_Find", "Find  -  [Ctrl + F]", "TL_Find"),
                item("mnuTL_FindAgain", "Find Next  -  [F3]", "TL_FindNext") }));

        bar.push_back(menu("mnuMDI_Configure", "T&ools",
            { item("mnuMDI_KTV_Configuration", "KTV Configuration", "ShowConfiguration") }));

        bar.push_back(menu("mnuMDI_Window", "&Window",
            { item("mnuMDI_TileHorizontally", "Tile Horizontally", "mnuMDI_TileHorizontally_Click"),
                item("mnuMDI_TileVertically", "Tile Vertically", "mnuMDI_TileVertically_Click"),
                item("mnuMDI_Cascade", "Cascade", "mnuMDI_Cascade_Click"), sep(),
                item("mnuMDI_MinimiseAll", "Minimise All Windows", "MinimiseAllViews"),
                item("mnuMDI_RestoreAll", "Restore All Windows", "RestoreAllViews"),
                windowList() }));

        bar.push_back(menu("mnuMDI_Help", "&Help",
            { item("mnuMDI_HelpContents", "KTV730 Help", "ShowHelpContents"), sep(),
                menu("mnuMDI_License", "License",
                    { item("mnuMDI_LicenceAgreement", "License Agreement", "frmKTV_AboutLegal") }),
                sep(), item("mnuMDI_HelpAboutVorlo", "About KTV730 Software", "ShowAboutBox"),
                item("mnuMDI_VisitWebsite", "Visit www.vorlo.com", "VisitWebsite") }));
        return bar;
    }

    MenuNode popupItem(std::string_view name, std::string_view caption, std::string_view key,
        bool checkable = false)
    {
        MenuNode n = item(name, caption, key);
        n.checkable = checkable;
        return n;
    }

    MenuNode directItem(std::string_view name, std::string_view caption, std::string_view key)
    {
        MenuNode n = item(name, caption, key);
        n.direct = true;
        return n;
    }

    std::vector<MenuNode> buildPopups()
    {
        std::vector<MenuNode> popups;
        popups.push_back(menu("mnuPU_BV_PopUp", "PopUp_BoardView",
            { popupItem("mnuPU_BV_Zoom_In", "Zoom In - [+]", "BV_Zoom_In"),
                popupItem("mnuPU_BV_Zoom_Out", "Zoom Out- [-]", "BV_Zoom_Out"),
                popupItem(
                    "mnuPU_BV_Display_Extents", "Display Extents - [Home]", "BV_Display_Extents"),
                sep(), popupItem("mnuPU_BV_Query_Pad", "Query Pad - [P]", "BV_Query_Pad"),
                popupItem(
                    "mnuPU_BV_Query_TestPoint", "Query Test Point - [T]", "BV_Query_TestPoint"),
                popupItem("mnuPU_BV_Highlight_1stNet", "Highlight Fault 1 - [1]",
                    "BV_Highlight_FirstNet"),
                popupItem("mnuPU_BV_Highlight_2ndNet", "Highlight Fault 2 - [2]",
                    "BV_Highlight_SecondNet"),
                popupItem("mnuPU_BV_Clear_NetHighlights", "Clear Highlighted Faults - [0]",
                    "BV_Highlight_Clear"),
                sep(),
                popupItem("mnuPU_BV_SelectComponent", "Select Component", "BV_SelectComponent"),
                popupItem("mnuPU_BV_FindComponentOnSchematic", "Find Component on Schematic",
                    "BV_FindComponentOnSchematic"),
                popupItem("mnuPU_BV_FindNetNameOnSchematic", "Find Net Name on Schematic",
                    "BV_FindNetNameOnSchematic") }));
        popups.push_back(menu("mnuPU_TL_Popup", "PopUp_TestList",
            { popupItem("mnuPU_TL_SetAsaProperties", "Set Test Properties", "TL_SetAsaProperties"),
                popupItem(
                    "mnuPU_TL_ComponentPinsList", "Component Pins List", "TL_ComponentPinsList"),
                popupItem("mnuPU_TL_AsaView", "Nodal Impedance View", "TL_AsaView"),
                popupItem("mnuPU_TL_SelectAllComponents", "Select All Components",
                    "TL_SelectAllComponents"),
                popupItem("mnuPU_TL_SortByResult", "Sort By Result", "TL_SortByResult"),
                popupItem("mnuPU_TL_SortByComponent", "Sort By Component", "TL_SortByComponent"),
                popupItem("mnuPU_TL_Print", "Print", "TL_Print"), sep(),
                directItem("mnuPU_TL_Find", "Find  -  [Ctrl + F]", "TL_Find"),
                directItem("mnuPU_TL_FindAgain", "Find Next  -  [F3]", "TL_FindNext") }));
        popups.push_back(menu("mnuPU_SV_PopUp", "PopUp_SignatureView",
            { popupItem(
                  "mnuPU_SV_SortByJunction", "Sort by Junction", "SV_SortByJunctionRange", true),
                popupItem("mnuPU_SV_SortByLogic", "Sort by Logic", "SV_SortByLogicRange", true),
                popupItem("mnuPU_SV_SortByLow", "Sort by Low", "SV_SortByLowRange", true),
                popupItem("mnuPU_SV_SortByMedium", "Sort By Medium", "SV_SortByMediumRange", true),
                popupItem("mnuPU_SV_SortByHigh", "Sort By High", "SV_SortByHighRange", true),
                popupItem("mnuPU_SV_SortByError", "Sort by Error", "SV_SortByDeviation", true),
                popupItem("mnuPU_SV_SortByPins", "Sort by Pins", "SV_SortByPins", true),
                popupItem("mnuPU_SV_GoToSelectedPin", "Go to Selected Pin", "SV_GoToSelectedPin"),
                popupItem("mnuPU_SV_ViewAlternateSignatures", "View Alternate Signatures",
                    "SV_ViewAlternateSignatures") }));
        return popups;
    }

} // namespace

std::string_view cadMenuKey(const CadMenuEntry& entry)
{
    return entry.action == CadMenuAction::Ipc2581 ? std::string_view("mnuMDI_Ipc2581File_Click")
                                                  : std::string_view(entry.reader);
}

const std::vector<MenuNode>& menuBarTable()
{
    static const std::vector<MenuNode> table = buildMenuBar();
    return table;
}

const std::vector<MenuNode>& popupMenuTable()
{
    static const std::vector<MenuNode> table = buildPopups();
    return table;
}

const std::vector<std::string_view>& popupDispatchKeys()
{
    static const std::vector<std::string_view> keys = { "SV_SortByJunctionRange",
        "SV_SortByLogicRange", "SV_SortByLowRange", "SV_SortByMediumRange", "SV_SortByHighRange",
        "SV_SortByDeviation", "SV_SortByPins", "SV_GoToSelectedPin", "SV_ViewAlternateSignatures",
        "TL_AsaView", "TL_SelectAllComponents", "TL_SortByComponent", "TL_SortByResult",
        "TL_ComponentPinsList", "TL_SetAsaProperties", "TL_Print", "BV_Zoom_In", "BV_Zoom_Out",
        "BV_Display_Extents", "BV_Query_Pad", "BV_Query_TestPoint", "BV_Highlight_FirstNet",
        "BV_Highlight_SecondNet", "BV_Highlight_Clear", "BV_SelectComponent",
        "BV_FindComponentOnSchematic", "BV_FindNetNameOnSchematic" };
    return keys;
}

const std::vector<ToolbarButtonSpec>& mainToolbarTable()
{
    using T = ToolbarButtonSpec::Kind;
    static const std::vector<ToolbarButtonSpec> table = {
        { T::Button, "MDI_NewBoard", "Start New Board" },
        { T::Button, "MDI_Open_KTVDatabase", "Open KTV File" },
        { T::Button, "MDI_Save_KTVDatabase", "Save KTV File" },
        { T::Separator, "", "" },
        { T::Button, "MDI_Prober_Align", "Align prober" },
        { T::Button, "MDI_Auto_Align", "Auto align prober" },
        { T::Button, "MDI_Prober_Home", "Home The Prober" },
        { T::Button, "MDI_Prober_FastHome", "Park Prober" },
        { T::Button, "MDI_Prober_SafeFlyHeight", "Set Safe Fly Height For Prober" },
        { T::Button, "MDI_Prober_Options", "Prober Options / Settings" },
        { T::Separator, "", "" },
        { T::Button, "MDI_Board_View", "Focus BoardView" },
        { T::Button, "MDI_TestList_View", "Focus TestList View" },
        { T::Button, "MDI_Signature_View", "Focus Signature View" },
        { T::Button, "MDI_Schematic_View", "Focus Schematic View" },
        { T::Button, "MDI_Camera_View", "Focus Camera View" },
        { T::Separator, "", "" },
        { T::Button, "MDI_Camera_On", "Switch Camera Off" },
        { T::Button, "MDI_Camera_Size", "Toggle Camera Size" },
        { T::Separator, "", "" },
        { T::Button, "MDI_Layout_Default", "Default Windows Layout" },
        { T::Button, "MDI_Layout_Large", "Large Windows Layout" },
        { T::Button, "MDI_Layout_Cascade", "Cascaded Windows Layout" },
        { T::Separator, "", "" },
        { T::Button, "MDI_LiveInstrument", "Live Instrument Mode" },
        { T::Button, "MDI_Visual_Compare", "Visual Compare Tool" },
        { T::Separator, "", "" },
        { T::Button, "MDI_External_Instruments", "External Instruments" },
        { T::Button, "MDI_Set_LaserPointer_new1", "Activate deactivate laser pointer" },
        { T::Separator, "", "" },
        { T::Button, "MDI_TouchScreen_View", "Open the touch view" },
        { T::Placeholder, "place", "" },
        { T::Button, "MDI_Vorlo_Icon", "" },
    };
    return table;
}

const std::vector<ToolbarRoute>& toolbarRoutes()
{
    static const std::vector<ToolbarRoute> routes = {
        { "MDI_NewBoard", "MDI_NewBoard_WithConfirmation" },
        { "MDI_Open_KTVDatabase", "MDI_Open_KTVDatabase" },
        { "MDI_Save_KTVDatabase", "MDI_Save_KTVDatabase" },
        { "MDI_Prober_Align", "MDI_Prober_Align" },
        { "MDI_Auto_Align", "MDI_Prober_Auto_Align" },
        { "MDI_Prober_Home", "MDI_Prober_Home" },
        { "MDI_Prober_FastHome", "MDI_Prober_FastHome" },
        { "MDI_Board_View", "MDI_FocusBoardView" },
        { "MDI_TestList_View", "MDI_FocusTestList" },
        { "MDI_Signature_View", "MDI_FocusSignatureView" },
        { "MDI_Schematic_View", "MDI_FocusSchematic_View" },
        { "MDI_Camera_View", "MDI_FocusCameraView" },
        { "MDI_Camera_Off", "CameraOnOff" },
        { "MDI_Camera_On", "CameraOnOff" },
        { "MDI_Camera_Size", "ToggleCameraViewSize" },
        { "MDI_Layout_Default", "DefaultLayout" },
        { "MDI_Layout_Cascade", "CascadeLayout" },
        { "MDI_Layout_Large", "LargeLayout" },
        { "MDI_Prober_Options", "MDI_Prober_Options" },
        { "MDI_LiveInstrument", "MDI_LiveInstrument" },
        { "MDI_Prober_SafeFlyHeight", "MDI_Prober_SafeFlyHeight" },
        { "MDI_Visual_Compare", "MDI_Visual_Compare" },
        { "MDI_External_Instruments", "MDI_External_Instruments" },
        { "MDI_Set_LaserPointer_new1", "MDI_ToggleLaserPointer" },
        { "MDI_TouchScreen_View", "MDI_TouchScreen_View" },
        { "MDI_Vorlo_Icon", "ShowAboutBox" },
    };
    return routes;
}

std::optional<std::string_view> toolbarTarget(std::string_view key)
{
    const auto& routes = toolbarRoutes();
    const auto it = std::find_if(
        routes.begin(), routes.end(), [&](const ToolbarRoute& r) { return r.key == key; });
    if (it == routes.end())
        return std::nullopt;
    return it->runs;
}

void forEachMenuNode(
    const std::vector<MenuNode>& nodes, const std::function<void(const MenuNode&)>& visit)
{
    for (const auto& node : nodes) {
        visit(node);
        forEachMenuNode(node.children, visit);
    }
}

} // namespace ktv
