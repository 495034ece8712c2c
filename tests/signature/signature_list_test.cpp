// The signature view's list: look-ups through the test-point table and the three Shell sorts.
#include "signature/signature_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace ktv
{
namespace
{

    // Pin text, range bitmask and deviation for one test point; ListOf writes them into the
    // record's Slot[1].
    struct Row {
        const char* pin;
        std::int16_t range;
        std::int16_t deviation;
    };

    // One test point per row, its set-up in slot 2, listed in row order.
    class ListOf
    {
    public:
        // Appends each row's record to table, then lists it with slot number 2, which the look-up
        // test shows reads Slot[1]. list is built over table in the initialiser, so table has to
        // stay declared before list so that it is constructed first.
        explicit ListOf(const std::vector<Row>& rows)
            : list(table)
        {
            for (const Row& r : rows) {
                TestPointRecord tp;
                tp.Pin = r.pin;
                tp.Slot[1].RangeBitmask = r.range;
                // Every row gets frequency bitmask 2, the value the look-up test reads back.
                tp.Slot[1].FrequencyBitmask = 2;
                tp.Slot[1].Reference.Deviation = r.deviation;
                const std::int32_t index = table.append(tp);
                list.entries().append({ index, 2, 0 });
            }
        }
        // Pins come back padded with blanks to 20 characters, as the look-up test shows for "A1",
        // so they are trimmed before comparing.
        std::vector<std::string> pins() const
        {
            std::vector<std::string> out;
            for (std::int32_t i = 0; i < list.entries().count(); ++i)
                out.emplace_back(trimRight(list.SV_GetSignaturePin(i)));
            return out;
        }
        std::vector<int> deviations() const
        {
            std::vector<int> out;
            for (std::int32_t i = 0; i < list.entries().count(); ++i)
                out.push_back(list.SV_GetSignatureError(i));
            return out;
        }

        GrowableTable<TestPointRecord> table;
        SignatureList list;
    };

    // Blanks around a number are allowed. Halves round to the even neighbour: 12.5 gives 12, 13.5
    // gives 14 and .5 gives 0. An exponent is read, so 1E2 is 100. Letters, inner blanks, empty
    // text or a value past the int32 range such as 9E9 give 99999, while the int32 maximum itself
    // still converts.
    TEST(SignatureList, PinNumbers)
    {
        const std::pair<const char*, std::int32_t> cases[] = { { "7", 7 }, { "  12  ", 12 },
            { "12.5", 12 }, { "13.5", 14 }, { "-3", -3 }, { "1E2", 100 }, { "+4", 4 }, { ".5", 0 },
            { "A3", 99999 }, { "", 99999 }, { "3A", 99999 }, { "1 2", 99999 }, { "9E9", 99999 },
            { "E5", 99999 }, { "1E", 99999 }, { "2147483647", 2147483647 } };
        for (const auto& [pin, number] : cases)
            EXPECT_EQ(pinNumberOf(pin), number) << '"' << pin << '"';
    }

    // The gaps are 1, 4 and 13. A gap above 1 is used only once count reaches three times it plus
    // one, so 13 brings in 4 and 40 brings in 13, while 12 and 39 stay one step short. Zero
    // entries give no gaps.
    TEST(SignatureList, GapSequences)
    {
        const std::pair<std::int32_t, std::vector<std::int32_t>> cases[] = { { 0, {} },
            { 1, { 1 } }, { 12, { 1 } }, { 13, { 4, 1 } }, { 40, { 13, 4, 1 } }, { 39, { 4, 1 } } };
        for (const auto& [count, gaps] : cases)
            EXPECT_EQ(shellSortGaps(count), gaps) << count;
    }

    // One entry with slot number 2. Its pin "A1" has no number, so it maps to 99999 like the
    // failing cases above.
    TEST(SignatureList, LookUpsReadTheListedSlot)
    {
        ListOf l({ { "A1", 8, 17 } });
        EXPECT_EQ(l.list.SV_GetSignatureError(0), 17);
        EXPECT_EQ(l.list.SV_GetSignatureRange(0), 8);
        EXPECT_EQ(l.list.SV_GetSignatureFrequency(0), 2);
        EXPECT_EQ(l.list.SV_GetSignaturePin(0), "A1                  ");
        EXPECT_EQ(l.list.SV_GetSignaturePinNumber(0), 99999);
        // ListOf never filled slot 6, so the deviation, range and frequency look-ups all read
        // zero.
        l.list.entries()[0].SlotNumber = 6;
        EXPECT_EQ(l.list.SV_GetSignatureError(0), 0);
        EXPECT_EQ(l.list.SV_GetSignatureRange(0), 0);
        EXPECT_EQ(l.list.SV_GetSignatureFrequency(0), 0);
    }

    // Returns the first list position holding the range. A range no entry has, here 16, also gives
    // 0, the same as a match at the top.
    TEST(SignatureList, FindFirstInstanceOfRange)
    {
        ListOf l({ { "1", 4, 0 }, { "2", 8, 0 }, { "3", 8, 0 } });
        EXPECT_EQ(l.list.SV_FindFirstInstanceOfRange(8), 1);
        EXPECT_EQ(l.list.SV_FindFirstInstanceOfRange(4), 0);
        EXPECT_EQ(l.list.SV_FindFirstInstanceOfRange(16), 0);
    }

    // Largest deviation comes first, and "b" and "c" tie at 30 and keep their input order. After
    // sorting, the spare entry must be back to its default value and the count unchanged.
    TEST(SignatureList, SortByDeviationPutsTheLargestFirstAndKeepsEqualsInOrder)
    {
        ListOf l({ { "a", 1, 5 }, { "b", 1, 30 }, { "c", 1, 30 }, { "d", 1, 12 } });
        l.list.SV_ShellSortByDeviation();
        EXPECT_EQ(l.deviations(), (std::vector<int> { 30, 30, 12, 5 }));
        EXPECT_EQ(l.pins(), (std::vector<std::string> { "b", "c", "d", "a" }));
        EXPECT_EQ(l.list.entries().count(), 4);
        EXPECT_EQ(l.list.entries().spare(), SignatureViewEntry {});
    }

    // Pins order by number, with "A" last because it maps to 99999. The two "2" entries then order
    // by range, 1 before 8.
    TEST(SignatureList, SortByPinsIsNumericThenByRange)
    {
        ListOf l({ { "10", 4, 0 }, { "2", 8, 0 }, { "A", 1, 0 }, { "1", 2, 0 }, { "2", 1, 0 } });
        l.list.SV_ShellSortByPins();
        EXPECT_EQ(l.pins(), (std::vector<std::string> { "1", "2", "2", "10", "A" }));
        EXPECT_EQ(l.list.SV_GetSignatureRange(1), 1);
        EXPECT_EQ(l.list.SV_GetSignatureRange(2), 8);
    }

    // Ranges ascend, and inside each range pins order by number: range 1 holds 10, 2, A and 1,
    // which come out 1, 2, 10, A.
    TEST(SignatureList, SortByRangeGroupsRangesThenOrdersPins)
    {
        // Thirteen entries: the sort runs with gaps 4 and 1.
        std::vector<Row> rows;
        const std::int16_t ranges[] = { 16, 1, 4, 1, 8, 2, 1, 16, 4, 2, 8, 1, 4 };
        const char* pins[] = { "3", "10", "7", "2", "1", "9", "A", "5", "4", "8", "6", "1", "12" };
        for (int i = 0; i < 13; ++i)
            rows.push_back({ pins[i], ranges[i], 0 });
        ListOf l(rows);
        l.list.SV_ShellSortByRange();
        std::vector<int> gotRanges;
        for (std::int32_t i = 0; i < 13; ++i)
            gotRanges.push_back(l.list.SV_GetSignatureRange(i));
        EXPECT_EQ(gotRanges, (std::vector<int> { 1, 1, 1, 1, 2, 2, 4, 4, 4, 8, 8, 16, 16 }));
        EXPECT_EQ(l.pins(),
            (std::vector<std::string> {
                "1", "2", "10", "A", "8", "9", "4", "7", "12", "1", "6", "3", "5" }));
    }

    // With zero entries shellSortGaps gives no gaps, so each sort must return without touching the
    // list.
    TEST(SignatureList, EmptyListIsLeftAlone)
    {
        ListOf l({});
        l.list.SV_ShellSortByDeviation();
        l.list.SV_ShellSortByRange();
        l.list.SV_ShellSortByPins();
        EXPECT_EQ(l.list.entries().count(), 0);
    }

} // namespace
} // namespace ktv
