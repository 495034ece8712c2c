#include "simulator/station_simulator.h"

#include "platform/ads/plc_symbols.h"

#include <algorithm>

namespace ktv::sim
{

using namespace ktv::ads;

namespace
{
    AdsAnswer result(uint32_t code)
    {
        AdsAnswer a;
        putU32(a.data, code);
        return a;
    }
    // Result, version 1.0 build 1, and the device name in 16 bytes.
    AdsAnswer deviceInfo()
    {
        AdsAnswer a = result(kErrNoError);
        a.data.push_back(1);
        a.data.push_back(0);
        putU16(a.data, 1);
        char name[16] = "KTV730 Station";
        a.data.insert(a.data.end(), name, name + sizeof name);
        return a;
    }

    // The ADS data type of a variable, as the extended handle answer gives it.
    uint32_t adsDataType(PlcType type)
    {
        switch (type) {
        case PlcType::Bool:
            return 33; // BIT
        case PlcType::Byte:
            return 17; // UINT8
        case PlcType::Word:
            return 18; // UINT16
        case PlcType::LReal:
            return 5; // REAL64
        case PlcType::Text80:
            return 30; // STRING
        }
        return 0;
    }

    AdsAnswer readResult(uint32_t code, std::span<const uint8_t> bytes = {})
    {
        AdsAnswer a;
        putU32(a.data, code);
        putU32(a.data, uint32_t(bytes.size()));
        a.data.insert(a.data.end(), bytes.begin(), bytes.end());
        return a;
    }
} // namespace

StationSimulator::StationSimulator(const SimSettings& settings)
    : settings_(settings)
    , barcode_(settings.barcode.empty() ? std::nullopt : std::optional(settings.barcode))
    , model_(settings)
    , adsState_(settings.adsState)
    , lastSync_(std::chrono::steady_clock::now())
    , server_([this](uint64_t c, const AmsHeader& h,
                  std::span<const uint8_t> d) { return handle(c, h, d); },
          [this](uint64_t c) {
              std::lock_guard lock(mutex_);
              handles_.erase(c);
          })
{
    installStationIo(model_, barcode_);
}

StationSimulator::~StationSimulator()
{
    stop();
}

bool StationSimulator::start(std::string* error)
{
    const bool started = server_.start(boundPort_ != 0 ? boundPort_ : settings_.tcpPort, error);
    if (started)
        boundPort_ = server_.port();
    return started;
}

bool StationSimulator::restart(std::string* error)
{
    server_.stop();
    {
        std::lock_guard lock(mutex_);
        handles_.clear();
    }
    return start(error);
}

void StationSimulator::restartRuntime()
{
    std::lock_guard lock(mutex_);
    handles_.clear();
}

void StationSimulator::stop()
{
    server_.stop();
}

void StationSimulator::setAdsState(uint16_t state)
{
    std::lock_guard lock(mutex_);
    adsState_ = state;
}

size_t StationSimulator::openHandles() const
{
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& [connection, table] : handles_)
        n += table.size();
    return n;
}

uint64_t StationSimulator::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void StationSimulator::syncClock()
{
    const auto now = std::chrono::steady_clock::now();
    const double real = std::chrono::duration<double>(now - lastSync_).count();
    lastSync_ = now;
    if (settings_.secondsPerRequest <= 0 && settings_.timeScale > 0)
        model_.advance(real * settings_.timeScale);
}

AdsAnswer StationSimulator::handle(
    uint64_t connection, const AmsHeader& header, std::span<const uint8_t> data)
{
    std::lock_guard lock(mutex_);
    ++requests_;
    if (header.target.netId != settings_.netId)
        return AdsAnswer { kErrTargetMachineNotFound, {} };
    if (header.target.port == kSystemServicePort)
        return systemService(header);
    if (header.target.port != settings_.adsPort)
        return AdsAnswer { kErrTargetPortNotFound, {} };
    syncClock();
    if (settings_.secondsPerRequest > 0)
        model_.advance(settings_.secondsPerRequest);
    switch (header.command) {
    case Command::ReadState: {
        AdsAnswer a = result(kErrNoError);
        putU16(a.data, adsState_);
        putU16(a.data, 0);
        return a;
    }
    case Command::ReadDeviceInfo:
        return deviceInfo();
    case Command::Read:
        return read(handles_[connection], data);
    case Command::Write:
        return write(handles_[connection], data);
    case Command::ReadWrite:
        return readWrite(handles_[connection], data);
    default:
        return result(kErrServiceNotSupported);
    }
}

