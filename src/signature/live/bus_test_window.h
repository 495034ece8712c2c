// The bus test window frmBRBusTest ("Bus Test"), an engineering window over the bus test's working
// part (bus_test.h): the ramp set values and bus values, the acquisition buttons, the waveforms
// and the ramp points drawn over them.
#pragma once

#include "signature/live/bus_test.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace ktv
{

class SignaturePicture;

class BusTestWindow : public QDialog
{
    Q_OBJECT
public:
    // Loads the window (bus test on); the dumps go into `folder`.
    explicit BusTestWindow(std::filesystem::path folder, QWidget* parent = nullptr);
    ~BusTestWindow() override;

    BusTest& busTest() { return test_; }
    SignaturePicture* picture() const { return picSignature_; }

    void cmdAcquire_Click();
    void cmdAcquireRE_Click();
    void cmdAcquireMultiple_Click();
    void cmdAcquireTest_Click();
    void cmdWaveform1_Click();
    void cmdWaveform2_Click();
    void cmdCalcRampPts_Click();

    void done(int result) override;

private:
    void showLive(const std::array<std::optional<std::uint8_t>, 2>& values);
    void reportWrite(bool written, const std::string& error, const char* file);

    BusTest test_;
    QLineEdit* txtRampSetValue1_ = nullptr;
    QLineEdit* txtLearntBusValue1_ = nullptr;
    QLineEdit* txtLiveBusValue1_ = nullptr;
    QLineEdit* txtRampSetValue2_ = nullptr;
    QLineEdit* txtLearntBusValue2_ = nullptr;
    QLineEdit* txtLiveBusValue2_ = nullptr;
    SignaturePicture* picSignature_ = nullptr;
    bool unloaded_ = false;
};

} // namespace ktv
