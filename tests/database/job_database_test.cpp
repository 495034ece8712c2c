/*
 * Tests the job database file by writing boards and comparing them byte for byte with fixture
 * files, and by reading those fixtures back and writing them again. They also read a file several
 * times larger than the reader's window, and drive ByteReader with streams that deliver short
 * pieces. Damaged, truncated, old-version, over-long and non-regular inputs are expected to be
 * refused and leave the board untouched. Saves are checked to go through symbolic links, keep
 * permissions, and leave the earlier file in place when a value does not fit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "database/binary_io.h"
#include "database/job_database.h"
#include "platform/compat/operator_messages.h"
#include "temp_folder.h"

namespace ktv
{
namespace
{

    namespace fs = std::filesystem;

    // Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
    std::string slurp(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    void spit(const fs::path& p, std::string_view bytes)
    {
        // The temporary stream truncates any existing file and is closed at the end of the
        // statement. Binary mode keeps "\r\n" and other control bytes as given.
        std::ofstream(p, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path golden(const char* name)
    {
        // The fixtures live in the jobdb folder under the directory given at build time by
        // KTV_FIXTURES_DIR.
        return fs::path(KTV_FIXTURES_DIR) / "jobdb" / name;
    }

    class JobDatabase : public ::testing::Test
    {
    protected:
        test::TempFolder temp_;
        // Initialised from temp_, which is declared first and so is constructed before this
        // member.
        const fs::path dir_ = temp_.path();
    };

    SignatureCurve curve(int seed)
    {
        SignatureCurve c {};
        // Each point is seed plus three times its index, wrapped at 256. Seed 1 gives 1, 4, 7 and
        // so on.
        for (std::size_t p = 0; p < c.size(); ++p)
            c[p] = static_cast<std::uint8_t>((seed + 3 * static_cast<int>(p)) % 256);
        return c;
    }

    // The board that tests/database/make_job_golden.py writes as small.ktv.
    BoardModel smallBoard()
    {
        BoardModel m;
        m.BoardNotes = "Check U1 first";
        m.SetASA.SigRangeBitmask = { 1, 2, 4, 0, 16 };
        m.SetASA.SigFreqBitmask = { 2, 2, 2, 0, 4 };
        m.SetASA.Tolerance = 5;
        m.SetASA.Precharge = 1;
        m.SetASA.ProberSwitchComs = 15;
        m.SetASA.BusTestStatus = 1;
        m.SetASA.BusTestTolerance = 25;
        m.TPA.TPAAllPoints = 0;
        m.TPA.TPAAllPointsGreater2 = -1;
        m.TPA.TPAOneTestPerNet = 0;
        m.TPA.TPAEliminateViaPoints = 0;
        m.TPA.TPASurface = 2;
        m.ProberAlignment[0].X = 100.5; // halves go to the even neighbour
        m.ProberAlignment[0].Y = 200.5;
        m.ProberAlignment[0].Z = 11;
        m.ProberAlignment[0].Desc = "Fiducial A";
        m.ProberAlignment[1].X = 1500;
        m.ProberAlignment[1].Y = -250;
        m.ProberAlignment[1].Z = 22;
        m.ProberAlignment[1].Desc = "Fiducial B";
        m.ProberAlignment[2].X = 2999.5;
        m.ProberAlignment[2].Y = 40.2;
        m.ProberAlignment[2].Z = 33;
        m.ProberAlignment[2].MachineX = 5; // not stored
        m.ProberSafeFlyHeight = kLowProfileFlight;
        m.LayerList = { "1", "2" };

        PadRecord r1;
        r1.OpCode = "317";
        r1.NetNumber = 1;
        r1.NetName = "GND";
        r1.Component = "R1";
        r1.Pin = "1";
        r1.PackageDescription = "0805";
        r1.MidnetPoint = " ";
        r1.Plated = " ";
        r1.Access = 1;
        // Coordinates and sizes are stored as whole numbers and halves go to the even neighbour.
        // The read-back test expects 10.5 to become 10, 11.5 to become 12, 12.5 to become 12 and,
        // for u1, -3.5 to become -4.
        r1.X = 10.5;
        r1.Y = 11.5;
        r1.FeatureShape = 2;
        r1.FeatureSizeX = 12.5;
        r1.FeatureSizeY = 20;
        r1.ComponentNumber = 1;
        r1.TerminalNumber = 1;
        r1.PadCodeNumber = 10;
        m.PadTable.append(r1);
        PadRecord u1;
        u1.OpCode = "317";
        u1.NetNumber = 2;
        u1.NetName = "VCC";
        u1.Component = "U1";
        u1.Pin = "14";
        u1.PackageDescription = "SO14";
        u1.MidnetPoint = "M";
        u1.HoleSize = 30;
        u1.Plated = "P";
        u1.X = -3.5;
        u1.Y = 7;
        u1.FeatureShape = 1;
        u1.FeatureSizeX = 60;
        u1.FeatureSizeY = 60;
        u1.FeatureRotation = 90;
        u1.Status = kKeepOutStatus;
        u1.ComponentNumber = 3;
        u1.TerminalNumber = 4;
        u1.PadCodeNumber = 5;
        m.PadTable.append(u1);

        m.Tracks.append(1, 0, 0, 100, 0, 1, 8, 10);
        m.Tracks.append(2, -5, 6, 7, -8, 2, 12, 0);

        TestPointRecord tp;
        tp.NetNumber = 1;
        tp.NetName = "GND";
        tp.Component = "R1";
        tp.Pin = "1";
        tp.PackageDescription = "0805";
        tp.X = 10;
        tp.Y = 12;
        tp.Access = 1;
        tp.Remark40 = "carried";
        tp.LearnedZ = 1234;
        tp.ForceSafeFlyHeight = 1;
        tp.SwitchableCommons = kAllSwitchableCommons;
        tp.Slot[0] = { 1, 2, { curve(1), curve(2), curve(3), curve(4), 3, kSetupFail } };
        tp.Slot[4].RangeBitmask = 16;
        tp.Slot[4].FrequencyBitmask = 4;
        tp.Slot[4].Reference.SetupState = kSetupLearn;
        tp.Tolerance = 5;
        tp.BusTestEnable = 1;
        tp.ReservedByte1 = 1;
        tp.ReservedByte2 = 2;
        tp.ReservedByte3 = 3;
        tp.ReservedWord1 = -2;
        tp.ReservedByte4 = 4;
        tp.ReservedByte5 = 5;
        tp.ReservedByte6 = 6;
        tp.ReservedWord2 = 0x1234;
        tp.BusTestTolerance = 25;
        tp.ReservedWord3 = -3;
        // Both alternate blocks get nonzero values: the first lies in 1 to 255 and the second in 1
        // to 251. At p 100 and a 1 the second is (201 % 251) + 1, which is 202, as checked after
        // the read.
        for (std::size_t p = 0; p < kCurvePoints; ++p)
            for (std::size_t a = 0; a < 2; ++a) {
                tp.Alternates[0].AlternateOCCurves[AlternateSignatureBlock::at(p, a)]
                    = static_cast<std::uint8_t>((p + a) % 255 + 1);
                tp.Alternates[0].AlternateCurves[AlternateSignatureBlock::at(p, a)]
                    = static_cast<std::uint8_t>((2 * p + a) % 251 + 1);
            }
        tp.Alternates[0].MatchedAlternate = 1;
        tp.Alternates[2].MatchedAlternate = 4;
        m.TestPointTable.append(tp);

        VisualCompareFrame f;
        f.FrameX = 2;
        f.FrameY = -3;
        f.Notes = "scratch";
        m.VisualCompareFrames.append(f);
        m.AutoAlignParam1 = 7;
        m.AutoAlignParam2 = -9;
        // The empty middle entry checks that an empty critical net survives a write and a read.
        m.CriticalNets = { "GND", "", "VCC" };
        return m;
    }

    TEST_F(JobDatabase, WriterMatchesTheGoldenFiles)
    {
        struct Case {
            const char* golden;
            BoardModel model;
        };
        // The empty board is saved over the larger file of the small one.
        const Case cases[] = { { "small.ktv", smallBoard() }, { "empty.ktv", BoardModel() } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.golden);
            // Both cases write to the same path, and the empty board comes second. The byte
            // comparison only holds if the save cuts away the tail of the larger file it replaces.
            const fs::path out = dir_ / "job.ktv";
            ASSERT_TRUE(MDI_Write_KTVDatabase(c.model, out).ok);
            const std::string bytes = slurp(out);
            // The Layer section name sits at the same offset for both boards, so the sections
            // before it have the same length in these two files.
            EXPECT_EQ(bytes.substr(2486, 5), "Layer");
            // Comparing with == inside EXPECT_TRUE keeps a failure from printing the whole binary
            // contents.
            EXPECT_TRUE(bytes == slurp(golden(c.golden)));
            // The in-memory encoding is the same file.
            EXPECT_TRUE(encodeJobDatabase(c.model) == bytes);
        }
    }

    TEST_F(JobDatabase, GoldenFilesReadAndWriteBackByteForByte)
    {
        for (const char* name : { "empty.ktv", "small.ktv" }) {
            SCOPED_TRACE(name);
            BoardModel m;
            // The read starts from a reset model because the reader leaves in place any value the
            // file gives no section for.
            m.reset();
            const JobReadResult read = MDI_Read_KTVDatabase(m, golden(name));
            ASSERT_EQ(read.status, JobReadStatus::Read) << read.detail;
            ASSERT_TRUE(MDI_Write_KTVDatabase(m, dir_ / name).ok);
            EXPECT_TRUE(slurp(dir_ / name) == slurp(golden(name)));
        }
        BoardModel m;
        ASSERT_EQ(MDI_Read_KTVDatabase(m, golden("small.ktv")).status, JobReadStatus::Read);
        EXPECT_EQ(m.PadTable.count(), 2);
        EXPECT_EQ(m.PadTable[0].X, 10);
        EXPECT_EQ(m.PadTable[0].Y, 12);
        EXPECT_EQ(m.PadTable[0].FeatureSizeX, 12);
        EXPECT_EQ(m.PadTable[1].X, -4);
        EXPECT_EQ(m.ProberAlignment[0].X, 100);
        EXPECT_EQ(m.ProberAlignment[2].X, 3000);
        EXPECT_EQ(m.ProberAlignment[2].MachineX, 0);
        EXPECT_EQ(
            m.TestPointTable[0].Alternates[0].AlternateCurves[AlternateSignatureBlock::at(100, 1)],
            (2 * 100 + 1) % 251 + 1);
        EXPECT_EQ(m.LayerList, (std::vector<std::string> { "1", "2" }));
        EXPECT_EQ(m.CriticalNets, (CriticalNetList { "GND", "", "VCC" }));
        EXPECT_EQ(m.AutoAlignParam2, -9);
        EXPECT_EQ(m.ProberSafeFlyHeight, kLowProfileFlight);
    }

    // A board of many copies of the small board's records, each a little different: its file is
    // several times the reader's window.
    BoardModel largeBoard()
    {
        BoardModel m = smallBoard();
        const PadRecord pad = std::as_const(m.PadTable)[1];
        const TestPointRecord tp = std::as_const(m.TestPointTable)[0];
        for (int i = 0; i < 6000; ++i) {
            PadRecord p = pad;
            p.NetNumber = i;
            p.X = i;
            p.Pin = std::to_string(i);
            m.PadTable.append(p);
            m.Tracks.append(i, i, -i, 2 * i, 3, static_cast<std::int16_t>(i % 3), 8, 0);
        }
        for (int i = 0; i < 150; ++i) {
            TestPointRecord t = tp;
            t.LearnedZ = i;
            // The changed curve moves round the five slots, so each slot gets a differing copy.
            t.Slot[i % 5].Reference.CurrentCurve = curve(i);
            m.TestPointTable.append(t);
        }
        for (int i = 0; i < 3000; ++i)
            m.CriticalNets.push_back(i % 7 == 0 ? std::string() : "NET" + std::to_string(i));
        return m;
    }

    TEST_F(JobDatabase, AFileLargerThanTheReadersWindowReadsBackByteForByte)
    {
        const fs::path p = dir_ / "large.ktv";
        ASSERT_TRUE(MDI_Write_KTVDatabase(largeBoard(), p).ok);
        const std::string bytes = slurp(p);
        // Guards the point of the test: if the board shrank below this, the read would no longer
        // span several windows.
        ASSERT_GT(bytes.size(), std::size_t(1) << 20);
        BoardModel m;
        const JobReadResult r = MDI_Read_KTVDatabase(m, p);
        ASSERT_EQ(r.status, JobReadStatus::Read) << r.detail;
        // Re-encoding the model read back must reproduce the file exactly, which checks every
        // field rather than a few counts.
        EXPECT_TRUE(encodeJobDatabase(m) == bytes);
        // The counts are the small board's records plus the added ones: 2 + 6000 pads, 1 + 150
        // test points and 3 + 3000 critical nets.
        EXPECT_EQ(m.PadTable.count(), 6002);
        EXPECT_EQ(m.TestPointTable.count(), 151);
        EXPECT_EQ(m.CriticalNets.size(), std::size_t(3003));
    }

    // The same takes from a stream handed over in pieces of every size give the same bytes as
    // from memory; a take larger than the window still comes whole, and a stream that ends
    // before its announced size is a file that ends too early.
    TEST(ByteReader, AStreamReadThroughAWindowGivesTheBytesOfTheWholeBuffer)
    {
        std::string data;
        for (int i = 0; i < 3000; ++i)
            data += static_cast<char>(i * 7 % 251);
        // The takes repeat in this cycle. Several of them are larger than the smaller windows,
        // which checks that a take wider than the window still comes back whole.
        const std::size_t takes[] = { 1, 2, 4, 25, 3, 700, 9, 1500, 16 };
        struct Case {
            std::size_t window, piece;
        };
        const Case cases[]
            = { { 1, 1 }, { 3, 2 }, { 7, 7 }, { 64, 5 }, { 1000, 300 }, { 1 << 18, 1 << 18 } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.window);
            std::size_t fed = 0;
            ByteReader stream(
                data.size(),
                [&](char* out, std::size_t max) {
                    // The feed returns fewer bytes than asked for whenever the piece size or the
                    // data left is smaller, and 0 once all of data has been given.
                    const std::size_t n = std::min({ max, c.piece, data.size() - fed });
                    std::memcpy(out, data.data() + fed, n);
                    fed += n;
                    return n;
                },
                c.window);
            ByteReader memory(data);
            for (std::size_t k = 0; memory.remaining() > 0; ++k) {
                // The last take is shortened to the bytes left, so the loop ends exactly at the
                // end of the buffer.
                const std::size_t n = std::min(takes[k % std::size(takes)], memory.remaining());
                ASSERT_EQ(stream.remaining(), memory.remaining());
                ASSERT_EQ(stream.take(n), memory.take(n));
            }
            EXPECT_TRUE(stream.atEnd());
            // Once all announced bytes are taken, any further take is treated as a file that ends
            // too early.
            EXPECT_THROW(stream.take(1), TruncatedFileError);
        }
        // Announced 100 bytes, ends after 60.
        std::size_t fed = 0;
        ByteReader shorter(
            100,
            [&](char* out, std::size_t max) {
                // The feed stops after 60 bytes and returns 0 from then on, although 100 were
                // announced.
                const std::size_t n = std::min<std::size_t>(max, 60 - fed);
                std::memcpy(out, data.data() + fed, n);
                fed += n;
                return n;
            },
            16);
        EXPECT_EQ(shorter.take(50), std::string_view(data).substr(0, 50));
        // 50 bytes taken plus 20 more would need 70, which is past the 60 the feed gives.
        EXPECT_THROW(shorter.take(20), TruncatedFileError);
    }

    TEST_F(JobDatabase, MissingTrailingSectionsKeepThePreparedModel)
    {
        const std::string bytes = slurp(golden("small.ktv"));
        BoardModel m;
        m.AutoAlignParam1 = 0;
        // The file is cut just before the AutoAlign section name. Frames, which come earlier, are
        // still read, while the later sections are missing.
        const JobReadResult r = decodeJobDatabase(m, bytes.substr(0, bytes.find("AutoAlign")));
        ASSERT_EQ(r.status, JobReadStatus::Read) << r.detail;
        // The 0 set above does not come back: the expected 3 shows that the read itself gives the
        // model these values when the sections are absent.
        EXPECT_EQ(m.AutoAlignParam1, 3);
        EXPECT_EQ(m.AutoAlignParam2, 3);
        EXPECT_EQ(m.CriticalNets, CriticalNetList { "" });
        EXPECT_EQ(m.VisualCompareFrames.count(), 1);
    }

    void putI32(std::string& s, std::size_t at, std::int32_t v)
    {
        // Writes v little-endian. For example -1 becomes four 0xFF bytes, and 0x7FFFFFFF becomes
        // FF FF FF 7F.
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    }

    TEST_F(JobDatabase, DamagedFilesAreRefusedAndLeaveTheBoardAsItWas)
    {
        const std::string good = slurp(golden("small.ktv"));
        // The 4-byte count follows right after the 25-byte section name.
        const auto countAt = [&](const char* section) { return good.find(section) + 25; };
        auto withCount = [&](const char* section, std::int32_t n) {
            std::string s = good;
            putI32(s, countAt(section), n);
            return s;
        };
        std::string v100 = good;
        // Bytes 21 to 24 of the header hold the version text, which is replaced here with an older
        // one.
        v100.replace(21, 4, "1.00");
        std::string v120 = good;
        v120.replace(21, 4, "1.20");
        struct Case {
            const char* what;
            std::string bytes;
            JobReadStatus status;
            const char* message;
        };
        const Case cases[] = {
            { "shorter than the header", good.substr(0, 10), JobReadStatus::Failed,
                kMsgJobNotOpened },
            { "cut inside the notes", good.substr(0, 500), JobReadStatus::Failed,
                kMsgJobNotOpened },
            { "cut inside the pads", good.substr(0, countAt("IPC-D-356") + 200),
                JobReadStatus::Failed, kMsgJobNotOpened },
            { "cut inside the test points", good.substr(0, countAt("TestPoint") + 7000),
                JobReadStatus::Failed, kMsgJobNotOpened },
            { "cut inside the critical nets", good.substr(0, good.size() - 1),
                JobReadStatus::Failed, kMsgJobNotOpened },
            { "negative pad count", withCount("IPC-D-356", -1), JobReadStatus::Failed,
                kMsgJobNotOpened },
            { "huge pad count", withCount("IPC-D-356", 0x7FFFFFFF), JobReadStatus::Failed,
                kMsgJobNotOpened },
            { "huge track count", withCount("NTD", 1 << 30), JobReadStatus::Failed,
                kMsgJobNotOpened },
            { "huge critical-net count", withCount("CriticalNetTestList", 1000),
                JobReadStatus::Failed, kMsgJobNotOpened },
            { "version 1.00", v100, JobReadStatus::OldVersion, kMsgOldVersion },
            { "version 1.20", v120, JobReadStatus::OldVersion, kMsgOldVersion },
        };
        // Each case starts from a copy of the same board, so the encoding after a refused read can
        // be compared with the encoding before it.
        const BoardModel before = smallBoard();
        const std::string beforeBytes = encodeJobDatabase(before);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ScopedRecordingMessages messages;
            const fs::path p = dir_ / "damaged.ktv";
            spit(p, c.bytes);
            BoardModel m = before;
            const JobReadResult r = MDI_Read_KTVDatabase(m, p);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.message, c.message);
            // Only an old version is reported to the operator during the read. Other failures
            // carry their message in the result alone.
            EXPECT_EQ(messages.texts(),
                (c.status == JobReadStatus::OldVersion ? std::vector<std::string> { kMsgOldVersion }
                                                       : std::vector<std::string> {}));
            EXPECT_TRUE(encodeJobDatabase(m) == beforeBytes);
            EXPECT_EQ(m.LayerList, before.LayerList);
        }
        BoardModel m;
        // A path that does not exist gives the same message as a damaged file.
        EXPECT_EQ(MDI_Read_KTVDatabase(m, dir_ / "missing.ktv").message, kMsgJobNotOpened);
    }

    TEST_F(JobDatabase, StrayBytesAfterTheLastCompleteSectionAreNotASection)
    {
        const std::string good = slurp(golden("small.ktv"));
        const std::string expected = encodeJobDatabase(smallBoard());
        // Fewer bytes than a name; a name no section has, then fewer bytes than a name.
        for (const std::string& tail : { std::string("\r\n\x1a"), std::string(30, '\0') }) {
            SCOPED_TRACE(tail.size());
            const fs::path p = dir_ / "tail.ktv";
            spit(p, good + tail);
            BoardModel m;
            const JobReadResult r = MDI_Read_KTVDatabase(m, p);
            ASSERT_EQ(r.status, JobReadStatus::Read) << r.detail;
            EXPECT_TRUE(encodeJobDatabase(m) == expected);
        }
        // A name cut off after the prober section: the sections before it are read.
        BoardModel m;
        // The Layer name starts at 2486, so cutting at 2490 leaves 4 bytes of it. The prober
        // section before it is read and the cut name is ignored.
        EXPECT_EQ(decodeJobDatabase(m, good.substr(0, 2490)).status, JobReadStatus::Read);
        EXPECT_EQ(m.SetASA.ProberSwitchComs, 15);
    }

    TEST_F(JobDatabase, OnlyARegularFileIsOpenedAsAJob)
    {
        const fs::path fifo = dir_ / "fifo.ktv";
        // The FIFO has no writer, so a reader that opened it for reading would block. The test
        // expects the refusal to come from the file type without waiting.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const BoardModel before = smallBoard();
        for (const fs::path& p : { dir_, fifo }) {
            SCOPED_TRACE(p.string());
            BoardModel m = before;
            const JobReadResult r = MDI_Read_KTVDatabase(m, p);
            EXPECT_EQ(r.status, JobReadStatus::Failed);
            EXPECT_EQ(r.message, kMsgJobNotOpened);
            EXPECT_NE(r.detail.find("not a regular file"), std::string::npos) << r.detail;
            EXPECT_TRUE(encodeJobDatabase(m) == encodeJobDatabase(before));
        }
    }

    TEST_F(JobDatabase, ACriticalNetThatCannotBeWrittenBackIsRefused)
    {
        // One entry of 40,000 characters: its count does not fit the signed 16-bit field.
        std::string bytes = slurp(golden("small.ktv"));
        // The file is cut right after the critical-net section name. It is then given a 32-bit
        // count of 0 and a 16-bit little-endian length of 40000, followed by 40000 characters.
        bytes.resize(bytes.find("CriticalNetTestList") + 25);
        bytes += std::string("\0\0\0\0", 4);
        bytes += static_cast<char>(40000 & 0xFF);
        bytes += static_cast<char>(40000 >> 8);
        bytes += std::string(40000, 'N');
        BoardModel m = smallBoard();
        const JobReadResult r = decodeJobDatabase(m, bytes);
        EXPECT_EQ(r.status, JobReadStatus::Failed);
        // The refused read leaves the board's critical nets as they were.
        EXPECT_EQ(m.CriticalNets, (CriticalNetList { "GND", "", "VCC" }));
        // The longest entry the field holds goes through.
        m.CriticalNets = { std::string(32767, 'N') };
        const std::string longest = encodeJobDatabase(m);
        BoardModel back;
        ASSERT_EQ(decodeJobDatabase(back, longest).status, JobReadStatus::Read);
        EXPECT_EQ(back.CriticalNets, m.CriticalNets);
    }

    TEST_F(JobDatabase, ASaveKeepsThePermissionsAndFollowsALink)
    {
        const fs::path real = dir_ / "real.ktv";
        const fs::path link = dir_ / "link.ktv";
        ASSERT_TRUE(MDI_Write_KTVDatabase(BoardModel(), real).ok);
        // The target is made owner read and write only. The save through the link must keep that
        // mode, keep the link a link, and write the new bytes into the target.
        fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
        fs::create_symlink("real.ktv", link);
        ASSERT_TRUE(MDI_Write_KTVDatabase(smallBoard(), link).ok);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(slurp(real) == slurp(golden("small.ktv")));
        EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
        // Exactly the target and the link remain, so the save leaves no other file behind in the
        // folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
    }

    TEST_F(JobDatabase, AFailedSaveKeepsThePreviousFile)
    {
        const fs::path p = dir_ / "job.ktv";
        ASSERT_TRUE(MDI_Write_KTVDatabase(smallBoard(), p).ok);
        const std::string previous = slurp(p);
        struct Case {
            const char* what;
            void (*spoil)(BoardModel&);
        };
        const Case cases[] = {
            { "pad X beyond 32 bits", [](BoardModel& m) { m.PadTable[0].X = 3e9; } },
            { "feature size beyond 16 bits",
                [](BoardModel& m) { m.PadTable[1].FeatureSizeY = 32767.5; } },
            { "test point Y not a number",
                [](BoardModel& m) { m.TestPointTable[0].Y = 0.0 / 0.0; } },
            { "alignment X beyond 32 bits",
                [](BoardModel& m) { m.ProberAlignment[1].X = -2147483649.0; } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            BoardModel m = smallBoard();
            c.spoil(m);
            const JobWriteResult r = MDI_Write_KTVDatabase(m, p);
            EXPECT_FALSE(r.ok);
            // Each spoiled value must fail with the detail "Overflow" and leave the earlier file's
            // bytes untouched.
            EXPECT_EQ(r.detail, "Overflow");
            EXPECT_TRUE(slurp(p) == previous);
        }
        // A save into a folder that does not exist fails, and the count that follows shows nothing
        // else was created in dir_ beside job.ktv.
        EXPECT_FALSE(MDI_Write_KTVDatabase(smallBoard(), dir_ / "no-such-folder" / "job.ktv").ok);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    }

} // namespace
} // namespace ktv
