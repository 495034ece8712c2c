/*
 * Builds the signature CSV. signatureCsvRows turns each measured slot of every test point into a
 * row and asks SignatureDifference for its contact flag. signatureCsvText renders the rows, and
 * WriteSignatureCsv checks the path and writes that text. The open-circuit reference table is only
 * read.
 */
#include "app/signature_csv.h"

#include "platform/compat/paths.h"
#include "platform/compat/safe_write.h"
#include "signature/hmx.h"

#include <array>
#include <cstdlib>
#include <system_error>

namespace ktv
{

namespace
{

    // Only set-ups that have been learnt or tested give a line.
    bool measured(std::int16_t setupState)
    {
        // Any state other than kSetupOff and kSetupLearn counts as measured, so a slot still set
        // to learn gives no row.
        return setupState != kSetupOff && setupState != kSetupLearn;
    }

} // namespace

bool SignatureDifference(const SignatureCurve& current, std::int16_t range, std::int16_t frequency,
    const OCReferenceTable& table)
{
    // Zero-filled, so a range and frequency with no entry in the table are compared against a flat
    // zero curve.
    std::array<std::uint8_t, 100> reference {};
    // There is no break, so a later matching entry overwrites an earlier one and the highest
    // matching index is the reference.
    for (std::size_t i = 0; i < kOCReferenceSetups; ++i) {
        if (table[i].Range == range && table[i].Frequency == frequency)
            std::copy_n(table[i].Curve.begin(), reference.size(), reference.begin());
    }
    // The sum over 100 samples is compared with 500, which is a mean of 5 without a division. For
    // example, 100 samples each differing by 5 give 500 and count as contact, while a sum of 499
    // does not.
    long sum = 0;
    for (std::size_t i = 0; i < reference.size(); ++i)
        sum += std::abs(int(reference[i]) - int(current[i]));
    // A mean difference of 5 is the open threshold of the test run.
    return sum >= 5 * 100;
}

std::vector<SignatureCsvRow> signatureCsvRows(
    const GrowableTable<TestPointRecord>& testPoints, const OCReferenceTable& table)
{
    std::vector<SignatureCsvRow> rows;
    for (std::int32_t i = 0; i < testPoints.count(); ++i) {
        const TestPointRecord& tp = testPoints[std::size_t(i)];
        for (const SignatureSlot& slot : tp.Slot) {
            if (!measured(slot.Reference.SetupState))
                continue;
            SignatureCsvRow row;
            row.Range = HMX_RangeBitmaskToName(slot.RangeBitmask);
            row.Frequency = HMX_FreqBitmaskToName(slot.FrequencyBitmask);
            row.Difference = slot.Reference.Deviation;
            row.Contact = SignatureDifference(
                slot.Reference.CurrentCurve, slot.RangeBitmask, slot.FrequencyBitmask, table);
            row.Component = tp.Component;
            row.Pin = tp.Pin;
            row.NetName = tp.NetName;
            // Only strictly greater fails: with a tolerance of 10, a deviation of 10 passes and 11
            // fails.
            row.Verdict = slot.Reference.Deviation > tp.Tolerance ? "FAIL" : "PASS";
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::string signatureCsvText(const std::vector<SignatureCsvRow>& rows)
{
    std::string text;
    // Room for the header plus about 140 characters per row, so most exports append without
    // reallocating.
    text.reserve(100 + rows.size() * 140);
    text += kSignatureCsvHeader;
    text += "\r\n";
    for (const SignatureCsvRow& row : rows) {
        text += row.Component.view();
        text += ',';
        text += row.Pin.view();
        text += ',';
        text += row.Verdict;
        text += ',';
        text += row.NetName.view();
        text += ',';
        text += std::to_string(row.Difference);
        text += ',';
        text += row.Range;
        text += ',';
        text += row.Frequency;
        text += ',';
        text += row.Contact ? "True" : "False";
        text += "\r\n";
    }
    return text;
}

bool WriteSignatureCsv(
    const std::filesystem::path& file, const std::vector<SignatureCsvRow>& rows, std::string& error)
{
    if (file.empty())
        return true;
    if (!file.is_absolute()) {
        error = "\"" + file.string() + "\" is not a full path.";
        return false;
    }
    const std::filesystem::path folder = file.parent_path();
    std::error_code ec;
    // If the folder is not a directory, one create_directory is tried. A false result or an error
    // code from it ends the write with the folder in the message.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        // One level only: a folder whose parent is missing is an error.
        if (!std::filesystem::create_directory(folder, ec) || ec) {
            error = "Path not found: " + folder.string()
                + (ec ? " (" + ec.message() + ")" : std::string());
            return false;
        }
    }
    // The refusal is checked only once the folder exists, and its text becomes the error as it
    // stands.
    if (const std::optional<std::string> refusal = paths::outputFileRefusal(file)) {
        error = *refusal;
        return false;
    }
    return writeFileAtomically(file, signatureCsvText(rows), &error);
}

} // namespace ktv
