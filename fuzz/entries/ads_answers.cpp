// The ADS client's reading of what the router sends: the input is the received stream, tried as
// the answer to each kind of request the client makes, then decoded as that request's answer.
#include "fuzz/fuzz_targets.h"
#include "platform/ads/ads_client.h"

#include <array>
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
    const Bytes stream = input.subspan(1);
    for (const Command command :
        { Command::ReadState, Command::Read, Command::Write, Command::ReadWrite }) {
        AmsHeader request;
        request.command = command;
        request.invokeId = invokeId;
        std::vector<std::uint8_t> inbox(stream.begin(), stream.end());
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
