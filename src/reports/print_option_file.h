// printoption.ini, the print settings of the signature printout in the station folder: a header
// of three lines and an empty one, then a [Printing] section of key, value lines ended by
// "-999999,0"; every line ends with CR LF. A text value that holds a comma, a double quote or a
// line end, or starts or ends with a blank, is written in double quotes (a quote in it doubled), so
// that it reads back as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ktv
{

inline constexpr const char* kPrintOptionFile = "printoption.ini";

// The values the file keeps.
struct PrintOptionSettings {
    std::int16_t signaturesPerPage = 10;
    std::string paperSize = "A4";
    std::string orientation = "Portrait";
    std::int16_t copies = 1;
    std::int16_t types = 0;
    std::int16_t topMargin = 10;
    std::int16_t bottomMargin = 10;
    std::int16_t leftMargin = 10;
    std::int16_t rightMargin = 10;
    std::string logo;
    friend bool operator==(const PrintOptionSettings&, const PrintOptionSettings&) = default;
};

// The print settings in force, and putting values in force.
PrintOptionSettings currentPrintOptionSettings();
void applyPrintOptionSettings(const PrintOptionSettings& settings);

std::string printOptionFileText(const PrintOptionSettings& settings);
// Reads the file's text over `settings`. False when the text is not a whole settings file (fewer
// than four lines, no [Printing] section, no end key, a number that is no 16-bit number); then
// `settings` may hold part of what was read, so callers read into a copy.
bool readPrintOptionText(std::string_view text, PrintOptionSettings& settings);

// The station's printoption.ini.
std::filesystem::path printOptionPath();

// Writes the print settings in force; false (and nothing said) when the file could not be written.
bool PO_Write_Settings(const std::filesystem::path& path = printOptionPath());
// Puts the file's settings in force; false, with the settings in force unchanged, when the file is
// missing or is not a whole settings file.
bool PO_Read_Settings(const std::filesystem::path& path = printOptionPath());

} // namespace ktv
