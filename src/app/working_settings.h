// The settings dialog without its widgets: the working copy it edits, how the copy is filled from
// and stored into the settings, the default set of a first start, and the rules its fields apply
// while the operator types.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ktv
{

// Millimetres of test-pin compression per count of the Z compression setting.
inline constexpr double kCompressionMmPerCount = 0.0158;

inline constexpr const char* kMsgComPortChanged
    = "Changing Com Port will require you to Restart the KTV Software.";

using SampleCurve = std::array<std::uint8_t, 101>;

// One field per setting the dialog edits, in the settings' own units except the compression
// (millimetres). The whole-number fields that the settings keep in 32 bits stay 32-bit here, so a
// value beyond the 16-bit range opens unchanged; the field rules keep every edit within 9999.
struct WorkingSettings {
    std::int32_t BackCameraIndex = 0;
    std::int32_t FrontCameraIndex = 0;
    std::int32_t OffsetOpenCVX = 0;
    std::int32_t OffsetOpenCVY = 0;
    std::int32_t WaitBeforeTakeImage = 0;
    std::int32_t CrosshairLength = 0;
    std::int32_t MaxDistanceX = 0;
    std::int32_t MaxDistanceY = 0;
    std::string PathToAutoAlignImages;
    std::int32_t ImageWidth = 0;
    std::int32_t ImageHeight = 0;
    std::int32_t TableMinX = 0;
    std::int32_t TableMinY = 0;
    std::int32_t TableMaxX = 0;
    std::int32_t TableMaxY = 0;
    double CalibrationX = 0;
    double CalibrationY = 0;
    double StepsPerInch = 0;
    std::int16_t ComPort = 0;
    std::int16_t AutoHomeMode = 0;
    std::int16_t AlignBeforeTestAll = 0;
    std::int16_t LearnZHeight = 0;
    std::int16_t RfHeadMounted = 0;
    std::int16_t BarcodeReaderMounted = 0;
    std::int16_t SlowMotionMode = 0;
    double ZCompression = 0; // millimetres
    std::int16_t ClearResultAfterPrinting = 0;
    std::int16_t IdleMode = 0;
    std::array<SampleCurve, 4> SampleCurves {};
    std::int32_t SignatureBackgroundColour = 0;
    std::int32_t SignatureAxisColour = 0;
    std::int32_t SignatureLearntColour = 0;
    std::int32_t SignatureCurrentColour = 0;
    std::array<std::int16_t, 5> SignatureRange {};
    std::array<std::int16_t, 5> SignatureFreq {};
    std::int16_t AsaTolerance = 0;
    std::int16_t AsaPrecharge = 0;
    std::int16_t SwitchableCommons = 0;
    std::int16_t BusTestStatus = 0;
    std::int16_t BusTestTolerance = 0;
    std::int32_t RetestOnFail = 0;
    std::int16_t FESelection = 0;
    std::int16_t ShowBoardNotesOnFileOpen = 0;
    std::int16_t ConfirmBeforeDeletionOfData = 0;
    std::int16_t ConfirmBeforeSavingDuplicateVendor = 0;
    std::int16_t ConfirmBeforeSavingOpenCircuits = 0;
    std::int16_t DisplaySummaryAfterTest = 0;
    std::string CompanyName;
    std::string OperatorName;
    std::string BatchNumber;
    std::string Comment;
    std::string PathToReports;
    std::int32_t PrintSpecialReport = 0;
    // 0 after a digit, Backspace or blank typed into a whole-number field, -1 after any other key.
    std::int16_t RejectedKey = 0;

    friend bool operator==(const WorkingSettings&, const WorkingSettings&) = default;
};

// Fixed start values; the five prompts keep what the previous opening of the dialog loaded (0
// before the first opening).
void ResetWorkingSettings(WorkingSettings& w);
// Puts the default set of a first start into the settings (not into the working copy); the retest
// count, the prompts, the report texts and "Print Special Report" come from `w`.
void SetDefaultSettings(const WorkingSettings& w);
// Copies the settings into the working copy.
void LoadWorkingSettings(WorkingSettings& w);
// Copies the working copy back into the settings ("Video Control Enabled" becomes 1).
void StoreWorkingSettings(const WorkingSettings& w);

// The compression as the dialog shows it and back.
double compressionMillimetres(std::int16_t counts);
std::int16_t compressionCounts(double millimetres); // halves to even

// The two sample curves of the colour preview, as blank-separated numbers.
extern const std::string_view kSampleCurveA;
extern const std::string_view kSampleCurveB;
// Splits blank-separated numbers into a curve, from element 0; the rest stays 0.
SampleCurve splitSampleCurve(std::string_view text);
// Curves 1 and 3 take list A, curves 2 and 4 list B.
std::array<SampleCurve, 4> sampleCurves();

// The "Default" colours (red in the low byte): grey, black, green, red.
inline constexpr std::array<std::int32_t, 4> kDefaultSignatureColours
    = { 0x808080, 0x000000, 0x00FF00, 0x0000FF };

// The colour preview in its frame (0, -128) to (256, 128): the two axis lines, then the learnt
// curve (x = B, y = B - A) and the current curve moved 5 right and 5 down.
struct PreviewLine {
    double x1, y1, x2, y2;
};
std::array<PreviewLine, 2> previewAxes();
std::vector<std::pair<double, double>> previewCurve(
    const SampleCurve& a, const SampleCurve& b, double shift);

// ---------------------------------------------------------------------------- field rules

// The key code of a typed character: Backspace 8, Enter 13, else the character.
// The rejected-key flag after a keystroke in a whole-number field.
std::int16_t rejectedKeyAfter(int keyCode);

// The text a whole-number field shows after its text changed to `text` (`width` 4 or 3
// characters); `working` takes the number when the text is accepted.
std::string wholeNumberFieldChange(
    std::string_view text, int width, std::int16_t rejectedKey, std::int32_t& working);

// The text a bounded number field (0 to `limit`) shows after its text changed; `working` takes
// the leading number, rounded, when it is within the bounds.
std::string boundedFieldChange(std::string_view text, int limit, std::int16_t& working);

// The test-pin compression field works in the interface's number form: `point` is the
// interface's decimal separator (interfaceDecimalPoint); ktv.ini keeps the setting as counts.
// Whether the compression field lets a typed key through: digits, Backspace, Enter and one
// decimal separator.
bool compressionKeyAccepted(int keyCode, std::string_view text, char point);
// The text the compression field shows after its text changed; `workingMm` takes a value of 0.1
// to 1.5 mm.
std::string compressionFieldChange(std::string_view text, double& workingMm, char point);
// The compression as the field shows it when the dialog opens ("1.422").
std::string compressionText(double millimetres, char point);
// The compression with three decimals ("0.150"), shown after a rejected entry.
std::string compressionFixedText(double millimetres, char point);
// The field's caption, its bounds written with `point`.
std::string compressionCaption(char point);

} // namespace ktv
