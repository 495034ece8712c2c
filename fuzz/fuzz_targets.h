// The readers of outside bytes, each behind one entry that takes arbitrary bytes. libFuzzer drives
// them in the clang build (KTV_FUZZ) and the regression test runs the kept inputs through the same
// entries in the ordinary build. An entry returns normally for every input the reader handles as
// it should (read or refused); a fault ends the process (sanitizer report or failed check).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ktv
{
struct CadTextReader;
struct CadReaderTexts;
struct CadReadResult;
}

namespace ktv::fuzz
{

using Bytes = std::span<const std::uint8_t>;
using Entry = void (*)(Bytes input);

struct Target {
    // The target's name: its program build-fuzz/bin/fuzz_<name>, its seeds fixtures/<name>/ and
    // its kept fault inputs fuzz/regress/<name>/.
    const char* name;
    Entry entry;
};

// Every target, in a fixed order.
std::span<const Target> targets();
// The target of that name, or null.
const Target* findTarget(std::string_view name);

// Ends the process with `what` when a property every read must keep does not hold.
void require(bool holds, const char* what);

inline std::string_view asText(Bytes input)
{
    return { reinterpret_cast<const char*>(input.data()), input.size() };
}

void jobDatabase(Bytes input);
void jobVersion1(Bytes input);
void stationSettings(Bytes input);
void motorSpeed(Bytes input);
void plcLinkSettings(Bytes input);
void adsAnswers(Bytes input);
void simulatorRequests(Bytes input);
void instrumentNode(Bytes input);
void numbers(Bytes input);
void ipcd356(Bytes input);
void gencad(Bytes input);
void theda(Bytes input);
void boardmaker(Bytes input);
void fabmaster(Bytes input);
void txf(Bytes input);
void cadence(Bytes input);
void morlix(Bytes input);
void toshiba(Bytes input);
void vutrax(Bytes input);
void printOptions(Bytes input);
void lavenir(Bytes input);
void mentor(Bytes input);
void pdif(Bytes input);
void cadif(Bytes input);
void unidat(Bytes input);
void prisma(Bytes input);

// Reads the input as a CAD file through readCad and checks what every read must give: a refusal
// with a reason, or board data the station and the simulator's bench can hold.
void readCadText(const CadTextReader& reader, Bytes input);
// Checks what every read must give (the result of readCad or of a reader's own entry).
void checkCadRead(const CadReaderTexts& texts, CadReadResult result);
void hyperlynx(Bytes input);
void gerber(Bytes input);
void eagle(Bytes input);
void pcad2002(Bytes input);
void kadesg(Bytes input);

} // namespace ktv::fuzz
