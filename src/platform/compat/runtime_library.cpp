/*
 * Wraps dlopen and dlsym. load opens one library by absolute path, bind looks up functions in it
 * and collects the names it does not find, and missingFunctions turns those names into a message.
 */
#include "platform/compat/runtime_library.h"

#include <dlfcn.h>

namespace ktv
{

std::string RuntimeLibrary::load(const std::filesystem::path& path)
{
    missing_.clear();
    // An already loaded library is kept even when `path` differs, so forgetUnless must be called
    // first to switch libraries.
    if (handle_ != nullptr)
        return {};
    path_ = path;
    const std::string text = path.string();
    if (!path.is_absolute())
        return what_ + " could not be loaded:\r" + text + "\rThe path is not absolute.";
    // RTLD_NOW reports unresolved references at load rather than at the first call.
    handle_ = ::dlopen(text.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = ::dlerror();
        return what_ + " could not be loaded:\r" + text + "\r" + (why ? why : "");
    }
    return {};
}

void RuntimeLibrary::forgetUnless(const std::filesystem::path& path)
{
    if (path_ != path)
        handle_ = nullptr;
}

std::string RuntimeLibrary::missingFunctions() const
{
    if (missing_.empty())
        return {};
    return what_ + " " + path_.string() + " lacks the functions " + missing_ + ".";
}

void* RuntimeLibrary::symbol(const char* name) const
{
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

} // namespace ktv
