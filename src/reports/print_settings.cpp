/*
 * Works out the signature page grid, cell size, gaps, margins and text sizes, and keeps the
 * results in the shared print globals from print_settings.h. computeSignatureGrid runs
 * PO_Calc_GridLayout, then PO_Calc_CellSize, then PO_Calc_CellGaps, and each step reads what the
 * one before it wrote. PO_Reset_CellPosition and PO_Reset_PageNumber set the placement state back
 * before a printout starts.
 */
#include "reports/print_settings.h"

#include "platform/compat/numbers.h"

#include <algorithm>

namespace ktv
{

void PO_Calc_GridLayout()
{
    struct Shape {
        int perPage;
        std::int16_t columns;
        std::int16_t rows;
    };
    // Rows of cells per page, columns and rows for portrait; landscape swaps the two, so 30 per
    // page in landscape gives 6 columns and 5 rows.
    static constexpr Shape kPortrait[] = { { 10, 2, 5 }, { 20, 4, 5 }, { 30, 5, 6 }, { 40, 5, 8 } };
    const bool portrait = gPrintOrientation == "Portrait";
    // Any other orientation leaves the grid as it was, and so does a count missing from the table.
    if (!portrait && gPrintOrientation != "Landscape")
        return;
    for (const Shape& s : kPortrait) {
        if (s.perPage != gPrintSignaturesPerPage)
            continue;
        gPrintGridColumns = portrait ? s.columns : s.rows;
        gPrintGridRows = portrait ? s.rows : s.columns;
        return;
    }
}

void PO_Calc_CellSize(std::int16_t pageWidth, std::int16_t pageHeight, double left, double right,
    double top, double bottom, std::int16_t header, std::int16_t footer, double& cellWidth,
    double& cellHeight)
{
    // A grid that was never set up has no cells to fit.
    if (gPrintGridColumns <= 0 || gPrintGridRows <= 0) {
        cellWidth = cellHeight = 0;
        return;
    }
    // The sum of the margins is a double, so the division is not integer division. For example,
    // width 11000 with margins 500 + 500 over 2 columns gives 5000.
    const double widthFit = (pageWidth - (left + right)) / gPrintGridColumns;
    const double heightFit = (pageHeight - (header + top + bottom + footer)) / gPrintGridRows;
    const double fit = std::min(widthFit, heightFit);
    // Uses 80% of the tighter fit, so a 5000 fit gives a 4000-twip square cell.
    cellWidth = fit - fit * 0.2;
    cellHeight = cellWidth;
}

void PO_Calc_CellGaps(std::int16_t printableWidth, std::int16_t pageHeight, double left,
    double right, double top, double bottom, std::int16_t header, std::int16_t footer,
    double cellWidth, double cellHeight, double& gapX, double& gapY)
{
    if (gPrintGridColumns <= 0 || gPrintGridRows <= 0) {
        gapX = gapY = 0;
        return;
    }
    // Splits the width left over into one half-gap on each side of every cell. Printable width
    // 11000, margins 1000 and 2 cells of 4000 leave 2000, or 500 per half-gap.
    gapX = (printableWidth - (left + right) - gPrintGridColumns * cellWidth)
        / (2.0 * gPrintGridColumns);
    gapY = (pageHeight - (header + top + bottom + footer) - gPrintGridRows * cellHeight)
        / (2.0 * gPrintGridRows);
}

void computeSignatureGrid(double printableWidth)
{
    // The order matters: the size reads the grid, and the gaps read the cell size written just
    // before.
    PO_Calc_GridLayout();
    PO_Calc_CellSize(toInt16(gPrintPageWidth), toInt16(gPrintPageHeight), gPrintLeftMarginTwips,
        gPrintRightMarginTwips, gPrintTopMarginTwips, gPrintBottomMarginTwips,
        static_cast<std::int16_t>(kPageHeaderTwips), static_cast<std::int16_t>(kPageFooterTwips),
        gPrintCellWidth, gPrintCellHeight);
    PO_Calc_CellGaps(toInt16(printableWidth), toInt16(gPrintPageHeight), gPrintLeftMarginTwips,
        gPrintRightMarginTwips, gPrintTopMarginTwips, gPrintBottomMarginTwips,
        static_cast<std::int16_t>(kPageHeaderTwips), static_cast<std::int16_t>(kPageFooterTwips),
        gPrintCellWidth, gPrintCellHeight, gPrintCellGapX, gPrintCellGapY);
}

void PO_Reset_CellPosition()
{
    gPrintNewRow = -1;
    gPrintRowCount = 0;
    gPrintColumnCount = 0;
    // The first row starts below the top margin and the page header.
    gPrintCellY = gPrintTopMarginTwips + kPageHeaderTwips;
    gPrintCellX = 0;
}

void PO_Reset_PageNumber()
{
    gPrintPageNumber = 1;
}

double PO_Calc_CurveScale()
{
    return gPrintCellWidth / 256;
}

MarginTwips marginTwips(int leftMm, int rightMm, int topMm, int bottomMm, double nonPrintableWidth,
    double nonPrintableHeight)
{
    // Half the unprintable width in whole millimetres, rounded half to even. 567 twips gives
    // 567/2/56.7 = 5.
    const double hW = roundHalfEven(nonPrintableWidth / 2 / kTwipsPerMillimetre);
    const double hH = roundHalfEven(nonPrintableHeight / 2 / kTwipsPerMillimetre);
    MarginTwips m;
    m.left = (leftMm - hW) * kTwipsPerMillimetre;
    // The right margin also takes in the full unprintable width plus one millimetre. Left 10 mm
    // with 567 twips unprintable gives 283.5, and right 10 mm gives 283.5 + 567 + 56.7 = 907.2.
    m.right = (rightMm - hW) * kTwipsPerMillimetre + nonPrintableWidth + kTwipsPerMillimetre;
    m.top = (topMm - hH) * kTwipsPerMillimetre;
    m.bottom = (bottomMm - hH) * kTwipsPerMillimetre + nonPrintableHeight + kTwipsPerMillimetre;
    return m;
}

int smallestMarginMillimetres(double nonPrintableExtent)
{
    return static_cast<int>(roundHalfEven(nonPrintableExtent / 2 / kTwipsPerMillimetre));
}

std::string shortCellName(const std::string& name)
{
    if (name == "Junction")
        return "Junc";
    if (name == "Logic")
        return "Log";
    if (name == "Medium")
        return "Med";
    return name;
}

int cellFontPoints(int signaturesPerPage)
{
    switch (signaturesPerPage) {
    case 10:
    case 20:
        return 8;
    case 30:
        return 6;
    case 40:
        return 5;
    default:
        return 0;
    }
}

} // namespace ktv
