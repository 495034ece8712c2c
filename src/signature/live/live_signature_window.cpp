/*
 * Drives the live signature dialog around one LiveSignature. The constructor lays out the
 * read-only range, frequency and deviation boxes, the toolbar, the Close button and the signature
 * picture. It then loads the set-up, draws it, puts the probe down and starts a 100 ms timer. Each
 * tick captures through LiveSignature and redraws; a failed capture sets stopped_ and stops the
 * timer for good. Replace pauses the timer around the write. done() and the destructor share
 * parked_, so the probe is parked once, whichever of them runs first.
 */
#include "signature/live/live_signature_window.h"

#include "platform/compat/operator_messages.h"
#include "platform/guarded_handler.h"
#include "signature/hmx.h"
#include "signature/instrument_error.h"
#include "signature/live/live_view_images.h"
#include "signature/live/signature_picture.h"
#include "signature/signature_instrument.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace ktv
{

LiveSignatureWindow::LiveSignatureWindow(BoardModel& model, std::int32_t testPoint,
    std::int16_t slot, SignatureInstrument& instrument, ProberPort& prober, LiveCameras cameras,
    QWidget* parent)
    : QDialog(parent)
    , live_(model, testPoint, slot)
    , instrument_(instrument)
    , prober_(prober)
    , cameras_(std::move(cameras))
{
    setObjectName(QStringLiteral("frmBRLiveASA"));
    setWindowTitle(QStringLiteral("Live Nodal Impedance"));

    auto* layout = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    QMenu* file = menus->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("mnuLASA_File"));
    QAction* close = file->addAction(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("mnuLASA_Close"));
    QMenu* signature = menus->addMenu(QStringLiteral("Signature"));
    signature->setObjectName(QStringLiteral("mnuLASA_Signature"));
    QAction* replace = signature->addAction(QStringLiteral("Replace Stored Signature"));
    replace->setObjectName(QStringLiteral("mnuLASA_Replace_StoredSignature"));
    layout->setMenuBar(menus);

    tlbLiveASA_ = new QToolBar(this);
    tlbLiveASA_->setObjectName(QStringLiteral("tlbLiveASA"));
    QAction* button = tlbLiveASA_->addAction(QStringLiteral("Replace Stored Signature"));
    button->setObjectName(QStringLiteral("LASA_Replace_StoredSignature"));
    button->setData(QStringLiteral("LASA_Replace_StoredSignature"));
    button->setToolTip(QStringLiteral("Replace Stored Signature"));

    auto* top = new QGridLayout;
    // Twips become pixels by integer division: at 96 logical DPI, 1095 * 96 / 1440 gives 73
    // pixels.
    const int boxWidth = twipsToPixels(this, 1095);
    // The boxes are read-only; the window only shows the working copy and takes no typed values.
    const auto box = [this, boxWidth](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFixedWidth(boxWidth);
        return e;
    };
    txtHMXTdxRangeBitmask_ = box("txtHMXTdxRangeBitmask");
    txtHMXTdxFreqBitmask_ = box("txtHMXTdxFreqBitmask");
    txtHMXTdxDeviation_ = box("txtHMXTdxDeviation");
    top->addWidget(tlbLiveASA_, 0, 0, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Range"), this), 1, 0);
    top->addWidget(new QLabel(QStringLiteral("Frequency"), this), 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Deviation"), this), 1, 2);
    top->addWidget(txtHMXTdxRangeBitmask_, 2, 0);
    top->addWidget(txtHMXTdxFreqBitmask_, 2, 1);
    top->addWidget(txtHMXTdxDeviation_, 2, 2);
    cmdClose_ = new QPushButton(QStringLiteral("Close"), this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));
    cmdClose_->setAutoDefault(false);
    top->addWidget(cmdClose_, 0, 4, Qt::AlignRight | Qt::AlignTop);
    top->setColumnStretch(3, 1);
    layout->addLayout(top);

    picSignature_ = new SignaturePicture(this);
    picSignature_->setFixedSize(twipsToPixels(this, 5895), twipsToPixels(this, 7095));
    layout->addWidget(picSignature_);

    timLiveSignature_ = new QTimer(this);
    timLiveSignature_->setObjectName(QStringLiteral("timLiveSignature"));
    timLiveSignature_->setInterval(100);

    // Each handler goes through guarded. The Close action, the Close button and a double-click on
    // the picture share one handler, and the menu item and the toolbar button share the replace
    // handler.
    const auto closeWindow = guarded([this] { LASA_Close(); });
    connect(close, &QAction::triggered, this, closeWindow);
    connect(cmdClose_, &QPushButton::clicked, this, closeWindow);
    connect(picSignature_, &SignaturePicture::doubleClicked, this, closeWindow);
    const auto replaceStored = guarded([this] { LASA_ReplaceStoredSignature(); });
    connect(replace, &QAction::triggered, this, replaceStored);
    connect(button, &QAction::triggered, this, replaceStored);
    connect(
        timLiveSignature_, &QTimer::timeout, this, guarded([this] { timLiveSignature_Timer(); }));

    // Load.
    live_.LASA_LoadSlot();
    // The loaded set-up is drawn before any capture; the first capture waits for the timer's first
    // timeout, 100 ms after start.
    LASA_DrawSignature();
    live_.LASA_MoveToTestPoint(prober_, cameras_);
    // The button's data string is the same key as the first tile of liveViewImages.
    GLB_BindToolbarImages(tlbLiveASA_, liveViewImages());
    timLiveSignature_->start();
}

LiveSignatureWindow::~LiveSignatureWindow()
{
    // A window destroyed without closing still takes the probe up.
    if (!parked_) {
        // The timer stops before the park so no tick captures while the needle goes up. Setting
        // parked_ first makes done() skip its own park.
        timLiveSignature_->stop();
        parked_ = true;
        live_.LASA_ProbeUpAndPark(prober_, cameras_);
    }
}

// The bitmasks are shown as names and the deviation as a number; the learnt pair of curves is
// drawn as the reference and the current pair as the current one.
void LiveSignatureWindow::LASA_DrawSignature()
{
    const SignatureSlot& w = live_.working();
    txtHMXTdxRangeBitmask_->setText(QString::fromStdString(HMX_RangeBitmaskToName(w.RangeBitmask)));
    txtHMXTdxFreqBitmask_->setText(
        QString::fromStdString(HMX_FreqBitmaskToName(w.FrequencyBitmask)));
    txtHMXTdxDeviation_->setText(QString::number(w.Reference.Deviation));
    const ReferenceSignature& r = w.Reference;
    picSignature_->setSignature(r.LearntOCCurve, r.LearntCurve, r.CurrentOCCurve, r.CurrentCurve);
}

void LiveSignatureWindow::timLiveSignature_Timer()
{
    // inTick_ blocks re-entry, because processEvents at the end can deliver another timeout while
    // this tick still runs. stopped_ drops timeouts already queued after a failure.
    if (inTick_ || stopped_)
        return;
    // The rollback clears inTick_ on every exit, an exception from the capture included.
    QScopedValueRollback<bool> guard(inTick_, true);
    if (!live_.LASA_Capture(instrument_)) {
        stopped_ = true;
        timLiveSignature_->stop();
    }
    // This runs after a failure too; the working copy then keeps its last values, so the boxes go
    // on showing them.
    LASA_DrawSignature();
    // Pending events are processed so the redraw and any clicks are handled before the next tick.
    QCoreApplication::processEvents();
}

void LiveSignatureWindow::LASA_ReplaceStoredSignature()
{
    // Once parked the needle is up, so nothing is replaced.
    if (parked_)
        return;
    // Anything but Yes leaves the stored signature as it was.
    if (showMessage("Are you sure you want to Replace Stored Signature ?", MsgButtons::YesNo,
            MsgIcon::Question, {}, 2)
        != MsgResult::Yes)
        return;
    // Stopped so that no capture changes the working copy during the write.
    timLiveSignature_->stop();
    // Either way the window redraws afterwards and stays open; only a failure other than an
    // InstrumentError gets its own message here.
    try {
        live_.LASA_ReplaceStoredSignature(instrument_);
    } catch (const InstrumentError&) {
        // The failure has been reported.
    } catch (const std::exception& e) {
        showMessage(std::string("The stored signature could not be replaced: ") + e.what(),
            MsgButtons::OK, MsgIcon::Critical);
    }
    LASA_DrawSignature();
    // A failure caught above does not set stopped_, so live updates resume after a failed replace
    // unless a capture had already failed.
    if (!stopped_ && !parked_)
        timLiveSignature_->start();
}

void LiveSignatureWindow::LASA_Close()
{
    // accept() goes through the overridden done(), where the probe is parked.
    accept();
}

void LiveSignatureWindow::done(int result)
{
    // This is the same guard as in the destructor: whichever runs first parks, and the flag keeps
    // the other from moving the prober again.
    if (!parked_) {
        timLiveSignature_->stop();
        parked_ = true;
        live_.LASA_ProbeUpAndPark(prober_, cameras_);
    }
    // The base call ends the dialog only after the probe is up.
    QDialog::done(result);
}

} // namespace ktv
