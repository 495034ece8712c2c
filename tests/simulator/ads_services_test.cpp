// The station simulator answering ADS clients other than ours, over loopback with every request
// built byte for byte: handles by name with their size and type, sum commands, the symbol upload,
// access by address, and the PLC's refusals of what it does not serve.
#include "platform/ads/plc_symbols.h"
#include "raw_ads.h"
#include "simulator/plc_symbol_info.h"
#include "simulator/station_simulator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace ktv;
using namespace ktv::sim;

namespace
{

// ADS command ids as carried in the AMS header of each raw request built below.
constexpr uint16_t kRead = 2;
constexpr uint16_t kWrite = 3;
constexpr uint16_t kWriteControl = 5;
constexpr uint16_t kAddDeviceNotification = 6;
constexpr uint16_t kDeleteDeviceNotification = 7;
constexpr uint16_t kReadWrite = 9;

// Index group, index offset and length: a read or write inside a sum command, or the data of an
// ADS Read.
void putRequest(std::vector<uint8_t>& out, uint32_t group, uint32_t offset, uint32_t length)
{
    // Twelve bytes in all: the index group, the index offset and the length, in this order.
    ads::putU32(out, group);
    ads::putU32(out, offset);
    ads::putU32(out, length);
}

// The data of an ADS Read and an ADS Write.
std::vector<uint8_t> readData(uint32_t group, uint32_t offset, uint32_t length)
{
    std::vector<uint8_t> data;
    putRequest(data, group, offset, length);
    return data;
}
std::vector<uint8_t> writeData(uint32_t group, uint32_t offset, const std::vector<uint8_t>& value)
{
    // The length field comes from the value's size and the value follows it; an 8-byte double
    // gives 20 bytes of data.
    std::vector<uint8_t> data = readData(group, offset, uint32_t(value.size()));
    data.insert(data.end(), value.begin(), value.end());
    return data;
}

// The simulator is started with port 0 set, and the port it listens on is read back with port();
// each test gets a fresh connection, which is closed in TearDown.
class OtherAdsClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings_.tcpPort = 0;
        sim_ = std::make_unique<StationSimulator>(settings_);
        ASSERT_TRUE(sim_->start());
        fd_ = test::connectTo(sim_->port());
    }
    void TearDown() override { ::close(fd_); }

    // The whole answer packet to `command` with `data`.
    std::vector<uint8_t> request(uint16_t command, const std::vector<uint8_t>& data)
    {
        // Each request takes the next invoke id by pre-increment, so the first one sent is 0x1001;
        // tests compare an answer's invoke id with invokeId_ after the call.
        return test::exchange(fd_, test::rawRequest(settings_, command, ++invokeId_, data));
    }
    // The data of the answers (ADS result first).
    std::vector<uint8_t> read(uint32_t group, uint32_t offset, uint32_t length)
    {
        return test::answerData(request(kRead, readData(group, offset, length)));
    }
    std::vector<uint8_t> write(uint32_t group, uint32_t offset, const std::vector<uint8_t>& value)
    {
        return test::answerData(request(kWrite, writeData(group, offset, value)));
    }
    std::vector<uint8_t> readWrite(
        uint32_t group, uint32_t offset, uint32_t readLength, const std::vector<uint8_t>& written)
    {
        return test::answerData(
            request(kReadWrite, test::readWriteData(group, offset, readLength, written)));
    }
    // The handle of `name`, taken with a read length of four bytes.
    uint32_t handleOf(std::string_view name)
    {
        const auto a = readWrite(ads::kIndexGroupHandleByName, 0, 4, test::nameBytes(name));
        EXPECT_EQ(a.size(), 12u);
        EXPECT_EQ(ads::getU32(a.data()), 0u);
        // The twelve bytes are the ADS result, the data length and the four-byte handle; on any
        // other size 0 is returned so the test fails on the expectation instead of reading past
        // the answer.
        return a.size() == 12 ? ads::getU32(a.data() + 8) : 0;
    }

    SimSettings settings_;
    std::unique_ptr<StationSimulator> sim_;
    int fd_ = -1;
    uint32_t invokeId_ = 0x1000;
};

