// The page layout of the signature pages: grid shapes, cell size and gaps for A4 and Letter in both
// orientations, the margins in twips and the cell placement with its row and page breaks.
#include "reports/print_settings.h"
#include "reports/ui/printers.h"

#include <gtest/gtest.h>

namespace ktv::test
{
namespace
{

    // One page set-up and the grid expected from it. Sizes are in twips (1440 per inch), so A4's
    // 11906 x 16838 is 210 x 297 mm. A printable width equal to the page width means the printer
    // has no unprintable edge.
    struct LayoutCase {
        const char* name;
        double pageWidth, pageHeight, printableWidth;
        const char* orientation;
        std::int16_t perPage;
        std::int16_t columns, rows;
        double cell, gapX, gapY;
    };

    // Margins of 10 mm on a printer that can print to the paper's edge.
    const LayoutCase kCases[] = {
        { "A4 portrait 20", 11906, 16838, 11906, "Portrait", 20, 4, 5, 2143.06, 267.8825, 321.2 },
        { "A4 landscape 20", 16838, 11906, 16838, "Landscape", 20, 5, 4, 1799.06, 665.2, 224.8825 },
        { "Letter portrait 10", 12240, 15840, 12240, "Portrait", 10, 2, 5, 2068.688, 1727.981,
            258.586 },
        { "Letter landscape 40", 15840, 12240, 15840, "Landscape", 40, 8, 5, 1464.93, 183.11625,
            200.465 },
    };

    class PrintLayoutTest : public ::testing::TestWithParam<LayoutCase>
    {
    };

    // The table's numbers fit this rule. The usable width W is the page less 567 and 623.7 twips.
    // The usable height H is the page less those two and 1720 more. cell = min(W / (1.25 ×
    // columns), H / (1.25 × rows)), and each gap is the leftover space over twice the count. For
    // A4 portrait, W = 10715.3, so cell = 10715.3 / 5 = 2143.06 and gapX = (10715.3 − 4 × 2143.06)
    // / 8 = 267.8825.
    TEST_P(PrintLayoutTest, GridCellAndGaps)
    {
        const LayoutCase& c = GetParam();
        // All margins are 10 mm with no unprintable edge. Left and top become 567 twips; right and
        // bottom become 623.7, one millimetre (56.7 twips) more.
        const MarginTwips m = marginTwips(10, 10, 10, 10, 0, 0);
        gPrintLeftMarginTwips = m.left;
        gPrintRightMarginTwips = m.right;
        gPrintTopMarginTwips = m.top;
        gPrintBottomMarginTwips = m.bottom;
        gPrintPageWidth = c.pageWidth;
        gPrintPageHeight = c.pageHeight;
        gPrintOrientation = c.orientation;
        gPrintSignaturesPerPage = c.perPage;
        // The grid is worked out from the globals set above, so they must be in place before this
        // call.
        computeSignatureGrid(c.printableWidth);
        EXPECT_EQ(gPrintGridColumns, c.columns);
        EXPECT_EQ(gPrintGridRows, c.rows);
        EXPECT_NEAR(gPrintCellWidth, c.cell, 1e-6);
        EXPECT_EQ(gPrintCellHeight, gPrintCellWidth);
        EXPECT_NEAR(gPrintCellGapX, c.gapX, 1e-6);
        EXPECT_NEAR(gPrintCellGapY, c.gapY, 1e-6);
    }

    // Test names may hold only letters, digits and underscores, so each space in a case name
    // becomes an underscore.
    INSTANTIATE_TEST_SUITE_P(
        Pages, PrintLayoutTest, ::testing::ValuesIn(kCases), [](const auto& info) {
            std::string n = info.param.name;
            for (char& ch : n)
                if (ch == ' ')
                    ch = '_';
            return n;
        });

    TEST(PrintLayout, GridShapesAndUnknownValuesKeepTheGrid)
    {
        struct Shape {
            std::int16_t perPage;
            const char* orientation;
            std::int16_t columns, rows;
        };
        const Shape shapes[] = { { 10, "Portrait", 2, 5 }, { 10, "Landscape", 5, 2 },
            { 30, "Portrait", 5, 6 }, { 30, "Landscape", 6, 5 }, { 40, "Portrait", 5, 8 } };
        // For the same count, landscape swaps the portrait columns and rows.
        for (const Shape& s : shapes) {
            gPrintSignaturesPerPage = s.perPage;
            gPrintOrientation = s.orientation;
            PO_Calc_GridLayout();
            EXPECT_EQ(gPrintGridColumns, s.columns) << s.perPage << s.orientation;
            EXPECT_EQ(gPrintGridRows, s.rows) << s.perPage << s.orientation;
        }
        // 25 is not a known count, so the grid keeps the last shape, 40 portrait, with 5 columns.
        // An unknown orientation then keeps that shape's 8 rows rather than giving the 2 x 5 of 10
        // portrait.
        gPrintSignaturesPerPage = 25;
        PO_Calc_GridLayout();
        EXPECT_EQ(gPrintGridColumns, 5);
        gPrintSignaturesPerPage = 10;
        gPrintOrientation = "Sideways";
        PO_Calc_GridLayout();
        EXPECT_EQ(gPrintGridRows, 8);
    }

