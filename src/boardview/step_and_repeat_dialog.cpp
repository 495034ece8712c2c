/*
 * Builds the Step and Repeat dialog: count boxes with scroll bars used as spin controls, distance
 * boxes, unit buttons, a preview of the panel and the recommendations. The step distances are held
 * in gStepPitchX/gStepPitchY in thou, not in the boxes. Typing stores a distance at once, and
 * switching units rewrites the boxes from the stored thou. Counts are read from their boxes
 * whenever they are needed. Step Data builds a plan from the counts and stored pitches, shows any
 * refusal, and otherwise rebuilds gBoardModel under a wait cursor.
 */
#include "boardview/step_and_repeat_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "boardview/board_transforms.h"
#include "boardview/step_and_repeat.h"
#include "database/board_model.h"
#include "database/process_state.h"
#include "platform/command_guard.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "platform/dialog_fit.h"
#include "platform/guarded_handler.h"
#include "platform/qt_operator_messages.h"

namespace ktv
{

namespace
{

    // Joined with newlines and shown as plain text in lblRecommendations.
    constexpr const char* kRecommendations[] = {
        "Recommendations:",
        "1.  Before using this option please ensure that you retain a copy of the single",
        "image data.  It may be necessary to reload the single image data in the future.",
        "2. Please ensure that the Step Distance X and Y parameter values exceed",
        "the single image data extents, otherwise data overlap may occur.",
        "3. Component and Net Names for each step are prefixed with Sn:, where n is",
        "is the step image number.  This ensures that each step image is unique.",
        "4. Step image S1: will start from the lower-left.  If you would prefer to start from ",
        "the upper-left enter a negative Step Distance Y parameter.",
    };

    constexpr const char* kCompleteText
        = "The Step and Repeat of this data is now complete.  It may be necessary to re-position "
          "the Alignment Points to more suitable locations.\r\nPlease close the Step and Repeat "
          "dialog to view the results.";

    // More copies than this per direction are drawn as this many: they are below a pixel.
    constexpr std::int32_t kPreviewLimit = 500;

    // Returns the same pointer with its own type, so a widget can be created, named and stored in
    // one expression.
    template <class W> W* named(W* widget, const char* name)
    {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    }

    std::int32_t countOf(const QLineEdit* box)
    {
        // Truncated toward zero and clamped to the int32 range before the cast, because casting an
        // out-of-range double to an integer is undefined. A value of 3.9 gives 3 and -2.5 gives
        // -2.
        const double value = std::trunc(Val(box->text().toStdString()));
        return static_cast<std::int32_t>(
            std::clamp(value, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                static_cast<double>(std::numeric_limits<std::int32_t>::max())));
    }

} // namespace

PreviewLayout previewLayout(std::int32_t stepsX, std::int32_t stepsY)
{
    PreviewLayout layout;
    // The cap keeps the preview at no more than 500 × 500 squares.
    const std::int32_t nx = std::min(stepsX, kPreviewLimit);
    const std::int32_t ny = std::min(stepsY, kPreviewLimit);
    // Each copy is a 100-unit square on a 125-unit pitch, and upper is the reach of the longer
    // direction plus a 25-unit margin. For 3 × 2 copies, upper = max(400, 275) = 400, with squares
    // at x 0, 125, 250 and y 0, 125. A count of 0 gives upper 25 and no squares; a count of -1 in
    // both directions gives upper -100.
    layout.upper = std::max(nx * 125.0 + 25, ny * 125.0 + 25);
    for (std::int32_t i = 1; i <= nx; ++i)
        for (std::int32_t j = 1; j <= ny; ++j)
            layout.squares.emplace_back((i - 1) * 125.0, (j - 1) * 125.0, 100.0, 100.0);
    return layout;
}

// picStepandRepeat: the panel's layout as green squares, Y pointing up.
class StepAndRepeatPreview : public QWidget
{
public:
    explicit StepAndRepeatPreview(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("picStepandRepeat"));
        setMinimumSize(200, 200);
        setAutoFillBackground(true);
    }
    void show(std::int32_t stepsX, std::int32_t stepsY)
    {
        // The layout is stored and a repaint is requested. Drawing happens in paintEvent.
        layout_ = previewLayout(stepsX, stepsY);
        update();
    }
    const PreviewLayout& layout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Base));
        const double span = layout_.upper + 50;
        // Counts of -1 in both directions give upper -100 and span -50, so only the background is
        // painted.
        if (span <= 0)
            return;
        // Board units -50 .. upper onto the picture, Y up.
        painter.scale(width() / span, -height() / span);
        painter.translate(50, -layout_.upper);
        for (const QRectF& square : layout_.squares)
            painter.fillRect(square, QColor(0, 255, 0));
    }

