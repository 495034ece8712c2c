/*
 * Checks ordering the test-point table by component and then pin. STP_IsSorted reports the order.
 * STP_EnsureSorted returns whether it rebuilt and advances STP_RebuildGeneration only in that
 * case. pinSortKey turns pin text into a number, and STP_RebuildArray rebuilds from a list of
 * components. fillTable stores each record's starting index in NetNumber so moved records can be
 * traced.
 */
#include "database/board_model.h"
#include "testpoints/test_point_order.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace ktv;

namespace
{

using Point = std::pair<std::string, std::string>; // component, pin

void fillTable(const std::vector<Point>& points)
{
    // Resetting the model keeps earlier tests' records out of the table.
    gBoardModel.reset();
    for (std::size_t i = 0; i < points.size(); ++i) {
        TestPointRecord r;
        r.Component = points[i].first;
        r.Pin = points[i].second;
        r.NetNumber = static_cast<std::int32_t>(i); // remembers the original place
        gTestPointTable.append(r);
    }
}

// The fixed-width fields are trimmed of trailing padding so they compare as plain strings.
std::vector<Point> tableContents()
{
    std::vector<Point> out;
    for (const auto& r : gTestPointTable.records())
        out.emplace_back(
            std::string(r.Component.trimmedRight()), std::string(r.Pin.trimmedRight()));
    return out;
}

struct OrderCase {
    const char* name;
    std::vector<Point> before;
    std::vector<Point> after;
};

class Ordering : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(Ordering, RebuildsInComponentAndPinOrder)
{
    const auto& c = GetParam();
    fillTable(c.before);
    // A case counts as already sorted exactly when its expected order equals its input. In that
    // case STP_EnsureSorted must return false and leave the generation unchanged.
    const bool wasSorted = c.before == c.after;
    EXPECT_EQ(STP_IsSorted(), wasSorted);
    const auto generation = STP_RebuildGeneration();
    EXPECT_EQ(STP_EnsureSorted(), !wasSorted);
    EXPECT_EQ(STP_RebuildGeneration(), generation + (wasSorted ? 0 : 1));
    EXPECT_EQ(tableContents(), c.after);
    EXPECT_TRUE(STP_IsSorted());
    // The table's spare record stays default and the count is unchanged after a rebuild.
    EXPECT_EQ(gTestPointTable.spare(), TestPointRecord {});
    EXPECT_EQ(gTestPointTable.count(), static_cast<std::int32_t>(c.before.size()));
}

// Components compare as padded text, so C10 comes before C2 and uppercase before lowercase. Pins
// compare by pinSortKey, where non-numeric pins get 99999, so 100000 sorts after X. Equal keys,
// such as A1 and B2 or 1B and 1A, keep their table order.
INSTANTIATE_TEST_SUITE_P(Cases, Ordering,
    ::testing::Values(OrderCase { "ComponentsByPaddedName",
                          { { "R10", "1" }, { "C2", "1" }, { "C10", "1" }, { "R1", "1" } },
                          { { "C10", "1" }, { "C2", "1" }, { "R1", "1" }, { "R10", "1" } } },
        OrderCase { "NumericPins", { { "U1", "10" }, { "U1", "2" }, { "U1", "1" } },
            { { "U1", "1" }, { "U1", "2" }, { "U1", "10" } } },
        OrderCase { "LettersAfterNumbersInTableOrder",
            { { "U1", "A1" }, { "U1", "3" }, { "U1", "B2" } },
            { { "U1", "3" }, { "U1", "A1" }, { "U1", "B2" } } },
        OrderCase { "EqualKeysKeepTableOrder", { { "U1", "1B" }, { "U1", "1A" } },
            { { "U1", "1B" }, { "U1", "1A" } } },
        OrderCase { "PinAbove99999AfterNonNumeric", { { "U1", "100000" }, { "U1", "X" } },
            { { "U1", "X" }, { "U1", "100000" } } },
        OrderCase { "CaseDistinctUpperFirst", { { "c1", "1" }, { "C1", "1" }, { "c1", "2" } },
            { { "C1", "1" }, { "c1", "1" }, { "c1", "2" } } },
        OrderCase { "InterleavedComponents",
            { { "R2", "2" }, { "C1", "2" }, { "R2", "1" }, { "C1", "1" }, { "R2", "VCC" } },
            { { "C1", "1" }, { "C1", "2" }, { "R2", "1" }, { "R2", "2" }, { "R2", "VCC" } } },
        OrderCase { "OneRecord", { { "R1", "1" } }, { { "R1", "1" } } },
        OrderCase { "Empty", {}, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ordering, RecordsMoveWhole)
{
    fillTable({ { "R2", "1" }, { "R1", "2" }, { "R1", "1" } });
    STP_EnsureSorted();
    // NetNumber carries each record's original place.
    EXPECT_EQ(gTestPointTable[0].NetNumber, 2);
    EXPECT_EQ(gTestPointTable[1].NetNumber, 1);
    EXPECT_EQ(gTestPointTable[2].NetNumber, 0);
}

TEST(Ordering, PinKeys)
{
    // Leading digits form the key, so 12A gives 12. A leading space or sign gives 99999. Inner
    // spaces are skipped, so "1 2" gives 12. E and D act as exponents, so 1E2 gives 100. Halves go
    // to the even number, so 2.5 gives 2 and 3.5 gives 4. Overflow saturates at 2147483647.
    const std::vector<std::pair<std::string, std::int32_t>> cases = { { "7", 7 }, { "12A", 12 },
        { "A1", 99999 }, { "VCC", 99999 }, { "", 99999 }, { " 5", 99999 }, { "-5", 99999 },
        { "2.5", 2 }, { "3.5", 4 }, { "1 2", 12 }, { "1E2", 100 }, { "1D1", 10 },
        { "99999999999", 2147483647 }, { "1E999", 2147483647 } };
    for (const auto& [pin, key] : cases)
        EXPECT_EQ(pinSortKey(FixedText<20>(pin)), key) << "pin '" << pin << "'";
}

TEST(Ordering, PartialListDropsUnlistedComponents)
{
    fillTable({ { "R1", "1" }, { "C1", "1" }, { "R1", "2" } });
    // Only R1 is listed: the two R1 records come first and the C1 record is dropped. The count
    // stays 3 and the freed last slot holds a default record.
    STP_RebuildArray({ FixedText<20>("R1") });
    ASSERT_EQ(gTestPointTable.count(), 3);
    EXPECT_TRUE(gTestPointTable[0].Component.equalsPadded("R1"));
    EXPECT_TRUE(gTestPointTable[1].Pin.equalsPadded("2"));
    EXPECT_EQ(gTestPointTable[2], TestPointRecord {});
}

} // namespace
