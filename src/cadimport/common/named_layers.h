// The layer list of readers that take their layers, numbers and names, from the file: one item
// per layer, its number and then its name, in the reader's order.
#pragma once

#include "cadimport/common/board_builders.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ktv
{

struct NamedLayer {
    std::int32_t Number = 0;
    std::string Name;
};

// Fills the layer list with "<Number><separator><Name>" for each layer and makes the first item's
// number the displayed layer. The layer codes are the reader's to set. A file without a layer, or
// with more layers than a board has layer codes, is refused.
void IP_FillNamedLayerList(
    CadBoardData& board, const std::vector<NamedLayer>& layers, std::string_view separator);

} // namespace ktv
