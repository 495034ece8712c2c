/*
 * Builds the live instrument window: range and frequency toolbars, a cycle toggle, the jog panel
 * with its probe button, and a live picture with the deviation above it. Each toolbar click checks
 * its own button and passes the key's value to the LiveInstrument. A 100 ms timer captures and
 * draws one signature per tick, and a 500 ms timer steps the range while cycling is on. Closing
 * stops both timers before the instrument unloads, so no capture runs while the needle is raised.
 */
#include "signature/live/live_instrument_window.h"

#include "platform/guarded_handler.h"
#include "prober/jog_panel_widget.h"
#include "prober/prober.h"
#include "prober/prober_state.h"
#include "signature/live/live_view_images.h"
#include "signature/live/signature_picture.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <string>

namespace ktv
{

namespace
{
    // Milliseconds between range steps while cycling.
    constexpr int kCycleInterval = 500;

    // Each toolbar button keeps its key both as object name and as data, so keyOf() and button()
    // can find it later by key.
    QAction* keyedButton(QToolBar* bar, const char* caption, std::string_view key)
    {
        QAction* a = bar->addAction(QString::fromLatin1(caption));
        const QString k = QString::fromLatin1(key.data(), qsizetype(key.size()));
        a->setObjectName(k);
        a->setData(k);
        a->setCheckable(true);
        return a;
    }

