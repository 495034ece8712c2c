// Import of generated native CAD files of 200,000 pins each (Theda TL, BoardMaker jig, FabMaster
// parts-pins list and archive, Toshiba component positions, Vutrax cross reference, Lavenir F04,
// Mentor neutral file, P-CAD PDIF (also with every connection list over five lines), CADIF, UniDAT,
// Prisma CXF) and of a Mentor routes file of 500,000 vertices onto the neutral file's pads, each
// next to `wc -l` on the same file.
#include "cadimport/common/import_context.h"
#include "cadimport/native/boardmaker_reader.h"
#include "cadimport/native/cadif_reader.h"
#include "cadimport/native/fabmaster_archive_reader.h"
#include "cadimport/native/fabmaster_pins_reader.h"
#include "cadimport/native/lavenir_reader.h"
#include "cadimport/native/mentor_neutral_reader.h"
#include "cadimport/native/mentor_routes_reader.h"
#include "cadimport/native/pdif_reader.h"
#include "cadimport/native/prisma_reader.h"
#include "cadimport/native/theda_reader.h"
#include "cadimport/native/toshiba_reader.h"
#include "cadimport/native/unidat_reader.h"
#include "cadimport/native/vutrax_reader.h"
#include "database/board_model.h"
#include "generated_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{

// There are 200,000 pins in 10,000 parts of 20. At four pins per net, net indices run from 0 to
// 49,999.
constexpr int kPins = 200000;
constexpr int kPinsPerPart = 20;
constexpr int kParts = kPins / kPinsPerPart;
constexpr int kPinsPerNet = 4;

// Formats one line into a 200-byte buffer and appends CRLF. Formats with an embedded CRLF emit
// several lines through one call.
template <class... Args> void add(std::string& text, const char* format, Args... args)
{
    char line[200];
    std::snprintf(line, sizeof line, format, args...);
    text += line;
    text += "\r\n";
}

// Parts in a grid, their pins in two rows; four pins to a net, one pin in fifty unconnected.
double partX(int part)
{
    // The grid has 100 columns 1.5 apart and rows 1.2 apart. For example, part 250 sits at (75,
    // 2.4). Each generator scales these units itself.
    return (part % 100) * 1.5;
}
double partY(int part)
{
    return (part / 100) * 1.2;
}
int netOf(int pin)
{
    // Pins 49, 99, 149 and so on get -1, and all others belong to net pin/4. Net 12 therefore
    // keeps only pins 48, 50 and 51.
    return pin % 50 == 49 ? -1 : pin / kPinsPerNet;
}

std::string generateJig()
{
    // Pins are offset by 1 in both axes, 0.1 apart in a row and 0.5 between rows. Each unconnected
    // pin gets its own name, NC followed by its index (for example NC49), so no two of them join
    // one net.
    std::string text = "X,Y,Ref,Pin,Net\r\n";
    for (int i = 0; i < kPins; ++i) {
        const int part = i / kPinsPerPart, pin = i % kPinsPerPart;
        add(text, "%.3f,%.3f,U%d,%d,%s%d", 1 + partX(part) + (pin % 10) * 0.1,
            1 + partY(part) + (pin / 10) * 0.5, part, pin + 1, netOf(i) < 0 ? "NC" : "NET",
            netOf(i) < 0 ? i : netOf(i));
    }
    return text;
}

std::string generateAsc()
{
    // Each PART line is followed by its twenty pin lines. The side alternates 1 and 2 by part, and
    // unconnected pins print "(NC)" followed by 0.
    std::string text = "FABMASTER PARTS PINS LIST\r\nBoard : bench\r\n\r\nUnits : MM units\r\n"
                       "\r\nPIN NAME X Y SIDE NET\r\n----\r\n";
    for (int part = 0; part < kParts; ++part) {
        add(text, "PART U%d SOIC20", part);
        for (int pin = 0; pin < kPinsPerPart; ++pin) {
            const int i = part * kPinsPerPart + pin;
            add(text, "%d %d %.3f %.3f %d %s%d", pin + 1, pin + 1, partX(part) + (pin % 10) * 0.1,
                partY(part) + (pin / 10) * 0.5, 1 + part % 2, netOf(i) < 0 ? "(NC)" : "NET",
                netOf(i) < 0 ? 0 : netOf(i));
        }
    }
    return text;
}

