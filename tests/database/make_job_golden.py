#!/usr/bin/env python3
"""Builds the golden job database files of the jobdb tests from the file layout, independently of
the program's writer: fixtures/jobdb/empty.ktv and fixtures/jobdb/small.ktv.
The boards described here are built again in job_database_test.cpp."""
import os
import struct
import sys

NAME = 25


def txt(s, n):
    return s.encode("cp1252")[:n].ljust(n, b" ")


def nul(n):
    return b"\0" * n


def i16(v):
    return struct.pack("<h", v)


def i32(v):
    return struct.pack("<i", v)


END = txt("-999999", NAME)


def keyed(name, entries):
    return txt(name, NAME) + b"".join(txt(k, NAME) + v for k, v in entries) + END


def pad(op=None, net=0, netname=None, comp=None, pin=None, pkg=None, mid=None, hole=0,
        plated=None, access=0, x=0, y=0, shape=0, sx=0, sy=0, rot=0, status=0, cn=0, tn=0, pc=0):
    t = lambda s, n: nul(n) if s is None else txt(s, n)
    rec = (t(op, 3) + i32(net) + t(netname, 50) + t(comp, 20) + t(pin, 20) + t(pkg, 40) +
           t(mid, 1) + i16(hole) + t(plated, 1) + i16(access) + i32(x) + i32(y) + i16(shape) +
           i16(sx) + i16(sy) + i16(rot) + i16(status) + i16(cn) + i16(tn) + i16(pc))
    assert len(rec) == 167
    return rec


def slot(rng=0, freq=0, curves=(None, None, None, None), dev=0, state=0):
    body = i16(rng) + i16(freq)
    for c in curves:
        body += bytes(101) if c is None else bytes(c)
    body += i16(dev) + i16(state)
    assert len(body) == 412
    return body


def alternates(oc=None, sig=None, matched=0):
    body = (bytes(505) if oc is None else bytes(oc)) + (bytes(505) if sig is None else bytes(sig))
    body += i16(matched)
    assert len(body) == 1012
    return body


def empty_test_point():
    return bytes(7334)


def header_sections(notes, setasa, prober, layers):
    out = txt("KTV Database Version 1.10", NAME)
    out += keyed("BoardNotesSection", [("BoardNotes", notes)])
    out += keyed("SetASATPAllocation", setasa)
    out += keyed("ProberInformation", prober)
    out += txt("Layer", NAME) + b"".join(txt(l, NAME) for l in layers) + END
    return out


def setasa_entries(sig, tol, pre, coms, bus, bustol, tpa):
    e = []
    for s in range(5):
        e.append(("SetASASig%dRangeBitmask" % (s + 1), i16(sig[s][0])))
        e.append(("SetASASig%dFreqBitmask" % (s + 1), i16(sig[s][1])))
    e += [("SetASATolerance", i16(tol)), ("SetASAPrecharge", i16(pre)),
          ("SetASAProberSwitchComs", i16(coms)), ("SetASABusTestStatus", i16(bus)),
          ("SetASABusTestTolerance", i16(bustol))]
    names = ["TPAAllPoints", "TPAAllPointsGreater2", "TPAOneTestPerNet", "TPAEliminateMidNetPoints",
             "TPAEliminateViaPoints", "TPAEliminateSinglePinNets", "TPAEliminateEliminateUC",
             "TPASurface"]
    e += [(n, i16(v)) for n, v in zip(names, tpa)]
    return e


def prober_entries(points, safe):
    e = []
    for n, (x, y, z, _) in enumerate(points, 1):
        e += [("Prober Alignment %d X" % n, i32(x)), ("Prober Alignment %d Y" % n, i32(y)),
              ("Prober Alignment %d Z" % n, i32(z))]
    for n, (_, _, _, desc) in enumerate(points, 1):
        e.append(("Prober Alignment %d Desc" % n, desc))
    e.append(("Prober Safe Fly Height", i32(safe)))
    return e


