// What the test list's editors do to the test points of components, without a window: apply
// test properties (every set-up back to learning) or a new tolerance (stored results re-graded),
// clear results, make the last measured signatures the references, and save or delete alternate
// signatures.
#pragma once

#include "database/board_model.h"
#include "signature/live/test_properties.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ktv
{

// The test points of the components (names as the grid shows them, trimmed or padded), each
// component's points in table order, the components in the order given.
std::vector<std::int32_t> pointsOfComponents(
    const BoardModel& model, const std::vector<std::string>& components);

// The mask of the sixteen flags (1 for the range of slot 1 up to 32768 for force safe fly height);
// only flags equal to 1 count.
std::uint32_t TL_PackFlagMask(const std::array<std::int16_t, 16>& flags);

// The edited points' values and differences into the exchange before an editor opens (a
// cancelled editor leaves the points and the job's allocation defaults as they were).
void gatherIntoExchange(TestPropertiesExchange& ex, const TestPropertiesOfPoints& points);
// The tolerance the tolerance editor opens with: the exchange's once an editor has read or applied
// values, before that the job's default.
std::int16_t toleranceForEditor(const TestPropertiesExchange& ex, const BoardModel& model);
// An editor has applied the exchange.
void noteExchangeApplied();

// Every set-up of the point back to the start: learn when in use, else off, with its curves,
// deviation, alternates and matched alternate cleared.
void resetSetupsForLearning(TestPointRecord& tp);

// The applied editor's values into every point (each keeping what `keepOwn` leaves it), every
// set-up reset for learning, and the learnt height dropped when "Relearn Z Height" was ticked.
void applyTestPropertiesToPoints(
    BoardModel& model, const std::vector<std::int32_t>& points, const TestPropertiesExchange& ex);

// The new tolerance into every point; tested set-ups pass when their deviation is at most it.
void applyToleranceToPoints(
    BoardModel& model, const std::vector<std::int32_t>& points, std::int16_t tolerance);

// Tested set-ups back to learnt, their current curves and deviation cleared.
void clearResultsOfPoints(BoardModel& model, const std::vector<std::int32_t>& points);

// Tested set-ups take their current curves as learnt curves and as alternate 0, then read learnt.
void replaceReferencesOfPoints(BoardModel& model, const std::vector<std::int32_t>& points);

// Tested set-ups store their current curves as their first free alternate and read learnt; a
// set-up whose five alternates are all held keeps its result. True when such a set-up was met.
bool saveAlternatesOfPoints(BoardModel& model, const std::vector<std::int32_t>& points);

// Set-ups in use lose alternates 1 to 4 and take alternate 0 as learnt curves; tested ones read
// learnt with their current curves cleared.
void deleteAlternatesOfPoints(BoardModel& model, const std::vector<std::int32_t>& points);

// The slots of the points as text, one line per slot: state, deviation, the first sample of each
// curve, the first sample of each alternate and the matched alternate (tests compare dumps).
std::string dumpSlots(const BoardModel& model, const std::vector<std::int32_t>& points);

} // namespace ktv
