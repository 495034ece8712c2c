/* Kinetrax, the prober motion library: its C interface. Every export returns at once with the
 * results listed beside it; records are owned by the caller and filled during the call only.
 * Integer results are 1 for success and 0 for failure unless noted; after a failure the reason
 * is in the library's error record (ProberGetLastError). */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KINETRAX_API __attribute__((visibility("default")))

#pragma pack(push, 1)

typedef struct ProberError {
    int32_t Code;
    int32_t SubCode;
    int32_t Reserved;
    int32_t RehomeFlag;
} ProberError;

typedef struct ProberPosition {
    double X, Y, Z;
    double RawX, RawY, RawZ;
} ProberPosition;

/* C1, C2, C3 (CAD points) then M1, M2, M3 (measured points). */
typedef struct ProberFiducialSet {
    ProberPosition Points[6];
} ProberFiducialSet;

typedef struct ProberMapping {
    double OriginX, OriginY;
    double OffsetX, OffsetY;
    double Skew; /* radians */
    double Stretch;
} ProberMapping;

typedef struct ProberOffset {
    double X, Y; /* millimetres */
} ProberOffset;

typedef struct ProberAxisSpeed {
    uint8_t Axis; /* 0 = Y, 1 = X, 2 = Z, 3 = rotary */
    uint8_t Padding[3];
    int32_t Values[4];
} ProberAxisSpeed;

typedef struct ProberJoystickStatus {
    ProberPosition Position;
    int32_t Buttons;
    int32_t Reserved;
} ProberJoystickStatus;

typedef struct ProberJoystickReading {
    double AxisX, AxisY;
    uint8_t Zero[32];
    int32_t Buttons;
    int32_t Reserved;
} ProberJoystickReading;

typedef struct ProberTrafficLight {
    int32_t Green, Orange, Red;
} ProberTrafficLight;

typedef struct ProberAlignResult {
    double ShiftX, ShiftY; /* millimetres */
    double Unused;
} ProberAlignResult;

#pragma pack(pop)

/* Error codes the library sets. */
enum {
    PROBER_OS_LOAD_ERROR = 2,
    PROBER_TIMEOUT_ERROR = 4,
    PROBER_INVALID_PARAMETER_ERROR = 5,
    PROBER_PROBE_ERROR = 7,
    PROBER_LIMIT_ERROR = 8,
    PROBER_LID_OR_STOP_ERROR = 9,
    PROBER_ZTOUCH_ERROR = 10,
    PROBER_ZTOUCH_PROBE_ERROR = 11,
    PROBER_SERVICE_JOYSTICK_ERROR = 12,
    PROBER_RESET_SAFETY_ERROR = 13,
    PROBER_MOVEAXIS_TIMEOUT_ERROR = 14,
    PROBER_XYMOVE_ERROR = 15,
    PROBER_HOMEZ_TIMEOUT_ERROR = 16,
    PROBER_HOMEXY_TIMEOUT_ERROR = 17,
    PROBER_TOUCHZ_TIMEOUT_ERROR = 20
};

/* The host program's side: the message pump the wait step runs between two polls (it gets the
 * message-pump mode), and the message box the library's own messages go to (text and caption in
 * UTF-8, style = buttons + icon as in the operator-message interface; returns the answer, 1 = OK).
 * Without a message box the library logs the text and takes the default answer. */
typedef void (*KinetraxMessagePumpFn)(int32_t mode);
typedef int32_t (*KinetraxMessageBoxFn)(const char* text, const char* caption, int32_t style);
KINETRAX_API void KinetraxSetMessagePumpCallback(KinetraxMessagePumpFn pump);
KINETRAX_API void KinetraxSetMessageBoxCallback(KinetraxMessageBoxFn box);

/* Frame, PLC link, configuration. */
KINETRAX_API int32_t ProberLoadOperatingSystem(
    int32_t unused1, const char* unused2, int32_t unused3);
KINETRAX_API int32_t ProberUnloadOperatingSystem(void);
KINETRAX_API int32_t ProberConfigure(void);
KINETRAX_API int32_t ProberGetLastError(ProberError* error);
KINETRAX_API int32_t ProberIsErrorPending(void);
KINETRAX_API int32_t SetMessagePump(int32_t mode);

/* Homing and parking. */
KINETRAX_API int32_t ProberHome(void);
KINETRAX_API int32_t ProberFastHome(void);
KINETRAX_API int32_t ProberParkXY(void);
KINETRAX_API int32_t ProberParkZ(void);
KINETRAX_API int32_t ProberRFParkZ(void);

/* Axis motion, needle, touch-down, rotation. */
KINETRAX_API int32_t ProberMoveXY(int32_t x, int32_t y, int32_t slow);
KINETRAX_API int32_t ProberMoveXYDouble(double x, double y, int32_t slow);
KINETRAX_API int32_t ProberMoveZ(int32_t z, int32_t gateTouch, int32_t slow);
KINETRAX_API int32_t ProberMoveAbs(int32_t position, int32_t axis);
KINETRAX_API int32_t ProberMoveRel(int32_t distance, int32_t axis);
KINETRAX_API int32_t ProberProbeDown(int32_t down, int32_t unused);
KINETRAX_API int32_t ProberTouchZ(int32_t needleDown, int32_t unused, int32_t lift);
KINETRAX_API int32_t ProberRFTouchZ(int32_t lift);
KINETRAX_API int32_t ProberRFMoveZ(int32_t z);
KINETRAX_API int32_t ProberRotate(int32_t angle);
KINETRAX_API double ProberGetActualAngle(void);
KINETRAX_API int32_t ProberLockXYAxis(int32_t value);
KINETRAX_API int32_t ProberSetAxisSpeeds(const ProberAxisSpeed* entry);
KINETRAX_API int32_t ProberGetAxisSpeeds(ProberAxisSpeed* entry);