// Coordinates in thou; every net routed with one track of three points on layer 1, 3 or 2.
std::string generateFar()
{
    std::string text = "FABMASTER ARCHIVE\r\n:SECTION PARTS 1\r\n(PART)\r\n";
    // Part positions are partX and partY times 40, so part 101 is at (60, 48). Parts with
    // part%4==1 get 900 in the rotation field, and the rest get 0.
    for (int part = 0; part < kParts; ++part)
        add(text, "(%d \"U%d\" \"IC\" \"LOGIC\" \"SO20\" ((%d %d)) (%s[0]) (T))", part + 1, part,
            static_cast<int>(partX(part) * 40), static_cast<int>(partY(part) * 40),
            part % 4 == 1 ? "900" : "0");
    text += ":EOSECTION\r\n:SECTION PAD_STACKS 1\r\n(1 24 (2 30\r\n:EOSECTION\r\n";
    text += ":SECTION NETS 1\r\n";
    for (int net = 0; net < kPins / kPinsPerNet; ++net)
        add(text, "(N %d \"NET%d\")", net + 1, net);
    text += ":EOSECTION\r\n:SECTION PACKAGE 1\r\n((\"SO20.pkg\" 20\r\n";
    // Odd and even pins alternate between the two pad forms of the package.
    for (int pin = 1; pin <= kPinsPerPart; ++pin)
        add(text, pin % 2 ? "(%d ((BLOCK[0]-12 -30 12 30)" : "(%d 1 0((0 0))", pin);
    text += ":EOSECTION\r\n:SECTION FABXYDATA 1\r\n";
    // Each pin row carries its net number plus one, or 0 when unconnected, and its part and pin
    // numbers counted from 1. Odd parts use BPIN and even parts use TPIN.
    for (int i = 0; i < kPins; ++i) {
        const int part = i / kPinsPerPart, pin = i % kPinsPerPart;
        add(text, "(%d %d %d %d %d %s )", static_cast<int>(partX(part) * 40) + (pin % 10) * 4,
            static_cast<int>(partY(part) * 40) + (pin / 10) * 20, netOf(i) < 0 ? 0 : netOf(i) + 1,
            part + 1, pin + 1, part % 2 ? "BPIN" : "TPIN");
    }
    text += ":EOSECTION\r\n:SECTION LAYERS 1\r\n";
    // Each track starts at a point scattered by multiplying by 37 and 53. For net 200 that is
    // (1400, 1000), with the path going to (1500, 1000) and then to (1500, 1060). Its layer cycles
    // 1, 2, 3. The record is split across two add calls, so the second point's y begins the next
    // line.
    for (int net = 0; net < kPins / kPinsPerNet; ++net) {
        const int x = (net * 37) % 6000, y = (net * 53) % 4800;
        add(text, "((%d %d((TRACK 8((%d %d)(%d", net + 1, 1 + net % 3, x, y, x + 100);
        add(text, "%d)(%d %d)))", y, x + 100, y + 60);
    }
    text += ":EOSECTION\r\n";
    return text;
}

// Inches; parts of twenty pins, one routed line and one via per net, nets of four pins.
std::string generateTl()
{
    std::string text = "!TL 1 SOFTWARE_REVISION : = 5.0.0;\r\n!TL UNIT : = INCH;\r\n"
                       "!TL 2 . LINE_PENS\r\n!TL 2 . . 1 0.008;\r\n!TL 2 . !..FIN_LINE_PENS;\r\n"
                       "!TL 3 . SHAPE[ 1\r\n!TL 3 . . IDENTIFIER = \"R\";\r\n"
                       "!TL 3 . . . FILLED_RECTANGLE : CORNERS = -0.012 -0.03\r\n"
                       "!TL 3 . . . . 0.012 0.03\r\n!TL 3 . !..FIN_SHAPE[\r\n"
                       "!TL 4 . PADSTACK[ 1\r\n!TL 4 . . IDENTIFIER = \"P\";\r\n"
                       "!TL 4 . . . . SHAPE_ID = \"R\";\r\n!TL 4 . !..FIN_PADSTACK[\r\n"
                       "!TL 5 LAYER_STRUCTURE\r\n!TL 5 . TOP 1 0\r\n!TL 5 . INNER 1 0\r\n"
                       "!TL 5 . BOTTOM 1 0\r\n!TL 5 @..FIN_LAYER_STRUCTURE;\r\n";
    // Odd parts go on BOTTOM and are contacted on BOTTOM. Rotation steps 0, 90, 180, 270 with the
    // part number. Pin locations are relative to the part: 0.05 apart in a row and 0.3 between
    // rows.
    for (int part = 0; part < kParts; ++part) {
        add(text, "!TL 6 . COMPONENT[ %d", part);
        add(text, "!TL 6 . . REFERENCE_DESIGNATOR = \"U%d\";", part);
        add(text, "!TL 6 . . LAYER = %s;", part % 2 ? "BOTTOM" : "TOP");
        add(text, "!TL 6 . . ROTATION = %d;", (part % 4) * 90);
        add(text, "!TL 6 . . LOCATION = ( %.3f %.3f );", partX(part), partY(part));
        for (int pin = 0; pin < kPinsPerPart; ++pin) {
            add(text, "!TL 6 . . . . PIN[ %d", pin + 1);
            add(text, "!TL 6 . . . . . IDENTIFIER = \"%d\";", pin + 1);
            add(text, "!TL 6 . . . . . CONTACTED = LAYER %s ;", part % 2 ? "BOTTOM" : "TOP");
            add(text, "!TL 6 . . . . . LOCATION = ( %.3f %.3f );", (pin % 10) * 0.05,
                (pin / 10) * 0.3);
            text += "!TL 6 . . . . . PADSTACK_ID = \"P\";\r\n!TL 6 . . . . !..FIN_PIN[\r\n";
        }
        text += "!TL 6 . !..FIN_COMPONENT[\r\n";
    }
    const int nets = kPins / kPinsPerNet;
    // The same scattered origins as the archive are divided by 40. Net 200 starts at (35.0, 25.0),
    // runs on INNER to (35.1, 25.0) and (35.1, 25.06), and has its via at the last point.
    for (int net = 0; net < nets; ++net) {
        const double x = (net * 37) % 6000 / 40.0, y = (net * 53) % 4800 / 40.0;
        add(text, "!TL 7 . SIGNAL[ %d", net + 1);
        add(text, "!TL 7 . . IDENTIFIER = \"NET%d\";", net);
        text += "!TL 7 . . TRACES\r\n!TL 7 . . . LAYER = INNER;\r\n!TL 7 . . . LINE_PEN = 1;\r\n";
        add(text, "!TL 7 . . . LINE : POINTS = %.3f %.3f", x, y);
        add(text, "!TL 7 . . . . %.3f %.3f", x + 0.1, y);
        add(text, "!TL 7 . . . . %.3f %.3f . ];", x + 0.1, y + 0.06);
        text += "!TL 7 . . !..FIN_TRACES;\r\n!TL 7 . . VIAS\r\n";
        add(text, "!TL 7 . . . . LOCATION = ( %.3f %.3f )", x + 0.1, y + 0.06);
        text += "!TL 7 . . . . PADSTACK_ID = \"P\";\r\n!TL 7 . . . @..FIN_VIA[\r\n"
                "!TL 7 . . !..FIN_VIAS;\r\n!TL 7 . !..FIN_SIGNAL[\r\n";
    }
    // Unconnected pins are left out of the net lists, so a net such as NET12 lists only three
    // pins.
    for (int net = 0; net < nets; ++net) {
        add(text, "!TL 8 . NET[ %d", net + 1);
        add(text, "!TL 8 . . IDENTIFIER = \"NET%d\";", net);
        text += "!TL 8 . . REFERENCE_DESIGNATOR PIN\r\n!TL 8 . . ---- ----\r\n";
        for (int k = 0; k < kPinsPerNet; ++k) {
            const int i = net * kPinsPerNet + k;
            if (netOf(i) >= 0)
                add(text, "!TL 8 . . [U%d] [%d]", i / kPinsPerPart, i % kPinsPerPart + 1);
        }
        text += "!TL 8 . . #----\r\n!TL 8 . !..FIN_NET[\r\n";
    }
    return text;
}

