/*
 * Builds the program's menu bar, popup menus and main toolbar as static data tables that the
 * window code reads by object name and command key. Small builders turn names, captions and
 * command keys into MenuNode values. For each key they record whether it is planned rather than
 * provided, and they can add a second key to run afterwards. The File menu's Read CAD Netlist
 * submenu is generated from the CAD import's own entry list. Each table is built once, on first
 * use, and returned by reference. toolbarTarget and forEachMenuNode look keys up and walk the
 * trees.
 */
#include "app/command_tables.h"
#include "app/help_command_keys.h"

#include "app/export_command_keys.h"
#include "app/job_command_keys.h"
#include "app/main_window_keys.h"
#include "app/schematic_command_keys.h"
#include "boardview/board_view_keys.h"
#include "cadimport/common/cad_menu.h"
#include "manualprog/manual_programming_keys.h"
#include "prober/prober_keys.h"
#include "reports/ui/report_keys.h"
#include "signature/live/live_view_keys.h"
#include "signature/signature_view_keys.h"
#include "testlist/editors/test_list_editor_keys.h"
#include "testlist/test_list_keys.h"
#include "testpoints/test_point_keys.h"

#include <algorithm>

namespace ktv
{

namespace
{

    using K = MenuNode::Kind;

    // A key as a table names it: a module's key constant, or planned while no module builds it.
    struct TableKey {
        // The key text. It is empty when the table gives no key, as for a menu without an open key
        // or an item without a follow-up key.
        std::string_view name;
        bool planned = false;
        constexpr TableKey() = default;
        // Not explicit, so a key constant passed where a TableKey is expected converts to an
        // unplanned key without any wrapper call.
        constexpr TableKey(std::string_view key)
            : name(key)
        {
        }
    };

    // Copies the key and sets planned; item() and menu() carry that flag into the node's planned
    // or thenPlanned field beside the key text.
    constexpr TableKey planned(std::string_view key)
    {
        TableKey k(key);
        k.planned = true;
        return k;
    }

    // The two keys keep their planned flags separately. A defaulted thenKey leaves thenKey empty
    // and thenPlanned false, as for most items here.
    MenuNode item(
        std::string_view name, std::string_view caption, TableKey key, TableKey thenKey = {})
    {
        MenuNode n;
        n.name = name;
        n.caption = caption;
        n.key = key.name;
        n.planned = key.planned;
        n.thenKey = thenKey.name;
        n.thenPlanned = thenKey.planned;
        return n;
    }

    // Takes the node by value and returns it with its flag set, so it can wrap an item() call
    // inline. The brace lists passed as flags are MenuFlag's own fields, given in order.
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

    // openKey becomes the menu node's own key. Only the Manual Programming, Keep Out Areas and
    // Test Points menus pass one, each its mode menu key.
    MenuNode menu(std::string_view name, std::string_view caption, std::vector<MenuNode> children,
        TableKey openKey = {})
    {
        MenuNode n;
        n.kind = K::Menu;
        n.name = name;
        n.caption = caption;
        n.key = openKey.name;
        n.planned = openKey.planned;
        n.children = std::move(children);
        return n;
    }

