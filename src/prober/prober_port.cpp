/*
 * Forwards each operation of the port to the wrapper of the same name in the namespace. proberPort
 * picks the port in use: a test's installed port, otherwise one library port kept for the
 * program's life. setProberPort only stores the pointer it is given.
 */
#include "prober/prober_port.h"

#include "prober/prober.h"

namespace ktv
{
namespace
{

    // Keeping the pointer in a function-local static makes it nullptr before its first use,
    // whatever the order in which statics are initialised across files.
    ProberPort*& installedPort()
    {
        static ProberPort* port = nullptr;
        return port;
    }

} // namespace

bool KinetraxProberPort::PRB_MoveXY(double x, double y)
{
    // The ktv:: qualification reaches the free wrapper. Unqualified, the name inside this member
    // would mean the member itself and call it again.
    return ktv::PRB_MoveXY(x, y);
}

bool KinetraxProberPort::PRB_MoveZ(std::int32_t z, std::int32_t gateTouch)
{
    return ktv::PRB_MoveZ(z, gateTouch);
}

bool KinetraxProberPort::PRB_TouchZ(std::int32_t a, std::int32_t b, std::int32_t c)
{
    return ktv::PRB_TouchZ(a, b, c);
}

bool KinetraxProberPort::PRB_GetPosition(ProberPosition& position)
{
    return ktv::PRB_GetPosition(position);
}

bool KinetraxProberPort::PRB_ProbeDown(std::int32_t down, std::int32_t b)
{
    return ktv::PRB_ProbeDown(down, b);
}

bool KinetraxProberPort::PRB_EnableProbeOffset(std::int32_t flag)
{
    return ktv::PRB_EnableProbeOffset(flag);
}

bool KinetraxProberPort::PRB_ParkZ()
{
    return ktv::PRB_ParkZ();
}
bool KinetraxProberPort::PRB_ParkXY()
{
    return ktv::PRB_ParkXY();
}

bool KinetraxProberPort::PRB_SetRelayMatrix(std::int32_t a, std::int32_t value)
{
    return ktv::PRB_SetRelayMatrix(a, value);
}

bool KinetraxProberPort::PRB_ReadBarcode(std::string& text)
{
    return ktv::PRB_ReadBarcode(text);
}
bool KinetraxProberPort::PRB_CheckSafetyCircuit()
{
    return ktv::PRB_CheckSafetyCircuit();
}
void KinetraxProberPort::PRB_UpdateTestingLight()
{
    ktv::PRB_UpdateTestingLight();
}

bool KinetraxProberPort::PRB_SetJoystickMode(std::int32_t on)
{
    return ktv::PRB_SetJoystickMode(on);
}

bool KinetraxProberPort::PRB_ServiceJoystick(ProberJoystickStatus& status)
{
    return ktv::PRB_ServiceJoystick(status);
}

bool KinetraxProberPort::PRB_FiducialOffsetsEnabled()
{
    return ktv::PRB_FiducialOffsetsEnabled();
}

bool KinetraxProberPort::PRB_EnableFiducialOffsets(std::int32_t flag)
{
    return ktv::PRB_EnableFiducialOffsets(flag);
}

bool KinetraxProberPort::PRB_SwitchLedRingOnOff(std::int32_t which, std::int32_t on)
{
    // This wrapper returns an integer; any nonzero value counts as success.
    return ktv::PRB_SwitchLedRingOnOff(which, on) != 0;
}

ProberPort& proberPort()
{
    // Built on first use; it is used whenever no port is installed, including after
    // setProberPort(nullptr).
    static KinetraxProberPort library;
    ProberPort* port = installedPort();
    return port != nullptr ? *port : library;
}

void setProberPort(ProberPort* port)
{
    // Not owned: the caller must keep the port alive for as long as it stays installed.
    installedPort() = port;
}

} // namespace ktv
