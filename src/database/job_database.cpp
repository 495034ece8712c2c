/*
 * Converts the board model to and from the job file's byte format. Writing goes through encodeJob:
 * a header, then three keyed sections whose keys point into a KeyedValues copy, the layer names,
 * the pad, test point and frame tables, the track arrays, the AutoAlign pair and the critical net
 * list. Record layouts are field functions such as padFields; each is used with RecordEncoder to
 * write and with RecordDecoder to read, so one list of offsets serves both directions. Reading in
 * decodeJob checks the header's version, reads named sections into a Staged copy until no complete
 * name is left, and writes to the model only once every section has been read.
 */
#include "database/job_database.h"

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

#include "database/binary_io.h"
#include "database/job_file_sections.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/safe_write.h"

namespace ktv
{
namespace
{

    using namespace jobfile;
    // Distance between slots in a test point record. The fixed offsets fit five slots: 194 + 5 ×
    // 412 = 2254, where Tolerance starts.
    constexpr std::size_t kSlotFileSize = 412;
    constexpr std::size_t kAlternateFileSize = 1012;
    // 26 bytes per track element. Used to check the NTD upper bound and to estimate the write
    // buffer.
    constexpr std::size_t kTrackElementFileSize = 5 * 4 + 3 * 2;

    // The values of the keyed sections, staged apart from the model while a file is read.
    struct KeyedValues {
        FixedText<1000> BoardNotes;
        JobTestProperties SetASA;
        AllocationOptions TPA;
        std::array<AlignmentPoint, 3> Alignment {};
        std::int32_t ProberSafeFlyHeight = 0;

        // Starts from the model's current values, so a key that the file leaves out keeps the
        // value the model had.
        static KeyedValues from(const BoardModel& m)
        {
            return { m.BoardNotes, m.SetASA, m.TPA, m.ProberAlignment, m.ProberSafeFlyHeight };
        }
        void applyTo(BoardModel& m) const
        {
            m.BoardNotes = BoardNotes;
            m.SetASA = SetASA;
            m.TPA = TPA;
            m.ProberAlignment = Alignment;
            m.ProberSafeFlyHeight = ProberSafeFlyHeight;
        }
    };

    // Each entry pairs a key name with a pointer into `v`; `v` must outlive the list, which serves
    // both writeKeyed and readKeyed.
    KeyList boardNotesKeys(KeyedValues& v)
    {
        return { { "BoardNotes", &v.BoardNotes } };
    }

    KeyList allocationKeys(KeyedValues& v)
    {
        KeyList keys;
        // Two keys per slot, numbered from 1; slot 0 gives "SetASASig1RangeBitmask" and
        // "SetASASig1FreqBitmask".
        for (std::size_t s = 0; s < kSlotsPerTestPoint; ++s) {
            const std::string n = std::to_string(s + 1);
            keys.push_back({ "SetASASig" + n + "RangeBitmask", &v.SetASA.SigRangeBitmask[s] });
            keys.push_back({ "SetASASig" + n + "FreqBitmask", &v.SetASA.SigFreqBitmask[s] });
        }
        const KeyList rest = {
            { "SetASATolerance", &v.SetASA.Tolerance },
            { "SetASAPrecharge", &v.SetASA.Precharge },
            { "SetASAProberSwitchComs", &v.SetASA.ProberSwitchComs },
            { "SetASABusTestStatus", &v.SetASA.BusTestStatus },
            { "SetASABusTestTolerance", &v.SetASA.BusTestTolerance },
            { "TPAAllPoints", &v.TPA.TPAAllPoints },
            { "TPAAllPointsGreater2", &v.TPA.TPAAllPointsGreater2 },
            { "TPAOneTestPerNet", &v.TPA.TPAOneTestPerNet },
            { "TPAEliminateMidNetPoints", &v.TPA.TPAEliminateMidNetPoints },
            { "TPAEliminateViaPoints", &v.TPA.TPAEliminateViaPoints },
            { "TPAEliminateSinglePinNets", &v.TPA.TPAEliminateSinglePinNets },
            { "TPAEliminateEliminateUC", &v.TPA.TPAEliminateUndefinedComponents },
            { "TPASurface", &v.TPA.TPASurface },
        };
        // The per-slot keys come first and the fixed keys after them, and writeKeyed writes them
        // in this order.
        keys.insert(keys.end(), rest.begin(), rest.end());
        return keys;
    }

