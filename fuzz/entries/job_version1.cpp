// The import of version-1.00 job databases from memory: what is read is converted into a board
// model and goes through the layer steps of an open.
#include "database/version1_import.h"
#include "fuzz/fuzz_targets.h"

#include <exception>
#include <limits>

namespace ktv::fuzz
{

void jobVersion1(Bytes input)
{
    BoardModel model;
    Version1Job job = Version1Job::startingFrom(model);
    if (V1_ReadBytes(job, asText(input)).status != Version1ReadStatus::Read)
        return;
    try {
        V1_Convert(
            std::move(job), model, [](GrowableTable<TestPointRecord>&, std::int32_t, int) {});
    } catch (const std::exception&) {
        return; // the import command refuses the file, as it does for any error of the conversion
    }
    if (layerCodesFromLayerList(model))
        rebuildLayerList(model);
    require(model.LayerList.size() <= std::size_t(std::numeric_limits<LayerCode>::max()),
        "the layer list holds more items than there are layer codes");
}

} // namespace ktv::fuzz
