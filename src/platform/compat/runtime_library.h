// Run-time libraries of the program's library folder (the motion library, the instrument driver):
// loaded by absolute path, never through a search path, and their functions bound by name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ktv
{

class RuntimeLibrary
{
public:
    // `what` starts the failure texts: "The motion library", "The instrument driver".
    explicit RuntimeLibrary(std::string what)
        : what_(std::move(what))
    {
    }

    // Loads the library unless it is loaded already (a loaded library stays in the process).
    // Empty when it is loaded, else why not; a path that is not absolute is refused.
    std::string load(const std::filesystem::path& path);
    bool loaded() const { return handle_ != nullptr; }
    // Forgets a library of another path, so that the next load opens `path`.
    void forgetUnless(const std::filesystem::path& path);

    // Binds one function by its export name; a missing one is noted for `missingFunctions`.
    template <typename Fn> void bind(const char* name, Fn& out)
    {
        out = reinterpret_cast<Fn>(symbol(name));
        if (out == nullptr)
            missing_ += missing_.empty() ? std::string(name) : std::string(", ") + name;
    }
    // Empty when every function bound since the last load was found, else what is missing.
    std::string missingFunctions() const;

private:
    void* symbol(const char* name) const;

    std::string what_;
    std::filesystem::path path_;
    void* handle_ = nullptr;
    std::string missing_;
};

} // namespace ktv