    KeyList proberKeys(KeyedValues& v)
    {
        KeyList keys;
        // Coordinates for all three points come first, as "Prober Alignment 1 X" and so on, and
        // the three descriptions follow.
        for (std::size_t p = 0; p < 3; ++p) {
            const std::string n = "Prober Alignment " + std::to_string(p + 1);
            keys.push_back({ n + " X", &v.Alignment[p].X });
            keys.push_back({ n + " Y", &v.Alignment[p].Y });
            keys.push_back({ n + " Z", &v.Alignment[p].Z });
        }
        for (std::size_t p = 0; p < 3; ++p)
            keys.push_back(
                { "Prober Alignment " + std::to_string(p + 1) + " Desc", &v.Alignment[p].Desc });
        keys.push_back({ "Prober Safe Fly Height", &v.ProberSafeFlyHeight });
        return keys;
    }

    // ---- writing -------------------------------------------------------------------------------

    void writeKeyed(ByteWriter& w, std::string_view section, const KeyList& keys)
    {
        // Every name, section or key, takes one kNameWidth-wide text field.
        w.text(section, kNameWidth);
        for (const auto& [key, value] : keys) {
            w.text(key, kNameWidth);
            // Each value is written by the type it points to: int16 as 2 bytes and int32 as 4. A
            // double is rounded by toInt32 into 4 bytes, so a value out of range stops the write.
            // Any other type is written as text.
            std::visit(
                [&](auto* p) {
                    using T = std::remove_pointer_t<decltype(p)>;
                    if constexpr (std::is_same_v<T, std::int16_t>)
                        w.i16(*p);
                    else if constexpr (std::is_same_v<T, std::int32_t>)
                        w.i32(*p);
                    else if constexpr (std::is_same_v<T, double>)
                        w.i32(toInt32(*p));
                    else
                        w.text(*p);
                },
                value);
        }
        // kEndKey closes the section's key list.
        w.text(kEndKey, kNameWidth);
    }

    // Encoder and decoder of fixed-layout file records: one field list (below) drives both
    // directions.
    struct RecordEncoder {
        // Start of the record in the output buffer. at() gives an encoder for a nested block, so
        // slotFields can use offsets relative to its own slot.
        unsigned char* p;

        RecordEncoder at(std::size_t offset) const { return { p + offset }; }
        template <std::size_t N> void text(std::size_t at, const FixedText<N>& t) const
        {
            std::memcpy(p + at, t.data(), N);
        }
        template <std::size_t N>
        void bytes(std::size_t at, const std::array<std::uint8_t, N>& a) const
        {
            std::memcpy(p + at, a.data(), N);
        }
        void u8(std::size_t at, std::uint8_t v) const { p[at] = v; }
        void i16(std::size_t at, std::int16_t v) const { storeI16(p + at, v); }
        void i32(std::size_t at, std::int32_t v) const { storeI32(p + at, v); }
        // Coordinates and sizes kept as doubles: nearest integer, halves to even, overflow raised.
        void round16(std::size_t at, double v) const { storeI16(p + at, toInt16(v)); }
        void round32(std::size_t at, double v) const { storeI32(p + at, toInt32(v)); }
    };

    struct RecordDecoder {
        const unsigned char* p;

        RecordDecoder at(std::size_t offset) const { return { p + offset }; }
        template <std::size_t N> void text(std::size_t at, FixedText<N>& t) const
        {
            std::memcpy(t.data(), p + at, N);
        }
        template <std::size_t N> void bytes(std::size_t at, std::array<std::uint8_t, N>& a) const
        {
            std::memcpy(a.data(), p + at, N);
        }
        void u8(std::size_t at, std::uint8_t& v) const { v = p[at]; }
        void i16(std::size_t at, std::int16_t& v) const { v = loadI16(p + at); }
        void i32(std::size_t at, std::int32_t& v) const { v = loadI32(p + at); }
        // The file holds whole numbers, so reading needs no rounding: the stored integer becomes
        // the double.
        void round16(std::size_t at, double& v) const { v = loadI16(p + at); }
        void round32(std::size_t at, double& v) const { v = loadI32(p + at); }
    };

