/*
 * Implements two Qt dialogs that edit the TestProperties held in a caller's
 * TestPropertiesExchange. The constructor builds every control, wires it to touched or
 * commonsTouched, and then calls SAP_LoadControls. SAP_LoadControls shows exchange_.values and
 * greys each field whose bit is set in exchange_.differs. The bits still greyed live in mixed_,
 * and editing a field clears its bit. Apply asks for confirmation, writes the controls back
 * through SAP_StoreControls, records kSetAsaApply and accepts. Any other way of closing goes
 * through done and records kSetAsaCancel. TestToleranceDialog is a one-field version that edits
 * only the tolerance.
 */
#include "signature/live/test_properties_dialogs.h"

#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "platform/guarded_handler.h"
#include "prober/prober.h"
#include "signature/hmx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ktv
{

namespace
{
    // Name of the dynamic property that markMixed sets on non-check-box controls and showsMixed
    // reads back.
    const char* const kMixedProperty = "mixed";

    // Returns the widget as its own type, so creating, naming and storing a control fit in one
    // expression.
    template <class W> W* named(W* widget, const QString& name)
    {
        widget->setObjectName(name);
        return widget;
    }

    // Auto-default is turned off so that pressing Return in a line edit does not press one of
    // these buttons.
    QPushButton* dialogButton(QWidget* parent, const char* name, const char* caption)
    {
        auto* b = named(
            new QPushButton(QString::fromLatin1(caption), parent), QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    }

    // Uses the code's 0/1/2 encoding: 1 is checked, 2 is greyed (mixed), and anything else is
    // unchecked. Tristate is enabled only for 2, so a box shown with a plain value cannot be
    // clicked into the greyed state.
    void setCheck(QCheckBox* box, std::int16_t value)
    {
        box->setTristate(value == 2);
        box->setCheckState(value == 1 ? Qt::Checked
                : value == 2          ? Qt::PartiallyChecked
                                      : Qt::Unchecked);
    }

    // Inverse of setCheck: Checked gives 1, PartiallyChecked gives 2, anything else gives 0.
    std::int16_t checkValue(const QCheckBox* box)
    {
        switch (box->checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
        }
    }
} // namespace

// Every control pointer is assigned before SAP_LoadControls runs at the end, because that call
// reads and writes all of them.
TestPropertiesDialog::TestPropertiesDialog(TestPropertiesExchange& exchange, QWidget* parent)
    : QDialog(parent)
    , exchange_(exchange)
{
    setObjectName(QStringLiteral("frmBRSetASAProperties"));
    setWindowTitle(QStringLiteral("Set Test Properties"));
    auto* layout = new QVBoxLayout(this);

    auto* signatures = new QGridLayout;
    // Places three slot frames per row: slot 4 goes to row 1, column 0, and slot 5 to row 1,
    // column 1.
    for (std::size_t s = 1; s <= kSlotsPerTestPoint; ++s) {
        auto* frame = new QGroupBox(QStringLiteral("Signature %1 Settings").arg(s), this);
        frame->setObjectName(QStringLiteral("fraSignature%1").arg(s));
        auto* grid = new QGridLayout(frame);
        range_[s - 1]
            = named(new QComboBox(frame), QStringLiteral("cboSig%1HMXTdxRangeBitmask").arg(s));
        frequency_[s - 1]
            = named(new QComboBox(frame), QStringLiteral("cboSig%1HMXTdxFreqBitmask").arg(s));
        grid->addWidget(new QLabel(QStringLiteral("Range"), frame), 0, 0);
        grid->addWidget(range_[s - 1], 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Frequency"), frame), 1, 0);
        grid->addWidget(frequency_[s - 1], 1, 1);
        signatures->addWidget(frame, int((s - 1) / 3), int((s - 1) % 3));
        // activated, textEdited and clicked fire only on operator action, not on setCurrentText,
        // setText or setCheckState. Loading or showing defaults therefore does not clear mixed
        // marks through these connections.
        connect(
            range_[s - 1], &QComboBox::activated, this, [this, s] { touched(differsRangeBit(s)); });
        connect(frequency_[s - 1], &QComboBox::activated, this,
            [this, s] { touched(differsFreqBit(s)); });
    }
    layout->addLayout(signatures);

    auto* general
        = named(new QGroupBox(QStringLiteral("General"), this), QStringLiteral("fraGeneral"));
    auto* generalGrid = new QGridLayout(general);
    txtHMXTdxASATolerance_ = named(new QLineEdit(general), QStringLiteral("txtHMXTdxASATolerance"));
    txtHMXTdxASAPrecharge_ = named(new QLineEdit(general), QStringLiteral("txtHMXTdxASAPrecharge"));
    generalGrid->addWidget(new QLabel(QStringLiteral("NI Tolerance"), general), 0, 0);
    generalGrid->addWidget(txtHMXTdxASATolerance_, 0, 1);
    generalGrid->addWidget(new QLabel(QStringLiteral("%"), general), 0, 2);
    generalGrid->addWidget(new QLabel(QStringLiteral("NI Pre-Charge"), general), 1, 0);
    generalGrid->addWidget(txtHMXTdxASAPrecharge_, 1, 1);
    generalGrid->addWidget(new QLabel(QStringLiteral("mS"), general), 1, 2);
    connect(txtHMXTdxASATolerance_, &QLineEdit::textEdited, this,
        [this] { touched(kDiffersTolerance); });
    connect(txtHMXTdxASAPrecharge_, &QLineEdit::textEdited, this,
        [this] { touched(kDiffersPrecharge); });

    auto* commons = named(new QGroupBox(QStringLiteral("Switchable Commons"), this),
        QStringLiteral("fraSwitchableCommons"));
    auto* commonsLayout = new QHBoxLayout(commons);
    // The four commons boxes share one differs bit, so they report to commonsTouched rather than
    // touched.
    for (int i = 0; i < 4; ++i) {
        QCheckBox* box = named(new QCheckBox(QString::number(i + 1), commons),
            QStringLiteral("chkProberCommon%1").arg(i + 1));
        chkProberCommon_[std::size_t(i)] = box;
        commonsLayout->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this, box] { commonsTouched(box); });
    }

    fraZelTest_
        = named(new QGroupBox(QStringLiteral("Zel Test"), this), QStringLiteral("fraZelTest"));
    auto* zel = new QGridLayout(fraZelTest_);
    chkHMXTdxBusTestStatus_ = named(new QCheckBox(QStringLiteral("Enable Zel Test"), fraZelTest_),
        QStringLiteral("chkHMXTdxBusTestStatus"));
    txtHMXTdxBusTestTolerance_
        = named(new QLineEdit(fraZelTest_), QStringLiteral("txtHMXTdxBusTestTolerance"));
    zel->addWidget(chkHMXTdxBusTestStatus_, 0, 0, 1, 3);
    zel->addWidget(new QLabel(QStringLiteral("Zel Test Tolerance"), fraZelTest_), 1, 0);
    zel->addWidget(txtHMXTdxBusTestTolerance_, 1, 1);
    zel->addWidget(new QLabel(QStringLiteral("%"), fraZelTest_), 1, 2);
    connect(chkHMXTdxBusTestStatus_, &QCheckBox::clicked, this,
        [this] { touched(kDiffersBusTestStatus); });
    connect(txtHMXTdxBusTestTolerance_, &QLineEdit::textEdited, this,
        [this] { touched(kDiffersBusTestTolerance); });

    auto* prober = named(new QGroupBox(QStringLiteral("Prober Settings"), this),
        QStringLiteral("fraProberSettings"));
    auto* proberLayout = new QVBoxLayout(prober);
    // Relearn Z Height has no differs bit and no connection. It always opens clear and is stored
    // into exchange_.relearnZHeight, not into values.
    chkProberForceSafeFlyHeight_
        = named(new QCheckBox(QStringLiteral("Force Safe Fly Height"), prober),
            QStringLiteral("chkProberForceSafeFlyHeight"));
    chkProberRelearnZHeight_ = named(new QCheckBox(QStringLiteral("Relearn Z Height"), prober),
        QStringLiteral("chkProberRelearnZHeight"));
    proberLayout->addWidget(chkProberForceSafeFlyHeight_);
    proberLayout->addWidget(chkProberRelearnZHeight_);
    connect(chkProberForceSafeFlyHeight_, &QCheckBox::clicked, this,
        [this] { touched(kDiffersForceSafeFlyHeight); });

    auto* middle = new QHBoxLayout;
    middle->addWidget(general);
    middle->addWidget(commons);
    middle->addWidget(fraZelTest_);
    middle->addWidget(prober);
    layout->addLayout(middle);

    auto* buttons = new QHBoxLayout;
    QPushButton* cmdDefaults = dialogButton(this, "cmdDefaults", "Defaults");
    QPushButton* cmdApply = dialogButton(this, "cmdApply", "Apply");
    QPushButton* cmdCancel = dialogButton(this, "cmdCancel", "Cancel");
    buttons->addStretch(1);
    buttons->addWidget(cmdDefaults);
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdDefaults, &QPushButton::clicked, this, guarded([this] { SAP_LoadDefaults(); }));
    connect(cmdApply, &QPushButton::clicked, this, guarded([this] { cmdApply_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, guarded([this] { cmdCancel_Click(); }));

    SAP_LoadControls();
}

// A check box counts as mixed while it is PartiallyChecked. Any other control counts as mixed when
// its kMixedProperty is true.
bool TestPropertiesDialog::showsMixed(const QWidget* control)
{
    if (const auto* box = qobject_cast<const QCheckBox*>(control))
        return box->checkState() == Qt::PartiallyChecked;
    return control->property(kMixedProperty).toBool();
}

// A mixed field gets the standard palette's Button colour as its Base colour, and a plain field
// gets the standard Base colour back. The property is set as well so that showsMixed can read the
// state.
void TestPropertiesDialog::markMixed(QWidget* control, bool mixed)
{
    if (qobject_cast<QCheckBox*>(control))
        return; // a check box shows mixed by its greyed state
    control->setProperty(kMixedProperty, mixed);
    QPalette p = control->palette();
    const QPalette standard = control->style() ? control->style()->standardPalette() : QPalette();
    p.setColor(
        QPalette::Base, mixed ? standard.color(QPalette::Button) : standard.color(QPalette::Base));
    control->setPalette(p);
}

// Combos are selected by the name that the HMX_ helpers give each bitmask. The commons flags are
// decoded into four values, and anything but 1 shows as clear. setCheck with 0 or 1 also drops
// tristate. Force Safe Fly Height and Relearn Z Height are left to the callers.
void TestPropertiesDialog::showValues(const TestProperties& v)
{
    for (std::size_t k = 0; k < kSlotsPerTestPoint; ++k) {
        range_[k]->setCurrentText(
            QString::fromStdString(HMX_RangeBitmaskToName(v.RangeBitmask[k])));
        frequency_[k]->setCurrentText(
            QString::fromStdString(HMX_FreqBitmaskToName(v.FreqBitmask[k])));
    }
    txtHMXTdxASATolerance_->setText(QString::number(v.Tolerance));
    txtHMXTdxASAPrecharge_->setText(QString::number(v.Precharge));
    std::array<std::int16_t, 4> flags {};
    PRB_DecodeFlags4(v.SwitchableCommons, flags[0], flags[1], flags[2], flags[3]);
    for (std::size_t i = 0; i < 4; ++i)
        setCheck(chkProberCommon_[i], flags[i] == 1 ? 1 : 0);
    setCheck(chkHMXTdxBusTestStatus_, v.BusTestStatus == 1 ? 1 : 0);
    txtHMXTdxBusTestTolerance_->setText(QString::number(v.BusTestTolerance));
}

// The items must be added before showValues runs, because setCurrentText on a non-editable combo
// only selects an item that already exists.
void TestPropertiesDialog::SAP_LoadControls()
{
    const QStringList ranges { "High", "Medium", "Low", "Logic", "Junction", "None" };
    const QStringList frequencies { "High", "Medium", "Low", "None" };
    for (std::size_t k = 0; k < kSlotsPerTestPoint; ++k) {
        range_[k]->addItems(ranges);
        frequency_[k]->addItems(frequencies);
    }
    const TestProperties& v = exchange_.values;
    showValues(v);
    // The Zel frame is visible only when gZelOptionPresent is -1.
    fraZelTest_->setVisible(gZelOptionPresent == -1);
    setCheck(chkProberForceSafeFlyHeight_, v.ForceSafeFlyHeight == 1 ? 1 : 0);
    setCheck(chkProberRelearnZHeight_, 0);

    // mixed_ starts from the caller's differs limited to kDiffersAll, and touched and
    // commonsTouched clear bits from it.
    mixed_ = exchange_.differs & kDiffersAll;
    // Bits 2(s-1) and 2(s-1)+1 belong to slot s's range and frequency, and bits 10 to 15 belong to
    // the general fields in the order used below.
    const std::array<bool, 16> flags = SAP_DecodeDiffersMask(mixed_);
    for (std::size_t s = 1; s <= kSlotsPerTestPoint; ++s) {
        markMixed(range_[s - 1], flags[2 * (s - 1)]);
        markMixed(frequency_[s - 1], flags[2 * (s - 1) + 1]);
    }
    markMixed(txtHMXTdxASATolerance_, flags[10]);
    markMixed(txtHMXTdxASAPrecharge_, flags[11]);
    // The commons are one value, so they are greyed all together or not at all.
    if (flags[12])
        for (QCheckBox* box : chkProberCommon_)
            setCheck(box, 2);
    if (flags[13])
        setCheck(chkHMXTdxBusTestStatus_, 2);
    markMixed(txtHMXTdxBusTestTolerance_, flags[14]);
    if (flags[15])
        setCheck(chkProberForceSafeFlyHeight_, 2);
}

// Does nothing when the bit is already clear, so repeated edits are cheap. Otherwise it clears the
// bit and un-greys only the control that owns it.
void TestPropertiesDialog::touched(TestPropertiesDiffersMask bit)
{
    if ((mixed_ & bit) == 0)
        return;
    mixed_ &= ~bit;
    for (std::size_t s = 1; s <= kSlotsPerTestPoint; ++s) {
        if (bit == differsRangeBit(s))
            markMixed(range_[s - 1], false);
        if (bit == differsFreqBit(s))
            markMixed(frequency_[s - 1], false);
    }
    if (bit == kDiffersTolerance)
        markMixed(txtHMXTdxASATolerance_, false);
    if (bit == kDiffersPrecharge)
        markMixed(txtHMXTdxASAPrecharge_, false);
    if (bit == kDiffersBusTestTolerance)
        markMixed(txtHMXTdxBusTestTolerance_, false);
    // A greyed check box that was clicked holds a plain value from now on.
    if (bit == kDiffersBusTestStatus)
        chkHMXTdxBusTestStatus_->setTristate(false);
    if (bit == kDiffersForceSafeFlyHeight)
        chkProberForceSafeFlyHeight_->setTristate(false);
}

// If boxes 1 and 3 are greyed and the operator clicks box 2, box 2 keeps its clicked state, 1 and
// 3 become unchecked, and all four lose tristate.
void TestPropertiesDialog::commonsTouched(QCheckBox* clicked)
{
    if ((mixed_ & kDiffersCommons) == 0)
        return;
    // The four boxes are one value: once one is set by hand, the others still greyed are clear.
    mixed_ &= ~kDiffersCommons;
    for (QCheckBox* box : chkProberCommon_) {
        if (box != clicked && box->checkState() == Qt::PartiallyChecked)
            box->setCheckState(Qt::Unchecked);
        box->setTristate(false);
    }
}

// Writes every control into exchange_.values. The fields still greyed remain listed in keepOwn.
void TestPropertiesDialog::SAP_StoreControls()
{
    TestProperties& v = exchange_.values;
    for (std::size_t k = 0; k < kSlotsPerTestPoint; ++k) {
        v.RangeBitmask[k] = HMX_RangeNameToBitmask(range_[k]->currentText().toStdString());
        v.FreqBitmask[k] = HMX_FreqNameToBitmask(frequency_[k]->currentText().toStdString());
    }
    // clampTyped yields both a value and its text. The text is written back so the field shows
    // exactly what was stored.
    const ClampedNumber tolerance
        = clampTyped(txtHMXTdxASATolerance_->text().toStdString(), kToleranceUpper);
    txtHMXTdxASATolerance_->setText(QString::fromStdString(tolerance.text));
    v.Tolerance = tolerance.value;
    const ClampedNumber precharge
        = clampTyped(txtHMXTdxASAPrecharge_->text().toStdString(), kPrechargeUpper);
    txtHMXTdxASAPrecharge_->setText(QString::fromStdString(precharge.text));
    v.Precharge = precharge.value;
    // Each common is reduced to 0 or 1, so a greyed common stores 0, while kDiffersCommons stays
    // set in keepOwn.
    const auto set = [](QCheckBox* b) { return std::int16_t(checkValue(b) == 1 ? 1 : 0); };
    PRB_EncodeFlags4(v.SwitchableCommons, set(chkProberCommon_[0]), set(chkProberCommon_[1]),
        set(chkProberCommon_[2]), set(chkProberCommon_[3]));
    // checkValue can return 2 here when the box is still greyed. Force Safe Fly Height below works
    // the same way.
    v.BusTestStatus = checkValue(chkHMXTdxBusTestStatus_);
    v.BusTestTolerance = wholeTyped(txtHMXTdxBusTestTolerance_->text().toStdString());
    v.ForceSafeFlyHeight = checkValue(chkProberForceSafeFlyHeight_);
    exchange_.relearnZHeight = checkValue(chkProberRelearnZHeight_) == 1 ? 1 : 0;
    // Hands the caller the differs bits the operator never touched.
    exchange_.keepOwn = mixed_;
}

// Nothing is stored unless the operator answers Yes. On No the dialog stays open with its edits.
void TestPropertiesDialog::cmdApply_Click()
{
    if (showMessage("Are you sure you want to Save the Test Properties ?\rExisting Signatures will "
                    "be lost.",
            MsgButtons::YesNo, MsgIcon::Question, {}, 2)
        != MsgResult::Yes)
        return;
    SAP_StoreControls();
    exchange_.result = kSetAsaApply;
    accept();
}

void TestPropertiesDialog::cmdCancel_Click()
{
    reject();
}

// Cancel, Escape and the window's close button all end here. Apply sets kSetAsaApply before
// accept, so that result is kept.
void TestPropertiesDialog::done(int result)
{
    if (result != QDialog::Accepted)
        exchange_.result = kSetAsaCancel;
    QDialog::done(result);
}

// defaultTestProperties receives the current values along with the global settings. The result
// becomes exchange_.values and is shown at once.
void TestPropertiesDialog::SAP_LoadDefaults()
{
    exchange_.values = defaultTestProperties(gGlobalSettings, exchange_.values);
    showValues(exchange_.values);
    // The defaults are one value for every edited point: what they set is no longer mixed.
    const TestPropertiesDiffersMask set = kDiffersAll & ~kDiffersForceSafeFlyHeight;
    // Walks the single-bit masks 1, 2, 4 and so on up to kDiffersBusTestTolerance, and passes each
    // one that is in set to touched to un-grey its control. Force Safe Fly Height is left out, so
    // it stays greyed if it was.
    for (TestPropertiesDiffersMask bit = 1; bit <= kDiffersBusTestTolerance; bit <<= 1)
        if (set & bit)
            touched(bit);
    mixed_ &= ~set;
    for (QCheckBox* box : chkProberCommon_)
        box->setTristate(false);
    chkHMXTdxBusTestStatus_->setTristate(false);
}

// A single field holding exchange_.values.Tolerance, with Apply and Cancel.
TestToleranceDialog::TestToleranceDialog(TestPropertiesExchange& exchange, QWidget* parent)
    : QDialog(parent)
    , exchange_(exchange)
{
    setObjectName(QStringLiteral("frmBRSetASAPropertiesTolerance"));
    setWindowTitle(QStringLiteral("Set Test Properties - Tolerance"));
    auto* layout = new QVBoxLayout(this);
    auto* general
        = named(new QGroupBox(QStringLiteral("General"), this), QStringLiteral("fraGeneral"));
    auto* grid = new QGridLayout(general);
    txtHMXTdxASATolerance_ = named(new QLineEdit(general), QStringLiteral("txtHMXTdxASATolerance"));
    grid->addWidget(new QLabel(QStringLiteral("Nodal Impedance Tolerance"), general), 0, 0);
    grid->addWidget(txtHMXTdxASATolerance_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), general), 0, 2);
    layout->addWidget(general);
    auto* buttons = new QHBoxLayout;
    QPushButton* cmdApply = dialogButton(this, "cmdApply", "Apply");
    QPushButton* cmdCancel = dialogButton(this, "cmdCancel", "Cancel");
    buttons->addStretch(1);
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdApply, &QPushButton::clicked, this, guarded([this] { cmdApply_Click(); }));
    // Cancel goes straight to reject, and done then records kSetAsaCancel.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    txtHMXTdxASATolerance_->setText(QString::number(exchange_.values.Tolerance));
}

void TestToleranceDialog::cmdApply_Click()
{
    const ClampedNumber tolerance
        = clampTyped(txtHMXTdxASATolerance_->text().toStdString(), kToleranceUpper);
    txtHMXTdxASATolerance_->setText(QString::fromStdString(tolerance.text));
    exchange_.values.Tolerance = tolerance.value;
    // This dialog edits only one field and shows nothing mixed, so keepOwn is cleared.
    exchange_.keepOwn = 0;
    exchange_.result = kSetAsaApply;
    accept();
}

void TestToleranceDialog::done(int result)
{
    if (result != QDialog::Accepted)
        exchange_.result = kSetAsaCancel;
    QDialog::done(result);
}

} // namespace ktv
