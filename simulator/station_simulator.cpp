/*
 * Serves the simulated PLC over ADS. The server hands each request to handle() together with a
 * connection id. handle() takes the mutex, checks the target net id and port, advances the model
 * clock, and dispatches Read, Write and ReadWrite to handlers by index group. Each connection has
 * its own handle table in handles_; the server's close callback erases that table. A handle from a
 * handle by name is kHandleBase plus the symbol index, so the same name always yields the same
 * handle. Group readers registered for an index group take precedence over the built-in groups.
 * The system service port answers only the state and device info.
 */
#include "simulator/station_simulator.h"

#include "platform/ads/plc_symbols.h"
#include "simulator/plc_symbol_info.h"

#include <algorithm>

namespace ktv::sim
{

using namespace ktv::ads;

namespace
{
    // The answer's data holds only the 32-bit result code.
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
        // Major version 1, minor version 0, then a 16-bit build number of 1.
        a.data.push_back(1);
        a.data.push_back(0);
        putU16(a.data, 1);
        // The literal is shorter than 16 characters, so the rest of the array is zero; all 16
        // bytes are sent.
        char name[16] = "KTV730 Station";
        a.data.insert(a.data.end(), name, name + sizeof name);
        return a;
    }

    AdsAnswer readResult(uint32_t code, std::span<const uint8_t> bytes = {})
    {
        AdsAnswer a;
        putU32(a.data, code);
        // On an error the length is 0 and no bytes follow, even when bytes were passed.
        putU32(a.data, uint32_t(code == kErrNoError ? bytes.size() : 0));
        if (code == kErrNoError)
            a.data.insert(a.data.end(), bytes.begin(), bytes.end());
        return a;
    }

    IndexResult refused(uint32_t code)
    {
        return IndexResult { code, {} };
    }

    // A whole reply of a fixed size (upload info, symbol version): refused when less is asked.
    IndexResult fixedReply(std::vector<uint8_t> bytes, uint32_t offset, uint32_t length)
    {
        // Only offset 0 is accepted, and a larger length simply gets the whole, shorter reply: the
        // 1-byte symbol version read with a length of 4 returns 1 byte, while a length of 0 is
        // refused.
        if (offset != 0)
            return refused(kErrInvalidIndexOffset);
        if (length < bytes.size())
            return refused(kErrInvalidSize);
        return IndexResult { kErrNoError, std::move(bytes) };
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
              // When a connection closes, its handle table is dropped under the same mutex that
              // handle() takes.
              std::lock_guard lock(mutex_);
              handles_.erase(c);
          })
{
    // Links the barcode reader member and the traffic light to the model's variables.
    installStationIo(model_, barcode_);
}

StationSimulator::~StationSimulator()
{
    // Stops the server before the members are destroyed.
    stop();
}

bool StationSimulator::start(std::string* error)
{
    // After the first start the bound port is reused, so a restart keeps the same port even when
    // tcpPort 0 had picked a free one.
    const bool started = server_.start(boundPort_ != 0 ? boundPort_ : settings_.tcpPort, error);
    if (started)
        boundPort_ = server_.port();
    return started;
}

bool StationSimulator::restart(std::string* error)
{
    // A restart drops every connection's handles, so clients must fetch them again.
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
    // Clears the handles while the server and its connections stay up.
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
    // Sums the handle counts over all connections.
    for (const auto& [connection, table] : handles_)
        n += table.size();
    return n;
}

bool StationSimulator::refuseWrites(std::string_view name, bool refused)
{
    // Returns false for an unknown name; a refused variable answers writes with access denied,
    // while reads still work.
    const auto index = findPlcSymbol(name);
    if (!index)
        return false;
    std::lock_guard lock(mutex_);
    if (refused)
        writeRefused_.insert(*index);
    else
        writeRefused_.erase(*index);
    return true;
}

uint64_t StationSimulator::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void StationSimulator::syncClock()
{
    const auto now = std::chrono::steady_clock::now();
    // With a timeScale of 2 and 0.5 real seconds since the last sync, the model advances 1 second;
    // in per-request mode lastSync_ is still updated but wall time is not applied.
    const double real = std::chrono::duration<double>(now - lastSync_).count();
    lastSync_ = now;
    if (settings_.secondsPerRequest <= 0 && settings_.timeScale > 0)
        model_.advance(real * settings_.timeScale);
}