private:
    PreviewLayout layout_;
};

StepAndRepeatDialog::StepAndRepeatDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBRStepandRepeat"));
    setWindowTitle(QStringLiteral("Step and Repeat"));
    setModal(true);

    auto* frame = named(
        new QGroupBox(QStringLiteral("Step Distance / Count"), this), "fraStepDistanceCount");
    txtStepNoX_ = named(new QLineEdit(frame), "txtStepNoX");
    txtStepNoY_ = named(new QLineEdit(frame), "txtStepNoY");
    scrStepNoX_ = named(new QScrollBar(Qt::Vertical, frame), "scrStepNoX");
    scrStepNoY_ = named(new QScrollBar(Qt::Vertical, frame), "scrStepNoY");
    // Each scroll bar steps the count between 1 and 20, one per click, with wheel and key
    // direction inverted. Each is as tall as a count box's row.
    for (QScrollBar* spin : { scrStepNoX_, scrStepNoY_ }) {
        spin->setRange(1, 20);
        spin->setPageStep(1);
        spin->setInvertedControls(true);
        spin->setFixedHeight(txtStepNoX_->sizeHint().height());
    }
    txtStepX_ = named(new QLineEdit(frame), "txtStepX");
    txtStepY_ = named(new QLineEdit(frame), "txtStepY");
    const auto label = [frame](const char* name, const char* caption) {
        return named(new QLabel(QString::fromLatin1(caption), frame), name);
    };
    auto* grid = new QGridLayout(frame);
    grid->addWidget(label("lblStepNoX", "No X"), 0, 0);
    grid->addWidget(txtStepNoX_, 0, 1);
    grid->addWidget(scrStepNoX_, 0, 2);
    grid->addWidget(label("lblStepNoY", "No Y"), 1, 0);
    grid->addWidget(txtStepNoY_, 1, 1);
    grid->addWidget(scrStepNoY_, 1, 2);
    grid->addWidget(label("lblStepX", "Step Distance X"), 2, 0);
    grid->addWidget(txtStepX_, 2, 1);
    grid->addWidget(label("lblStepY", "Step Distance Y"), 3, 0);
    grid->addWidget(txtStepY_, 3, 1);

    auto* units = named(new QGroupBox(QStringLiteral("Units"), this), "fraUnits");
    optInches_ = named(new QRadioButton(QStringLiteral("Inches"), units), "optInches");
    optMillimetres_
        = named(new QRadioButton(QStringLiteral("Millimetres"), units), "optMillimetres");
    // Set before any signal is connected, so no toggled handler runs here; the boxes are filled
    // later by SR_InitialiseStepandRepeat.
    optMillimetres_->setChecked(true);
    auto* unitLayout = new QHBoxLayout(units);
    unitLayout->addWidget(optInches_);
    unitLayout->addWidget(optMillimetres_);

    picStepandRepeat_ = new StepAndRepeatPreview(this);
    QStringList lines;
    for (const char* line : kRecommendations)
        lines << QString::fromLatin1(line);
    auto* recommendations
        = named(new QLabel(lines.join(QLatin1Char('\n')), this), "lblRecommendations");
    recommendations->setTextFormat(Qt::PlainText);

    auto* stepData = named(new QPushButton(QStringLiteral("Step Data"), this), "cmdStepData");
    auto* close = named(new QPushButton(QStringLiteral("Close"), this), "cmdClose");

    // A scroll-bar move writes its count box, and that box's textChanged redraws the preview.
    // Typing a count does not move the scroll bar.
    connect(scrStepNoX_, &QScrollBar::valueChanged, this,
        guarded([this](int value) { txtStepNoX_->setText(QString::number(value)); }));
    connect(scrStepNoY_, &QScrollBar::valueChanged, this,
        guarded([this](int value) { txtStepNoY_->setText(QString::number(value)); }));
    for (QLineEdit* count : { txtStepNoX_, txtStepNoY_ })
        connect(
            count, &QLineEdit::textChanged, this, guarded([this] { SR_RedrawStepandRepeat(); }));
    // Every edit, including texts written by SR_DisplayStepDistances, goes through distanceChanged
    // and may store a new pitch.
    connect(txtStepX_, &QLineEdit::textChanged, this,
        guarded([this] { distanceChanged(txtStepX_, true); }));
    connect(txtStepY_, &QLineEdit::textChanged, this,
        guarded([this] { distanceChanged(txtStepY_, false); }));
    // Leaving a distance box rewrites it to three decimals. That setText fires textChanged, so
    // distanceChanged reads the rewritten text again.
    connect(
        txtStepX_, &QLineEdit::editingFinished, this, guarded([this] { distanceLeft(txtStepX_); }));
    connect(
        txtStepY_, &QLineEdit::editingFinished, this, guarded([this] { distanceLeft(txtStepY_); }));
    // toggled fires for the button turning off as well. Only the one turning on redisplays, so a
    // switch of units rewrites the boxes once.
    for (QRadioButton* unit : { optInches_, optMillimetres_ })
        connect(unit, &QRadioButton::toggled, this, guarded([this](bool on) {
            if (on)
                SR_DisplayStepDistances();
        }));
    connect(stepData, &QPushButton::clicked, this,
        [this] { runGuarded([this] { cmdStepData_Click(); }); });
    // Closing only accepts; the board has already been changed by Step Data, if it was pressed.
    connect(close, &QPushButton::clicked, this, guarded([this] { accept(); }));

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(frame);
    left->addWidget(units);
    left->addStretch();
    top->addLayout(left);
    top->addWidget(picStepandRepeat_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(stepData);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(recommendations);
    layout->addLayout(buttons);

    SR_InitialiseStepandRepeat();
    fitDialogToContents(*this);
}

