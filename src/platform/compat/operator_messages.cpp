/*
 * Sends operator messages to the OperatorMessages object set by setOperatorMessages or, while none
 * is set, to a static RecordingMessages, and counts the messages on screen so messageBeingShown
 * stays true while any is open, nested ones too. RecordingMessages keeps each message it is shown
 * and answers from its script, front first, then with defaultAnswer.
 */
#include "platform/compat/operator_messages.h"

namespace ktv
{
namespace
{
    RecordingMessages& fallbackMessages()
    {
        static RecordingMessages fallback;
        return fallback;
    }
    // Null selects the fallback; the pointer is only stored, so the caller must keep the object
    // alive while it is set.
    OperatorMessages* gCurrent = nullptr;
    int gMessagesShown = 0;
} // namespace

OperatorMessages& operatorMessages()
{
    return gCurrent ? *gCurrent : fallbackMessages();
}

void setOperatorMessages(OperatorMessages* messages)
{
    gCurrent = messages;
}

MsgResult showMessage(const OperatorMessage& message)
{
    // Counts up for the span of the call and down on leaving, even when show throws.
    struct Shown {
        Shown() { ++gMessagesShown; }
        ~Shown() { --gMessagesShown; }
        Shown(const Shown&) = delete;
        Shown& operator=(const Shown&) = delete;
    } shown;
    return operatorMessages().show(message);
}

MsgResult showMessage(const std::string& text, MsgButtons buttons, MsgIcon icon,
    const std::string& caption, int defaultButton)
{
    return showMessage(OperatorMessage { text, caption, icon, buttons, defaultButton });
}

bool messageBeingShown()
{
    return gMessagesShown > 0;
}

MsgResult defaultAnswer(const OperatorMessage& message)
{
    // A default button outside 1 to 3 counts as 1: defaultButton 5 with YesNo gives Yes.
    const int d
        = message.defaultButton < 1 || message.defaultButton > 3 ? 1 : message.defaultButton;
    switch (message.buttons) {
    case MsgButtons::OK:
        return MsgResult::OK;
    case MsgButtons::OKCancel:
        return d == 2 ? MsgResult::Cancel : MsgResult::OK;
    case MsgButtons::AbortRetryIgnore:
        return d == 1 ? MsgResult::Abort : d == 2 ? MsgResult::Retry : MsgResult::Ignore;
    case MsgButtons::YesNoCancel:
        return d == 1 ? MsgResult::Yes : d == 2 ? MsgResult::No : MsgResult::Cancel;
    case MsgButtons::YesNo:
        return d == 2 ? MsgResult::No : MsgResult::Yes;
    case MsgButtons::RetryCancel:
        return d == 2 ? MsgResult::Cancel : MsgResult::Retry;
    }
    // Reached only for a value outside the listed buttons.
    return MsgResult::OK;
}

MsgResult RecordingMessages::show(const OperatorMessage& message)
{
    shown_.push_back(message);
    if (!script_.empty()) {
        const MsgResult r = script_.front();
        script_.pop_front();
        return r;
    }
    return defaultAnswer(message);
}

std::vector<std::string> RecordingMessages::texts() const
{
    std::vector<std::string> out;
    out.reserve(shown_.size());
    for (const auto& m : shown_)
        out.push_back(m.text);
    return out;
}

} // namespace ktv