def tail(pads, tracks, tps, frames, auto, nets):
    out = txt("IPC-D-356", NAME) + i32(len(pads) - 1) + b"".join(pads)
    n = len(tracks) - 1
    out += txt("NTD", NAME) + i32(n)
    for col in range(5):
        out += b"".join(i32(t[col]) for t in tracks)
    for col in range(5, 8):
        out += b"".join(i16(t[col]) for t in tracks)
    out += txt("TestPoint", NAME) + i32(len(tps) - 1) + b"".join(tps)
    out += txt("VisualCompareFrames", NAME) + i32(len(frames) - 1) + b"".join(frames)
    out += txt("AutoAlign", NAME) + i32(auto[0]) + i32(auto[1])
    out += txt("CriticalNetTestList", NAME) + i32(len(nets) - 1)
    out += b"".join(i16(len(s)) + s.encode("cp1252") for s in nets)
    return out


def empty_board():
    # A new board: blank notes, job test properties and alignment untouched since start (all 0,
    # descriptions NUL), allocation options at their reset values, no AutoAlign read yet.
    out = header_sections(txt("", 1000),
                          setasa_entries([(0, 0)] * 5, 0, 0, 0, 0, 0, [0, 0, -1, 1, 1, 1, 1, 0]),
                          prober_entries([(0, 0, 0, nul(100))] * 3, 0), [])
    out += tail([pad()], [(0,) * 8], [empty_test_point()], [bytes(54)], (0, 0), [""])
    return out


def curve(seed):
    return [(seed + 3 * p) % 256 for p in range(101)]


def small_test_point():
    r = (i32(1) + txt("GND", 50) + txt("R1", 20) + txt("1", 20) + txt("0805", 40) + i32(10) +
         i32(12) + i16(1) + txt("carried", 40) + i32(1234) + i16(1) + i16(0) + i16(15))
    r += slot(1, 2, (curve(1), curve(2), curve(3), curve(4)), 3, 4)
    r += slot() + slot() + slot()
    r += slot(16, 4, (None, None, None, None), 0, 1)
    r += i16(5) + i16(0) + i16(1)
    r += bytes([1, 2, 3]) + i16(-2) + bytes([4, 5, 6]) + i16(0x1234) + i16(25) + i16(-3)
    oc = [0] * 505
    sig = [0] * 505
    for p in range(101):
        for a in (0, 1):
            oc[p * 5 + a] = (p + a) % 255 + 1
            sig[p * 5 + a] = (2 * p + a) % 251 + 1
    r += alternates(oc, sig, 1) + alternates() + alternates(None, None, 4) + alternates() + alternates()
    assert len(r) == 7334
    return r


def small_board():
    out = header_sections(
        txt("Check U1 first", 1000),
        setasa_entries([(1, 2), (2, 2), (4, 2), (0, 0), (16, 4)], 5, 1, 15, 1, 25,
                       [0, -1, 0, 1, 0, 1, 1, 2]),
        prober_entries([(100, 200, 11, txt("Fiducial A", 100)),
                        (1500, -250, 22, txt("Fiducial B", 100)),
                        (3000, 40, 33, nul(100))], -32000),
        ["1", "2"])
    pads = [
        # X 10.5 -> 10, Y 11.5 -> 12, feature size 12.5 -> 12 (halves to even)
        pad("317", 1, "GND", "R1", "1", "0805", " ", 0, " ", 1, 10, 12, 2, 12, 20, 0, 0, 1, 1, 10),
        pad("317", 2, "VCC", "U1", "14", "SO14", "M", 30, "P", 0, -4, 7, 1, 60, 60, 90, 100, 3, 4, 5),
        pad(),
    ]
    tracks = [(1, 0, 0, 100, 0, 1, 8, 10), (2, -5, 6, 7, -8, 2, 12, 0), (0,) * 8]
    tps = [small_test_point(), empty_test_point()]
    frames = [i16(2) + i16(-3) + txt("scratch", 50), bytes(54)]
    return out + tail(pads, tracks, tps, frames, (7, -9), ["GND", "", "VCC"])


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "fixtures", "jobdb")
    os.makedirs(folder, exist_ok=True)
    for name, data in (("empty.ktv", empty_board()), ("small.ktv", small_board())):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