    // PadFileRecord, 167 bytes.
    template <class Pad, class Io> void padFields(Pad& r, const Io& io)
    {
        // Each offset is the field's first byte. Text fields copy exactly N bytes, so the distance
        // to the next offset must equal the FixedText size.
        io.text(0, r.OpCode);
        io.i32(3, r.NetNumber);
        io.text(7, r.NetName);
        io.text(57, r.Component);
        io.text(77, r.Pin);
        io.text(97, r.PackageDescription);
        io.text(137, r.MidnetPoint);
        io.i16(138, r.HoleSize);
        io.text(140, r.Plated);
        io.i16(141, r.Access);
        io.round32(143, r.X);
        io.round32(147, r.Y);
        io.i16(151, r.FeatureShape);
        io.round16(153, r.FeatureSizeX);
        io.round16(155, r.FeatureSizeY);
        io.i16(157, r.FeatureRotation);
        io.i16(159, r.Status);
        io.i16(161, r.ComponentNumber);
        io.i16(163, r.TerminalNumber);
        // 165 + 2 = 167, which is kPadFileRecordSize.
        io.i16(165, r.PadCodeNumber);
    }

    // SignatureSlot, 412 bytes.
    template <class Slot, class Io> void slotFields(Slot& s, const Io& io)
    {
        io.i16(0, s.RangeBitmask);
        io.i16(2, s.FrequencyBitmask);
        io.bytes(4, s.Reference.LearntOCCurve);
        io.bytes(105, s.Reference.LearntCurve);
        io.bytes(206, s.Reference.CurrentOCCurve);
        io.bytes(307, s.Reference.CurrentCurve);
        io.i16(408, s.Reference.Deviation);
        io.i16(410, s.Reference.SetupState);
    }

    // AlternateSignatureBlock, 1012 bytes.
    template <class Block, class Io> void alternateFields(Block& a, const Io& io)
    {
        io.bytes(0, a.AlternateOCCurves);
        io.bytes(505, a.AlternateCurves);
        io.i16(1010, a.MatchedAlternate);
    }

    // TestPointFileRecord, 7334 bytes.
    template <class Point, class Io> void testPointFields(Point& r, const Io& io)
    {
        io.i32(0, r.NetNumber);
        io.text(4, r.NetName);
        io.text(54, r.Component);
        io.text(74, r.Pin);
        io.text(94, r.PackageDescription);
        io.round32(134, r.X);
        io.round32(138, r.Y);
        io.i16(142, r.Access);
        io.text(144, r.Remark40);
        io.i32(184, r.LearnedZ);
        io.i16(188, r.ForceSafeFlyHeight);
        io.i16(190, r.OpenOnAllSlots);
        io.i16(192, r.SwitchableCommons);
        for (std::size_t s = 0; s < kSlotsPerTestPoint; ++s)
            slotFields(r.Slot[s], io.at(194 + kSlotFileSize * s));
        io.i16(2254, r.Tolerance);
        io.i16(2256, r.Precharge);
        io.i16(2258, r.BusTestEnable);
        // The reserved fields are read and written like any others, so a read followed by a write
        // keeps their bytes.
        io.u8(2260, r.ReservedByte1);
        io.u8(2261, r.ReservedByte2);
        io.u8(2262, r.ReservedByte3);
        io.i16(2263, r.ReservedWord1);
        io.u8(2265, r.ReservedByte4);
        io.u8(2266, r.ReservedByte5);
        io.u8(2267, r.ReservedByte6);
        io.i16(2268, r.ReservedWord2);
        io.i16(2270, r.BusTestTolerance);
        io.i16(2272, r.ReservedWord3);
        for (std::size_t s = 0; s < kSlotsPerTestPoint; ++s)
            alternateFields(r.Alternates[s], io.at(2274 + kAlternateFileSize * s));
    }

    // VisualCompareFrame, 54 bytes.
    template <class Frame, class Io> void frameFields(Frame& f, const Io& io)
    {
        io.i16(0, f.FrameX);
        io.i16(2, f.FrameY);
        io.text(4, f.Notes);
    }

    // Upper bound, then every element (spare included), each encoded in place into the buffer.
    template <class T, class Fields>
    void writeTable(ByteWriter& w, const GrowableTable<T>& table, std::size_t size, Fields fields)
    {
        // The file gives the upper bound, which equals the record count, and then every element
        // including the spare. An empty table writes 0 and then its one spare record.
        w.i32(table.upperBound());
        for (const T& r : table.elements()) {
            // extend hands out `size` fresh bytes for the encoder to fill in place. Checking after
            // each record lets a writer with a sink pass the buffer on before it grows too large.
            fields(r, RecordEncoder { w.extend(size) });
            w.flushIfFull();
        }
    }

