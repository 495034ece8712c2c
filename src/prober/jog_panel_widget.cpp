/*
 * Builds the jog panel's widgets and drives JogPanel from two timers. The joystick tick turns
 * button actions into saveRequested or backRequested, or stops the timers and emits
 * joystickFailed. The status tick fills the read-out in the chosen unit, then steps for any held
 * arrows. Held keys come by default from a HeldJogKeys filter on the application; every live
 * HeldJogKeys is also kept in a static list, so that observe can pass on events the filter never
 * sees.
 */
#include "prober/jog_panel_widget.h"

#include "platform/dialog_fit.h"
#include "platform/guarded_handler.h"
#include "prober/prober.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <tuple>
#include <vector>

namespace ktv
{

void fitJogReadout(QWidget& distanceFrame)
{
    QStringList units;
    // Every caption is measured, so the label fits whichever unit the read-out shows.
    for (const char* unit : kJogUnitCaptions)
        units << QString::fromLatin1(unit);
    // The boxes and labels are found by object name, so a frame without them is left as it is.
    for (const char* axis : { "X", "Y" }) {
        if (auto* box = distanceFrame.findChild<QLineEdit*>(
                QStringLiteral("txtOrigin%1").arg(QLatin1String(axis))))
            fitReadoutBox(*box, QString::fromLatin1(kLongestJogReadout));
        if (auto* unit = distanceFrame.findChild<QLabel*>(
                QStringLiteral("lblOrigin%1Units").arg(QLatin1String(axis))))
            fitLabelToTexts(*unit, units);
    }
}

namespace
{
    // The records alive now, in the order they were made.
    std::vector<HeldJogKeys*>& heldKeyRecords()
    {
        // Being a function-local static, the list exists before the first record registers.
        static std::vector<HeldJogKeys*> records;
        return records;
    }
} // namespace

HeldJogKeys::HeldJogKeys(QObject* parent)
    : QObject(parent)
{
    // The record joins the list even without a QApplication, and then sees only the events passed
    // to observe.
    heldKeyRecords().push_back(this);
    if (qApp)
        qApp->installEventFilter(this);
}

HeldJogKeys::~HeldJogKeys()
{
    if (qApp)
        qApp->removeEventFilter(this);
    // It leaves the list on destruction, so observe never reaches a destroyed record.
    std::erase(heldKeyRecords(), this);
}

JogKeys HeldJogKeys::keys() const
{
    JogKeys k;
    // Ctrl is read from the keyboard now rather than tracked, so a Ctrl released unseen does not
    // stick.
    k.ctrl = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    k.up = held_.count(Qt::Key_Up) != 0;
    k.down = held_.count(Qt::Key_Down) != 0;
    k.left = held_.count(Qt::Key_Left) != 0;
    k.right = held_.count(Qt::Key_Right) != 0;
    return k;
}

void HeldJogKeys::observe(const QEvent& event)
{
    for (HeldJogKeys* record : heldKeyRecords())
        record->note(event);
}

bool HeldJogKeys::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only noted; the base filter's result is returned, so the event still reaches
    // its target.
    note(*event);
    return QObject::eventFilter(watched, event);
}

void HeldJogKeys::note(const QEvent& event)
{
    if (event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease) {
        const auto& key = static_cast<const QKeyEvent&>(event);
        // An auto-repeat press only reinserts the key, and auto-repeat releases are ignored, so
        // the key stays held between repeats until the real release.
        if (event.type() == QEvent::KeyPress)
            held_.insert(key.key());
        else if (!key.isAutoRepeat())
            held_.erase(key.key());
    } else if (event.type() == QEvent::ApplicationDeactivate) {
        // A key released while another program had the focus is never seen.
        held_.clear();
    }
}

JogTimers::JogTimers(QObject* owner, std::function<void()> joystickTick,
    std::function<void()> statusTick, int joystickInterval)
{
    joystick_ = new QTimer(owner);
    joystick_->setObjectName(QStringLiteral("timJoyStick"));
    joystick_->setInterval(joystickInterval);
    status_ = new QTimer(owner);
    status_->setObjectName(QStringLiteral("timStatus"));
    status_->setInterval(250);
    // The timers are only set up here; nothing ticks until setRunning(true).
    QObject::connect(joystick_, &QTimer::timeout, owner, guarded(std::move(joystickTick)));
    QObject::connect(status_, &QTimer::timeout, owner, guarded(std::move(statusTick)));
}

