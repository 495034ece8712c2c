/*
 * Reads version-1.00 job files and converts them into the current board model in two steps.
 * V1_ReadBytes checks the header, then reads named sections one after another; readSection sends
 * each to keyed values, a name list or a fixed-layout table decoded field by field through Fields.
 * The results land in a Version1Job whose job values the caller seeds, for example through
 * startingFrom, so keys the file lacks keep those values. V1_Convert then moves the scratch tables
 * into the model, storing each slot's learnt pair through a caller-given callback.
 */
#include "database/version1_import.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <variant>

#include "database/binary_io.h"
#include "database/job_file_sections.h"
#include "platform/compat/line_reader.h"

namespace ktv
{

namespace
{

    using namespace jobfile;
    // A SignatureSlot on disk: two 16-bit bitmasks, four curves at 101-byte steps, then deviation
    // and setup state, as readSlot lays out.
    constexpr std::size_t kSlotFileSize = 412;
    // 26 bytes per track element, given to readUpperBound for the NTD section.
    constexpr std::size_t kTrackElementFileSize = 5 * 4 + 3 * 2;
    // Two 16-bit frame coordinates, then the notes text that readFrame takes from offset 4.
    constexpr std::size_t kFrameFileSize = 54;

    // The key list points into `j`, so it must be used before `j` moves or goes away; readSection
    // builds and uses it in one call.
    KeyList allocationKeys(Version1Job& j)
    {
        KeyList keys;
        for (std::size_t s = 0; s < kSlotsPerTestPoint; ++s) {
            // Slots are numbered from 1 in the keys: slot index 0 reads "SetASASig1RangeBitmask".
            const std::string n = std::to_string(s + 1);
            keys.push_back({ "SetASASig" + n + "RangeBitmask", &j.SetASA.SigRangeBitmask[s] });
            keys.push_back({ "SetASASig" + n + "FreqBitmask", &j.SetASA.SigFreqBitmask[s] });
        }
        const KeyList rest = {
            { "SetASATolerance", &j.SetASA.Tolerance },
            { "SetASAPrecharge", &j.SetASA.Precharge },
            { "SetASAProberSwitchComs", &j.SetASA.ProberSwitchComs },
            { "SetASABusTestStatus", &j.SetASA.BusTestStatus },
            { "SetASABusTestTolerance", &j.SetASA.BusTestTolerance },
            { "TPAAllPoints", &j.TPA.TPAAllPoints },
            { "TPAAllPointsGreater2", &j.TPA.TPAAllPointsGreater2 },
            { "TPAOneTestPerNet", &j.TPA.TPAOneTestPerNet },
            { "TPAEliminateMidNetPoints", &j.TPA.TPAEliminateMidNetPoints },
            { "TPAEliminateViaPoints", &j.TPA.TPAEliminateViaPoints },
            { "TPAEliminateSinglePinNets", &j.TPA.TPAEliminateSinglePinNets },
            { "TPAEliminateEliminateUC", &j.TPA.TPAEliminateUndefinedComponents },
            { "TPASurface", &j.TPA.TPASurface },
        };
        keys.insert(keys.end(), rest.begin(), rest.end());
        return keys;
    }

    // The old format knows two alignment points without Z, and the learnt board height, which is
    // read and dropped.
    KeyList proberKeys(Version1Job& j, std::int32_t& learntBoardHeight)
    {
        return {
            { "Prober Alignment 1 X", &j.Alignment[0].X },
            { "Prober Alignment 1 Y", &j.Alignment[0].Y },
            { "Prober Alignment 2 X", &j.Alignment[1].X },
            { "Prober Alignment 2 Y", &j.Alignment[1].Y },
            { "Prober Alignment 1 Desc", &j.Alignment[0].Desc },
            { "Prober Alignment 2 Desc", &j.Alignment[1].Desc },
            { "Prober Learnt Board Hgt", &learntBoardHeight },
            { "Prober Safe Fly Height", &j.ProberSafeFlyHeight },
        };
    }

    // Fields of a fixed-layout record, read by offset.
    struct Fields {
        // Start of one record; every offset read below must lie inside it, which readTable ensures
        // by taking the whole block first.
        const unsigned char* p;