// The double's raw bytes are copied, so the values sent and those read back can be compared byte
// for byte.
std::vector<uint8_t> bytesOf(double value)
{
    std::vector<uint8_t> b(8);
    std::memcpy(b.data(), &value, 8);
    return b;
}

TEST_F(OtherAdsClient, HandleByNameGivesSizeAndTypeWhenTheSizeIsNotKnown)
{
    struct Case {
        std::string name;
        uint32_t size;
        uint32_t adsType;
        std::string typeName;
    };
    // Each name is paired with the size, ADS type number and type name that the extended handle
    // answer must carry.
    const Case cases[] = {
        { ".bSicherheitskreisAktiv", 1, 33, "BOOL" },
        { "MAIN.bJoystickTasten", 1, 17, "BYTE" },
        { "xAxisY.uAxisState", 2, 18, "WORD" },
        { "xAxisX.aRef.NcToPlc.ActPos", 8, 5, "LREAL" },
        { "SerialCommunication.ReceivedBarcodeMessage", 80, 30, "STRING(79)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read length 0xFFFFFFFF: the client does not know how long the answer is.
        const auto answer = request(kReadWrite,
            test::readWriteData(
                ads::kIndexGroupHandleByName, 0, 0xFFFFFFFF, test::nameBytes(c.name)));
        const size_t typeBytes = c.typeName.size() + 1;
        // 6 bytes of TCP header, 32 of AMS header, 8 of result and length, 14 fixed bytes, then
        // the type name and its NUL; "STRING(79)" gives 6 + 32 + 8 + 14 + 11 = 71.
        ASSERT_EQ(answer.size(), 6 + 32 + 8 + 14 + typeBytes);
        // The AMS header goes back from the PLC to the client, marked as a response.
        EXPECT_EQ(ads::getU32(answer.data() + 2), 32 + 8 + 14 + typeBytes);
        const uint8_t* h = answer.data() + 6;
        // Target first, then source: the client's net id and port, then the simulator's configured
        // net id and ADS port.
        EXPECT_TRUE(std::equal(h, h + 6, std::begin(test::kRawClientNetId)));
        EXPECT_EQ(ads::getU16(h + 6), test::kRawClientPort);
        EXPECT_TRUE(std::equal(h + 8, h + 14, settings_.netId.b.begin()));
        EXPECT_EQ(ads::getU16(h + 14), settings_.adsPort);
        EXPECT_EQ(ads::getU16(h + 16), kReadWrite);
        EXPECT_EQ(ads::getU16(h + 18), 0x0005);
        EXPECT_EQ(ads::getU32(h + 20), 8 + 14 + typeBytes);
        EXPECT_EQ(ads::getU32(h + 24), 0u);
        EXPECT_EQ(ads::getU32(h + 28), invokeId_);
        // Result, length, then handle, size, type decoration, type name length and type name.
        const uint8_t* d = h + 32;
        EXPECT_EQ(ads::getU32(d), 0u);
        EXPECT_EQ(ads::getU32(d + 4), 14 + typeBytes);
        // The handle is kHandleBase plus the symbol's index in the symbol table.
        EXPECT_EQ(ads::getU32(d + 8), StationSimulator::kHandleBase + *ads::findPlcSymbol(c.name));
        EXPECT_EQ(ads::getU32(d + 12), c.size);
        EXPECT_EQ(ads::getU32(d + 16), c.adsType);
        EXPECT_EQ(ads::getU16(d + 20), c.typeName.size());
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(d + 22), c.typeName.size()), c.typeName);
        EXPECT_EQ(d[22 + c.typeName.size()], 0);
    }
    // Each successful lookup keeps one handle open, so the count equals the number of cases.
    EXPECT_EQ(sim_->openHandles(), std::size(cases));

    // Four bytes asked: the handle alone.
    const auto shortAnswer = readWrite(
        ads::kIndexGroupHandleByName, 0, 4, test::nameBytes("xAxisX.aRef.NcToPlc.ActPos"));
    ASSERT_EQ(shortAnswer.size(), 12u);
    // With a read length of four, the length field is 4 and only the handle follows.
    EXPECT_EQ(ads::getU32(shortAnswer.data() + 4), 4u);

    // An unknown name: symbol not found and nothing else.
    const auto answer = request(kReadWrite,
        test::readWriteData(
            ads::kIndexGroupHandleByName, 0, 0xFFFFFFFF, test::nameBytes(".bNichtDa")));
    // An unknown name gets only the headers plus result and length: no handle data, and no new
    // open handle.
    ASSERT_EQ(answer.size(), 6u + 32 + 8);
    EXPECT_EQ(ads::getU32(answer.data() + 6 + 24), 0u);
    EXPECT_EQ(ads::getU32(answer.data() + 6 + 28), invokeId_);
    EXPECT_EQ(ads::getU32(answer.data() + 38), ads::kErrSymbolNotFound);
    EXPECT_EQ(ads::getU32(answer.data() + 42), 0u);
    EXPECT_EQ(sim_->openHandles(), std::size(cases));
}