AdsAnswer StationSimulator::systemService(const AmsHeader& header)
{
    switch (header.command) {
    case Command::ReadState: {
        AdsAnswer a = result(kErrNoError);
        putU16(a.data, kAdsStateRun);
        putU16(a.data, 0);
        return a;
    }
    case Command::ReadDeviceInfo:
        return deviceInfo();
    default:
        return result(kErrServiceNotSupported);
    }
}

void StationSimulator::addGroupReader(uint32_t indexGroup, GroupReader reader)
{
    std::lock_guard lock(mutex_);
    groupReaders_[indexGroup] = std::move(reader);
}

AdsAnswer StationSimulator::read(HandleTable& handles, std::span<const uint8_t> data)
{
    if (data.size() != 12)
        return readResult(kErrInvalidData);
    const uint32_t group = getU32(data.data());
    const uint32_t offset = getU32(data.data() + 4);
    const uint32_t length = getU32(data.data() + 8);
    if (const auto reader = groupReaders_.find(group); reader != groupReaders_.end()) {
        const auto bytes = reader->second(model_, offset, length);
        if (!bytes)
            return readResult(kErrInvalidIndexOffset);
        if (bytes->size() > length)
            return readResult(kErrInvalidSize);
        return readResult(kErrNoError, *bytes);
    }
    if (group != kIndexGroupValueByHandle)
        return readResult(kErrInvalidIndexGroup);
    const auto it = handles.find(offset);
    if (it == handles.end())
        return readResult(kErrSymbolNotFound);
    const auto value = model_.value(it->second);
    if (length > value.size())
        return readResult(kErrInvalidSize);
    return readResult(kErrNoError, value.first(length));
}

AdsAnswer StationSimulator::write(HandleTable& handles, std::span<const uint8_t> data)
{
    if (data.size() < 12)
        return result(kErrInvalidData);
    const uint32_t group = getU32(data.data());
    const uint32_t offset = getU32(data.data() + 4);
    const uint32_t length = getU32(data.data() + 8);
    if (length != data.size() - 12)
        return result(kErrInvalidData);
    const auto payload = data.subspan(12);
    if (group == kIndexGroupReleaseHandle) {
        // The handle is the index offset, or the four data bytes when there are any.
        const uint32_t handle = length == 4 ? getU32(payload.data()) : offset;
        return result(handles.erase(handle) ? kErrNoError : kErrSymbolNotFound);
    }
    if (group != kIndexGroupValueByHandle)
        return result(kErrInvalidIndexGroup);
    const auto it = handles.find(offset);
    if (it == handles.end())
        return result(kErrSymbolNotFound);
    // A variable is written whole.
    if (length != plcSymbols()[it->second].width())
        return result(kErrInvalidSize);
    return result(model_.write(it->second, payload));
}

AdsAnswer StationSimulator::readWrite(HandleTable& handles, std::span<const uint8_t> data)
{
    if (data.size() < 16)
        return readResult(kErrInvalidData);
    const uint32_t group = getU32(data.data());
    const uint32_t readLength = getU32(data.data() + 8);
    const uint32_t writeLength = getU32(data.data() + 12);
    if (writeLength != data.size() - 16)
        return readResult(kErrInvalidData);
    if (group != kIndexGroupHandleByName)
        return readResult(kErrInvalidIndexGroup);
    if (readLength < 4)
        return readResult(kErrInvalidSize);
    std::string_view name(reinterpret_cast<const char*>(data.data() + 16), writeLength);
    while (!name.empty() && name.back() == '\0')
        name.remove_suffix(1);
    const auto index = findPlcSymbol(name);
    if (!index)
        return readResult(kErrSymbolNotFound);
    const uint32_t handle = kHandleBase + uint32_t(*index);
    handles[handle] = *index;
    // More than four bytes asked: the extended answer, handle, size and data type.
    std::vector<uint8_t> bytes;
    putU32(bytes, handle);
    putU32(bytes, plcSymbols()[*index].width());
    putU32(bytes, adsDataType(plcSymbols()[*index].type));
    bytes.resize(std::min<size_t>(bytes.size(), readLength > 4 ? readLength : 4));
    return readResult(kErrNoError, bytes);
}

} // namespace ktv::sim