    // One extend covers the whole array. Values are stored as 2 or 4 bytes according to sizeof(V),
    // and any width other than 2 takes the 32-bit store.
    template <class V, class A> void writeArray(ByteWriter& w, const std::vector<V, A>& a)
    {
        unsigned char* p = w.extend(sizeof(V) * a.size());
        for (V v : a) {
            if constexpr (sizeof(V) == 2)
                storeI16(p, v);
            else
                storeI32(p, v);
            p += sizeof(V);
        }
        w.flushIfFull();
    }

    // ---- reading -------------------------------------------------------------------------------

    // Upper bound, then every element (spare included), each decoded where it is stored.
    template <class T, class Fields>
    GrowableTable<T> readTable(ByteReader& r, std::size_t size, const char* what, Fields fields)
    {
        // `n` is the upper bound: n records and the spare follow.
        const std::int32_t n = readUpperBound(r, size, what);
        GrowableTable<T> table;
        // Reserving ahead means the n appends do not move the table again.
        table.reserve(n);
        const auto next = [&] {
            // Each record's bytes are decoded as soon as they are taken, inside the same append,
            // before the next take.
            return RecordDecoder { reinterpret_cast<const unsigned char*>(r.take(size).data()) };
        };
        for (std::int32_t i = 0; i < n; ++i)
            table.appendInPlace([&](T& record) { fields(record, next()); });
        // The file's last element, the stored spare, is decoded into that fresh spare. The table
        // then holds exactly what was written.
        fields(table.spare(), next());
        return table;
    }

    // `a` is already sized. Values are taken in pieces of up to 4096: 10000 values come as 4096,
    // 4096 and 1808.
    template <class V, class A> void readArray(ByteReader& r, std::vector<V, A>& a)
    {
        // Some thousand values per piece taken from the reader.
        constexpr std::size_t kPiece = 4096;
        for (std::size_t i = 0; i < a.size();) {
            const std::size_t k = std::min(kPiece, a.size() - i);
            const auto* p = reinterpret_cast<const unsigned char*>(r.take(k * sizeof(V)).data());
            for (const std::size_t end = i + k; i < end; ++i, p += sizeof(V)) {
                if constexpr (sizeof(V) == 2)
                    a[i] = loadI16(p);
                else
                    a[i] = loadI32(p);
            }
        }
    }

    // Everything a file can set, read apart from the model and applied only when the file is whole.
    struct Staged {
        KeyedValues values;
        std::vector<std::string> layerList;
        std::optional<GrowableTable<PadRecord>> pads;
        std::optional<TrackSegmentArrays> tracks;
        std::optional<GrowableTable<TestPointRecord>> testPoints;
        std::optional<GrowableTable<VisualCompareFrame>> frames;
        std::optional<CriticalNetList> criticalNets;
        // These become the model's values when the file has no AutoAlign section.
        std::int32_t autoAlign1 = 3;
        std::int32_t autoAlign2 = 3;

        void applyTo(BoardModel& m)
        {
            values.applyTo(m);
            // The layer list is always assigned. It starts as the model's list in decodeJob, so
            // the names read are appended to it.
            m.LayerList = std::move(layerList);
            if (pads)
                m.PadTable = std::move(*pads);
            if (tracks)
                m.Tracks = std::move(*tracks);
            if (testPoints)
                m.TestPointTable = std::move(*testPoints);
            if (frames)
                m.VisualCompareFrames = std::move(*frames);
            if (criticalNets)
                m.CriticalNets = std::move(*criticalNets);
            m.AutoAlignParam1 = autoAlign1;
            m.AutoAlignParam2 = autoAlign2;
        }
    };

