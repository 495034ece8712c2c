// Reader of Prisma CXF files of versions CXF303 and CXF302 (*.cxf, menu item "Prisma CXF File"):
// the terminals of the placed components and the vias anchored in nets as pads, the net tracks as
// track segments, the layer plan as the layer list.
#pragma once

#include "cadimport/common/reader_procedure.h"

namespace ktv
{

inline constexpr const char* kPrismaFailureText = "Prisma File Not Opened.";
inline constexpr const char* kPrismaVersionText = "Wrong Prisma File Version";

// The reader's passes over the text of a read.
void IP_Prisma_ReadPasses(CadRead& read);

// The reader, for readCad.
const CadTextReader& prismaReader();
// The reader entry of the menu item. True when the board was replaced.
bool IP_Prisma_ReadCXF(ImportContext& context);

} // namespace ktv
