/*
 * Asks whether to keep the signatures of the component named in gOpenCircuitViewContext after open
 * circuits were found on it, drawing it in a picture box through that shared view context. Yes
 * clears the open flag on each of its test points; No also resets each set-up slot's reference to
 * learn and clears its alternates. Both walk the test point table through forComponent, which pads
 * the name and visits only matching points.
 */
#include "testlist/open_circuit_dialog.h"

#include "platform/command_guard.h"
#include "platform/qt_operator_messages.h"
#include "signature/alternate_signatures.h"
#include "viewcore/drawing_engine.h"
#include "viewcore/view_context.h"
#include "viewcore/view_navigation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ktv
{

namespace
{

    // Calls f on every test point of the component, by index.
    template <class F> void forComponent(std::string& component, BoardModel& model, F f)
    {
        // The caller's string is padded in place to the 20-character field before comparing.
        component = padText(component, 20);
        const FixedText<20> name(component);
        auto& table = model.TestPointTable;
        for (std::int32_t i = 0; i < table.count(); ++i)
            if (std::as_const(table)[std::size_t(i)].Component == name)
                f(i, table[std::size_t(i)]);
    }

} // namespace

void OCD_KeepSignatures(std::string& component, BoardModel& model)
{
    forComponent(
        component, model, [](std::int32_t, TestPointRecord& tp) { tp.OpenOnAllSlots = 0; });
}

void OCD_DiscardSignatures(std::string& component, BoardModel& model)
{
    forComponent(component, model, [&](std::int32_t i, TestPointRecord& tp) {
        // Slots are numbered from 1 for ASIG_ClearAlternate, while the arrays are indexed from 0,
        // hence n - 1.
        for (std::int16_t n = 1; n <= std::int16_t(kSlotsPerTestPoint); ++n) {
            ReferenceSignature& r = tp.Slot[std::size_t(n - 1)].Reference;
            // Slots with no set-up are left as they are.
            if (r.SetupState == kSetupOff)
                continue;
            // The whole reference is reset first, then marked to be learnt again.
            r = ReferenceSignature {};
            r.SetupState = kSetupLearn;
            for (std::int16_t a = 0; a < std::int16_t(kAlternatesPerSlot); ++a)
                ASIG_ClearAlternate(model.TestPointTable, i, a, n);
            tp.Alternates[std::size_t(n - 1)].MatchedAlternate = 0;
        }
        tp.OpenOnAllSlots = 0;
    });
}

BoardPictureBox::BoardPictureBox(QSize size, QWidget* parent)
    : QWidget(parent)
    , picture_(size)
{
    setFixedSize(size);
    // Any refresh of the picture schedules a repaint of this widget.
    picture_.onRefresh = [this] { update(); };
}

void BoardPictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    picture_.paint(painter);
}

OpenCircuitDialog::OpenCircuitDialog(QWidget* parent)
    : QDialog(parent)
    , box_(new BoardPictureBox(QSize(400, 300), this))
    , component_(trimBlanks(gOpenCircuitViewContext.HighlightComponent))
{
    setObjectName("frmKTV_OpenCircuitDetected");
    setWindowTitle("Open Circuits Detected - [" + fromCp1252(component_) + "]");
    box_->setObjectName("picComponentView");
    auto* label = new QLabel("Open Circuit Pins were detected.  Do you wish to Save ?", this);
    label->setObjectName("lblOpenCircuitsDetected");
    auto* yes = new QPushButton("Yes", this);
    yes->setObjectName("cmdYes");
    auto* no = new QPushButton("No", this);
    no->setObjectName("cmdNo");
    connect(yes, &QPushButton::clicked, this, [this] { runGuarded([this] { answer(true); }); });
    connect(no, &QPushButton::clicked, this, [this] { runGuarded([this] { answer(false); }); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(no);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box_);
    layout->addWidget(label);
    layout->addLayout(buttons);
    drawComponent();
}

OpenCircuitDialog::~OpenCircuitDialog()
{
    // Cleared only if the shared context still points at this box, so a picture set by another
    // view is left alone.
    if (gOpenCircuitViewContext.Picture == &box_->picture())
        gOpenCircuitViewContext.Picture = nullptr;
}

void OpenCircuitDialog::drawComponent()
{
    ViewContext& view = gOpenCircuitViewContext;
    view.Picture = &box_->picture();
    fillDisplayState(view, gBoardModel);
    view.HighlightAllLayers = 0;
    try {
        GE_ComputeComponentExtents(view);
        zoomToDataExtents(view);
        GE_Redraw(view);
        GE_DrawComponentTestPoints(view);
    } catch (const std::exception&) {
        // A component without pads has nothing to draw; the question still stands.
    }
    view.Picture->refresh();
}

void OpenCircuitDialog::answer(bool keep)
{
    // A copy, because the OCD functions pad the name in place while component_ keeps its trimmed
    // form for the title.
    std::string name = component_;
    if (keep)
        OCD_KeepSignatures(name);
    else
        OCD_DiscardSignatures(name);
    accept();
}

void showOpenCircuitDialog()
{
    // Built on the stack and run modally, so the shared picture pointer is released when this
    // returns.
    OpenCircuitDialog dialog;
    dialog.exec();
}

} // namespace ktv
