/*
 * Reads and writes ktv.ini through one table: kSections lists the sections in file order, each
 * with its keys and the GlobalSettings member each key fills. settingsFileText() writes four
 * header lines, then for each section its section line, one key,value line per key, a -999999,0
 * closing line and a blank line. readSettingsText() skips the four header lines and walks the same
 * tables back. CFG_LoadGlobalSettings() and CFG_SaveGlobalSettings() tie gGlobalSettings to the
 * file in the station folder, and the apply functions put in values that the file may not carry.
 */
#include "database/settings.h"

#include "platform/compat/line_reader.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "platform/compat/safe_write.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <system_error>
#include <variant>

namespace ktv
{

namespace
{

    using S = GlobalSettings;

    // How a key's value is stored. Scaled reals are written as the value times 100000.
    struct Scaled {
        // Example: 43.0 is written as 4300000, and 4300000 reads back as 43.0.
        double S::*member;
    };
    using Field = std::variant<std::int16_t S::*, std::int32_t S::*, Scaled, std::string S::*>;

    // Only 32-bit settings use a rule other than Plain; storeValue() ignores the rule for every
    // other kind of member.
    enum class ReadRule {
        Plain,
        AsInt16, // read as a 16-bit number into a 32-bit setting
        Absolute, // stored as its absolute value
    };

    // A key given without a rule is Plain.
    struct KeyDef {
        std::string_view key;
        Field field;
        ReadRule rule = ReadRule::Plain;
    };

    // `line` is the section line exactly as the file holds it, brackets included.
    struct SectionDef {
        std::string_view line;
        std::span<const KeyDef> keys;
    };

    constexpr double kScale = 100000.0;

    // A key from the file is matched byte for byte, after the blanks and tabs around it are
    // trimmed, so the spelling here is the spelling the file must hold.
    const KeyDef kVideo[] = {
        { "Video Control Enabled", &S::VideoControlEnabled },
        { "Back Camera Index", &S::BackCameraIndex },
        { "Front Camera Index", &S::FrontCameraIndex },
        { "Offset OpenCV x", &S::OffsetOpenCVX },
        { "Offset OpenCV y", &S::OffsetOpenCVY, ReadRule::Absolute },
        { "Wait Before Take Image", &S::WaitBeforeTakeImage },
        { "Max Distance X", &S::MaxDistanceX, ReadRule::AsInt16 },
        { "Max Distance Y", &S::MaxDistanceY, ReadRule::AsInt16 },
        { "Pah To Auto Align Images", &S::PathToAutoAlignImages },
        { "Image Width", &S::ImageWidth },
        { "Image Height", &S::ImageHeight },
        { "Crosshair Length", &S::CrosshairLength },
    };
    const KeyDef kProber[] = {
        { "Table Min X", &S::TableMinX },
        { "Table Min Y", &S::TableMinY },
        { "Table Max X", &S::TableMaxX },
        { "Table Max Y", &S::TableMaxY },
        { "Calibration X", Scaled { &S::CalibrationX } },
        { "Calibration Y", Scaled { &S::CalibrationY } },
        { "Steps Per Inch", &S::StepsPerInch },
        { "Auto Home Mode", &S::AutoHomeMode },
        { "Align Before Test All", &S::AlignBeforeTestAll },
        { "Z Compression", &S::ZCompression },
        { "Learn Z Height", &S::LearnZHeight },
        { "Clear Result After Printing", &S::ClearResultAfterPrinting },
        { "RF Head Mounted", &S::RfHeadMounted },
        { "Adjustment X", Scaled { &S::AdjustmentX } },
        { "Adjustment Y", Scaled { &S::AdjustmentY } },
        { "Position Adjustment Cylinder X", Scaled { &S::PositionAdjustmentCylinderX } },
        { "Position Adjustment Cylinder Y", Scaled { &S::PositionAdjustmentCylinderY } },
        { "Barcode Reader Mounted", &S::BarcodeReaderMounted },
        { "Status Lights Mounted", &S::StatusLightsMounted },
        { "Service Code", &S::ServiceCode },
    };
    const KeyDef kHmx[] = {
        { "Com Port", &S::ComPort },
        { "Idle Mode", &S::IdleMode },
    };
    const KeyDef kSignatures[] = {
        { "Signature Background Colour", &S::SignatureBackgroundColour },
        { "Signature Axis Colour", &S::SignatureAxisColour },
        { "Signature Learnt Colour", &S::SignatureLearntColour },
        { "Signature Current Colour", &S::SignatureCurrentColour },
    };
    const KeyDef kTesting[] = {
        { "Signature1 Range", &S::Signature1Range },
        { "Signature1 Freq", &S::Signature1Freq },
        { "Signature2 Range", &S::Signature2Range },
        { "Signature2 Freq", &S::Signature2Freq },
        { "Signature3 Range", &S::Signature3Range },
        { "Signature3 Freq", &S::Signature3Freq },
        { "Signature4 Range", &S::Signature4Range },
        { "Signature4 Freq", &S::Signature4Freq },
        { "Signature5 Range", &S::Signature5Range },
        { "Signature5 Freq", &S::Signature5Freq },
        { "Asa Tolerance", &S::AsaTolerance },
        { "Asa Precharge", &S::AsaPrecharge },
        { "Switchable Commons", &S::SwitchableCommons },
        { "Bus Test Status", &S::BusTestStatus },
        { "Bus Test Tolerance", &S::BusTestTolerance },
        { "Retest on fail", &S::RetestOnFail },
    };
    const KeyDef kFaultEntry[] = {
        { "FE Selection", &S::FESelection },
    };
    const KeyDef kPrompts[] = {
        { "Show Board Notes On File Open", &S::ShowBoardNotesOnFileOpen },
        { "Confirm Before Deletion Of Data", &S::ConfirmBeforeDeletionOfData },
        { "Confirm Before Saving Duplicate Vendor", &S::ConfirmBeforeSavingDuplicateVendor },
        { "Confirm Before Saving Open Circuits", &S::ConfirmBeforeSavingOpenCircuits },
        { "Display Summary After Test", &S::DisplaySummaryAfterTest },
    };
    const KeyDef kPrintReport[] = {
        { "Company Name", &S::CompanyName },
        { "Operator Name", &S::OperatorName },
        { "Batch Number", &S::BatchNumber },
        { "Comment", &S::Comment },
        { "Path To Reports", &S::PathToReports },
        { "Print Special Report", &S::PrintSpecialReport },
    };
    const KeyDef kSoftware[] = {
        { "Software Name", &S::SoftwareName },
    };