    std::string keyOf(const QAction* a)
    {
        return a->data().toString().toStdString();
    }
} // namespace

// The instrument starts with empty services because the jog panel they drive does not exist yet;
// setServices() fills them in below.
LiveInstrumentWindow::LiveInstrumentWindow(ProberPort& prober, LiveCameras cameras, QWidget* parent)
    : ProberDialog(parent)
    , live_(prober, {})
{
    setObjectName(QStringLiteral("frmBRProberLiveInstrument"));
    setWindowTitle(QStringLiteral("Live Instrument"));

    jog_ = new JogPanelWidget(this, { .mapping = JogMapping::LeaveOff });
    live_.setServices({ std::move(cameras), [this] { jog_->panel().start(); },
        [this] { jog_->panel().stop(); } });

    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* range = new QGroupBox(QStringLiteral("Range"), this);
    auto* rangeLayout = new QVBoxLayout(range);
    tlbRange_ = new QToolBar(range);
    tlbRange_->setObjectName(QStringLiteral("tlbRange"));
    const char* rangeCaptions[] = { "Junc", "Logic", "Low", "Med", "High" };
    // Separators go between range buttons only, so none comes before the first.
    for (std::size_t i = 0; i < rangeButtons_.size(); ++i) {
        if (i > 0)
            tlbRange_->addSeparator();
        rangeButtons_[i] = keyedButton(tlbRange_, rangeCaptions[i], kLiveRangeKeys[i]);
    }
    rangeLayout->addWidget(tlbRange_);
    left->addWidget(range);

    auto* frequency = new QGroupBox(QStringLiteral("Frequency"), this);
    auto* frequencyLayout = new QVBoxLayout(frequency);
    tlbFrequency_ = new QToolBar(frequency);
    tlbFrequency_->setObjectName(QStringLiteral("tlbFrequency"));
    const char* frequencyCaptions[] = { "Low ", "Med", "High" };
    for (std::size_t i = 0; i < frequencyButtons_.size(); ++i)
        frequencyButtons_[i]
            = keyedButton(tlbFrequency_, frequencyCaptions[i], kLiveFrequencyKeys[i]);
    frequencyLayout->addWidget(tlbFrequency_);
    left->addWidget(frequency);

    tlbAutoCycle_ = new QToolBar(this);
    tlbAutoCycle_->setObjectName(QStringLiteral("tlbAutoCycle"));
    cycleButton_ = keyedButton(tlbAutoCycle_, "Cycle", kLiveCycleKey);
    left->addWidget(tlbAutoCycle_);
    left->addWidget(jog_);
    cmdCancel_ = new QPushButton(QStringLiteral("Close"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setAutoDefault(false);
    left->addWidget(cmdCancel_);
    left->addStretch(1);
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    lblDeviation_ = new QLabel(this);
    lblDeviation_->setObjectName(QStringLiteral("lblDeviation"));
    right->addWidget(lblDeviation_);
    picSignature_ = new SignaturePicture(this);
    picSignature_->setFixedSize(twipsToPixels(this, 5895), twipsToPixels(this, 5895));
    right->addWidget(picSignature_);
    right->addStretch(1);
    layout->addLayout(right);

    timLiveSignature_ = new QTimer(this);
    timLiveSignature_->setObjectName(QStringLiteral("timLiveSignature"));
    timCycle_ = new QTimer(this);
    timCycle_->setObjectName(QStringLiteral("timCycle"));
    timCycle_->setInterval(kCycleInterval);

    ImageList images = liveViewImages();
    GLB_BindToolbarImages(tlbRange_, images);
    GLB_BindToolbarImages(tlbFrequency_, images);
    GLB_BindToolbarImages(tlbAutoCycle_, images);

    // Each lambda captures its own action so one handler serves all buttons of a toolbar.
    for (QAction* a : rangeButtons_)
        connect(a, &QAction::triggered, this, guarded([this, a] { tlbRange_ButtonClick(a); }));
    for (QAction* a : frequencyButtons_)
        connect(a, &QAction::triggered, this, guarded([this, a] { tlbFrequency_ButtonClick(a); }));
    // A click on "Cycle" while the cycle runs stops it, also in the middle of a move.
    connect(cycleButton_, &QAction::triggered, this, [this] {
        // The run kind is chosen at click time from whether the cycle timer is already running.
        runGuarded([this] { tlbAutoCycle_ButtonClick(); }, NestedError::Report,
            timCycle_->isActive() ? RunKind::StopRequest : RunKind::Ordinary);
    });
    connect(timCycle_, &QTimer::timeout, this, guarded([this] { timCycle_Timer(); }));
    connect(
        timLiveSignature_, &QTimer::timeout, this, guarded([this] { timLiveSignature_Timer(); }));
    connect(cmdCancel_, &QPushButton::clicked, this, guarded([this] { reject(); }));
    connect(
        jog_, &JogPanelWidget::saveRequested, this, guarded([this] { cmdJoystickSave_Click(); }));
    // The joystick's button 8 does nothing here.
    connect(jog_, &JogPanelWidget::joystickFailed, this, &QDialog::reject);

    // Load.
    live_.load();
    showProbeButton();
    // Junction and Low are pressed through the same handlers as a click, so the instrument
    // receives their values.
    tlbRange_ButtonClick(rangeButtons_[0]);
    tlbFrequency_ButtonClick(frequencyButtons_[0]);
    timLiveSignature_->setInterval(100);
    timLiveSignature_->start();
}

LiveInstrumentWindow::~LiveInstrumentWindow()
{
    unload();
}

void LiveInstrumentWindow::unload()
{
    // Called from closing and from the destructor; the flag makes the second call do nothing.
    if (unloaded_)
        return;
    unloaded_ = true;
    // Timers stop before the instrument unloads, so no tick captures while the needle is raised.
    timLiveSignature_->stop();
    timCycle_->stop();
    live_.unload();
}

QAction* LiveInstrumentWindow::button(std::string_view key) const
{
    for (QAction* a : rangeButtons_)
        if (keyOf(a) == key)
            return a;
    for (QAction* a : frequencyButtons_)
        if (keyOf(a) == key)
            return a;
    // A key that is on no toolbar and is not the cycle key gives nullptr.
    return key == kLiveCycleKey ? cycleButton_ : nullptr;
}

// Takes exactly five buttons, so only the range toolbar uses it; the frequency handler unchecks
// its three buttons itself.
void LiveInstrumentWindow::LI_ReleaseButtons(const std::array<QAction*, 5>& buttons)
{
    for (QAction* a : buttons)
        a->setChecked(false);
}

void LiveInstrumentWindow::tlbRange_ButtonClick(QAction* button)
{
    // Keeps exactly one range button checked, whichever button it is given.
    LI_ReleaseButtons(rangeButtons_);
    button->setChecked(true);
    // A key with no range mapping checks the button but leaves the instrument's range unchanged.
    if (const auto range = liveRangeOfKey(keyOf(button)))
        live_.setRange(*range);
}

void LiveInstrumentWindow::tlbFrequency_ButtonClick(QAction* button)
{
    for (QAction* a : frequencyButtons_)
        a->setChecked(false);
    button->setChecked(true);
    if (const auto frequency = liveFrequencyOfKey(keyOf(button)))
        live_.setFrequency(*frequency);
}

void LiveInstrumentWindow::tlbAutoCycle_ButtonClick()
{
    // Toggles the cycle: the button's checked state follows the timer.
    if (timCycle_->isActive()) {
        cycleButton_->setChecked(false);
        timCycle_->stop();
    } else {
        cycleButton_->setChecked(true);
        timCycle_->start();
    }
}

void LiveInstrumentWindow::timCycle_Timer()
{
    int pressed = -1;
    // The last checked button counts as pressed; with none checked `pressed` stays -1 and the
    // cycle restarts at Junction. Medium (3) steps to High (4), and High steps back to Junction
    // (0).
    for (std::size_t i = 0; i < rangeButtons_.size(); ++i)
        if (rangeButtons_[i]->isChecked())
            pressed = int(i);
    tlbRange_ButtonClick(rangeButtons_[std::size_t(nextCycledRange(pressed))]);
}

void LiveInstrumentWindow::timLiveSignature_Timer()
{
    // The processEvents() call below can deliver another tick before this one returns; inTick_
    // skips it, and after a failure stopped_ skips every later tick.
    if (inTick_ || stopped_)
        return;
    // Restores inTick_ to false on every return path.
    QScopedValueRollback<bool> guard(inTick_, true);
    if (!live_.LI_Acquire()) {
        // The wrapper has reported the failure; the live picture stays stopped until the window
        // is opened again.
        stopped_ = true;
        timLiveSignature_->stop();
        return;
    }
    LI_ShowResult();
    QCoreApplication::processEvents();
}

void LiveInstrumentWindow::LI_ShowResult()
{
    lblDeviation_->setText(QString::fromStdString(live_.deviationText()));
    picSignature_->setSignature(
        live_.firstOCCurve(), live_.firstCurve(), live_.secondOCCurve(), live_.secondCurve());
}

void LiveInstrumentWindow::cmdJoystickSave_Click()
{
    if (unloaded_)
        return;
    live_.LI_ToggleProbe();
    showProbeButton();
}

void LiveInstrumentWindow::showProbeButton()
{
    QPushButton* save = jog_->saveButton();
    // The button offers the opposite move: Retract while the needle is down, Probe otherwise.
    if (live_.probeState() == LiveInstrument::kNeedleDown) {
        save->setText(QStringLiteral("Retract"));
        save->setToolTip(QStringLiteral("Bring prober up"));
    } else {
        save->setText(QStringLiteral("Probe"));
        save->setToolTip(QStringLiteral("Bring prober down"));
    }
}

} // namespace ktv
