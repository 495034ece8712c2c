// The automation class on the session bus: service and interface "KTV730.ExternalInstruments",
// object "/ExternalInstruments". Every method of the class under its own name; a VARIANT result
// that is always empty is no result, a VARIANT_BOOL is a boolean, and what the class hands back
// through a by-reference parameter comes back as a further result. A call from another user is
// refused; a method that fails replies with an error "KTV730.ExternalInstruments.Error.<kind>"
// whose text starts with the error number ("7001: ..."). The interface's contract is the
// introspection file KTV730.ExternalInstruments.xml beside this header.
#pragma once

#include "app/external_instruments.h"

#include <QDBusContext>
#include <QObject>
#include <QString>

namespace ktv
{

inline constexpr const char* kAutomationService = "KTV730.ExternalInstruments";
inline constexpr const char* kAutomationPath = "/ExternalInstruments";
inline constexpr const char* kAutomationInterface = "KTV730.ExternalInstruments";

// The D-Bus error name of an error number.
QString automationErrorName(int number);

class ExternalInstrumentsService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "KTV730.ExternalInstruments")

public:
    ExternalInstrumentsService(
        MainWindow& window, CommandRegistry& registry, QObject* parent = nullptr);

    ExternalInstruments& instruments() { return instruments_; }

public slots:
    void Home();
    void Align();
    bool MoveToPad(const QString& strComponent, const QString& strPin, QString& strComponentOut,
        QString& strPinOut);
    bool ExternalInstrumentsEnabled();
    void EnableDisableExternalInstruments();
    void MoveToXY(int lngX, int lngY);
    void MoveZ(int lngZ);
    bool MoveToTestPoint(const QString& strComponent, const QString& strPin,
        QString& strComponentOut, QString& strPinOut);
    void ProbeOffset(int lngProbeOrCrosshair);
    void TouchZ();
    void ParkZ();
    void ProbeUpDown(int lngProbePosition);
    void SwitchCamera(int lngCameraPosition);
    void TakeCameraSnapshot(const QString& strSnapShotFilename);
    void GetXYZ(int& lngX, int& lngY, int& lngZ);
    void SetSwitchableCommons(short intSwitchableCommonsValue);
    int ProbeRotate(int lngAngle);
    void SetLaserPointer(bool bIsEnabled);
    void RFTouchZ();
    double GetActualAngle();
    void RFParkZ();
    void RFMoveZ(int lngZ);
    void Open_KTVDatabase(const QString& strfilename);
    void Prober_FastHome();
    void Prober_ParkPosition();
    QString Save_Snapshot(const QString& strfilename);
    bool TL_TestAll();
    bool ProberAutoAlign();
    void TestAll_AutoAlign();
    void TL_StopTest();
    void PrintReport();
    void PrintSignatures(const QString& strfilename);
    void PrintSignaturesPassedToPdf(const QString& FileName);
    void PrintSignaturesFailedToPdf(const QString& FileName);
    void PrintSignaturesAllToPdf(const QString& FileName);
    void RetestOnFail();
    QString ReadBarcode();
    QString TuneBarcode();
    QString FocusTuneBarcode();
    int SwitchLedRingsOnOff(int nLedRing, int bSwitchOn);
    void ImportCriticalNets(const QString& strfilename);
    void TestCnt();

private:
    // Runs one method for an allowed caller; an error becomes the call's error reply.
    template <class R, class F> R serve(F&& body);
    bool callerAllowed();

    ExternalInstruments instruments_;
};

// Registers "MDI_External_Instruments" (the toolbar button's procedure).
void registerExternalInstrumentsCommand(MainWindow& window, CommandRegistry& registry);

// Publishes the automation class on the session bus, owned by `window`. Nothing (and false) when
// there is no session bus or the name is taken; the station runs without automation then.
ExternalInstrumentsService* publishExternalInstruments(
    MainWindow& window, CommandRegistry& registry, QString* why = nullptr);

} // namespace ktv