TEST_F(OtherAdsClient, SumCommandsTakeWriteReadAndReleaseManyHandlesAtOnce)
{
    const std::string velocity(ads::axisVariable(ads::kAxisX, ads::AxisMember::VelocityMoveTo));
    const std::string light(ads::var::kRingLightVertical);
    const std::string names[] = { velocity, light, ".bNichtDa" };

    // Three handles by name in one sum read-write, four bytes asked for each.
    std::vector<uint8_t> take;
    for (const std::string& name : names) {
        ads::putU32(take, ads::kIndexGroupHandleByName);
        ads::putU32(take, 0);
        ads::putU32(take, 4);
        ads::putU32(take, uint32_t(name.size() + 1));
    }
    for (const std::string& name : names) {
        const auto bytes = test::nameBytes(name);
        take.insert(take.end(), bytes.begin(), bytes.end());
    }
    // The read length asks 12 bytes per entry: a result and length pair (8) plus a four-byte
    // handle.
    const auto taken = readWrite(ads::kIndexGroupSumReadWrite, 3, 12 * 3, take);
    // Three result and length pairs, then handle bytes only for the two lookups that succeeded: 8
    // + 24 + 8 = 40.
    ASSERT_EQ(taken.size(), 8u + 3 * 8 + 2 * 4);
    EXPECT_EQ(ads::getU32(taken.data()), 0u);
    EXPECT_EQ(ads::getU32(taken.data() + 4), 3u * 8 + 2 * 4);
    const uint8_t* r = taken.data() + 8;
    EXPECT_EQ(ads::getU32(r), 0u);
    EXPECT_EQ(ads::getU32(r + 4), 4u);
    EXPECT_EQ(ads::getU32(r + 8), 0u);
    EXPECT_EQ(ads::getU32(r + 12), 4u);
    // The failed entry reports length 0 and leaves no gap in the data, so the two handles sit back
    // to back at r + 24 and r + 28.
    EXPECT_EQ(ads::getU32(r + 16), ads::kErrSymbolNotFound);
    EXPECT_EQ(ads::getU32(r + 20), 0u);
    const uint32_t hVelocity = ads::getU32(r + 24);
    const uint32_t hLight = ads::getU32(r + 28);
    EXPECT_EQ(hVelocity, StationSimulator::kHandleBase + *ads::findPlcSymbol(velocity));
    EXPECT_EQ(hLight, StationSimulator::kHandleBase + *ads::findPlcSymbol(light));
    EXPECT_EQ(sim_->openHandles(), 2u);

    // Two values written by handle in one sum write, a third to a handle nobody took.
    std::vector<uint8_t> values;
    // Three twelve-byte headers, then the values joined in the same order: 8 bytes of velocity,
    // then one byte each for the light and the untaken handle 7.
    putRequest(values, ads::kIndexGroupValueByHandle, hVelocity, 8);
    putRequest(values, ads::kIndexGroupValueByHandle, hLight, 1);
    putRequest(values, ads::kIndexGroupValueByHandle, 7, 1);
    const auto velocityBytes = bytesOf(12.5);
    values.insert(values.end(), velocityBytes.begin(), velocityBytes.end());
    values.push_back(1);
    values.push_back(1);
    // A sum write answers one four-byte result per entry; the bad handle fails alone while the
    // other two are written, as the model check shows.
    const auto written = readWrite(ads::kIndexGroupSumWrite, 3, 3 * 4, values);
    ASSERT_EQ(written.size(), 8u + 3 * 4);
    EXPECT_EQ(ads::getU32(written.data()), 0u);
    EXPECT_EQ(ads::getU32(written.data() + 8), 0u);
    EXPECT_EQ(ads::getU32(written.data() + 12), 0u);
    EXPECT_EQ(ads::getU32(written.data() + 16), ads::kErrSymbolNotFound);
    sim_->withModel([&](MachineModel& m) {
        EXPECT_DOUBLE_EQ(m.doubleValue(velocity), 12.5);
        EXPECT_TRUE(m.boolValue(light));
    });

    // Four reads in one sum read: whole, whole, the first half, an index group nobody serves.
    std::vector<uint8_t> reads;
    putRequest(reads, ads::kIndexGroupValueByHandle, hVelocity, 8);
    putRequest(reads, ads::kIndexGroupValueByHandle, hLight, 1);
    putRequest(reads, ads::kIndexGroupValueByHandle, hVelocity, 4);
    putRequest(reads, 0x7777, 0, 2);
    // The read length is four results plus 8 + 1 + 4 + 2 data bytes = 31.
    const auto got = readWrite(ads::kIndexGroupSumRead, 4, 4 * 4 + 15, reads);
    ASSERT_EQ(got.size(), 8u + 4 * 4 + 15);
    EXPECT_EQ(ads::getU32(got.data()), 0u);
    EXPECT_EQ(ads::getU32(got.data() + 4), 4u * 4 + 15);
    EXPECT_EQ(ads::getU32(got.data() + 8), 0u);
    EXPECT_EQ(ads::getU32(got.data() + 12), 0u);
    EXPECT_EQ(ads::getU32(got.data() + 16), 0u);
    EXPECT_EQ(ads::getU32(got.data() + 20), ads::kErrInvalidIndexGroup);
    std::vector<uint8_t> expected = velocityBytes;
    expected.push_back(1);
    // A four-byte read of an eight-byte variable returns its first four bytes.
    expected.insert(expected.end(), velocityBytes.begin(), velocityBytes.begin() + 4);
    // The failed read still takes its two bytes in the data area, filled with zeros, so later
    // entries keep their offsets.
    expected.insert(expected.end(), { 0, 0 }); // each read keeps its place, failed or not
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 24, got.end()), expected);

    // The handles released in one sum write, the handle data after the requests.
    std::vector<uint8_t> release;
    // Three release headers with write length 4, then the handles as their data; hVelocity is
    // given twice.
    for (int i = 0; i < 3; ++i)
        putRequest(release, ads::kIndexGroupReleaseHandle, 0, 4);
    for (const uint32_t handle : { hVelocity, hLight, hVelocity })
        ads::putU32(release, handle);
    const auto released = readWrite(ads::kIndexGroupSumWrite, 3, 3 * 4, release);
    ASSERT_EQ(released.size(), 8u + 3 * 4);
    EXPECT_EQ(ads::getU32(released.data() + 8), 0u);
    EXPECT_EQ(ads::getU32(released.data() + 12), 0u);
    EXPECT_EQ(ads::getU32(released.data() + 16), ads::kErrSymbolNotFound); // already released
    EXPECT_EQ(sim_->openHandles(), 0u);

    // A handle in a sum read-write that asks for the whole answer, as one alone would.
    const std::string state(ads::axisVariable(ads::kAxisY, ads::AxisMember::State));
    std::vector<uint8_t> extended;
    ads::putU32(extended, ads::kIndexGroupHandleByName);
    ads::putU32(extended, 0);
    ads::putU32(extended, 0xFFFFFFFF);
    ads::putU32(extended, uint32_t(state.size() + 1));
    const auto stateName = test::nameBytes(state);
    extended.insert(extended.end(), stateName.begin(), stateName.end());
    const auto whole = readWrite(ads::kIndexGroupSumReadWrite, 1, 0xFFFFFFFF, extended);
    const auto alone = readWrite(ads::kIndexGroupHandleByName, 0, 0xFFFFFFFF, stateName);
    // The outer result and length (8), the entry's result and length (8), then the single answer's
    // data without its own 8-byte result and length.
    ASSERT_EQ(whole.size(), 8u + 8 + alone.size() - 8);
    EXPECT_EQ(ads::getU32(whole.data() + 8), 0u);
    EXPECT_EQ(ads::getU32(whole.data() + 12), alone.size() - 8);
    EXPECT_TRUE(std::equal(whole.begin() + 16, whole.end(), alone.begin() + 8));
}

