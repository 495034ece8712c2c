/*
 * Converts the print settings held in globals to printoption.ini text and back.
 * printOptionFileText writes the header, the [Printing] section and the end key.
 * readPrintOptionText skips the header with a LineReader, finds each section line, and passes the
 * text after it to readSection, whose FieldStream cuts it into key and value fields.
 * PO_Read_Settings reads over a copy of the settings in force and applies the copy only when the
 * whole text reads. PO_Write_Settings writes the settings in force through writeFileAtomically.
 */
#include "reports/print_option_file.h"

#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/numbers.h"
#include "platform/compat/paths.h"
#include "platform/compat/safe_write.h"
#include "reports/print_settings.h"

#include <cerrno>
#include <cstdlib>
#include <optional>

namespace ktv
{

namespace
{
    constexpr std::string_view kCrLf = "\r\n";
    constexpr std::string_view kStars = "*******************************************************";
    constexpr std::string_view kTitle = "Print Utility Settings                     Version 1.10";
    constexpr std::string_view kSection = "[Printing]";
    constexpr std::string_view kEndKey = "-999999";

    void line(std::string& out, std::string_view text)
    {
        out += text;
        out += kCrLf;
    }

    void numberLine(std::string& out, std::string_view key, std::int16_t value)
    {
        line(out, std::string(key) + "," + formatPrintNumber(value));
    }

    // A text that the reader would not take back as it stands (a comma, a quote, a line end, or
    // blanks at either end) is written in double quotes, a quote inside it doubled; any other
    // text follows the comma as it is.
    std::string fieldText(const std::string& value)
    {
        // For example, Logo, "A" is written as "Logo, ""A""", and " x" as " x" in quotes; an empty
        // text stays empty.
        const bool plain = value.find_first_of(",\"\r\n") == std::string::npos
            && (value.empty() || (value.front() != ' ' && value.back() != ' '));
        if (plain)
            return value;
        std::string quoted = "\"";
        for (const char c : value) {
            quoted += c;
            if (c == '"')
                quoted += '"';
        }
        return quoted + '"';
    }

    void textLine(std::string& out, std::string_view key, const std::string& value)
    {
        line(out, std::string(key) + "," + fieldText(value));
    }

    // Fields of the section as a stream: a field ends at a comma or at a line end; blanks around
    // it are dropped, and a field in double quotes is taken without its quotes (two quotes inside
    // it stand for one). A line end right after a field belongs to that field.
    class FieldStream
    {
    public:
        explicit FieldStream(std::string_view text, std::size_t pos)
            : text_(text)
            , pos_(pos)
        {
        }
        std::optional<std::string> next()
        {
            // Returns nothing only when the text is used up; an empty line still yields one empty
            // field.
            if (pos_ >= text_.size())
                return std::nullopt;
            // Leading blanks are skipped before looking for a quote, so a quoted field with blanks
            // before it still reads as quoted.
            while (pos_ < text_.size() && text_[pos_] == ' ')
                ++pos_;
            std::string field;
            if (pos_ < text_.size() && text_[pos_] == '"') {
                ++pos_;
                for (;;) {
                    const auto close = text_.find('"', pos_);
                    const auto end = close == std::string_view::npos ? text_.size() : close;
                    field += text_.substr(pos_, end - pos_);
                    // A quote right after the closing one is a doubled quote, so "a""b" reads as
                    // a"b. Without a closing quote, the field runs to the end of the text.
                    pos_ = close == std::string_view::npos ? text_.size() : close + 1;
                    if (pos_ >= text_.size() || text_[pos_] != '"')
                        break;
                    field += '"';
                    ++pos_;
                }
                // Anything between the closing quote and the next delimiter is dropped.
                while (pos_ < text_.size() && !isDelimiter(text_[pos_]))
                    ++pos_;
            } else {
                const std::size_t start = pos_;
                while (pos_ < text_.size() && !isDelimiter(text_[pos_]))
                    ++pos_;
                field = std::string(trimBlanks(text_.substr(start, pos_ - start)));
            }
            skipDelimiter();
            return field;
        }
        std::size_t position() const { return pos_; }

    private:
        static bool isDelimiter(char c) { return c == ',' || c == '\r' || c == '\n'; }
        void skipDelimiter()
        {
            if (pos_ >= text_.size())
                return;
            // A comma, a CR, an LF or a CR LF each end exactly one field.
            if (text_[pos_] == ',') {
                ++pos_;
                return;
            }
            if (text_[pos_] == '\r')
                ++pos_;
            if (pos_ < text_.size() && text_[pos_] == '\n')
                ++pos_;
        }
        std::string_view text_;
        std::size_t pos_;
    };

    // A whole 16-bit number, rounded half to even; nothing for any other text.
    std::optional<std::int16_t> wholeNumber(const std::string& text)
    {
        if (text.empty())
            return std::nullopt;
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(text.c_str(), &end);
        // The whole field must parse. Hexadecimal, infinity and NaN forms are refused by their
        // letters, so "0x10" and "inf" give nothing, while "1e2" gives 100.
        if (end != text.c_str() + text.size() || errno == ERANGE
            || text.find_first_of("xXnNpP") != std::string::npos)
            return std::nullopt;
        try {
            // toInt16 throws OverflowError beyond 16 bits, so "40000" gives nothing; "12.5" gives
            // 12.
            return toInt16(v);
        } catch (const OverflowError&) {
            return std::nullopt;
        }
    }

