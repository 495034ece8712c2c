// The command keys of the live views and the test-properties editors.
#pragma once

#include "signature/signature_view_keys.h"

#include <string_view>

namespace ktv::keys
{

// The main window's toolbar button "Live Instrument Mode".
inline constexpr std::string_view MDI_LiveInstrument = "MDI_LiveInstrument";
// The live instrument window itself (the fault information dialog's "Live Instrument").
inline constexpr std::string_view frmBRProberLiveInstrument = "frmBRProberLiveInstrument";
// The engineering window of the bus test; no menu opens it.
inline constexpr std::string_view frmBRBusTest = "frmBRBusTest";
// The test-properties editors over gTestPropertiesExchange.
inline constexpr std::string_view frmBRSetASAProperties = "frmBRSetASAProperties";
inline constexpr std::string_view frmBRSetASAPropertiesTolerance = "frmBRSetASAPropertiesTolerance";

} // namespace ktv::keys
