// The probe calibration dialog frmBRProberCalibrate ("Calibrate Probe"): the jog panel, the
// picture of the present step from the image list ilsProberCalibrate and "Cancel", over the logic
// of probe_calibration.h.
#pragma once

#include "prober/probe_calibration.h"
#include "prober/prober_dialog.h"

class QLabel;
class QPushButton;

namespace ktv
{

class JogPanelWidget;

class ProbeCalibrationDialog : public ProberDialog
{
    Q_OBJECT
public:
    // Loads the dialog: the mapping off, step 1 with the back camera and the jog panel running.
    explicit ProbeCalibrationDialog(CameraSwitch& cameras, QWidget* parent = nullptr);
    ~ProbeCalibrationDialog() override;

    ProbeCalibration& calibration() { return logic_; }
    JogPanelWidget* jogPanel() const { return jog_; }
    // The picture shown now (1 or 2).
    int shownPicture() const { return shownPicture_; }

private:
    void unload() override;
    void refresh();

    JogPanelWidget* jog_ = nullptr;
    ProbeCalibration logic_;
    QLabel* picGraphic_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    int shownPicture_ = 0;
};

} // namespace ktv