/* Board-to-machine mapping, offsets, position cache. ProberSetFiducialOffsets returns 1, or 0
 * when the points give no correction (a measured point level with the first board point in the
 * axis it spans, or a point that is no number); until usable points are set, XY moves with
 * mapping on fail with INVALID_PARAMETER_ERROR and nothing is sent to the PLC. */
KINETRAX_API int32_t ProberSetFiducialOffsets(const ProberFiducialSet* set);
KINETRAX_API int32_t ProberSetFiducialZOffset(int32_t a, int32_t b);
KINETRAX_API void ProberClearFiducialOffsets(void);
KINETRAX_API int32_t ProberEnableFiducialOffsets(int32_t on);
KINETRAX_API int32_t ProberFiducialOffsetsEnabled(void);
KINETRAX_API int32_t ProberGetOffset(int32_t which);
KINETRAX_API double ProberGetSkew(int32_t radians);
KINETRAX_API double ProberGetStretch(void);
KINETRAX_API void ProberBuildMappingStruct(const ProberFiducialSet* set, ProberMapping* mapping);
KINETRAX_API int32_t ProberMapCoords(int32_t* x, int32_t* y, const ProberMapping* mapping);
KINETRAX_API int32_t ProberUnMapCoords(double* x, double* y, const ProberMapping* mapping);
KINETRAX_API double ProberDegToRad(double degrees);
KINETRAX_API double ProberRadToDeg(double radians);
KINETRAX_API void ProberSetProbeOffset(const ProberOffset* offset);
KINETRAX_API void ProberGetProbeOffset(ProberOffset* offset);
KINETRAX_API int32_t ProberEnableProbeOffset(int32_t on);
KINETRAX_API void ProberSetAdjustmentOffset(const ProberOffset* offset);
KINETRAX_API void ProberGetAdjustmentOffset(ProberOffset* offset);
KINETRAX_API int32_t ProberGetMachineCoordXY(int32_t x, int32_t y, int32_t wantX);
KINETRAX_API void ProberGetPosition(ProberPosition* position);
KINETRAX_API int32_t ReadActualPosition(double (*position)[3]);
KINETRAX_API double ProberGetPositionCorrectionX(void);
KINETRAX_API double ProberGetPositionCorrectionY(void);

/* Joystick. */
KINETRAX_API int32_t ProberSetJoystickMode(int32_t on);
KINETRAX_API int32_t ProberServiceJoystick(ProberJoystickStatus* status);
KINETRAX_API int32_t ProberReadJoystick(ProberJoystickReading* reading);

/* Inputs, lamps, serial-port switch, barcode reader, legacy calls. The barcode exports hand back
 * a string allocated with malloc; the caller frees it with free(). */
KINETRAX_API int32_t ProberGetInputs(void);
KINETRAX_API int32_t ProberGetLimits(void);
KINETRAX_API int32_t ProberResetSafetyCircuit(void);
KINETRAX_API int32_t ProberIsSaftyCircuitActive(void);
KINETRAX_API int32_t ProberShowTesting(int32_t on);
KINETRAX_API int32_t ProberSetErrorLight(int32_t on);
KINETRAX_API int32_t ProberReadTrafficLightState(ProberTrafficLight* light);
KINETRAX_API int32_t ProberSetLaserPointer(int32_t on);
KINETRAX_API int32_t ProberGetLaserPointerState(void);
KINETRAX_API int32_t ProberSwitchLedRingOnOff(int32_t which, int32_t on);
KINETRAX_API int32_t ProberSetRelayMatrix(int32_t unused, int32_t value);
KINETRAX_API int32_t ProberReadBarcode(char** text);
KINETRAX_API int32_t ProberTuneBarcode(char** text);
KINETRAX_API int32_t ProberFocusTuneBarcode(char** text);
KINETRAX_API void ProberCamera(int32_t unused);
KINETRAX_API int32_t ProberIsProberPresent(void);
KINETRAX_API int32_t ProberSendBlock(int32_t unused);
KINETRAX_API int32_t ProberReceiveBlock(int32_t unused);
KINETRAX_API int32_t ProberSetPortBits(int32_t unused1, int32_t unused2);
KINETRAX_API int32_t ProberSetPortBit(int32_t unused1, int32_t unused2, int32_t unused3);

/* Image auto-alignment. */
KINETRAX_API int32_t ProberAutoAlign(const char* referenceImagePath, int32_t offsetX,
    int32_t offsetY, int32_t width, int32_t height, ProberAlignResult* result);

#ifdef __cplusplus
}

static_assert(sizeof(ProberError) == 16);
static_assert(sizeof(ProberPosition) == 48);
static_assert(sizeof(ProberFiducialSet) == 288);
static_assert(sizeof(ProberMapping) == 48);
static_assert(sizeof(ProberOffset) == 16);
static_assert(sizeof(ProberAxisSpeed) == 20);
static_assert(sizeof(ProberJoystickStatus) == 56);
static_assert(sizeof(ProberJoystickReading) == 56);
static_assert(sizeof(ProberTrafficLight) == 12);
static_assert(sizeof(ProberAlignResult) == 24);
#endif