void JogTimers::setRunning(bool on)
{
    if (on) {
        status_->start();
        joystick_->start();
    } else {
        status_->stop();
        joystick_->stop();
    }
}

// panel_ is built before timers_, but its lambda only reaches timers_ when start or stop runs,
// which is after construction.
JogPanelWidget::JogPanelWidget(QWidget* parent, const JogPanelOptions& options)
    : QWidget(parent)
    , panel_([this](bool on) { setTimersRunning(on); }, options.mapping)
    , options_(options)
    , timers_(
          this, [this] { timJoyStick_Timer(); }, [this] { timStatus_Timer(); })
{
    setObjectName(QStringLiteral("JogPanel"));
    auto* layout = new QGridLayout(this);
    auto label = [](const char* name, const char* caption, QWidget* parent) {
        auto* l = new QLabel(QString::fromLatin1(caption), parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };

    auto* distance = new QGroupBox(QStringLiteral("Distance From Origin"), this);
    distance->setObjectName(QString::fromLatin1(options.distanceFrame));
    auto* dist = new QGridLayout(distance);
    txtOriginX_ = new QLineEdit(distance);
    txtOriginX_->setObjectName(QStringLiteral("txtOriginX"));
    txtOriginY_ = new QLineEdit(distance);
    txtOriginY_->setObjectName(QStringLiteral("txtOriginY"));
    lblOriginXUnits_ = label("lblOriginXUnits", "mm", distance);
    lblOriginYUnits_ = label("lblOriginYUnits", "mm", distance);
    dist->addWidget(label("lblOriginX", "X", distance), 0, 0);
    dist->addWidget(txtOriginX_, 0, 1);
    dist->addWidget(lblOriginXUnits_, 0, 2);
    dist->addWidget(label("lblOriginY", "Y", distance), 1, 0);
    dist->addWidget(txtOriginY_, 1, 1);
    dist->addWidget(lblOriginYUnits_, 1, 2);
    fitJogReadout(*distance);
    layout->addWidget(distance, 0, 0);

    auto* units = new QGroupBox(QStringLiteral("Units"), this);
    units->setObjectName(QStringLiteral("fraUnits"));
    auto* unitLayout = new QVBoxLayout(units);
    // Object name and caption of each unit's option.
    auto optionOf = [](JogUnit u) -> std::pair<const char*, const char*> {
        switch (u) {
        case JogUnit::Machine:
            return { "optMachine", "Machine" };
        case JogUnit::Inches:
            return { "optInches", "Inches" };
        case JogUnit::Mils:
            return { "optMils", "Mils" };
        case JogUnit::Millimetres:
            break;
        }
        return { "optMillimetres", "Millimetres" };
    };
    for (std::size_t i = 0; i < options.unitOrder.size(); ++i) {
        const JogUnit u = options.unitOrder[i];
        const auto [name, caption] = optionOf(u);
        auto* option = new QRadioButton(QString::fromLatin1(caption), units);
        option->setObjectName(QString::fromLatin1(name));
        // Millimetres starts ticked wherever it stands in unitOrder, matching the starting value
        // of unit_.
        option->setChecked(u == JogUnit::Millimetres);
        unitLayout->addWidget(option);
        // Slot i follows unitOrder, so unitClicked can re-tick the option belonging to any unit.
        unitOptions_[i] = { option, u };
        connect(option, &QRadioButton::clicked, this, [this, u] { unitClicked(u); });
    }
    layout->addWidget(units, 0, 1);

    auto* legend = new QGridLayout;
    cmdJoystickLeft_ = button("cmdJoystickLeft", "<<");
    legend->addWidget(cmdJoystickLeft_, 0, 0);
    if (options.saveButton) {
        cmdJoystickSave_ = button("cmdJoystickSave", "Save");
        legend->addWidget(cmdJoystickSave_, 0, 1);
        connect(cmdJoystickSave_, &QPushButton::clicked, this, &JogPanelWidget::saveRequested);
    }
    cmdJoystickRight_ = button("cmdJoystickRight", ">>");
    cmdJoystickRight_->setEnabled(false);
    legend->addWidget(cmdJoystickRight_, 0, 2);
    legend->addWidget(label("lblJoystickLeft", "<<", this), 1, 0);
    legend->addWidget(label("lblJoystickSave", "Save", this), 1, 1);
    legend->addWidget(label("lblJoystickRight", ">>", this), 1, 2);
    layout->addLayout(legend, 1, 0, 1, 2);

    lblOperatorInstruction_ = label("lblOperatorInstruction", "Operator Instruction", this);
    layout->addWidget(lblOperatorInstruction_, 2, 0, 1, 2);

    // The left button acts as back, like the joystick's back button.
    connect(cmdJoystickLeft_, &QPushButton::clicked, this, &JogPanelWidget::backRequested);

    auto* held = new HeldJogKeys(this);
    // The filter is a child of this widget, so it outlives every call through jogKeys_.
    jogKeys_ = [held] { return held->keys(); };
}

JogPanelWidget::~JogPanelWidget() = default;

void JogPanelWidget::setJogKeySource(std::function<JogKeys()> source)
{
    jogKeys_ = std::move(source);
}

void JogPanelWidget::setUnit(JogUnit unit)
{
    unit_ = unit;
}

void JogPanelWidget::unitClicked(JogUnit unit)
{
    // Without unitShowsAtOnce the new unit appears only on the next status tick.
    if (!options_.unitShowsAtOnce) {
        setUnit(unit);
        return;
    }
    // The read-out asks the library for the position: held back while it waits, with the option
    // of the unit shown ticked again.
    if (motionWaitActive()) {
        // This re-ticks the option of unit_, which is still the unit shown, and so undoes the
        // click.
        for (const auto& [option, itsUnit] : unitOptions_)
            option->setChecked(itsUnit == unit_);
        return;
    }
    // A whole status tick runs at once, so the new unit shows without waiting up to 250 ms.
    runGuarded([this, unit] {
        setUnit(unit);
        timStatus_Timer();
    });
}

void JogPanelWidget::setTimersRunning(bool on)
{
    timers_.setRunning(on);
}

void JogPanelWidget::timJoyStick_Timer()
{
    if (options_.pumpFirst) {
        // Queued window events run before the joystick is serviced.
        QCoreApplication::processEvents();
        // The panel may have been stopped by what ran meanwhile.
        if (!timers_.joystick()->isActive())
            return;
    }
    const auto action = panel_.joystickTick();
    if (!action) {
        // Error 6000: the wrapper has shown why; the dialog closes without a second message.
        setTimersRunning(false);
        // The timers are already off when listeners hear of the failure, so closing the dialog
        // meets no further tick.
        emit joystickFailed();
        return;
    }
    if (*action == JoystickAction::Save)
        emit saveRequested();
    else if (*action == JoystickAction::Back)
        emit backRequested();
}

void JogPanelWidget::timStatus_Timer()
{
    if (options_.pumpFirst) {
        QCoreApplication::processEvents();
        // This is the same check as in the joystick tick, made for the status timer.
        if (!timers_.status()->isActive())
            return;
    }
    if (options_.readLimits)
        PRB_GetLimits();
    // The read-out comes before the key steps, so it shows the position before this tick's moves;
    // in Mils, Ctrl+Right at 500 shows 500 now and 501 on the next tick.
    const JogReadout readout = panel_.readout(unit_);
    txtOriginX_->setText(QString::fromStdString(readout.x));
    txtOriginY_->setText(QString::fromStdString(readout.y));
    lblOriginXUnits_->setText(QString::fromStdString(readout.unit));
    lblOriginYUnits_->setText(QString::fromStdString(readout.unit));
    // An empty source skips the key steps.
    if (jogKeys_)
        panel_.pollJogKeys(jogKeys_());
}

} // namespace ktv
