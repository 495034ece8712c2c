// The motion library's log: easylogging++'s default logger, written to "kinetrax.log" in the
// station folder. Only this module includes the logging library's header.
#pragma once

#include <string>

namespace ktv::motion
{

void logInfo(const std::string& line);
void logWarning(const std::string& line);

} // namespace ktv::motion
