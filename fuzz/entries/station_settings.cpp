// ktv.ini: read over the start values; what was read, written out again, reads back.
#include "database/settings.h"
#include "fuzz/fuzz_targets.h"

namespace ktv::fuzz
{

void stationSettings(Bytes input)
{
    GlobalSettings settings;
    applyVideoStartValues(settings);
    if (!readSettingsText(asText(input), settings))
        return;
    GlobalSettings again;
    applyVideoStartValues(again);
    require(
        readSettingsText(settingsFileText(settings), again), "written settings do not read back");
}

} // namespace ktv::fuzz
