// Import of a generated Kades-G database of 200,000 pin pads, a via and a route of three points
// per net of eight pins, next to `wc -l` on the same file.
#include "cadimport/neutral/kadesg_reader.h"
#include "generated_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{

// The 200,000 pins form 10,000 parts of 20 pins. At eight pins per net that makes 25,000 nets.
constexpr int kPins = 200000;
constexpr int kPinsPerPart = 20;
constexpr int kPinsPerNet = 8;
constexpr int kNets = kPins / kPinsPerNet;

// Formats one line into a 200-byte buffer and adds CRLF.
template <class... Args> void add(std::string& text, const char* format, Args... args)
{
    char line[200];
    std::snprintf(line, sizeof line, format, args...);
    text += line;
    text += "\r\n";
}

// Parts fill 100 columns 1500 apart, and a part's pins step 100 in x. For i=2035: part 101 is in
// column 1, so x = 1500 + 5*100 = 2000.
int pinX(int i)
{
    return (i / kPinsPerPart % 100) * 1500 + (i % 10) * 100;
}
// Part rows are 1200 apart, and pins 10 to 19 of a part sit 500 above pins 0 to 9. For i=2035:
// part row 1 gives 1200 and pin 15 adds 500, so y = 1700.
int pinY(int i)
{
    return (i / kPinsPerPart / 100) * 1200 + (i % kPinsPerPart / 10) * 500;
}

std::string generateDatabase()
{
    std::string text;
    text.reserve(24 << 20);
    // Signals are numbered from 1 while their names count from NET0, so NET0 is number 1.
    text += "$D SIGNAL\r\nNO,NAME\r\n";
    for (int n = 0; n < kNets; ++n)
        add(text, "%d,NET%d", n + 1, n);
    text += "$D PCSHAPE\r\nUNIT,CODE,TYPE,DIA,X,DRILL\r\nMIL,1,15,60,0,32;\r\n"
            "MIL,2,13,0,0,0,0,0,<{-30,-12,0,{30,-12,0,\r\n{30,12;\r\nMIL,3,14,24,0,12;\r\n"
            "$D PCPIN\r\nUNIT,COMP,TYPE,NET,ROT,X,Y,Z,PIN,A,B,C,D,LAYER,PADCODE\r\n";
    // Each pin record names net i/8 and pin i%20+1. Parts whose number is divisible by four get
    // layer 8 and pad P1, and all other parts get layer 1 and pad P2.
    for (int i = 0; i < kPins; ++i) {
        const int part = i / kPinsPerPart;
        add(text, "MIL,U%d,X,NET%d,0,%d,%d,0,%d,0,0,0,0,%d,P%d;", part, i / kPinsPerNet, pinX(i),
            pinY(i), i % kPinsPerPart + 1, part % 4 == 0 ? 8 : 1, part % 4 == 0 ? 1 : 2);
    }
    text += "$D PCVIA\r\nUNIT,NET,A,B,C,PADCODE,MARK,POINTS\r\n";
    // One via per net, offset (50, 250) from the net's first pin, on pad P3.
    for (int n = 0; n < kNets; ++n)
        add(text, "MIL,NET%d,0,0,0,P3,<1>,{%d,%d};", n, pinX(n * kPinsPerNet) + 50,
            pinY(n * kPinsPerNet) + 250);
    text += "$D PCROUTE\r\nUNIT,LAYER,NET,WIDTH,A,POINTS\r\n";
    // The route runs through three points: the net's first pin, the via's spot, and the net's
    // second pin. It is written over two lines, and the first line ends in a comma so that the
    // list continues.
    for (int n = 0; n < kNets; ++n) {
        const int i = n * kPinsPerNet;
        add(text, "MIL,1,NET%d,8,0,{%d,%d},{%d,%d},", n, pinX(i), pinY(i), pinX(i) + 50,
            pinY(i) + 250);
        add(text, "{%d,%d};", pinX(i + 1), pinY(i + 1));
    }
    text += "$END\r\n";
    return text;
}

GeneratedCadFile& databaseFile()
{
    static GeneratedCadFile file("board.dfb", generateDatabase());
    return file;
}

void BM_ImportKadesG(benchmark::State& state)
{
    // runImportWith supplies a fresh context each iteration, so the path must be set on it inside
    // the lambda every time.
    runImportWith(state, [&](ktv::RecordingImportContext& context) {
        context.fileToChoose = databaseFile().path;
        return ktv::IP_KadesG_ReadDatabase(context);
    });
}
BENCHMARK(BM_ImportKadesG)->Unit(benchmark::kMillisecond);

void BM_WcLDfb(benchmark::State& state)
{
    runWcL(state, databaseFile().path);
}
BENCHMARK(BM_WcLDfb)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
