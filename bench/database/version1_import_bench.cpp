// Importing a large version-1.00 job (100,000 pads, 200,000 track segments, 5,000 test points)
// against opening the same board from the current format in memory.
#include "database/binary_io.h"
#include "database/job_database.h"
#include "database/version1_import.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

std::string named(const char* prefix, int n)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%d", prefix, n);
    return buf;
}

// One pad, track and test-point record more than each count is written below, because every loop
// runs to <= the count.
constexpr int kPads = 100000;
constexpr int kTracks = 200000;
constexpr int kTestPoints = 5000;

// The old file written from its layout.
const std::string& version1Bytes()
{
    static const std::string bytes = [] {
        ktv::ByteWriter w;
        // The header is six text fields, each written 25 bytes wide.
        w.text("KTV Database Version 1.00", 25);
        w.text("Layer", 25);
        w.text("1", 25);
        w.text("2", 25);
        w.text("-999999", 25);
        w.text("IPC-D-356", 25);
        w.i32(kPads);
        for (int i = 0; i <= kPads; ++i) {
            // extend hands out one fixed-size record, which is filled with spaces so unset text
            // fields read as blank. Fields go at fixed offsets: op code at 0, i / 4 at 3,
            // component at 57, pin at 77, i % 3 at 125, X at 127 and Y at 131.
            unsigned char* r = w.extend(ktv::kPadFileRecordV1Size);
            std::fill_n(r, ktv::kPadFileRecordV1Size, ' ');
            std::memcpy(r, "317", 3);
            ktv::storeI32(r + 3, i / 4);
            const std::string component = named("U", i / 50);
            std::memcpy(r + 57, component.data(), component.size());
            const std::string pin = std::to_string(i % 50 + 1);
            std::memcpy(r + 77, pin.data(), pin.size());
            ktv::storeI16(r + 125, static_cast<std::int16_t>(i % 3));
            // Multiplying and reducing modulo 12,000 spreads coordinates over 0 to 11,999 without
            // a random generator: i = 400 gives 14,800 % 12,000 = 2,800.
            ktv::storeI32(r + 127, (i * 37) % 12000);
            ktv::storeI32(r + 131, (i * 91) % 12000);
            ktv::storeI16(r + 135, 6);
            ktv::storeI16(r + 137, 20);
            ktv::storeI16(r + 139, 60);
            for (std::size_t at = 141; at < 151; at += 2)
                ktv::storeI16(r + at, 0);
        }
        w.text("NTD", 25);
        w.i32(kTracks);
        // Tracks are stored column by column: five int32 arrays and then three int16 arrays. The
        // first int16 array alternates 1 and 2, and the other two hold 8.
        for (int a = 0; a < 5; ++a)
            for (int i = 0; i <= kTracks; ++i)
                w.i32((i * (a + 3)) % 12000);
        for (int a = 0; a < 3; ++a)
            for (int i = 0; i <= kTracks; ++i)
                w.i16(static_cast<std::int16_t>(a == 0 ? i % 2 + 1 : 8));
        w.text("TestPoint", 25);
        w.i32(kTestPoints);
        for (int i = 0; i <= kTestPoints; ++i) {
            unsigned char* r = w.extend(ktv::kTestPointFileRecordV1Size);
            // Records start zeroed. Each of the five 412-byte slots from offset 174 holds two
            // int16 values, 404 curve bytes at +4 and an int16 at +410 (4 + 404 + 2 + 2 = 412), so
            // the last slot ends at 174 + 5 × 412 = 2,234.
            std::fill_n(r, ktv::kTestPointFileRecordV1Size, 0);
            ktv::storeI32(r + 118, (i * 37) % 12000);
            ktv::storeI32(r + 122, (i * 91) % 12000);
            for (std::size_t s = 0; s < 5; ++s) {
                unsigned char* slot = r + 174 + 412 * s;
                ktv::storeI16(slot, 1);
                ktv::storeI16(slot + 2, 2);
                for (std::size_t p = 0; p < 404; ++p)
                    slot[4 + p] = static_cast<unsigned char>(p + static_cast<std::size_t>(i));
                ktv::storeI16(slot + 410, 2);
            }
        }
        return w.buffer();
    }();
    return bytes;
}

// The callback given to V1_Convert. slot is 1-based, and the function copies the first 100 points
// of that slot's learnt curves into alternate column 0.
void storeAlternate0(ktv::GrowableTable<ktv::TestPointRecord>& table, std::int32_t point, int slot)
{
    ktv::TestPointRecord& tp = table[static_cast<std::size_t>(point)];
    const ktv::ReferenceSignature& ref = tp.Slot[static_cast<std::size_t>(slot - 1)].Reference;
    ktv::AlternateSignatureBlock& block = tp.Alternates[static_cast<std::size_t>(slot - 1)];
    for (std::size_t p = 0; p < 100; ++p) {
        block.AlternateOCCurves[ktv::AlternateSignatureBlock::at(p, 0)] = ref.LearntOCCurve[p];
        block.AlternateCurves[ktv::AlternateSignatureBlock::at(p, 0)] = ref.LearntCurve[p];
    }
}

ktv::BoardModel imported()
{
    ktv::BoardModel model;
    // The job starts from the empty model it will later be converted into.
    ktv::Version1Job job = ktv::Version1Job::startingFrom(model);
    // Unreadable bytes would make the timings meaningless, so the process stops.
    if (ktv::V1_ReadBytes(job, version1Bytes()).status != ktv::Version1ReadStatus::Read)
        std::abort();
    // The job is moved into the conversion, so it cannot be used after this call.
    ktv::V1_Convert(std::move(job), model, storeAlternate0);
    return model;
}

} // namespace

static void BM_ImportVersion1(benchmark::State& state)
{
    // Calling this once builds the static bytes before the clock starts, so generation is not
    // timed.
    version1Bytes(); // written once, before the clock runs
    for (auto _ : state) {
        // Every iteration builds a fresh model and job, so the time covers both the byte read and
        // the conversion.
        ktv::BoardModel model = imported();
        benchmark::DoNotOptimize(model.PadTable.count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations())
        * static_cast<std::int64_t>(version1Bytes().size()));
}
BENCHMARK(BM_ImportVersion1)->Unit(benchmark::kMillisecond);

// The reference: the same board read from the current format in memory.
static void BM_DecodeCurrentFormat(benchmark::State& state)
{
    // Encoded once, from the same imported board, so both benchmarks decode the same content.
    static const std::string current = ktv::encodeJobDatabase(imported());
    for (auto _ : state) {
        ktv::BoardModel model;
        if (ktv::decodeJobDatabase(model, current).status != ktv::JobReadStatus::Read)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(model.PadTable.count());
    }
    // Throughput here is measured against the current format's size, which differs from the
    // version-1 byte count used above.
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(current.size()));
}
BENCHMARK(BM_DecodeCurrentFormat)->Unit(benchmark::kMillisecond);