void StepAndRepeatDialog::SR_InitialiseStepandRepeat()
{
    // Both counts read 1, whatever the spin controls held.
    for (QScrollBar* spin : { scrStepNoX_, scrStepNoY_ }) {
        // QScrollBar signals valueChanged only on a change, so stepping through 2 makes setting 1
        // always signal. That writes "1" into each count box and redraws the preview.
        spin->setValue(2);
        spin->setValue(1);
    }
    // The distance boxes are filled from the stored pitches in the unit that is checked.
    SR_DisplayStepDistances();
}

void StepAndRepeatDialog::SR_DisplayStepDistances()
{
    const StepUnit unit = optInches_->isChecked() ? StepUnit::Inches : StepUnit::Millimetres;
    // Both values are taken before either box is written: writing one sets its distance again.
    const double x = stepDistanceFromThou(gStepPitchX, unit);
    const double y = stepDistanceFromThou(gStepPitchY, unit);
    // 1000 thou shows as "1.000" in inches or "25.400" in millimetres. Read back, 25.400 mm gives
    // 1000 thou in X (1000.00) and in Y (999.998), and "0.991" mm in X gives 39, so a redisplay
    // leaves these pitches as they were.
    txtStepX_->setText(QString::fromStdString(formatFixed(x, 3)));
    txtStepY_->setText(QString::fromStdString(formatFixed(y, 3)));
}

void StepAndRepeatDialog::SR_RedrawStepandRepeat()
{
    picStepandRepeat_->show(stepsX(), stepsY());
}

std::int32_t StepAndRepeatDialog::stepsX() const
{
    // Read from the box, so a typed count outside the scroll bar's 1–20 range is used as typed.
    return countOf(txtStepNoX_);
}

std::int32_t StepAndRepeatDialog::stepsY() const
{
    return countOf(txtStepNoY_);
}

void StepAndRepeatDialog::distanceChanged(QLineEdit* box, bool x)
{
    // A text that is no distance (yet) leaves the distance as it was.
    const auto value = numberAnswer(box->text().toStdString());
    if (!value)
        return;
    // A value whose thou do not fit int32 also leaves the stored pitch unchanged.
    const auto thou = stepDistanceToThou(*value,
        optInches_->isChecked() ? StepUnit::Inches : StepUnit::Millimetres,
        x ? StepAxis::X : StepAxis::Y);
    if (thou)
        (x ? gStepPitchX : gStepPitchY) = *thou;
}

void StepAndRepeatDialog::distanceLeft(QLineEdit* box)
{
    const auto value = numberAnswer(box->text().toStdString());
    // Text that numberAnswer cannot read becomes "0.000".
    box->setText(QString::fromStdString(value ? formatFixed(*value, 3) : std::string("0.000")));
}

void StepAndRepeatDialog::cmdStepData_Click()
{
    // Pitches come from the stored globals, not from the box text.
    const StepAndRepeatPlan plan { stepsX(), stepsY(), gStepPitchX, gStepPitchY };
    const std::string refusal = stepAndRepeatRefusal(gBoardModel, plan);
    if (!refusal.empty()) {
        showMessage(refusal, MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    // The override cursor is popped on both paths. On an exception it is restored first and the
    // exception is rethrown to the guard.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        stepAndRepeat(gBoardModel, plan);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // The message appears only after the normal cursor is back.
    showMessage(kCompleteText, MsgButtons::OK, MsgIcon::Information);
}

void showStepAndRepeat(QWidget* parent)
{
    // The dialog lives on the stack; exec blocks until it closes.
    StepAndRepeatDialog dialog(parent);
    dialog.exec();
}

} // namespace ktv
