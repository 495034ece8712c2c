/*
 * Holds the "Read CAD Netlist" menu as a constant table, together with a registry that maps reader
 * procedure names to functions. The table is built once on first use and is looked up by item
 * control. A row names its reader only as a string, and findCadReader turns that string into a
 * function, returning nullptr for a name nobody registered. Several rows share one reader, such as
 * IP_GenCad_ReadGenCAD behind the Bartels, GenCAD, OrCAD, Seetrax and Veribest items, and the rows
 * of one submenu sit next to each other. Both the table and the registry are function-local
 * statics, so each exists from its first call on.
 */
#include "cadimport/common/cad_menu.h"

#include <string>
#include <unordered_map>

namespace ktv
{

const std::vector<CadMenuEntry>& cadNetlistMenu()
{
    using A = CadMenuAction;
    // The vector is built on the first call only, and every later call and every pointer from
    // findCadMenuEntry refers to this one vector. Rows leave planned at its default of false. The
    // first row sits directly in the menu, with empty submenu fields and an empty reader name, and
    // the Cadence and Gerber rows name forms rather than procedures, under ReaderForm.
    static const std::vector<CadMenuEntry> menu = {
        { "", "", "Read IPC2581 File", "mnuMDI_Ipc2581File", A::Ipc2581, "" },
        { "Read Bartels Auto Engineer", "mnuMDI_BartelsAutoEngineer", "IPC-D-356 Netlist",
            "mnuMDI_Bartels_IPCD356", A::Reader, "IP_IPCD356_ReadNetlist" },
        { "Read Bartels Auto Engineer", "mnuMDI_BartelsAutoEngineer", "GenCAD CAD File",
            "mnuMDI_Bartels_GenCAD", A::Reader, "IP_GenCad_ReadGenCAD" },
        { "", "", "Read BoardMaker Jig File", "mnuMDI_BoardMakerJigFile", A::Reader,
            "IP_Boardmaker_ReadJig" },
        { "Read Cadence", "mnuMDI_Cadence", "IPC-D-356 / Track Files",
            "mnuMDI_CadenceIPCD356TrackFiles", A::ReaderForm, "frmBRCadenceUI" },
        { "Read Cadstar / Visula", "mnuMDI_CadstarVisula", "Cadstar / Visula CADIF",
            "mnuMDI_CadstarVisulaCADIF", A::Reader, "IP_CadstarVisuala_ReadCADIF" },
        { "Read Eagle", "mnuMDI_Eagle", "Eagle KTV700 Export File", "mnuMDI_EagleKTV700ExportFile",
            A::Reader, "IP_Eagle_ReadExportFile" },
        { "Read FabMaster", "mnuMDI_FabMaster", "FabMaster Parts Pins List",
            "mnuMDI_FabMasterPartsPinsList", A::Reader, "IP_FabMaster_ReadPartsPinsList" },
        { "Read FabMaster", "mnuMDI_FabMaster", "FabMaster Archive File",
            "mnuMDI_FabMasterArchiveFile", A::Reader, "IP_FabMaster_ReadArchive" },
        { "Read GenCAD", "mnuMDI_GenCAD", "GenCAD CAD File", "mnuMDI_GenCADCADFile", A::Reader,
            "IP_GenCad_ReadGenCAD" },
        { "Read Gerber", "mnuMDI_Gerber", "Gerber Plot Data", "mnuMDI_GerberPlotData",
            A::ReaderForm, "frmBRGerber" },
        { "Read Kades-G", "mnuMDI_KadesG", "Kades-G Database File", "mnuMDI_KadesGDatabaseFile",
            A::Reader, "IP_KadesG_ReadDatabase" },
        { "Read IPC-D-356", "mnuMDI_PIPC", "IPC-D-356 Netlist", "mnuMDI_IPCD356", A::Reader,
            "IP_IPCD356_ReadNetlist" },
        { "Read Lavenir", "mnuMDI_Lavenir", "Lavenir F04 Format", "mnuMDI_LavenirF04", A::Reader,
            "IP_Lavenir_ReadF04" },
        { "Read Mentor Boardstation", "mnuMDI_MentorBoardstation", "Mentor Neutral File",
            "mnuMDI_NeutralFile", A::Reader, "IP_Mentor_ReadNeutralFile" },
        { "Read Mentor Boardstation", "mnuMDI_MentorBoardstation", "Mentor Routes File",
            "mnuMDI_RoutesFile", A::Reader, "IP_Mentor_ReadRoutesFile" },
        { "Read Mentor Integra", "mnuMDI_MentorIntegra", "Integra TXF Format",
            "mnuMDI_IntegraTXFFormat", A::Reader, "IP_TopCADV5_ReadTXF" },
        { "Read OrCAD", "mnuMDI_OrCAD", "GenCAD CAD File", "mnuMDI_OrCADGenCADCADFile", A::Reader,
            "IP_GenCad_ReadGenCAD" },
        { "Read PADS PowerPCB", "mnuMDI_PADSPowerPCB", "PADS PowerPCB HyperLynx",
            "mnuMDI_PADSPowerPCBHyperLynx", A::Reader, "IP_Hyperlynx_ReadHYP" },
        { "Read P-CAD", "mnuMDI_PCAD", "P-CAD 2002 / 2004 PCB", "mnuMDI_PCAD2002PCB", A::Reader,
            "IP_PCAD2002_ReadExportFile" },
        { "Read P-CAD", "mnuMDI_PCAD", "P-CAD PDIF", "mnuMDI_PCADPDIF", A::Reader,
            "IP_PCADPDIF_ReadPDIF" },
        { "Read Prisma", "mnuMDI_Prisma", "Prisma CXF File", "mnuMDI_PrismaCXFFile", A::Reader,
            "IP_Prisma_ReadCXF" },
        { "Read Protel", "mnuMDI_Protel", "Protel HyperLynx", "mnuMDI_ProtelHyperLynx", A::Reader,
            "IP_Hyperlynx_ReadHYP" },
        { "Read Seetrax Ranger", "mnuMDI_SeetraxRanger", "GenCAD CAD File",
            "mnuMDI_SeetraxGenCADCADFile", A::Reader, "IP_GenCad_ReadGenCAD" },
        { "Read SuperMax ECAD", "mnuMDI_SuperMaxECAD", "IPC-D-356 Netlist",
            "mnuMDI_SuperMaxECADIPCD356", A::Reader, "IP_IPCD356_ReadNetlist" },
        { "Read Target", "mnuMDI_Target", "Target KTV700 Export File",
            "mnuMDI_TargetKTV700ExportFile", A::Reader, "IP_Target_ReadExportFile" },
        { "Read Theda", "mnuMDI_Theda", "Theda TL File Version 4", "mnuMDI_ThedaTLFilev4",
            A::Reader, "IP_Theda_ReadTL" },
        { "Read Theda", "mnuMDI_Theda", "Theda TL File Version 5", "mnuMDI_ThedaTLFilev5",
            A::Reader, "IP_Theda_ReadTL" },
        { "Read Theda", "mnuMDI_Theda", "Theda TL File Version 6", "mnuMDI_ThedaTLFilev6",
            A::Reader, "IP_Theda_ReadTLv6" },
        { "Read Toshiba", "mnuMDI_Toshiba", "Toshiba Component Positions (.drm)",
            "mnuMDI_ToshibaComponentPosition", A::Reader, "IP_Toshiba_ReadComponentPositions" },
        { "Read UniCAD", "mnuMDI_UniCAD", "UniDAT File", "mnuMDI_UniCADUniDAT", A::Reader,
            "IP_Unicad_ReadUniDAT" },
        { "Read Veribest", "mnuMDI_Veribest", "GenCAD CAD File", "mnuMDI_VeribestGenCADCADFile",
            A::Reader, "IP_GenCad_ReadGenCAD" },
        { "Read Vutrax", "mnuMDI_Vutrax", "Vutrax Engineers Cross Reference",
            "mnuMDI_VutraxEngineersCrossReference", A::Reader, "IP_Vutrax_ReadCrossReference" },
    };
    return menu;
}

const CadMenuEntry* findCadMenuEntry(std::string_view control)
{
    // A linear search that compares each control as a string_view. The first match wins, and since
    // the controls in the table are distinct, at most one row can match. The returned address
    // points into the static vector and stays valid for the program's life.
    for (const CadMenuEntry& entry : cadNetlistMenu())
        if (control == entry.control)
            return &entry;
    return nullptr;
}

namespace
{
    std::unordered_map<std::string, CadReader>& readerRegistry()
    {
        // The map lives inside a function so that it is constructed before its first use, even
        // when a registration runs during another file's static initialisation.
        static std::unordered_map<std::string, CadReader> registry;
        return registry;
    }
} // namespace

void registerCadReader(std::string_view name, CadReader reader)
{
    // operator[] inserts the name or overwrites its earlier reader, so registering a name twice
    // keeps the later function.
    readerRegistry()[std::string(name)] = reader;
}

CadReader findCadReader(std::string_view name)
{
    const auto& registry = readerRegistry();
    // Unlike operator[], find adds no entry for an unknown name. The key is copied into a
    // std::string because the map's default hash takes no string_view lookup.
    const auto it = registry.find(std::string(name));
    // nullptr covers readers that are not built in; a menu row whose name is missing here has
    // nothing to run.
    return it == registry.end() ? nullptr : it->second;
}

} // namespace ktv
