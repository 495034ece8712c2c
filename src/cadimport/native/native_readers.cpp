/*
 * Enters each native reader into the reader registry under a text key, each key here spelling the
 * name of the function it runs, so a menu entry can find the reader by that key. Registration
 * happens only when registerNativeReaders is called; nothing here runs at static initialisation.
 */
#include "cadimport/native/native_readers.h"

#include "cadimport/common/cad_menu.h"
#include "cadimport/native/boardmaker_reader.h"
#include "cadimport/native/cadif_reader.h"
#include "cadimport/native/fabmaster_archive_reader.h"
#include "cadimport/native/fabmaster_pins_reader.h"
#include "cadimport/native/lavenir_reader.h"
#include "cadimport/native/mentor_neutral_reader.h"
#include "cadimport/native/mentor_routes_reader.h"
#include "cadimport/native/pdif_reader.h"
#include "cadimport/native/prisma_reader.h"
#include "cadimport/native/theda_reader.h"
#include "cadimport/native/toshiba_reader.h"
#include "cadimport/native/unidat_reader.h"
#include "cadimport/native/vutrax_reader.h"

namespace ktv
{

void registerNativeReaders()
{
    registerCadReader("IP_Boardmaker_ReadJig", IP_Boardmaker_ReadJig);
    // The cast chooses the form of this reader that takes only an ImportContext, the type the
    // registry's other entries share.
    registerCadReader("IP_CadstarVisuala_ReadCADIF",
        static_cast<bool (*)(ImportContext&)>(IP_CadstarVisuala_ReadCADIF));
    registerCadReader("IP_FabMaster_ReadPartsPinsList", IP_FabMaster_ReadPartsPinsList);
    registerCadReader("IP_FabMaster_ReadArchive", IP_FabMaster_ReadArchive);
    registerCadReader("IP_Lavenir_ReadF04", IP_Lavenir_ReadF04);
    registerCadReader("IP_Mentor_ReadNeutralFile", IP_Mentor_ReadNeutralFile);
    // A default argument is not part of a function's type, so the lambda supplies the board target
    // that the bare function pointer could not.
    registerCadReader("IP_Mentor_ReadRoutesFile",
        [](ImportContext& context) { return IP_Mentor_ReadRoutesFile(context); });
    registerCadReader("IP_PCADPDIF_ReadPDIF", IP_PCADPDIF_ReadPDIF);
    registerCadReader("IP_Prisma_ReadCXF", IP_Prisma_ReadCXF);
    registerCadReader("IP_Theda_ReadTL", IP_Theda_ReadTL);
    registerCadReader("IP_Theda_ReadTLv6", IP_Theda_ReadTLv6);
    registerCadReader("IP_Toshiba_ReadComponentPositions", IP_Toshiba_ReadComponentPositions);
    registerCadReader("IP_Unicad_ReadUniDAT", IP_Unicad_ReadUniDAT);
    registerCadReader("IP_Vutrax_ReadCrossReference", IP_Vutrax_ReadCrossReference);
}

} // namespace ktv
