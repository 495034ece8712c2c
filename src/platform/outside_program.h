// Other programs the station hands work to (the NOXT helper, the desktop's text editor): started
// as processes of their own, with an argument list and no shell between, and left to run; the
// station neither waits for them nor watches them. The program sets the system's starter; tests
// record what would have been started.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ktv
{

class OutsidePrograms
{
public:
    virtual ~OutsidePrograms() = default;
    // Starts `program` (an absolute path) with `arguments`. False when it could not be started
    // (missing, not executable).
    virtual bool start(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // Opens `file` in the desktop's own program for its kind (a text file in the text editor).
    // False when the desktop has nothing to open it with.
    virtual bool openOnDesktop(const std::filesystem::path& file) = 0;
};

// The starter in use; a recording one that starts nothing and answers false when none was set.
OutsidePrograms& outsidePrograms();
// Sets the starter in use (not owned); nullptr restores the default. Returns the one set before.
OutsidePrograms* setOutsidePrograms(OutsidePrograms* programs);

// The system's: QProcess started detached, and the desktop's handler of the file's kind.
class SystemOutsidePrograms : public OutsidePrograms
{
public:
    bool start(const std::string& program, const std::vector<std::string>& arguments) override;
    bool openOnDesktop(const std::filesystem::path& file) override;
};

// Records every start and every file opened and answers from `answer` (false until set).
class RecordingOutsidePrograms : public OutsidePrograms
{
public:
    struct Started {
        std::string program;
        std::vector<std::string> arguments;
        friend bool operator==(const Started&, const Started&) = default;
    };

    bool start(const std::string& program, const std::vector<std::string>& arguments) override;
    bool openOnDesktop(const std::filesystem::path& file) override;

    // What every later start and open answers.
    void answer(bool started) { answer_ = started; }
    const std::vector<Started>& started() const { return started_; }
    const std::vector<std::filesystem::path>& opened() const { return opened_; }

private:
    bool answer_ = false;
    std::vector<Started> started_;
    std::vector<std::filesystem::path> opened_;
};

// Installs a starter of kind `Programs` for one scope (tests); the one before comes back after.
template <class Programs> class ScopedOutsidePrograms : public Programs
{
public:
    ScopedOutsidePrograms()
        : previous_(setOutsidePrograms(this))
    {
    }
    ~ScopedOutsidePrograms() override { setOutsidePrograms(previous_); }
    ScopedOutsidePrograms(const ScopedOutsidePrograms&) = delete;
    ScopedOutsidePrograms& operator=(const ScopedOutsidePrograms&) = delete;

private:
    OutsidePrograms* previous_;
};
using ScopedRecordingOutsidePrograms = ScopedOutsidePrograms<RecordingOutsidePrograms>;
using ScopedSystemOutsidePrograms = ScopedOutsidePrograms<SystemOutsidePrograms>;

} // namespace ktv
