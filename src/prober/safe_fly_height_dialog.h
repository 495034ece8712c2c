// The safe-fly-height dialog frmBRProberSafeFlyHeight ("Safe Fly Height"): the jog panel, the
// "Low Profile Flight" check box, a picture and "Cancel", over the logic of safe_fly_height.h.
#pragma once

#include "prober/prober_dialog.h"
#include "prober/safe_fly_height.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace ktv
{

class JogPanelWidget;

// A picture of the prober's resources drawn at the size it was made for.
QPixmap proberPicture(const char* resource);

class SafeFlyHeightDialog : public ProberDialog
{
    Q_OBJECT
public:
    // Loads the dialog: the box is ticked under Low Profile Flight, the back camera shows and the
    // jog panel runs.
    explicit SafeFlyHeightDialog(CameraSwitch& cameras, QWidget* parent = nullptr);
    ~SafeFlyHeightDialog() override;

    SafeFlyHeight& safeFlyHeight() { return logic_; }
    JogPanelWidget* jogPanel() const { return jog_; }
    QCheckBox* lowProfileFlight() const { return chkLowProfileFlight_; }

private:
    void unload() override;

    JogPanelWidget* jog_ = nullptr;
    SafeFlyHeight logic_;
    QCheckBox* chkLowProfileFlight_ = nullptr;
    QLabel* imgGraphic_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

} // namespace ktv
