// The live instrument window frmBRProberLiveInstrument ("Live Instrument"): the jog panel, the
// probe button, the range and frequency toolbars with range cycling, and the live picture with its
// deviation, over the window's working part (live_instrument.h). Modal.
#pragma once

#include "prober/prober_dialog.h"
#include "signature/live/live_instrument.h"

#include <array>
#include <string_view>

class QAction;
class QLabel;
class QPushButton;
class QTimer;
class QToolBar;

namespace ktv
{

class JogPanelWidget;
class SignaturePicture;

class LiveInstrumentWindow : public ProberDialog
{
    Q_OBJECT
public:
    // Loads the window: the needle up over the back camera, the jog panel running, Junction and
    // Low pressed, the live tick running.
    LiveInstrumentWindow(ProberPort& prober, LiveCameras cameras, QWidget* parent = nullptr);
    ~LiveInstrumentWindow() override;

    LiveInstrument& live() { return live_; }
    JogPanelWidget* jogPanel() const { return jog_; }
    QTimer* liveTimer() const { return timLiveSignature_; }
    QTimer* cycleTimer() const { return timCycle_; }
    QLabel* deviationLabel() const { return lblDeviation_; }
    SignaturePicture* picture() const { return picSignature_; }
    // The button of a key on the three toolbars, or nullptr.
    QAction* button(std::string_view key) const;

    void tlbRange_ButtonClick(QAction* button);
    void tlbFrequency_ButtonClick(QAction* button);
    void tlbAutoCycle_ButtonClick();
    void timCycle_Timer();
    void timLiveSignature_Timer();
    void cmdJoystickSave_Click();

private:
    // Closing raises the needle.
    void unload() override;
    void showProbeButton();
    void LI_ShowResult();
    static void LI_ReleaseButtons(const std::array<QAction*, 5>& buttons);

    LiveInstrument live_;
    JogPanelWidget* jog_ = nullptr;
    QToolBar* tlbRange_ = nullptr;
    QToolBar* tlbFrequency_ = nullptr;
    QToolBar* tlbAutoCycle_ = nullptr;
    std::array<QAction*, 5> rangeButtons_ {};
    std::array<QAction*, 3> frequencyButtons_ {};
    QAction* cycleButton_ = nullptr;
    SignaturePicture* picSignature_ = nullptr;
    QLabel* lblDeviation_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QTimer* timLiveSignature_ = nullptr;
    QTimer* timCycle_ = nullptr;
    bool stopped_ = false;
    bool inTick_ = false;
    bool unloaded_ = false;
};

} // namespace ktv
