// The device preview drawn offscreen: extents and the aspect-ratio window, the red marker on the
// pin the capture step asks for, the layer colours and the outline.
#include "qt_test_environment.h"

#include "manualprog/device_pads.h"
#include "manualprog/ui/device_preview_drawing.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace ktv
{
namespace
{

    // Builds an SIL work item with the given pin count and capture step, then lays out its pads
    // before returning, so `DevicePads` is already filled when the tests index it.
    DeviceWork sil(std::int16_t pins, std::int16_t step)
    {
        DeviceWork work;
        work.Settings.DeviceType = "SIL";
        work.Settings.ComponentName = "R1";
        work.Settings.PinCount = pins;
        work.Settings.PadShape = "Round";
        work.CaptureStep = step;
        MP_Layout_Preview(work, { std::to_string(pins), "", "", "1" }, false);
        return work;
    }

    // Maps a board point to an image pixel through the preview window. X grows to the right, while
    // Y is flipped because image rows grow downwards. A point at (`Xmin`, `Ymax`) lands on pixel
    // (0, 0), and a point halfway across a 400-wide window lands on column 200.
    QPoint pixelOf(const PreviewResult& r, const QSize& size, double x, double y)
    {
        const PreviewWindow& w = r.window;
        return { int((x - w.Xmin) / (w.Xmax - w.Xmin) * size.width()),
            int((w.Ymax - y) / (w.Ymax - w.Ymin) * size.height()) };
    }

    TEST(DevicePreview, MarkerOnTheCurrentPin)
    {
        const DeviceWork work = sil(8, 2);
        PreviewInputs in;
        in.work = &work;
        in.pinCountText = "8";
        in.layerText = "1";
        // The painter is ended before any pixel is sampled, so every drawing call has reached the
        // image.
        QImage image(400, 300, QImage::Format_RGB32);
        QPainter painter(&image);
        const PreviewResult result = MP_Redraw_Preview(painter, image.rect(), in);
        painter.end();

        // Extents of the row with the margin, widened to the picture's proportions.
        EXPECT_EQ(result.extents.Xmin, -200);
        EXPECT_EQ(result.extents.Ymax, 1000);
        // The window's width-to-height ratio must equal the image's 400/300, so one board unit
        // covers the same number of pixels on both axes and round pads stay round.
        EXPECT_NEAR(
            (result.window.Xmax - result.window.Xmin) / (result.window.Ymax - result.window.Ymin),
            400.0 / 300.0, 1e-9);
        // Step 2 of a SIL asks for the last pin.
        EXPECT_EQ(result.currentPin, 8);
        EXPECT_TRUE(result.markerDrawn);
        // `DevicePads` is zero-based, so index 7 is pin 8, the one that step 2 asks for.
        const PadRecord& last = work.DevicePads[7];
        const PadRecord& first = work.DevicePads[0];
        // Beside the test-point dot at the centre, on the pad.
        const double offset = last.FeatureSizeX / 2 * 0.7;
        EXPECT_EQ(image.pixelColor(pixelOf(result, image.size(), last.X + offset, last.Y)),
            QColor(255, 0, 0));
        // The same spot on the first pad keeps the plain layer colour, which shows that only the
        // asked-for pin turns red.
        EXPECT_EQ(image.pixelColor(pixelOf(result, image.size(), first.X + offset, first.Y)),
            QColor(0, 255, 0));
        // Outside the pads, the background.
        EXPECT_EQ(image.pixelColor(5, 5), QColor(0, 0, 0));
    }

    TEST(DevicePreview, MarkedPinsOfTheSteps)
    {
        // Each row holds the settings that `previewCurrentPin` reads, the capture step, and the
        // expected zero-based pad index and marker flag. For example, SOIC 16 at steps 2 and 3
        // gives indices 7 and 8 (pins 8 and 9). QFP 32 at step 8 gives 31 (pin 32), and step 9
        // gives no marker.
        struct Row {
            std::string type;
            std::int16_t pins, pin1, adj, position, step;
            std::int32_t index;
            bool marked;
        };
        const std::vector<Row> rows = {
            { "SIL", 8, 0, 0, 2, 1, 0, true },
            { "SIL", 8, 0, 0, 2, 3, 0, false },
            { "SOIC", 16, 0, 0, 2, 2, 7, true },
            { "SOIC", 16, 0, 0, 2, 3, 8, true },
            { "SOIC", 5, 0, 0, 2, 2, 2, true },
            { "SOIC", 5, 0, 0, 2, 3, 2, true },
            { "QFP", 32, 8, 8, 2, 8, 31, true },
            { "QFP", 32, 8, 8, 2, 9, 0, false },
            { "QFP", 34, 9, 8, 1, 10, 33, true },
            { "Align", 1, 0, 0, 2, 3, 2, false },
            { "SP", 1, 0, 0, 2, 2, 0, false },
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.type + " step " + std::to_string(r.step));
            DeviceWork work;
            work.Settings.DeviceType = r.type;
            work.Settings.PinCount = r.pins;
            work.Settings.QFPPin1SideCount = r.pin1;
            work.Settings.QFPAdjSideCount = r.adj;
            work.Settings.QFPPin1Position = r.position;
            // Only the settings and the step are given here. No pads are laid out, so the pin
            // choice does not depend on `DevicePads`.
            const CurrentPin pin = previewCurrentPin(work, r.step);
            EXPECT_EQ(pin.index, r.index);
            EXPECT_EQ(pin.marked, r.marked);
        }
    }

} // namespace
} // namespace ktv
