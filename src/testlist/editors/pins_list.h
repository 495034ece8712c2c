// The rows of the component pins list, without a window: one per pad of a component with the
// settings and state of the pin's test point, the set-up texts ("Jun/L"), the pin status, and the
// critical-net list's additions and removals made from the list's CNT column.
#pragma once

#include "database/board_model.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ktv
{

struct PinRow {
    std::int32_t NetNumber = 0;
    std::string NetName; // 50 characters
    std::string Pin; // 20 characters
    bool HasTestPoint = false;
    std::int16_t Commons = 0;
    std::array<std::string, kSlotsPerTestPoint> Setups; // "Jun/L", or blank
    std::int16_t Tolerance = 0;
    std::int16_t Precharge = 0;
    std::int16_t Status = 0;
    std::int16_t ZelEnable = 0;
    std::int16_t ZelTolerance = 0;
    bool Critical = false; // the net is a critical net
};

// Column of the pins list grid.
enum PinsListColumn {
    kPinColIcon = 0,
    kPinColStatus = 1,
    kPinColPin = 2,
    kPinColNet = 3,
    kPinColNetName = 4,
    kPinColTestPoint = 5,
    kPinColSetup1 = 6, // to 10
    kPinColCommon1 = 11, // to 14
    kPinColTolerance = 15,
    kPinColPrecharge = 16,
    kPinColZel = 17,
    kPinColZelTolerance = 18,
    kPinColCnt = 19,
    kPinsListColumns = 20,
};

// Images of the pins list's ilsTestIcons.
inline constexpr int kPinImageNone = 1;
inline constexpr int kPinImageCritical = 4; // also "passed"
inline constexpr int kPinImageTestPoint = 7;
inline constexpr int kPinImageCommonIn = 8;
inline constexpr int kPinImageCommonOut = 9;

// The set-up as the list shows it: the first three letters of the range, a slash and the first
// letter of the frequency; blank when either is none.
std::string setupText(std::int16_t range, std::int16_t frequency);

// 1 when a set-up is to learn, else 2 when one is learnt, else 4 when one failed, else 3 when one
// passed, else 0.
std::int16_t CPL_PinStatus(const TestPointRecord& tp);

// The rows of the component (padded or trimmed name), pads in table order; the last test point
// of a pin fills its row.
std::vector<PinRow> CPL_GatherRows(const BoardModel& model, std::string_view component);

// The test points of one pin of the component, in table order.
std::vector<std::int32_t> pinTestPoints(
    const BoardModel& model, std::string_view component, std::string_view pin);

// The cells of a row as the grid takes them (pictures aside).
std::vector<std::string> pinRowTexts(const PinRow& row);

// A net name into the critical-net list (trimmed), once.
void AddArrayElement(CriticalNetList& list, std::string_view name);
// The first entry equal to the name (both as 50-character fields) out of the list; a list of one
// entry, or a name the list does not hold, stays as it is.
void RemoveArrayElement(CriticalNetList& list, std::string_view name);

} // namespace ktv
