#!/usr/bin/env python3
"""Builds the version-1.00 job database of the jobcommands tests from the old file layout (KTV700
station), independently of the program's import: fixtures/jobcommands/v100_board.ktv.
The board described here is checked field by field in job_commands_test.cpp."""
import os
import struct
import sys

NAME = 25


def txt(s, n):
    return s.encode("cp1252")[:n].ljust(n, b" ")


def i16(v):
    return struct.pack("<h", v)


def i32(v):
    return struct.pack("<i", v)


END = txt("-999999", NAME)


def keyed(name, entries):
    return txt(name, NAME) + b"".join(txt(k, NAME) + v for k, v in entries) + END


def pad_v1(op, net, netname, comp, pin, pkg, mid, hole, plated, access, x, y, shape, sx, sy,
           rot, status, cn, tn, pc):
    rec = (txt(op, 3) + i32(net) + txt(netname, 50) + txt(comp, 20) + txt(pin, 4) + txt(pkg, 40) +
           txt(mid, 1) + i16(hole) + txt(plated, 1) + i16(access) + i32(x) + i32(y) + i16(shape) +
           i16(sx) + i16(sy) + i16(rot) + i16(status) + i16(cn) + i16(tn) + i16(pc))
    assert len(rec) == 151
    return rec


def curve(seed):
    # 101 points; point 100 is not 0, so that the import can be seen to drop it.
    return bytes((seed + 7 * p) % 250 + 1 for p in range(101))


def slot(rng=0, freq=0, curves=None, dev=0, state=0):
    body = i16(rng) + i16(freq)
    for c in curves or (bytes(101),) * 4:
        body += c
    body += i16(dev) + i16(state)
    assert len(body) == 412
    return body


def test_point_v1():
    r = (i32(3) + txt("CLK", 50) + txt("U7", 20) + txt("12", 4) + txt("DIP16", 40) + i32(2500) +
         i32(-1250) + i16(1) + txt("old remark", 40) + i32(4321) + i16(9))
    r += slot()
    r += slot(2, 2, (curve(10), curve(20), curve(30), curve(40)), 6, 2)
    r += slot() + slot() + slot(8, 1, None, 0, 1)
    r += i16(7) + i16(1)
    r += bytes(range(1, 17))  # the 16 bytes the import does not read
    assert len(r) == 2254
    return r


def board():
    out = txt("KTV Database Version 1.00", NAME)
    out += txt("Layer", NAME) + txt("1", NAME) + txt("2", NAME) + END
    sig = [(1, 2), (2, 2), (4, 1), (0, 0), (0, 0)]
    entries = []
    for s in range(5):
        entries.append(("SetASASig%dRangeBitmask" % (s + 1), i16(sig[s][0])))
        entries.append(("SetASASig%dFreqBitmask" % (s + 1), i16(sig[s][1])))
    entries += [("SetASATolerance", i16(8)), ("SetASAPrecharge", i16(1)),
                ("SetASAProberSwitchComs", i16(7)), ("SetASABusTestStatus", i16(0)),
                ("SetASABusTestTolerance", i16(30)), ("TPAAllPoints", i16(-1)),
                ("TPAAllPointsGreater2", i16(0)), ("TPAOneTestPerNet", i16(0)),
                ("TPAEliminateMidNetPoints", i16(0)), ("TPAEliminateViaPoints", i16(1)),
                ("TPAEliminateSinglePinNets", i16(0)), ("TPAEliminateEliminateUC", i16(1)),
                ("TPASurface", i16(2))]
    out += keyed("SetASATPAllocation", entries)
    out += keyed("ProberInformation", [
        ("Prober Alignment 1 X", i32(100)), ("Prober Alignment 1 Y", i32(200)),
        ("Prober Alignment 2 X", i32(1500)), ("Prober Alignment 2 Y", i32(-250)),
        ("Prober Alignment 1 Desc", txt("Fiducial A", 100)),
        ("Prober Alignment 2 Desc", txt("Fiducial B", 100)),
        ("Prober Learnt Board Hgt", i32(777)),
        ("Prober Safe Fly Height", i32(-32000))])
    pads = [
        pad_v1("317", 3, "CLK", "U7", "A12", "DIP16", " ", 32, "P", 0, 2500, -1250, 1, 60, 60, 0,
               0, 7, 12, 0),
        pad_v1("317", 4, "GND", "R2", "2", "0603", "M", 0, " ", 2, -10, 40, 2, 20, 30, 90, 100,
               2, 2, 11),
        bytes(151),
    ]
    out += txt("IPC-D-356", NAME) + i32(len(pads) - 1) + b"".join(pads)
    tracks = [(3, 0, 0, 2500, -1250, 1, 10, 0), (4, -10, 40, 0, 0, 2, 12, 1), (0,) * 8]
    out += txt("NTD", NAME) + i32(len(tracks) - 1)
    for col in range(5):
        out += b"".join(i32(t[col]) for t in tracks)
    for col in range(5, 8):
        out += b"".join(i16(t[col]) for t in tracks)
    tps = [test_point_v1(), bytes(2254)]
    out += txt("TestPoint", NAME) + i32(len(tps) - 1) + b"".join(tps)
    frames = [i16(1) + i16(1) + txt("frame one", 50), bytes(54)]
    out += txt("VisualCompareFrames", NAME) + i32(len(frames) - 1) + b"".join(frames)
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "fixtures", "jobcommands")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "v100_board.ktv"), "wb") as f:
        f.write(board())


if __name__ == "__main__":
    main()