AdsAnswer StationSimulator::handle(
    uint64_t connection, const AmsHeader& header, std::span<const uint8_t> data)
{
    // One lock covers the whole request, including the model, the handle tables and the counter;
    // requests are counted even when they are refused.
    std::lock_guard lock(mutex_);
    ++requests_;
    if (header.target.netId != settings_.netId)
        return AdsAnswer { kErrTargetMachineNotFound, {} };
    // System service requests are served before the port check and do not advance the clock.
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
        // The ADS state, then a device state of 0.
        putU16(a.data, adsState_);
        putU16(a.data, 0);
        return a;
    }
    case Command::ReadDeviceInfo:
        return deviceInfo();
    case Command::Read:
        // operator[] creates an empty handle table on a connection's first request.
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
        // The system service always reports RUN, whatever adsState_ holds.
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
    // A read request is exactly 12 bytes: group, offset and length, 32 bits each.
    if (data.size() != 12)
        return readResult(kErrInvalidData);
    const IndexResult r
        = readIndex(handles, getU32(data.data()), getU32(data.data() + 4), getU32(data.data() + 8));
    return readResult(r.code, r.data);
}

AdsAnswer StationSimulator::write(HandleTable& handles, std::span<const uint8_t> data)
{
    if (data.size() < 12)
        return result(kErrInvalidData);
    const uint32_t length = getU32(data.data() + 8);
    // The declared write length must match the payload that follows the 12 header bytes.
    if (length != data.size() - 12)
        return result(kErrInvalidData);
    return result(
        writeIndex(handles, getU32(data.data()), getU32(data.data() + 4), data.subspan(12)));
}

AdsAnswer StationSimulator::readWrite(HandleTable& handles, std::span<const uint8_t> data)
{
    if (data.size() < 16)
        return readResult(kErrInvalidData);
    const uint32_t group = getU32(data.data());
    const uint32_t offset = getU32(data.data() + 4);
    const uint32_t readLength = getU32(data.data() + 8);
    const uint32_t writeLength = getU32(data.data() + 12);
    // The declared write length must match the payload that follows the 16 header bytes.
    if (writeLength != data.size() - 16)
        return readResult(kErrInvalidData);
    const auto payload = data.subspan(16);
    if (isSumCommand(group)) {
        // A sum command bundles sub-requests; these callbacks route each one back to the same
        // handlers with this connection's handles.
        const IndexRequests requests {
            [&](uint32_t g, uint32_t o, uint32_t l) { return readIndex(handles, g, o, l); },
            [&](uint32_t g, uint32_t o, std::span<const uint8_t> d) {
                return writeIndex(handles, g, o, d);
            },
            [&](uint32_t g, uint32_t o, uint32_t l, std::span<const uint8_t> d) {
                return readWriteIndex(handles, g, o, l, d);
            },
        };
        const IndexResult r = sumCommand(group, offset, readLength, payload, requests);
        return readResult(r.code, r.data);
    }
    const IndexResult r = readWriteIndex(handles, group, offset, readLength, payload);
    return readResult(r.code, r.data);
}

IndexResult StationSimulator::valueOf(size_t index, uint32_t length) const
{
    const auto value = model_.value(index);
    // Short reads are allowed, so a length of 2 on a 4-byte variable gives its first 2 bytes; a
    // longer length is refused.
    if (length > value.size())
        return refused(kErrInvalidSize);
    const auto bytes = value.first(length);
    return IndexResult { kErrNoError, std::vector<uint8_t>(bytes.begin(), bytes.end()) };
}

uint32_t StationSimulator::writeValue(size_t index, std::span<const uint8_t> data)
{
    // Refusal is checked before size, so a refused variable answers access denied whatever the
    // length.
    if (writeRefused_.contains(index))
        return kErrAccessDenied;
    // A variable is written whole.
    if (data.size() != plcSymbols()[index].width())
        return kErrInvalidSize;
    // Reached only when the size matches, so writing 2 bytes to a 4-byte variable gives invalid
    // size instead of a partial write.
    return model_.write(index, data);
}

