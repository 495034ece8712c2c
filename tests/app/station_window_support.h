// Test helpers for the prober's dialogs on the simulated station: the station fixture with the
// main window, where the gantry stands, and an operator who works the modal dialog that a command
// shows.
#pragma once

#include "prober/station_fixture.h"
#include "temp_folder.h"

#include "app/camera_commands.h"
#include "app/main_window.h"
#include "database/board_model.h"
#include "platform/camera/station_cameras.h"
#include "platform/command_registry.h"
#include "prober/prober_commands.h"
#include "simulator/station_simulator.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace ktv::test
{

// The station fixture with the program's main window over the registry of the test.
class MainWindowStation : public BenchStationFixture
{
protected:
    void TearDown() override
    {
        window_.reset();
        BenchStationFixture::TearDown();
    }

    // Opens the main window (on a started prober), with the camera view of the station's cameras
    // when `cameraView` is set.
    void openMainWindow(bool cameraView = true)
    {
        window_ = std::make_unique<MainWindow>(registry_);
        if (cameraView)
            openCameraView(*window_, registry_, camera::makeStationCameraSystem());
    }

    TempFolder jobs_;
    CommandRegistry registry_;
    std::unique_ptr<MainWindow> window_;
};

// A board with a small cluster of pads and tracks around each of four centres (thou), enough for
// the camera pictures to be told apart; with `alike`, the same cluster around every centre, as
// alignment marks that look the same.
inline BoardModel clusteredBoard(const double (&centres)[4][2], bool alike = false)
{
    BoardModel board;
    std::uint32_t seed = 7301;
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(range));
    };
    int pin = 0;
    for (const auto& centre : centres) {
        if (alike)
            seed = 7301;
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

// An operator at the station: the first modal dialog of type D that comes up while this lives is
// worked with `operate` (rejected when there is none), once.
template <typename D> class DialogOperator
{
public:
    explicit DialogOperator(std::function<void(D&)> operate = {})
        : operate_(std::move(operate))
    {
        watcher_.setInterval(5);
        QObject::connect(&watcher_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!dialog || seen_)
                return;
            seen_ = true;
            if (operate_)
                operate_(*dialog);
            else
                dialog->reject();
        });
        watcher_.start();
    }
    // True once the dialog came up.
    bool seen() const { return seen_; }

private:
    std::function<void(D&)> operate_;
    QTimer watcher_;
    bool seen_ = false;
};

// The operator's mouse click on the enabled button `name` of `window`, as the window system
// delivers it.
inline void clickButton(QWidget& window, const char* name)
{
    auto* button = window.findChild<QPushButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Runs `key` while an operator watches for the modal dialog of type D and works it with
// `operate` (once); true when such a dialog came up.
template <typename D>
bool runWithOperator(
    const CommandRegistry& registry, std::string_view key, const std::function<void(D&)>& operate)
{
    const DialogOperator<D> op(operate);
    EXPECT_TRUE(registry.run(key)) << key;
    return op.seen();
}

} // namespace ktv::test
