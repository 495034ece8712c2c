/*
 * Turns a reader's named layers into the board's layer list and displayed layer, refusing a file
 * whose layers the board's layer codes cannot hold.
 */
#include "cadimport/common/named_layers.h"

#include "cadimport/common/cad_read.h"
#include "platform/compat/numbers.h"

#include <limits>

namespace ktv
{

void IP_FillNamedLayerList(
    CadBoardData& board, const std::vector<NamedLayer>& layers, std::string_view separator)
{
    if (layers.empty())
        throw CadFileRefused("The file defines no layer.");
    if (layers.size() > static_cast<std::size_t>(std::numeric_limits<LayerCode>::max()))
        throw CadFileRefused("The file defines more layers than a board has layer codes.");
    // Each item is the number, the separator and the name: {2, "BOTTOM"} with separator " " gives
    // "2 BOTTOM".
    std::vector<std::string> items;
    items.reserve(layers.size());
    for (const NamedLayer& layer : layers) {
        std::string item = std::to_string(layer.Number);
        item += separator;
        item += layer.Name;
        items.push_back(std::move(item));
    }
    const double first = Val(items.front());
    // The displayed layer is read back from the first item and checked against LayerCode's range
    // before toInt16 narrows it.
    if (first < std::numeric_limits<LayerCode>::min()
        || first > std::numeric_limits<LayerCode>::max())
        throw CadFileRefused("The first layer's number " + std::to_string(layers.front().Number)
            + " is beyond the layer codes of a board.");
    board.LayerList = std::move(items);
    board.DisplayLayer = toInt16(first);
}

} // namespace ktv