// Micrometres; the net number of each pin, sides F and B.
std::string generateDrm()
{
    // The net column holds the net index plus one, with 0 for unconnected pins. Sides alternate F
    // and B by part. Micrometres are the millimetre-scale grid times 1000, truncated to int, so
    // pin 0 of part 1 is at x = 1500.
    std::string text = "NET,SIDE,REF,PIN,X [um],Y [um],REMARK\r\n";
    for (int i = 0; i < kPins; ++i) {
        const int part = i / kPinsPerPart, pin = i % kPinsPerPart;
        add(text, "%d,%s,U%d,%d,%d,%d", netOf(i) < 0 ? 0 : netOf(i) + 1, part % 2 ? "B" : "F", part,
            pin + 1, static_cast<int>((partX(part) + (pin % 10) * 0.1) * 1000),
            static_cast<int>((partY(part) + (pin / 10) * 0.5) * 1000));
    }
    return text;
}

// Thou; rectangular pads, every third turned across, round pads on odd parts.
std::string generateExg()
{
    // Each row is one pin, scaled by 40, with N/C as the net of unconnected pins. Pins whose index
    // is divisible by three carry T in their flag column. Odd parts get B and U, and even parts
    // get F and R.
    std::string text;
    for (int i = 0; i < kPins; ++i) {
        const int part = i / kPinsPerPart, pin = i % kPinsPerPart;
        char net[16];
        if (netOf(i) < 0)
            std::snprintf(net, sizeof net, "N/C");
        else
            std::snprintf(net, sizeof net, "NET%d", netOf(i));
        add(text, "U%d,%d,SO20,,%.1f,%.1f,%s,,,,%s,12,%s,,,,,,,,,%s,60,24", part, pin + 1,
            (partX(part) + (pin % 10) * 0.1) * 40, (partY(part) + (pin / 10) * 0.5) * 40, net,
            i % 3 ? "" : "T", part % 2 ? "B" : "F", part % 2 ? "U" : "R");
    }
    return text;
}

// CUST units of 0.1 thou in the IPC-D-356 columns; one track record of two points per net.
std::string generateF04()
{
    std::string text = "P  JOB   BENCH\r\nP  UNITS CUST 0\r\n";
    for (int i = 0; i < kPins; ++i) {
        const int part = i / kPinsPerPart, pin = i % kPinsPerPart;
        char net[16];
        if (netOf(i) < 0)
            std::snprintf(net, sizeof net, "N/C");
        else
            std::snprintf(net, sizeof net, "NET%d", netOf(i));
        // The net name is left-justified in a 14-wide field, followed by U, the part number and
        // the pin. The access column alternates 01 and 02 by part. Coordinates are the grid times
        // 400, written with a sign and zero-padded to seven characters.
        add(text, "317%-14s   U%-5d-%-4d D0300PA%02dX%+07dY%+07dX0600Y0240R000", net, part % 100000,
            pin + 1, 1 + part % 2, static_cast<int>((partX(part) + (pin % 10) * 0.1) * 400),
            static_cast<int>((partY(part) + (pin / 10) * 0.5) * 400));
    }
    // One C$T track record per net, with layer 1, 2 or 3, two points 1000 and 600 apart, and 80 in
    // the last field.
    for (int net = 0; net < kPins / kPinsPerNet; ++net) {
        const int x = (net * 37) % 60000, y = (net * 53) % 48000;
        add(text, "C$TNET%d:%d:0:0:X%dY%d:X%dY%d:80", net, 1 + net % 3, x, y, x + 1000, y + 600);
    }
    text += "999\r\n";
    return text;
}