    // The section name picks the reader. Keyed sections fill the staged values, and table sections
    // build whole new tables.
    void readSection(ByteReader& r, const std::string& name, Staged& s)
    {
        if (name == "BoardNotesSection") {
            readKeyed(r, boardNotesKeys(s.values));
        } else if (name == "Layer") {
            // Layer names follow one by one until the end key.
            for (std::string item = readName(r); item != kEndKey; item = readName(r))
                s.layerList.push_back(item);
        } else if (name == "SetASATPAllocation") {
            readKeyed(r, allocationKeys(s.values));
        } else if (name == "ProberInformation") {
            readKeyed(r, proberKeys(s.values));
        } else if (name == "IPC-D-356") {
            s.pads = readTable<PadRecord>(
                r, kPadFileRecordSize, "IPC-D-356", padFields<PadRecord, RecordDecoder>);
        } else if (name == "NTD") {
            const std::int32_t n = readUpperBound(r, kTrackElementFileSize, "NTD");
            TrackSegmentArrays t;
            // All arrays are sized from the bound first. forEachArray then fills them one after
            // another, and write and read must visit the arrays in the same order.
            t.resizeUpperBound(n);
            t.forEachArray([&](auto& a) { readArray(r, a); });
            s.tracks = std::move(t);
        } else if (name == "TestPoint") {
            s.testPoints = readTable<TestPointRecord>(r, kTestPointFileRecordSize, "TestPoint",
                testPointFields<TestPointRecord, RecordDecoder>);
        } else if (name == "VisualCompareFrames") {
            s.frames = readTable<VisualCompareFrame>(r, kVisualCompareFrameFileSize,
                "VisualCompareFrames", frameFields<VisualCompareFrame, RecordDecoder>);
        } else if (name == "AutoAlign") {
            // Two 32-bit values, in the order encodeJob writes them.
            s.autoAlign1 = r.i32();
            s.autoAlign2 = r.i32();
        } else if (name == "CriticalNetTestList") {
            // Each entry is a 16-bit count and its text. The list is read into one buffer, so
            // that what it takes stays within a small multiple of what the file holds.
            const std::int32_t n = readUpperBound(r, 2, "CriticalNetTestList");
            CriticalNetList list;
            // n is an upper bound, so n + 1 entries follow.
            list.reserve(static_cast<std::size_t>(n) + 1, 0);
            for (std::int32_t i = 0; i <= n; ++i) {
                // The length is a signed 16-bit value, so a negative length is refused before any
                // bytes are taken.
                const std::int16_t c = r.i16();
                if (c < 0)
                    throw RefusedFile { "negative text length in section CriticalNetTestList" };
                list.push_back(r.take(static_cast<std::size_t>(c)));
            }
            s.criticalNets = std::move(list);
        }
        // Any other name has no body: the next bytes are the next name.
    }

} // namespace

namespace
{

    // The whole file, section after section; OverflowError when a value does not fit its field.
    void encodeJob(const BoardModel& model, ByteWriter& w)
    {
        // Key lists need pointers they can write through, and the model is const here, so its
        // keyed values are copied.
        KeyedValues values = KeyedValues::from(model);
        w.text(kJobDatabaseHeader, kNameWidth);
        writeKeyed(w, "BoardNotesSection", boardNotesKeys(values));
        writeKeyed(w, "SetASATPAllocation", allocationKeys(values));
        writeKeyed(w, "ProberInformation", proberKeys(values));

        w.text("Layer", kNameWidth);
        for (const std::string& item : model.LayerList)
            w.text(item, kNameWidth);
        w.text(kEndKey, kNameWidth);

        w.text("IPC-D-356", kNameWidth);
        // With a const record type the field function only reads the record, and the encoder
        // writes its bytes.
        writeTable(
            w, model.PadTable, kPadFileRecordSize, padFields<const PadRecord, RecordEncoder>);

        const TrackSegmentArrays& t = model.Tracks;
        w.text("NTD", kNameWidth);
        // The track count is written where the reader expects an upper bound, and the reader sizes
        // the arrays from it.
        w.i32(t.count());
        t.forEachArray([&](const auto& a) { writeArray(w, a); });

        w.text("TestPoint", kNameWidth);
        writeTable(w, model.TestPointTable, kTestPointFileRecordSize,
            testPointFields<const TestPointRecord, RecordEncoder>);

        w.text("VisualCompareFrames", kNameWidth);
        writeTable(w, model.VisualCompareFrames, kVisualCompareFrameFileSize,
            frameFields<const VisualCompareFrame, RecordEncoder>);

        w.text("AutoAlign", kNameWidth);
        w.i32(model.AutoAlignParam1);
        w.i32(model.AutoAlignParam2);

        w.text("CriticalNetTestList", kNameWidth);
        // Written as size minus one, to match the upper-bound convention: three entries write 2
        // and then three entries.
        w.i32(static_cast<std::int32_t>(model.CriticalNets.size()) - 1);
        for (const std::string_view entry : model.CriticalNets) {
            // An entry longer than a 16-bit length can hold makes toInt16 raise, and the write
            // stops.
            w.i16(toInt16(static_cast<double>(entry.size())));
            w.bytes(entry.data(), entry.size());
        }
        // Hands on any bytes still held in the buffer.
        w.finish();
    }

} // namespace

std::string encodeJobDatabase(const BoardModel& model)
{
    ByteWriter w;
    // Allows 4096 bytes for the header, keyed sections and small sections, plus each table's
    // elements, spare included, times its record size.
    w.reserve(4096 + model.PadTable.elements().size() * kPadFileRecordSize
        + model.Tracks.TrackNet.size() * kTrackElementFileSize
        + model.TestPointTable.elements().size() * kTestPointFileRecordSize
        + model.VisualCompareFrames.elements().size() * kVisualCompareFrameFileSize);
    encodeJob(model, w);
    return std::move(w.buffer());
}

JobWriteResult MDI_Write_KTVDatabase(const BoardModel& model, const std::filesystem::path& path)
{
    JobWriteResult result;
    try {
        // Written in pieces to a temporary file that replaces the old one only when complete.
        AtomicFileWriter file;
        if (!file.open(path)) {
            result.detail = file.error();
            return result;
        }
        // The sink turns a failed write into an exception. The catch below puts the file's error
        // in `detail`, and commit is never reached. Pieces are handed on at up to 1 MiB.
        ByteWriter w(
            [&](std::string_view bytes) {
                if (!file.write(bytes))
                    throw std::runtime_error(file.error());
            },
            std::size_t(1) << 20);
        encodeJob(model, w);
        // Only a successful commit sets ok; a failed commit passes on the file's error.
        result.ok = file.commit();
        if (!result.ok)
            result.detail = file.error();
    } catch (const std::exception& e) {
        result.detail = e.what();
    }
    return result;
}

namespace
{

