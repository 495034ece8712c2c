// Test helpers for the prober's dialogs on the simulated station: the program's prober state put
// back to its start values, where the gantry stands, and an operator who works the modal dialog
// that a command shows.
#pragma once

#include "database/process_state.h"
#include "database/settings.h"
#include "platform/command_registry.h"
#include "prober/prober_state.h"
#include "prober/screen_cam.h"
#include "simulator/station_simulator.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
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
