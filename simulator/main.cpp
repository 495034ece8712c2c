// ktv-stationsim: the station simulator as a program. Serves the simulated PLC on 127.0.0.1 until
// it is stopped (SIGINT or SIGTERM).
//   ktv-stationsim [--port N] [--settings FILE] [--bench FILE] [--panel]
// Commands typed on standard input control the joystick, the barcode reader, the camera and the
// bench's faults (station_control.h); --panel opens the control panel window as well, and closing
// it stops the simulator.
#include "platform/compat/line_reader.h"
#include "simulator/bench_cameras.h"
#include "simulator/bench_file.h"
#include "simulator/cad/cad_board.h"
#include "simulator/panel/station_panel.h"
#include "simulator/station_control.h"
#include "simulator/station_simulator.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace
{
// Written only by the signal handler and polled by both run loops; a volatile sig_atomic_t is what
// a handler may safely set.
volatile std::sig_atomic_t gStop = 0;
void onSignal(int)
{
    gStop = 1;
}

// Its result becomes the exit status for an unknown option, for an option given last without its
// value (then i + 1 < argc fails and the else branch runs), and for a bad port.
int usage()
{
    std::fprintf(
        stderr, "usage: ktv-stationsim [--port N] [--settings FILE] [--bench FILE] [--panel]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    ktv::sim::SimSettings settings;
    std::string settingsFile;
    std::string benchFile;
    // -1 means no port on the command line, so the port from the settings file or the default is
    // kept.
    long port = -1;
    bool panel = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--port" || arg == "-p") && i + 1 < argc) {
            char* end = nullptr;
            port = std::strtol(argv[++i], &end, 10);
            // A trailing character such as "80x" leaves end on 'x' and is rejected; the 0..65535
            // range keeps the uint16_t cast below from truncating.
            if (*end != '\0' || port < 0 || port > 65535)
                return usage();
        } else if ((arg == "--settings" || arg == "-s") && i + 1 < argc) {
            settingsFile = argv[++i];
        } else if ((arg == "--bench" || arg == "-b") && i + 1 < argc) {
            benchFile = argv[++i];
        } else if (arg == "--panel") {
            panel = true;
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
        // Parse errors are reported but are not fatal; whatever parsed is used.
        settings = ktv::sim::parseSimSettings(*text, &errors);
        for (const auto& e : errors)
            std::fprintf(
                stderr, "ktv-stationsim: %s: ignored %s\n", settingsFile.c_str(), e.c_str());
    }
    // The command line port takes precedence over the one in the settings file.
    if (port >= 0)
        settings.tcpPort = uint16_t(port);

    ktv::sim::StationSimulator simulator(settings);
    // The bench tells the instrument what the probe touches; without a file the bed is empty.
    auto bench = std::make_shared<ktv::sim::Bench>();
    if (!benchFile.empty()) {
        std::vector<std::string> errors;
        const bool ok = ktv::sim::loadBenchFile(benchFile, *bench, errors, ktv::sim::readCadBoard);
        for (const auto& e : errors)
            std::fprintf(stderr, "ktv-stationsim: %s: %s\n", benchFile.c_str(), e.c_str());
        if (!ok)
            return 1;
    }
    ktv::sim::attachBench(simulator, bench);
    ktv::sim::attachBenchCameras(simulator, bench);
    std::string error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "ktv-stationsim: %s\n", error.c_str());
        return 1;
    }
    // The handlers are installed only once the server has started; before that, SIGINT still ends
    // the process the default way.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("ktv-stationsim: serving on 127.0.0.1:%u\n", simulator.port());
    // Flushed because stdout is fully buffered when it is a pipe, so a reader would otherwise not
    // see this line at once.
    std::fflush(stdout);
    // Operator control on standard input (see station_control.h) while it stays open.
    std::string pending;
    // Runs each complete line in pending and keeps an unfinished tail for the next read; for
    // example, "joy 1\njo" runs "joy 1" and leaves "jo". More than 4096 bytes without a newline
    // are dropped, so the buffer cannot grow without bound.
    const auto runLines = [&] {
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string reply
                = ktv::sim::runControlCommand(simulator, pending.substr(0, end), bench.get());
            pending.erase(0, end + 1);
            if (!reply.empty())
                std::printf("%s\n", reply.c_str());
            std::fflush(stdout);
        }
        if (pending.size() > 4096)
            pending.clear();
    };
    if (panel) {
        QApplication app(argc, argv);
        ktv::sim::StationPanel window(simulator, *bench);
        window.showBesideStation();
        QTimer stopCheck;
        // A signal handler cannot call Qt, so a timer checks the stop flag every 100 ms and quits
        // the event loop.
        QObject::connect(&stopCheck, &QTimer::timeout, &app, [] {
            if (gStop)
                QApplication::quit();
        });
        stopCheck.start(100);
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
            char buffer[512];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                // On end of input or a read error the notifier is disabled, so it stops firing on
                // a descriptor that stays readable.
                input.setEnabled(false);
                return;
            }
            pending.append(buffer, size_t(n));
            runLines();
        });
        // Returns when the stop flag is seen or when the panel is closed, since the panel's close
        // handler also quits the application.
        app.exec();
        simulator.stop();
        return 0;
    }
    // Becomes false once standard input reaches its end; from then on the loop only sleeps and
    // checks gStop.
    bool control = true;
    while (!gStop) {
        pollfd in { STDIN_FILENO, POLLIN, 0 };
        // The 100 ms poll timeout means gStop is checked at least that often; a poll interrupted
        // by a signal returns -1 and goes back to the check.
        if (!control || ::poll(&in, 1, 100) <= 0) {
            if (!control)
                ::usleep(100000);
            continue;
        }
        char buffer[512];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            control = false;
            continue;
        }
        pending.append(buffer, size_t(n));
        runLines();
    }
    simulator.stop();
    return 0;
}
