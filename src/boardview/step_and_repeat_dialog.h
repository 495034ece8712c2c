// The dialog frmBRStepandRepeat ("Step and Repeat"): the counts of copies in X and Y with their
// spin controls, the step distances in inches or millimetres (gStepPitchX, gStepPitchY), a
// preview of the panel's layout and the recommendations; "Step Data" builds the panel from the
// process-wide board (step_and_repeat.h).
#pragma once

#include <QDialog>
#include <QRectF>
#include <cstdint>
#include <vector>

class QLineEdit;
class QRadioButton;
class QScrollBar;

namespace ktv
{

class StepAndRepeatPreview;

class StepAndRepeatDialog : public QDialog
{
    Q_OBJECT
public:
    explicit StepAndRepeatDialog(QWidget* parent = nullptr);

    void SR_InitialiseStepandRepeat();
    void SR_DisplayStepDistances();
    void SR_RedrawStepandRepeat();
    void cmdStepData_Click();

    // The counts as they read now: the leading number of the text, its whole part.
    std::int32_t stepsX() const;
    std::int32_t stepsY() const;

private:
    void distanceChanged(QLineEdit* box, bool x);
    void distanceLeft(QLineEdit* box);

    QLineEdit* txtStepNoX_ = nullptr;
    QLineEdit* txtStepNoY_ = nullptr;
    QScrollBar* scrStepNoX_ = nullptr;
    QScrollBar* scrStepNoY_ = nullptr;
    QLineEdit* txtStepX_ = nullptr;
    QLineEdit* txtStepY_ = nullptr;
    QRadioButton* optInches_ = nullptr;
    QRadioButton* optMillimetres_ = nullptr;
    StepAndRepeatPreview* picStepandRepeat_ = nullptr;
};

// Opens the dialog modally.
void showStepAndRepeat(QWidget* parent);

// The preview's squares in its own coordinates (Y up): the larger of NX x 125 + 25 and
// NY x 125 + 25 as the upper end of both axes, -50 the lower end, and one 100-wide square per copy.
struct PreviewLayout {
    double upper = 0;
    std::vector<QRectF> squares;
};
PreviewLayout previewLayout(std::int32_t stepsX, std::int32_t stepsY);

} // namespace ktv
