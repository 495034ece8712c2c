// Editing of the CAD data from the board view: components and pins given to pads (one pad at a
// time or a straight row of them), every via given a name of its own, the removal of the pads,
// track segments and test points inside the selection window, and of a whole component.
//
// The plain edits work on any board model and change it in one step: an edit that cannot finish
// changes nothing. The ED_ procedures are the board view's, over the process-wide board, at the
// view's cursor, display layer and selection window; the board view refreshes the views after
// them. None of them rescans the tables once per record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database/board_model.h"
#include "testpoints/edit_view.h"

namespace ktv
{

// ------------------------------------------------------------------ process-wide state

// The component being created and its package description (Windows-1252). The tools keep the
// name as its 20-character field form once they have used it.
inline std::string gCreateComponentName;
inline std::string gCreateComponentPackage;
// Pads marked by Add Series of Pins.
inline std::int32_t gSeriesFirstPad = 0;
inline std::int32_t gSeriesLastPad = 0;
// -1 after the removal dialog was left without a layer answer, 0 after one.
inline std::int16_t gRemoveCadDataCancelled = 0;

// ------------------------------------------------------------------------- messages

inline constexpr const char* kNoComponentNameText = "No Create Component Name entered.  Please "
                                                    "specify a Component Name before using this "
                                                    "option.";
inline constexpr const char* kNoFreePinNumberText
    = "The component has no free pin number left: pin numbers end at 32767.";
inline constexpr const char* kRenameViasText
    = "Are you sure you wish to rename all VIA points to the unique VIAnnnn format ?\r"
      "WARNING : This option must be used before Allocating Test Points";
inline constexpr const char* kSeriesEndPrompt
    = "Add Series of Pins : Select End of Row and Mark Pad (M) or ESC to Cancel";
inline constexpr const char* kRemovingPadsText = "Removing IPCD356 Data... ";
inline constexpr const char* kRemovingTracksText = "Removing NTD Data... ";
inline constexpr const char* kRemovingTestPointsText = "Removing TestPoint Data... ";
inline constexpr const char* kDeleteComponentText = "Delete component?";
inline constexpr const char* kNoNearestComponentText = "No nearest component found.";

// ------------------------------------------------------------------ component and pins

// The highest pin number a pad can get.
inline constexpr std::int32_t kLastPinNumber = 32767;

// One more than the highest leading number of the pins of the component (20-character field
// form); 1 for a component without numbered pins. Pins that do not begin with a digit count 0;
// a fraction is rounded half to even. The result may pass kLastPinNumber.
std::int32_t nextPinNumber(const BoardModel& model, const FixedText<20>& component);

// Gives the pad the component, the pin number (decimal, no blanks) and the package.
void namePad(
    PadRecord& pad, const FixedText<20>& component, std::int32_t pin, const FixedText<40>& package);

// The pads named by a row from pad `first` to pad `last`, in the order they are numbered: the
// first pad of the table at each whole-thou position of the row line from the first pad's end to
// the last pad's. Empty when the two pads are the same or the row is neither horizontal nor
// vertical.
std::vector<std::int32_t> padsOfRow(const BoardModel& model, std::int32_t first, std::int32_t last);

// Names the pads of the row from `firstPin` on. False, with nothing changed, when the last
// number would pass kLastPinNumber.
bool nameRow(BoardModel& model, const std::vector<std::int32_t>& pads, std::int32_t firstPin,
    const FixedText<20>& component, const FixedText<40>& package);

// Every pad whose component, without surrounding blanks, is "VIA" becomes VIA1, VIA2, ... in
// table order; returns how many.
std::int32_t renameVias(BoardModel& model);

// -------------------------------------------------------------------------- removal

// Where a removal applies: strictly inside the window, on the display layer or on all layers.
struct RemovalArea {
    SelectionBand window;
    LayerCode displayLayer = 0;
    bool allLayers = false;
};

// What one removal takes away.
struct RemovalPlan {
    std::vector<std::int32_t> pads;
    std::vector<std::int32_t> tracks;
    std::vector<std::int32_t> testPoints;
};

// The records each pass removes, in table order. Pads on all layers (Access 0) go with any
// display layer; a track segment goes when both ends are inside, and track segments and test
// points on layer 0 only go with all layers (or display layer 0).
std::vector<std::int32_t> padsToRemove(const BoardModel& model, const RemovalArea& area);
std::vector<std::int32_t> tracksToRemove(const BoardModel& model, const RemovalArea& area);
std::vector<std::int32_t> testPointsToRemove(const BoardModel& model, const RemovalArea& area);

// Takes the planned records out of their tables; the others keep their order and every table its
// empty spare element. Changes nothing when it cannot complete.
void applyRemoval(BoardModel& model, const RemovalPlan& plan);
// The test-point pass alone, as the deletion of test points by selection window runs it.
void removeTestPointsInArea(BoardModel& model, const RemovalArea& area);

// Every pad of `component` on every layer and every test point of it, in table order.
RemovalPlan componentRemoval(const BoardModel& model, const FixedText<20>& component);
// Delete Component of manual programming: the component of the pad nearest (x, y) on `side` or
// through (any pad, wherever it lies) loses its pads on every layer and its own test points, in
// one change. Returns that component, or nothing, with the board unchanged, when no pad is near.
std::optional<FixedText<20>> deleteNearestComponent(
    BoardModel& model, double x, double y, LayerCode side);

// ----------------------------------------------------------- the board view's procedures

// Load Component Pins (key L): the pad nearest the cursor becomes the next pin of the pending
// component, unless it lies on the line X = 0 or Y = 0; the cursor goes to the pad.
void ED_Load_ComponentPins(
    TestPointEditView& view, StatusPanel& status, std::string& name, const std::string& package);
// Add Series of Pins (key S, then M twice): one step of the row command (gSeriesOfPinsState).
void ED_Add_SeriesOfPins(TestPointEditView& view, StatusPanel& status, std::string& name,
    const std::string& package, std::int32_t& firstPad, std::int32_t& lastPad);
// The next pin number of the component `name20` on the process-wide board.
std::int32_t ED_NextPinNumber(const std::string& name20);
// Esc: forgets a pending row and a pending Move All; nothing named is undone.
void ED_ESC_Cancel(StatusPanel& status);
// Rename Vias, after the operator confirms. True when the vias were renamed.
bool ED_Rename_Vias(TestPointEditView& view);

// The removal of the data inside the board view's selection window on the layers of the last
// answer of the removal dialog (gRemoveAllLayers), in one step; the first status panel is
// cleared at the end.
void ED_Remove_CadData(TestPointEditView& view, StatusPanel& status);
// The test-point pass on its own (the test points' deletion by selection window).
void ED_Remove_TestPointData(TestPointEditView& view, StatusPanel& status);

// The area of the board view's selection window for the removal passes.
RemovalArea removalAreaOf(const TestPointEditView& view);

} // namespace ktv
