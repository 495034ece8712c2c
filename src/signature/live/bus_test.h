// The Zel bus test of frmBRBusTest without its window: single and multiple bus readings at the
// two ramp set values, the threshold search, the two text dumps and the two waveforms. The dumps
// are written into the job's folder.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace ktv
{

// Written by the bus test and the threshold search; not saved.
inline std::uint8_t gBusRampSetValue1 = 0; // upper ramp code
inline std::uint8_t gBusLearntValue1 = 0; // settled bus value there
inline std::uint8_t gBusRampSetValue2 = 0; // lower ramp code
inline std::uint8_t gBusLearntValue2 = 0;
// One bus value per drive code 0 .. 255; index 256 stays 0.
using BusWaveform = std::array<std::uint8_t, 257>;
inline BusWaveform gBusWaveform1 {};
inline BusWaveform gBusWaveform2 {};

inline constexpr const char* kBusTestFile = "BusTest.txt";
inline constexpr const char* kBusWaveformFile = "BusTestWaveform.txt";

// One line of a dump: each number printed with a blank before and after it, the numbers in print
// zones of 14 characters, CR LF at the end.
std::string busDumpLine(std::initializer_list<long long> numbers);

// Where the dumps go: the folder of the job (the station folder while the job has none).
std::filesystem::path busTestFolder(const std::string& jobPath);

// A set-value box's number as a drive code: rounded, halves to the even one, held within 0 .. 255.
std::uint8_t busSetValue(std::string_view text);

class BusTest
{
public:
    explicit BusTest(std::filesystem::path folder);

    // Bus test on at load, off at unload.
    void load();
    void unload();

    // The set values of the two boxes into gBusRampSetValue1 and 2.
    void readSetValues(std::string_view setValue1, std::string_view setValue2);
    // "Acquire": the live bus value at each set value that is not 0.
    std::array<std::optional<std::uint8_t>, 2> acquire();
    // "Acquire RE": the same with the bus test switched on around it (and left off).
    std::array<std::optional<std::uint8_t>, 2> acquireRE();
    // "Acquire Multiple": 201 readings at each set value that is not 0, not kept.
    void acquireMultiple();
    // "AcquireTest": 201 readings at codes 52 and 228 into BusTest.txt, then one more reading at
    // the upper set value when it is not 0. False (with `error`) when the file could not be
    // written.
    bool acquireTest(std::string* error = nullptr);
    // "Waveform 1": the bus value at every code into gBusWaveform1 and BusTestWaveform.txt.
    bool waveform1(std::string* error = nullptr);
    // "Waveform 2": the same into gBusWaveform2, without a file.
    void waveform2();
    // "Calc Ramp Pts": the threshold search over the four process-wide values.
    void calcRampPoints();

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::array<std::optional<std::uint8_t>, 2> singleValues();
    void readWaveform(BusWaveform& waveform);

    std::filesystem::path folder_;
};

} // namespace ktv
