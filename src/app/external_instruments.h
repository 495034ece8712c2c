// The automation class ExternalInstruments: what each method of the station's automation interface
// does, its gate and its outcome, apart from the bus that carries it (external_instruments_dbus.h).
// The methods run the procedures the operator's menus run, on the running station.
//
// The rules every method follows:
//  - Each method runs in the modes its gate gives it; a closed gate is an error with its number
//    (ProberAutoAlign answers false), so a call that did nothing never reports success.
//  - The station is attended: where a method opens a window or asks a question (Align, the
//    snapshot name and overwrite question, Align Board before a run on an unaligned board, the
//    test summary, the open-circuit question, the PDF printer's file name), it does so on the
//    station and the call returns when the operator has answered. A wrapper's failure shows its
//    message box as in operator use.
//  - The methods whose normal result would report a failed move as success (the homing, moving,
//    needle and commons methods) fail with the failed-work error and the text of the box the
//    operator closed, or the library's text where no box was shown.
//  - During a test run, a homing, an alignment or another client's call only TL_StopTest and the
//    reading calls (ExternalInstrumentsEnabled, GetXYZ, GetActualAngle) are served, also while the
//    motion library waits; the mode switch is served too, except while the library waits or while
//    another switch runs (the toolbar button's or a client's). Every other call fails with the
//    busy error. The same while the operator has a modal window or a message box open on the
//    station (the touch-screen panel alone excepted) or jogs the prober in one of its windows,
//    looked at as the call arrives, so the windows a call opens itself never count against it.
//  - A call that acts owns the station until it returns: what the operator starts meanwhile from
//    a message loop the call lets run (menus, toolbar, keys, pop-up menus, the touch panel, the
//    External Instruments button) does nothing, and the main window's close is refused without a
//    word, while what the call runs and the windows it opens for the operator work in full.
//    File paths from clients must be absolute.
#pragma once

#include "platform/command_registry.h"

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace ktv
{

class MainWindow;

// The error numbers a client's call fails with, besides those the procedures raise themselves
// (5000 instrument, 6000 prober, the camera errors 1001 to 1006, 6 overflow, 9 subscript).
namespace automation
{
    inline constexpr int kErrFileAccess = 75; // a file could not be written or read
    inline constexpr int kErrRunTime = 7000; // any other run-time error of a procedure
    inline constexpr int kErrNotInExternalMode = 7001;
    inline constexpr int kErrExternalModeOn = 7002;
    inline constexpr int kErrBusy = 7003;
    inline constexpr int kErrAccessDenied = 7004;
    inline constexpr int kErrInvalidArgument = 7005;
    inline constexpr int kErrNotAvailable = 7006;
    inline constexpr int kErrFailed = 7007;
} // namespace automation

// An error that ends a method: the client's call fails with its number and description.
class AutomationError : public std::runtime_error
{
public:
    AutomationError(int number, const std::string& description)
        : std::runtime_error(description)
        , number_(number)
    {
    }
    int number() const { return number_; }

private:
    int number_;
};

// The error a procedure raised, with its number.
AutomationError automationErrorFrom(std::exception_ptr error);

// Toggles the external instruments mode: the relay matrix to the external-instrument path (159)
// or back (15), the operator's menus, toolbar and views locked or unlocked, the testing lamp.
// Started again while it runs (from within the relay's failure box), it does nothing.
void MDI_External_Instruments(MainWindow& window);

class ExternalInstruments
{
public:
    ExternalInstruments(MainWindow& window, CommandRegistry& registry);

    // Mode.
    bool ExternalInstrumentsEnabled();
    void EnableDisableExternalInstruments();

    // Moves in the board plane; x and y in millimetres. MoveToPad and MoveToTestPoint hand back
    // the names as searched (20 characters) and answer false when nothing was found.
    void MoveToXY(std::int32_t lngX, std::int32_t lngY);
    bool MoveToPad(std::string& strComponent, std::string& strPin);
    bool MoveToTestPoint(std::string& strComponent, std::string& strPin);

    // Z axis, needle, rotary axis, homing, alignment.
    void MoveZ(std::int32_t lngZ);
    void TouchZ();
    void ParkZ();
    void ProbeUpDown(std::int32_t lngProbePosition);
    void ProbeOffset(std::int32_t lngProbeOrCrosshair);
    void RFTouchZ();
    void RFParkZ();
    void RFMoveZ(std::int32_t lngZ);
    std::int32_t ProbeRotate(std::int32_t lngAngle);
    double GetActualAngle();
    // X and Y in whole millimetres, Z in steps.
    void GetXYZ(std::int32_t& lngX, std::int32_t& lngY, std::int32_t& lngZ);
    void Home();
    void Prober_FastHome();
    void Prober_ParkPosition();
    void Align();
    bool ProberAutoAlign();

    // Cameras, relay matrix, laser, ring lights, barcode reader.
    void SwitchCamera(std::int32_t lngCameraPosition);
    void TakeCameraSnapshot(const std::string& strSnapShotFilename);
    void SetSwitchableCommons(std::int16_t intSwitchableCommonsValue);
    void SetLaserPointer(bool bIsEnabled);
    std::int32_t SwitchLedRingsOnOff(std::int32_t nLedRing, std::int32_t bSwitchOn);
    std::string ReadBarcode();
    std::string TuneBarcode();
    std::string FocusTuneBarcode();

    // Job database.
    void Open_KTVDatabase(const std::string& strfilename);
    // Hands back the full path of the snapshot file.
    std::string Save_Snapshot(const std::string& strfilename);
    void ImportCriticalNets(const std::string& strfilename);

    // Test runs; each returns when its run has ended (the summary closed where it is shown).
    // TL_TestAll answers true when the run went to its end and no component failed.
    bool TL_TestAll();
    void TestAll_AutoAlign();
    void TestCnt();
    void RetestOnFail();
    void TL_StopTest();

    // Printing and the signature file.
    void PrintReport();
    void PrintSignatures(const std::string& strfilename);
    void PrintSignaturesPassedToPdf(const std::string& FileName);
    void PrintSignaturesFailedToPdf(const std::string& FileName);
    void PrintSignaturesAllToPdf(const std::string& FileName);

    // True while a test run, a homing, an alignment or a call of a client is on.
    bool busy() const;

private:
    enum class Gate { Always, Mode, ModeOff, ModeAndAutoAlign };
    // Acts: works the station, refused while it is busy. Reads: served at once, also while the
    // motion library waits. Stop: the stop request. ModeSwitch: served while the station is busy,
    // but not while the library waits (it switches the relay matrix through the library).
    enum class Kind { Acts, Reads, Stop, ModeSwitch };
    template <class F> auto call(const char* method, Gate gate, Kind kind, F&& body);
    bool gateOpen(Gate gate) const;
    void refuseWhileBusy(const char* method, Kind kind) const;
    void runOrFail(std::string_view key);
    bool moveToRecord(std::string& component, std::string& pin, bool testPoint);
    void testRun(std::string_view key, bool* passedAll);
    void switchTrackingOff();

    MainWindow& window_;
    CommandRegistry& registry_;
    int inProgress_ = 0;
};

} // namespace ktv
