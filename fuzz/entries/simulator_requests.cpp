// The station simulator's ADS side: the input is the stream a client sends, cut into packets as
// the server cuts it, each request handled by a fresh simulator whose clock moves per request.
#include "fuzz/fuzz_targets.h"
#include "simulator/bench.h"
#include "simulator/station_simulator.h"

#include <memory>

namespace ktv::fuzz
{

void simulatorRequests(Bytes input)
{
    using namespace ads;
    sim::SimSettings settings;
    settings.tcpPort = 0;
    settings.secondsPerRequest = 0.01;
    sim::StationSimulator simulator(settings);
    sim::attachBench(simulator, std::make_shared<sim::Bench>());

    Bytes stream = input;
    for (;;) {
        std::size_t length = 0;
        if (peekFrame(stream, &length) != FrameStatus::Complete)
            return; // the server waits for more, or closes the connection
        AmsHeader request;
        if (!decodeHeader(stream.first(length), request))
            return;
        const sim::AdsAnswer answer = simulator.handle(
            request, stream.subspan(kAmsTcpHeaderSize + kAmsHeaderSize, request.dataLength));
        require(answer.amsError != 0 || answer.data.size() <= kMaxAmsPacket - kAmsHeaderSize,
            "an answer too long for one packet");
        stream = stream.subspan(length);
    }
}

} // namespace ktv::fuzz
