// Error 5000: an instrument failure that has already been shown to the operator. The test run, the
// live views and the about box catch it where their error handler stands and end their work
// without a second message.
#pragma once

#include <stdexcept>
#include <string>

namespace ktv
{

class InstrumentError : public std::runtime_error
{
public:
    explicit InstrumentError(const std::string& description = {})
        : std::runtime_error(description)
        , description_(description)
    {
    }
    static constexpr int number = 5000;
    static constexpr const char* source = "HMX";
    // Empty for a failure the instrument wrappers have already reported.
    const std::string& description() const { return description_; }

private:
    std::string description_;
};

// Raises error 5000 when a wrapper returned false.
inline void requireInstrument(bool ok)
{
    if (!ok)
        throw InstrumentError();
}

} // namespace ktv
