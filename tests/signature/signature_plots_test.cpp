// Signature and bus pictures rendered offscreen, and the alternate-signature view.
#include "fake_driver.h"
#include "qt_test_environment.h"

#include "database/settings.h"
#include "platform/compat/numbers.h"
#include "signature/alternate_signatures.h"
#include "signature/alternate_signatures_view.h"
#include "signature/signature_plots.h"
#include "simulator/instrument/signature_model.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <cstdlib>

namespace ktv
{
namespace
{

    // The four colours that every pixel check compares against; they match the settings the
    // fixture installs.
    const QColor kBackground(128, 128, 128), kAxis(0, 0, 0), kLearnt(0, 255, 0),
        kCurrent(255, 0, 0);

    class SignaturePictures : public ::testing::Test
    {
    protected:
        // Copies gGlobalSettings before overriding the four signature colours, so the destructor
        // can restore them for the tests that follow.
        SignaturePictures()
        {
            saved_ = gGlobalSettings;
            gCfgSignatureBackgroundColour = 8421504;
            gCfgSignatureAxisColour = 0;
            gCfgSignatureLearntColour = 65280;
            gCfgSignatureCurrentColour = 255;
        }
        ~SignaturePictures() override { gGlobalSettings = saved_; }

        // Plots onto a white 256 by 256 image, so any grey a check finds was painted by
        // GE_PlotSignature and not left by the fill.
        static QImage picture(const SignatureCurve& refOC, const SignatureCurve& ref,
            const SignatureCurve& curOC, const SignatureCurve& cur)
        {
            QImage image(256, 256, QImage::Format_RGB32);
            image.fill(Qt::white);
            GE_PlotSignature(image, refOC, ref, curOC, cur);
            return image;
        }
        // The pixel of user point (x, y) on a 256 x 256 picture.
        static QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y + 128); }

