/*
 * Turns the operator's input into changes of the simulated machine. JoystickPad maps a drag to a
 * deflection inside the unit circle and reports it through its callback. StationPanel turns that
 * deflection into raw stick words, packs the four buttons into a bit mask, and passes both, along
 * with the lid and stop checkboxes, to the model through simulator_.withModel. The fault
 * checkboxes switch bench faults by their index. Placement is worked out by panelCorner from the
 * screen's free area, the station's status bar height and its side strip; moveToCorner runs before
 * the first show and once more after the window manager has framed the window.
 */
#include "simulator/panel/station_panel.h"

#include "simulator/bench.h"
#include "simulator/machine_model.h"
#include "simulator/station_io.h"
#include "simulator/station_simulator.h"

#include "platform/dialog_fit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace ktv::sim
{

std::uint16_t stickWord(double deflection)
{
    const double d = std::clamp(deflection, -1.0, 1.0);
    // The centre is 0x8000: -1 gives 1, 0 gives 32768 and 1 gives 65535.
    return std::uint16_t(std::clamp(std::lround(32768.0 + d * 32767.0), 0L, 65535L));
}

JoystickPad::JoystickPad(std::function<void(double, double)> deflected, QWidget* parent)
    : QWidget(parent)
    , deflected_(std::move(deflected))
{
    setObjectName(QStringLiteral("joystickPad"));
    setMinimumSize(140, 140);
    setCursor(Qt::OpenHandCursor);
    setToolTip(
        QStringLiteral("Drag to move the gantry in joystick mode; the further, the faster."));
}

void JoystickPad::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Uses the same 4-pixel inset as deflectTo, so the knob is drawn where a drag puts it.
    const QRectF area = QRectF(rect()).adjusted(4, 4, -4, -4);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(palette().color(QPalette::Base));
    p.drawEllipse(area);
    p.drawLine(QPointF(area.center().x(), area.top()), QPointF(area.center().x(), area.bottom()));
    p.drawLine(QPointF(area.left(), area.center().y()), QPointF(area.right(), area.center().y()));
    const double radius = std::min(area.width(), area.height()) / 2;
    // The knob travels at most 0.85 of the radius; y is negated because screen y grows downward
    // while the deflection's y points up.
    const QPointF knob = area.center()
        + QPointF(deflection_.x() * radius * 0.85, -deflection_.y() * radius * 0.85);
    p.setBrush(palette().color(QPalette::Highlight));
    p.drawEllipse(knob, radius * 0.15, radius * 0.15);
}

void JoystickPad::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        deflectTo(event->position());
}

void JoystickPad::mouseMoveEvent(QMouseEvent* event)
{
    // Move events report no changed button, so the held buttons are tested instead.
    if (event->buttons() & Qt::LeftButton)
        deflectTo(event->position());
}

void JoystickPad::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setDeflection({});
}

void JoystickPad::deflectTo(QPointF position)
{
    const QRectF area = QRectF(rect()).adjusted(4, 4, -4, -4);
    // Same 0.85 factor as the drawing, so the knob's outermost spot is a deflection of 1; for a
    // 180-pixel square the inset area is 172, and 86 × 0.85 = 73.1 pixels right of centre gives x
    // = 1.
    const double radius = std::min(area.width(), area.height()) / 2 * 0.85;
    QPointF d(
        (position.x() - area.center().x()) / radius, -(position.y() - area.center().y()) / radius);
    const double length = std::hypot(d.x(), d.y());
    // Keeps the deflection inside the unit circle: (1.2, 0.9) has length 1.5 and becomes (0.8,
    // 0.6).
    if (length > 1)
        d /= length;
    setDeflection(d);
}

void JoystickPad::setDeflection(QPointF d)
{
    deflection_ = d;
    if (deflected_)
        deflected_(d.x(), d.y());
    update();
}

