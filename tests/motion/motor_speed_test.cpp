// motor.speed: the default file, the line rules and the speed sets.
#include "motion/motor_speed.h"
#include "platform/compat/operator_messages.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace ktv::motion;

namespace
{

// Reads the file in binary mode so that every byte, including any carriage return, comes back
// unchanged for an exact comparison with the expected text.
std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(MotorSpeed, MissingFileGetsTheDefaultFileAndBuiltInValues)
{
    ktv::test::TempStationFolder folder;
    const auto path = folder.station() / "motor.speed";
    const MotorSpeedSettings s = loadMotorSpeedSettings(path);
    EXPECT_EQ(readFile(path),
        "VelocityY=170\nVelocityZ=170\nSlowMotionVelocity=5\nVelocityTestY=170\n"
        "VelocityTestZ=170\nAccelerationY=1900\nAccelerationTestY=1179\nJerkY=19000\n"
        "JerkTestY=460131\nVelocityRotate=300\nAccelerationRotate=19000\nVelocityX=170\n"
        "VelocityTestX=170\nAccelerationX=1900\nAccelerationTestX=1179\nJerkX=19000\n"
        "JerkTestX=460131\nSlowMotionVelocityZ=20\n");
    // ParkPositionY, MaxXCoorinate and DeviationY are not among the keys written to the default
    // file, so these values can only come from the built-in defaults.
    EXPECT_EQ(s.ParkPositionY, 300);
    EXPECT_EQ(s.MaxXCoorinate, -441.7364);
    EXPECT_EQ(s.DeviationY, 0.250042);
    // Read back, the default file gives the built-in values again.
    const MotorSpeedSettings again = loadMotorSpeedSettings(path);
    EXPECT_EQ(again.JerkTestX, 460131);
    EXPECT_EQ(again.SlowMotionVelocityZ, 20);
}

TEST(MotorSpeed, EmptyFileKeepsBuiltInValuesAndIsNotRewritten)
{
    ktv::test::TempStationFolder folder;
    const auto path = folder.station() / "motor.speed";
    // Creates a zero-byte file: the file now exists, so the loader reads it instead of writing the
    // default file, and no line in it changes a built-in value.
    std::ofstream(path).close();
    const MotorSpeedSettings s = loadMotorSpeedSettings(path);
    EXPECT_EQ(s.VelocityX, 170);
    EXPECT_EQ(s.ParkPositionX, 0);
    EXPECT_EQ(readFile(path), "");
}

TEST(MotorSpeed, UnreadableFileKeepsItsBytesAndTheOperatorIsTold)
{
    ktv::test::TempStationFolder folder;
    const auto path = folder.station() / "motor.speed";
    const std::string own = "VelocityX=99\nParkPositionY=123.5\nDeviationX=0.5\n";
    std::ofstream(path, std::ios::binary) << own;
    // With no permission bits set, reading fails for an ordinary user but not for root.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    // The folder stays writable, so the file could be replaced.
    std::filesystem::permissions(folder.station(), std::filesystem::perms::all);

    // Read as a user that may not read the file (the tests may run as root, who may).
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && ::setuid(65534) != 0)
            ::_exit(10);
        ktv::ScopedRecordingMessages messages;
        const MotorSpeedSettings s = loadMotorSpeedSettings(path);
        // The status bits record the failed checks: 1 means memory does not hold the built-in
        // values (VelocityX 170, not the file's 99); 2 means there was not exactly one operator
        // message with the "KinetraxDLL" caption.
        int status = 0;
        if (s.VelocityX != 170 || s.ParkPositionY != 300)
            status |= 1; // the built-in values in memory
        if (messages.shown().size() != 1 || messages.shown()[0].caption != "KinetraxDLL")
            status |= 2;
        ::_exit(status);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must exit normally, and an exit status of 0 means both checks passed.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Read permission is restored so the parent can compare the bytes and confirm the loader left
    // the file as it was.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    EXPECT_EQ(readFile(path), own);
}

