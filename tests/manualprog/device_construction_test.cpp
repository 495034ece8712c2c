// Device construction from captured points: the pads and test points of each device type (thou,
// names, sides), the alignment points, copies, Rotate 90 and both flips, and the refusals that
// leave the board untouched.
#include "manualprog/device_pads.h"

#include "testpoints/new_test_point.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ktv
{
namespace
{

    // One expected pad: pin name, position and feature size. Each row is checked against the pad
    // and against its test point.
    struct PadRow {
        std::string pin;
        double x;
        double y;
        double size;
    };

    // The pin-count and layer strings are the dialog texts passed to MP_Build_Device. Points are
    // captured in order, and pads are listed in table order.
    struct BuildCase {
        std::string what;
        DeviceSettings settings;
        std::string pinCountText;
        std::string layer;
        std::vector<CapturedPoint> points;
        std::vector<PadRow> pads;
    };

    // Component U1, a round pad, and no QFP side counts unless given, with pin-1 position 2.
    DeviceSettings settingsOf(std::string type, std::int16_t pins, std::int16_t pin1 = 0,
        std::int16_t adj = 0, std::int16_t position = 2)
    {
        DeviceSettings s;
        s.DeviceType = std::move(type);
        s.ComponentName = "U1";
        s.PackageDescription = "PKG";
        s.PinCount = pins;
        s.QFPPin1SideCount = pin1;
        s.QFPAdjSideCount = adj;
        s.QFPPin1Position = position;
        s.PadShape = "Round";
        return s;
    }

    // Points are appended in the order given, because the builders read them as the capture
    // sequence.
    DeviceWork workOf(const DeviceSettings& s, const std::vector<CapturedPoint>& points)
    {
        DeviceWork w;
        w.Settings = s;
        for (const CapturedPoint& p : points)
            w.CapturedPoints.append(p);
        return w;
    }

    // The build is added to a board whose allocation side is 2. Each pad i gets net i + 1, named
    // MP_NET_i+1, op code 317, plated "P", shape 1, and a test point at the same place.
    TEST(DeviceConstruction, PadsOfEachDeviceType)
    {
        // A SIL of 5 between (0,0) and (400,0) has a pitch of 400 / 4 = 100. The SOIC of 5 yields
        // only pins 1, 2, 4 and 5.
        const std::vector<BuildCase> cases = {
            { "SIL of 5", settingsOf("SIL", 5), "5", "1", { { 0, 0 }, { 400, 0 } },
                { { "1", 0, 0, 30 }, { "2", 100, 0, 30 }, { "3", 200, 0, 30 }, { "4", 300, 0, 30 },
                    { "5", 400, 0, 30 } } },
            { "DIL of 8", settingsOf("DIL", 8), "8", "1", { { 0, 300 }, { 0, 0 }, { 300, 0 } },
                { { "1", 0, 300, 30 }, { "2", 0, 200, 30 }, { "3", 0, 100, 30 }, { "4", 0, 0, 30 },
                    { "5", 300, 0, 25 }, { "6", 300, 100, 25 }, { "7", 300, 200, 25 },
                    { "8", 300, 300, 25 } } },
            { "SOIC of 5", settingsOf("SOIC", 5), "5", "1", { { 0, 100 }, { 0, 0 }, { 200, 0 } },
                { { "1", 0, 100, 30 }, { "2", 0, 0, 30 }, { "4", 200, 0, 30 },
                    { "5", 200, 100, 30 } } },
            { "SP", settingsOf("SP", 1), "1", "2", { { 50, 60 } }, { { "1", 50, 60, 30 } } },
            { "QFP corner 4 by 4", settingsOf("QFP", 16, 4, 4, 2), "16", "1",
                { { 0, 300 }, { 0, 0 }, { 100, -100 }, { 400, -100 }, { 500, 0 }, { 500, 300 },
                    { 400, 400 }, { 100, 400 } },
                { { "1", 0, 300, 30 }, { "2", 0, 200, 30 }, { "3", 0, 100, 30 }, { "4", 0, 0, 30 },
                    { "5", 100, -100, 30 }, { "6", 200, -100, 30 }, { "7", 300, -100, 30 },
                    { "8", 400, -100, 30 }, { "9", 500, 0, 30 }, { "10", 500, 100, 30 },
                    { "11", 500, 200, 30 }, { "12", 500, 300, 30 }, { "13", 400, 400, 30 },
                    { "14", 300, 400, 30 }, { "15", 200, 400, 30 }, { "16", 100, 400, 30 } } },
        };
        for (const BuildCase& c : cases) {
            SCOPED_TRACE(c.what);
            DeviceWork work = workOf(c.settings, c.points);
            const DeviceBuildResult result
                = MP_Build_Device(work, { c.pinCountText, "", "", c.layer }, 0);
            // An empty refusal text means the build was accepted.
            ASSERT_TRUE(result.refusal.empty()) << result.refusal;
            BoardModel board;
            board.TPA.TPASurface = 2;
            MP_Add_Build(board, result.build, TP_TestingDefaults(), board.TPA.TPASurface);
            ASSERT_EQ(board.PadTable.count(), static_cast<std::int32_t>(c.pads.size()));
            ASSERT_EQ(board.TestPointTable.count(), static_cast<std::int32_t>(c.pads.size()));
            // Layer "1" gives the access code for both pad and test point. A layer that is not on
            // all sides is copied unchanged.
            const auto access = static_cast<LayerCode>(std::stoi(c.layer));
            for (std::size_t i = 0; i < c.pads.size(); ++i) {
                const PadRecord& pad = board.PadTable[i];
                const TestPointRecord& tp = board.TestPointTable[i];
                SCOPED_TRACE("pad " + std::to_string(i));
                EXPECT_EQ(pad.Pin.trimmed(), c.pads[i].pin);
                EXPECT_NEAR(pad.X, c.pads[i].x, 1e-9);
                EXPECT_NEAR(pad.Y, c.pads[i].y, 1e-9);
                EXPECT_EQ(pad.FeatureSizeX, c.pads[i].size);
                EXPECT_EQ(pad.FeatureSizeY, c.pads[i].size);
                EXPECT_EQ(pad.NetNumber, static_cast<std::int32_t>(i) + 1);
                EXPECT_EQ(pad.NetName.trimmed(), "MP_NET_" + std::to_string(i + 1));
                EXPECT_EQ(pad.Component.trimmed(), "U1");
                EXPECT_EQ(pad.OpCode.view(), "317");
                EXPECT_EQ(pad.Plated.view(), "P");
                EXPECT_EQ(pad.FeatureShape, 1);
                EXPECT_EQ(pad.Access, access);
                EXPECT_EQ(tp.Access, access);
                EXPECT_EQ(tp.Pin, pad.Pin);
                EXPECT_EQ(tp.X, pad.X);
                EXPECT_EQ(tp.Y, pad.Y);
            }
        }
    }

    // Pin 1 in the middle of a 9-pin side splits that side into 5 pins at the start and 4 at the
    // end: 5 + 7 + 9 + 7 + 4 = 32.
    TEST(DeviceConstruction, QfpWithPinOneInTheMiddle)
    {
        std::vector<CapturedPoint> points;
        for (int i = 0; i < 10; ++i)
            points.push_back({ 10.0 * i, 1000.0 - 100 * i });
        const DeviceWork work = workOf(settingsOf("QFP", 32, 9, 7, 1), points);
        const DeviceBuildResult result = MP_Build_Device(work, { "32", "9", "7", "1" }, 0);
        ASSERT_TRUE(result.refusal.empty());
        ASSERT_EQ(result.build.pads.size(), 32u);
        // Rows of 5, 7, 9, 7 and 4 pins, numbered on.
        EXPECT_EQ(result.build.pads[4].Pin.trimmed(), "5");
        EXPECT_NEAR(result.build.pads[4].X, 10, 1e-9);
        EXPECT_NEAR(result.build.pads[5].X, 20, 1e-9);
        EXPECT_NEAR(result.build.pads[28].X, 80, 1e-9);
        EXPECT_EQ(result.build.pads[31].Pin.trimmed(), "32");
        EXPECT_NEAR(result.build.pads[31].Y, 100, 1e-9);
    }

    TEST(DeviceConstruction, AlignmentPointsAndALayerOnAllSides)
    {
        DeviceSettings s = settingsOf("Align", 1);
        s.ComponentName = "FID";
        const DeviceWork work = workOf(s, { { 100, 200 }, { 3000, 250 }, { 150, 2000 } });
        // The last argument offsets net numbers, so the third alignment pad gets 4 + 3 = 7. The
        // layer text "0 - PTH" gives access 0.
        const DeviceBuildResult result = MP_Build_Device(work, { "1", "", "", "0 - PTH" }, 4);
        ASSERT_TRUE(result.refusal.empty());
        BoardModel board;
        // Alignment pads are named FID, FID_2 and so on, with size 60 and no test points. Their
        // positions fill ProberAlignment.
        MP_Add_Build(board, result.build, TP_TestingDefaults(), 1);
        ASSERT_EQ(board.PadTable.count(), 3);
        EXPECT_EQ(board.TestPointTable.count(), 0);
        EXPECT_EQ(board.PadTable[1].Component.trimmed(), "FID_2");
        EXPECT_EQ(board.PadTable[1].Pin.trimmed(), "1");
        EXPECT_EQ(board.PadTable[1].FeatureSizeX, 60);
        EXPECT_EQ(board.PadTable[1].Access, 0);
        EXPECT_EQ(board.PadTable[2].NetNumber, 7);
        EXPECT_EQ(board.ProberAlignment[2].X, 150);
        EXPECT_EQ(board.ProberAlignment[1].Y, 250);
        EXPECT_TRUE(MP_IsAlignmentDefined(board));

        // A pad on all layers gets its test point on the allocation side.
        const DeviceWork sp = workOf(settingsOf("SP", 1), { { 5, 5 } });
        // The pad is on all layers (access 0), so its test point takes the allocation side 2 given
        // to MP_Add_Build.
        const DeviceBuildResult one = MP_Build_Device(sp, { "1", "", "", "0 - PTH" }, 0);
        BoardModel other;
        MP_Add_Build(other, one.build, TP_TestingDefaults(), 2);
        EXPECT_EQ(other.PadTable[0].Access, 0);
        EXPECT_EQ(other.TestPointTable[0].Access, 2);
    }

    TEST(DeviceConstruction, RefusedBeforeAnythingIsAdded)
    {
        // The first and last pin of a row saved at one place.
        const DeviceWork stacked = workOf(settingsOf("SIL", 8), { { 10, 10 }, { 10, 10 } });
        const DeviceBuildResult refused = MP_Build_Device(stacked, { "8", "", "", "1" }, 0);
        EXPECT_FALSE(refused.refusal.empty());
        EXPECT_TRUE(refused.build.pads.empty());
        // A DIL whose first row has no length: both rows would stack their pins.
        const DeviceWork dil = workOf(settingsOf("DIL", 8), { { 0, 0 }, { 0, 0 }, { 300, 0 } });
        const DeviceBuildResult second = MP_Build_Device(dil, { "8", "", "", "1" }, 0);
        EXPECT_FALSE(second.refusal.empty());
        EXPECT_TRUE(second.build.pads.empty());
    }

    TEST(DeviceConstruction, CopyMovesThePadsToTheSavedPoint)
    {
        BoardModel board;
        for (int i = 0; i < 4; ++i) {
            PadRecord pad;
            pad.Component = "U5";
            pad.Pin = std::to_string(i + 1);
            pad.X = 1000 + 100 * i;
            pad.Y = 1000;
            pad.FeatureShape = 6;
            pad.FeatureSizeX = 20;
            pad.FeatureSizeY = 60;
            pad.Access = 2;
            board.PadTable.append(pad);
        }
        DeviceWork work;
        work.Settings = settingsOf("Copy", 4);
        work.Settings.ComponentName = "U6";
        // Picks the component whose pads lie near (1190, 1010) on side 2, here U5 with its four
        // pads.
        MP_Load_ExistingComponent(work, board, 1190, 1010, 2);
        ASSERT_EQ(work.DevicePads.count(), 4);
        EXPECT_EQ(work.NoSourceDevice, 0);
        work.CapturedPoints.append({ 3000, 500 });
        // The pad count (4) is the net base, so copied pin 3 gets net 4 + 3 = 7. Pin 1 moves from
        // (1000,1000) to (3000,500), so pin 3 moves from 1200 to 3200.
        const DeviceBuildResult result = MP_Build_Copy(work, board.PadTable.count());
        MP_Add_Build(board, result.build, TP_TestingDefaults(), 1);
        ASSERT_EQ(board.PadTable.count(), 8);
        EXPECT_EQ(board.TestPointTable.count(), 4);
        const PadRecord& copy = board.PadTable[6];
        EXPECT_EQ(copy.Component.trimmed(), "U6");
        EXPECT_EQ(copy.Pin.trimmed(), "3");
        EXPECT_NEAR(copy.X, 3200, 1e-9);
        EXPECT_NEAR(copy.Y, 500, 1e-9);
        EXPECT_EQ(copy.NetNumber, 7);
        EXPECT_EQ(copy.NetName.trimmed(), "MP_NET_7");
        EXPECT_EQ(copy.FeatureShape, 6);
        EXPECT_EQ(copy.FeatureSizeY, 60);
        EXPECT_EQ(copy.Access, 2);

        // Nothing near the cursor: nothing to copy.
        DeviceWork none;
        // An empty board has no pads near the cursor, which is marked by NoSourceDevice -1.
        MP_Load_ExistingComponent(none, BoardModel {}, 0, 0, 1);
        EXPECT_EQ(none.NoSourceDevice, -1);
    }

    TEST(DeviceConstruction, RotateAndFlips)
    {
        DeviceWork work;
        work.Settings = settingsOf("DIL", 8);
        work.Settings.PadShape = "Rectangle";
        // Rows of 4 along Y: pins 1-4 down the left, 5-8 up the right.
        ASSERT_TRUE(MP_Layout_Preview(work, { "8", "", "", "1" }, false));
        ASSERT_EQ(work.DevicePads.count(), 8);
        auto position
            = [&](std::size_t i) { return std::pair(work.DevicePads[i].X, work.DevicePads[i].Y); };
        const auto pin1 = position(0);
        const auto pin8 = position(7);
        const auto pin4 = position(3);
        // FlipX swaps the positions of pins 1 and 8 and sets DeviceFlippedX to -1. A second flip
        // restores pin 1.
        EXPECT_TRUE(MP_FlipX(work, { "8", "", "", "1" }));
        EXPECT_EQ(position(0), pin8);
        EXPECT_EQ(position(7), pin1);
        EXPECT_EQ(work.DeviceFlippedX, -1);
        EXPECT_TRUE(MP_FlipX(work, { "8", "", "", "1" }));
        EXPECT_EQ(position(0), pin1);
        // Positions that pass through an exchange arrive in whole thou.
        EXPECT_TRUE(MP_FlipY(work, { "8", "", "", "1" }));
        EXPECT_NEAR(position(0).first, pin4.first, 0.5);
        EXPECT_NEAR(position(0).second, pin4.second, 0.5);
        EXPECT_EQ(position(3), pin1);
        EXPECT_TRUE(MP_FlipY(work, { "8", "", "", "1" }));

        const double sizeX = work.DevicePads[0].FeatureSizeX;
        const double sizeY = work.DevicePads[0].FeatureSizeY;
        // A -90 step swaps the feature sizes and maps (x, y) to (y, -x). The test points move with
        // the pads.
        work.DeviceRotationStep = -90;
        MP_Rotate_DevicePads(work);
        EXPECT_EQ(work.DevicePads[0].FeatureSizeX, sizeY);
        EXPECT_EQ(work.DevicePads[0].FeatureSizeY, sizeX);
        // A quarter turn clockwise: (x, y) becomes (y, -x).
        EXPECT_NEAR(work.DevicePads[0].X, pin1.second, 0.01);
        EXPECT_NEAR(work.DevicePads[0].Y, -pin1.first, 0.01);
        EXPECT_NEAR(work.DeviceTestPoints[0].X, work.DevicePads[0].X, 1e-12);
        // Three more quarter turns bring DeviceRotation back to 0, and pin 1 returns to within
        // 0.05 thou.
        for (int i = 0; i < 3; ++i)
            MP_Rotate_DevicePads(work);
        EXPECT_EQ(work.DeviceRotation, 0);
        EXPECT_NEAR(work.DevicePads[0].X, pin1.first, 0.05);

        // Flips do nothing for a SIL.
        DeviceWork sil;
        sil.Settings = settingsOf("SIL", 8);
        ASSERT_TRUE(MP_Layout_Preview(sil, { "8", "", "", "1" }, false));
        // A SIL has no flip: FlipX returns false and the flag stays 0.
        EXPECT_FALSE(MP_FlipX(sil, { "8", "", "", "1" }));
        EXPECT_EQ(sil.DeviceFlippedX, 0);
    }

    TEST(DeviceConstruction, PreviewLayouts)
    {
        DeviceWork sil;
        sil.Settings = settingsOf("SIL", 10);
        ASSERT_TRUE(MP_Layout_Preview(sil, { "10", "", "", "1" }, false));
        ASSERT_EQ(sil.DevicePads.count(), 10);
        // The ten pins run from Y 1000 down to 0, a pitch of 1000 / 9, with size 67.
        EXPECT_EQ(sil.DevicePads[0].Y, 1000);
        EXPECT_NEAR(sil.DevicePads[9].Y, 0, 1e-9);
        EXPECT_EQ(sil.DevicePads[0].FeatureSizeX, 67);

        DeviceWork qfp;
        qfp.Settings = settingsOf("QFP", 18, 5, 4, 1);
        ASSERT_TRUE(MP_Layout_Preview(qfp, { "18", "5", "4", "1" }, false));
        ASSERT_EQ(qfp.DevicePads.count(), 18);
        // The 18-pin QFP preview spaces pins 125 apart. Pins 17 and 18 sit above pin 1 at 500 and
        // 375.
        EXPECT_EQ(qfp.DevicePads[0].Y, 250);
        EXPECT_EQ(qfp.DevicePads[1].Y, 125);
        EXPECT_EQ(qfp.DevicePads[16].Pin.trimmed(), "17");
        EXPECT_EQ(qfp.DevicePads[16].Y, 500);
        EXPECT_EQ(qfp.DevicePads[17].Y, 375);

        DeviceWork soic;
        soic.Settings = settingsOf("SOIC", 5);
        ASSERT_TRUE(MP_Layout_Preview(soic, { "5", "", "", "1" }, false));
        // The 5-pin SOIC preview has four pads, and the third is named "4".
        ASSERT_EQ(soic.DevicePads.count(), 4);
        EXPECT_EQ(soic.DevicePads[2].Pin.trimmed(), "4");

        DeviceWork sp;
        sp.Settings = settingsOf("SP", 1);
        sp.Settings.PadShape = "Rectangle";
        ASSERT_TRUE(MP_Layout_Preview(sp, { "1", "", "", "1" }, false));
        // A rectangular SP preview pad measures 50 by 150.
        EXPECT_EQ(sp.DevicePads[0].FeatureSizeX, 50);
        EXPECT_EQ(sp.DevicePads[0].FeatureSizeY, 150);
    }

} // namespace
} // namespace ktv