// Mils; the nets first, then the parts' pins on rectangular pads turned by quarter turns, then one
// via per net under its NET line.
std::string generateNeutral()
{
    std::string text = "B_UNITS MILS\r\nPAD 1 RECT60X24\r\nP_SHAPE 1 x RECTANGLE 60 24\r\n"
                       "PAD 1 VIA30\r\nP_SHAPE 1 x CIRCLE 30\r\n";
    const int nets = kPins / kPinsPerNet;
    // All NET lines come before any component. Each unconnected pin gets its own UNUSED net named
    // by its index, so none of them share a net.
    for (int net = 0; net < nets; ++net)
        add(text, "NET NET%d", net);
    for (int part = 0; part < kParts; ++part) {
        add(text, "COMP U%d SO20 x", part);
        for (int pin = 0; pin < kPinsPerPart; ++pin) {
            const int i = part * kPinsPerPart + pin;
            char net[16];
            if (netOf(i) < 0)
                std::snprintf(net, sizeof net, "UNUSED%d", i);
            else
                std::snprintf(net, sizeof net, "NET%d", netOf(i));
            // Pin positions are the grid times 40. The side alternates 1 and 2 by part, and the
            // rotation steps by 90 degrees per part.
            add(text, "C_PIN U%d-%d %.1f %.1f %d x %d RECT60X24 %s", part, pin + 1,
                (partX(part) + (pin % 10) * 0.1) * 40, (partY(part) + (pin / 10) * 0.5) * 40,
                1 + part % 2, (part % 4) * 90, net);
        }
    }
    // Each NET line is repeated with its via directly below it, so the via is read under that net.
    for (int net = 0; net < nets; ++net) {
        add(text, "NET NET%d", net);
        add(text, "N_VIA %d %d VIA30 1 4", (net * 37) % 6000, (net * 53) % 4800);
    }
    return text;
}

// TN units (2540000 to the inch); one route block of ten vertices per net of the neutral file.
constexpr int kRouteVertices = 500000;
std::string generateRoutes()
{
    std::string text = "UNITS TN\r\n";
    const int nets = kPins / kPinsPerNet;
    // 500,000 vertices over 50,000 nets gives ten vertices per route block.
    const int perNet = kRouteVertices / nets;
    for (int net = 0; net < nets; ++net) {
        add(text, "1 NET 'NET%d'", net);
        add(text, "WIR %d", perNet);
        // Origins are the scattered thou values times 2540, the number of TN units in a thou.
        // Vertices step 25,400 (10 thou) in x and zigzag 12,700 in y. Only the first vertex gets
        // 20,320 in its fourth field, and the layer cycles 1, 2, 3.
        const long x = (net * 37) % 6000 * 2540L, y = (net * 53) % 4800 * 2540L;
        for (int k = 0; k < perNet; ++k)
            add(text, "SEG %ld %ld %d %d", x + k * 25400L, y + (k % 2) * 12700L, 1 + net % 3,
                k == 0 ? 20320 : 0);
    }
    return text;
}

// One definition of twenty pins; instances turned by quarter turns, odd ones on the second side,
// their connection lists of twenty nets broken after every `namesPerLine` names, the blank at the
// start of the next line.
std::string generatePdif(int namesPerLine)
{
    // Net names come first, then one definition whose pins sit 4 apart in a row, with rows 20
    // apart.
    std::string text = "{PDIF_T\r\n {NETS\r\n";
    for (int net = 0; net < kPins / kPinsPerNet; ++net)
        add(text, "  {N NET%d", net);
    text += " }\r\n {COMP_DEF SO20\r\n";
    for (int pin = 0; pin < kPinsPerPart; ++pin)
        add(text, "  {P %d x 3 x %d %d", pin + 1, (pin % 10) * 4, (pin / 10) * 20);
    text += " }\r\n";
    for (int part = 0; part < kParts; ++part) {
        add(text, " {I SO20 U%d", part);
        std::string nets = "  {CN";
        for (int pin = 0; pin < kPinsPerPart; ++pin) {
            const int i = part * kPinsPerPart + pin;
            // A line break goes before every pin that is a nonzero multiple of namesPerLine. With
            // 10 that means one break and two lines. With 4 it means breaks before pins 4, 8, 12
            // and 16, giving five lines. Each name keeps its leading blank, and unconnected pins
            // are written as "?".
            if (pin > 0 && pin % namesPerLine == 0)
                nets += "\r\n   ";
            nets += netOf(i) < 0 ? " ?" : " NET" + std::to_string(netOf(i));
        }
        text += nets + "}\r\n";
        // Placement is the grid times 40 and rotation is part%4. Only odd parts get the {PS} line.
        add(text, "  {PL %d %d}", static_cast<int>(partX(part) * 40),
            static_cast<int>(partY(part) * 40));
        add(text, "  {RO %d}", part % 4);
        if (part % 2)
            text += "  {PS}\r\n";
        text += " }\r\n";
    }
    text += "}\r\n";
    return text;
}

