// The searches over the board model's pad, test-point and track tables: nearest record to a
// point, records by component and pin, net name or net number, and records inside a box.
// They change no record and show nothing. Pass `gBoardModel` for the process-wide board.
//
// Distances are |dx| + |dy| in thou; of records at the same distance the later one (higher
// index) wins; a record more than 999999 thou away is never found. Names are compared as the
// stored fixed-width fields (20 characters for components and pins, 50 for net names), blank
// padded, case-sensitive. "Side or through" accepts a record whose Access equals the side or is 0;
// "side only" one whose Access equals the side. Boxes hold what lies strictly inside
// x1 < X < x2, y1 < Y < y2, with (x1, y1) the lower corner.
//
// Nothing found: the nearest-record searches return an empty optional, the look-ups by key
// kNotFound (-1). The searches use the model's indexes (board_index.h) when a table is searched
// more than once unchanged; their results are those of a scan in table order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "database/board_model.h"

namespace ktv
{

inline constexpr std::int32_t kNotFound = -1;

// Output tables of the collecting searches, with the growable-table convention.
using IndexTable = GrowableTable<std::int32_t>;
using ComponentTable = GrowableTable<FixedText<20>>;

// ---- nearest record ------------------------------------------------------------------------

// Pads, side or through.
std::optional<std::int32_t> QRY_FindNearestPadOnSide(
    const BoardModel& model, double x, double y, LayerCode side);
// Pads of the component, side or through. The std::string form pads `component` to 20
// characters in place, as the callers that then search the test points rely on.
std::optional<std::int32_t> QRY_FindNearestPad(
    const BoardModel& model, double x, double y, LayerCode side, std::string& component);
std::optional<std::int32_t> QRY_FindNearestPad(
    const BoardModel& model, double x, double y, LayerCode side, std::string_view component);
// Test points, side only.
std::optional<std::int32_t> QRY_FindNearestTestPointOnSide(
    const BoardModel& model, double x, double y, LayerCode side);
// Test points of the component, side only. `component` is compared as passed with the
// 20-character field, so only a name that is already 20 characters long (blank padded) matches.
std::optional<std::int32_t> QRY_FindNearestTestPoint(
    const BoardModel& model, double x, double y, LayerCode side, std::string_view component);
// The nearest pad (side or through; its position rounded to whole thou, halves to even), then
// the nearest track end point on the side (start point before end point, each winning ties).
// Writes the winner into snapX, snapY and returns true; returns false and leaves them as they
// were when nothing is within reach.
bool QRY_SnapToNearestPoint(const BoardModel& model, double x, double y, LayerCode side,
    std::int32_t& snapX, std::int32_t& snapY);

// ---- look-ups by key: the first match in table order, else kNotFound ------------------------

// Pads, side or through. The std::string forms pad the names to their field width in place.
std::int32_t QRY_FindPadByComponentPin(
    const BoardModel& model, std::string& component, std::string& pin, LayerCode side);
std::int32_t QRY_FindPadByComponentPin(
    const BoardModel& model, std::string_view component, std::string_view pin, LayerCode side);
std::int32_t QRY_FindPadByNetName(const BoardModel& model, std::string& netName);
std::int32_t QRY_FindPadByNetName(const BoardModel& model, std::string_view netName);
std::int32_t QRY_FindPadByNetNo(const BoardModel& model, std::int32_t netNumber);
// Test points, side only.
std::int32_t QRY_FindTestPointByComponentPinSide(
    const BoardModel& model, std::string& component, std::string& pin, LayerCode side);
std::int32_t QRY_FindTestPointByComponentPinSide(
    const BoardModel& model, std::string_view component, std::string_view pin, LayerCode side);
// Test points, any side.
std::int32_t QRY_FindTestPointByComponentPin(
    const BoardModel& model, std::string& component, std::string& pin);
std::int32_t QRY_FindTestPointByComponentPin(
    const BoardModel& model, std::string_view component, std::string_view pin);

// ---- collecting searches -------------------------------------------------------------------

// Empties `indexes`, then appends every pad of the net in table order.
void QRY_GetPadsOfNet(const BoardModel& model, std::int32_t netNumber, IndexTable& indexes);
// Append, in table order and without emptying the output first, every pad / test point inside
// the box, side or through.
void QRY_GetPadsInBox(const BoardModel& model, double x1, double y1, double x2, double y2,
    LayerCode side, IndexTable& indexes);
void QRY_GetTestPointsInBox(const BoardModel& model, double x1, double y1, double x2, double y2,
    LayerCode side, IndexTable& indexes);
// Appends the Component field of each pad inside the box (side or through) whose component is
// not yet in `components`, in the order of the components' first such pads. Entries put in
// beforehand count as listed and must be 20-character blank-padded names.
void QRY_GetPadsInBoxForComponents(const BoardModel& model, double x1, double y1, double x2,
    double y2, LayerCode side, ComponentTable& components);

} // namespace ktv
