#include "database/board_reset.h"

#include "database/board_model.h"
#include "database/process_state.h"
#include "database/settings.h"

namespace ktv
{

namespace
{

    BoardResetServices*& installedServices()
    {
        static BoardResetServices* services = nullptr;
        return services;
    }

    BoardResetServices& services()
    {
        static BoardResetServices none;
        BoardResetServices* s = installedServices();
        return s ? *s : none;
    }

} // namespace

void setBoardResetServices(BoardResetServices* services)
{
    installedServices() = services;
}

void MDI_ResetBoardData()
{
    BoardResetServices& outside = services();

    // The tables, display switches, highlights, allocation options, notes, job path, layer codes
    // and job flags of the model.
    gBoardModel.reset(gSnapshotMode == kSnapshotLoading);

    gStepPitchX = 10000;
    gStepPitchY = 10000;
    gCursorUnits = 1;
    gRelativeOriginX = 0;
    gRelativeOriginY = 0;

    // Defaults of new test points; the settings file overrides every key it holds.
    applyTestingStartValues(gGlobalSettings);

    gProberNoTracking = -1;
    gProberTrackCursor = 0;
    outside.updateTestingLight();
    outside.clearFiducialOffsets();
    gExternalInstrumentsMode = 0;
    outside.updateTestingLight();

    CFG_LoadGlobalSettings();

    outside.clearBoardViewSelection();
    gSchematicPath.clear();
    outside.unloadSchematicWindow();
}

} // namespace ktv