GeneratedCadFile& neutralFile()
{
    static GeneratedCadFile file("board.neu", generateNeutral());
    return file;
}
GeneratedCadFile& routesFile()
{
    static GeneratedCadFile file("board.rte", generateRoutes());
    return file;
}
GeneratedCadFile& pdifFile()
{
    // Ten names per line splits each twenty-net list once, after pin 10.
    static GeneratedCadFile file("board.pdf", generatePdif(kPinsPerPart / 2));
    return file;
}
// Every connection list over five lines.
GeneratedCadFile& pdifBrokenListsFile()
{
    static GeneratedCadFile file("broken.pdf", generatePdif(4));
    return file;
}

GeneratedCadFile& f04File()
{
    static GeneratedCadFile file("board.f04", generateF04());
    return file;
}

// CADIF in file units of 0.01 micrometre: one package of twenty terminals, parts turned by 0, 90,
// 180 or 270 degrees on both sides, one via and one route of two segments per net.
std::string generatePaf()
{
    // 1 thou is 25.4 micrometres, which is 2540 units of 0.01 micrometre.
    constexpr int kUnitsPerThou = 2540;
    const int nets = kPins / kPinsPerNet;
    std::string text = "(CADIF\r\n";
    for (int net = 0; net < nets; ++net)
        add(text, "(SIGNAL S%d (NAME NET%d))", net + 1, net);
    text += "(PADSHAPE PS1\r\n(PADROUND 152400)\r\n(PADSHAPE PS2\r\n"
            "(PADOBLONG 50800 76200 76200 0)\r\n(PADCODE PC1\r\n(DRILLSIZE 76200)\r\n"
            "(PADASSIGN PS1)\r\n(PADCODE PC2\r\n(PADASSIGN PS2)\r\n"
            "(LAYER L1 (NAME Top)\r\n(LAYERUSAGE ELECTRICAL)\r\n"
            "(LAYER L2 (NAME Bottom)\r\n(LAYERUSAGE ELECTRICAL)\r\n"
            "(PACKAGE PK1 (DESC SO20))\r\n(PACKALT PA1\r\n(PACKREF PK1)\r\n";
    // Terminals sit 100 thou apart, with rows 500 thou apart. T1, T3 and the other odd terminals
    // use drilled pad code PC1, and the even ones use PC2.
    for (int pin = 0; pin < kPinsPerPart; ++pin) {
        add(text, "(PACKALTTERM T%d (NAME %d)", pin + 1, pin + 1);
        add(text, "(POSITION (PT %d %d))", (pin % 10) * 100 * kUnitsPerThou,
            (pin / 10) * 500 * kUnitsPerThou);
        add(text, "(PADCODEREF PC%d)", 1 + pin % 2);
        text += "(EXITDIRN ANY)\r\n";
    }
    for (int part = 0; part < kParts; ++part) {
        // Component ids start at C30000 so that they never clash with the signal and net numbers.
        // For part 1, x is 1500 thou times 2540, which is 3,810,000. The largest values, about 377
        // million, still fit in int.
        add(text, "(COMPONENT C%d (NAME \"U%d\")", 30000 + part, part);
        text += "(COMPDEFN (PACKAGE PK1) (PACKALTREF PA1))\r\n";
        add(text, "(POSITION (PT %d %d))", static_cast<int>(partX(part) * 1000) * kUnitsPerThou,
            static_cast<int>(partY(part) * 1000) * kUnitsPerThou);
        add(text, "(ORIENTATION %d)", (part % 4) * 90);
        add(text, "(SIDE %s)", part % 2 ? "BOTTOM" : "TOP");
        text += "(ATTRIBUTE X)\r\n";
    }
    for (int net = 0; net < nets; ++net) {
        add(text, "(NET N%d (SIGNALREF S%d))", net + 1, net + 1);
        // Connected pins are referenced by terminal and component id, and unconnected pins are
        // skipped. Each net's via spans L1 to L2. Its route runs on L1 or L2 by parity, goes 100
        // thou right and 60 thou up, and is 25,400 units (10 thou) wide.
        for (int k = 0; k < kPinsPerNet; ++k) {
            const int i = net * kPinsPerNet + k;
            if (netOf(i) >= 0)
                add(text, "(COMPPINREF T%d (COMPREF C%d))", i % kPinsPerPart + 1,
                    30000 + i / kPinsPerPart);
        }
        const int x = (net * 37) % 6000 * kUnitsPerThou, y = (net * 53) % 4800 * kUnitsPerThou;
        add(text, "(VIA\r\n(POSITION (PT %d %d))\r\n(PADCODEREF PC1)\r\n(LAYERRANGE L1 L2)", x, y);
        add(text, "(ROUTE\r\n(LAYERREF L%d)\r\n(PT %d %d)\r\n(PT %d %d)", 1 + net % 2, x, y,
            x + 100 * kUnitsPerThou, y);
        add(text, "(PT %d %d)\r\n(WIDTH 25400)", x + 100 * kUnitsPerThou, y + 60 * kUnitsPerThou);
    }
    return text;
}

