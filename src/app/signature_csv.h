// The signature file of the automation class: one comma-separated line for every learnt or tested
// set-up of every test point, with its verdict against the test point's tolerance, its deviation,
// its range and frequency, and whether the probe made contact (the current curve differs enough
// from the instrument's open-circuit reference).
#pragma once

#include "database/board_model.h"
#include "signature/asa_types.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ktv
{

inline constexpr const char* kSignatureCsvHeader
    = "Component,Pin,fail/pass,net name, difference %,range, frequency,contact";

struct SignatureCsvRow {
    FixedText<20> Component;
    FixedText<20> Pin;
    std::string Verdict; // "FAIL" or "PASS"
    FixedText<50> NetName;
    std::int16_t Difference = 0;
    std::string Range;
    std::string Frequency;
    bool Contact = false;
};

// True when the mean absolute difference between `current` (samples 0 to 99) and the open-circuit
// reference of the set-up is at least 5; a set-up the table does not hold is compared with a zero
// curve. The last matching entry of indexes 0 to 14 is the reference.
bool SignatureDifference(const SignatureCurve& current, std::int16_t range, std::int16_t frequency,
    const OCReferenceTable& table = gOCReferenceTable);

// One row per slot whose set-up state is learnt, pass or fail, in table and slot order.
std::vector<SignatureCsvRow> signatureCsvRows(const GrowableTable<TestPointRecord>& testPoints,
    const OCReferenceTable& table = gOCReferenceTable);

// The file's bytes: the header and one line per row, each ended by CR LF; the fields as stored,
// neither trimmed nor quoted.
std::string signatureCsvText(const std::vector<SignatureCsvRow>& rows);

// Writes the file through a temporary file renamed over the target; a missing last folder is
// created (one level). An empty name writes nothing and succeeds. False, with the reason in
// `error`, when the file could not be written or may not be written there (see
// paths::outputFileRefusal); an existing file is then left as it was.
bool WriteSignatureCsv(const std::filesystem::path& file, const std::vector<SignatureCsvRow>& rows,
    std::string& error);

} // namespace ktv
