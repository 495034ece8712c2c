// The simulator's control panel: what the operator of a real station has at hand besides the
// program (the hand joystick and its buttons, the lid, the stop button) and the bench's faults,
// each with its switch, so that a good board can be learnt and then made faulty without a restart.
#pragma once

#include <QElapsedTimer>
#include <QPointF>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

namespace ktv::sim
{

class Bench;
class StationSimulator;

// The stick's raw reading (0 .. 0xFFFF, centre 0x8000) for a deflection from -1 to 1.
std::uint16_t stickWord(double deflection);

// A square pad with a knob: dragging the knob deflects the stick, letting go centres it.
class JoystickPad : public QWidget
{
public:
    explicit JoystickPad(
        std::function<void(double x, double y)> deflected, QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 180, 180 }; }
    // The deflection shown (x to the right, y up), each from -1 to 1.
    QPointF deflection() const { return deflection_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void deflectTo(QPointF position);
    void setDeflection(QPointF d);
    std::function<void(double, double)> deflected_;
    QPointF deflection_;
};

// A tool window of its own that stays in front of the station's windows (the station runs in
// another process). It opens in the bottom left corner of the screen, clear of the dialogs the
// station centres on its main window (Align Board among them) and of the station's camera view.
class StationPanel : public QWidget
{
public:
    StationPanel(StationSimulator& simulator, Bench& bench, QWidget* parent = nullptr);

    // Shows the panel in its corner.
    void showBesideStation();

protected:
    bool event(QEvent* event) override;

private:
    void moveToCorner();
    void setButton(int bit, bool pressed);
    StationSimulator& simulator_;
    Bench& bench_;
    static constexpr qint64 kShortestPressMs = 300;
    std::uint8_t buttons_ = 0;
    std::array<QElapsedTimer, 4> pressed_;
    bool placed_ = false; // put in its corner with its frame
};

} // namespace ktv::sim
