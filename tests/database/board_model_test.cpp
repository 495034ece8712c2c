/*
 * Exercises the board model's tables and settings, each test building its own BoardModel except
 * the one on process-wide names. A fresh table keeps one default spare element past its count;
 * append fills that spare and returns its index, and removal shifts later records down. Revisions
 * come from a process-wide counter that several threads may draw on at once. The layer list is
 * rebuilt from pad access and track layers, or parsed back into top and bottom codes, and
 * oversized layer items are refused without touching the model.
 */
#include <gtest/gtest.h>

#include "database/board_model.h"

#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace ktv
{
namespace
{

    TEST(BoardModel, FreshTablesHoldOneEmptySpareElement)
    {
        BoardModel m;
        EXPECT_EQ(m.PadTable.count(), 0);
        ASSERT_EQ(m.PadTable.elements().size(), 1u);
        // A default record's fixed-width Component is 20 NUL characters, not blanks; CriticalNets
        // starts as a list holding one empty name rather than an empty list.
        EXPECT_EQ(m.PadTable[0].Component.view(), std::string(20, '\0'));
        EXPECT_EQ(m.Tracks.count(), 0);
        EXPECT_EQ(m.TestPointTable.count(), 0);
        EXPECT_EQ(m.VisualCompareFrames.count(), 0);
        EXPECT_EQ(m.CriticalNets, CriticalNetList { "" });
    }

    TEST(BoardModel, AppendFillsTheSpareAndRemoveMovesLaterRecordsDown)
    {
        BoardModel m;
        PadRecord a;
        a.Component = "R1";
        PadRecord b;
        b.Component = "R2";
        // append returns the new record's index, so after two appends upperBound is 2 and names
        // the spare, which must still equal a default record.
        EXPECT_EQ(m.PadTable.append(a), 0);
        EXPECT_EQ(m.PadTable.append(b), 1);
        EXPECT_EQ(m.PadTable.upperBound(), 2);
        EXPECT_EQ(m.PadTable[2], PadRecord {});
        // Removing index 0 moves R2 down to 0; trimmedRight is needed because assigned fixed text
        // is padded to its width.
        m.PadTable.removeAt(0);
        EXPECT_EQ(m.PadTable.count(), 1);
        EXPECT_EQ(m.PadTable[0].Component.trimmedRight(), "R2");
        const std::uint64_t before = m.PadTable.revision();
        // One record remains after the removal, so the record built in place by the callback lands
        // at index 1 and the spare moves on to 2.
        EXPECT_EQ(m.PadTable.appendInPlace([](PadRecord& pad) { pad.Component = "R3"; }), 1);
        EXPECT_GT(m.PadTable.revision(), before);
        EXPECT_EQ(std::as_const(m.PadTable)[1].Component.trimmedRight(), "R3");
        EXPECT_EQ(std::as_const(m.PadTable)[2], PadRecord {});
        m.PadTable.removeAt(1);

        // The track table keeps one vector per field, and TrackType holds two entries for one
        // track, so each column also carries a spare.
        EXPECT_EQ(m.Tracks.append(7, 1, 2, 3, 4, 1, 10, 0), 0);
        EXPECT_EQ(m.Tracks.count(), 1);
        EXPECT_EQ(m.Tracks.TrackType.size(), 2u);
        m.Tracks.removeAt(0);
        EXPECT_EQ(m.Tracks.count(), 0);
    }

    TEST(BoardModel, RevisionsAreNeverTakenTwiceWhateverThreadTakesThem)
    {
        // Caches are keyed on revisions: tables changed in several threads at once must still
        // get numbers no other change ever had.
        constexpr int kEach = 10000;
        // Each thread pushes only into its own vector, so nothing is shared while they run; after
        // joining, 4 × 10000 + 1 distinct numbers prove no revision repeated.
        std::vector<std::vector<std::uint64_t>> taken(4);
        std::vector<std::thread> threads;
        for (auto& numbers : taken)
            threads.emplace_back([&numbers] {
                for (int i = 0; i < kEach; ++i)
                    numbers.push_back(nextTableRevision());
            });
        for (std::thread& t : threads)
            t.join();
        std::set<std::uint64_t> all;
        for (const auto& numbers : taken)
            all.insert(numbers.begin(), numbers.end());
        all.insert(nextTableRevision());
        EXPECT_EQ(all.size(), taken.size() * kEach + 1);
        EXPECT_EQ(all.count(0), 0u);
    }

    TEST(BoardModel, RoomReservedForAFewMoreRecordsGrowsALargeTableByHalf)
    {
        // Adding a device's pads reserves room for them first; reserving the exact size each
        // time copied the whole table at every addition.
        BoardModel m;
        m.PadTable.reserve(1000);
        for (int i = 0; i < 1000; ++i)
            m.PadTable.append(PadRecord {});
        // Counts reallocations by comparing the address of element 0 before and after each reserve
        // of count + 4.
        int copies = 0;
        for (int device = 0; device < 200; ++device) {
            const PadRecord* before = &std::as_const(m.PadTable)[0];
            m.PadTable.reserve(m.PadTable.count() + 4);
            copies += &std::as_const(m.PadTable)[0] != before;
            for (int pin = 0; pin < 4; ++pin)
                m.PadTable.append(PadRecord {});
        }
        EXPECT_EQ(m.PadTable.count(), 1800);
        // The count runs from 1000 to 1800; growing by half needs about two moves (1000 to 1500 to
        // 2250), while exact reservation would move on each of the 200 rounds.
        EXPECT_LE(copies, 2);
    }

    TEST(BoardModel, ResetEmptiesTheBoardAndKeepsJobSettings)
    {
        BoardModel m;
        m.PadTable.append(PadRecord {});
        m.TestPointTable.append(TestPointRecord {});
        m.CriticalNets = { "A", "B" };
        m.SetASA.Tolerance = 7;
        m.ProberAlignment[0].Z = 12;
        m.AutoAlignParam1 = 3;
        m.TPA.TPASurface = 2;
        m.LayerCodeTop = "n/a";
        m.JobPath = "/jobs/a.ktv";
        // reset(true) empties the tables, CriticalNets and TPA and restores LayerCodeTop to "01",
        // but keeps SetASA, prober alignment, AutoAlignParam1 and JobPath.
        m.reset(true);
        EXPECT_EQ(m.PadTable.count(), 0);
        EXPECT_EQ(m.TestPointTable.count(), 0);
        EXPECT_EQ(m.CriticalNets, CriticalNetList { "" });
        EXPECT_EQ(m.SetASA.Tolerance, 7);
        EXPECT_EQ(m.ProberAlignment[0].Z, 12);
        EXPECT_EQ(m.AutoAlignParam1, 3);
        EXPECT_EQ(m.TPA.TPASurface, 0);
        EXPECT_EQ(m.LayerCodeTop, "01");
        EXPECT_EQ(m.JobPath, "/jobs/a.ktv");
        // The argument-free reset also replaces JobPath with the untitled path, blanks the notes
        // and sets BoardNotAligned to -1.
        m.reset();
        EXPECT_EQ(m.JobPath, BoardModel::untitledJobPath());
        EXPECT_TRUE(m.BoardNotes.isBlank());
        EXPECT_EQ(m.BoardNotAligned, -1);
    }

    TEST(BoardModel, ProcessWideNamesReferToTheProcessWideModel)
    {
        // Comparing addresses shows the global names alias the model's storage; ProberAlignment3
        // is index 2 and Sig5 is index 4, so the names count from one.
        EXPECT_EQ(&gPadTable, &gBoardModel.PadTable);
        EXPECT_EQ(&gTrackLayer, &gBoardModel.Tracks.TrackLayer);
        EXPECT_EQ(&gProberAlignment3Desc, &gBoardModel.ProberAlignment[2].Desc);
        EXPECT_EQ(&gSetASASig5FreqBitmask, &gBoardModel.SetASA.SigFreqBitmask[4]);
    }

    TEST(BoardModel, LayerListFollowsTheData)
    {
        BoardModel m;
        PadRecord p;
        // A pad reaching layer 3 and a track on layer 4 give the list 1 to 4 with no leading
        // zeros; DisplayLayer 3 still comes back as 1.
        p.Access = 3;
        m.PadTable.append(p);
        m.Tracks.append(0, 0, 0, 1, 1, 4, 8, 0);
        m.DisplayLayer = 3;
        rebuildLayerList(m);
        EXPECT_EQ(m.LayerCodeBottom, "4");
        EXPECT_EQ(m.LayerList, (std::vector<std::string> { "1", "2", "3", "4" }));
        EXPECT_EQ(m.DisplayLayer, 1);

        m.LayerCodeThrough = m.LayerCodeTop = "n/a";
        m.LayerCodeBottom = "2";
        m.PadTable.clear();
        m.Tracks.clear();
        rebuildLayerList(m);
        EXPECT_EQ(m.LayerList, (std::vector<std::string> { "2" }));

        // The first and last items become the top and bottom codes and DisplayLayer takes the
        // top's number; an empty list returns false and leaves the codes alone.
        m.LayerList = { "2", "5" };
        ASSERT_TRUE(layerCodesFromLayerList(m));
        EXPECT_EQ(m.LayerCodeTop, "2");
        EXPECT_EQ(m.LayerCodeBottom, "5");
        EXPECT_EQ(m.DisplayLayer, 2);
        m.LayerList.clear();
        EXPECT_FALSE(layerCodesFromLayerList(m));
        EXPECT_EQ(m.LayerCodeTop, "2");
    }

    TEST(BoardModel, LayerListStopsAtTheLayersTheBoardUses)
    {
        // A job whose last layer item names a layer far beyond any pad or track: the list goes as
        // far as the largest boards' layers, or the highest layer used when that is further.
        BoardModel m;
        // A bottom of 3000000 is accepted, yet the rebuilt list stops at 64 unless a pad reaches
        // further, as access 100 does below.
        m.LayerList = { "1", "3000000" };
        ASSERT_TRUE(layerCodesFromLayerList(m));
        rebuildLayerList(m);
        ASSERT_EQ(m.LayerList.size(), 64u);
        EXPECT_EQ(m.LayerList.back(), "64");

        PadRecord p;
        p.Access = 100;
        m.PadTable.append(p);
        m.LayerList = { "1", "3000000" };
        ASSERT_TRUE(layerCodesFromLayerList(m));
        rebuildLayerList(m);
        ASSERT_EQ(m.LayerList.size(), 100u);
        EXPECT_EQ(m.LayerList.back(), "100");
    }

    TEST(BoardModel, LayerItemsTooLargeForANumberAreRefused)
    {
        // A last layer item too large to read, or to count layers with, refuses the list as a
        // first item beyond the layer codes does; nothing of the model changes.
        for (const char* last : { "1e999", "1e10", "-1e10" }) {
            SCOPED_TRACE(last);
            BoardModel m;
            m.LayerList = { "1", last };
            EXPECT_FALSE(layerCodesFromLayerList(m));
            // "01" and "02" are a fresh model's codes, so they show the refused list wrote
            // nothing.
            EXPECT_EQ(m.LayerCodeTop, "01");
            EXPECT_EQ(m.LayerCodeBottom, "02");
        }
        // A bottom code that cannot be read bounds the rebuilt list no further than the layers in
        // use do.
        BoardModel m;
        // An unreadable bottom code leaves the rebuild at the 64-layer cap.
        m.LayerCodeBottom = "1e999";
        rebuildLayerList(m);
        ASSERT_EQ(m.LayerList.size(), 64u);
        EXPECT_EQ(m.LayerList.back(), "64");
    }

} // namespace
} // namespace ktv
