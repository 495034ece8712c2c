// Reader of GenCAD files (*.cad), the neutral format that Bartels, OrCAD, Seetrax, Veribest and
// other CAD tools write: pins, vias and route segments of the board, its layers by name.
#pragma once

#include "cadimport/common/reader_procedure.h"

namespace ktv
{

inline constexpr const char* kGenCadFailureText = "GenCad File Not Opened.";

// The reader, for readCad.
const CadTextReader& gencadReader();

// The reader entry of the five "GenCAD CAD File" menu items. True when the board was replaced.
bool IP_GenCad_ReadGenCAD(ImportContext& context);
// Into another board model than the program's.
bool IP_GenCad_ReadGenCAD(ImportContext& context, BoardModel& target);

} // namespace ktv
