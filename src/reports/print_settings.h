// The print settings of the signature printout (kept in printoption.ini) and the page layout state
// shared by the signature pages, their PDF export and the board test report: lengths in twips from
// the top-left corner of the printer's printable area, y growing downwards.
#pragma once

#include <cstdint>
#include <string>

namespace ktv
{

inline constexpr double kTwipsPerMillimetre = 56.7;
inline constexpr double kPageHeaderTwips = 720;
inline constexpr double kPageFooterTwips = 1000;

// gPrintTypes: which components a printout takes.
enum PrintTypes : std::int16_t {
    kPrintSelected = 0,
    kPrintPassed = 1,
    kPrintFailed = 2,
    kPrintAll = 3,
};

// gPrintOptionResult.
inline constexpr std::int16_t kPrintOptionPrint = 1;
inline constexpr std::int16_t kPrintOptionCancel = 2;

// Print settings.
inline std::int16_t gPrintSignaturesPerPage = 10;
inline std::string gPrintOrientation = "Portrait";
inline std::string gPrintPaperSize = "A4";
inline std::int16_t gPrintCopies = 1;
inline std::int16_t gPrintTypes = kPrintSelected;
inline std::int16_t gPrintTopMargin = 10;
inline std::int16_t gPrintBottomMargin = 10;
inline std::int16_t gPrintLeftMargin = 10;
inline std::int16_t gPrintRightMargin = 10;
inline std::string gPrintLogo;
inline std::int16_t gPrintOptionResult = kPrintOptionCancel;

// Page layout state.
inline double gPrintPageWidth = 0;
inline double gPrintPageHeight = 0;
inline double gPrintNonPrintableWidth = 0;
inline double gPrintNonPrintableHeight = 0;
inline double gPrintLeftMarginTwips = 0;
inline double gPrintRightMarginTwips = 0;
inline double gPrintTopMarginTwips = 0;
inline double gPrintBottomMarginTwips = 0;
inline std::int16_t gPrintGridColumns = 0;
inline std::int16_t gPrintGridRows = 0;
inline double gPrintCellWidth = 0;
inline double gPrintCellHeight = 0;
inline double gPrintCellGapX = 0;
inline double gPrintCellGapY = 0;
inline double gPrintCellX = 0;
inline double gPrintCellY = 0;
inline std::int16_t gPrintNewRow = -1;
inline std::int16_t gPrintRowCount = 0;
inline std::int16_t gPrintColumnCount = 0;
inline std::int16_t gPrintAxisInset = 0;
inline std::int16_t gPrintPageNumber = 1;
inline std::string gPrintHeaderComponent; // 20 characters as stored
inline std::string gPrintHeaderPackage; // 40 characters as stored

// The grid shape of gPrintSignaturesPerPage and gPrintOrientation; any other count or orientation
// leaves the grid as it was.
void PO_Calc_GridLayout();

// The side of a square cell: the smaller of the fits across and down, less a fifth.
void PO_Calc_CellSize(std::int16_t pageWidth, std::int16_t pageHeight, double left, double right,
    double top, double bottom, std::int16_t header, std::int16_t footer, double& cellWidth,
    double& cellHeight);
// The space left free on each side of a cell, across (from the printable width) and down.
void PO_Calc_CellGaps(std::int16_t printableWidth, std::int16_t pageHeight, double left,
    double right, double top, double bottom, std::int16_t header, std::int16_t footer,
    double cellWidth, double cellHeight, double& gapX, double& gapY);

// The grid, cell size and gaps from the page size and margins in the layout state, for a printer
// of that printable width.
void computeSignatureGrid(double printableWidth);

void PO_Reset_CellPosition();
void PO_Reset_PageNumber();
// Twips per curve unit.
double PO_Calc_CurveScale();

// The four margins in twips as the printout uses them, from the margins in millimetres and the
// printer's unprintable width and height (twips).
struct MarginTwips {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};
MarginTwips marginTwips(int leftMm, int rightMm, int topMm, int bottomMm, double nonPrintableWidth,
    double nonPrintableHeight);
// The smallest margin in whole millimetres for an unprintable extent (twips) across both edges.
int smallestMarginMillimetres(double nonPrintableExtent);

// The range and frequency names as a cell shows them: "Junction", "Logic" and "Medium" shortened.
std::string shortCellName(const std::string& name);
// Font size in points of the cell texts for a number of cells per page; 0 keeps the size in force.
int cellFontPoints(int signaturesPerPage);

} // namespace ktv