    // Reads key, value pairs from `pos` up to the end key; false when the text ends first or a
    // number does not read.
    bool readSection(std::string_view text, std::size_t& pos, PrintOptionSettings& s)
    {
        FieldStream fields(text, pos);
        for (;;) {
            // Fields are paired in order, not by line. A line holding one field pairs it with the
            // first field of the next line.
            const std::optional<std::string> key = fields.next();
            const std::optional<std::string> value = fields.next();
            if (!key || !value)
                return false;
            // The end key's value is read and ignored; the writer writes 0 there.
            if (*key == kEndKey)
                break;
            std::int16_t* number = nullptr;
            // Unknown keys are skipped. Text keys take the value as it stands, and a key given
            // twice keeps its last value.
            if (*key == "Signatures Per Page")
                number = &s.signaturesPerPage;
            else if (*key == "Copies")
                number = &s.copies;
            else if (*key == "Types")
                number = &s.types;
            else if (*key == "Top Margin")
                number = &s.topMargin;
            else if (*key == "Bottom Margin")
                number = &s.bottomMargin;
            else if (*key == "Left Margin")
                number = &s.leftMargin;
            else if (*key == "Right Margin")
                number = &s.rightMargin;
            else if (*key == "Paper Size")
                s.paperSize = *value;
            else if (*key == "Orientation")
                s.orientation = *value;
            else if (*key == "Print Logo")
                s.logo = *value;
            if (number) {
                const std::optional<std::int16_t> n = wholeNumber(*value);
                // A bad number ends the read at once, and values already stored stay in s.
                if (!n)
                    return false;
                *number = *n;
            }
        }
        // pos moves past the end key's value only on success, so readPrintOptionText can go on
        // from there.
        pos = fields.position();
        return true;
    }

} // namespace

PrintOptionSettings currentPrintOptionSettings()
{
    // Copies each print global field by field; applyPrintOptionSettings copies them back the same
    // way.
    PrintOptionSettings s;
    s.signaturesPerPage = gPrintSignaturesPerPage;
    s.paperSize = gPrintPaperSize;
    s.orientation = gPrintOrientation;
    s.copies = gPrintCopies;
    s.types = gPrintTypes;
    s.topMargin = gPrintTopMargin;
    s.bottomMargin = gPrintBottomMargin;
    s.leftMargin = gPrintLeftMargin;
    s.rightMargin = gPrintRightMargin;
    s.logo = gPrintLogo;
    return s;
}

void applyPrintOptionSettings(const PrintOptionSettings& s)
{
    gPrintSignaturesPerPage = s.signaturesPerPage;
    gPrintPaperSize = s.paperSize;
    gPrintOrientation = s.orientation;
    gPrintCopies = s.copies;
    gPrintTypes = s.types;
    gPrintTopMargin = s.topMargin;
    gPrintBottomMargin = s.bottomMargin;
    gPrintLeftMargin = s.leftMargin;
    gPrintRightMargin = s.rightMargin;
    gPrintLogo = s.logo;
}

std::string printOptionFileText(const PrintOptionSettings& s)
{
    std::string out;
    line(out, kStars);
    line(out, kTitle);
    line(out, kStars);
    line(out, "");
    line(out, kSection);
    numberLine(out, "Signatures Per Page", s.signaturesPerPage);
    textLine(out, "Paper Size", s.paperSize);
    textLine(out, "Orientation", s.orientation);
    numberLine(out, "Copies", s.copies);
    numberLine(out, "Types", s.types);
    numberLine(out, "Top Margin", s.topMargin);
    numberLine(out, "Bottom Margin", s.bottomMargin);
    numberLine(out, "Left Margin", s.leftMargin);
    numberLine(out, "Right Margin", s.rightMargin);
    textLine(out, "Print Logo", s.logo);
    // The end key line is followed by an empty one, so the text ends with two CR LF.
    line(out, "-999999,0");
    line(out, "");
    return out;
}

bool readPrintOptionText(std::string_view text, PrintOptionSettings& s)
{
    LineReader lines(text);
    // The four header lines are skipped without checking their content.
    for (int i = 0; i < 4; ++i)
        if (!lines.next())
            return false;
    // The first section is required; any later one is read over it.
    bool found = false;
    for (;;) {
        std::optional<std::string_view> l;
        while ((l = lines.next()) && *l != kSection) { }
        // When the text ends with no further section, the result is true if at least one section
        // was read and false if none was.
        if (!l)
            return found;
        // The section starts right after its header line; pos indexes the current text.
        std::size_t pos = lines.position();
        if (!readSection(text, pos, s))
            return false;
        found = true;
        // Both lines cut at pos in the old text. Swapping them would cut the text twice.
        lines = LineReader(text.substr(pos));
        // The next search starts after the end key, and pos stays relative to the shortened text.
        text = text.substr(pos);
    }
}

std::filesystem::path printOptionPath()
{
    return paths::stationFolder() / kPrintOptionFile;
}

bool PO_Write_Settings(const std::filesystem::path& path)
{
    return writeFileAtomically(path, printOptionFileText(currentPrintOptionSettings()));
}

bool PO_Read_Settings(const std::filesystem::path& path)
{
    std::error_code ec;
    // A missing path or a directory returns false before reading.
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    const std::optional<std::string> text = readWholeFile(path.string());
    if (!text)
        return false;
    // Starting from the settings in force keeps any key the file leaves out. A copy half written
    // by a failed read is thrown away.
    PrintOptionSettings s = currentPrintOptionSettings();
    if (!readPrintOptionText(*text, s))
        return false;
    applyPrintOptionSettings(s);
    return true;
}

} // namespace ktv
