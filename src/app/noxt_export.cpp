/*
 * Handles the NOXT export: its settings file, the checks on what the operator entered, and the
 * text file that an outside program turns into the tester's file. NXE_DefaultFilename derives the
 * export name and then calls NXE_LoadSettings, which reads the section that noxtSettingsText
 * writes, so a save followed by a load gets the entries back. NXE_Export checks the entries, asks
 * before replacing, builds the text with noxtText, writes it atomically and only then starts
 * CreateQuibFile with the text path. Every step that fails shows a message and returns false.
 */
#include "app/noxt_export.h"

#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "platform/compat/safe_write.h"
#include "platform/outside_program.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace ktv
{

namespace
{
    namespace fs = std::filesystem;
    // Every line written here ends in CR LF whatever the platform, and NXE_LoadSettings strips the
    // CR back off.
    constexpr std::string_view kCrLf = "\r\n";

    void line(std::string& out, std::string_view text)
    {
        out += text;
        out += kCrLf;
    }

    // The whole text (blanks around it allowed) is one number.
    bool readsAsNumber(const std::string& text, double* value = nullptr)
    {
        const std::string t(trimBlanks(text));
        if (t.empty())
            return false;
        char* end = nullptr;
        errno = 0;
        // For example, " 12.5 " reads as 12.5, but "12abc" does not, because strtod must use up
        // the whole trimmed text. The x/n check also rejects hex, inf and nan texts, which strtod
        // would otherwise accept.
        const double v = std::strtod(t.c_str(), &end);
        if (end != t.c_str() + t.size() || errno == ERANGE
            || t.find_first_of("xXnN") != std::string::npos)
            return false;
        if (value)
            *value = v;
        return true;
    }

    // A number as a text box shows it: shortest form with a zero before the point.
    std::string plainNumber(double value)
    {
        std::string s = formatShortest(value, 15);
        // For example, ".5" becomes "0.5" and "-.5" becomes "-0.5".
        if (s.starts_with("."))
            s.insert(0, "0");
        else if (s.starts_with("-."))
            s.insert(1, "0");
        return s;
    }

    // A value written on its own: a blank or the minus sign before it, a blank after it, no zero
    // before the point.
    std::string numericForm(double value)
    {
        // Comparing equal to zero also catches -0.0, so it gets the leading blank of a
        // non-negative value.
        if (value == 0)
            value = 0; // no "-0"
        return (value >= 0 ? " " : "") + formatShortest(value, 15) + " ";
    }

    bool fileExists(const std::string& path)
    {
        std::error_code ec;
        // A dangling link still counts as existing, so the replace question is asked for it; an
        // error while reading the status counts as absent.
        return fs::exists(fs::symlink_status(path, ec));
    }

    bool isSet(double x, double y)
    {
        // A point at exactly (0, 0) counts as not set.
        return x != 0 || y != 0;
    }
} // namespace

fs::path noxtSettingsPath()
{
    return paths::stationFolder() / kNoxtSettingsFile;
}

NoxtEntries NXE_DefaultFilename(const std::string& jobPath, const fs::path& settingsFile)
{
    NoxtEntries entries;
    bool hadDot = false;
    const std::string base = paths::beforeFirstDotOfName(jobPath, &hadDot);
    // If the job path's name has a dot, the part before that dot gets ".cif"; otherwise the job
    // path is used unchanged.
    entries.exportFilename = hadDot ? base + ".cif" : jobPath;
    // NXE_LoadSettings never touches exportFilename, so the settings file cannot override the
    // derived name.
    NXE_LoadSettings(entries, settingsFile);
    return entries;
}

void NXE_LoadSettings(NoxtEntries& entries, const fs::path& settingsFile)
{
    std::error_code ec;
    // If the file is missing or is not a regular file, the entries keep their defaults.
    if (!fs::is_regular_file(settingsFile, ec))
        return;
    std::ifstream in(settingsFile, std::ios::binary);
    std::string text;
    // This skips the four header lines that noxtSettingsText writes (star line, title, star line,
    // blank line).
    for (int i = 0; i < 4 && std::getline(in, text); ++i) { }
    // The file is opened in binary mode, so the CR of each CR LF line has to be removed here.
    auto strip = [](std::string& s) {
        if (!s.empty() && s.back() == '\r')
            s.pop_back();
    };
    bool inSection = false;
    while (std::getline(in, text)) {
        strip(text);
        if (!inSection) {
            // Lines before the section header are ignored, and the header must match exactly.
            inSection = text == "[Vorlo NOXT]";
            continue;
        }
        const auto comma = text.find(',');
        const std::string key = text.substr(0, comma);
        // The "-999999" line that noxtSettingsText writes ends the section; anything after it is
        // never read.
        if (key == "-999999")
            break;
        // A line without a comma has the whole line as its key and an empty value.
        const std::string value
            = comma == std::string::npos ? std::string() : text.substr(comma + 1);
        double number = 0;
        // Numeric values are shown in a normal form and other values are trimmed; for example, "
        // .25" becomes "0.25".
        const std::string shown
            = readsAsNumber(value, &number) ? plainNumber(number) : std::string(trimBlanks(value));
        // "True" or any nonzero number sets a flag, so "1" gives true while "False" or text such
        // as "yes" gives false.
        const bool flag
            = trimBlanks(value) == "True" || (readsAsNumber(value, &number) && number != 0);
        // Unknown keys are ignored, and if a key appears twice the later line wins.
        if (key == "Alignment Point 1 Description")
            entries.point1Description = shown;
        else if (key == "Alignment Point 2 Description")
            entries.point2Description = shown;
        else if (key == "NOXT Model NOXT420")
            entries.noxt420 = flag;
        else if (key == "NOXT Model NOXT410")
            entries.noxt410 = flag;
        else if (key == "Units Imperial")
            entries.imperial = flag;
        else if (key == "Units Metric")
            entries.metric = flag;
        else if (key == "Coupon X Count")
            entries.xCount = shown;
        else if (key == "Coupon Y Count")
            entries.yCount = shown;
        else if (key == "Coupon X Offset")
            entries.xOffset = shown;
        else if (key == "Coupon Y Offset")
            entries.yOffset = shown;
    }
}

std::string noxtSettingsText(const NoxtEntries& e)
{
    auto b = [](bool v) { return v ? "True" : "False"; };
    std::string out;
    line(out, std::string(55, '*'));
    line(out, "KTV Vorlo NOXT Settings                    Version 1.00");
    line(out, std::string(55, '*'));
    line(out, "");
    line(out, "[Vorlo NOXT]");
    line(out, "Alignment Point 1 Description," + e.point1Description);
    line(out, "Alignment Point 2 Description," + e.point2Description);
    line(out, std::string("NOXT Model NOXT420,") + b(e.noxt420));
    line(out, std::string("NOXT Model NOXT410,") + b(e.noxt410));
    line(out, std::string("Units Imperial,") + b(e.imperial));
    line(out, std::string("Units Metric,") + b(e.metric));
    line(out, "Coupon X Count," + e.xCount);
    line(out, "Coupon Y Count," + e.yCount);
    line(out, "Coupon X Offset," + e.xOffset);
    line(out, "Coupon Y Offset," + e.yOffset);
    line(out, "-999999,0");
    line(out, "");
    return out;
}

bool NXE_SaveSettings(const NoxtEntries& entries, const fs::path& settingsFile)
{
    // The result is whatever writeFileAtomically returns.
    return writeFileAtomically(settingsFile, noxtSettingsText(entries));
}

std::string tidyNoxtCount(const std::string& text)
{
    // Text that reads as a number is kept as typed, so "3.7" stays "3.7"; anything else becomes
    // "0".
    return readsAsNumber(text) ? text : "0";
}

std::string tidyNoxtOffset(const std::string& text)
{
    double value = 0;
    // For example, "2.5" becomes "2.5000".
    return readsAsNumber(text, &value) ? formatFixed(value, 4) : "0.0000";
}

std::vector<std::string> noxtValidationMessages(const NoxtEntries& e)
{
    // Every failing check adds its message, so the operator sees all the problems at once rather
    // than only the first.
    std::vector<std::string> messages;
    if (trimBlanks(e.point1Description).empty())
        messages.emplace_back("Alignment Point 1 Description must be entered.");
    if (trimBlanks(e.point2Description).empty())
        messages.emplace_back("Alignment Point 2 Description must be entered.");
    const double xCount = Val(e.xCount);
    const double yCount = Val(e.yCount);
    if (xCount < 1 || xCount > 40)
        messages.emplace_back("Step and Repeat X Count range is 1 to 40.");
    if (yCount < 1 || yCount > 40)
        messages.emplace_back("Step and Repeat Y Count range is 1 to 40.");
    // An offset is required only when more than one coupon is stepped in that direction.
    if (xCount > 1 && Val(e.xOffset) == 0)
        messages.emplace_back("No Step and Repeat X Offset entered.");
    if (yCount > 1 && Val(e.yOffset) == 0)
        messages.emplace_back("No Step and Repeat Y Offset entered.");
    return messages;
}

bool NXE_Validate(const NoxtEntries& entries)
{
    const std::vector<std::string> messages = noxtValidationMessages(entries);
    for (const std::string& text : messages)
        showMessage(text, MsgButtons::OK, MsgIcon::Critical);
    return messages.empty();
}

std::string noxtTextPath(const std::string& exportFilename)
{
    return paths::beforeFirstDotOfName(exportFilename) + ".txt";
}

std::string noxtText(const NoxtEntries& e, const BoardModel& board, LayerCode displayLayer)
{
    // Board coordinate differences are scaled by this factor; for example, a difference of 1000
    // becomes 1.0000 in Imperial units or 25.4000 in Metric units.
    const double factor = e.imperial ? 0.001 : 0.0254;
    const std::string unit = e.imperial ? "Imperial" : "Metric";
    // NOXT410 wins when it is set; otherwise NOXT420 is written, even when neither flag is set.
    const std::string model = e.noxt410 ? "<NOXT410>" : "<NOXT420>";
    const std::int16_t xCount = toInt16(Val(e.xCount));
    const std::int16_t yCount = toInt16(Val(e.yCount));
    const double xOffset = Val(e.xOffset);
    const double yOffset = Val(e.yOffset);
    const AlignmentPoint& p1 = board.ProberAlignment[0];
    const AlignmentPoint& p2 = board.ProberAlignment[1];
    // For example, with p2.X - p1.X = 2000 in Imperial units, xCount 3 and xOffset 1.5, the result
    // is 2.0 + 2 × 1.5 = 5.0, which is written as "5.0000".
    const double fid2X = (p2.X - p1.X) * factor + (xCount - 1) * xOffset;
    const double fid2Y = (p2.Y - p1.Y) * factor + (yCount - 1) * yOffset;

    std::string out;
    line(out, "<Customer> Vorlo KTV730 NOXT Output");
    line(out, "<Board Type> " + e.exportFilename);
    line(out, "<Dimension Units> " + unit);
    line(out, model);
    line(out, "<Fiducial 1 Prompt> " + e.point1Description);
    line(out, "<Fiducial 2 X> " + formatFixed(fid2X, 4));
    line(out, "<Fiducial 2 Y> " + formatFixed(fid2Y, 4));
    line(out, "<Fiducial 2 Prompt> " + e.point2Description);
    line(out, "<Coupon X Count> " + formatPrintNumber(xCount));
    line(out, "<Coupon Y Count> " + formatPrintNumber(yCount));
    line(out, "<Coupon X Offset> " + numericForm(xOffset));
    // The Y offset is written negated, while fid2Y adds yOffset as it is.
    line(out, "<Coupon Y Offset> " + numericForm(-yOffset));
    const GrowableTable<TestPointRecord>& points = board.TestPointTable;
    // Only points on the display layer are written, but the numbering uses the table index, so
    // skipped points leave gaps in the "Impedance Test" numbers.
    for (std::int32_t i = 0; i < points.count(); ++i) {
        const TestPointRecord& tp = points[static_cast<std::size_t>(i)];
        if (tp.Access != displayLayer)
            continue;
        line(out,
            "<Description> Impedance Test " + std::to_string(i + 1) + " - " + tp.NetName.str());
        // These offsets are measured from fiducial 1 and scaled by the unit factor, without the
        // coupon offsets.
        line(out, "<X Offset From Fiducial 1 X> " + numericForm((tp.X - p1.X) * factor));
        line(out, "<Y Offset From Fiducial 1 Y> " + numericForm((tp.Y - p1.Y) * factor));
        line(out, "<Commit Test>");
    }
    return out;
}

bool NXE_Export(const NoxtEntries& entries, const BoardModel& board, LayerCode displayLayer)
{
    // If validation fails, nothing is written and nothing is started.
    if (!NXE_Validate(entries))
        return false;
    // Any answer other than Yes cancels the export.
    if (fileExists(entries.exportFilename)
        && showMessage(entries.exportFilename + " already exists.  Do you want to replace it?",
               MsgButtons::YesNo, MsgIcon::Exclamation, {}, 2)
            != MsgResult::Yes)
        return false;

    // The text goes to a ".txt" file named from the export name, and this path is what the outside
    // program receives.
    const std::string textPath = noxtTextPath(entries.exportFilename);
    if (const std::optional<std::string> refusal = paths::outputFileRefusal(textPath)) {
        // The refusal reason goes on the line after the standard message, separated by a CR.
        showMessage(std::string(kMsgNoxtNotSaved) + "\r" + *refusal);
        return false;
    }
    std::string text;
    // Building the text can throw; the exception is reported as an unsaved export.
    try {
        text = noxtText(entries, board, displayLayer);
    } catch (const std::exception&) {
        showMessage(kMsgNoxtNotSaved);
        return false;
    }
    if (!writeFileAtomically(textPath, text)) {
        showMessage(kMsgNoxtNotSaved);
        return false;
    }
    // The NOXT system's own program, in the program folder, makes the tester's file; it runs on
    // its own and the export reads nothing back from it.
    if (!outsidePrograms().start(createQuibFilePath().string(), { textPath })) {
        showMessage(kMsgNoxtNotSaved);
        return false;
    }
    return true;
}

std::filesystem::path createQuibFilePath()
{
    return paths::programFolder() / "CreateQuibFile";
}

// The export needs both prober alignment points, and each must be away from (0, 0).
bool noxtAlignmentPointsSet(const BoardModel& board)
{
    const AlignmentPoint& p1 = board.ProberAlignment[0];
    const AlignmentPoint& p2 = board.ProberAlignment[1];
    return isSet(p1.X, p1.Y) && isSet(p2.X, p2.Y);
}

} // namespace ktv
