// The alternate signatures of a slot: up to five further accepted signatures (open-circuit and
// signature curves), kept interleaved in the slot's AlternateSignatureBlock. Apart from the job
// database, every write of alternate curves goes through these operations. Slots are 1 .. 5,
// alternates 0 .. 4; pair 1 is the slot's learnt pair, pair 2 its current pair. Only points
// 0 .. 99 are touched.
//
// A slot or pair number outside its range does nothing (gives 99 or false for the queries); a
// test point outside the table or an alternate outside 0 .. 4 raises SubscriptError.
#pragma once

#include "database/board_model.h"
#include "database/growable_table.h"

#include <cstdint>

namespace ktv
{

inline constexpr std::int16_t kPairLearnt = 1;
inline constexpr std::int16_t kPairCurrent = 2;
inline constexpr std::int16_t kNoFreeAlternate = 99;

void ASIG_ClearAlternate(GrowableTable<TestPointRecord>& table, std::int32_t testPoint,
    std::int16_t alternate, std::int16_t slot);
void ASIG_StoreAlternate(GrowableTable<TestPointRecord>& table, std::int32_t testPoint,
    std::int16_t alternate, std::int16_t pair, std::int16_t slot);
void ASIG_RestoreAlternate(GrowableTable<TestPointRecord>& table, std::int32_t testPoint,
    std::int16_t alternate, std::int16_t pair, std::int16_t slot);
// The lowest free alternate, or 99 when all five are present.
std::int16_t ASIG_FindFreeAlternate(
    const GrowableTable<TestPointRecord>& table, std::int32_t testPoint, std::int16_t slot);
// An alternate is present when its point-0 signature byte is not 0.
bool ASIG_HasAlternate(const GrowableTable<TestPointRecord>& table, std::int32_t testPoint,
    std::int16_t alternate, std::int16_t slot);

// The same on the process-wide test-point table.
void ASIG_ClearAlternate(std::int32_t testPoint, std::int16_t alternate, std::int16_t slot);
void ASIG_StoreAlternate(
    std::int32_t testPoint, std::int16_t alternate, std::int16_t pair, std::int16_t slot);
void ASIG_RestoreAlternate(
    std::int32_t testPoint, std::int16_t alternate, std::int16_t pair, std::int16_t slot);
std::int16_t ASIG_FindFreeAlternate(std::int32_t testPoint, std::int16_t slot);
bool ASIG_HasAlternate(std::int32_t testPoint, std::int16_t alternate, std::int16_t slot);

// Points 0 .. 99 of alternate `alternate` as two plain curves (point 100 left 0).
void alternateCurves(const AlternateSignatureBlock& block, std::int16_t alternate,
    SignatureCurve& openCircuit, SignatureCurve& signature);

} // namespace ktv
