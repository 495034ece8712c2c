/*
 * Sends both log levels through easylogging++'s default logger, which the first call points at
 * kinetrax.log in the station folder, with standard output turned off.
 */
#include "motion/logging.h"

#include "platform/compat/paths.h"

#include <easylogging++.h>

INITIALIZE_EASYLOGGINGPP

namespace ktv::motion
{
namespace
{

    void configureOnce()
    {
        // A static initializer runs once, so later calls skip reconfiguring and the station folder
        // is looked up only then.
        static const bool configured = [] {
            el::Configurations conf;
            conf.setToDefault();
            conf.setGlobally(el::ConfigurationType::Filename,
                (paths::stationFolder() / "kinetrax.log").string());
            conf.setGlobally(el::ConfigurationType::ToStandardOutput, "false");
            el::Loggers::reconfigureLogger("default", conf);
            return true;
        }();
        (void)configured;
    }

} // namespace

void logInfo(const std::string& line)
{
    configureOnce();
    LOG(INFO) << line;
}

void logWarning(const std::string& line)
{
    configureOnce();
    LOG(WARNING) << line;
}

} // namespace ktv::motion
