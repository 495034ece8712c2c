/*
 * Builds a dialog for testing the bus: six labelled value fields, a column of action buttons and a
 * signature picture with axis captions, all over one owned BusTest. Each button hands its work to
 * the BusTest and then copies what it produced back into the widgets. Acquire buttons first pass
 * the two ramp set value fields to the test, then show the live values that came back. The
 * waveform and ramp point buttons read shared globals that the test has just filled. The test is
 * loaded at the end of construction and unloaded exactly once, either from done() or from the
 * destructor, whichever comes first.
 */
#include "signature/live/bus_test_window.h"

#include "platform/compat/operator_messages.h"
#include "platform/guarded_handler.h"
#include "signature/live/signature_picture.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <type_traits>

namespace ktv
{

BusTestWindow::BusTestWindow(std::filesystem::path folder, QWidget* parent)
    : QDialog(parent)
    , test_(std::move(folder))
{
    setObjectName(QStringLiteral("frmBRBusTest"));
    setWindowTitle(QStringLiteral("Bus Test"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QGridLayout;
    // Adds one read-only-by-convention line edit with its caption on grid row `row`, caption in
    // column 0 and field in column 1, and returns the field so the caller can keep the pointer.
    const auto box = [this, left](const char* name, const char* caption, int row) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        left->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        left->addWidget(e, row, 1);
        return e;
    };
    txtRampSetValue1_ = box("txtRampSetValue1", "Ramp Set Value 1", 0);
    txtLearntBusValue1_ = box("txtLearntBusValue1", "Learnt Bus Value 1", 1);
    txtLiveBusValue1_ = box("txtLiveBusValue1", "Live Bus Value 1", 2);
    txtRampSetValue2_ = box("txtRampSetValue2", "Ramp Set Value 2", 3);
    txtLearntBusValue2_ = box("txtLearntBusValue2", "Learnt Bus Value 2", 4);
    txtLiveBusValue2_ = box("txtLiveBusValue2", "Live Bus Value 2", 5);
    // Buttons go below the six field rows; the lambda advances `row` by reference, so the eight
    // buttons fill rows 6 to 13 and the stretch lands on row 14.
    int row = 6;
    const auto button = [this, left, &row](const char* name, const char* caption, auto slot) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Without this, a focused or default button would be pressed by Enter typed into a line
        // edit of the dialog.
        b->setAutoDefault(false);
        left->addWidget(b, row++, 0, 1, 2);
        connect(b, &QPushButton::clicked, this, guarded([this, slot] {
            // The same helper takes either a member function pointer, called on this window, or a
            // plain callable such as the empty Stop handler.
            if constexpr (std::is_member_function_pointer_v<decltype(slot)>)
                (this->*slot)();
            else
                slot();
        }));
    };
    button("cmdAcquire", "Acquire", &BusTestWindow::cmdAcquire_Click);
    button("cmdAcquireRE", "Acquire RE", &BusTestWindow::cmdAcquireRE_Click);
    button("cmdAcquireMultiple", "Acquire Multiple", &BusTestWindow::cmdAcquireMultiple_Click);
    button("cmdAcquireTest", "AcquireTest", &BusTestWindow::cmdAcquireTest_Click);
    button("cmdCalcRampPts", "Calc Ramp Pts", &BusTestWindow::cmdCalcRampPts_Click);
    button("cmdWaveform1", "Waveform 1", &BusTestWindow::cmdWaveform1_Click);
    button("cmdWaveform2", "Waveform 2", &BusTestWindow::cmdWaveform2_Click);
    // "Stop" has no effect on the others.
    button("cmdStop", "Stop", [] {});
    // Pushes the fields and buttons to the top when the dialog is taller than they need.
    left->setRowStretch(row, 1);
    layout->addLayout(left);

    auto* right = new QGridLayout;
    picSignature_ = new SignaturePicture(this);
    picSignature_->setFixedSize(twipsToPixels(this, 5895), twipsToPixels(this, 6735));
    // Vertical axis captions beside the picture, top, middle and bottom; the picture spans three
    // rows and columns so they line up with its edges.
    right->addWidget(new QLabel(QStringLiteral("255"), this), 0, 0, Qt::AlignTop);
    right->addWidget(new QLabel(QStringLiteral("128"), this), 1, 0, Qt::AlignVCenter);
    right->addWidget(new QLabel(QStringLiteral("0"), this), 2, 0, Qt::AlignBottom);
    right->addWidget(picSignature_, 0, 1, 3, 3);
    // Horizontal axis captions under the picture, left, centre and right.
    right->addWidget(new QLabel(QStringLiteral("0 -0.5v"), this), 3, 1, Qt::AlignLeft);
    right->addWidget(new QLabel(QStringLiteral("128 0v"), this), 3, 2, Qt::AlignHCenter);
    right->addWidget(new QLabel(QStringLiteral("255 +0.5v"), this), 3, 3, Qt::AlignRight);
    layout->addLayout(right);

    // Loaded only after every widget exists.
    test_.load();
}

BusTestWindow::~BusTestWindow()
{
    // Shared with done() through unloaded_, so closing and then destroying the window unloads the
    // test only once.
    if (!unloaded_) {
        unloaded_ = true;
        test_.unload();
    }
}

void BusTestWindow::done(int result)
{
    // Unloads before the base class closes the dialog, so the test is off by the time the caller
    // sees the result.
    if (!unloaded_) {
        unloaded_ = true;
        test_.unload();
    }
    QDialog::done(result);
}

void BusTestWindow::showLive(const std::array<std::optional<std::uint8_t>, 2>& values)
{
    // An empty optional leaves its field showing the previous value.
    if (values[0])
        txtLiveBusValue1_->setText(QString::number(*values[0]));
    if (values[1])
        txtLiveBusValue2_->setText(QString::number(*values[1]));
    // Lets the new text paint while the caller keeps working.
    QCoreApplication::processEvents();
}

void BusTestWindow::reportWrite(bool written, const std::string& error, const char* file)
{
    // Only a failed write shows a message; it names the full path, folder plus file, followed by
    // the error text.
    if (!written)
        showMessage("Unable to write " + (test_.folder() / file).string() + "\r\n\r\n" + error,
            MsgButtons::OK, MsgIcon::Critical);
}

void BusTestWindow::cmdAcquire_Click()
{
    // The set value fields are handed to the test as raw text before every acquisition, so edits
    // made since the last click take effect.
    test_.readSetValues(
        txtRampSetValue1_->text().toStdString(), txtRampSetValue2_->text().toStdString());
    showLive(test_.acquire());
}

void BusTestWindow::cmdAcquireRE_Click()
{
    test_.readSetValues(
        txtRampSetValue1_->text().toStdString(), txtRampSetValue2_->text().toStdString());
    showLive(test_.acquireRE());
}

void BusTestWindow::cmdAcquireMultiple_Click()
{
    test_.readSetValues(
        txtRampSetValue1_->text().toStdString(), txtRampSetValue2_->text().toStdString());
    test_.acquireMultiple();
}

void BusTestWindow::cmdAcquireTest_Click()
{
    std::string error;
    reportWrite(test_.acquireTest(&error), error, kBusTestFile);
}

void BusTestWindow::cmdWaveform1_Click()
{
    std::string error;
    const bool written = test_.waveform1(&error);
    // The picture is refreshed from the shared waveform globals whether or not the dump was
    // written; the write error comes afterwards.
    picSignature_->setBusWaveforms(gBusWaveform1, gBusWaveform2);
    reportWrite(written, error, kBusWaveformFile);
}

void BusTestWindow::cmdWaveform2_Click()
{
    test_.waveform2();
    picSignature_->setBusWaveforms(gBusWaveform1, gBusWaveform2);
}

void BusTestWindow::cmdCalcRampPts_Click()
{
    test_.calcRampPoints();
    // The ramp point calculation leaves its results in globals; they are copied back into the
    // fields and drawn as marks on the picture.
    txtRampSetValue1_->setText(QString::number(gBusRampSetValue1));
    txtLearntBusValue1_->setText(QString::number(gBusLearntValue1));
    txtRampSetValue2_->setText(QString::number(gBusRampSetValue2));
    txtLearntBusValue2_->setText(QString::number(gBusLearntValue2));
    picSignature_->setBusMarks({ gBusRampSetValue1, gBusRampSetValue2 });
}

} // namespace ktv
