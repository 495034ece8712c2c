// The job database read from memory, then the layer steps of opening a job and a save of what was
// read, which must read back.
#include "database/job_database.h"
#include "fuzz/fuzz_targets.h"
#include "platform/compat/numbers.h"

#include <limits>

namespace ktv::fuzz
{

void jobDatabase(Bytes input)
{
    BoardModel model;
    const JobReadResult read = decodeJobDatabase(model, asText(input));
    if (read.status != JobReadStatus::Read)
        return;
    if (layerCodesFromLayerList(model))
        rebuildLayerList(model);
    // Every item of the list names a layer the 16-bit layer codes can hold.
    require(model.LayerList.size() <= std::size_t(std::numeric_limits<LayerCode>::max()),
        "the layer list holds more items than there are layer codes");

    std::string saved;
    try {
        saved = encodeJobDatabase(model);
    } catch (const OverflowError&) {
        return; // a value the read let through that its file field cannot hold: the save refuses
    }
    BoardModel again;
    require(decodeJobDatabase(again, saved).status == JobReadStatus::Read,
        "a saved job does not read back");
}

} // namespace ktv::fuzz
