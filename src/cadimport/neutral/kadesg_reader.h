// Reader of Kades-G database files (*.dfb, menu item "Kades-G Database File"): the nets and the
// pad codes, then a pad for every component pin and every via point and a track segment between
// every two successive points of a route.
#pragma once

#include "cadimport/common/reader_procedure.h"

#include <cstdint>

namespace ktv
{

inline constexpr const char* kKadesGFailureText = "Kades-G Database File not opened";

// The layer of a layer bit mask: log2 of the mask rounded to a whole number, plus 1, for a mask
// above 0 (1 gives 1, 2 gives 2, 4 gives 3, but 3 gives 3 and 6 gives 4); a mask of 0 or less is
// its own result.
std::int16_t IP_KadesG_BitLength(std::int32_t mask);

// The reader's two passes over the text of a read: nets and pad codes, then pins, vias and
// routes.
void IP_KadesG_ReadPasses(CadRead& read);

// The reader, for readCad.
const CadTextReader& kadesgReader();
// The reader entry of the menu item. True when the board was replaced.
bool IP_KadesG_ReadDatabase(ImportContext& context);

} // namespace ktv