    // This order is the order of the written file; the reader accepts the sections in any order,
    // and a repeated section is read again.
    const std::array<SectionDef, 9> kSections = { {
        { "[Video]", kVideo },
        { "[Prober]", kProber },
        { "[HMX]", kHmx },
        { "[Signatures]", kSignatures },
        { "[Testing]", kTesting },
        { "[Fault Entry]", kFaultEntry },
        { "[Prompts]", kPrompts },
        { "[Print Report]", kPrintReport },
        { "[Software]", kSoftware },
    } };

    // The writer's four header lines are these three and a blank one; the reader skips any four
    // lines without looking at them.
    constexpr std::string_view kStars = "*******************************************************";
    constexpr std::string_view kTitle = "KTV Global Settings                        Version 2.00";
    // A key line with this key closes a section; its value is not read.
    constexpr std::string_view kSectionEnd = "-999999";
    constexpr std::string_view kCrLf = "\r\n";

    // Function-local, so the handler exists before any caller sets it; it stays empty until
    // setSettingsMissingHandler() is called.
    std::function<void()>& missingHandler()
    {
        static std::function<void()> handler;
        return handler;
    }

    // A text of only blanks and tabs gives an empty view. Example: "  Com Port\t" becomes "Com
    // Port".
    std::string_view trimBlanksAndTabs(std::string_view s)
    {
        const auto first = s.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            return {};
        return s.substr(first, s.find_last_not_of(" \t") - first + 1);
    }

    // A numeric value as the file holds it: blanks around a decimal number; an empty value is 0.
    // Anything else does not convert.
    std::optional<double> parseNumber(std::string_view value)
    {
        value = trimBlanksAndTabs(value);
        if (value.empty())
            return 0.0;
        // std::from_chars takes no leading plus sign, so it is dropped here; "+12" reads as 12.
        if (value.front() == '+')
            value.remove_prefix(1);
        double number = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        // The whole text must be the number, so "12x" fails. from_chars also reads inf and nan,
        // which are refused here.
        if (ec != std::errc {} || end != value.data() + value.size() || !std::isfinite(number))
            return std::nullopt;
        return number;
    }