// UniDAT in millimetres: parts of twenty pins, SMD and through-hole, some turned; one via and one
// polyline of two segments per net.
std::string generateUni()
{
    std::string text = "%%%INFO\r\nUNIDAT_VERSION=2.1.2\r\nUNITS=MM\r\nNR_OF_PCBOARDS=0\r\n"
                       "TOP_LAYER=1\r\nBOTTOM_LAYER=2\r\n%LAYERS\r\nLAYER=TOP\r\n"
                       "LAYER=INSULATION\r\nLAYER=BOTTOM\r\n%ENDLAYERS\r\n%%COMPONENTS\r\n";
    // Sides alternate 1 and 2. Parts whose number is divisible by three are THT and the rest are
    // SMD.
    for (int part = 0; part < kParts; ++part)
        add(text, "U%d|x|x|x|x|SO20|x|x|x|%d|x|x|x|x|%s", part, 1 + part % 2,
            part % 3 ? "SMD" : "THT");
    text += "%%COMPONENT_PINS\r\n";
    // The net column is left empty for unconnected pins. Positions are converted to millimetres,
    // so part 1 pin 0 is at x = 1.5*25.4 = 38.1, and pins are 2.54 apart.
    for (int i = 0; i < kPins; ++i) {
        const int part = i / kPinsPerPart, pin = i % kPinsPerPart;
        char net[16] = "";
        if (netOf(i) >= 0)
            std::snprintf(net, sizeof net, "NET%d", netOf(i));
        add(text, "U%d|%d|x|%s|%.3f|%.3f|RECT|%d|x|||x|||0.8", part, pin + 1, net,
            partX(part) * 25.4 + (pin % 10) * 2.54, partY(part) * 25.4 + (pin / 10) * 12.7,
            (part % 4) * 90);
    }
    text += "%%COMPONENT_BONDS\r\n%%PADS\r\nPAD=RECT\r\n"
            "L (-0.762 -0.254) (0.762 -0.254) (0.762 0.254) (-0.762 0.254)\r\n%ENDGRAFITEM\r\n"
            "PAD=ROUND\r\nC (0 0) 1.27\r\n%ENDGRAFITEM\r\n%%PACKAGES\r\n%%VIAS\r\n";
    const int nets = kPins / kPinsPerNet;
    // Via positions are the scattered thou values times 0.0254, which converts them to
    // millimetres, on layers 1 to 2.
    for (int net = 0; net < nets; ++net)
        add(text, "V%d|NET%d|%.3f|%.3f|1|2|ROUND|x|x|x|x|x|x|x|0.4", net, net,
            (net * 37) % 6000 * 0.0254, (net * 53) % 4800 * 0.0254);
    text += "%%TRACKS\r\n";
    // Each net gets a block naming it, its layer (1 or 2 by parity) and its width. The polyline
    // then goes 2.54 mm right and 1.524 mm up, and ends with %ENDGRAFITEM.
    for (int net = 0; net < nets; ++net) {
        const double x = (net * 37) % 6000 * 0.0254, y = (net * 53) % 4800 * 0.0254;
        add(text, "NET=NET%d\r\nN=%d\r\nW=0.254", net, 1 + net % 2);
        add(text, "L (%.3f %.3f) (%.3f %.3f) (%.3f %.3f)\r\n%%ENDGRAFITEM", x, y, x + 2.54, y,
            x + 2.54, y + 1.524);
    }
    text += "%%CONDUCTIONS\r\n";
    return text;
}

