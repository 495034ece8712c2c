// Moving the view and the cursor of a view record: data extents, aspect fit, zoom, pan, the
// cursor with its cross-hair and position read-out, and the highlighted nets taken from the pad
// under the cursor. The operations change the record (and the cross-hair); callers redraw.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "viewcore/view_context.h"

namespace ktv
{

// The status-bar panels the cursor read-out is written to (panels counted from 1: panel 2
// absolute, panel 3 relative coordinates).
class StatusPanels
{
public:
    virtual ~StatusPanels() = default;
    virtual void setPanelText(int panel, const QString& text) = 0;
};

void GE_ComputeExtents(ViewContext& view);
void GE_ComputeComponentExtents(ViewContext& view);
void GE_FitAspect(ViewContext& view);
// The zoom window becomes the data extents, fitted to the picture's aspect.
void zoomToDataExtents(ViewContext& view);
void GE_ZoomIn(ViewContext& view);
void GE_ZoomOut(ViewContext& view);
void GE_PanRight(ViewContext& view);
void GE_PanLeft(ViewContext& view);
void GE_PanUp(ViewContext& view);
void GE_PanDown(ViewContext& view);
void GE_CentreOnCursor(ViewContext& view);
void GE_NormaliseZoomBox(ViewContext& view);

// Moves the cursor and its cross-hair, writes the read-out and lets the prober follow when
// cursor tracking is on.
void GE_SetCursor(ViewContext& view, double x, double y, StatusPanels& statusBar);
// Moves the cursor to the centre of the zoom window; the prober does not move.
void GE_CursorToWindowCentre(ViewContext& view, StatusPanels& statusBar);

// Fills `highlight` from the pad nearest the cursor on the record's display layer; false, and
// `highlight` unchanged, when no pad lies on that layer.
bool GE_SetHighlightNetFromCursor(ViewContext& view, NetHighlight& highlight);
void GE_ClearHighlightNets(NetHighlight& first, NetHighlight& second);
// -1 becomes 0, any other value -1.
void GE_Toggle(std::int16_t& flag);

// The read-out texts of a cursor position (thou), in the default locale.
QString absoluteReadout(double cursorX, double cursorY);
QString relativeReadout(double cursorX, double cursorY);

// What moves the prober over the cursor while cursor tracking is on; installed by the prober
// module. Without one the cursor moves alone.
using FollowCursorHook = std::function<void(ViewContext&)>;
void setFollowCursorHook(FollowCursorHook hook);

} // namespace ktv