TEST_F(OtherAdsClient, SymbolUploadTellsEveryVariableAndWhereToReadAndWriteIt)
{
    // One byte asked: result 0, length 1, then the symbol version byte.
    const auto version = read(ads::kIndexGroupSymbolVersion, 0, 1);
    EXPECT_EQ(version, std::vector<uint8_t>({ 0, 0, 0, 0, 1, 0, 0, 0, kSymbolVersion }));

    const auto symbols = ads::plcSymbols();
    // The 24-byte info holds the symbol count and the upload size, then four zero words.
    const auto info2 = read(ads::kIndexGroupSymbolUploadInfo2, 0, 24);
    ASSERT_EQ(info2.size(), 8u + 24);
    EXPECT_EQ(ads::getU32(info2.data()), 0u);
    EXPECT_EQ(ads::getU32(info2.data() + 8), symbols.size());
    const uint32_t uploadSize = ads::getU32(info2.data() + 12);
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(ads::getU32(info2.data() + 8 + 4 * i), 0u); // no data types, no dynamic symbols
    // The eight-byte older info agrees on the symbol count and the upload size.
    const auto info = read(ads::kIndexGroupSymbolUploadInfo, 0, 8);
    ASSERT_EQ(info.size(), 8u + 8);
    EXPECT_EQ(ads::getU32(info.data() + 8), symbols.size());
    EXPECT_EQ(ads::getU32(info.data() + 12), uploadSize);
    // A data type upload of length 0 answers with result 0 and length 0 only.
    EXPECT_EQ(read(ads::kIndexGroupDataTypeUpload, 0, 0),
        std::vector<uint8_t>({ 0, 0, 0, 0, 0, 0, 0, 0 }));

    const auto upload = read(ads::kIndexGroupSymbolUpload, 0, uploadSize);
    ASSERT_EQ(upload.size(), 8u + uploadSize);
    EXPECT_EQ(ads::getU32(upload.data()), 0u);
    size_t at = 8;
    uint32_t used = 0; // the data area up to the end of the last variable
    std::vector<uint8_t> actPosEntry;
    uint32_t velocityOffset = 0;
    // Each entry has a 30-byte fixed part with the name, type and comment lengths at 24, 26 and
    // 28, then the name, type and comment, each followed by a NUL; that is the +3 in the length.
    for (const ads::PlcSymbol& symbol : symbols) {
        SCOPED_TRACE(std::string(symbol.name));
        ASSERT_LE(at + 30, upload.size());
        const uint8_t* e = upload.data() + at;
        const uint32_t length = ads::getU32(e);
        const uint16_t nameLength = ads::getU16(e + 24);
        const uint16_t typeLength = ads::getU16(e + 26);
        const uint16_t commentLength = ads::getU16(e + 28);
        ASSERT_EQ(length, 30u + nameLength + typeLength + commentLength + 3);
        ASSERT_LE(at + length, upload.size());
        EXPECT_EQ(ads::getU32(e + 4), kIndexGroupPlcData);
        const uint32_t offset = ads::getU32(e + 8);
        // Offsets must not go below the end of the previous variable, so variables are laid out in
        // table order without overlap.
        EXPECT_GE(offset, used); // variables never overlap
        used = offset + symbol.width();
        EXPECT_EQ(ads::getU32(e + 12), symbol.width());
        EXPECT_EQ(ads::getU32(e + 16), ads::plcAdsDataType(symbol.type));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 30), nameLength), symbol.name);
        EXPECT_EQ(e[30 + nameLength], 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 31 + nameLength), typeLength),
            symbol.typeName());
        EXPECT_EQ(commentLength, 0);
        if (symbol.name == ads::var::kActPosX)
            actPosEntry.assign(e, e + length);
        if (symbol.name == ads::axisVariable(ads::kAxisX, ads::AxisMember::VelocityMoveTo))
            velocityOffset = offset;
        at += length;
    }
    // The entries together fill the upload exactly, with nothing left over.
    EXPECT_EQ(at, upload.size());

    // The symbol info by name is the variable's entry of the upload.
    const auto entry = readWrite(
        ads::kIndexGroupSymbolInfoByNameEx, 0, 0xFFFF, test::nameBytes(ads::var::kActPosX));
    ASSERT_EQ(entry.size(), 8 + actPosEntry.size());
    EXPECT_EQ(std::vector<uint8_t>(entry.begin() + 8, entry.end()), actPosEntry);

    // Written and read at the address its entry gives.
    EXPECT_EQ(write(kIndexGroupPlcData, velocityOffset, bytesOf(33.5)),
        std::vector<uint8_t>({ 0, 0, 0, 0 }));
    sim_->withModel([](MachineModel& m) {
        EXPECT_DOUBLE_EQ(
            m.doubleValue(ads::axisVariable(ads::kAxisX, ads::AxisMember::VelocityMoveTo)), 33.5);
    });
    const auto value = read(kIndexGroupPlcData, velocityOffset, 8);
    ASSERT_EQ(value.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(value.begin() + 8, value.end()), bytesOf(33.5));
}