// Prisma CXF in thou: one part format of twenty terminals on via and track macros, parts on both
// sides turned by 0 or 90 degrees; one anchored via and one track per net.
std::string generateCxf()
{
    std::string text = "[CXF303]\r\n.PCBLAYERPLAN\r\n"
                       ".LAYER 1 'TOP' .FLAGS [ SIG ] 0.035 COPPER 'STD';\r\n"
                       ".LAYER 2 'BOTTOM' .FLAGS [ SIG ] 0.035 COPPER 'STD';\r\n]\r\n"
                       ".PCBRULE\r\n.DRILLTEC\r\n1 30 ;\r\n ]\r\n.PCBTEC\r\n'STD'\r\n"
                       ".VIATEC\r\n1 50\r\n  ]\r\n.TRACKTEC\r\n1 10\r\n  ]\r\n ]\r\n"
                       ".PCBMACLIB\r\n'PAD'\r\n.VIA 0 1 0 *PHY .FLAGS [ JN ] 0 0 0 1]\r\n"
                       "'SMD'\r\n.TRACK 0 0 1 .FLAGS [ JN ] 1 -20 0 0 20 0 0\r\n]\r\n"
                       ".PCBNETLIST\r\n";
    const int nets = kPins / kPinsPerNet;
    // For every connected pin of the net, a subtree names the part and pin. A via macro is
    // anchored at the scattered point, and a track on layer 1 or 2 runs from (x, y) to (x+100,
    // y+60).
    for (int net = 0; net < nets; ++net) {
        add(text, "'NET%d' %d .WIDTH 10 .PRIORITY 0 .LENGTH 0", net, net + 1);
        for (int k = 0; k < kPinsPerNet; ++k) {
            const int i = net * kPinsPerNet + k;
            if (netOf(i) >= 0)
                add(text, ".PCBSUBTREE 0 0 0 0 'U%d' 0 '%d';", i / kPinsPerPart,
                    i % kPinsPerPart + 1);
        }
        const int x = (net * 37) % 6000, y = (net * 53) % 4800;
        add(text, ".ANCHOR 0 %d 0 %d .FLAGS 0 PS PG\r\n.POINT 0 0\r\n.GRAMAC 'PAD'", x, y);
        add(text, ".TRACK 0 0 %d .FLAGS [ NJ ] 1 %d 0 %d %d 0 %d", 1 + net % 2, x, y, x + 100,
            y + 60);
    }
    text += "]\r\n.PCBLOCLIB\r\n.FORMAT 'SO20'\r\n";
    // Terminals alternate the PAD and SMD macros, placed 100 apart in a row with rows 500 apart.
    for (int pin = 0; pin < kPinsPerPart; ++pin)
        add(text, ".TERMINAL '%d' 0 %d 0 %d 0\r\n.FLAGS [ ]\r\n.GRAMAC '%s'", pin + 1,
            (pin % 10) * 100, (pin / 10) * 500, pin % 2 ? "SMD" : "PAD");
    text += "]\r\n.PCBPLACEMENT\r\n0 0 0 0 'SO20' .LOCAL .FLAGS\r\n";
    // Placements are the grid in thou. Sides alternate 1 and 2, and odd parts are turned 90.
    for (int part = 0; part < kParts; ++part)
        add(text, ".PCBLIST 'U%d' 0 0 %d %d 0 %d %d", part, 1 + part % 2,
            static_cast<int>(partX(part) * 1000), static_cast<int>(partY(part) * 1000),
            (part % 2) * 90);
    text += "]\r\n";
    return text;
}

GeneratedCadFile& uniFile()
{
    static GeneratedCadFile file("board.uni", generateUni());
    return file;
}
GeneratedCadFile& cxfFile()
{
    static GeneratedCadFile file("board.cxf", generateCxf());
    return file;
}
GeneratedCadFile& pafFile()
{
    static GeneratedCadFile file("board.paf", generatePaf());
    return file;
}
GeneratedCadFile& drmFile()
{
    static GeneratedCadFile file("board.drm", generateDrm());
    return file;
}
GeneratedCadFile& exgFile()
{
    static GeneratedCadFile file("board.exg", generateExg());
    return file;
}

GeneratedCadFile& jigFile()
{
    static GeneratedCadFile file("board.jig", generateJig());
    return file;
}
GeneratedCadFile& ascFile()
{
    static GeneratedCadFile file("board.asc", generateAsc());
    return file;
}
GeneratedCadFile& farFile()
{
    static GeneratedCadFile file("board.far", generateFar());
    return file;
}
GeneratedCadFile& tlFile()
{
    static GeneratedCadFile file("board.tl", generateTl());
    return file;
}

// Adapts a reader that takes only a context. The lambda runs inside runImportWith, while path is
// still alive, so capturing it by reference holds.
void runImport(
    benchmark::State& state, bool (*reader)(ktv::ImportContext&), const std::string& path)
{
    runImportWith(state, [&](ktv::RecordingImportContext& context) {
        context.fileToChoose = path;
        return reader(context);
    });
}

