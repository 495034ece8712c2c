// The live signature window frmBRLiveASA ("Live Nodal Impedance"): the probe on test point
// gLiveTestPoint, set-up gLiveSignatureSlot captured ten times a second against the stored learnt
// signature, and "Replace Stored Signature". Modal; however it closes, the timer stops and the
// probe comes up before it goes.
#pragma once

#include "signature/live/live_signature.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTimer;
class QToolBar;

namespace ktv
{

class ProberPort;
class SignatureInstrument;
class SignaturePicture;

class LiveSignatureWindow : public QDialog
{
    Q_OBJECT
public:
    // Loads the window: the set-up is shown and the probe goes down on the point.
    LiveSignatureWindow(BoardModel& model, std::int32_t testPoint, std::int16_t slot,
        SignatureInstrument& instrument, ProberPort& prober, LiveCameras cameras,
        QWidget* parent = nullptr);
    ~LiveSignatureWindow() override;

    LiveSignature& live() { return live_; }
    QTimer* timer() const { return timLiveSignature_; }
    // False once an instrument failure has stopped the live updates.
    bool liveUpdating() const { return !stopped_; }

    void timLiveSignature_Timer();
    void LASA_ReplaceStoredSignature();
    void done(int result) override;

private:
    void LASA_DrawSignature();
    void LASA_Close();

    LiveSignature live_;
    SignatureInstrument& instrument_;
    ProberPort& prober_;
    LiveCameras cameras_;
    QToolBar* tlbLiveASA_ = nullptr;
    QLineEdit* txtHMXTdxRangeBitmask_ = nullptr;
    QLineEdit* txtHMXTdxFreqBitmask_ = nullptr;
    QLineEdit* txtHMXTdxDeviation_ = nullptr;
    SignaturePicture* picSignature_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    QTimer* timLiveSignature_ = nullptr;
    bool stopped_ = false;
    bool inTick_ = false;
    bool parked_ = false;
};

} // namespace ktv