        GlobalSettings saved_;
    };

    // Like capture in the model test, this fails the test when the node, range and frequency
    // cannot be synthesised.
    SignatureCurve synthesised(const hmx::NodeCircuit& node, int range, int frequency)
    {
        SignatureCurve c {};
        EXPECT_TRUE(hmx::synthesiseSignature(node, range, frequency, c));
        return c;
    }

    // With every sample 0, the learnt curve sits at the origin and the current one is drawn 5
    // units right and 5 down, at (5, 5). The axes run through the centre.
    TEST_F(SignaturePictures, AllZeroCurvesAreTwoDotsOnTheAxes)
    {
        const SignatureCurve zero {};
        const QImage image = picture(zero, zero, zero, zero);
        EXPECT_EQ(at(image, 0, 0), kLearnt);
        EXPECT_EQ(at(image, 5, 5), kCurrent);
        EXPECT_EQ(at(image, 100, 0), kAxis);
        EXPECT_EQ(at(image, 128, -100), kAxis);
        EXPECT_EQ(at(image, 2, 0), kBackground); // the axis starts at 4
        EXPECT_EQ(at(image, 200, 60), kBackground);
    }

    // Each point's x is the signature sample and its y is the difference from the open-circuit
    // sample. The current pair, though identical, is drawn at an offset of 5 in both directions.
    TEST_F(SignaturePictures, IdenticalPairsShowAsTwoCurvesFiveUnitsApart)
    {
        hmx::NodeCircuit node;
        node.connected = true;
        node.resistanceOhms = 1000;
        const SignatureCurve oc = synthesised({}, 4, 1);
        const SignatureCurve sig = synthesised(node, 4, 1);
        const QImage image = picture(oc, sig, oc, sig);
        for (const int i : { 10, 30, 60, 80 }) {
            const int x = sig[i], y = int(sig[i]) - int(oc[i]);
            EXPECT_EQ(at(image, x, y), kLearnt) << i;
            EXPECT_EQ(at(image, x + 5, y + 5), kCurrent) << i;
        }
        // Reference below its open-circuit curve: negative y, above the horizontal axis.
        EXPECT_LT(int(sig[25]) - int(oc[25]), 0);
    }

    // Curves shorter than the plot expects must throw SubscriptError: here a 99-sample curve, and
    // a bus waveform cut to 255 samples set against a 256-sample one.
    TEST_F(SignaturePictures, ShortCurvesAreRunTimeErrors)
    {
        const std::array<std::uint8_t, 99> shortCurve {};
        const SignatureCurve full {};
        QImage image(64, 64, QImage::Format_RGB32);
        EXPECT_THROW(GE_PlotSignature(image, full, shortCurve, full, full), SubscriptError);
        const std::array<std::uint8_t, 256> wave {};
        EXPECT_THROW(GE_PlotBusWaveforms(image, wave, std::span(wave).first(255)), SubscriptError);
    }

    // A sample's value is its height from the bottom, so 255 plots in green at row 256 - 255 = 1
    // and 100 plots in red at row 156. The grey axes cross at 128 and cover the red line where
    // they meet.
    TEST_F(SignaturePictures, BusWaveformsGrowUpwardsUnderGreyAxes)
    {
        std::array<std::uint8_t, 256> first {}, second {};
        first.fill(255);
        second.fill(100);
        QImage image(256, 256, QImage::Format_RGB32);
        GE_PlotBusWaveforms(image, first, second);
        EXPECT_EQ(image.pixelColor(10, 1), QColor(0, 255, 0));
        EXPECT_EQ(image.pixelColor(10, 156), QColor(255, 0, 0));
        EXPECT_EQ(image.pixelColor(128, 156), QColor(128, 128, 128)); // axes drawn last
        EXPECT_EQ(image.pixelColor(10, 128), QColor(128, 128, 128));
    }

    // A learnt diode-and-resistor node against the same node with its resistor doubled; saved as a
    // PNG when KTV_SCREENSHOT_DIR names a folder.
    TEST_F(SignaturePictures, LearntAgainstFaultyNodeRendersToPng)
    {
        // The faulty node doubles the resistor to 1360 ohms and adds 220 nF, keeping the diode.
        hmx::NodeCircuit good;
        good.connected = true;
        good.resistanceOhms = 680;
        good.forwardJunctions = 1;
        hmx::NodeCircuit faulty = good;
        faulty.resistanceOhms = 1360;
        faulty.capacitanceFarads = 220e-9;
        const SignatureCurve oc = synthesised({}, 4, 2);
        QImage image(400, 400, QImage::Format_RGB32);
        {
            // The painter lives in its own block, so it has finished with the image before the
            // pixels are counted.
            QPainter painter(&image);
            painter.setPen(QPen(Qt::black, 2));
            // This overload draws into a given rectangle through the caller's painter, here the
            // whole 400 by 400 image.
            GE_PlotSignature(
                painter, image.rect(), oc, synthesised(good, 4, 2), oc, synthesised(faulty, 4, 2));
        }
        // More than 300 pixels of each curve colour shows that both signatures were drawn, not
        // just a few points.
        int learnt = 0, current = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                learnt += image.pixelColor(x, y) == kLearnt;
                current += image.pixelColor(x, y) == kCurrent;
            }
        }
        EXPECT_GT(learnt, 300);
        EXPECT_GT(current, 300);
        // The picture is saved only when the variable is set, and the test then fails if the PNG
        // cannot be written.
        if (const char* dir = std::getenv("KTV_SCREENSHOT_DIR")) {
            EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(dir)).filePath("signature.png")));
        }
    }

    // Puts one test point, U12 pin 7, in the global table with a Low, Medium set-up in Slot[0].
    // Its learnt curve differs from the open-circuit curve only at sample 0. Alternates are then
    // stored in columns 0 and 2 for set-up 1.
    class AlternateView : public SignaturePictures
    {
    protected:
        AlternateView()
        {
            gTestPointTable.clear();
            TestPointRecord tp;
            tp.Component = "U12";
            tp.Pin = "7";
            tp.Slot[0].RangeBitmask = 4;
            tp.Slot[0].FrequencyBitmask = 2;
            tp.Slot[0].Reference.LearntOCCurve = synthesised({}, 4, 2);
            tp.Slot[0].Reference.LearntCurve = tp.Slot[0].Reference.LearntOCCurve;
            tp.Slot[0].Reference.LearntCurve[0] = 120;
            tp.Slot[0].Reference.CurrentOCCurve = tp.Slot[0].Reference.LearntOCCurve;
            tp.Slot[0].Reference.CurrentCurve = tp.Slot[0].Reference.LearntCurve;
            gTestPointTable.append(tp);
            ASIG_StoreAlternate(0, 0, kPairLearnt, 1);
            ASIG_StoreAlternate(0, 2, kPairCurrent, 1);
            // The fake driver reports deviation 7, which the view shows as 7%.
            test::fake().deviation = 7;
        }
        // Empties the global table so later tests do not see U12.
        ~AlternateView() override { gTestPointTable.clear(); }

        // Finds the child of the given type and object name whose index property equals index, or
        // nullptr when no column has it.
        template <typename W> static W* column(QWidget& view, const char* name, int index)
        {
            for (W* w : view.findChildren<W*>(QString::fromLatin1(name)))
                if (w->property("index").toInt() == index)
                    return w;
            return nullptr;
        }

        // Members are constructed after the base fixture but before this constructor's body, so
        // the fake driver is in place when the body sets its deviation.
        test::ScopedFakeDriver driver_;
    };

    // Columns 0 and 2 hold stored alternates and show range, frequency, the driver's deviation and
    // a picture. Column 1 keeps its placeholder captions and has no picture. Exactly two driver
    // calls are expected for the two alternates.
    TEST_F(AlternateView, ShowsEachPresentAlternateAgainstTheCurrentSignature)
    {
        AlternateSignaturesView view;
        view.lng_AS_TestPointIndex = 0;
        view.int_AS_SignatureNo = 1;
        view.show();
        EXPECT_EQ(view.windowTitle(), "Alternate Signatures");
        EXPECT_EQ(view.findChild<QLineEdit*>("txtComponent")->text().trimmed(), "U12");
        EXPECT_EQ(view.findChild<QLineEdit*>("txtPin")->text().trimmed(), "7");
        EXPECT_EQ(column<QLabel>(view, "lblAltSigs", 4)->text(), "Alternate 5");
        for (const int present : { 0, 2 }) {
            EXPECT_EQ(column<QLabel>(view, "lblRange", present)->text(), "Low");
            EXPECT_EQ(column<QLabel>(view, "lblFrequency", present)->text(), "Medium");
            EXPECT_EQ(column<QLabel>(view, "lblDeviation", present)->text(), "7%");
            EXPECT_FALSE(column<QLabel>(view, "picAS_Signature", present)->pixmap().isNull());
        }
        EXPECT_EQ(column<QLabel>(view, "lblRange", 1)->text(), "Range");
        EXPECT_EQ(column<QLabel>(view, "lblDeviation", 1)->text(), "Dev");
        EXPECT_TRUE(column<QLabel>(view, "picAS_Signature", 1)->pixmap().isNull());
        EXPECT_EQ(test::fake().calls.size(), 2u);
    }

    // Set-up 0 fills only the component and pin boxes: the range labels keep their placeholder and
    // the driver is never called.
    TEST_F(AlternateView, SlotZeroShowsOnlyComponentAndPin)
    {
        AlternateSignaturesView view;
        view.int_AS_SignatureNo = 0;
        view.AS_LoadSignatures();
        EXPECT_EQ(view.findChild<QLineEdit*>("txtComponent")->text().trimmed(), "U12");
        EXPECT_EQ(column<QLabel>(view, "lblRange", 0)->text(), "Range");
        EXPECT_TRUE(test::fake().calls.empty());
    }

} // namespace
} // namespace ktv
