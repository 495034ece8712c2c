// Test helpers for the prober's dialogs on the simulated station: the program's prober state put
// back to its start values, where the gantry stands, and an operator who works the modal dialog
// that a command shows.
#pragma once

#include "database/board_model.h"
#include "database/process_state.h"
#include "database/settings.h"
#include "platform/command_registry.h"
#include "prober/prober_state.h"
#include "prober/screen_cam.h"
#include "simulator/station_simulator.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace ktv::test
{

// Factory settings, no cursor tracking, no slow motion and the cameras not yet counted.
inline void resetProberState()
{
    gGlobalSettings = {};
    applyFactoryValues(gGlobalSettings);
    gProberTrackCursor = 0;
    gCameraSystemReady = 0;
    gBackCameraStarted = 0;
    gFrontCameraStarted = 0;
    gSlowMotionMode = 0;
    gSlowMotionTest = 0;
}

// A board with a small cluster of pads and tracks around each of four centres (thou), enough for
// the camera pictures to be told apart.
inline BoardModel clusteredBoard(const double (&centres)[4][2])
{
    BoardModel board;
    std::uint32_t seed = 7301;
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(range));
    };
    int pin = 0;
    for (const auto& centre : centres) {
        PadRecord pad;
        pad.Component = "U1";
        pad.NetName = "N" + std::to_string(pin);
        pad.Pin = std::to_string(++pin);
        pad.X = centre[0];
        pad.Y = centre[1];
        pad.FeatureShape = 2;
        pad.FeatureSizeX = pad.FeatureSizeY = 24;
        board.PadTable.append(pad);
        for (int i = 0; i < 14; ++i) {
            PadRecord near = pad;
            ++pin;
            near.Pin = std::to_string(pin);
            near.NetName = "N" + std::to_string(pin);
            near.X = centre[0] + next(150) - 75;
            near.Y = centre[1] + next(150) - 75;
            near.FeatureShape = next(2) == 0 ? 2 : 6;
            near.FeatureSizeX = 8 + next(22);
            near.FeatureSizeY = 8 + next(22);
            board.PadTable.append(near);
        }
        for (int i = 0; i < 6; ++i) {
            const int x1 = int(centre[0]) + next(160) - 80;
            const int y1 = int(centre[1]) + next(160) - 80;
            const bool across = next(2) == 0;
            board.Tracks.append(1, x1, y1, across ? x1 + 60 : x1, across ? y1 : y1 + 60, 1, 6, 0);
        }
    }
    return board;
}

// Where the gantry stands (machine millimetres).
inline std::pair<double, double> gantryPosition(sim::StationSimulator& simulator)
{
    return simulator.withModel([](sim::MachineModel& m) {
        return std::pair { m.axis(sim::AxisId::X).position, m.axis(sim::AxisId::Y).position };
    });
}

// Runs `key` while an operator watches for the modal dialog of type D and works it with
// `operate` (once); true when such a dialog came up.
template <typename D>
bool runWithOperator(
    const CommandRegistry& registry, std::string_view key, const std::function<void(D&)>& operate)
{
    bool seen = false;
    bool busy = false;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog || busy || seen)
            return;
        busy = true;
        seen = true;
        if (operate)
            operate(*dialog);
        else
            dialog->reject();
        busy = false;
    });
    watcher.start();
    EXPECT_TRUE(registry.run(key)) << key;
    return seen;
}

} // namespace ktv::test
