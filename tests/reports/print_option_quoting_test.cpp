// printoption.ini keeps text values that hold commas, quotes and blanks: they are written quoted
// and read back as they were, and a plain value is still written as it stands.
#include "platform/compat/line_reader.h"
#include "reports/print_option_file.h"
#include "reports/print_settings.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace ktv::test
{
namespace
{

    // A logo text and the Print Logo line it must be written as.
    struct QuotingCase {
        std::string logo;
        std::string line; // the "Print Logo" line as written
    };

    // Texts with a comma, a quote, or a blank at either end are quoted, with inner quotes doubled.
    // A blank only in the middle, a plain text, or an empty one is written bare. '-999999,0' is
    // quoted so it cannot be read as the end line.
    const QuotingCase kQuotingCases[] = {
        { "/opt/logos/vorlo.bmp", "Print Logo,/opt/logos/vorlo.bmp" },
        { "", "Print Logo," },
        { "/home/op/logos/vorlo,v2.png", "Print Logo,\"/home/op/logos/vorlo,v2.png\"" },
        { "/logos/\"best\".png", "Print Logo,\"/logos/\"\"best\"\".png\"" },
        { " /logos/lead and trail.png ", "Print Logo,\" /logos/lead and trail.png \"" },
        { "/logos/in between.png", "Print Logo,/logos/in between.png" },
        { "a,\"b\", c", "Print Logo,\"a,\"\"b\"\", c\"" },
        { "\"", "Print Logo,\"\"\"\"" },
        { ",", "Print Logo,\",\"" },
        { "-999999,0", "Print Logo,\"-999999,0\"" },
    };

    TEST(PrintOptionQuoting, TextsWithCommasQuotesAndBlanksSurviveAWriteAndARead)
    {
        for (const QuotingCase& c : kQuotingCases) {
            PrintOptionSettings written;
            written.signaturesPerPage = 30;
            written.orientation = "Landscape";
            written.logo = c.logo;
            written.rightMargin = 17;
            const std::string text = printOptionFileText(written);
            // The logo line must come directly before the -999999,0 end line.
            EXPECT_NE(text.find("\r\n" + c.line + "\r\n-999999,0\r\n"), std::string::npos)
                << c.logo << "\n"
                << text;
            PrintOptionSettings read;
            ASSERT_TRUE(readPrintOptionText(text, read)) << c.logo << "\n" << text;
            // Reading the text back gives every setting, not only the logo.
            EXPECT_EQ(read, written) << c.logo;
        }
    }

    TEST(PrintOptionQuoting, ALogoWithACommaKeepsEveryPrintSettingThroughTheStationFile)
    {
        TempFolder folder;
        const auto path = folder.path() / kPrintOptionFile;
        PrintOptionSettings chosen;
        chosen.signaturesPerPage = 40;
        chosen.paperSize = "Letter";
        chosen.copies = 3;
        chosen.types = 2;
        chosen.topMargin = 22;
        chosen.logo = "/home/op/logos/vorlo,v2.png";
        applyPrintOptionSettings(chosen);
        ASSERT_TRUE(PO_Write_Settings(path));
        // Defaults are applied first, so only the read can bring the chosen values back.
        applyPrintOptionSettings(PrintOptionSettings());
        ASSERT_TRUE(PO_Read_Settings(path));
        EXPECT_EQ(currentPrintOptionSettings(), chosen);
        // Written again unchanged, byte for byte.
        const std::string first = readWholeFile(path.string()).value();
        ASSERT_TRUE(PO_Write_Settings(path));
        EXPECT_EQ(readWholeFile(path.string()).value(), first);
        // Defaults are applied again so these values do not reach later tests.
        applyPrintOptionSettings(PrintOptionSettings());
    }

} // namespace
} // namespace ktv::test
