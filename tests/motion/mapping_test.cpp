// Board-to-machine mapping: the fiducial correction, the mapping exports and the unit factors.
#include "motion/axis_motion.h"
#include "motion/fiducial_mapping.h"
#include "motion/kinetrax.h"
#include "motion/library_state.h"
#include "motion/position_cache.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ktv::motion;

namespace
{

// Three board points and where they were measured (X, Y in millimetres; Z of C1 and M1).
ProberFiducialSet fiducialSet(const double (&points)[6][2], double c1z = 0, double m1z = 0)
{
    ProberFiducialSet set {};
    for (int i = 0; i < 6; ++i) {
        set.Points[i].X = points[i][0];
        set.Points[i].Y = points[i][1];
    }
    set.Points[kC1].Z = c1z;
    set.Points[kM1].Z = m1z;
    return set;
}

// C1 = (10, 20), C2 = (110, 20), C3 = (10, 120), measured M2 = (112, 21), M3 = (11, 121).
const double kWorkedExample[6][2]
    = { { 10, 20 }, { 110, 20 }, { 10, 120 }, { 10, 20 }, { 112, 21 }, { 11, 121 } };

class Mapping : public ::testing::Test
{
protected:
    void SetUp() override { reloadLibrary(); }
    void TearDown() override { reloadLibrary(); }
    ktv::test::TempStationFolder folder_;
};

TEST(FiducialCorrection, WorkedExample)
{
    const FiducialCoefficients c = fiducialCoefficients(fiducialSet(kWorkedExample));
    ASSERT_TRUE(c.usable);
    EXPECT_DOUBLE_EQ(c.dX, 102);
    EXPECT_DOUBLE_EQ(c.kX, 100.0 / 102);
    EXPECT_DOUBLE_EQ(c.b, 1);
    EXPECT_DOUBLE_EQ(c.dY, 101);
    EXPECT_DOUBLE_EQ(c.kY, 100.0 / 101);
    EXPECT_DOUBLE_EQ(c.a, 1);

    struct Case {
        double x, y, expectX, expectY;
    };
    const Case cases[] = {
        { 10, 20, 10, 20 }, // C1 maps to itself
        { 110, 20, 112, 20 + 100.0 / 102 },
        { 10, 120, 10 + 100.0 / 101, 121 },
    };
    for (const Case& k : cases) {
        double x = k.x, y = k.y;
        ASSERT_TRUE(applyFiducialCorrection(c, 10, 20, x, y));
        EXPECT_NEAR(x, k.expectX, 1e-9) << k.x << "," << k.y;
        EXPECT_NEAR(y, k.expectY, 1e-9) << k.x << "," << k.y;
    }
}

TEST(FiducialCorrection, MeasuredEqualToBoardIsTheIdentity)
{
    const double same[6][2] = { { 5, 7 }, { 80, 9 }, { 6, 70 }, { 5, 7 }, { 80, 9 }, { 6, 70 } };
    const FiducialCoefficients c = fiducialCoefficients(fiducialSet(same));
    double x = 42.5, y = -3.25;
    ASSERT_TRUE(applyFiducialCorrection(c, 5, 7, x, y));
    EXPECT_NEAR(x, 42.5, 1e-12);
    EXPECT_NEAR(y, -3.25, 1e-12);
}

TEST(FiducialCorrection, DegenerateSetsGiveNoCorrection)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double sets[][6][2] = {
        // M2 level with C1 in X: zero X span.
        { { 10, 20 }, { 110, 20 }, { 10, 120 }, { 10, 20 }, { 10, 21 }, { 11, 121 } },
        // M3 level with C1 in Y: zero Y span.
        { { 10, 20 }, { 110, 20 }, { 10, 120 }, { 10, 20 }, { 112, 21 }, { 11, 20 } },
        // Board points without span (C2 = C1).
        { { 10, 20 }, { 10, 20 }, { 10, 120 }, { 10, 20 }, { 112, 21 }, { 11, 121 } },
        { { 10, 20 }, { 110, 20 }, { 10, 120 }, { 10, 20 }, { nan, 21 }, { 11, 121 } },
    };
    for (const auto& s : sets) {
        const FiducialCoefficients c = fiducialCoefficients(fiducialSet(s));
        EXPECT_FALSE(c.usable);
        double x = 50, y = 60;
        EXPECT_FALSE(applyFiducialCorrection(c, 10, 20, x, y));
        EXPECT_EQ(x, 50);
        EXPECT_EQ(y, 60);
    }
}

