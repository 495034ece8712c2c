// The station bench: a job database on the bed, its placement, injected faults, and what the
// probe touches.
#include "bench_pads.h"
#include "temp_folder.h"

#include "database/job_database.h"
#include "platform/compat/safe_write.h"
#include "simulator/bench_file.h"
#include "simulator/cad/cad_board.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ktv::sim
{
namespace
{

    class StationBench : public ::testing::Test
    {
    protected:
        StationBench()
        {
            BoardModel board;
            // Pads 0 to 4 are indexed in the order they are appended: R1.1 on net A, R1.2 and C1.1
            // on B, U1.3 on A and R9.1 on N9; padUnder returns these indices.
            board.PadTable.append(test::benchPad("A", "R1", "1", 1000, 1000, 40, true));
            board.PadTable.append(test::benchPad("B", "R1", "2", 1100, 1000, 40, true));
            board.PadTable.append(test::benchPad("B", "C1", "1", 1500, 1000, 40, true));
            board.PadTable.append(test::benchPad("A", "U1", "3", 2000, 1000, 40, true));
            board.PadTable.append(test::benchPad("N9", "R9", "1", 3000, 1000, 40, true));
            const auto folder = station_.home();
            EXPECT_TRUE(MDI_Write_KTVDatabase(board, folder / "bed.ktv").ok);
            // Three faults are valid, while Crooked is meant to be the single error reported,
            // without failing the load.
            EXPECT_TRUE(writeFileAtomically(folder / "bench.txt",
                "; the bench\r\n"
                "Board=bed.ktv\r\n"
                "Placement=-400,-200,90\r\n"
                "Fault=Open U1 3\r\n"
                "Fault=ChangedValue R1 1 2\r\n"
                "Fault=ShortToNet C1 1 N9\r\n"
                "Fault=Crooked R1 1\r\n"));
        }

        // Maps board coordinates to machine coordinates and returns the pad found there; a miss
        // fails the test and returns 0, which is also a real pad index.
        std::size_t padUnder(double boardX, double boardY)
        {
            double x = 0, y = 0;
            bench_.toMachine(boardX, boardY, x, y);
            const auto p = bench_.padAt(x, y);
            EXPECT_TRUE(p.has_value());
            return p.value_or(0);
        }

        test::TempStationFolder station_;
        Bench bench_;
        std::vector<std::string> errors_;
    };

    TEST_F(StationBench, BenchFileSetsBoardPlacementAndFaults)
    {
        ASSERT_TRUE(loadBenchFile(station_.home() / "bench.txt", bench_, errors_)) << errors_.at(0);
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find("Crooked"), std::string::npos);

        // Turned a quarter: board X runs along machine Y.
        double x = 0, y = 0;
        // With Placement -400,-200,90, board X of 1000 leaves machine X at -400 and moves machine
        // Y by 25.399956, which is 1000 thou in millimetres.
        bench_.toMachine(1000, 0, x, y);
        EXPECT_NEAR(x, -400.0, 1e-9);
        EXPECT_NEAR(y, -200.0 + 25.399956, 1e-9);
        EXPECT_EQ(padUnder(1000, 1000), 0u);
        // The point 1115, 1010 lies 15 and 10 off pad 1's centre, inside its 40 thou width; 1300
        // lies between pads and finds none.
        EXPECT_EQ(padUnder(1115, 1010), 1u); // within the 40 thou pad
        bench_.toMachine(1300, 1000, x, y);
        EXPECT_FALSE(bench_.padAt(x, y).has_value());

        // The open pin is cut from its net and finds nothing itself.
        EXPECT_FALSE(bench_.nodeAtPad(3).connected);
        const hmx::NodeCircuit a = bench_.nodeAtPad(0);
        EXPECT_EQ(a.forwardJunctions, 0);
        // The ChangedValue fault on R1 pin 1 doubles that pin's resistance.
        EXPECT_DOUBLE_EQ(a.resistanceOhms, 2 * hmx::pinCircuit("R1", "1").resistanceOhms);
        // The short joins B and N9 from either side.
        const hmx::NodeCircuit b = bench_.nodeAtPad(1);
        EXPECT_TRUE(std::isfinite(b.resistanceOhms));
        // The short gives B a lower resistance than R1.2 alone, and pad 4 on N9 sees the same
        // value.
        EXPECT_LT(b.resistanceOhms, hmx::pinCircuit("R1", "2").resistanceOhms);
        EXPECT_DOUBLE_EQ(bench_.nodeAtPad(4).resistanceOhms, b.resistanceOhms);

        // Clearing the faults reconnects the open pin.
        bench_.clearFaults();
        EXPECT_TRUE(bench_.nodeAtPad(3).connected);
    }

    TEST_F(StationBench, UnreadableBoardFailsTheBench)
    {
        ASSERT_TRUE(writeFileAtomically(station_.home() / "bench.txt", "Board=missing.ktv\r\n"));
        // A missing board fails the bench with one error that names the file; a bench file that
        // does not exist fails as well.
        EXPECT_FALSE(loadBenchFile(station_.home() / "bench.txt", bench_, errors_));
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find("missing.ktv"), std::string::npos);
        EXPECT_FALSE(loadBenchFile(station_.home() / "none.txt", bench_, errors_));
    }

    TEST_F(StationBench, BoardFromAnIpcD356Netlist)
    {
        const auto netlist = station_.home() / "board.ipc";
        std::filesystem::copy_file(
            std::filesystem::path(KTV_FIXTURES_DIR) / "ipcd356/cust_lf.ipc", netlist);
        ASSERT_TRUE(writeFileAtomically(station_.home() / "bench.txt", "Board=board.ipc\r\n"));
        // Without a board reader, the netlist cannot be loaded; passing readCadBoard lets the same
        // bench file load.
        EXPECT_FALSE(loadBenchFile(station_.home() / "bench.txt", bench_, errors_)); // no reader
        errors_.clear();
        ASSERT_TRUE(loadBenchFile(station_.home() / "bench.txt", bench_, errors_, readCadBoard))
            << errors_.at(0);
        BoardModel board;
        std::string why;
        ASSERT_TRUE(readCadBoard(netlist, board, why)) << why;
        const PadRecord& gnd = board.PadTable[0];
        ASSERT_EQ(gnd.NetName.trimmedRight(), "GND");
        // Pad 0 of the netlist is on GND, and the bench node under it reads below one ohm.
        EXPECT_LT(bench_.nodeAtPad(padUnder(gnd.X, gnd.Y)).resistanceOhms, 1.0);
    }

    TEST_F(StationBench, BoardFromAGenCadFile)
    {
        const auto file = station_.home() / "board.CAD";
        std::filesystem::copy_file(
            std::filesystem::path(KTV_FIXTURES_DIR) / "gencad/board.cad", file);
        ASSERT_TRUE(writeFileAtomically(station_.home() / "bench.txt", "Board=board.CAD\r\n"));
        ASSERT_TRUE(loadBenchFile(station_.home() / "bench.txt", bench_, errors_, readCadBoard))
            << errors_.at(0);
        BoardModel board;
        std::string why;
        ASSERT_TRUE(readCadBoard(file, board, why)) << why;
        EXPECT_EQ(board.PadTable.count(), 16);
        const PadRecord& via = board.PadTable[11];
        ASSERT_EQ(via.Component.trimmedRight(), "VIA");
        // The bench's pad index matches the index in the board the reader returns, so the reader's
        // pad order is kept.
        EXPECT_EQ(padUnder(via.X, via.Y), 11u);

        // A file the reader refuses leaves the board as it was and says why.
        ASSERT_TRUE(writeFileAtomically(file, "$HEADER\r\nUNITS USER 0\r\n$ENDHEADER\r\n"));
        EXPECT_FALSE(readCadBoard(file, board, why));
        EXPECT_EQ(why.substr(0, why.find('\n')), "GenCad File Not Opened.");
        EXPECT_EQ(board.PadTable.count(), 16);
    }

} // namespace
} // namespace ktv::sim
