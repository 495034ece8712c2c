// The simulator's control panel: what the operator of a real station has at hand besides the
// program (the hand joystick and its buttons, the lid, the stop button) and the bench's faults,
// each with its switch, so that a good board can be learnt and then made faulty without a restart.
#pragma once

#include <QPointF>
#include <QWidget>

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

class StationPanel : public QWidget
{
public:
    StationPanel(StationSimulator& simulator, Bench& bench, QWidget* parent = nullptr);

private:
    void setButton(int bit, bool pressed);
    StationSimulator& simulator_;
    Bench& bench_;
    std::uint8_t buttons_ = 0;
};

} // namespace ktv::sim