    // The file from the reader into the model: a whole file replaces the model's sections, a
    // refused one leaves the model as it was.
    JobReadResult decodeJob(BoardModel& model, ByteReader& r)
    {
        JobReadResult result;
        try {
            const std::string_view header = r.take(kNameWidth);
            // Only the last four bytes of the header field are compared with the version.
            if (header.substr(kNameWidth - 4) != "1.10") {
                result.status = JobReadStatus::OldVersion;
                result.message = kMsgOldVersion;
                return result;
            }
            // Staging starts from the model's keyed values and layer list, so anything the file
            // leaves out keeps the model's state.
            Staged staged { KeyedValues::from(model), model.LayerList };
            // The file ends where no further complete name can be read: a few stray bytes after
            // the last section are not a section.
            while (r.remaining() >= kNameWidth)
                readSection(r, readName(r), staged);
            // Reached only when every section was read without an exception. Any exception before
            // this leaves the model untouched.
            staged.applyTo(model);
            result.status = JobReadStatus::Read;
        } catch (const RefusedFile& e) {
            result.detail = e.detail;
        } catch (const std::exception& e) {
            result.detail = e.what();
        }
        // Status is still Failed after any exception, and the operator message is set only in that
        // case.
        if (result.status == JobReadStatus::Failed)
            result.message = kMsgJobNotOpened;
        return result;
    }

} // namespace

JobReadResult decodeJobDatabase(BoardModel& model, std::string_view bytes)
{
    // The reader works on the whole buffer already in memory.
    ByteReader r(bytes);
    return decodeJob(model, r);
}

JobReadResult MDI_Read_KTVDatabase(BoardModel& model, const std::filesystem::path& path)
{
    // The file is decoded as it is read, a window at a time: the tables are its only copy.
    RegularFileReader file;
    if (!file.open(path.string()))
        return { JobReadStatus::Failed, kMsgJobNotOpened, file.error() };
    // A file size can be larger than size_t can hold where size_t is 32 bits.
    if (file.size() > std::numeric_limits<std::size_t>::max())
        return { JobReadStatus::Failed, kMsgJobNotOpened, path.string() + ": too large to read" };
    // The reader pulls bytes from the file through this callback as decoding needs them.
    ByteReader r(static_cast<std::size_t>(file.size()),
        [&](char* out, std::size_t max) { return file.read(out, max); });
    JobReadResult result = decodeJob(model, r);
    // Only reading from a file shows the old-version message; decodeJobDatabase just returns it.
    if (result.status == JobReadStatus::OldVersion)
        showMessage(kMsgOldVersion);
    return result;
}

} // namespace ktv