IndexResult StationSimulator::readIndex(
    HandleTable& handles, uint32_t group, uint32_t offset, uint32_t length)
{
    // A registered reader shadows the built-in groups, PLC data included: nullopt means an invalid
    // offset, more bytes than asked are refused, and fewer bytes are allowed.
    if (const auto reader = groupReaders_.find(group); reader != groupReaders_.end()) {
        auto bytes = reader->second(model_, offset, length);
        if (!bytes)
            return refused(kErrInvalidIndexOffset);
        if (bytes->size() > length)
            return refused(kErrInvalidSize);
        return IndexResult { kErrNoError, std::move(*bytes) };
    }
    switch (group) {
    case kIndexGroupValueByHandle: {
        // For this group, the index offset carries the handle.
        const auto it = handles.find(offset);
        if (it == handles.end())
            return refused(kErrSymbolNotFound);
        return valueOf(it->second, length);
    }
    case kIndexGroupPlcData: {
        // The offset must be a variable's start; an offset inside a variable is refused.
        const auto index = plcSymbolAt(offset);
        if (!index)
            return refused(kErrInvalidIndexOffset);
        return valueOf(*index, length);
    }
    case kIndexGroupSymbolVersion:
        return fixedReply({ kSymbolVersion }, offset, length);
    case kIndexGroupSymbolUploadInfo:
        return fixedReply(uploadInfo(false), offset, length);
    case kIndexGroupSymbolUploadInfo2:
        return fixedReply(uploadInfo(true), offset, length);
    case kIndexGroupSymbolUpload:
        return fixedReply(symbolUpload(), offset, length);
    case kIndexGroupDataTypeUpload:
        return fixedReply({}, offset, length); // no data types of its own
    default:
        return refused(kErrInvalidIndexGroup);
    }
}

uint32_t StationSimulator::writeIndex(
    HandleTable& handles, uint32_t group, uint32_t offset, std::span<const uint8_t> data)
{
    switch (group) {
    case kIndexGroupReleaseHandle: {
        // The handle is the index offset, or the four data bytes when there are any.
        const uint32_t handle = data.size() == 4 ? getU32(data.data()) : offset;
        // erase() returns how many entries it removed, so an unknown handle gives symbol not
        // found.
        return handles.erase(handle) ? kErrNoError : kErrSymbolNotFound;
    }
    case kIndexGroupValueByHandle: {
        const auto it = handles.find(offset);
        if (it == handles.end())
            return kErrSymbolNotFound;
        return writeValue(it->second, data);
    }
    case kIndexGroupPlcData: {
        const auto index = plcSymbolAt(offset);
        if (!index)
            return kErrInvalidIndexOffset;
        return writeValue(*index, data);
    }
    default:
        return kErrInvalidIndexGroup;
    }
}

IndexResult StationSimulator::readWriteIndex(HandleTable& handles, uint32_t group, uint32_t,
    uint32_t readLength, std::span<const uint8_t> data)
{
    // Handle and symbol info by name; the index offset is not looked at.
    if (group != kIndexGroupHandleByName && group != kIndexGroupSymbolInfoByNameEx)
        return refused(kErrInvalidIndexGroup);
    // At least 4 bytes must be asked for, since the smallest answer is the handle itself.
    if (readLength < 4)
        return refused(kErrInvalidSize);
    // The name, with or without its terminating zero.
    std::string_view name(reinterpret_cast<const char*>(data.data()), data.size());
    // Trailing zeros are stripped, so a name sent as "name\0" finds the same symbol as "name".
    while (!name.empty() && name.back() == '\0')
        name.remove_suffix(1);
    const auto index = findPlcSymbol(name);
    if (!index)
        return refused(kErrSymbolNotFound);
    if (group == kIndexGroupSymbolInfoByNameEx) {
        auto entry = symbolEntry(*index);
        // The entry is cut to readLength, so a short read length is not refused.
        entry.resize(std::min<size_t>(entry.size(), readLength));
        return IndexResult { kErrNoError, std::move(entry) };
    }
    // The handle follows from the symbol index, so asking again for a name just overwrites the
    // same entry, and a single release removes it.
    const uint32_t handle = kHandleBase + uint32_t(*index);
    handles[handle] = *index;
    return IndexResult { kErrNoError, handleInfo(handle, *index, readLength) };
}

} // namespace ktv::sim
