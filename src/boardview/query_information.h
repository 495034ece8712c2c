// What the query windows show, without the windows: the fields of one pad or test point as the
// labels, box names and texts of their frames, and the record the cursor finds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database/board_model.h"

namespace ktv
{

struct InformationField {
    const char* label;
    const char* box; // object name of the text box
    std::string text; // Windows-1252 bytes
};

// "Round", "Square", "Rectangle", "Hole" for the codes 1, 2, 6, 10; empty for any other code.
std::string featureShapeName(std::int16_t shape);

// A double in its ordinary text form: the shortest of up to 15 digits ("12.5", "0.5", "100").
std::string doubleText(double value);

// The twenty boxes of "Pad Information", in their order.
std::vector<InformationField> padInformation(const PadRecord& pad);
// The eight boxes of "Test Point Information", in their order.
std::vector<InformationField> testPointInformation(const TestPointRecord& testPoint);

// The record a query at the cursor shows: the nearest pad on the layer or through, the nearest
// test point on the layer itself; nothing when none qualifies.
std::optional<std::int32_t> queriedPad(
    const BoardModel& model, double x, double y, LayerCode layer);
std::optional<std::int32_t> queriedTestPoint(
    const BoardModel& model, double x, double y, LayerCode layer);

// The text a query window shows in its first box when nothing is near the cursor.
inline constexpr const char* kNothingNearText = "none";

} // namespace ktv
