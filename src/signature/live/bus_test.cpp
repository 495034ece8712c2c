/*
 * Drives the bus test through the instrument wrappers. The ramp set values, learnt values and
 * waveforms are kept in process-wide variables, which the threshold search fills and the readings
 * use. Readings skip a set value of 0. The two dumps are built as text with busDumpLine and
 * written atomically into the folder given at construction.
 */
#include "signature/live/bus_test.h"

#include "platform/compat/numbers.h"
#include "platform/compat/paths.h"
#include "platform/compat/safe_write.h"
#include "signature/hmx.h"

#include <algorithm>

namespace ktv
{

namespace
{
    constexpr std::size_t kZone = 14;
    constexpr std::uint8_t kMultipleCount = 201;

    // The reason for a failed write is copied out only when the caller passed an error string.
    bool writeDump(const std::filesystem::path& path, const std::string& text, std::string* error)
    {
        std::string why;
        if (writeFileAtomically(path, text, &why))
            return true;
        if (error)
            *error = why;
        return false;
    }
} // namespace

std::string busDumpLine(std::initializer_list<long long> numbers)
{
    std::string line;
    bool first = true;
    for (const long long n : numbers) {
        if (!first) {
            // Pads to the start of the next 14-character zone: a 3-character line gets 11 blanks
            // and the next number starts at column 14, while a line of exactly 14 characters gets
            // a full zone of 14 blanks.
            const std::size_t next = (line.size() / kZone + 1) * kZone;
            line.append(next - line.size(), ' ');
        }
        first = false;
        line += formatPrintNumber(n);
    }
    line += "\r\n";
    return line;
}

std::filesystem::path busTestFolder(const std::string& jobPath)
{
    const std::filesystem::path job(jobPath);
    // For example, "jobs/a.job" gives jobs when that folder exists, while a bare "a.job" has no
    // parent path and gives the station folder.
    if (job.has_parent_path() && std::filesystem::is_directory(job.parent_path()))
        return job.parent_path();
    return paths::stationFolder();
}

std::uint8_t busSetValue(std::string_view text)
{
    // For example, "127.5" gives 128, "126.5" gives 126, "300" gives 255 and "-4" gives 0.
    return toByte(std::clamp(roundHalfEven(Val(text)), 0.0, 255.0));
}

BusTest::BusTest(std::filesystem::path folder)
    : folder_(std::move(folder))
{
}

void BusTest::load()
{
    HMX_EnableBusTest(-1);
}

void BusTest::unload()
{
    HMX_EnableBusTest(0);
}

void BusTest::readSetValues(std::string_view setValue1, std::string_view setValue2)
{
    gBusRampSetValue1 = busSetValue(setValue1);
    gBusRampSetValue2 = busSetValue(setValue2);
}

std::array<std::optional<std::uint8_t>, 2> BusTest::singleValues()
{
    std::array<std::optional<std::uint8_t>, 2> out;
    const std::array<std::uint8_t, 2> codes { gBusRampSetValue1, gBusRampSetValue2 };
    for (std::size_t n = 0; n < 2; ++n) {
        // A set value of 0 leaves its slot empty instead of reading.
        if (codes[n] == 0)
            continue;
        std::uint8_t value = 0;
        HMX_GetSingleBusValue(value, codes[n]);
        out[n] = value;
    }
    return out;
}

std::array<std::optional<std::uint8_t>, 2> BusTest::acquire()
{
    return singleValues();
}

std::array<std::optional<std::uint8_t>, 2> BusTest::acquireRE()
{
    // Switched on and then off, so the bus test is off afterwards whatever its state was before.
    HMX_EnableBusTest(-1);
    auto values = singleValues();
    HMX_EnableBusTest(0);
    return values;
}

void BusTest::acquireMultiple()
{
    std::array<std::uint8_t, kMultipleCount> buffer {};
    // Each reading overwrites the same buffer, which is dropped on return.
    for (const std::uint8_t code : { gBusRampSetValue1, gBusRampSetValue2 })
        if (code != 0)
            HMX_GetMultipleValue(buffer, kMultipleCount, code, 10);
}

bool BusTest::acquireTest(std::string* error)
{
    std::string text;
    std::array<std::uint8_t, kMultipleCount> buffer {};
    // Each code gives 201 lines of sample index, value and code, 402 lines in all.
    for (const std::uint8_t code : { std::uint8_t(52), std::uint8_t(228) }) {
        HMX_GetMultipleValue(buffer, kMultipleCount, code, 255);
        for (std::size_t i = 0; i < buffer.size(); ++i)
            text += busDumpLine({ (long long)i, buffer[i], code });
    }
    // The file is written before the extra reading, whose values are not kept.
    const bool written = writeDump(folder_ / kBusTestFile, text, error);
    if (gBusRampSetValue1 != 0)
        HMX_GetMultipleValue(buffer, kMultipleCount, gBusRampSetValue1, 255);
    return written;
}

void BusTest::readWaveform(BusWaveform& waveform)
{
    // Fills indexes 0 .. 255; index 256 keeps its value.
    for (int code = 0; code <= 255; ++code)
        HMX_GetSingleBusValue(waveform[std::size_t(code)], std::uint8_t(code));
}

bool BusTest::waveform1(std::string* error)
{
    readWaveform(gBusWaveform1);
    std::string text;
    for (int code = 0; code <= 255; ++code)
        text += busDumpLine({ code, gBusWaveform1[std::size_t(code)] });
    return writeDump(folder_ / kBusWaveformFile, text, error);
}

void BusTest::waveform2()
{
    readWaveform(gBusWaveform2);
}

void BusTest::calcRampPoints()
{
    // The four globals are passed by reference, so the search writes the ramp codes and learnt
    // values in place.
    HMX_FindBusThresholds(gBusRampSetValue1, gBusLearntValue1, gBusRampSetValue2, gBusLearntValue2);
}

} // namespace ktv
