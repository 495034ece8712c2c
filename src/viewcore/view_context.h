// The drawing state of one board picture, and the four pictures of the program that use it.
#pragma once

#include <cstdint>
#include <string>

#include "database/board_model.h"
#include "database/settings.h"
#include "viewcore/board_picture.h"

namespace ktv
{

struct ViewContext {
    BoardPicture* Picture = nullptr; // attached once by the owning window
    // The board it shows and the settings of the table area: the program's own unless the owner
    // points them elsewhere. The drawing engine reads them only through here.
    const BoardModel* Model = &gBoardModel;
    const GlobalSettings* Settings = &gGlobalSettings;

    // Extents of the data shown (thou).
    double DataXMin = 0, DataXMax = 0, DataYMin = 0, DataYMax = 0;
    // Zoom window: the rectangle of the board that fills the picture (thou).
    double ZoomXMin = 0, ZoomXMax = 0, ZoomYMin = 0, ZoomYMax = 0;
    double UnitsPerPixel = 0; // thou per pixel, written by every redraw

    std::string LayerCodeThrough, LayerCodeTop, LayerCodeBottom;
    std::int16_t ShowPads = 0, ShowTracks = 0, ShowTestPoints = 0; // 1 draws that kind of data
    LayerCode DisplayLayer = 0;
    std::int16_t SolidPads = 0; // 1 filled, 0 outlines

    // A name that is not blank switches the redraw to highlight mode; the engine keeps it padded
    // to the 20 characters of a component field.
    std::string HighlightComponent;
    std::string HighlightPackage, HighlightPin; // kept for the test list

    double CursorX = 0, CursorY = 0;
    double BandX1 = 0, BandY1 = 0, BandX2 = 0, BandY2 = 0;
    std::int16_t ButtonDown = 0; // -1 from a left press until a selection window completes
    std::int16_t Dragging = 0; // -1 while the rubber band is dragged
    std::int16_t SelectionActive = 0; // -1 while a selection window is shown

    NetHighlight Highlight1, Highlight2;
    std::int16_t HighlightAllLayers = 0; // -1: highlighted tracks on every layer
};

// Copies what the board shows into the view: its layer codes, the kinds of data drawn, the
// display layer and solid pads.
void fillDisplayState(ViewContext& view, const BoardModel& model);

// One record per picture, alive for the whole run.
inline ViewContext gBoardViewContext; // the board view
inline ViewContext gComponentViewContext; // the test list's component picture
inline ViewContext gOpenCircuitViewContext; // the open-circuit dialog's component picture
inline ViewContext gVisualCompareViewContext; // the visual compare's board picture

} // namespace ktv
