/*
 * Holds the fixed table that pairs each target name with its entry, and the check that ends the
 * process when a property fails. targets() hands out the whole table in its declared order.
 * findTarget() scans it by name, so the first matching entry wins and an unknown name gives null.
 */
#include "fuzz/fuzz_targets.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace ktv::fuzz
{

namespace
{
    // Each name must appear once, since findTarget returns the first match. The order here is the
    // order targets() reports.
    constexpr std::array kTargets {
        Target { "jobdb", jobDatabase },
        Target { "jobv1", jobVersion1 },
        Target { "ktvini", stationSettings },
        Target { "motorspeed", motorSpeed },
        Target { "plclink", plcLinkSettings },
        Target { "adsanswer", adsAnswers },
        Target { "simrequest", simulatorRequests },
        Target { "node", instrumentNode },
        Target { "numbers", numbers },
        Target { "ipcd356", ipcd356 },
        Target { "gencad", gencad },
        Target { "theda", theda },
        Target { "boardmaker", boardmaker },
        Target { "fabmaster", fabmaster },
        Target { "hyperlynx", hyperlynx },
        Target { "txf", txf },
        Target { "cadence", cadence },
        Target { "morlix", morlix },
        Target { "toshiba", toshiba },
        Target { "vutrax", vutrax },
        Target { "printoption", printOptions },
        Target { "lavenir", lavenir },
        Target { "mentor", mentor },
        Target { "pdif", pdif },
        Target { "cadif", cadif },
        Target { "unidat", unidat },
        Target { "prisma", prisma },
        Target { "gerber", gerber },
        Target { "eagle", eagle },
        Target { "pcad2002", pcad2002 },
        Target { "kadesg", kadesg },
    };
} // namespace

std::span<const Target> targets()
{
    return kTargets;
}

// The comparison is by content through string_view, so a name that differs in case, or has
// trailing text, does not match.
const Target* findTarget(std::string_view name)
{
    for (const Target& t : kTargets)
        if (name == t.name)
            return &t;
    return nullptr;
}

void require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    // abort raises SIGABRT, which libFuzzer and the sanitizers report as a crash, so the failing
    // input is kept.
    std::abort();
}

} // namespace ktv::fuzz