    TEST(PrintLayout, MarginsInTwipsAllowForTheUnprintableEdge)
    {
        // 720 twips unprintable across: the smallest side margin is 6 mm (6.35 rounded).
        EXPECT_EQ(smallestMarginMillimetres(720), 6);
        EXPECT_EQ(smallestMarginMillimetres(0), 0);
        // The left margin loses the 6 mm and becomes 4 mm. The right takes 4 mm plus the 720 twips
        // plus the extra millimetre. The top keeps 10 mm because the vertical edge is 0.
        const MarginTwips m = marginTwips(10, 10, 10, 10, 720, 0);
        EXPECT_NEAR(m.left, 4 * 56.7, 1e-9);
        EXPECT_NEAR(m.right, 4 * 56.7 + 720 + 56.7, 1e-9);
        EXPECT_NEAR(m.top, 10 * 56.7, 1e-9);
        EXPECT_NEAR(m.bottom, 10 * 56.7 + 56.7, 1e-9);
    }

    TEST(PrintLayout, CellTextsAndFontSizes)
    {
        EXPECT_EQ(shortCellName("Junction"), "Junc");
        EXPECT_EQ(shortCellName("Logic"), "Log");
        EXPECT_EQ(shortCellName("Medium"), "Med");
        EXPECT_EQ(shortCellName("Low"), "Low");
        EXPECT_EQ(shortCellName("High"), "High");
        EXPECT_EQ(shortCellName("None"), "None");
        // Font points follow the cells per page: 8 for 10 and 20, 6 for 30, 5 for 40, and 0 for
        // any other count.
        EXPECT_EQ(cellFontPoints(10), 8);
        EXPECT_EQ(cellFontPoints(20), 8);
        EXPECT_EQ(cellFontPoints(30), 6);
        EXPECT_EQ(cellFontPoints(40), 5);
        EXPECT_EQ(cellFontPoints(25), 0);
    }

    TEST(PrintLayout, ThePdfPrinterReportsItsPaperInTwips)
    {
        // Once the system printers are hidden, the PDF printer is the last in the list.
        Printers& p = printers();
        p.setSystemPrintersHidden(true);
        ASSERT_EQ(p.find(pdfPrinterDriver().defaultprintername()), p.count() - 1);
        p.setCurrent(p.count() - 1);
        struct Paper {
            int code, orientation;
            double width, height;
        };
        // Paper code 9 reports A4 sizes and code 1 Letter sizes; orientation 2 swaps width and
        // height.
        for (const Paper& paper : { Paper { 9, 1, 11906, 16838 }, Paper { 9, 2, 16838, 11906 },
                 Paper { 1, 1, 12240, 15840 }, Paper { 1, 2, 15840, 12240 } }) {
            p.setPaperSize(paper.code);
            p.setOrientation(paper.orientation);
            const PrinterMetrics m = p.metrics();
            EXPECT_EQ(m.paperSize, paper.code);
            EXPECT_EQ(m.orientation, paper.orientation);
            EXPECT_EQ(m.pageWidth, paper.width);
            EXPECT_EQ(m.pageHeight, paper.height);
            EXPECT_EQ(m.printableWidth, paper.width);
        }
        // printers() is shared between tests, so A4 portrait is put back.
        p.setPaperSize(9);
        p.setOrientation(1);
    }

    TEST(PrintLayout, PrinterNamePatterns)
    {
        // Matching ignores case. # stands for a digit, * for any run, ? for one character, [a-p]
        // for a range and [!o] for any character but o. The pattern 'office-*' needs the hyphen,
        // so plain 'Office' fails.
        EXPECT_TRUE(printerNameMatches("KTV730 PDF Printer", "ktv730 pdf printer"));
        EXPECT_TRUE(printerNameMatches("Office-3", "office-#"));
        EXPECT_TRUE(printerNameMatches("Office-3", "*3"));
        EXPECT_TRUE(printerNameMatches("Office-3", "[a-p]ffice-?"));
        EXPECT_FALSE(printerNameMatches("Office-3", "[!o]ffice-3"));
        EXPECT_FALSE(printerNameMatches("Office-X", "office-#"));
        EXPECT_FALSE(printerNameMatches("Office", "office-*"));
    }

} // namespace
} // namespace ktv::test