TEST_F(OtherAdsClient, WritesToARefusedVariableAreDeniedOnEveryPathAndChangeNothing)
{
    const std::string answer(ads::var::kBarcodeAnswer);
    const std::string light(ads::var::kRingLightVertical);
    // refuseWrites reports false for a name that is not a symbol and true for a known one.
    EXPECT_FALSE(sim_->refuseWrites(".bNichtDa"));
    ASSERT_TRUE(sim_->refuseWrites(answer));
    const size_t index = *ads::findPlcSymbol(answer);
    std::vector<uint8_t> onThePlc(80, 0);
    std::memcpy(onThePlc.data(), "ON THE PLC", 10);
    // Writing through the model is not refused, which puts "ON THE PLC" padded with zeros to 80
    // bytes in the variable.
    sim_->withModel([&](MachineModel& m) { m.write(index, onThePlc); }); // the PLC's own write
    // The current value is copied out inside withModel so each comparison sees the model's state
    // at that moment.
    auto answerBytes = [&] {
        return sim_->withModel([&](MachineModel& m) {
            const auto v = m.value(index);
            return std::vector<uint8_t>(v.begin(), v.end());
        });
    };
    const std::vector<uint8_t> zeros(80, 0);
    const uint32_t hAnswer = handleOf(answer);
    const uint32_t hLight = handleOf(light);
    const uint32_t address = plcDataOffset(index);

    // Writing by handle and writing by PLC data address are both denied.
    EXPECT_EQ(ads::getU32(write(ads::kIndexGroupValueByHandle, hAnswer, zeros).data()),
        ads::kErrAccessDenied);
    EXPECT_EQ(ads::getU32(write(kIndexGroupPlcData, address, zeros).data()), ads::kErrAccessDenied);
    // Inside a sum write only the refused variable is denied; the other one is written.
    std::vector<uint8_t> values;
    putRequest(values, ads::kIndexGroupValueByHandle, hAnswer, 80);
    putRequest(values, ads::kIndexGroupValueByHandle, hLight, 1);
    values.insert(values.end(), zeros.begin(), zeros.end());
    values.push_back(1);
    // The sum write as a whole succeeds; only its first entry carries the denial, and the light is
    // still written.
    const auto written = readWrite(ads::kIndexGroupSumWrite, 2, 2 * 4, values);
    ASSERT_EQ(written.size(), 8u + 2 * 4);
    EXPECT_EQ(ads::getU32(written.data()), 0u);
    EXPECT_EQ(ads::getU32(written.data() + 8), ads::kErrAccessDenied);
    EXPECT_EQ(ads::getU32(written.data() + 12), 0u);
    EXPECT_TRUE(sim_->withModel([&](MachineModel& m) { return m.boolValue(light); }));
    EXPECT_EQ(answerBytes(), onThePlc);

    // Still read as before.
    const auto got = read(ads::kIndexGroupValueByHandle, hAnswer, 80);
    ASSERT_EQ(got.size(), 8u + 80);
    EXPECT_EQ(ads::getU32(got.data()), 0u);
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 8, got.end()), onThePlc);

    // Allowed again, the same write goes through.
    ASSERT_TRUE(sim_->refuseWrites(answer, false));
    EXPECT_EQ(ads::getU32(write(ads::kIndexGroupValueByHandle, hAnswer, zeros).data()), 0u);
    EXPECT_EQ(answerBytes(), zeros);
}

