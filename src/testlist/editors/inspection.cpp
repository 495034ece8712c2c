/*
 * Steps through one component's test points and shows each one in a read-only dialog, making the
 * test list's views follow it. IP_BuildPinList fills the pin list from the test point table and
 * resets the position. first, previous, next and last move that position and return the point to
 * show, or nothing when they cannot move. The constructor builds the widgets, sets gBusyInspection
 * to -1, builds the list and shows the first point; unload puts these back once. showStep fills
 * the boxes before calling the show-pin callback, and enables the dialog again even when the
 * callback throws.
 */
#include "testlist/editors/inspection.h"

#include "platform/compat/fixed_text.h"
#include "platform/guarded_handler.h"
#include "platform/interface_numbers.h"
#include "platform/qt_operator_messages.h"
#include "prober/prober.h"
#include "prober/prober_state.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ktv
{

// The name is padded to 20 characters to compare equal to the table's fixed-width Component field.
// A component with no test points leaves an empty list, and every step then returns nothing.
void InspectionSteps::IP_BuildPinList(const BoardModel& model, std::string_view component)
{
    pins_.clear();
    position_ = 0;
    const FixedText<20> name(padText(component, 20));
    const auto& table = model.TestPointTable;
    for (std::int32_t i = 0; i < table.count(); ++i)
        if (table[std::size_t(i)].Component == name)
            pins_.push_back(i);
}

std::optional<std::int32_t> InspectionSteps::current() const
{
    // Only reached while the list is empty, because the steps keep position_ inside a non-empty
    // list.
    if (position_ >= pins_.size())
        return std::nullopt;
    return pins_[position_];
}

std::optional<std::int32_t> InspectionSteps::first()
{
    // On a non-empty list, first and last return the point even when the position does not change,
    // so the same point is shown again.
    if (pins_.empty())
        return std::nullopt;
    position_ = 0;
    return current();
}

std::optional<std::int32_t> InspectionSteps::previous()
{
    // At position 0 the position stays put and nothing is returned, so the dialog keeps showing
    // the first point.
    if (pins_.empty() || position_ == 0)
        return std::nullopt;
    --position_;
    return current();
}

std::optional<std::int32_t> InspectionSteps::next()
{
    // Tested as position_ + 1 so that an empty list (position 0, size 0) returns nothing. With
    // three pins at position 2, 3 >= 3 stops at the last one.
    if (position_ + 1 >= pins_.size())
        return std::nullopt;
    ++position_;
    return current();
}

std::optional<std::int32_t> InspectionSteps::last()
{
    if (pins_.empty())
        return std::nullopt;
    // With three pins the position becomes 2.
    position_ = pins_.size() - 1;
    return current();
}

namespace
{
    QLineEdit* lockedBox(QWidget* parent, const char* name)
    {
        // Read-only, so the boxes only display the point; the object name identifies each box.
        auto* box = new QLineEdit(parent);
        box->setObjectName(QString::fromLatin1(name));
        box->setReadOnly(true);
        return box;
    }
} // namespace

InspectionDialog::InspectionDialog(const BoardModel& model, std::string_view component,
    std::function<void(std::int32_t)> showPin, QWidget* parent)
    : ProberDialog(parent)
    , model_(model)
    , showPin_(std::move(showPin))
{
    setObjectName(QStringLiteral("frmKTV_InspectionMode"));
    setWindowTitle(QStringLiteral("TestPoint Inspection"));
    auto* layout = new QVBoxLayout(this);
    auto* details = new QGroupBox(QStringLiteral("Test Point Information"), this);
    details->setObjectName(QStringLiteral("fraQueryTestPointDetails"));
    auto* grid = new QGridLayout(details);
    // One entry per row: label name, caption, box name and the member that receives the box, so
    // each box is stored into its member as the loop makes it.
    const struct {
        const char* label;
        const char* caption;
        const char* box;
        QLineEdit** field;
    } fields[] = {
        { "lblComponent", "Component", "txtComponent", &txtComponent_ },
        { "lblPin", "Pin", "txtPin", &txtPin_ },
        { "lblPackageDescription", "Package", "txtPackageDescription", &txtPackageDescription_ },
        { "lblNetNo", "Net No.", "txtNetNo", &txtNetNo_ },
        { "lblNetName", "Net Name", "txtNetName", &txtNetName_ },
        { "lblX", "X", "txtX", &txtX_ },
        { "lblY", "Y", "txtY", &txtY_ },
        { "lblLayer", "Layer", "txtLayer", &txtLayer_ },
    };
    int row = 0;
    for (const auto& f : fields) {
        auto* label = new QLabel(QString::fromLatin1(f.caption), details);
        label->setObjectName(QString::fromLatin1(f.label));
        *f.field = lockedBox(details, f.box);
        grid->addWidget(label, row, 0);
        grid->addWidget(*f.field, row, 1);
        ++row;
    }
    layout->addWidget(details);

    auto* buttons = new QGroupBox(this);
    buttons->setObjectName(QStringLiteral("fraButtons"));
    auto* stepRow = new QHBoxLayout(buttons);
    // Each step button is added to the row, is not auto-default (Enter does not press it) and
    // calls its member handler wrapped in guarded.
    const auto button = [this, stepRow, buttons](const char* name, const char* caption,
                            void (InspectionDialog::*click)()) {
        auto* b = new QPushButton(QString::fromLatin1(caption), buttons);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        stepRow->addWidget(b);
        connect(b, &QPushButton::clicked, this, guarded([this, click] { (this->*click)(); }));
    };
    button("cmdFirstPin", "|<", &InspectionDialog::cmdFirstPin_Click);
    button("cmdPreviousPin", "<", &InspectionDialog::cmdPreviousPin_Click);
    button("cmdNextPin", ">", &InspectionDialog::cmdNextPin_Click);
    button("cmdLastPin", ">|", &InspectionDialog::cmdLastPin_Click);
    layout->addWidget(buttons);
    auto* cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(cmdClose);

    // Form_Load.
    gBusyInspection = -1;
    // gBusyInspection is set to -1 before the lamp update so the update sees the inspection;
    // unload sets it back to 0 and updates again.
    PRB_UpdateTestingLight();
    steps_.IP_BuildPinList(model_, component);
    // The first point is shown without disabling the dialog. For an empty list nothing is shown
    // and the boxes stay blank.
    showStep(steps_.first(), false);
}

InspectionDialog::~InspectionDialog()
{
    unload();
}

void InspectionDialog::unload()
{
    // unload can be reached from the destructor and through the override; unloaded_ lets only the
    // first call reset the steps and the lamp.
    if (unloaded_)
        return;
    unloaded_ = true;
    steps_ = InspectionSteps();
    gBusyInspection = 0;
    PRB_UpdateTestingLight();
}

void InspectionDialog::IP_Display_TestPointInformation(std::int32_t& index)
{
    // The text fields are converted from code page 1252, X and Y go through
    // interfaceGeneralNumber, and the Layer box shows the Access number.
    const TestPointRecord& tp = model_.TestPointTable.at(index);
    txtComponent_->setText(fromCp1252(tp.Component.view()));
    txtPin_->setText(fromCp1252(tp.Pin.view()));
    txtPackageDescription_->setText(fromCp1252(tp.PackageDescription.view()));
    txtNetNo_->setText(QString::number(tp.NetNumber));
    txtNetName_->setText(fromCp1252(tp.NetName.view()));
    txtX_->setText(interfaceGeneralNumber(tp.X));
    txtY_->setText(interfaceGeneralNumber(tp.Y));
    txtLayer_->setText(QString::number(tp.Access));
}

void InspectionDialog::showStep(std::optional<std::int32_t> index, bool disableWhileShowing)
{
    if (!index)
        return;
    // Copied because IP_Display_TestPointInformation takes a non-const reference.
    std::int32_t i = *index;
    IP_Display_TestPointInformation(i);
    // Clicks that arrive while the views follow (a prober move may run) are ignored.
    if (disableWhileShowing)
        setEnabled(false);
    // If showPin_ throws, the dialog is enabled again before the exception is passed on, so it is
    // never left disabled.
    try {
        if (showPin_)
            showPin_(i);
    } catch (...) {
        setEnabled(true);
        throw;
    }
    setEnabled(true);
}

void InspectionDialog::cmdFirstPin_Click()
{
    showStep(steps_.first(), false);
}

void InspectionDialog::cmdPreviousPin_Click()
{
    // Only previous and next disable the dialog while the views follow; first and last do not.
    showStep(steps_.previous(), true);
}

void InspectionDialog::cmdNextPin_Click()
{
    showStep(steps_.next(), true);
}

void InspectionDialog::cmdLastPin_Click()
{
    showStep(steps_.last(), false);
}

} // namespace ktv
