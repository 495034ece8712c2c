// The ADS client's reading of what the router sends: the input is the received stream, tried as
// the answer to each kind of request the client makes, then decoded as that request's answer.
#include "fuzz/fuzz_targets.h"
#include "platform/ads/ads_client.h"

#include <array>
#include <string>
#include <vector>

namespace ktv::fuzz
{

void adsAnswers(Bytes input)
{
    using namespace ads;
    if (input.empty())
        return;
    // The first byte picks the invoke id the client waits for, so that answers to earlier
    // requests are skipped as well as taken.
    const std::uint32_t invokeId = input[0] % 4;
    std::vector<std::uint8_t> stream(input.begin() + 1, input.end());
    // A new connection may start with the router's answer to the port registration.
    AmsAddr given;
    if (takePortRegistration(stream, given))
        require(stream.size() + kPortRegistrationAnswerSize == input.size() - 1,
            "the port registration took more than its answer");
    for (const Command command : { Command::ReadState, Command::ReadDeviceInfo, Command::Read,
             Command::Write, Command::ReadWrite }) {
        AmsHeader request;
        request.command = command;
        request.invokeId = invokeId;
        std::vector<std::uint8_t> inbox = stream;
        // The stream may hold several answers; the client takes them one request at a time.
        for (int turn = 0; turn < 8; ++turn) {
            long result = 0;
            std::vector<std::uint8_t> answer;
            const std::size_t before = inbox.size();
            const AnswerStatus status = takeAnswer(inbox, request, result, answer);
            require(inbox.size() <= before, "the inbox grew while answers were taken");
            if (status != AnswerStatus::Answered)
                break;
            if (result != 0)
                continue;
            std::array<std::uint8_t, 64> data {};
            std::uint32_t bytesRead = 0;
            std::uint16_t adsState = 0, deviceState = 0;
            switch (command) {
            case Command::ReadState:
                (void)readStateAnswer(answer, &adsState, &deviceState);
                break;
            case Command::ReadDeviceInfo: {
                std::uint8_t major = 0, minor = 0;
                std::uint16_t build = 0;
                std::string name;
                if (readDeviceInfoAnswer(answer, &major, &minor, &build, &name) == 0)
                    require(name.size() <= 16, "a device name longer than its field");
                break;
            }
            case Command::Write:
                (void)writeAnswer(answer);
                break;
            default:
                if (readAnswer(answer, std::uint32_t(data.size()), data.data(), &bytesRead) == 0)
                    require(bytesRead <= data.size(), "more bytes read than asked for");
                break;
            }
        }
    }
}

} // namespace ktv::fuzz