        template <std::size_t N> void text(std::size_t at, FixedText<N>& t) const
        {
            // Copies exactly N raw bytes, adding no terminator and stripping no padding.
            std::memcpy(t.data(), p + at, N);
        }
        std::int16_t i16(std::size_t at) const { return loadI16(p + at); }
        std::int32_t i32(std::size_t at) const { return loadI32(p + at); }
        void curve(std::size_t at, SignatureCurve& c) const
        {
            std::memcpy(c.data(), p + at, c.size());
        }
    };

    // PadFileRecordV1, 151 bytes.
    void readPad(PadFileRecordV1& r, Fields f)
    {
        // Offsets follow a packed layout with no alignment gaps: NetName spans 7 to 56, so
        // Component starts at 57, and PadCodeNumber at 149 ends the 151 bytes.
        f.text(0, r.OpCode);
        r.NetNumber = f.i32(3);
        f.text(7, r.NetName);
        f.text(57, r.Component);
        f.text(77, r.Pin);
        f.text(81, r.PackageDescription);
        f.text(121, r.MidnetPoint);
        r.HoleSize = f.i16(122);
        f.text(124, r.Plated);
        r.Access = f.i16(125);
        r.X = f.i32(127);
        r.Y = f.i32(131);
        r.FeatureShape = f.i16(135);
        r.FeatureSizeX = f.i16(137);
        r.FeatureSizeY = f.i16(139);
        r.FeatureRotation = f.i16(141);
        r.Status = f.i16(143);
        r.ComponentNumber = f.i16(145);
        r.TerminalNumber = f.i16(147);
        r.PadCodeNumber = f.i16(149);
    }

    // SignatureSlot, 412 bytes, as in the current format.
    void readSlot(SignatureSlot& s, Fields f)
    {
        s.RangeBitmask = f.i16(0);
        s.FrequencyBitmask = f.i16(2);
        // The curves sit 101 bytes apart (4, 105, 206, 307), and the last ends at 408, where
        // Deviation begins.
        f.curve(4, s.Reference.LearntOCCurve);
        f.curve(105, s.Reference.LearntCurve);
        f.curve(206, s.Reference.CurrentOCCurve);
        f.curve(307, s.Reference.CurrentCurve);
        s.Reference.Deviation = f.i16(408);
        s.Reference.SetupState = f.i16(410);
    }

    // TestPointFileRecordV1, 2254 bytes; its last 16 bytes are not read.
    void readTestPoint(TestPointFileRecordV1& r, Fields f)
    {
        r.NetNumber = f.i32(0);
        f.text(4, r.NetName);
        f.text(54, r.Component);
        f.text(74, r.Pin);
        f.text(78, r.PackageDescription);
        r.X = f.i32(118);
        r.Y = f.i32(122);
        r.Access = f.i16(126);
        f.text(128, r.Remark40);
        r.LearnedZ = f.i32(168);
        r.SwitchableCommons = f.i16(172);
        for (std::size_t s = 0; s < kSlotsPerTestPoint; ++s)
            readSlot(r.Slot[s], Fields { f.p + 174 + kSlotFileSize * s });
        r.Tolerance = f.i16(2234);
        r.Precharge = f.i16(2236);
    }

    void readFrame(VisualCompareFrame& v, Fields f)
    {
        v.FrameX = f.i16(0);
        v.FrameY = f.i16(2);
        f.text(4, v.Notes);
    }

    template <class T, class Read>
    void readTable(
        ByteReader& r, GrowableTable<T>& table, std::size_t size, const char* what, Read read)
    {
        // The file stores the upper bound, so the table holds n + 1 records, indices 0 to n, the
        // last being the spare element.
        const std::int32_t n = readUpperBound(r, size, what);
        table.resizeUpperBound(n);
        const auto* p
            = reinterpret_cast<const unsigned char*>(r.take(size * (std::size_t(n) + 1)).data());
        for (std::int32_t i = 0; i <= n; ++i, p += size)
            read(table[static_cast<std::size_t>(i)], Fields { p });
    }

    template <class V, class A> void readArray(ByteReader& r, std::vector<V, A>& a)
    {
        for (V& v : a)
            v = sizeof(V) == 2 ? static_cast<V>(r.i16()) : static_cast<V>(r.i32());
    }

