// A small board for the allocation tests: nets reachable from side 1, side 2 or both, and one pad
// for each elimination rule.
#pragma once

#include "database/board_model.h"
#include "testpoints/allocation.h"

#include <string>

namespace ktv::test
{

inline PadRecord allocationPad(const char* component, const char* pin, const char* net,
    LayerCode access, const char* package = "PKG")
{
    PadRecord p;
    p.OpCode = "317";
    p.NetName = net;
    p.Component = component;
    p.Pin = pin;
    p.PackageDescription = package;
    p.MidnetPoint = " ";
    p.Access = access;
    p.X = 100.0 * static_cast<double>(component[0]);
    p.Y = 10.0 * static_cast<double>(pin[0]);
    return p;
}

// Pads:
//   0 R1.1 N1 side 1       1 R1.2 N2 side 1        2 U1.1 N1 all layers
//   3 U1.2 N3 side 2       4 U1.3 N4 all, mid-net  5 U1.4 N2 side 1
//   6 VIA N3 all layers    7 J1.1 VORLO_SPNET1 s1  8 K1.1 N5 side 1, keep-out
//   9 G1.1 N6 side 1, GER_PACK package            10 U1.5 N7 side 2
//  11 VIA N4 side 1, mid-net
inline void loadAllocationBoard(GrowableTable<PadRecord>& pads)
{
    pads.clear();
    pads.append(allocationPad("R1", "1", "N1", 1));
    pads.append(allocationPad("R1", "2", "N2", 1));
    pads.append(allocationPad("U1", "1", "N1", 0));
    pads.append(allocationPad("U1", "2", "N3", 2));
    PadRecord mid = allocationPad("U1", "3", "N4", 0);
    mid.MidnetPoint = "M";
    pads.append(mid);
    pads.append(allocationPad("U1", "4", "N2", 1));
    pads.append(allocationPad("VIA", "", "N3", 0));
    pads.append(allocationPad("J1", "1", "VORLO_SPNET1", 1));
    PadRecord keepOut = allocationPad("K1", "1", "N5", 1);
    keepOut.Status = kKeepOutStatus;
    pads.append(keepOut);
    pads.append(allocationPad("G1", "1", "N6", 1, "GER_PACK_7"));
    pads.append(allocationPad("U1", "5", "N7", 2));
    PadRecord midVia = allocationPad("VIA", "", "N4", 1);
    midVia.MidnetPoint = "M";
    pads.append(midVia);
}

inline ReportStamp fixedStamp()
{
    return { "12/12/2026", "14:05:00" };
}

// A report as its lines joined with CR LF, each line ended.
inline std::string crlfLines(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace ktv::test