    // Stores one value; false when it does not convert or does not fit.
    bool storeValue(const KeyDef& def, std::string_view value, S& s)
    {
        // A text is stored as it stands after the first comma, blanks included, and never fails.
        if (const auto* text = std::get_if<std::string S::*>(&def.field)) {
            s.*(*text) = std::string(value);
            return true;
        }
        const std::optional<double> number = parseNumber(value);
        if (!number)
            return false;
        // An OverflowError from either conversion makes the value fail instead of being cut down.
        try {
            if (const auto* i16 = std::get_if<std::int16_t S::*>(&def.field)) {
                s.*(*i16) = toInt16(*number);
            } else if (const auto* i32 = std::get_if<std::int32_t S::*>(&def.field)) {
                // AsInt16 passes the value through toInt16 first, so a value that toInt16 refuses
                // fails the read even though the member is 32-bit.
                std::int32_t v
                    = def.rule == ReadRule::AsInt16 ? toInt16(*number) : toInt32(*number);
                // The sign is taken off after the conversion; for example -6800 is stored as 6800.
                if (def.rule == ReadRule::Absolute)
                    v = toInt32(std::fabs(static_cast<double>(v)));
                s.*(*i32) = v;
            } else {
                s.*(std::get<Scaled>(def.field).member) = *number / kScale;
            }
        } catch (const OverflowError&) {
            return false;
        }
        return true;
    }

    std::string formatValue(const Field& field, const S& s)
    {
        if (const auto* i16 = std::get_if<std::int16_t S::*>(&field))
            return formatPrintNumber(s.*(*i16));
        if (const auto* i32 = std::get_if<std::int32_t S::*>(&field))
            return formatPrintNumber(s.*(*i32));
        if (const auto* text = std::get_if<std::string S::*>(&field))
            return s.*(*text);
        // Zero is written as an empty value, which parseNumber() reads back as 0.
        const std::string digits = formatFixed(s.*(std::get<Scaled>(field).member) * kScale, 0);
        return digits == "0" ? std::string() : digits;
    }

    // A linear search by exact match; null for a key the section does not list, which the reader
    // then skips.
    const KeyDef* findKey(const SectionDef& section, std::string_view key)
    {
        for (const KeyDef& def : section.keys) {
            if (def.key == key)
                return &def;
        }
        return nullptr;
    }

