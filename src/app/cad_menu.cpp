/*
 * Describes the Read CAD Netlist menu as a static table of rows and builds a menu tree from it.
 * Each row gives an optional submenu with its caption, the item's caption and object name, the
 * command key it runs, and whether the board view is fitted afterwards. readCadNetlistMenu walks
 * the rows in table order. It places rows without a submenu straight under the menu and gathers
 * consecutive rows of one submenu under a single child menu node.
 */
#include "app/cad_menu.h"

namespace ktv {

const std::vector<CadMenuRow>& cadMenuTable()
{
    // Built once on the first call and kept for the program's life, so the returned reference
    // stays valid. Only the first row sets fitsBoardView to false; every other row keeps the
    // default true. Several items share one reader key under different submenus:
    // IP_GenCad_ReadGenCAD is run by five rows, IP_IPCD356_ReadNetlist by three, and
    // IP_Hyperlynx_ReadHYP and IP_Theda_ReadTL by two each. The item object names all differ.
    static const std::vector<CadMenuRow> rows = {
        {"", "", "Read IPC2581 File", "mnuMDI_Ipc2581File", "mnuMDI_Ipc2581File_Click", false},
        {"mnuMDI_BartelsAutoEngineer", "Read Bartels Auto Engineer", "IPC-D-356 Netlist",
         "mnuMDI_Bartels_IPCD356", "IP_IPCD356_ReadNetlist"},
        {"mnuMDI_BartelsAutoEngineer", "Read Bartels Auto Engineer", "GenCAD CAD File",
         "mnuMDI_Bartels_GenCAD", "IP_GenCad_ReadGenCAD"},
        {"", "", "Read BoardMaker Jig File", "mnuMDI_BoardMakerJigFile", "IP_Boardmaker_ReadJig"},
        {"mnuMDI_Cadence", "Read Cadence", "IPC-D-356 / Track Files",
         "mnuMDI_CadenceIPCD356TrackFiles", "mnuMDI_CadenceIPCD356TrackFiles_Click"},
        {"mnuMDI_CadstarVisula", "Read Cadstar / Visula", "Cadstar / Visula CADIF",
         "mnuMDI_CadstarVisulaCADIF", "IP_CadstarVisuala_ReadCADIF"},
        {"mnuMDI_Eagle", "Read Eagle", "Eagle KTV700 Export File", "mnuMDI_EagleKTV700ExportFile",
         "IP_Eagle_ReadExportFile"},
        {"mnuMDI_FabMaster", "Read FabMaster", "FabMaster Parts Pins List",
         "mnuMDI_FabMasterPartsPinsList", "IP_FabMaster_ReadPartsPinsList"},
        {"mnuMDI_FabMaster", "Read FabMaster", "FabMaster Archive File",
         "mnuMDI_FabMasterArchiveFile", "IP_FabMaster_ReadArchive"},
        {"mnuMDI_GenCAD", "Read GenCAD", "GenCAD CAD File", "mnuMDI_GenCADCADFile",
         "IP_GenCad_ReadGenCAD"},
        {"mnuMDI_Gerber", "Read Gerber", "Gerber Plot Data", "mnuMDI_GerberPlotData", "frmBRGerber"},
        {"mnuMDI_KadesG", "Read Kades-G", "Kades-G Database File", "mnuMDI_KadesGDatabaseFile",
         "IP_KadesG_ReadDatabase"},
        {"mnuMDI_PIPC", "Read IPC-D-356", "IPC-D-356 Netlist", "mnuMDI_IPCD356",
         "IP_IPCD356_ReadNetlist"},
        {"mnuMDI_Lavenir", "Read Lavenir", "Lavenir F04 Format", "mnuMDI_LavenirF04",
         "IP_Lavenir_ReadF04"},
        {"mnuMDI_MentorBoardstation", "Read Mentor Boardstation", "Mentor Neutral File",
         "mnuMDI_NeutralFile", "IP_Mentor_ReadNeutralFile"},
        {"mnuMDI_MentorBoardstation", "Read Mentor Boardstation", "Mentor Routes File",
         "mnuMDI_RoutesFile", "IP_Mentor_ReadRoutesFile"},
        {"mnuMDI_MentorIntegra", "Read Mentor Integra", "Integra TXF Format",
         "mnuMDI_IntegraTXFFormat", "IP_TopCADV5_ReadTXF"},
        {"mnuMDI_OrCAD", "Read OrCAD", "GenCAD CAD File", "mnuMDI_OrCADGenCADCADFile",
         "IP_GenCad_ReadGenCAD"},
        {"mnuMDI_PADSPowerPCB", "Read PADS PowerPCB", "PADS PowerPCB HyperLynx",
         "mnuMDI_PADSPowerPCBHyperLynx", "IP_Hyperlynx_ReadHYP"},
        {"mnuMDI_PCAD", "Read P-CAD", "P-CAD 2002 / 2004 PCB", "mnuMDI_PCAD2002PCB",
         "IP_PCAD2002_ReadExportFile"},
        {"mnuMDI_PCAD", "Read P-CAD", "P-CAD PDIF", "mnuMDI_PCADPDIF", "IP_PCADPDIF_ReadPDIF"},
        {"mnuMDI_Prisma", "Read Prisma", "Prisma CXF File", "mnuMDI_PrismaCXFFile",
         "IP_Prisma_ReadCXF"},
        {"mnuMDI_Protel", "Read Protel", "Protel HyperLynx", "mnuMDI_ProtelHyperLynx",
         "IP_Hyperlynx_ReadHYP"},
        {"mnuMDI_SeetraxRanger", "Read Seetrax Ranger", "GenCAD CAD File",
         "mnuMDI_SeetraxGenCADCADFile", "IP_GenCad_ReadGenCAD"},
        {"mnuMDI_SuperMaxECAD", "Read SuperMax ECAD", "IPC-D-356 Netlist",
         "mnuMDI_SuperMaxECADIPCD356", "IP_IPCD356_ReadNetlist"},
        {"mnuMDI_Target", "Read Target", "Target KTV700 Export File",
         "mnuMDI_TargetKTV700ExportFile", "IP_Target_ReadExportFile"},
        {"mnuMDI_Theda", "Read Theda", "Theda TL File Version 4", "mnuMDI_ThedaTLFilev4",
         "IP_Theda_ReadTL"},
        {"mnuMDI_Theda", "Read Theda", "Theda TL File Version 5", "mnuMDI_ThedaTLFilev5",
         "IP_Theda_ReadTL"},
        {"mnuMDI_Theda", "Read Theda", "Theda TL File Version 6", "mnuMDI_ThedaTLFilev6",
         "IP_Theda_ReadTLv6"},
        {"mnuMDI_Toshiba", "Read Toshiba", "Toshiba Component Positions (.drm)",
         "mnuMDI_ToshibaComponentPosition", "IP_Toshiba_ReadComponentPositions"},
        {"mnuMDI_UniCAD", "Read UniCAD", "UniDAT File", "mnuMDI_UniCADUniDAT",
         "IP_Unicad_ReadUniDAT"},
        {"mnuMDI_Veribest", "Read Veribest", "GenCAD CAD File", "mnuMDI_VeribestGenCADCADFile",
         "IP_GenCad_ReadGenCAD"},
        {"mnuMDI_Vutrax", "Read Vutrax", "Vutrax Engineers Cross Reference",
         "mnuMDI_VutraxEngineersCrossReference", "IP_Vutrax_ReadCrossReference"},
    };
    return rows;
}

MenuNode readCadNetlistMenu()
{
    // The root node has no key of its own; only its children run commands.
    MenuNode menu;
    menu.kind = MenuNode::Kind::Menu;
    menu.name = "mnuMDI_ReadCADNetlist";
    menu.caption = "Read CAD Netlist";
    for (const auto& row : cadMenuTable()) {
        MenuNode item;
        item.name = row.item;
        item.caption = row.caption;
        item.key = row.runs;
        // Because the table leaves fitsBoardView at its default, every item except the IPC2581 one
        // also runs BV_Display_Extents after its reader.
        if (row.fitsBoardView)
            item.thenKey = "BV_Display_Extents";
        if (row.submenu.empty()) {
            menu.children.push_back(std::move(item));
            continue;
        }
        // Rows of one submenu stand together in the table.
        if (menu.children.empty() || menu.children.back().name != row.submenu) {
            MenuNode sub;
            sub.kind = MenuNode::Kind::Menu;
            sub.name = row.submenu;
            sub.caption = row.submenuCaption;
            menu.children.push_back(std::move(sub));
        }
        // back() is now the submenu node for this row, either just added or matched by the test
        // above.
        menu.children.back().children.push_back(std::move(item));
    }
    return menu;
}

}  // namespace ktv
