/*
 * Copies the board model's layer codes and display flags into a view record and points its Model
 * at that board, so the engine reads that board.
 */
#include "viewcore/view_context.h"

namespace ktv
{

void fillDisplayState(ViewContext& view, const BoardModel& model)
{
    view.Model = &model;
    view.LayerCodeThrough = model.LayerCodeThrough;
    view.LayerCodeTop = model.LayerCodeTop;
    view.LayerCodeBottom = model.LayerCodeBottom;
    view.ShowPads = model.DisplayPads;
    view.ShowTracks = model.DisplayTracks;
    view.ShowTestPoints = model.DisplayTestPoints;
    view.DisplayLayer = model.DisplayLayer;
    view.SolidPads = model.DisplaySolidPads;
}

} // namespace ktv