TEST(Units, ThouStepAndPlcZ)
{
    EXPECT_DOUBLE_EQ(kMillimetresPerThou * 1000, 25.399956); // one inch
    EXPECT_DOUBLE_EQ(kMmPerStep * 1600, 25.399956);
    EXPECT_NEAR(zStepsToPlc(0), -60 * kMmPerStep, 1e-12);
    for (int32_t z : { 0, 1, 2334, 10000, -60 })
        EXPECT_EQ(plcZToSteps(zStepsToPlc(z)), z);
    // Nearest step, halves away from zero.
    EXPECT_EQ(plcZToSteps(-60 * kMmPerStep - 0.5 * kMmPerStep), 1);
    EXPECT_EQ(plcZToSteps(-60 * kMmPerStep - 0.49 * kMmPerStep), 0);
}

TEST_F(Mapping, FiducialExportsAndPositionReport)
{
    const ProberFiducialSet set = fiducialSet(kWorkedExample, 10.7, 25.2);
    EXPECT_EQ(ProberSetFiducialOffsets(&set), 1);
    EXPECT_EQ(ProberGetOffset(2), 15);
    EXPECT_EQ(ProberGetOffset(0), 0);
    EXPECT_EQ(ProberGetSkew(0), 0.0);
    EXPECT_EQ(ProberGetStretch(), 1.0);
    EXPECT_EQ(ProberFiducialOffsetsEnabled(), 0); // setting the points does not switch mapping on

    // Mapping on, origin (10, 20): positions are whole millimetres from the origin.
    ProberEnableFiducialOffsets(7);
    EXPECT_EQ(ProberFiducialOffsetsEnabled(), 7);
    library().cachedX = 15.9;
    library().cachedY = 20.0;
    library().cachedZ = 100;
    ProberPosition p {};
    ProberGetPosition(&p);
    EXPECT_EQ(p.X, 15.0);
    EXPECT_EQ(p.RawX, 15.9);
    EXPECT_EQ(p.Y, 20.0);
    EXPECT_EQ(p.Z, 85.0);
    EXPECT_EQ(p.RawZ, 100.0);

    // The caller's own mapping record; the library's origin and Z offset stay.
    ProberMapping m { 0, 0, 3, 4, ProberDegToRad(90), 2.0 };
    const ProberFiducialSet other
        = fiducialSet({ { 1, 2 }, { 101, 2 }, { 1, 102 }, { 1, 2 }, { 101, 2 }, { 1, 102 } }, 0, 0);
    ProberBuildMappingStruct(&other, &m);
    EXPECT_EQ(m.OriginX, 1.0);
    EXPECT_EQ(m.OffsetX, 3.0);
    EXPECT_EQ(ProberGetOffset(2), 15);
    m = ProberMapping { 0, 0, 3, 4, ProberDegToRad(90), 2.0 };
    int32_t x = 10, y = 0;
    EXPECT_EQ(ProberMapCoords(&x, &y, &m), 24); // turned a quarter, stretched, offset
    EXPECT_EQ(x, 3);
    double ux = x, uy = y;
    EXPECT_EQ(ProberUnMapCoords(&ux, &uy, &m), 0);
    EXPECT_NEAR(ux, 10, 1e-9);
    EXPECT_NEAR(uy, 0, 1e-9);
    EXPECT_NEAR(ProberRadToDeg(ProberDegToRad(33.0)), 33.0, 1e-12);

    ProberClearFiducialOffsets();
    EXPECT_EQ(ProberGetOffset(2), 0);
    EXPECT_EQ(ProberSetFiducialZOffset(40, 25), -15);
}

TEST_F(Mapping, MachineCoordinatesWithTheProbeOffset)
{
    const ProberOffset probe { 2.6, -1.2 };
    ProberSetProbeOffset(&probe);
    ProberOffset back {};
    ProberGetProbeOffset(&back);
    EXPECT_EQ(back.X, 2.6);
    EXPECT_EQ(ProberGetMachineCoordXY(30, 40, 1), 30); // probe offset off
    ProberEnableProbeOffset(1);
    EXPECT_EQ(ProberGetMachineCoordXY(30, 40, 1), 27);
    EXPECT_EQ(ProberGetMachineCoordXY(30, 40, 0), 41);
}

} // namespace
