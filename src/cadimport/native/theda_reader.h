// Reader of Theda TL layout files (*.tl): pins, vias and test points become pads, routed traces
// become track segments. Two readers of one design: IP_Theda_ReadTL for software revisions 4 and
// 5, IP_Theda_ReadTLv6 for revision 6 (component mirroring, net entries of another form).
#pragma once

#include "cadimport/common/reader_procedure.h"

#include <cstdint>
#include <string>

namespace ktv
{

inline constexpr const char* kThedaFailureText = "Theda TL file not opened";

enum class ThedaVersion {
    V4V5, // software revisions 4 and 5
    V6, // software revision 6
};

// The message of a file of a revision the reader does not read; `major` is the first character
// of the revision as the file writes it.
std::string IP_Theda_VersionMessage(ThedaVersion version, const std::string& major);

// The reader's passes over the text of a read: pens, shapes, padstacks, layers, pins, vias, test
// points and traces, then the nets of the pins.
void IP_Theda_ReadPasses(CadRead& read, ThedaVersion version);

// The readers, for readCad.
const CadTextReader& thedaReader();
const CadTextReader& thedaV6Reader();
// The reader entries of the menu items "Theda TL File Version 4" and "... 5", and "... 6". True
// when the board was replaced.
bool IP_Theda_ReadTL(ImportContext& context);
bool IP_Theda_ReadTLv6(ImportContext& context);

} // namespace ktv
