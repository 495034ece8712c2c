// ktv-stationsim: the station simulator as a program. Serves the simulated PLC on 127.0.0.1 until
// it is stopped (SIGINT or SIGTERM).
//   ktv-stationsim [--port N] [--settings FILE]
#include "platform/compat/line_reader.h"
#include "simulator/station_simulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
volatile std::sig_atomic_t gStop = 0;
void onSignal(int)
{
    gStop = 1;
}

int usage()
{
    std::fprintf(stderr, "usage: ktv-stationsim [--port N] [--settings FILE]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    ktv::sim::SimSettings settings;
    std::string settingsFile;
    long port = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--port" || arg == "-p") && i + 1 < argc) {
            char* end = nullptr;
            port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535)
                return usage();
        } else if ((arg == "--settings" || arg == "-s") && i + 1 < argc) {
            settingsFile = argv[++i];
        } else {
            return usage();
        }
    }
    if (!settingsFile.empty()) {
        const auto text = ktv::readWholeFile(settingsFile);
        if (!text) {
            std::fprintf(stderr, "ktv-stationsim: cannot read %s\n", settingsFile.c_str());
            return 1;
        }
        std::vector<std::string> errors;
        settings = ktv::sim::parseSimSettings(*text, &errors);
        for (const auto& e : errors)
            std::fprintf(
                stderr, "ktv-stationsim: %s: ignored %s\n", settingsFile.c_str(), e.c_str());
    }
    if (port >= 0)
        settings.tcpPort = uint16_t(port);

    ktv::sim::StationSimulator simulator(settings);
    std::string error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "ktv-stationsim: %s\n", error.c_str());
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("ktv-stationsim: serving on 127.0.0.1:%u\n", simulator.port());
    std::fflush(stdout);
    while (!gStop)
        ::usleep(100000);
    simulator.stop();
    return 0;
}
