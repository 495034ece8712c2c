/*
 * Registers each neutral-format reader entry with the CAD menu under its own name. It covers
 * IPC-D-356, GenCAD, HyperLynx, Eagle and Target export files, P-CAD 2002 and Kades-G.
 */
#include "cadimport/neutral/neutral_readers.h"

#include "cadimport/common/cad_menu.h"
#include "cadimport/neutral/export_script_reader.h"
#include "cadimport/neutral/gencad_reader.h"
#include "cadimport/neutral/hyperlynx_reader.h"
#include "cadimport/neutral/ipcd356_reader.h"
#include "cadimport/neutral/kadesg_reader.h"
#include "cadimport/neutral/pcad2002_reader.h"

namespace ktv
{

void registerNeutralReaders()
{
    registerCadReader("IP_IPCD356_ReadNetlist", IP_IPCD356_ReadNetlist);
    // The cast picks the overload of IP_GenCad_ReadGenCAD that takes only the import context and
    // returns bool.
    registerCadReader(
        "IP_GenCad_ReadGenCAD", static_cast<bool (*)(ImportContext&)>(IP_GenCad_ReadGenCAD));
    registerCadReader("IP_Hyperlynx_ReadHYP", IP_Hyperlynx_ReadHYP);
    registerCadReader("IP_Eagle_ReadExportFile", IP_Eagle_ReadExportFile);
    registerCadReader("IP_Target_ReadExportFile", IP_Target_ReadExportFile);
    registerCadReader("IP_PCAD2002_ReadExportFile", IP_PCAD2002_ReadExportFile);
    registerCadReader("IP_KadesG_ReadDatabase", IP_KadesG_ReadDatabase);
}

} // namespace ktv
