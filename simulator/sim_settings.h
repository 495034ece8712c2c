// Settings of the station simulator: where it listens, how fast its clock runs, and the machine's
// travel, needle and board geometry (PLC units: millimetres, degrees, seconds).
#pragma once

#include "platform/ads/ams.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace ktv::sim
{

struct AxisTravel {
    double min;
    double max;
};

struct SimSettings {
    uint16_t tcpPort = ads::kDefaultRouterTcpPort; // 0: a free port
    ads::AmsNetId netId = ads::AmsNetId { { 10, 0, 0, 187, 1, 1 } };
    uint16_t adsPort = 801;
    uint16_t adsState = 5; // RUN

    // Simulated seconds per real second; with secondsPerRequest > 0 the clock instead advances
    // by that much on every request, whatever the wall clock does.
    double timeScale = 1.0;
    double secondsPerRequest = 0.0;

    // The bed lies in the positive quadrant; the home corner is front left. X and Y home by
    // driving to their home switches (X left, Y front) at the travel's low end and back to their
    // home positions; Z references at the top.
    AxisTravel travelX { -5.0, 445.0 }; // left .. right
    AxisTravel travelY { -5.0, 310.0 }; // front .. back
    AxisTravel travelZ { -170.0, 2.0 }; // bottom .. top
    double homeX = 0.0;
    double homeY = 0.0;
    double startZ = -0.95249835; // Z step 0
    double homingVelocity = 100.0;
    double defaultAcceleration = 2000.0;
    double resetSeconds = 0.02;

    double boardSurfaceZ = -40.0; // where the needle tip touches the board
    double needleStroke = 2.0; // how far the lowered needle reaches below the head
    // How long the needle takes from the valve's switching to its landing (or to its return
    // up); the up sensor clears as the lowered needle lands.
    double needleStrokeSeconds = 0.03;
    // The RF probe head on the Z axis: what it touches does not close the needle's contact, so
    // that input stays 0 (gate touch still stops a downward move on the board).
    bool rfHeadMounted = false;
    // Where the needle meets the board, seen from the back camera's centre (the gantry position):
    // the station's camera-to-needle offset ("Calibration X/Y" of its settings), in millimetres.
    double needleOffsetX = 0.0;
    double needleOffsetY = 0.0;

    // The gantry's speed under the hand joystick at full deflection (millimetres per second); a
    // small push creeps at a speed in proportion to it, a fuller push speeds up steeply
    // (joystickSpeedAt in machine_model.h).
    double joystickSpeed = 40.0;

    // Fixtures on the bed that the cameras show: the adjustment cylinder's centre and the probe
    // calibration block's centre, in machine millimetres (the station's settings give the same
    // places); NaN: not on this bed.
    double cylinderX = 43.0;
    double cylinderY = 33.0;
    double calBlockX = std::numeric_limits<double>::quiet_NaN();
    double calBlockY = std::numeric_limits<double>::quiet_NaN();

    std::string barcode = "KTV730-0001"; // the barcode reader's answer; empty: it never answers
};

// Reads "Key=value" lines over the defaults; `errors` gets one text per unreadable line.
SimSettings parseSimSettings(std::string_view text, std::vector<std::string>* errors = nullptr);

} // namespace ktv::sim
