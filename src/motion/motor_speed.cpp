/*
 * Turns the motor.speed text into MotorSpeedSettings and turns the settings into speed sets.
 * Loading reads the whole file and applies its key=value lines over the member initializers, so
 * any key absent from the file keeps its built-in value; a missing file is recreated from
 * kDefaultLines. speedSetMotion and chooseSpeedSet pick a set and sum it up for deadline work, and
 * speedSetWrites lists the PLC variable writes that put a set in place.
 */
#include "motion/motor_speed.h"

#include "motion/logging.h"
#include "platform/ads/plc_symbols.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/safe_write.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace ktv::motion
{
namespace
{

    struct KeyInfo {
        const char* name;
        // A pointer to the double member the key fills, applied as settings.*field.
        double MotorSpeedSettings::*field;
    };

    // Keys are compared byte for byte, case included, so a file must use these spellings exactly.
    constexpr KeyInfo kKeys[] = {
        { "VelocityX", &MotorSpeedSettings::VelocityX },
        { "VelocityY", &MotorSpeedSettings::VelocityY },
        { "VelocityZ", &MotorSpeedSettings::VelocityZ },
        { "VelocityTestX", &MotorSpeedSettings::VelocityTestX },
        { "VelocityTestY", &MotorSpeedSettings::VelocityTestY },
        { "VelocityTestZ", &MotorSpeedSettings::VelocityTestZ },
        { "SlowMotionVelocity", &MotorSpeedSettings::SlowMotionVelocity },
        { "SlowMotionVelocityZ", &MotorSpeedSettings::SlowMotionVelocityZ },
        { "AccelerationX", &MotorSpeedSettings::AccelerationX },
        { "AccelerationY", &MotorSpeedSettings::AccelerationY },
        { "AccelerationTestX", &MotorSpeedSettings::AccelerationTestX },
        { "AccelerationTestY", &MotorSpeedSettings::AccelerationTestY },
        { "JerkX", &MotorSpeedSettings::JerkX },
        { "JerkY", &MotorSpeedSettings::JerkY },
        { "JerkTestX", &MotorSpeedSettings::JerkTestX },
        { "JerkTestY", &MotorSpeedSettings::JerkTestY },
        { "VelocityRotate", &MotorSpeedSettings::VelocityRotate },
        { "AccelerationRotate", &MotorSpeedSettings::AccelerationRotate },
        { "MaxXCoorinate", &MotorSpeedSettings::MaxXCoorinate },
        { "DeviationX", &MotorSpeedSettings::DeviationX },
        { "MaxYCoorinate", &MotorSpeedSettings::MaxYCoorinate },
        { "DeviationY", &MotorSpeedSettings::DeviationY },
        { "ParkPositionX", &MotorSpeedSettings::ParkPositionX },
        { "ParkPositionY", &MotorSpeedSettings::ParkPositionY },
    };

    // Each value equals the matching member initializer of MotorSpeedSettings, so writing this
    // file changes nothing; the squareness constants and the park position are not listed and keep
    // their initializers.
    constexpr const char* kDefaultLines[] = {
        "VelocityY=170",
        "VelocityZ=170",
        "SlowMotionVelocity=5",
        "VelocityTestY=170",
        "VelocityTestZ=170",
        "AccelerationY=1900",
        "AccelerationTestY=1179",
        "JerkY=19000",
        "JerkTestY=460131",
        "VelocityRotate=300",
        "AccelerationRotate=19000",
        "VelocityX=170",
        "VelocityTestX=170",
        "AccelerationX=1900",
        "AccelerationTestX=1179",
        "JerkX=19000",
        "JerkTestX=460131",
        "SlowMotionVelocityZ=20",
    };

    bool isDigit(char c)
    {
        return c >= '0' && c <= '9';
    }
    bool isBlank(char c)
    {
        // The same six characters std::isspace accepts in the C locale, checked without depending
        // on the current locale.
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

} // namespace

std::string defaultMotorSpeedText()
{
    std::string text;
    for (const char* line : kDefaultLines) {
        text += line;
        text += '\n';
    }
    return text;
}

std::optional<double> leadingDecimal(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    const size_t start = i;
    bool negative = false;
    // The sign is consumed here and applied after parsing, so from_chars only sees the unsigned
    // part.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const size_t numberStart = i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    // At least one digit is needed before or after the point: ".5" and "5." pass, while "." and
    // "-" give nothing.
    if (digits == 0)
        return std::nullopt;
    // An exponent is taken only when digits follow it: in "2e+x" the number ends before the e and
    // gives 2.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    (void)start;
    double value = 0;
    const auto [end, ec] = std::from_chars(
        text.data() + numberStart, text.data() + i, value, std::chars_format::general);
    // from_chars fails with result_out_of_range for a value too large for a double, which gives
    // nothing. Example: "  -12.5e2kg" skips the blanks, records the minus, parses "12.5e2" as 1250
    // and returns -1250.
    if (ec != std::errc() || end != text.data() + i)
        return std::nullopt;
    return negative ? -value : value;
}

void applyMotorSpeedText(
    std::string_view text, MotorSpeedSettings& settings, std::vector<size_t>* skipped)
{
    LineReader reader(text);
    while (auto line = reader.next()) {
        const size_t eq = line->find('=');
        // A line without '=' uses its whole text as both key and value: a line "VelocityX" matches
        // its key, has no number, and is logged and reported as skipped.
        const std::string_view key = eq == std::string_view::npos ? *line : line->substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? *line : line->substr(eq + 1);
        for (const KeyInfo& k : kKeys) {
            if (key != k.name)
                continue;
            if (const auto number = leadingDecimal(value)) {
                // A later line with the same key overwrites an earlier one.
                settings.*k.field = *number;
            } else {
                logWarning("motor.speed line " + std::to_string(reader.lineNumber())
                    + " skipped, no number: " + std::string(*line));
                if (skipped)
                    skipped->push_back(reader.lineNumber());
            }
            // Each line matches at most one key, so the search stops at the first match.
            break;
        }
    }
}

MotorSpeedSettings loadMotorSpeedSettings(const std::filesystem::path& path)
{
    MotorSpeedSettings settings;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A file that is there but cannot be read keeps its values for when it can be read again:
        // only a missing file gets the default file.
        std::error_code ec;
        // Any outcome other than not_found, including a status that itself could not be read, is
        // treated as an unreadable file.
        const auto status = std::filesystem::symlink_status(path, ec);
        if (status.type() != std::filesystem::file_type::not_found) {
            logWarning(std::string(kMotorSpeedFileName) + " cannot be read: " + path.string());
            showMessage(std::string(kMotorSpeedFileName)
                    + " cannot be read. The built-in motor speeds are used; the file is left as "
                      "it is.",
                MsgButtons::OK, MsgIcon::Exclamation, "KinetraxDLL");
            return settings;
        }
        // The returned values are the member initializers, which equal the text just written.
        writeFileAtomically(path, defaultMotorSpeedText());
        return settings;
    }
    std::ostringstream content;
    // An empty file applies nothing and returns the built-in values.
    content << in.rdbuf();
    applyMotorSpeedText(content.str(), settings);
    return settings;
}

SetMotion speedSetMotion(SpeedSet set, const MotorSpeedSettings& s)
{
    // Stands in for the acceleration of the Slow set and of any value outside the enumeration.
    const double lowestAcceleration
        = std::min({ s.AccelerationX, s.AccelerationY, s.AccelerationTestX, s.AccelerationTestY });
    switch (set) {
    case SpeedSet::Normal:
    case SpeedSet::Park:
        // With the built-in values, Normal and Park give velocity 170 and acceleration 1900, Test
        // gives 170 and 1179, and Slow gives 5 and 1179.
        return { std::min(s.VelocityX, s.VelocityY), std::min(s.AccelerationX, s.AccelerationY) };
    case SpeedSet::Test:
        return { std::min(s.VelocityTestX, s.VelocityTestY),
            std::min(s.AccelerationTestX, s.AccelerationTestY) };
    case SpeedSet::Slow:
        return { s.SlowMotionVelocity, lowestAcceleration };
    }
    // Reached only for a SpeedSet value outside the four named ones.
    return { s.VelocityX, lowestAcceleration };
}

SpeedSet chooseSpeedSet(bool slowFlag, bool parkWanted, double testSpeedSelector)
{
    // Slow wins over park and park over test: chooseSpeedSet(true, true, 1) is Slow and
    // chooseSpeedSet(false, true, 1) is Park.
    if (slowFlag)
        return SpeedSet::Slow;
    if (parkWanted)
        return SpeedSet::Park;
    if (testSpeedSelector != 0)
        return SpeedSet::Test;
    return SpeedSet::Normal;
}

std::vector<SpeedWrite> speedSetWrites(SpeedSet set, const MotorSpeedSettings& s)
{
    using ads::AxisMember;
    using ads::axisVariable;
    // The variable names are looked up once per call and reused across the set's writes.
    const std::string_view vx = axisVariable(ads::kAxisX, AxisMember::VelocityMoveTo);
    const std::string_view vy = axisVariable(ads::kAxisY, AxisMember::VelocityMoveTo);
    const std::string_view vz = axisVariable(ads::kAxisZ, AxisMember::VelocityMoveTo);
    const std::string_view ax = axisVariable(ads::kAxisX, AxisMember::AccelerationMoveTo);
    const std::string_view ay = axisVariable(ads::kAxisY, AxisMember::AccelerationMoveTo);
    const std::string_view jx = axisVariable(ads::kAxisX, AxisMember::JerkMoveTo);
    const std::string_view jy = axisVariable(ads::kAxisY, AxisMember::JerkMoveTo);
    switch (set) {
    case SpeedSet::Normal:
        return { { vx, s.VelocityX }, { vy, s.VelocityY }, { ax, s.AccelerationX }, { jx, s.JerkX },
            { ay, s.AccelerationY }, { jy, s.JerkY }, { vz, s.VelocityZ } };
    case SpeedSet::Test:
        return { { vx, s.VelocityTestX }, { vy, s.VelocityTestY }, { ax, s.AccelerationTestX },
            { jx, s.JerkTestX }, { ay, s.AccelerationTestY }, { vz, s.VelocityTestZ },
            { jy, s.JerkTestY } };
    case SpeedSet::Slow:
        return { { vx, s.SlowMotionVelocity }, { vy, s.SlowMotionVelocity },
            { vz, s.SlowMotionVelocity }, { ax, s.AccelerationTestX }, { jx, s.JerkTestX },
            { vz, s.VelocityTestZ }, { jy, s.JerkTestY } };
    case SpeedSet::Park:
        // Park writes the normal velocities and accelerations with the test jerks.
        return { { vx, s.VelocityX }, { vy, s.VelocityY }, { ax, s.AccelerationX },
            { jx, s.JerkTestX }, { ay, s.AccelerationY }, { vz, s.VelocityZ },
            { jy, s.JerkTestY } };
    }
    return {};
}

} // namespace ktv::motion