    const SectionDef* findSection(std::string_view line)
    {
        for (const SectionDef& section : kSections) {
            if (section.line == line)
                return &section;
        }
        return nullptr;
    }

} // namespace

void applyVideoStartValues(S& s)
{
    // Only these eight [Video] keys get a start value; the other [Video] members keep whatever the
    // object held.
    s.CrosshairLength = 350;
    s.OffsetOpenCVX = 6800;
    s.OffsetOpenCVY = 6800;
    s.MaxDistanceX = 300;
    s.MaxDistanceY = 300;
    s.WaitBeforeTakeImage = 200;
    s.ImageWidth = 350;
    s.ImageHeight = 350;
}

void applyProberSectionStartValues(S& s)
{
    // Runs at each [Prober] section line, so a key missing from that section gets these values
    // instead of the ones from an earlier read.
    s.PositionAdjustmentCylinderX = 43.0;
    s.PositionAdjustmentCylinderY = 33.0;
    s.StatusLightsMounted = 0;
    s.ServiceCode = "QPL418";
}

void applyTestingStartValues(S& s)
{
    s.Signature1Range = 1;
    s.Signature1Freq = 2;
    s.Signature2Range = 2;
    s.Signature2Freq = 2;
    s.Signature3Range = 4;
    s.Signature3Freq = 2;
    s.Signature4Range = 0;
    s.Signature4Freq = 0;
    s.Signature5Range = 0;
    s.Signature5Freq = 0;
    s.AsaTolerance = 5;
    s.AsaPrecharge = 0;
    s.SwitchableCommons = 15;
    s.BusTestStatus = 0;
    s.BusTestTolerance = 25;
}

// Leaves ZCompression, the adjustments, ServiceCode, StatusLightsMounted, PathToReports and
// SoftwareName as they are.
void applyFactoryValues(S& s)
{
    s.VideoControlEnabled = 1;
    s.BackCameraIndex = 0;
    s.FrontCameraIndex = 1;
    s.OffsetOpenCVX = 6900;
    s.OffsetOpenCVY = 6900;
    s.WaitBeforeTakeImage = 200;
    s.MaxDistanceX = 300;
    s.MaxDistanceY = 300;
    s.PathToAutoAlignImages.clear();
    s.ImageWidth = 350;
    s.ImageHeight = 350;
    s.CrosshairLength = 350;
    s.TableMinX = 0;
    s.TableMinY = 0;
    s.TableMaxX = 17250;
    s.TableMaxY = 11500;
    s.CalibrationX = 0;
    s.CalibrationY = 1060;
    s.StepsPerInch = 1600;
    s.AutoHomeMode = 0;
    s.AlignBeforeTestAll = 0;
    s.LearnZHeight = 0;
    s.RfHeadMounted = 0;
    s.BarcodeReaderMounted = 0;
    s.ClearResultAfterPrinting = 0;
    s.ComPort = 1;
    // IdleMode is set only when it is 0; a nonzero mode stays.
    if (s.IdleMode == 0)
        s.IdleMode = 2;
    s.SignatureBackgroundColour = 8421504;
    s.SignatureAxisColour = 0;
    s.SignatureLearntColour = 65280;
    s.SignatureCurrentColour = 255;
    // The [Testing] values come from the same function that the board reset uses.
    applyTestingStartValues(s);
    s.RetestOnFail = 0;
    s.FESelection = 1;
    s.ShowBoardNotesOnFileOpen = 0;
    s.ConfirmBeforeDeletionOfData = 0;
    s.ConfirmBeforeSavingDuplicateVendor = 0;
    s.ConfirmBeforeSavingOpenCircuits = 0;
    s.DisplaySummaryAfterTest = 0;
    s.CompanyName.clear();
    s.OperatorName.clear();
    s.BatchNumber.clear();
    s.Comment.clear();
    s.PrintSpecialReport = 0;
}

std::string settingsFileText(const S& s)
{
    std::string out;
    // Each call appends a, b and a CR LF, so every line, the last one included, ends in CR LF.
    auto line = [&out](std::string_view a, std::string_view b = {}) {
        out.append(a).append(b).append(kCrLf);
    };
    line(kStars);
    line(kTitle);
    line(kStars);
    line("");
    for (const SectionDef& section : kSections) {
        line(section.line);
        for (const KeyDef& def : section.keys)
            line(std::string(def.key) + ",", formatValue(def.field, s));
        line(kSectionEnd, ",0");
        line("");
    }
    return out;
}

bool readSettingsText(std::string_view text, S& s)
{
    LineReader reader(text);
    // The four header lines are skipped whatever they hold; a text shorter than that reads as
    // having no sections and returns true.
    for (int header = 0; header < 4; ++header)
        reader.next();
    while (const auto sectionLine = reader.next()) {
        const SectionDef* section = findSection(*sectionLine);
        // A line that is not a known section line is skipped, so the lines of an unknown section
        // are skipped one by one as well.
        if (!section)
            continue;
        // The start values go in before the keys, so a key absent from the section keeps its start
        // value.
        if (section->line == "[Prober]")
            applyProberSectionStartValues(s);
        for (;;) {
            const auto line = reader.next();
            // A section that runs to the end of the text without a -999999 line fails; whatever
            // was stored until then stays.
            if (!line)
                return false;
            // A key line is the key, the first comma and the value, so a text value may hold
            // commas of its own.
            const auto comma = line->find(',');
            const std::string_view key = trimBlanksAndTabs(line->substr(0, comma));
            const std::string_view value
                = comma == std::string_view::npos ? std::string_view {} : line->substr(comma + 1);
            if (key == kSectionEnd)
                break;
            // An unknown key is skipped; a known key whose value fails ends the whole read with
            // false.
            if (const KeyDef* def = findKey(*section, key); def && !storeValue(*def, value, s))
                return false;
        }
    }
    return true;
}

std::filesystem::path settingsFilePath()
{
    return paths::stationFolder() / "ktv.ini";
}

void setSettingsMissingHandler(std::function<void()> handler)
{
    missingHandler() = std::move(handler);
}

void CFG_LoadGlobalSettings()
{
    // The [Video] start values go in first, so any [Video] key that is absent from the file keeps
    // its start value.
    applyVideoStartValues(gGlobalSettings);
    const std::filesystem::path path = settingsFilePath();
    std::error_code ec;
    std::optional<std::string> text;
    // The error_code form keeps a missing or unreachable path from throwing; both cases count as a
    // missing file.
    if (std::filesystem::is_regular_file(path, ec))
        text = readWholeFile(path.string());
    // A failed read leaves in gGlobalSettings whatever was stored before the fault.
    if (text && readSettingsText(*text, gGlobalSettings)) {
        gCfgLoaded = -1;
        return;
    }
    gCfgLoaded = 0;
    // An unset handler is an empty function, so in that case nothing is called.
    if (missingHandler())
        missingHandler()();
}

bool CFG_SaveGlobalSettings()
{
    const std::filesystem::path path = settingsFilePath();
    std::string error;
    // The file is written whole from gGlobalSettings; on failure the old file stays as it was, and
    // the operator sees the error text.
    if (!writeFileAtomically(path, settingsFileText(gGlobalSettings), &error)) {
        showMessage("The settings could not be saved; " + path.string()
                + " keeps its previous content.\n" + error,
            MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    // gCfgLoaded becomes -1 after a good write, even when the earlier read had failed.
    gCfgLoaded = -1;
    return true;
}

} // namespace ktv
