/*
 * A fixed-size modal dialog showing a slot's alternate signatures in five columns, each a picture
 * with range, frequency and deviation labels. Positions are given in twips and turned into pixels
 * for the primary screen. On the first show it reads test point lng_AS_TestPointIndex and slot
 * int_AS_SignatureNo from gTestPointTable, so both must be set before the dialog is shown.
 * AS_DrawAlternate then plots each present alternate against the slot's current pair and fills its
 * labels.
 */
#include "signature/alternate_signatures_view.h"

#include "database/board_model.h"
#include "platform/compat/operator_messages.h"
#include "platform/qt_operator_messages.h"
#include "signature/alternate_signatures.h"
#include "signature/hmx.h"
#include "signature/instrument_error.h"
#include "signature/signature_plots.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace ktv
{
namespace
{

    constexpr int kPictureTwips = 2100;
    constexpr int kColumnTwips = 2220;
    constexpr int kLeftTwips = 150;

    int px(int twips)
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
        // 1440 twips make an inch: at 96 dpi a 2100-twip picture is 140 pixels and the dialog 750
        // by 300. Without a primary screen, 96 dpi is assumed.
        return qRound(twips * dpi / 1440.0);
    }

    QRect twipsRect(int x, int y, int w, int h)
    {
        return QRect(px(x), px(y), px(w), px(h));
    }

    template <typename W> W* placed(W* widget, const char* name, QRect where, int index = -1)
    {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(where);
        // The five columns share object names, so the index property tells their widgets apart.
        if (index >= 0)
            widget->setProperty("index", index);
        return widget;
    }

} // namespace

