// The reset of the board model to an empty, untitled board with the session's start values,
// run at start-up and before every job change.
#pragma once

namespace ktv
{

// What the reset asks of the prober, the board view and the schematic window. Each does nothing
// until the window or module that owns it installs its own.
class BoardResetServices
{
public:
    virtual ~BoardResetServices() = default;
    // Sends the testing-lamp state to the prober.
    virtual void updateTestingLight() { }
    // Drops the prober's board mapping of the previous job.
    virtual void clearFiducialOffsets() { }
    // Erases an active rubber-band selection of the board view and marks it inactive.
    virtual void clearBoardViewSelection() { }
    // Unloads the schematic window.
    virtual void unloadSchematicWindow() { }
};

// Sets the services in use (not owned); nullptr restores the ones that do nothing.
void setBoardResetServices(BoardResetServices* services);

// Empties the board model, puts the per-job and session settings back to their start values,
// tells the prober, reads ktv.ini again and closes what belonged to the previous board. During a
// snapshot load the job path is kept.
void MDI_ResetBoardData();

} // namespace ktv