TEST_F(OtherAdsClient, WhatThePlcDoesNotServeIsRefusedWithItsOwnErrors)
{
    // One byte past the start of the ActPosX variable, which lies inside the variable.
    const uint32_t inside = plcDataOffset(*ads::findPlcSymbol(ads::var::kActPosX)) + 1;
    std::vector<uint8_t> notification = readData(ads::kIndexGroupValueByHandle, 0, 8);
    // The twelve-byte request header is padded to 40 bytes with zeros.
    notification.resize(40); // mode, delay, cycle and reserved bytes: zero
    std::vector<uint8_t> oneRead = readData(ads::kIndexGroupSymbolVersion, 0, 1);
    // This is a sum-read entry used as one sub-request of a sum read-write, with its own one-read
    // request as its 12 bytes of write data.
    std::vector<uint8_t> nested;
    ads::putU32(nested, ads::kIndexGroupSumRead);
    ads::putU32(nested, 1);
    ads::putU32(nested, 0xFFFFFFFF);
    ads::putU32(nested, 12);
    nested.insert(nested.end(), oneRead.begin(), oneRead.end());
    struct Case {
        const char* what;
        uint16_t command;
        std::vector<uint8_t> data;
        uint32_t result;
    };
    // "Parts do not add up": the count says 2 but only one 12-byte request follows. "Longer than
    // asked": the one read needs a 4-byte result plus 1 data byte, more than the 4 allowed.
    const Case cases[] = {
        { "notification", kAddDeviceNotification, notification, ads::kErrServiceNotSupported },
        { "end of a notification", kDeleteDeviceNotification, { 1, 0, 0, 0 },
            ads::kErrServiceNotSupported },
        { "state change", kWriteControl, { 6, 0, 0, 0, 0, 0, 0, 0 }, ads::kErrServiceNotSupported },
        { "unknown index group", kRead, readData(0xF001, 0, 4), ads::kErrInvalidIndexGroup },
        { "value by name", kReadWrite,
            test::readWriteData(0xF004, 0, 8, test::nameBytes(ads::var::kActPosX)),
            ads::kErrInvalidIndexGroup },
        { "read inside a variable", kRead, readData(kIndexGroupPlcData, inside, 1),
            ads::kErrInvalidIndexOffset },
        { "part of a variable written", kWrite, writeData(kIndexGroupPlcData, inside - 1, { 1, 2 }),
            ads::kErrInvalidSize },
        { "handle never taken", kRead, readData(ads::kIndexGroupValueByHandle, 0x5A00FFFF, 1),
            ads::kErrSymbolNotFound },
        { "symbol version without room", kRead, readData(ads::kIndexGroupSymbolVersion, 0, 0),
            ads::kErrInvalidSize },
        { "sum read whose parts do not add up", kReadWrite,
            test::readWriteData(ads::kIndexGroupSumRead, 2, 100, oneRead), ads::kErrInvalidSize },
        { "sum read answer longer than asked", kReadWrite,
            test::readWriteData(ads::kIndexGroupSumRead, 1, 4, oneRead), ads::kErrInvalidSize },
    };
    // Only the leading ADS result of each answer is checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answer = test::answerData(request(c.command, c.data));
        ASSERT_GE(answer.size(), 4u);
        EXPECT_EQ(ads::getU32(answer.data()), c.result);
    }
    // A sum command inside a sum command: the inner one is an index group like any other.
    const auto outer = readWrite(ads::kIndexGroupSumReadWrite, 1, 0xFFFFFFFF, nested);
    // The outer result and length, then one entry with its result and a length of 0, which is 16
    // bytes.
    ASSERT_EQ(outer.size(), 16u);
    EXPECT_EQ(ads::getU32(outer.data()), 0u);
    EXPECT_EQ(ads::getU32(outer.data() + 8), ads::kErrInvalidIndexGroup);
    // None of these requests leaves a handle open.
    EXPECT_EQ(sim_->openHandles(), 0u);
}

} // namespace