TEST(MotorSpeed, LineRules)
{
    struct Case {
        const char* text;
        // A pointer to member lets one table check any double field of the settings.
        double MotorSpeedSettings::*field;
        double expected;
    };
    // Worked cases: "-.5e1x\r\n" parses as -5, and the trailing x and CR are ignored; "7=8" gives
    // 7, because parsing stops at the second '='; for a repeated key, the last line wins (JerkX
    // 2); a key with a blank or different case keeps the built-in 170.
    const Case cases[] = {
        { "ParkPositionX=12.5\nParkPositionY=7\n", &MotorSpeedSettings::ParkPositionX, 12.5 },
        { "ParkPositionX=12.5\nParkPositionY=7\n", &MotorSpeedSettings::ParkPositionY, 7 },
        { "VelocityY=1e2", &MotorSpeedSettings::VelocityY, 100 },
        { "VelocityY= 95", &MotorSpeedSettings::VelocityY, 95 },
        { "VelocityY=170mm", &MotorSpeedSettings::VelocityY, 170 },
        { "VelocityY=-.5e1x\r\n", &MotorSpeedSettings::VelocityY, -5 },
        { "JerkX=1\nJerkX=2\n", &MotorSpeedSettings::JerkX, 2 },
        { "VelocityX =5\n", &MotorSpeedSettings::VelocityX,
            170 }, // key with a blank matches nothing
        { "velocityx=5\n", &MotorSpeedSettings::VelocityX, 170 }, // case-sensitive
        { "VelocityZ=7=8\n", &MotorSpeedSettings::VelocityZ, 7 },
        { "\n\nAccelerationX=5\n", &MotorSpeedSettings::AccelerationX, 5 },
    };
    for (const Case& c : cases) {
        MotorSpeedSettings s;
        applyMotorSpeedText(c.text, s);
        EXPECT_EQ(s.*c.field, c.expected) << c.text;
    }
}

TEST(MotorSpeed, UnreadableValueSkipsOnlyThatLine)
{
    MotorSpeedSettings s;
    std::vector<size_t> skipped;
    applyMotorSpeedText("JerkX=5\nJerkX\nVelocityX=abc\nVelocityY=1e999\nJerkY=6\n", s, &skipped);
    EXPECT_EQ(skipped, (std::vector<size_t> { 2, 3, 4 }));
    EXPECT_EQ(s.JerkX, 5);
    EXPECT_EQ(s.VelocityX, 170);
    EXPECT_EQ(s.VelocityY, 170);
    EXPECT_EQ(s.JerkY, 6);
}

TEST(MotorSpeed, SpeedSetChoiceAndOrder)
{
    // The first argument wins over the others, and the second wins over the third. When both are
    // false, a nonzero third argument selects Test and zero selects Normal.
    EXPECT_EQ(chooseSpeedSet(true, true, 1), SpeedSet::Slow);
    EXPECT_EQ(chooseSpeedSet(false, true, 1), SpeedSet::Park);
    EXPECT_EQ(chooseSpeedSet(false, false, 1), SpeedSet::Test);
    EXPECT_EQ(chooseSpeedSet(false, false, 0), SpeedSet::Normal);

    MotorSpeedSettings s;
    s.SlowMotionVelocity = 1;
    s.VelocityTestZ = 2;
    // The writes are checked in order. The Slow set writes xAxisZ.fVelocityMoveTo twice, first
    // with SlowMotionVelocity (1) at index 2 and then with VelocityTestZ (2) at index 5.
    const auto slow = speedSetWrites(SpeedSet::Slow, s);
    std::vector<std::string> order;
    for (const auto& w : slow)
        order.emplace_back(w.variable);
    EXPECT_EQ(order,
        (std::vector<std::string> { "xAxisX.fVelocityMoveTo", "xAxisY.fVelocityMoveTo",
            "xAxisZ.fVelocityMoveTo", "xAxisX.fAccelerationMoveTo", "xAxisX.fJerkMoveTo",
            "xAxisZ.fVelocityMoveTo", "xAxisY.fJerkMoveTo" }));
    EXPECT_EQ(slow[2].value, 1);
    EXPECT_EQ(slow[5].value, 2);
    // In the Park set, index 3 carries JerkTestX, and the Normal set also has seven writes.
    const auto park = speedSetWrites(SpeedSet::Park, s);
    EXPECT_EQ(std::string(park[3].variable), "xAxisX.fJerkMoveTo");
    EXPECT_EQ(park[3].value, s.JerkTestX);
    EXPECT_EQ(speedSetWrites(SpeedSet::Normal, s).size(), 7u);
    EXPECT_EQ(speedSetWrites(SpeedSet::Test, s)[5].value, s.VelocityTestZ);
}

} // namespace
