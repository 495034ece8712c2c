// One libFuzzer program per target: KTV_FUZZ_TARGET names the entry it drives.
#include "fuzz/fuzz_targets.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Set once in LLVMFuzzerInitialize, which libFuzzer calls before any input, so TestOneInput never
// calls through null.
ktv::fuzz::Entry gEntry = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // KTV_FUZZ_TARGET is a macro the build defines. A name with no target aborts before any input
    // is run.
    const ktv::fuzz::Target* target = ktv::fuzz::findTarget(KTV_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "no fuzz target named %s\n", KTV_FUZZ_TARGET);
        std::abort();
    }
    gEntry = target->entry;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    gEntry(ktv::fuzz::Bytes(data, size));
    return 0;
}
