// The one way a message reaches the operator: text, caption, icon, buttons and default answer.
// The program shows it in a message box; tests script the answers and record what was shown.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ktv
{

enum class MsgButtons {
    OK = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5
};
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class MsgResult { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct OperatorMessage {
    std::string text; // UTF-8
    std::string caption; // empty: the program's title
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::OK;
    int defaultButton = 1; // 1, 2 or 3: which button answers Enter
};

class OperatorMessages
{
public:
    virtual ~OperatorMessages() = default;
    virtual MsgResult show(const OperatorMessage& message) = 0;
};

// The interface in use; a recording one that answers the default when nothing else was set.
OperatorMessages& operatorMessages();
// Sets the interface in use (not owned); nullptr restores the default.
void setOperatorMessages(OperatorMessages* messages);

// Shows `message` through the interface in use and gives the answer; while it waits for the
// answer, messageBeingShown() is true.
MsgResult showMessage(const OperatorMessage& message);
// Short forms.
MsgResult showMessage(const std::string& text, MsgButtons buttons = MsgButtons::OK,
    MsgIcon icon = MsgIcon::None, const std::string& caption = {}, int defaultButton = 1);

// True while a message shown by showMessage waits for the operator's answer (the window's event
// loop runs meanwhile, and whatever it serves then is served from within the message).
bool messageBeingShown();

// The answer a message box gives when Enter is pressed.
MsgResult defaultAnswer(const OperatorMessage& message);

// Records every message and answers from a script (then the default answer).
class RecordingMessages : public OperatorMessages
{
public:
    MsgResult show(const OperatorMessage& message) override;
    void answer(MsgResult result) { script_.push_back(result); }
    const std::vector<OperatorMessage>& shown() const { return shown_; }
    std::vector<std::string> texts() const;
    void clear()
    {
        shown_.clear();
        script_.clear();
    }

private:
    std::vector<OperatorMessage> shown_;
    std::deque<MsgResult> script_;
};

// Installs a recording interface for one scope (tests).
class ScopedRecordingMessages : public RecordingMessages
{
public:
    ScopedRecordingMessages() { setOperatorMessages(this); }
    ~ScopedRecordingMessages() override { setOperatorMessages(nullptr); }
    ScopedRecordingMessages(const ScopedRecordingMessages&) = delete;
    ScopedRecordingMessages& operator=(const ScopedRecordingMessages&) = delete;
};

} // namespace ktv