    void readSection(ByteReader& r, const std::string& name, Version1Job& job)
    {
        if (name == "Layer") {
            // Layer names come one per name field until the end key, which is not stored.
            for (std::string item = readName(r); item != kEndKey; item = readName(r))
                job.LayerList.push_back(item);
        } else if (name == "SetASATPAllocation") {
            readKeyed(r, allocationKeys(job));
        } else if (name == "ProberInformation") {
            std::int32_t learntBoardHeight = 0;
            readKeyed(r, proberKeys(job, learntBoardHeight));
        } else if (name == "IPC-D-356") {
            readTable(r, job.Pads, kPadFileRecordV1Size, "IPC-D-356", readPad);
        } else if (name == "NTD") {
            // Tracks are stored array by array, not record by record: the shared upper bound sizes
            // every array, then each is read whole in the order forEachArray gives.
            const std::int32_t n = readUpperBound(r, kTrackElementFileSize, "NTD");
            job.Tracks.resizeUpperBound(n);
            job.Tracks.forEachArray([&](auto& a) { readArray(r, a); });
        } else if (name == "TestPoint") {
            readTable(r, job.TestPoints, kTestPointFileRecordV1Size, "TestPoint", readTestPoint);
        } else if (name == "VisualCompareFrames") {
            readTable(r, job.VisualCompareFrames, kFrameFileSize, "VisualCompareFrames", readFrame);
        }
        // Any other name has no body: the next bytes are the next name.
    }

} // namespace

Version1Job Version1Job::startingFrom(const BoardModel& model)
{
    Version1Job job;
    job.SetASA = model.SetASA;
    job.TPA = model.TPA;
    job.Alignment = { model.ProberAlignment[0], model.ProberAlignment[1] };
    job.ProberSafeFlyHeight = model.ProberSafeFlyHeight;
    return job;
}

void V1_InitArrays(Version1Job& job)
{
    job.Pads.clear();
    job.Tracks.clear();
    job.TestPoints.clear();
    job.VisualCompareFrames.clear();
}

Version1ReadResult V1_ReadBytes(Version1Job& job, std::string_view bytes)
{
    // Emptied up front so a wrong version or a failure never leaves tables from an earlier read;
    // job values are kept.
    V1_InitArrays(job);
    job.LayerList.clear();
    Version1ReadResult result;
    try {
        ByteReader r(bytes);
        // The header is one name field whose last four bytes must read "1.00".
        if (r.take(kNameWidth).substr(kNameWidth - 4) != "1.00") {
            result.status = Version1ReadStatus::WrongVersion;
            return result;
        }
        // The read ends where no further complete name is left.
        while (r.remaining() >= kNameWidth)
            readSection(r, readName(r), job);
        result.status = Version1ReadStatus::Read;
    } catch (const RefusedFile& e) {
        result.detail = e.detail;
    } catch (const std::exception& e) {
        result.detail = e.what();
    }
    return result;
}

Version1ReadResult V1_Read_File(Version1Job& job, const std::filesystem::path& path)
{
    const std::optional<std::string> bytes = readWholeFile(path.string());
    if (!bytes) {
        // Emptied here too, so an unreadable file leaves the same state as a failed read.
        V1_InitArrays(job);
        return { Version1ReadStatus::Failed, "cannot open " + path.string() };
    }
    return V1_ReadBytes(job, *bytes);
}

void V1_CopyCurve(SignatureCurve& target, const SignatureCurve& source)
{
    // Only points 0 to 99 are copied; the target's point 100 keeps whatever it held.
    std::copy_n(source.begin(), 100, target.begin());
}

void V1_Convert(Version1Job&& job, BoardModel& model, const StoreLearntAsAlternate0& storeAlternate)
{
    // Pads: every element, spare included; the 4-character pin padded to 20 with blanks.
    const auto& oldPads = job.Pads.elements();
    GrowableTable<PadRecord> pads;
    // Same upper bound as the old table, so the old spare element becomes the new spare.
    pads.resizeUpperBound(job.Pads.upperBound());
    for (std::size_t i = 0; i < oldPads.size(); ++i) {
        const PadFileRecordV1& o = oldPads[i];
        PadRecord& p = pads[i];
        p.OpCode = o.OpCode;
        p.NetNumber = o.NetNumber;
        p.NetName = o.NetName;
        p.Component = o.Component;
        p.Pin = o.Pin.view();
        p.PackageDescription = o.PackageDescription;
        p.MidnetPoint = o.MidnetPoint;
        p.HoleSize = o.HoleSize;
        p.Plated = o.Plated;
        p.Access = o.Access;
        p.X = o.X;
        p.Y = o.Y;
        p.FeatureShape = o.FeatureShape;
        p.FeatureSizeX = o.FeatureSizeX;
        p.FeatureSizeY = o.FeatureSizeY;
        p.FeatureRotation = o.FeatureRotation;
        p.Status = o.Status;
        p.ComponentNumber = o.ComponentNumber;
        p.TerminalNumber = o.TerminalNumber;
        p.PadCodeNumber = o.PadCodeNumber;
    }

    // Test points: the old fields, the curves without point 100, the learnt pair as alternate 0.
    // The spare element is converted like the records: while the alternates are stored it stands
    // as a record in front of a second spare, which goes again afterwards.
    const auto& oldPoints = job.TestPoints.elements();
    GrowableTable<TestPointRecord> points;
    // With an old upper bound of 3, the old elements are 0 to 3 and the new 0 to 4: element 3 is
    // converted like a record while element 4 serves as spare, and the shrink below drops it
    // again.
    points.resizeUpperBound(job.TestPoints.upperBound() + 1);
    for (std::size_t i = 0; i < oldPoints.size(); ++i) {
        const TestPointFileRecordV1& o = oldPoints[i];
        TestPointRecord& t = points[i];
        t.NetNumber = o.NetNumber;
        t.NetName = o.NetName;
        t.Component = o.Component;
        t.Pin = o.Pin.view();
        t.PackageDescription = o.PackageDescription;
        t.X = o.X;
        t.Y = o.Y;
        t.Access = o.Access;
        t.Remark40 = o.Remark40;
        t.LearnedZ = o.LearnedZ;
        t.SwitchableCommons = o.SwitchableCommons;
        for (std::size_t s = 0; s < kSlotsPerTestPoint; ++s) {
            const SignatureSlot& from = o.Slot[s];
            SignatureSlot& to = t.Slot[s];
            to.RangeBitmask = from.RangeBitmask;
            to.FrequencyBitmask = from.FrequencyBitmask;
            to.Reference.Deviation = from.Reference.Deviation;
            to.Reference.SetupState = from.Reference.SetupState;
            V1_CopyCurve(to.Reference.LearntOCCurve, from.Reference.LearntOCCurve);
            V1_CopyCurve(to.Reference.LearntCurve, from.Reference.LearntCurve);
            V1_CopyCurve(to.Reference.CurrentOCCurve, from.Reference.CurrentOCCurve);
            V1_CopyCurve(to.Reference.CurrentCurve, from.Reference.CurrentCurve);
            // The callback gets the table and the point index, not a record reference, and slots
            // counted from 1.
            storeAlternate(points, static_cast<std::int32_t>(i), static_cast<int>(s + 1));
            // Set after the callback, so whatever it stored starts unmatched.
            points[i].Alternates[s].MatchedAlternate = 0;
        }
        t.Tolerance = o.Tolerance;
        t.Precharge = o.Precharge;
    }
    // Back to the old upper bound, removing the extra spare that only the alternate stores needed.
    points.resizeUpperBound(job.TestPoints.upperBound());

    model.PadTable = std::move(pads);
    // Tracks and layer list are moved out of `job`, which is taken as an rvalue; the small job
    // values are copied.
    model.Tracks = std::move(job.Tracks);
    model.TestPointTable = std::move(points);
    model.LayerList = std::move(job.LayerList);
    model.SetASA = job.SetASA;
    model.TPA = job.TPA;
    // Only X, Y and description are set; the other fields of each model alignment point, such as
    // Z, keep their values.
    for (std::size_t p = 0; p < job.Alignment.size(); ++p) {
        model.ProberAlignment[p].X = job.Alignment[p].X;
        model.ProberAlignment[p].Y = job.Alignment[p].Y;
        model.ProberAlignment[p].Desc = job.Alignment[p].Desc;
    }
    model.ProberSafeFlyHeight = job.ProberSafeFlyHeight;
}

} // namespace ktv
