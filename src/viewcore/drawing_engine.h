// The board drawing engine: free procedures that paint the board model into the picture of a
// view record (table area, pads, tracks, highlighted nets, markers, test points, alignment
// marks) and the exclusive-or overlays above it (cross-hair, rubber band, selection window).
// The engine keeps no state of its own; everything it needs is in the record and the model.
#pragma once

#include <QPainter>
#include <QRect>
#include <cstdint>
#include <stdexcept>

#include "viewcore/view_context.h"

namespace ktv
{

// A drawing operation was called on a record without a picture.
class MissingPictureError : public std::logic_error
{
public:
    MissingPictureError()
        : std::logic_error("Object variable not set")
    {
    }
};

// Repaints the whole view; reports its own errors to the operator.
void GE_Redraw(ViewContext& view);

void GE_DrawTableArea(ViewContext& view);
void GE_DrawPads(ViewContext& view);
void GE_DrawPadsHighlighted(ViewContext& view);
void GE_DrawTracks(ViewContext& view);
void GE_DrawHighlightedNets(ViewContext& view);
void GE_DrawMarkers(ViewContext& view);
void GE_DrawTestPoints(ViewContext& view);
void GE_DrawTestPointsHighlighted(ViewContext& view);
void GE_DrawComponentTestPoints(ViewContext& view);
void GE_DrawAlignmentPoints(ViewContext& view);

// Repaints only what a change of the record's two highlighted nets changes, given the records
// the picture was last drawn with: the pads and tracks of every net that stopped or started being
// highlighted and the markers that moved. Every other pixel stays; the picture is the one a full
// redraw gives. Requires the picture to hold the last full redraw of the same record otherwise.
// A change that reaches over more than a quarter of the picture is one full redraw.
void GE_RedrawHighlightChange(
    ViewContext& view, const NetHighlight& drawnFirst, const NetHighlight& drawnSecond);

// Exclusive-or overlays: each call toggles its figure, so a second call erases it.
void GE_DrawCrossHair(ViewContext& view);
void GE_DrawZoomBox(ViewContext& view);
void GE_DrawZoomBoxFilled(ViewContext& view);

// Red frame around a component; nothing for extents of 10000 thou or more. Never fails.
void GE_DrawComponentBox(ViewContext& view, double& xMin, double& xMax, double& yMin, double& yMax);
// Redraw, then the one pad or test point in red, then refresh.
void GE_MarkPad(ViewContext& view, std::int32_t padIndex);
void GE_MarkTestPoint(ViewContext& view, std::int32_t testPointIndex);

// Draws the board of the record's zoom window (table area to alignment marks, no overlays)
// into `target` of any painter: a printer, a PDF page, an image. Sets `UnitsPerPixel` from the
// target's width. Errors are raised, not reported.
void renderBoard(ViewContext& view, QPainter& painter, const QRect& target);

// The record's highlight name padded to the 20 characters of a component field.
void padHighlightComponent(ViewContext& view);

// For tests: while on, no sheet that a band of a picture is drawn on can be allocated, as when
// memory runs short.
void failBandSheetAllocations(bool on);

} // namespace ktv
