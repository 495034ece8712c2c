// Reader of Cadstar / Visula CADIF design files (*.paf, menu item "Cadstar / Visula CADIF"): the
// component terminals and vias as pads, the routes (and, when the operator asks for them, the
// copper areas) as track segments, the electrical and power-plane layers as the layer list.
#pragma once

#include "cadimport/common/reader_procedure.h"

namespace ktv
{

inline constexpr const char* kCadifFailureText = "CADIF file not opened";
inline constexpr const char* kCadifCopperQuestion = "Read CADIF Copper definitions as Track Data?";

// The reader's one pass over the text of a read; copper areas become track segments when
// `copperAsTracks`.
void IP_CadstarVisuala_ReadPasses(CadRead& read, bool copperAsTracks);

// The reader, for readCad, with or without the copper areas as tracks.
const CadTextReader& cadifReader(bool copperAsTracks);

// The reader entry of the menu item: asks after the file dialog whether copper areas are read as
// track segments. True when the board was replaced.
bool IP_CadstarVisuala_ReadCADIF(ImportContext& context);
// The same with the answer given, without the question.
bool IP_CadstarVisuala_ReadCADIF(ImportContext& context, bool copperAsTracks);

} // namespace ktv