StationPanel::StationPanel(StationSimulator& simulator, Bench& bench, QWidget* parent)
    : QWidget(parent)
    , simulator_(simulator)
    , bench_(bench)
{
    setObjectName(QStringLiteral("StationPanel"));
    setWindowTitle(QStringLiteral("KTV730 Station Simulator"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);

    auto* stick = new QGroupBox(QStringLiteral("Joystick"), this);
    auto* stickLayout = new QVBoxLayout(stick);
    auto* pad = new JoystickPad([this](double x, double y) {
        // Both axes are sent on every deflection, so a purely horizontal drag still resets Y to
        // its centre word.
        simulator_.withModel([&](MachineModel& m) { setJoystick(m, stickWord(x), stickWord(y)); });
    });
    stickLayout->addWidget(pad, 1);
    auto* buttonRow = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(QString::number(i + 1), stick);
        button->setObjectName(QStringLiteral("joystickButton%1").arg(i + 1));
        button->setToolTip(QStringLiteral("Joystick button %1").arg(i + 1));
        // Four narrow buttons under the stick keep the panel narrow beside the station.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("00")) * 2);
        // Ignored horizontally lets the layout shrink the buttons below their hint, down to their
        // minimum width.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        connect(button, &QPushButton::pressed, this, [this, i] {
            pressed_[std::size_t(i)].start();
            setButton(i, true);
        });
        // The station reads the buttons a few times a second: a click shorter than that is held
        // down until it has been seen.
        connect(button, &QPushButton::released, this, [this, i, button] {
            // A 100 ms click leaves 200 ms, so the bit is cleared only 200 ms after the release.
            const qint64 left = kShortestPressMs - pressed_[std::size_t(i)].elapsed();
            if (left <= 0) {
                setButton(i, false);
                return;
            }
            QTimer::singleShot(left, this, [this, i, button] {
                // If the button is pressed again before the delay ends, the delayed release leaves
                // the new press set.
                if (!button->isDown())
                    setButton(i, false);
            });
        });
        buttonRow->addWidget(button);
    }
    stickLayout->addLayout(buttonRow);
    layout->addWidget(stick, 1);

    auto* safety = new QGroupBox(QStringLiteral("Safety circuit"), this);
    auto* safetyLayout = new QVBoxLayout(safety);
    auto* lid = new QCheckBox(QStringLiteral("Lid open"), safety);
    lid->setObjectName(QStringLiteral("chkLidOpen"));
    connect(lid, &QCheckBox::toggled, this,
        [this](bool open) { simulator_.withModel([&](MachineModel& m) { m.setLidOpen(open); }); });
    auto* stop = new QCheckBox(QStringLiteral("Stop button pressed"), safety);
    stop->setObjectName(QStringLiteral("chkStopPressed"));
    connect(stop, &QCheckBox::toggled, this, [this](bool pressed) {
        simulator_.withModel([&](MachineModel& m) { m.setStopPressed(pressed); });
    });
    safetyLayout->addWidget(lid);
    safetyLayout->addWidget(stop);
    layout->addWidget(safety);

    auto* faults = new QGroupBox(QStringLiteral("Faults on the bench"), this);
    auto* faultsLayout = new QVBoxLayout(faults);
    // Read once at construction; checkbox i switches fault i, so the bench's list must keep its
    // order.
    const std::vector<InjectedFault> list = bench_.faults();
    if (list.empty())
        faultsLayout->addWidget(
            new QLabel(QStringLiteral("The bench file names no faults."), faults));
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto* box = new QCheckBox(QString::fromStdString(faultText(list[i])), faults);
        box->setObjectName(QStringLiteral("chkFault%1").arg(i + 1));
        // Set before the connect, so the initial state does not call setFaultActive.
        box->setChecked(list[i].active);
        connect(
            box, &QCheckBox::toggled, this, [this, i](bool on) { bench_.setFaultActive(i, on); });
        faultsLayout->addWidget(box);
    }
    layout->addWidget(faults);
}

QPoint panelCorner(const QRect& free, const QSize& frame, int statusBarHeight, int sideStripWidth)
{
    // With a free area of 1920×1040 at the origin, a 300×400 frame, a 30-pixel status strip and a
    // 53-pixel side strip: x = 1920 − 53 − 300 = 1567 and y = 1040 − 30 − 400 = 610; std::max
    // keeps a frame too large for the screen at its left and top edges.
    return { std::max(free.left(), free.right() + 1 - sideStripWidth - frame.width()),
        std::max(free.top(), free.bottom() + 1 - statusBarHeight - frame.height()) };
}

int stationStatusBarHeight()
{
    // A throwaway bar, built only to measure its height; the labels are its children and are
    // destroyed with it.
    QStatusBar bar;
    const auto addPanel = [&bar](QLabel* panel) {
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        bar.addWidget(panel);
    };
    addPanel(new QLabel(QStringLiteral("Application Messages"), &bar));
    QPixmap trafficLight(76, 18);
    trafficLight.fill(Qt::green);
    auto* light = new QLabel(&bar);
    light->setPixmap(trafficLight);
    addPanel(light);
    // A maximised window may keep a border of a few pixels under its status bar.
    constexpr int kFrameBelow = 8;
    return bar.sizeHint().height() + kFrameBelow;
}

int stationSideStripWidth(const QScreen& screen)
{
    // The mode buttons' column is 495 twips wide at the right edge of the board view, whose
    // window frame lies beside it.
    constexpr double kColumnTwips = 495;
    constexpr double kTwipsPerInch = 1440;
    constexpr int kFrameBeside = 20;
    // At 96 dpi: 495 × 96 / 1440 = 33, plus 20 gives 53 pixels.
    return static_cast<int>(
               std::lround(kColumnTwips * screen.logicalDotsPerInchX() / kTwipsPerInch))
        + kFrameBeside;
}

void StationPanel::showBesideStation()
{
    // Polishing first applies the style and font before the window is sized to its contents.
    ensurePolished();
    fitWindowToContents(*this);
    // Before the first show the frame margins may still be zero, so event() places the window
    // again once they are known.
    moveToCorner();
    show();
}

bool StationPanel::event(QEvent* event)
{
    // The base class runs first, so isAccepted tells whether the close was actually accepted.
    const bool handled = QWidget::event(event);
    // Closing the panel stops the simulator; a tool window is no window whose closing ends the
    // application by itself.
    if (event->type() == QEvent::Close && event->isAccepted())
        QCoreApplication::quit();
    // The window manager frames the panel only once it is shown: it is put in its corner again
    // with its frame, once.
    const bool shownOrMoved = event->type() == QEvent::Show || event->type() == QEvent::Move;
    // Only once: after this, moves made by the user do not pull the panel back into its corner.
    if (!placed_ && shownOrMoved && isVisible() && windowHandle()
        && !windowHandle()->frameMargins().isNull()) {
        placed_ = true;
        moveToCorner();
    }
    return handled;
}

void StationPanel::moveToCorner()
{
    const QScreen* s = screen();
    if (!s)
        return;
    // The frame is added to the size so that the whole framed window stays within the free area.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    move(panelCorner(s->availableGeometry(), size().grownBy(frame), stationStatusBarHeight(),
        stationSideStripWidth(*s)));
}

void StationPanel::setButton(int bit, bool pressed)
{
    // Button number i + 1 is bit i; button 3 sets 0x04, and the whole mask is sent each time.
    if (pressed)
        buttons_ = std::uint8_t(buttons_ | (1u << bit));
    else
        buttons_ = std::uint8_t(buttons_ & ~(1u << bit));
    simulator_.withModel([&](MachineModel& m) { setJoystickButtons(m, buttons_); });
}

} // namespace ktv::sim