void BM_ImportBoardMakerJig(benchmark::State& state)
{
    runImport(state, ktv::IP_Boardmaker_ReadJig, jigFile().path);
}
BENCHMARK(BM_ImportBoardMakerJig)->Unit(benchmark::kMillisecond);
void BM_WcLJig(benchmark::State& state)
{
    runWcL(state, jigFile().path);
}
BENCHMARK(BM_WcLJig)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportFabMasterPartsPinsList(benchmark::State& state)
{
    runImport(state, ktv::IP_FabMaster_ReadPartsPinsList, ascFile().path);
}
BENCHMARK(BM_ImportFabMasterPartsPinsList)->Unit(benchmark::kMillisecond);
void BM_WcLAsc(benchmark::State& state)
{
    runWcL(state, ascFile().path);
}
BENCHMARK(BM_WcLAsc)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportFabMasterArchive(benchmark::State& state)
{
    runImport(state, ktv::IP_FabMaster_ReadArchive, farFile().path);
}
BENCHMARK(BM_ImportFabMasterArchive)->Unit(benchmark::kMillisecond);
void BM_WcLFar(benchmark::State& state)
{
    runWcL(state, farFile().path);
}
BENCHMARK(BM_WcLFar)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportThedaTL(benchmark::State& state)
{
    runImport(state, ktv::IP_Theda_ReadTL, tlFile().path);
}
BENCHMARK(BM_ImportThedaTL)->Unit(benchmark::kMillisecond);
void BM_WcLTl(benchmark::State& state)
{
    runWcL(state, tlFile().path);
}
BENCHMARK(BM_WcLTl)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportToshibaDrm(benchmark::State& state)
{
    runImport(state, ktv::IP_Toshiba_ReadComponentPositions, drmFile().path);
}
BENCHMARK(BM_ImportToshibaDrm)->Unit(benchmark::kMillisecond);
void BM_WcLDrm(benchmark::State& state)
{
    runWcL(state, drmFile().path);
}
BENCHMARK(BM_WcLDrm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportLavenirF04(benchmark::State& state)
{
    runImport(state, ktv::IP_Lavenir_ReadF04, f04File().path);
}
BENCHMARK(BM_ImportLavenirF04)->Unit(benchmark::kMillisecond);
void BM_WcLF04(benchmark::State& state)
{
    runWcL(state, f04File().path);
}
BENCHMARK(BM_WcLF04)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportMentorNeutral(benchmark::State& state)
{
    runImport(state, ktv::IP_Mentor_ReadNeutralFile, neutralFile().path);
}
BENCHMARK(BM_ImportMentorNeutral)->Unit(benchmark::kMillisecond);
void BM_WcLNeutral(benchmark::State& state)
{
    runWcL(state, neutralFile().path);
}
BENCHMARK(BM_WcLNeutral)->Unit(benchmark::kMillisecond)->UseRealTime();

// Wraps the routes reader so that it has the plain function-pointer type runImport expects.
bool readRoutes(ktv::ImportContext& context)
{
    return ktv::IP_Mentor_ReadRoutesFile(context);
}
// The routes onto the pads of the neutral file, read once before.
void BM_ImportMentorRoutes(benchmark::State& state)
{
    // The neutral file is read once, outside timing, so that the routes read in each iteration
    // have its pads in the global board to land on.
    ktv::RecordingImportContext context;
    context.fileToChoose = neutralFile().path;
    if (!ktv::IP_Mentor_ReadNeutralFile(context)) {
        state.SkipWithError("the neutral file was not read");
        return;
    }
    // Every iteration reads the routes again onto whatever the board holds by then.
    runImport(state, readRoutes, routesFile().path);
}
BENCHMARK(BM_ImportMentorRoutes)->Unit(benchmark::kMillisecond);
void BM_WcLRoutes(benchmark::State& state)
{
    runWcL(state, routesFile().path);
}
BENCHMARK(BM_WcLRoutes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportPcadPdif(benchmark::State& state)
{
    runImport(state, ktv::IP_PCADPDIF_ReadPDIF, pdifFile().path);
}
BENCHMARK(BM_ImportPcadPdif)->Unit(benchmark::kMillisecond);
void BM_WcLPdif(benchmark::State& state)
{
    runWcL(state, pdifFile().path);
}
BENCHMARK(BM_WcLPdif)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportPcadPdifBrokenLists(benchmark::State& state)
{
    runImport(state, ktv::IP_PCADPDIF_ReadPDIF, pdifBrokenListsFile().path);
}
BENCHMARK(BM_ImportPcadPdifBrokenLists)->Unit(benchmark::kMillisecond);
void BM_WcLPdifBrokenLists(benchmark::State& state)
{
    runWcL(state, pdifBrokenListsFile().path);
}
BENCHMARK(BM_WcLPdifBrokenLists)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportVutraxExg(benchmark::State& state)
{
    runImport(state, ktv::IP_Vutrax_ReadCrossReference, exgFile().path);
}
BENCHMARK(BM_ImportVutraxExg)->Unit(benchmark::kMillisecond);
void BM_WcLExg(benchmark::State& state)
{
    runWcL(state, exgFile().path);
}
BENCHMARK(BM_WcLExg)->Unit(benchmark::kMillisecond)->UseRealTime();

// Fixes the reader's second argument to true so that it fits runImport's function-pointer type.
bool readCadifWithCopper(ktv::ImportContext& context)
{
    return ktv::IP_CadstarVisuala_ReadCADIF(context, true);
}
void BM_ImportCadif(benchmark::State& state)
{
    runImport(state, readCadifWithCopper, pafFile().path);
}
BENCHMARK(BM_ImportCadif)->Unit(benchmark::kMillisecond);
void BM_WcLPaf(benchmark::State& state)
{
    runWcL(state, pafFile().path);
}
BENCHMARK(BM_WcLPaf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportUnidat(benchmark::State& state)
{
    runImport(state, ktv::IP_Unicad_ReadUniDAT, uniFile().path);
}
BENCHMARK(BM_ImportUnidat)->Unit(benchmark::kMillisecond);
void BM_WcLUni(benchmark::State& state)
{
    runWcL(state, uniFile().path);
}
BENCHMARK(BM_WcLUni)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportPrismaCxf(benchmark::State& state)
{
    runImport(state, ktv::IP_Prisma_ReadCXF, cxfFile().path);
}
BENCHMARK(BM_ImportPrismaCxf)->Unit(benchmark::kMillisecond);
void BM_WcLCxf(benchmark::State& state)
{
    runWcL(state, cxfFile().path);
}
// wc runs in a child process, so real time is the only clock that counts its work.
BENCHMARK(BM_WcLCxf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
