// Work done for a program on the automation bus rather than for the person at the station: nothing
// in it may wait on an answer. While an UnattendedScope lives, messages to the operator are kept
// instead of shown (a question gets the answer that does nothing), and a modal window that opens
// anyway is closed again at once, so the client's call returns instead of waiting for a click.
#pragma once

#include "platform/compat/operator_messages.h"

#include <QObject>

#include <string>
#include <vector>

namespace ktv
{

// The answer that refuses: No, Cancel or Abort; OK where that is the only button.
MsgResult refusingAnswer(MsgButtons buttons);

class UnattendedScope : public OperatorMessages
{
public:
    UnattendedScope();
    ~UnattendedScope() override;
    UnattendedScope(const UnattendedScope&) = delete;
    UnattendedScope& operator=(const UnattendedScope&) = delete;

    MsgResult show(const OperatorMessage& message) override;

    // What the station would have said or asked, in order: message texts and the titles of the
    // windows that were closed unanswered.
    const std::vector<std::string>& said() const { return said_; }
    // True when a question, a warning, an error or a modal window stood in the way.
    bool blocked() const { return blocked_; }

private:
    class DialogCloser;
    OperatorMessages* previous_;
    UnattendedScope* outer_;
    DialogCloser* closer_;
    std::vector<std::string> said_;
    bool blocked_ = false;
    friend class DialogCloser;
};

// True while an UnattendedScope lives: procedures that would open a window of their own ask this
// first and refuse with a message instead.
bool unattended();

} // namespace ktv
