/*
 * Builds the Pitch and Pin Count window, passes each operator event to the PitchPinCount logic and
 * shows the logic's states again afterwards. Every event, button and timer tick goes through run,
 * which calls runGuarded and then refresh; refresh copies texts, enabled states and the pitch unit
 * from the logic into controls found by object name. The window is also the logic's host, so the
 * logic calls back setTimers, switchCameraBack, repaintAndWait and closeWindow. WindowTimers owns
 * the two timers and passes their ticks, and the held jog keys for the status tick, to the logic.
 * Closing or destroying the window calls logic_.unload, and only the first call does anything.
 */
#include "manualprog/ui/pitch_pin_count_window.h"

#include "manualprog/ui/window_timers.h"
#include "platform/command_guard.h"
#include "platform/compat/operator_messages.h"
#include "platform/guarded_handler.h"
#include "prober/jog_panel_widget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <chrono>
#include <thread>
#include <tuple>

namespace ktv
{

namespace
{

    // Each control gets an object name because refresh and the button connections find it again
    // later with findChild.
    template <class W> W* named(QWidget* parent, const char* name, const char* text = nullptr)
    {
        auto* w = new W(parent);
        w->setObjectName(QString::fromLatin1(name));
        // The compile-time branch keeps setText out of the instantiations for types that have no
        // such method, such as QGroupBox, so text is ignored for them.
        if constexpr (std::is_base_of_v<QAbstractButton, W> || std::is_same_v<W, QLabel>) {
            if (text)
                w->setText(QString::fromLatin1(text));
        }
        return w;
    }

} // namespace

// logic_ is bound to this window as its host before any control exists, so no event may reach run
// until the controls are built: refresh dereferences the buttons and radio buttons it finds
// without checking them.
PitchPinCountWindow::PitchPinCountWindow(std::function<void()> switchCameraBack, QWidget* parent)
    : ProberDialog(parent)
    , logic_(*this)
    , switchCameraBack_(std::move(switchCameraBack))
{
    setObjectName(QStringLiteral("frmBRProberPitchandPinsCount"));
    setWindowTitle(QStringLiteral("Pitch and Pin Count Information"));
    setModal(true);

    auto* distance = named<QGroupBox>(this, "fraDistanceFrom");
    distance->setTitle(QStringLiteral("Distance From Origin"));
    auto* distanceGrid = new QGridLayout(distance);
    distanceGrid->addWidget(named<QLabel>(distance, "lblOriginX", "X"), 0, 0);
    distanceGrid->addWidget(named<QLineEdit>(distance, "txtOriginX"), 0, 1);
    distanceGrid->addWidget(named<QLabel>(distance, "lblOriginXUnits", "mm"), 0, 2);
    distanceGrid->addWidget(named<QLabel>(distance, "lblOriginY", "Y"), 1, 0);
    distanceGrid->addWidget(named<QLineEdit>(distance, "txtOriginY"), 1, 1);
    distanceGrid->addWidget(named<QLabel>(distance, "lblOriginYUnits", "mm"), 1, 2);
    fitJogReadout(*distance);

    auto* units = named<QGroupBox>(this, "fraUnits");
    units->setTitle(QStringLiteral("Units"));
    auto* unitLines = new QVBoxLayout(units);
    // Only the Millimetres option starts checked. Clicking an option hands its unit to
    // setReadoutUnit.
    const std::array<std::tuple<const char*, const char*, JogUnit>, 4> unitOptions { {
        { "optMillimetres", "Millimetres", JogUnit::Millimetres },
        { "optInches", "Inches", JogUnit::Inches },
        { "optMils", "Mils", JogUnit::Mils },
        { "optMachine", "Machine", JogUnit::Machine },
    } };
    for (const auto& [name, caption, unit] : unitOptions) {
        auto* option = named<QRadioButton>(units, name, caption);
        option->setChecked(unit == JogUnit::Millimetres);
        unitLines->addWidget(option);
        connect(option, &QRadioButton::clicked, this,
            [this, u = unit] { run([this, u] { logic_.setReadoutUnit(u); }); });
    }

    auto* pitch = named<QGroupBox>(this, "fraPitch");
    pitch->setTitle(QStringLiteral("Pitch"));
    auto* pitchLines = new QVBoxLayout(pitch);
    auto* snap = named<QCheckBox>(pitch, "chkPitchSnap", "Snap to nearest standard pitch");
    // Snap starts checked and uses toggled, which also fires on programmatic changes; refresh
    // never sets this box, so it cannot loop back into the logic.
    snap->setChecked(true);
    pitchLines->addWidget(snap);
    auto* inches = named<QRadioButton>(pitch, "optPitchInches", "Inches");
    inches->setChecked(true);
    pitchLines->addWidget(inches);
    auto* millimetres = named<QRadioButton>(pitch, "optPitchMillimetres", "Millimetres");
    pitchLines->addWidget(millimetres);
    auto* pitchText = named<QLineEdit>(pitch, "txtPitch");
    pitchText->setReadOnly(true);
    pitchLines->addWidget(pitchText);
    connect(snap, &QCheckBox::toggled, this,
        [this](bool on) { run([this, on] { logic_.setSnap(on); }); });
    // The pitch unit radios use clicked rather than toggled, so the setChecked calls in refresh do
    // not call setPitchUnit again.
    connect(inches, &QRadioButton::clicked, this,
        [this] { run([this] { logic_.setPitchUnit(PitchUnit::Inches); }); });
    connect(millimetres, &QRadioButton::clicked, this,
        [this] { run([this] { logic_.setPitchUnit(PitchUnit::Millimetres); }); });

    auto* pins = named<QGroupBox>(this, "frmPins");
    pins->setTitle(QStringLiteral("Current Pin"));
    auto* pinsLine = new QVBoxLayout(pins);
    auto* pinsText = named<QLineEdit>(pins, "txtPins");
    pinsText->setReadOnly(true);
    pinsLine->addWidget(pinsText);

    auto* buttons = new QGridLayout;
    // Each joystick button gets a caption and a hint label under it in the same column: Start over
    // <<, Set Pitch over Save, Verify over >>.
    const std::array<std::tuple<const char*, const char*, const char*, const char*>, 3> legend { {
        { "cmdJoystickLeft", "Start", "lblJoystickLeft", "<<" },
        { "cmdJoystickSave", "Set Pitch", "lblJoystickSave", "Save" },
        { "cmdJoystickRight", "Verify", "lblJoystickRight", ">>" },
    } };
    int column = 0;
    for (const auto& [button, caption, hint, hintText] : legend) {
        auto* b = named<QPushButton>(this, button, caption);
        // With autoDefault off, Enter in the dialog does not press one of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b, 0, column);
        buttons->addWidget(named<QLabel>(this, hint, hintText), 1, column);
        ++column;
    }
    // The buttons are looked up by the names the loop gave them and connected to start, setPitch
    // and verify.
    connect(findChild<QPushButton*>(QStringLiteral("cmdJoystickLeft")), &QPushButton::clicked, this,
        [this] { run([this] { logic_.start(); }); });
    connect(findChild<QPushButton*>(QStringLiteral("cmdJoystickSave")), &QPushButton::clicked, this,
        [this] { run([this] { logic_.setPitch(); }); });
    connect(findChild<QPushButton*>(QStringLiteral("cmdJoystickRight")), &QPushButton::clicked,
        this, [this] { run([this] { logic_.verify(); }); });

    auto* close = named<QPushButton>(this, "cmdClose", "Close");
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, guarded([this] { this->close(); }));
    auto* instruction = named<QLabel>(this, "lblOperatorInstruction", "Operator Instruction");