    // The "Read CAD Netlist" menu from the import's own table: each item runs its reader (or the
    // reader's form, or the IPC-2581 hand-over), then fits the board view to the new data.
    MenuNode readCadNetlistMenu()
    {
        // The submenu starts empty and without an open key; the loop fills it in the import's
        // entry order.
        MenuNode cad = menu(kReadCadNetlistControl, kReadCadNetlistCaption, {});
        for (const CadMenuEntry& entry : cadNetlistMenu()) {
            const std::string_view key = cadMenuKey(entry);
            // Planned entries still become items, with their key marked planned instead of being
            // left out.
            MenuNode it = item(entry.control, entry.caption, entry.planned ? planned(key) : key);
            // IPC-2581 entries get no follow-up key; every other item fits the board view
            // afterwards with BV_Display_Extents.
            if (entry.action != CadMenuAction::Ipc2581)
                it.thenKey = keys::BV_Display_Extents;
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

    // A node of kind WindowList with no name, caption or key; it is the last child of the Window
    // menu.
    MenuNode windowList()
    {
        MenuNode n;
        n.kind = K::WindowList;
        return n;
    }

    std::vector<MenuNode> buildMenuBar()
    {
        // The bar's menus appear in push order: File, Prober, Display / Info, Enhance Data, Manual
        // Programming, Keep Out Areas, Test Points, Step and Repeat, TestList, Tools, Window and
        // Help, twelve in all.
        std::vector<MenuNode> bar;
        // In File, Open KTV Database then runs MDI_DisableOrEnableAutoAlign, and Print Report then
        // runs TL_SelectAllComponents. The IPC-D-356 export then fits the board view. New Board
        // and Open KTV Database carry the same gZHeightLearned flag.
        bar.push_back(menu("mnuMDI_File", "&File",
            { flagged(item("mnuMDI_NewBoard", "New Board", keys::MDI_NewBoard_WithConfirmation),
                  { "gZHeightLearned", 0 }),
                flagged(item("mnuMDI_OpenKTVDatabase", "Open KTV Database",
                            keys::MDI_Open_KTVDatabase, keys::MDI_DisableOrEnableAutoAlign),
                    { "gZHeightLearned", 0 }),
                item("mnuMDI_SaveKTVDatabase", "Save KTV Database", keys::MDI_Save_KTVDatabase),
                sep(), readCadNetlistMenu(), sep(),
                menu("mnuMDI_Import", "Import",
                    { item("mnuMDI_OpenMorlixDatabase", "Open Morlix Database",
                          keys::MDI_Open_MorlixDatabase),
                        item("mnuMDI_OpenKTV700Version1_00Database",
                            "Open KTV700 Database - Version 1.00 ",
                            keys::MDI_Open_KTVVersion1_00Database),
                        item("mnuPU_TL_ImportCnt", "Import CNT", keys::TL_ImportCnt) }),
                menu("mnuMDI_Export", "Export",
                    { menu("mnuMDI_PCBManufacturingFormats", "PCB Manufacturing Formats",
                        { item("mnuMDI_ExportIPCD356", "IPC-D-356 Netlist", keys::EXP_Write_IPCD356,
                              keys::BV_Display_Extents),
                            item("mnuMDI_VorloNOXT", "Vorlo NOXT", keys::MDI_VorloNOXT) }) }),
                sep(), item("mnuMDI_LoadSnapshot", "Load Snapshot", keys::MDI_LoadSnapshot),
                item("mnuMDI_SaveSnapshot", "Save Snapshot", keys::MDI_SaveSnapshot), sep(),
                item("mnuMDI_LinkSchematicFile", "Link Schematic File",
                    keys::MDI_LinkAndOpenSchematic),
                item("mnuMDI_BoardNotes", "Board Notes", keys::frmKTV_BoardNotes), sep(),
                item("mnuMDI_PrintSignatures", "Print Signatures", keys::TL_Print),
                item("mnuMDI_PrintReport", "Print Report", keys::frmKTV_PrintReport,
                    keys::TL_SelectAllComponents),
                sep(), item("mnuMDI_Exit", "Exit", keys::mnuMDI_Exit_Click) }));

        // The three alignment-point items and Clear Alignment Points run board view keys, not
        // prober keys, although they sit in the Prober menu.
        bar.push_back(menu("mnuMDI_Prober", "&Prober",
            { item("mnuMDI_Prober_Align", "Align Board", keys::MDI_Prober_Align),
                item("mnuMDI_Prober_SafeFlyHeight", "Set Safe Fly Height",
                    keys::MDI_Prober_SafeFlyHeight),
                item("mnuMDI_Prober_Options", "Prober Options", keys::MDI_Prober_Options),
                item("mnuMDI_Prober_FastHome", "Prober Fast Home", keys::MDI_Prober_FastHome),
                item("mnuMDI_Prober_Home", "Prober Home", keys::MDI_Prober_Home),
                item("mnuMDI_Prober_Calibrate", "Prober Calibration", keys::MDI_Prober_Calibrate),
                item(
                    "mnuMDI_ProberDiagnostics", "Prober Diagnostics", keys::MDI_Prober_Diagnostics),
                sep(),
                item("mnuBV_Set_1stAlignmentPoint", "Set 1st Alignment Point",
                    keys::BV_Set_1stAlignmentPoint),
                item("mnuBV_Set_2ndAlignmentPoint", "Set 2nd Alignment Point",
                    keys::BV_Set_2ndAlignmentPoint),
                item("mnuBV_Set_3rdAlignmentPoint", "Set 3rd Alignment Point",
                    keys::BV_Set_3rdAlignmentPoint),
                item("mnuBV_Clear_AlignmentPoints", "Clear Alignment Points",
                    keys::BV_Clear_AlignmentPoints) }));

        // The bracketed keys are part of the caption text; no field set here holds a shortcut.
        bar.push_back(menu("mnuBV_DisplayInfo", "&Display / Info",
            { item("mnuBV_Zoom_In", "Zoom In - [+]", keys::BV_Zoom_In),
                item("mnuBV_Zoom_Out", "Zoom Out- [-]", keys::BV_Zoom_Out),
                item("mnuBV_Display_Extents", "Display Extents - [Home]", keys::BV_Display_Extents),
                sep(), item("mnuBV_Pan_Left", "Pan Left - [Left]", keys::BV_Pan_Left),
                item("mnuBV_Pan_Right", "Pan Right - [Right]", keys::BV_Pan_Right),
                item("mnuBV_Pan_Up", "Pan Up - [Up]", keys::BV_Pan_Up),
                item("mnuBV_Pan_Down", "Pan Down - [Down]", keys::BV_Pan_Down), sep(),
                item("mnuBV_Mirror_All", "Mirror All - [Space]", keys::BV_Mirror_All),
                item("mnuBV_Display_Options", "Display Options", keys::BV_Display_Options), sep(),
                item("mnuBV_Query_Pad", "Query Pad - [P]", keys::BV_Query_Pad),
                item("mnuBV_Query_TestPoint", "Query Test Point - [T]", keys::BV_Query_TestPoint),
                sep(),
                item("mnuBV_Highlight_1stNet", "Highlight Fault 1 - [1]",
                    keys::BV_Highlight_FirstNet),
                item("mnuBV_Highlight_2ndNet", "Highlight Fault 2 - [2]",
                    keys::BV_Highlight_SecondNet),
                item("mnuBV_Clear_NetHighlights", "Clear Highlighted Faults - [0]",
                    keys::BV_Highlight_Clear),
                item("mnuBV_Highlight_Fault_Information", "Fault Information",
                    keys::BV_Highlight_Fault_Information),
                item("mnuBV_Toggle_FaultDisplay", "Toggle Fault Display - [X]",
                    keys::BV_HighlightAllLayers_Toggle),
                item("mnuBV_FaultEntry", "Fault Entry - [F]", keys::BV_FaultEntry), sep(),
                item("mnuBV_Net_Information", "Net Information", keys::BV_Net_Information) }));

        bar.push_back(menu("mnuBV_EnhanceData", "&Enhance Data",
            { item("mnuBV_Rotate", "Rotate Data", keys::BV_Rotate),
                item("mnuBV_Mirror", "Mirror Data", keys::BV_Mirror),
                item("mnuBV_Move", "Move Data", keys::BV_Move_All), sep(),
                item("mnuBV_RemoveCADData", "Remove Data", keys::BV_RemoveCadData),
                item("mnuBV_RenameVias", "Rename Vias", keys::BV_RenameVias), sep(),
                item("mnuBV_CreateComponentName", "Create Component Name - [N]",
                    keys::BV_Create_Component),
                item("mnuBV_LoadComponentPins", "Load Component Pins - [L]",
                    keys::BV_Load_ComponentPins),
                item("mnuBV_AddSeriesofPins", "Add Series of Pins - [S]",
                    keys::BV_Add_SeriesofPins) }));

        // Manual Program - QR runs the barcode point key; the menu's own key is the manual
        // programming mode menu key passed last.
        bar.push_back(menu("mnuBV_ManualProgramming", "&Manual Programming",
            { item("mnuBV_Manual_Program_Align", "Manual Program - Align",
                  keys::BV_Manual_Program_Align),
                sep(),
                item("mnuBV_Manual_Program_SP", "Manual Program - Single Point",
                    keys::BV_Manual_Program_SP),
                item("mnuBV_Manual_Program_SIL", "Manual Program - SIL",
                    keys::BV_Manual_Program_SIL),
                item("mnuBV_Manual_Program_SOIC", "Manual Program - SOIC",
                    keys::BV_Manual_Program_SOIC),
                item("mnuBV_Manual_Program_DIL", "Manual Program - DIL",
                    keys::BV_Manual_Program_DIL),
                item("mnuBV_Manual_Program_QFP", "Manual Program - QFP",
                    keys::BV_Manual_Program_QFP),
                item("mnuBV_Manual_Program_QR", "Manual Program - QR",
                    keys::BV_Manual_Program_BarcodePoint),
                sep(),
                item("mnuBV_Manual_Program_Copy_Component", "Copy Component",
                    keys::BV_Manual_Program_Copy_Component),
                item("mnuBV_Manual_Program_Delete_Component", "Delete Component",
                    keys::BV_Manual_Program_Delete_Component),
                sep(),
                item("mnuBV_Manual_Program_Pitch_Pins_Count", "Pitch and Pins Count",
                    keys::BV_Manual_Program_Pitch_Pins_Count) },
            keys::BV_ManualProgram_Mode_Menu));

        bar.push_back(menu("mnuBV_KeepOutAreas", "&Keep Out Areas",
            { item("mnuBV_AdvancedKeepOutOptions", "Advanced Keep Out Options",
                  keys::BV_Advanced_KeepOutOptions),
                sep(),
                item("mnuBV_AddKeepOutPoint", "Add Keep Out Point - [A]", keys::BV_Add_KeepOut),
                item("mnuBV_DeleteKeepOutPoint", "Delete Keep Out Point - [D]",
                    keys::BV_Delete_KeepOut),
                item("mnuBV_AddKeepOutComponent", "Add Keep Out Component - [C]",
                    keys::BV_AddComponent_KeepOut),
                item("mnuBV_RemoveKeepOutComponent", "Remove Keep Out Component - [R]",
                    keys::BV_RemoveComponent_KeepOut) },
            keys::BV_KeepOut_Mode_Menu));

        bar.push_back(menu("mnuBV_TestPoints", "&Test Points",
            { item(
                  "mnuBV_AllocateTestPoints", "Allocate Test Points", keys::BV_Allocate_TestPoints),
                sep(), item("mnuBV_AddTestPoint", "Add Test Point - [A]", keys::BV_Add_TestPoint),
                item("mnuBV_DeleteTestPoint", "Delete Test Point - [D]", keys::BV_Delete_TestPoint),
                item("mnuBV_OffsetTestPoint", "Offset Test Point - [O]", keys::BV_Offset_TestPoint),
                item("mnuBV_JogTestPointsOutward", "Jog Test Points Outward - [J]",
                    keys::BV_Jog_TestPoint),
                item("mnuBV_JogTestPointsInward", "Jog Test Points Inward - [I]",
                    keys::BV_InJog_TestPoint),
                item("mnuBV_RemoveComponentsTestPoints", "Remove Components Test Points - [R]",
                    keys::BV_RemoveComponent_TestPoint),
                item("mnuBV_UndoTestPointMovements", "Undo Test Point Movements - [U]",
                    keys::BV_UnJog_TestPoint) },
            keys::BV_TestPoint_Mode_Menu));

        // Step and Repeat holds a single item and no open key.
        bar.push_back(menu("mnuBV_StepandRepeat", "&Step and Repeat",
            { item("mnuBV_StepandRepeatTestData", "Step and Repeat Test Data",
                keys::BV_StepAndRepeat) }));

        // Test Slow Motion, Test and Repeat Test Failed Pins all run TL_Test. Only the flags on
        // the first and the third set them apart.
        bar.push_back(menu("mnuTL_TestList", "Test&List",
            { item("mnuTL_SetAsaProperties", "Set Test Properties", keys::TL_SetAsaProperties),
                item("mnuTL_SetAsaPropertiesTolerance", "Set Test Tolerance",
                    keys::TL_SetAsaPropertiesTolerance),
                item("mnuTL_ComponentPinsList", "Component Pins List", keys::TL_ComponentPinsList),
                sep(),
                flagged(item("mnuTL_Test_Slow_Motion", "Test Slow Motion", keys::TL_Test),
                    { "gSlowMotionTest", 1, true, 0 }),
                item("mnuTL_Test", "Test", keys::TL_Test),
                item("mnuTL_TestAll", "Test All", keys::TL_TestAll),
                item("mnuTL_TestAll_WithAutoAlign", "Test All with Auto Align",
                    keys::TL_TestAll_AutoAlgin),
                flagged(item("mnuTL_Test_CriticalNets", "Test Critical Nets", keys::TL_TestAll_CNT),
                    { "gCriticalNetRun", -1, true, 0 }),
                flagged(
                    item("mnuTL_RepeatTestFailedPins", "Repeat Test Failed Pins", keys::TL_Test),
                    { "gRepeatOnFail", -1 }),
                item("mnuTL_StopTest", "Stop", keys::TL_StopTest), sep(),
                item("mnuTL_SaveAlternateSignatures", "Save Alternate Signatures",
                    keys::TL_SaveAlternateSignatures),
                item("mnuTL_DeleteAlternateSignatures", "Delete Alternate Signatures",
                    keys::TL_DeleteAlternateSignatures),
                item("mnuTL_ReplaceReferenceSignatures", "Replace Reference Signatures",
                    keys::TL_ReplaceReferenceSignatures),
                sep(), item("mnuTL_InspectionMode", "Inspection Mode", keys::TL_InspectionMode),
                item("mnuTL_AsaView", "Nodal Impedance View", keys::TL_AsaView),
                item("mnuTL_ClearResults", "Clear Results", keys::TL_ClearResults), sep(),
                item("mnuTL_Find", "Find  -  [Ctrl + F]", keys::TL_Find),
                item("mnuTL_FindAgain", "Find Next  -  [F3]", keys::TL_FindNext) }));

        // Tools holds only KTV Configuration, under the object name mnuMDI_Configure.
        bar.push_back(menu("mnuMDI_Configure", "T&ools",
            { item("mnuMDI_KTV_Configuration", "KTV Configuration", keys::ShowConfiguration) }));

        // windowList() closes the Window menu, after the minimise and restore items.
        bar.push_back(menu("mnuMDI_Window", "&Window",
            { item("mnuMDI_TileHorizontally", "Tile Horizontally",
                  keys::mnuMDI_TileHorizontally_Click),
                item("mnuMDI_TileVertically", "Tile Vertically", keys::mnuMDI_TileVertically_Click),
                item("mnuMDI_Cascade", "Cascade", keys::mnuMDI_Cascade_Click), sep(),
                item("mnuMDI_MinimiseAll", "Minimise All Windows", keys::MinimiseAllViews),
                item("mnuMDI_RestoreAll", "Restore All Windows", keys::RestoreAllViews),
                windowList() }));

        bar.push_back(menu("mnuMDI_Help", "&Help",
            { item("mnuMDI_HelpContents", "KTV730 Help", keys::ShowHelpContents), sep(),
                menu("mnuMDI_License", "License",
                    { item(
                        "mnuMDI_LicenceAgreement", "License Agreement", keys::frmKTV_AboutLegal) }),
                sep(), item("mnuMDI_HelpAboutVorlo", "About KTV730 Software", keys::ShowAboutBox),
                item("mnuMDI_VisitWebsite", "Visit www.vorlo.com", keys::VisitWebsite) }));
        return bar;
    }

    // An item() with its checkable field set when asked; only the seven signature view sort items
    // pass true.
    MenuNode popupItem(
        std::string_view name, std::string_view caption, TableKey key, bool checkable = false)
    {
        MenuNode n = item(name, caption, key);
        n.checkable = checkable;
        return n;
    }

    // An item() with its direct field set; only the test list popup's Find and Find Next use it.
    MenuNode directItem(std::string_view name, std::string_view caption, TableKey key)
    {
        MenuNode n = item(name, caption, key);
        n.direct = true;
        return n;
    }

    std::vector<MenuNode> buildPopups()
    {
        // Three popups, pushed in this order: board view, test list and signature view.
        std::vector<MenuNode> popups;
        // The board view popup reuses keys that the Display / Info menu also runs (zoom, extents,
        // queries and fault highlights). It adds three lookups of its own: selecting a component
        // and finding a component or a net on the schematic.
        popups.push_back(menu("mnuPU_BV_PopUp", "PopUp_BoardView",
            { popupItem("mnuPU_BV_Zoom_In", "Zoom In - [+]", keys::BV_Zoom_In),
                popupItem("mnuPU_BV_Zoom_Out", "Zoom Out- [-]", keys::BV_Zoom_Out),
                popupItem("mnuPU_BV_Display_Extents", "Display Extents - [Home]",
                    keys::BV_Display_Extents),
                sep(), popupItem("mnuPU_BV_Query_Pad", "Query Pad - [P]", keys::BV_Query_Pad),
                popupItem(
                    "mnuPU_BV_Query_TestPoint", "Query Test Point - [T]", keys::BV_Query_TestPoint),
                popupItem("mnuPU_BV_Highlight_1stNet", "Highlight Fault 1 - [1]",
                    keys::BV_Highlight_FirstNet),
                popupItem("mnuPU_BV_Highlight_2ndNet", "Highlight Fault 2 - [2]",
                    keys::BV_Highlight_SecondNet),
                popupItem("mnuPU_BV_Clear_NetHighlights", "Clear Highlighted Faults - [0]",
                    keys::BV_Highlight_Clear),
                sep(),
                popupItem("mnuPU_BV_SelectComponent", "Select Component", keys::BV_SelectComponent),
                popupItem("mnuPU_BV_FindComponentOnSchematic", "Find Component on Schematic",
                    keys::BV_FindComponentOnSchematic),
                popupItem("mnuPU_BV_FindNetNameOnSchematic", "Find Net Name on Schematic",
                    keys::BV_FindNetNameOnSchematic) }));
        // The last two items come from directItem and are the only direct items in the popups; the
        // other seven are plain popupItems.
        popups.push_back(menu("mnuPU_TL_Popup", "PopUp_TestList",
            { popupItem(
                  "mnuPU_TL_SetAsaProperties", "Set Test Properties", keys::TL_SetAsaProperties),
                popupItem("mnuPU_TL_ComponentPinsList", "Component Pins List",
                    keys::TL_ComponentPinsList),
                popupItem("mnuPU_TL_AsaView", "Nodal Impedance View", keys::TL_AsaView),
                popupItem("mnuPU_TL_SelectAllComponents", "Select All Components",
                    keys::TL_SelectAllComponents),
                popupItem("mnuPU_TL_SortByResult", "Sort By Result", keys::TL_SortByResult),
                popupItem(
                    "mnuPU_TL_SortByComponent", "Sort By Component", keys::TL_SortByComponent),
                popupItem("mnuPU_TL_Print", "Print", keys::TL_Print), sep(),
                directItem("mnuPU_TL_Find", "Find  -  [Ctrl + F]", keys::TL_Find),
                directItem("mnuPU_TL_FindAgain", "Find Next  -  [F3]", keys::TL_FindNext) }));
        // Seven sort items are checkable; Go to Selected Pin and View Alternate Signatures are
        // not.
        popups.push_back(menu("mnuPU_SV_PopUp", "PopUp_SignatureView",
            { popupItem("mnuPU_SV_SortByJunction", "Sort by Junction", keys::SV_SortByJunctionRange,
                  true),
                popupItem("mnuPU_SV_SortByLogic", "Sort by Logic", keys::SV_SortByLogicRange, true),
                popupItem("mnuPU_SV_SortByLow", "Sort by Low", keys::SV_SortByLowRange, true),
                popupItem(
                    "mnuPU_SV_SortByMedium", "Sort By Medium", keys::SV_SortByMediumRange, true),
                popupItem("mnuPU_SV_SortByHigh", "Sort By High", keys::SV_SortByHighRange, true),
                popupItem("mnuPU_SV_SortByError", "Sort by Error", keys::SV_SortByDeviation, true),
                popupItem("mnuPU_SV_SortByPins", "Sort by Pins", keys::SV_SortByPins, true),
                popupItem(
                    "mnuPU_SV_GoToSelectedPin", "Go to Selected Pin", keys::SV_GoToSelectedPin),
                popupItem("mnuPU_SV_ViewAlternateSignatures", "View Alternate Signatures",
                    keys::SV_ViewAlternateSignatures) }));
        return popups;
    }

} // namespace

std::string_view cadMenuKey(const CadMenuEntry& entry)
{
    // Every IPC-2581 entry runs the fixed key "mnuMDI_Ipc2581File_Click"; any other entry runs the
    // reader key it names itself.
    return entry.action == CadMenuAction::Ipc2581 ? std::string_view("mnuMDI_Ipc2581File_Click")
                                                  : std::string_view(entry.reader);
}

const std::vector<MenuNode>& menuBarTable()
{
    // Built once on the first call, and the language makes that first initialisation thread-safe.
    // It is never changed afterwards, so references and pointers into the tree stay valid for the
    // program's life.
    static const std::vector<MenuNode> table = buildMenuBar();
    return table;
}

const std::vector<MenuNode>& popupMenuTable()
{
    // Like the menu bar: built once and shared by reference.
    static const std::vector<MenuNode> table = buildPopups();
    return table;
}

const std::vector<std::string_view>& popupDispatchKeys()
{
    // Holds 27 literal names: nine SV_, seven TL_ and eleven BV_. That is as many as the
    // non-direct items of the signature view, test list and board view popups; the two direct Find
    // items have no entry.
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

// Gives the main toolbar in display order, as buttons, separators and one placeholder.
const std::vector<ToolbarItem>& mainToolbarTable()
{
    using T = ToolbarItem::Kind;
    // button wraps a CommandRow into a Button item, and separator carries an empty row. Both are
    // locals used only while the static table is first initialised.
    const auto button = [](CommandRow row) { return ToolbarItem { T::Button, row }; };
    const ToolbarItem separator { T::Separator, {} };
    // Toolbar keys name buttons and can differ from the command they run: "MDI_Auto_Align" runs
    // MDI_Prober_Auto_Align, and "MDI_Board_View" runs MDI_FocusBoardView. The "place" entry is a
    // Placeholder, not a button, and the last button has no tooltip. Designated initializers leave
    // the unnamed CommandRow fields at their defaults.
    static const std::vector<ToolbarItem> table = {
        button({ .key = "MDI_NewBoard",
            .tooltip = "Start New Board",
            .runs = keys::MDI_NewBoard_WithConfirmation,
            .picture = ":/toolbar/new_board.svg" }),
        button({ .key = "MDI_Open_KTVDatabase",
            .tooltip = "Open KTV File",
            .runs = keys::MDI_Open_KTVDatabase,
            .picture = ":/toolbar/open_job.svg" }),
        button({ .key = "MDI_Save_KTVDatabase",
            .tooltip = "Save KTV File",
            .runs = keys::MDI_Save_KTVDatabase,
            .picture = ":/toolbar/save_job.svg" }),
        separator,
        button({ .key = "MDI_Prober_Align",
            .tooltip = "Align prober",
            .runs = keys::MDI_Prober_Align,
            .picture = ":/toolbar/align_prober.svg" }),
        button({ .key = "MDI_Auto_Align",
            .tooltip = "Auto align prober",
            .runs = keys::MDI_Prober_Auto_Align,
            .picture = ":/toolbar/auto_align.svg" }),
        button({ .key = "MDI_Prober_Home",
            .tooltip = "Home The Prober",
            .runs = keys::MDI_Prober_Home,
            .picture = ":/toolbar/prober_home.svg" }),
        button({ .key = "MDI_Prober_FastHome",
            .tooltip = "Park Prober",
            .runs = keys::MDI_Prober_FastHome,
            .picture = ":/toolbar/park_prober.svg" }),
        button({ .key = "MDI_Prober_SafeFlyHeight",
            .tooltip = "Set Safe Fly Height For Prober",
            .runs = keys::MDI_Prober_SafeFlyHeight,
            .picture = ":/toolbar/safe_fly_height.svg" }),
        button({ .key = "MDI_Prober_Options",
            .tooltip = "Prober Options / Settings",
            .runs = keys::MDI_Prober_Options,
            .picture = ":/toolbar/prober_options.svg" }),
        separator,
        button({ .key = "MDI_Board_View",
            .tooltip = "Focus BoardView",
            .runs = keys::MDI_FocusBoardView,
            .picture = ":/toolbar/board_view.svg" }),
        button({ .key = "MDI_TestList_View",
            .tooltip = "Focus TestList View",
            .runs = keys::MDI_FocusTestList,
            .picture = ":/toolbar/test_list_view.svg" }),
        button({ .key = "MDI_Signature_View",
            .tooltip = "Focus Signature View",
            .runs = keys::MDI_FocusSignatureView,
            .picture = ":/toolbar/signature_view.svg" }),
        button({ .key = "MDI_Schematic_View",
            .tooltip = "Focus Schematic View",
            .runs = keys::MDI_FocusSchematic_View,
            .picture = ":/toolbar/schematic_view.svg" }),
        button({ .key = "MDI_Camera_View",
            .tooltip = "Focus Camera View",
            .runs = keys::MDI_FocusCameraView,
            .picture = ":/toolbar/camera_view.svg" }),
        separator,
        button({ .key = "MDI_Camera_On",
            .tooltip = "Switch Camera Off",
            .runs = keys::CameraOnOff,
            .picture = ":/toolbar/camera_on.svg" }),
        button({ .key = "MDI_Camera_Size",
            .tooltip = "Toggle Camera Size",
            .runs = keys::ToggleCameraViewSize,
            .picture = ":/toolbar/camera_size.svg" }),
        separator,
        button({ .key = "MDI_Layout_Default",
            .tooltip = "Default Windows Layout",
            .runs = keys::DefaultLayout,
            .picture = ":/toolbar/layout_default.svg" }),
        button({ .key = "MDI_Layout_Large",
            .tooltip = "Large Windows Layout",
            .runs = keys::LargeLayout,
            .picture = ":/toolbar/layout_large.svg" }),
        button({ .key = "MDI_Layout_Cascade",
            .tooltip = "Cascaded Windows Layout",
            .runs = keys::CascadeLayout,
            .picture = ":/toolbar/layout_cascade.svg" }),
        separator,
        button({ .key = "MDI_LiveInstrument",
            .tooltip = "Live Instrument Mode",
            .runs = keys::MDI_LiveInstrument,
            .picture = ":/toolbar/live_instrument.svg" }),
        button({ .key = "MDI_Visual_Compare",
            .tooltip = "Visual Compare Tool",
            .runs = keys::MDI_Visual_Compare,
            .picture = ":/toolbar/visual_compare.svg" }),
        separator,
        button({ .key = "MDI_External_Instruments",
            .tooltip = "External Instruments",
            .runs = keys::MDI_External_Instruments,
            .picture = ":/toolbar/external_instruments.svg" }),
        button({ .key = "MDI_Set_LaserPointer_new1",
            .tooltip = "Activate deactivate laser pointer",
            .runs = keys::MDI_ToggleLaserPointer,
            .picture = ":/toolbar/laser_pointer.svg" }),
        separator,
        button({ .key = "MDI_TouchScreen_View",
            .tooltip = "Open the touch view",
            .runs = keys::MDI_TouchScreen_View,
            .picture = ":/toolbar/touch_view.svg" }),
        { T::Placeholder, { .key = "place" } },
        button({ .key = "MDI_Vorlo_Icon",
            .runs = keys::ShowAboutBox,
            .picture = ":/toolbar/about.svg" }),
    };
    return table;
}

const std::vector<const CommandRow*>& mainToolbarCommands()
{
    // The camera button's second face. It has the same CameraOnOff command as MDI_Camera_On, with
    // the off picture and the opposite tooltip. It is not in the toolbar table, so it is added to
    // the command rows for key lookups.
    static const CommandRow cameraOff { .key = "MDI_Camera_Off",
        .tooltip = "Switch Camera On",
        .runs = keys::CameraOnOff,
        .picture = ":/toolbar/camera_off.svg" };
    // Pointers into the static toolbar table stay valid because that table is never changed.
    // Separators and the placeholder are left out, so 25 buttons plus the camera-off row give 26
    // rows.
    static const std::vector<const CommandRow*> rows = [] {
        std::vector<const CommandRow*> out;
        for (const ToolbarItem& item : mainToolbarTable()) {
            if (item.kind == ToolbarItem::Kind::Button)
                out.push_back(&item.command);
        }
        // The camera-off row comes after every toolbar button, so it is always the last row.
        out.push_back(&cameraOff);
        return out;
    }();
    return rows;
}

std::optional<std::string_view> toolbarTarget(std::string_view key)
{
    // A linear search in which the first match wins. For example, "MDI_Camera_Off" gives
    // keys::CameraOnOff, while "place" or an unknown key gives nullopt.
    for (const CommandRow* row : mainToolbarCommands()) {
        if (row->key == key)
            return row->runs;
    }
    return std::nullopt;
}

// Depth-first in pre-order: each node is visited before its children, and siblings in table order,
// separators and window lists included. The recursion goes as deep as the menus nest, deepest
// under File, Export and PCB Manufacturing Formats.
void forEachMenuNode(
    const std::vector<MenuNode>& nodes, const std::function<void(const MenuNode&)>& visit)
{
    for (const auto& node : nodes) {
        visit(node);
        forEachMenuNode(node.children, visit);
    }
}

} // namespace ktv
