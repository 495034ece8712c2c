// The simulator's control panel: what the operator of a real station has at hand besides the
// program (the hand joystick and its buttons, the lid, the stop button) and the bench's faults,
// each with its switch, so that a good board can be learnt and then made faulty without a restart.
#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QScreen;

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

// Where the panel's frame (of `frame` size) opens on a screen whose free area is `free`: in its
// bottom right corner, raised above the bottom strip of `statusBarHeight` that the station's
// maximised main window gives its status bar, and kept left of the strip of `sideStripWidth` along
// the right edge where the station's board view has its mode buttons.
QPoint panelCorner(const QRect& free, const QSize& frame, int statusBarHeight, int sideStripWidth);

// The height of the strip the station's status bar takes at the foot of the screen: a row of
// sunken panels of text and the traffic light's picture, in this program's style and font (the
// station's, on the same display), and the main window's frame below it.
int stationStatusBarHeight();

// The width of the strip along the screen's right edge that the station's board view gives its
// column of mode buttons (test points, manual programming, keep-out areas), its window's frame
// beside it included.
int stationSideStripWidth(const QScreen& screen);

// A tool window of its own that stays in front of the station's windows (the station runs in
// another process), wide enough for its title. It opens in the bottom right corner of the screen
// above the station's status bar, where the operator's prompts appear, and left of the board
// view's mode buttons, clear of the dialogs the station centres on its main window (Align Board
// among them), of the station's camera view at the top right and of the signature view at the
// bottom left.
class StationPanel : public QWidget
{
public:
    StationPanel(StationSimulator& simulator, Bench& bench, QWidget* parent = nullptr);

    // Shows the panel in its corner, as large as its contents and its title need.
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