    // Row 0 holds the distance and units boxes, row 1 the pitch and pin boxes, rows 2 and 3 span
    // both columns, and Close sits alone in the right column of row 4.
    auto* grid = new QGridLayout(this);
    grid->addWidget(distance, 0, 0);
    grid->addWidget(units, 0, 1);
    grid->addWidget(pitch, 1, 0);
    grid->addWidget(pins, 1, 1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->addWidget(instruction, 3, 0, 1, 2);
    grid->addWidget(close, 4, 1);

    // The joystick timer runs every 120 ms. Both ticks go through run, so an error inside a tick
    // is handled like an operator event and the controls are refreshed after every tick.
    timers_ = new WindowTimers(
        this, 120, [this] { run([this] { logic_.joystickTick(); }); },
        [this](const JogKeys& keys) { run([this, keys] { logic_.statusTick(keys); }); });
    // This default pause blocks the GUI thread for the whole wait; setWait replaces it.
    wait_ = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    // load runs last because the logic may call setTimers, which dereferences timers_, and because
    // refresh needs every control in place.
    run([this] { logic_.load(); });
}

PitchPinCountWindow::~PitchPinCountWindow()
{
    // The destructor still ends the logic when the window was never closed; if unload already ran
    // at closing, the flag makes this call do nothing.
    unload();
}

void PitchPinCountWindow::unload()
{
    if (unloaded_)
        return;
    // The flag is set before logic_.unload, so a re-entrant call during unloading also returns at
    // once.
    unloaded_ = true;
    logic_.unload();
}

void PitchPinCountWindow::setWait(std::function<void(int)> wait)
{
    wait_ = std::move(wait);
}

QTimer* PitchPinCountWindow::statusTimer() const
{
    return timers_->status();
}

QTimer* PitchPinCountWindow::joystickTimer() const
{
    return timers_->joystick();
}

void PitchPinCountWindow::setJogKeySource(std::function<JogKeys()> source)
{
    timers_->setKeySource(std::move(source));
}

// Refresh follows even when the action failed, so the controls always show the state the logic was
// left in.
void PitchPinCountWindow::run(const std::function<void()>& action)
{
    // An error is reported, the board model put back, and the window stays usable.
    runGuarded(action);
    refresh();
}

void PitchPinCountWindow::refresh()
{
    // Names are tried first as line edits and then as labels, so one helper serves both the txt
    // and lbl controls; a name that matches neither is skipped.
    auto text = [this](const char* name, const std::string& value) {
        if (auto* line = findChild<QLineEdit*>(QString::fromLatin1(name)))
            line->setText(QString::fromStdString(value));
        else if (auto* label = findChild<QLabel*>(QString::fromLatin1(name)))
            label->setText(QString::fromStdString(value));
    };
    text("txtOriginX", logic_.readout().x);
    text("txtOriginY", logic_.readout().y);
    // Both unit labels show the same readout unit, for example "mm" beside X and Y alike.
    text("lblOriginXUnits", logic_.readout().unit);
    text("lblOriginYUnits", logic_.readout().unit);
    text("txtPitch", logic_.pitchText());
    text("txtPins", logic_.pinsText());
    text("lblOperatorInstruction", logic_.instruction());
    findChild<QPushButton*>(QStringLiteral("cmdJoystickLeft"))->setEnabled(logic_.startEnabled());
    findChild<QPushButton*>(QStringLiteral("cmdJoystickSave"))
        ->setEnabled(logic_.setPitchEnabled());
    findChild<QPushButton*>(QStringLiteral("cmdJoystickRight"))->setEnabled(logic_.verifyEnabled());
    auto* inches = findChild<QRadioButton*>(QStringLiteral("optPitchInches"));
    auto* millimetres = findChild<QRadioButton*>(QStringLiteral("optPitchMillimetres"));
    // Exactly one pitch radio is checked when the logic reports Inches or Millimetres; the snap
    // box is left as the operator set it.
    inches->setChecked(logic_.pitchUnit() == PitchUnit::Inches);
    millimetres->setChecked(logic_.pitchUnit() == PitchUnit::Millimetres);
}

// Entry points for the timers' slots; WindowTimers drops a tick that arrives while another tick is
// still running.
void PitchPinCountWindow::timJoyStick_Timer()
{
    timers_->joystickTick();
}

void PitchPinCountWindow::timStatus_Timer()
{
    timers_->statusTick();
}

void PitchPinCountWindow::setTimers(bool on)
{
    // Both timers start together or stop together.
    timers_->switchOn(on);
}

void PitchPinCountWindow::switchCameraBack()
{
    // With an empty callback, switching the camera back does nothing.
    if (switchCameraBack_)
        switchCameraBack_();
}

void PitchPinCountWindow::repaintAndWait(int ms)
{
    // refresh and then repaint make the operator see the current step painted before wait_ blocks
    // the thread; with no wait set there is no pause.
    refresh();
    repaint();
    if (wait_)
        wait_(ms);
}

void PitchPinCountWindow::closeWindow()
{
    closeWhenFree();
}

} // namespace ktv