AlternateSignaturesView::AlternateSignaturesView(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKTV_AlternateSignaturesView"));
    setWindowTitle(QStringLiteral("Alternate Signatures"));
    setModal(true);
    setFixedSize(px(11250), px(4500));

    placed(new QLabel(QStringLiteral("Component"), this), "lblComponent",
        twipsRect(150, 180, 1000, 285));
    txtComponent_ = placed(new QLineEdit(this), "txtComponent", twipsRect(1200, 150, 2400, 315));
    placed(new QLabel(QStringLiteral("Pin"), this), "lblPin", twipsRect(3800, 180, 500, 285));
    txtPin_ = placed(new QLineEdit(this), "txtPin", twipsRect(4350, 150, 1800, 315));

    auto* rule = placed(new QFrame(this), "Line1", twipsRect(150, 600, 10950, 30));
    rule->setFrameShape(QFrame::HLine);

    QFont small(QStringLiteral("Arial"));
    small.setPointSize(8);
    for (int i = 0; i < 5; ++i) {
        // Columns start at 150 and step 2220, giving 150, 2370, 4590, 6810 and 9030. Each picture
        // is 2100 wide, leaving 120 between columns, and the last ends at 11130, inside the 11250
        // dialog.
        const int x = kLeftTwips + i * kColumnTwips;
        placed(new QLabel(QStringLiteral("Alternate %1").arg(i + 1), this), "lblAltSigs",
            twipsRect(x, 720, kPictureTwips, 240), i);
        pictures_[i] = placed(new QLabel(this), "picAS_Signature",
            twipsRect(x, 960, kPictureTwips, kPictureTwips), i);
        // Absent alternates keep this empty boxed picture and the Range, Freq and Dev
        // placeholders.
        pictures_[i]->setFrameShape(QFrame::Box);
        rangeLabels_[i] = placed(new QLabel(QStringLiteral("Range"), this), "lblRange",
            twipsRect(x, 3120, kPictureTwips, 240), i);
        frequencyLabels_[i] = placed(new QLabel(QStringLiteral("Freq"), this), "lblFrequency",
            twipsRect(x, 3360, kPictureTwips, 240), i);
        deviationLabels_[i] = placed(new QLabel(QStringLiteral("Dev"), this), "lblDeviation",
            twipsRect(x, 3600, kPictureTwips, 240), i);
        for (QLabel* l : { rangeLabels_[i], frequencyLabels_[i], deviationLabels_[i] })
            l->setFont(small);
    }
    auto* close = placed(new QPushButton(QStringLiteral("Close"), this), "cmdClose",
        twipsRect(9930, 3990, 1200, 375));
    // Close only accepts the dialog; nothing is written back.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void AlternateSignaturesView::showEvent(QShowEvent* event)
{
    // Loading happens once, on the first show, not on each show.
    if (!loaded_) {
        loaded_ = true;
        try {
            AS_LoadSignatures();
        } catch (const InstrumentError&) {
            // Already shown; the columns drawn so far stay.
        } catch (const std::exception& e) {
            // Any other failure gets a message, and the dialog still opens.
            showMessage(std::string("The alternate signatures cannot be shown: ") + e.what(),
                MsgButtons::OK, MsgIcon::Exclamation);
        }
    }
    QDialog::showEvent(event);
}

void AlternateSignaturesView::AS_LoadSignatures()
{
    // loaded_ is set here too, so a direct call before the dialog is shown keeps showEvent from
    // loading again.
    loaded_ = true;
    const TestPointRecord& tp = gTestPointTable.at(lng_AS_TestPointIndex);
    AS_DisplayComponentPinInformation(tp.Component.str(), tp.Pin.str());
    // A slot number outside 1 .. kSlotsPerTestPoint shows only the component and pin.
    if (int_AS_SignatureNo < 1 || int_AS_SignatureNo > static_cast<int>(kSlotsPerTestPoint))
        return;
    const SignatureSlot& slot = tp.Slot[int_AS_SignatureNo - 1];
    const AlternateSignatureBlock& block = tp.Alternates[int_AS_SignatureNo - 1];
    AS_DrawAlternate(slot.RangeBitmask, slot.FrequencyBitmask, block.AlternateOCCurves,
        block.AlternateCurves, slot.Reference.CurrentOCCurve, slot.Reference.CurrentCurve);
}

void AlternateSignaturesView::AS_DisplayComponentPinInformation(
    const std::string& component, const std::string& pin)
{
    txtComponent_->setText(fromCp1252(component));
    txtPin_->setText(fromCp1252(pin));
}

void AlternateSignaturesView::AS_DrawAlternate(std::int16_t range, std::int16_t frequency,
    const std::array<std::uint8_t, 505>& alternateOCCurves,
    const std::array<std::uint8_t, 505>& alternateCurves,
    const std::array<std::uint8_t, 101>& currentOC, const std::array<std::uint8_t, 101>& current)
{
    // The arrays are put in a block so that alternateCurves can unpack them through the block's
    // own layout.
    AlternateSignatureBlock block;
    block.AlternateOCCurves = alternateOCCurves;
    block.AlternateCurves = alternateCurves;
    for (std::int16_t a = 0; a < static_cast<std::int16_t>(kAlternatesPerSlot); ++a) {
        // Presence is read from gTestPointTable for lng_AS_TestPointIndex and int_AS_SignatureNo,
        // not from the arrays passed in; alternate a is drawn in column a.
        if (!ASIG_HasAlternate(lng_AS_TestPointIndex, a, int_AS_SignatureNo))
            continue;
        SignatureCurve oc {};
        SignatureCurve signature {};
        ktv::alternateCurves(block, a, oc, signature);
        // The pixmap takes the picture label's size, so the plot fills the box.
        QPixmap picture(pictures_[a]->size());
        GE_PlotSignature(picture, oc, signature, currentOC, current);
        pictures_[a]->setPixmap(picture);
        // The deviation compares the alternate pair with the slot's current pair and is shown as a
        // whole percent.
        const std::int32_t deviation = HMX_CalculateAsaDeviation(oc, signature, currentOC, current);
        AS_SetAlternateLabels(a, HMX_RangeBitmaskToName(range), HMX_FreqBitmaskToName(frequency),
            std::to_string(deviation) + "%");
    }
}

void AlternateSignaturesView::AS_SetAlternateLabels(int alternate, const std::string& range,
    const std::string& frequency, const std::string& deviation)
{
    // alternate indexes the column arrays directly, so it must be one of the five columns, 0 .. 4.
    rangeLabels_[alternate]->setText(QString::fromStdString(range));
    frequencyLabels_[alternate]->setText(QString::fromStdString(frequency));
    deviationLabels_[alternate]->setText(QString::fromStdString(deviation));
}

} // namespace ktv
