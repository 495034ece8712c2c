// printoption.ini: written byte for byte, read back, later sections read over earlier ones, and a
// damaged or missing file changes nothing.
#include "platform/compat/line_reader.h"
#include "reports/print_option_file.h"
#include "reports/print_settings.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ktv::test
{
namespace
{
    // The fixture folder is given at build time through KTV_FIXTURES_DIR.
    const std::filesystem::path kFixtures = std::filesystem::path(KTV_FIXTURES_DIR) / "printoption";

    std::string fixture(const char* name)
    {
        // value() makes the test fail outright if the fixture cannot be read, instead of comparing
        // an empty text.
        return readWholeFile((kFixtures / name).string()).value();
    }

    void writeText(const std::filesystem::path& path, const std::string& text)
    {
        // Binary mode keeps each \r\n exactly as given.
        std::ofstream(path, std::ios::binary) << text;
    }

    TEST(PrintOptionFile, WritesTheFileByteForByte)
    {
        PrintOptionSettings s;
        s.signaturesPerPage = 20;
        s.paperSize = "Letter";
        s.orientation = "Landscape";
        s.copies = 2;
        s.types = 3;
        s.topMargin = 12;
        s.bottomMargin = 14;
        s.leftMargin = 16;
        s.rightMargin = 18;
        s.logo = "/opt/logos/vorlo.bmp";
        // The fixture holds the exact bytes expected, CRLF line ends included.
        EXPECT_EQ(printOptionFileText(s), fixture("printoption.ini"));
        PrintOptionSettings negative;
        negative.copies = -1;
        // A negative count is written as -1, then a blank, then CRLF.
        EXPECT_NE(printOptionFileText(negative).find("\r\nCopies,-1 \r\n"), std::string::npos);
    }

    TEST(PrintOptionFile, RoundTripThroughTheStationFolder)
    {
        TempFolder folder;
        const auto path = folder.path() / kPrintOptionFile;
        const std::string original = fixture("printoption.ini");
        writeText(path, original);
        applyPrintOptionSettings(PrintOptionSettings());
        // Reading sets the print globals. Writing them back after the file is removed must rebuild
        // the original bytes.
        ASSERT_TRUE(PO_Read_Settings(path));
        EXPECT_EQ(gPrintSignaturesPerPage, 20);
        EXPECT_EQ(gPrintPaperSize, "Letter");
        EXPECT_EQ(gPrintOrientation, "Landscape");
        EXPECT_EQ(gPrintCopies, 2);
        EXPECT_EQ(gPrintTypes, 3);
        EXPECT_EQ(gPrintRightMargin, 18);
        EXPECT_EQ(gPrintLogo, "/opt/logos/vorlo.bmp");
        std::filesystem::remove(path);
        ASSERT_TRUE(PO_Write_Settings(path));
        EXPECT_EQ(readWholeFile(path.string()).value(), original);
    }

    TEST(PrintOptionFile, ALaterSectionIsReadOverTheFirst)
    {
        PrintOptionSettings s;
        // Values from a later section replace those read from the first.
        ASSERT_TRUE(readPrintOptionText(fixture("two_sections.ini"), s));
        EXPECT_EQ(s.signaturesPerPage, 40);
        EXPECT_EQ(s.orientation, "Landscape");
        EXPECT_EQ(s.copies, 1);
        EXPECT_EQ(s.logo, "");
    }

    TEST(PrintOptionFile, DamagedOrMissingFilesChangeNothing)
    {
        TempFolder folder;
        const auto path = folder.path() / kPrintOptionFile;
        PrintOptionSettings before;
        before.signaturesPerPage = 30;
        before.logo = "keep.bmp";
        const std::string good = fixture("printoption.ini");
        std::string commaLogo = good;
        // Each text is damaged in one way: an unquoted comma in the logo, the -999999 end line cut
        // off, a word where a number stands, an out-of-range number, or everything from [Printing]
        // on removed.
        commaLogo.replace(commaLogo.find("/opt/logos/vorlo.bmp"), 20, "/opt/a,b.bmp");
        std::string noEnd = good.substr(0, good.find("-999999"));
        std::string badNumber = good;
        badNumber.replace(badNumber.find(" 2 "), 3, " two ");
        std::string overflow = good;
        overflow.replace(overflow.find(" 2 "), 3, " 40000 ");
        const std::string cases[] = { fixture("short.ini"), commaLogo, noEnd, badNumber, overflow,
            good.substr(0, good.find("[Printing]")) };
        for (const std::string& text : cases) {
            writeText(path, text);
            applyPrintOptionSettings(before);
            // A read either takes the whole file or leaves every setting as it was.
            EXPECT_FALSE(PO_Read_Settings(path)) << text;
            EXPECT_EQ(currentPrintOptionSettings(), before) << text;
        }
        std::filesystem::remove(path);
        EXPECT_FALSE(PO_Read_Settings(path));
        // Another letter case is another file.
        writeText(folder.path() / "PrintOption.ini", good);
        EXPECT_FALSE(PO_Read_Settings(path));
        EXPECT_EQ(currentPrintOptionSettings(), before);
    }

    TEST(PrintOptionFile, AFileThatCannotBeWrittenIsReportedAndLeftAlone)
    {
        TempFolder folder;
        // Writing into a folder that does not exist fails, and the folder is not created.
        EXPECT_FALSE(PO_Write_Settings(folder.path() / "missing" / kPrintOptionFile));
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
    }

} // namespace
} // namespace ktv::test
