/*
 * Puts the automation class on the session bus. Each slot hands its arguments through serve to the
 * ExternalInstruments object the service owns. serve first checks that the caller runs as the
 * station's own user, then runs the method, and turns any exception into a D-Bus error reply whose
 * name comes from automationErrorName and whose text starts with the number. Board-model names are
 * converted between UTF-8 and Windows-1252 on the way in and out, while paths pass unchanged.
 * publishExternalInstruments registers the object, then the service name, undoes the object if the
 * name fails, and unregisters both when the service object is destroyed.
 */
#include "app/external_instruments_dbus.h"

#include "app/main_window.h"
#include "app/main_window_keys.h"
#include "platform/compat/text_codec.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>

#include <unistd.h>

#include <type_traits>

namespace ktv
{

using namespace automation;

namespace
{

    // Names of the board model travel as Windows-1252 bytes, on the bus as UTF-8.
    std::string toModelText(const QString& text)
    {
        // Converts the QString to UTF-8 bytes, then to the single-byte encoding of the model's
        // names; fromModelText is its inverse, so MoveToPad and MoveToTestPoint can hand back the
        // searched names readable on the bus.
        return utf8ToCp1252(text.toStdString());
    }
    QString fromModelText(const std::string& bytes)
    {
        return QString::fromStdString(cp1252ToUtf8(bytes));
    }
    // Paths are the system's own (UTF-8).
    std::string toPath(const QString& text)
    {
        // No conversion: a client's path reaches the file system byte for byte as UTF-8.
        return text.toStdString();
    }

} // namespace

QString automationErrorName(int number)
{
    // Only the last segment of the error name varies; any number not listed falls to RunTime,
    // including 7000 and the procedures' other errors. For example, 7003 ends in Error.Busy, 1004
    // in Error.Camera, and 9 or 6 in Error.RunTime.
    const char* kind = "RunTime";
    switch (number) {
    case kErrNotInExternalMode:
        kind = "NotInExternalMode";
        break;
    case kErrExternalModeOn:
        kind = "ExternalModeOn";
        break;
    case kErrBusy:
        kind = "Busy";
        break;
    case kErrAccessDenied:
        kind = "AccessDenied";
        break;
    case kErrInvalidArgument:
        kind = "InvalidArgument";
        break;
    case kErrNotAvailable:
        kind = "NotAvailable";
        break;
    case kErrFailed:
        kind = "Failed";
        break;
    case kErrFileAccess:
        kind = "FileAccess";
        break;
    case 5000:
        kind = "Instrument";
        break;
    case 6000:
        kind = "Prober";
        break;
    default:
        // Any number from 1001 to 1099 is named Camera, which covers the camera errors 1001 to
        // 1006.
        if (number > 1000 && number < 1100)
            kind = "Camera";
        break;
    }
    // QLatin1String is enough because every kind is a plain ASCII literal.
    return QStringLiteral("KTV730.ExternalInstruments.Error.") + QLatin1String(kind);
}

ExternalInstrumentsService::ExternalInstrumentsService(
    MainWindow& window, CommandRegistry& registry, QObject* parent)
    : QObject(parent)
    , instruments_(window, registry)
{
    setObjectName(QStringLiteral("ExternalInstruments"));
}

bool ExternalInstrumentsService::callerAllowed()
{
    // A direct C++ call, made not through the bus, has no sender to check and is always allowed.
    if (!calledFromDBus())
        return true;
    // Only a program of the user who runs the station may drive it.
    const QDBusConnectionInterface* bus = connection().interface();
    if (bus) {
        // Asks the bus daemon for the Unix user id behind the sender's connection name and
        // compares it with this process's real user id; a failed query or a missing bus interface
        // falls through to refusal.
        const QDBusReply<uint> uid = bus->serviceUid(message().service());
        if (uid.isValid() && uid.value() == ::getuid())
            return true;
    }
    // The refusal reply is sent here, so serve must not run the body or reply a second time.
    sendErrorReply(automationErrorName(kErrAccessDenied),
        QStringLiteral("%1: the station serves only programs of the user who runs it.")
            .arg(kErrAccessDenied));
    return false;
}

template <class R, class F> R ExternalInstrumentsService::serve(F&& body)
{
    // Any exception, whatever its type, is handed to automationErrorFrom for a number and a text.
    // For example, an AutomationError(7003, T) replies with Error.Busy and the message "7003: T".
    if (callerAllowed()) {
        try {
            return body();
        } catch (...) {
            const AutomationError error = automationErrorFrom(std::current_exception());
            sendErrorReply(automationErrorName(error.number()),
                QStringLiteral("%1: %2")
                    .arg(error.number())
                    .arg(QString::fromStdString(error.what())));
        }
    }
    // The error reply is the answer; the value is not sent.
    if constexpr (!std::is_void_v<R>)
        return R {};
}

void ExternalInstrumentsService::Home()
{
    serve<void>([this] { instruments_.Home(); });
}

void ExternalInstrumentsService::Align()
{
    serve<void>([this] { instruments_.Align(); });
}

bool ExternalInstrumentsService::MoveToPad(const QString& strComponent, const QString& strPin,
    QString& strComponentOut, QString& strPinOut)
{
    // Captures by reference so that the out parameters, which QtDBus sends as further results, are
    // filled inside serve. The class may rewrite component and pin to the names it searched, and
    // these come back converted to UTF-8.
    return serve<bool>([&] {
        std::string component = toModelText(strComponent);
        std::string pin = toModelText(strPin);
        const bool found = instruments_.MoveToPad(component, pin);
        strComponentOut = fromModelText(component);
        strPinOut = fromModelText(pin);
        return found;
    });
}

bool ExternalInstrumentsService::ExternalInstrumentsEnabled()
{
    return serve<bool>([this] { return instruments_.ExternalInstrumentsEnabled(); });
}

void ExternalInstrumentsService::EnableDisableExternalInstruments()
{
    serve<void>([this] { instruments_.EnableDisableExternalInstruments(); });
}

void ExternalInstrumentsService::MoveToXY(int lngX, int lngY)
{
    // The [&] lambdas hold references to the slot's arguments, which stay valid because serve runs
    // the lambda before it returns.
    serve<void>([&] { instruments_.MoveToXY(lngX, lngY); });
}

void ExternalInstrumentsService::MoveZ(int lngZ)
{
    serve<void>([&] { instruments_.MoveZ(lngZ); });
}

bool ExternalInstrumentsService::MoveToTestPoint(const QString& strComponent, const QString& strPin,
    QString& strComponentOut, QString& strPinOut)
{
    return serve<bool>([&] {
        std::string component = toModelText(strComponent);
        std::string pin = toModelText(strPin);
        const bool found = instruments_.MoveToTestPoint(component, pin);
        strComponentOut = fromModelText(component);
        strPinOut = fromModelText(pin);
        return found;
    });
}

void ExternalInstrumentsService::ProbeOffset(int lngProbeOrCrosshair)
{
    serve<void>([&] { instruments_.ProbeOffset(lngProbeOrCrosshair); });
}

void ExternalInstrumentsService::TouchZ()
{
    serve<void>([this] { instruments_.TouchZ(); });
}

void ExternalInstrumentsService::ParkZ()
{
    serve<void>([this] { instruments_.ParkZ(); });
}

void ExternalInstrumentsService::ProbeUpDown(int lngProbePosition)
{
    serve<void>([&] { instruments_.ProbeUpDown(lngProbePosition); });
}

void ExternalInstrumentsService::SwitchCamera(int lngCameraPosition)
{
    serve<void>([&] { instruments_.SwitchCamera(lngCameraPosition); });
}

void ExternalInstrumentsService::TakeCameraSnapshot(const QString& strSnapShotFilename)
{
    serve<void>([&] { instruments_.TakeCameraSnapshot(toPath(strSnapShotFilename)); });
}

void ExternalInstrumentsService::GetXYZ(int& lngX, int& lngY, int& lngZ)
{
    serve<void>([&] {
        // Reads into std::int32_t locals that match the class's signature, then copies them out,
        // so the outputs are written only when GetXYZ returns without an exception.
        std::int32_t x = 0, y = 0, z = 0;
        instruments_.GetXYZ(x, y, z);
        lngX = x;
        lngY = y;
        lngZ = z;
    });
}

void ExternalInstrumentsService::SetSwitchableCommons(short intSwitchableCommonsValue)
{
    serve<void>([&] { instruments_.SetSwitchableCommons(intSwitchableCommonsValue); });
}

int ExternalInstrumentsService::ProbeRotate(int lngAngle)
{
    return serve<int>([&] { return instruments_.ProbeRotate(lngAngle); });
}

void ExternalInstrumentsService::SetLaserPointer(bool bIsEnabled)
{
    serve<void>([&] { instruments_.SetLaserPointer(bIsEnabled); });
}

void ExternalInstrumentsService::RFTouchZ()
{
    serve<void>([this] { instruments_.RFTouchZ(); });
}

double ExternalInstrumentsService::GetActualAngle()
{
    return serve<double>([this] { return instruments_.GetActualAngle(); });
}

void ExternalInstrumentsService::RFParkZ()
{
    serve<void>([this] { instruments_.RFParkZ(); });
}

void ExternalInstrumentsService::RFMoveZ(int lngZ)
{
    serve<void>([&] { instruments_.RFMoveZ(lngZ); });
}

void ExternalInstrumentsService::Open_KTVDatabase(const QString& strfilename)
{
    serve<void>([&] { instruments_.Open_KTVDatabase(toPath(strfilename)); });
}

void ExternalInstrumentsService::Prober_FastHome()
{
    serve<void>([this] { instruments_.Prober_FastHome(); });
}

void ExternalInstrumentsService::Prober_ParkPosition()
{
    serve<void>([this] { instruments_.Prober_ParkPosition(); });
}

QString ExternalInstrumentsService::Save_Snapshot(const QString& strfilename)
{
    // The returned full path is a file-system path, so it is taken as UTF-8 like the incoming one,
    // not through fromModelText.
    return serve<QString>(
        [&] { return QString::fromStdString(instruments_.Save_Snapshot(toPath(strfilename))); });
}

bool ExternalInstrumentsService::TL_TestAll()
{
    return serve<bool>([this] { return instruments_.TL_TestAll(); });
}

bool ExternalInstrumentsService::ProberAutoAlign()
{
    return serve<bool>([this] { return instruments_.ProberAutoAlign(); });
}

void ExternalInstrumentsService::TestAll_AutoAlign()
{
    serve<void>([this] { instruments_.TestAll_AutoAlign(); });
}

void ExternalInstrumentsService::TL_StopTest()
{
    serve<void>([this] { instruments_.TL_StopTest(); });
}

void ExternalInstrumentsService::PrintReport()
{
    serve<void>([this] { instruments_.PrintReport(); });
}

void ExternalInstrumentsService::PrintSignatures(const QString& strfilename)
{
    serve<void>([&] { instruments_.PrintSignatures(toPath(strfilename)); });
}

void ExternalInstrumentsService::PrintSignaturesPassedToPdf(const QString& FileName)
{
    serve<void>([&] { instruments_.PrintSignaturesPassedToPdf(toPath(FileName)); });
}

void ExternalInstrumentsService::PrintSignaturesFailedToPdf(const QString& FileName)
{
    serve<void>([&] { instruments_.PrintSignaturesFailedToPdf(toPath(FileName)); });
}

void ExternalInstrumentsService::PrintSignaturesAllToPdf(const QString& FileName)
{
    serve<void>([&] { instruments_.PrintSignaturesAllToPdf(toPath(FileName)); });
}

void ExternalInstrumentsService::RetestOnFail()
{
    serve<void>([this] { instruments_.RetestOnFail(); });
}

QString ExternalInstrumentsService::ReadBarcode()
{
    // Barcode text is treated as model text: Windows-1252 bytes converted to UTF-8 for the bus.
    return serve<QString>([this] { return fromModelText(instruments_.ReadBarcode()); });
}

QString ExternalInstrumentsService::TuneBarcode()
{
    return serve<QString>([this] { return fromModelText(instruments_.TuneBarcode()); });
}

QString ExternalInstrumentsService::FocusTuneBarcode()
{
    return serve<QString>([this] { return fromModelText(instruments_.FocusTuneBarcode()); });
}

int ExternalInstrumentsService::SwitchLedRingsOnOff(int nLedRing, int bSwitchOn)
{
    return serve<int>([&] { return instruments_.SwitchLedRingsOnOff(nLedRing, bSwitchOn); });
}

void ExternalInstrumentsService::ImportCriticalNets(const QString& strfilename)
{
    serve<void>([&] { instruments_.ImportCriticalNets(toPath(strfilename)); });
}

void ExternalInstrumentsService::TestCnt()
{
    serve<void>([this] { instruments_.TestCnt(); });
}

void registerExternalInstrumentsCommand(MainWindow& window, CommandRegistry& registry)
{
    // The command keeps a reference to window, so it must not run after the window is gone.
    registry.add(keys::MDI_External_Instruments, [&window] { MDI_External_Instruments(window); });
}

ExternalInstrumentsService* publishExternalInstruments(
    MainWindow& window, CommandRegistry& registry, QString* why)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Writes the reason only when the caller passed a non-null why.
    auto explain = [why](const QString& text) {
        if (why)
            *why = text;
    };
    if (!bus.isConnected()) {
        explain(QStringLiteral("no session bus: ") + bus.lastError().message());
        return nullptr;
    }
    // Parented to the window, so Qt deletes it with the window; that deletion fires destroyed, and
    // the handler below then releases the bus registrations.
    auto* service = new ExternalInstrumentsService(window, registry, &window);
    // ExportAllSlots makes every public slot a bus method under its own name, with its non-const
    // reference parameters as out arguments.
    if (!bus.registerObject(
            QString::fromLatin1(kAutomationPath), service, QDBusConnection::ExportAllSlots)) {
        explain(QStringLiteral("the object path is taken"));
        delete service;
        return nullptr;
    }
    // The object is registered before the name is claimed, so a client that sees the name can call
    // at once. If the name is taken, the object path is released and the service deleted, leaving
    // nothing on the bus.
    if (!bus.registerService(QString::fromLatin1(kAutomationService))) {
        explain(QStringLiteral("the service name is taken: ") + bus.lastError().message());
        bus.unregisterObject(QString::fromLatin1(kAutomationPath));
        delete service;
        return nullptr;
    }
    // The handler fetches the session bus again instead of capturing the local copy, and it runs
    // only for a service that got both the path and the name.
    QObject::connect(service, &QObject::destroyed, [] {
        QDBusConnection session = QDBusConnection::sessionBus();
        session.unregisterService(QString::fromLatin1(kAutomationService));
        session.unregisterObject(QString::fromLatin1(kAutomationPath));
    });
    return service;
}

} // namespace ktv
