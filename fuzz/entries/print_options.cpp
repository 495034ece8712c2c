// printoption.ini: what reads as a whole settings file is written out again and reads back the
// same.
#include "fuzz/fuzz_targets.h"
#include "reports/print_option_file.h"

namespace ktv::fuzz
{

void printOptions(Bytes input)
{
    PrintOptionSettings settings;
    if (!readPrintOptionText(asText(input), settings))
        return;
    // A value with a comma or a line end cannot be kept in the file; the rest must survive.
    for (const std::string* text : { &settings.paperSize, &settings.orientation, &settings.logo })
        if (text->find_first_of(",\r\n\"") != std::string::npos || text->starts_with(" ")
            || text->ends_with(" "))
            return;
    PrintOptionSettings again;
    require(readPrintOptionText(printOptionFileText(settings), again),
        "written print settings do not read back");
    require(again == settings, "written print settings read back different");
}

} // namespace ktv::fuzz
