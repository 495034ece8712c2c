/*
 * Moves settings between the program-wide GlobalSettings (plus gSlowMotionMode) and a
 * WorkingSettings copy that the settings fields edit. It also supplies helpers for those fields:
 * the sample curves and axes of the signature preview, and the checks on keys and field text.
 * LoadWorkingSettings fills the copy and remembers five prompt flags, and ResetWorkingSettings
 * starts a fresh copy from those flags. StoreWorkingSettings writes the copy back, while
 * SetDefaultSettings replaces the globals with factory values plus some fields from the copy. Z
 * compression is held in counts globally and in millimetres in the copy.
 */
#include "app/working_settings.h"

#include "database/settings.h"
#include "platform/compat/numbers.h"
#include "prober/prober_state.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace ktv
{

namespace
{

    // The prompts the last opening loaded: the next opening starts from them.
    struct Prompts {
        std::int16_t showBoardNotes = 0;
        std::int16_t confirmDeletion = 0;
        std::int16_t confirmDuplicateVendor = 0;
        std::int16_t confirmOpenCircuits = 0;
        std::int16_t displaySummary = 0;
    };
    Prompts& lastPrompts()
    {
        // Zero until the first LoadWorkingSettings.
        static Prompts prompts;
        return prompts;
    }

    std::string_view trimBlanks(std::string_view s)
    {
        // Only spaces are trimmed; tabs stay and then fail the digit check.
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ')
            s.remove_suffix(1);
        return s;
    }

    bool allDigits(std::string_view s)
    {
        // An empty string does not count as all digits, so a field of blanks only is rejected.
        return !s.empty()
            && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    // A number's text, written with '.', in a field whose decimal separator is `point`.
    std::string withDecimalPoint(std::string text, char point)
    {
        // Every '.' is replaced, so "0.1" with ',' becomes "0,1".
        std::replace(text.begin(), text.end(), '.', point);
        return text;
    }

} // namespace

void ResetWorkingSettings(WorkingSettings& w)
{
    // Every field first returns to its default. Only the five prompt flags are then restored from
    // the last load, so any other edits in the copy are dropped.
    w = WorkingSettings {};
    const Prompts& p = lastPrompts();
    w.ShowBoardNotesOnFileOpen = p.showBoardNotes;
    w.ConfirmBeforeDeletionOfData = p.confirmDeletion;
    w.ConfirmBeforeSavingDuplicateVendor = p.confirmDuplicateVendor;
    w.ConfirmBeforeSavingOpenCircuits = p.confirmOpenCircuits;
    w.DisplaySummaryAfterTest = p.displaySummary;
}

void SetDefaultSettings(const WorkingSettings& w)
{
    GlobalSettings& s = gGlobalSettings;
    // Factory values come first. The copy's retest-on-fail, prompt flags, names, batch, comment
    // and special-report choice then override them; every other global keeps its factory value.
    applyFactoryValues(s);
    s.RetestOnFail = static_cast<std::int16_t>(w.RetestOnFail);
    s.ShowBoardNotesOnFileOpen = w.ShowBoardNotesOnFileOpen;
    s.ConfirmBeforeDeletionOfData = w.ConfirmBeforeDeletionOfData;
    s.ConfirmBeforeSavingDuplicateVendor = w.ConfirmBeforeSavingDuplicateVendor;
    s.ConfirmBeforeSavingOpenCircuits = w.ConfirmBeforeSavingOpenCircuits;
    s.DisplaySummaryAfterTest = w.DisplaySummaryAfterTest;
    s.CompanyName = w.CompanyName;
    s.OperatorName = w.OperatorName;
    s.BatchNumber = w.BatchNumber;
    s.Comment = w.Comment;
    s.PrintSpecialReport = w.PrintSpecialReport;
}

void LoadWorkingSettings(WorkingSettings& w)
{
    const GlobalSettings& s = gGlobalSettings;
    w.BackCameraIndex = s.BackCameraIndex;
    w.FrontCameraIndex = s.FrontCameraIndex;
    w.OffsetOpenCVX = s.OffsetOpenCVX;
    w.OffsetOpenCVY = s.OffsetOpenCVY;
    w.WaitBeforeTakeImage = s.WaitBeforeTakeImage;
    w.CrosshairLength = s.CrosshairLength;
    w.MaxDistanceX = s.MaxDistanceX;
    w.MaxDistanceY = s.MaxDistanceY;
    w.PathToAutoAlignImages = s.PathToAutoAlignImages;
    w.ImageWidth = s.ImageWidth;
    w.ImageHeight = s.ImageHeight;
    w.TableMinX = s.TableMinX;
    w.TableMinY = s.TableMinY;
    w.TableMaxX = s.TableMaxX;
    w.TableMaxY = s.TableMaxY;
    w.CalibrationX = s.CalibrationX;
    w.CalibrationY = s.CalibrationY;
    w.StepsPerInch = s.StepsPerInch;
    w.ComPort = s.ComPort;
    w.AutoHomeMode = s.AutoHomeMode;
    w.AlignBeforeTestAll = s.AlignBeforeTestAll;
    w.LearnZHeight = s.LearnZHeight;
    w.RfHeadMounted = s.RfHeadMounted;
    w.BarcodeReaderMounted = s.BarcodeReaderMounted;
    // Slow motion mode is kept outside GlobalSettings, in gSlowMotionMode.
    w.SlowMotionMode = gSlowMotionMode;
    // Held globally as counts; the copy works in millimetres.
    w.ZCompression = compressionMillimetres(s.ZCompression);
    w.ClearResultAfterPrinting = s.ClearResultAfterPrinting;
    w.IdleMode = s.IdleMode;
    w.SignatureBackgroundColour = s.SignatureBackgroundColour;
    w.SignatureAxisColour = s.SignatureAxisColour;
    w.SignatureLearntColour = s.SignatureLearntColour;
    w.SignatureCurrentColour = s.SignatureCurrentColour;
    w.SignatureRange = { s.Signature1Range, s.Signature2Range, s.Signature3Range, s.Signature4Range,
        s.Signature5Range };
    w.SignatureFreq = { s.Signature1Freq, s.Signature2Freq, s.Signature3Freq, s.Signature4Freq,
        s.Signature5Freq };
    w.AsaTolerance = s.AsaTolerance;
    w.AsaPrecharge = s.AsaPrecharge;
    w.SwitchableCommons = s.SwitchableCommons;
    w.BusTestStatus = s.BusTestStatus;
    w.BusTestTolerance = s.BusTestTolerance;
    w.RetestOnFail = s.RetestOnFail;
    w.FESelection = s.FESelection;
    w.ShowBoardNotesOnFileOpen = s.ShowBoardNotesOnFileOpen;
    w.ConfirmBeforeDeletionOfData = s.ConfirmBeforeDeletionOfData;
    w.ConfirmBeforeSavingDuplicateVendor = s.ConfirmBeforeSavingDuplicateVendor;
    w.ConfirmBeforeSavingOpenCircuits = s.ConfirmBeforeSavingOpenCircuits;
    w.DisplaySummaryAfterTest = s.DisplaySummaryAfterTest;
    w.CompanyName = s.CompanyName;
    w.OperatorName = s.OperatorName;
    w.BatchNumber = s.BatchNumber;
    w.Comment = s.Comment;
    w.PathToReports = s.PathToReports;
    w.PrintSpecialReport = s.PrintSpecialReport;

    // Remembered so that a later ResetWorkingSettings keeps these flags.
    lastPrompts() = { w.ShowBoardNotesOnFileOpen, w.ConfirmBeforeDeletionOfData,
        w.ConfirmBeforeSavingDuplicateVendor, w.ConfirmBeforeSavingOpenCircuits,
        w.DisplaySummaryAfterTest };
}

void StoreWorkingSettings(const WorkingSettings& w)
{
    GlobalSettings& s = gGlobalSettings;
    // Storing always sets video control to 1, whatever the copy held.
    s.VideoControlEnabled = 1;
    s.BackCameraIndex = w.BackCameraIndex;
    s.FrontCameraIndex = w.FrontCameraIndex;
    s.OffsetOpenCVX = w.OffsetOpenCVX;
    s.OffsetOpenCVY = w.OffsetOpenCVY;
    s.WaitBeforeTakeImage = static_cast<std::int16_t>(w.WaitBeforeTakeImage);
    s.CrosshairLength = w.CrosshairLength;
    s.MaxDistanceX = w.MaxDistanceX;
    s.MaxDistanceY = w.MaxDistanceY;
    s.PathToAutoAlignImages = w.PathToAutoAlignImages;
    s.ImageWidth = w.ImageWidth;
    s.ImageHeight = w.ImageHeight;
    s.TableMinX = w.TableMinX;
    s.TableMinY = w.TableMinY;
    s.TableMaxX = w.TableMaxX;
    s.TableMaxY = w.TableMaxY;
    s.CalibrationX = w.CalibrationX;
    s.CalibrationY = w.CalibrationY;
    // The copy may hold a fractional steps-per-inch value, which toInt32 turns into a whole number
    // here.
    s.StepsPerInch = toInt32(w.StepsPerInch);
    s.ComPort = w.ComPort;
    s.AutoHomeMode = w.AutoHomeMode;
    s.AlignBeforeTestAll = w.AlignBeforeTestAll;
    s.LearnZHeight = w.LearnZHeight;
    s.RfHeadMounted = w.RfHeadMounted;
    s.BarcodeReaderMounted = w.BarcodeReaderMounted;
    gSlowMotionMode = w.SlowMotionMode;
    // Converted back to counts with toInt16, so a millimetre value that falls between two counts
    // comes back as a whole count.
    s.ZCompression = compressionCounts(w.ZCompression);
    s.ClearResultAfterPrinting = w.ClearResultAfterPrinting;
    s.IdleMode = w.IdleMode;
    s.SignatureBackgroundColour = w.SignatureBackgroundColour;
    s.SignatureAxisColour = w.SignatureAxisColour;
    s.SignatureLearntColour = w.SignatureLearntColour;
    s.SignatureCurrentColour = w.SignatureCurrentColour;
    s.Signature1Range = w.SignatureRange[0];
    s.Signature2Range = w.SignatureRange[1];
    s.Signature3Range = w.SignatureRange[2];
    s.Signature4Range = w.SignatureRange[3];
    s.Signature5Range = w.SignatureRange[4];
    s.Signature1Freq = w.SignatureFreq[0];
    s.Signature2Freq = w.SignatureFreq[1];
    s.Signature3Freq = w.SignatureFreq[2];
    s.Signature4Freq = w.SignatureFreq[3];
    s.Signature5Freq = w.SignatureFreq[4];
    s.AsaTolerance = w.AsaTolerance;
    s.AsaPrecharge = w.AsaPrecharge;
    s.SwitchableCommons = w.SwitchableCommons;
    s.BusTestStatus = w.BusTestStatus;
    s.BusTestTolerance = w.BusTestTolerance;
    s.RetestOnFail = static_cast<std::int16_t>(w.RetestOnFail);
    s.FESelection = w.FESelection;
    s.ShowBoardNotesOnFileOpen = w.ShowBoardNotesOnFileOpen;
    s.ConfirmBeforeDeletionOfData = w.ConfirmBeforeDeletionOfData;
    s.ConfirmBeforeSavingDuplicateVendor = w.ConfirmBeforeSavingDuplicateVendor;
    s.ConfirmBeforeSavingOpenCircuits = w.ConfirmBeforeSavingOpenCircuits;
    s.DisplaySummaryAfterTest = w.DisplaySummaryAfterTest;
    s.CompanyName = w.CompanyName;
    s.OperatorName = w.OperatorName;
    s.BatchNumber = w.BatchNumber;
    s.Comment = w.Comment;
    s.PathToReports = w.PathToReports;
    s.PrintSpecialReport = w.PrintSpecialReport;
}

double compressionMillimetres(std::int16_t counts)
{
    return counts * kCompressionMmPerCount;
}

std::int16_t compressionCounts(double millimetres)
{
    // The inverse of compressionMillimetres, up to toInt16's conversion to a whole count.
    return toInt16(millimetres / kCompressionMmPerCount);
}

// Blank-separated value lists for the preview, read by splitSampleCurve.
const std::string_view kSampleCurveA
    = "131 139 146 154 161 169 176 183 190 196 203 208 214 220 225 229 233 237 241 244 246 248 "
      "250 251 251 251 251 250 250 248 245 243 240 236 232 227 223 218 212 206 200 194 187 180 "
      "173 166 159 151 144 136 128 121 113 106 99 91 84 77 70 63 57 51 45 40 35 30 26 22 19 16 "
      "13 11 9 8 8 8 8 9 10 12 15 17 20 23 28 32 37 41 48 53 59 65 73 79 86 93 101 108 116 123";
const std::string_view kSampleCurveB
    = "130 139 146 153 162 168 175 180 189 195 202 205 208 209 211 210 213 214 214 216 215 215 "
      "215 215 216 217 216 217 216 215 215 212 214 215 213 212 212 210 203 199 200 193 186 178 "
      "171 165 157 148 141 135 126 119 111 104 96 91 82 77 74 70 68 65 66 63 63 62 61 59 60 59 "
      "58 58 59 58 57 58 58 59 58 59 59 60 60 60 61 63 63 64 66 67 70 72 76 79 87 93 101 108 "
      "116 123";

SampleCurve splitSampleCurve(std::string_view text)
{
    SampleCurve curve {};
    std::size_t next = 0;
    std::size_t pos = 0;
    // The test pos <= size lets the last field, which has no blank after it, be read; pos then
    // becomes size + 1 and the loop ends. Fields beyond the curve's size are ignored, and slots
    // left unfilled stay 0.
    while (pos <= text.size() && next < curve.size()) {
        const std::size_t blank = std::min(text.find(' ', pos), text.size());
        const std::string_view field = text.substr(pos, blank - pos);
        // Empty fields, which come from repeated blanks, are skipped and do not use up a slot.
        if (!field.empty())
            curve[next++] = toByte(Val(field));
        pos = blank + 1;
    }
    return curve;
}

std::array<SampleCurve, 4> sampleCurves()
{
    const SampleCurve a = splitSampleCurve(kSampleCurveA);
    const SampleCurve b = splitSampleCurve(kSampleCurveB);
    // Four curves, alternating between the two samples.
    return { a, b, a, b };
}

std::array<PreviewLine, 2> previewAxes()
{
    // A horizontal axis from x 4 to 252 at y 0, and a vertical one at x 128 from -124 to 124.
    return { PreviewLine { 4, 0, 252, 0 }, PreviewLine { 128, -124, 128, 124 } };
}

std::vector<std::pair<double, double>> previewCurve(
    const SampleCurve& a, const SampleCurve& b, double shift)
{
    std::vector<std::pair<double, double>> points;
    points.reserve(100);
    // Uses indices 0 to 99. Each point has x = b + shift and y = x - a: b 100, a 90 and shift 5
    // give (105, 15).
    for (std::size_t i = 0; i < 100; ++i) {
        const double x = b[i] + shift;
        points.emplace_back(x, x - a[i]);
    }
    return points;
}

std::int16_t rejectedKeyAfter(int keyCode)
{
    // Digits, backspace (8) and space (32) give 0; any other key gives -1, which is the
    // rejected-key value wholeNumberFieldChange tests.
    const bool accepted = (keyCode >= '0' && keyCode <= '9') || keyCode == 8 || keyCode == 32;
    return accepted ? 0 : -1;
}

std::string wholeNumberFieldChange(
    std::string_view text, int width, std::int16_t rejectedKey, std::int32_t& working)
{
    // An emptied field shows the working value again.
    if (text.empty())
        return std::to_string(working);
    const std::string_view digits = trimBlanks(text);
    // Accepted only if the last key was not rejected, the untrimmed text fits the width and the
    // trimmed text is all digits. With width 5, " 42" sets 42 and keeps " 42", while "4a" shows
    // the old value.
    if (rejectedKey == 0 && text.size() <= static_cast<std::size_t>(width) && allDigits(digits)) {
        working = std::atoi(std::string(digits).c_str());
        return std::string(text);
    }
    return std::to_string(working);
}

std::string boundedFieldChange(std::string_view text, int limit, std::int16_t& working)
{
    const double value = Val(text);
    // Out-of-range text leaves the value unchanged, and the field always shows the working value's
    // text. With limit 100 and working value 30, typing "250" shows "30".
    if (value >= 0 && value <= limit)
        working = toInt16(value);
    return std::to_string(working);
}

bool compressionKeyAccepted(int keyCode, std::string_view text, char point)
{
    // Digits, backspace (8) and Enter (13) always pass; the separator passes only while the text
    // has none yet.
    if ((keyCode >= '0' && keyCode <= '9') || keyCode == 8 || keyCode == 13)
        return true;
    return keyCode == point && text.find(point) == std::string_view::npos;
}

std::string compressionFieldChange(std::string_view text, double& workingMm, char point)
{
    // A leading separator is replaced by "0", the separator and "0000". That parses as 0, below
    // the range, so the field shows the working value again.
    if (!text.empty() && (text.front() == '.' || text.front() == ','))
        return compressionFieldChange(std::string("0") + point + "0000", workingMm, point);
    // Digits, with one decimal separator and the decimals after it.
    const std::size_t separator = text.find(point);
    const std::string_view whole = text.substr(0, separator);
    const std::string_view decimals
        = separator == std::string_view::npos ? std::string_view {} : text.substr(separator + 1);
    if (allDigits(whole) && (decimals.empty() || allDigits(decimals))) {
        // The number is rebuilt with '.' so that from_chars, which ignores the locale, reads it
        // whatever the field's separator: "0,5" with ',' becomes "0.5".
        std::string number(whole);
        if (!decimals.empty())
            number.append(".").append(decimals);
        double value = 0;
        std::from_chars(number.data(), number.data() + number.size(), value);
        // Only 0.1 to 1.5 mm is kept. Empty or other text falls through and the field shows the
        // working value with three decimals.
        if (value >= 0.1 && value <= 1.5) {
            workingMm = value;
            return std::string(text);
        }
    }
    return compressionFixedText(workingMm, point);
}

std::string compressionText(double millimetres, char point)
{
    // Uses up to 15 significant digits, so 0.5 gives "0.5" rather than fixed decimals.
    return withDecimalPoint(QString::number(millimetres, 'g', 15).toStdString(), point);
}

std::string compressionFixedText(double millimetres, char point)
{
    return withDecimalPoint(formatFixed(millimetres, 3), point);
}

std::string compressionCaption(char point)
{
    // Both decimal values in the caption take the field's separator.
    return withDecimalPoint("Test Pin Compression (Enter value ranging from 0.1 and 1.5)", point);
}

} // namespace ktv
