// A component whose test points hold set-ups in every state, with learnt, current and alternate
// curves told apart by their first samples, for the editors' before-and-after dumps.
#pragma once

#include "database/board_model.h"
#include "testlist/test_list_board.h"

namespace ktv::editorsfixture
{

inline void setSlot(TestPointRecord& t, int s, std::int16_t range, std::int16_t frequency,
    std::int16_t state, std::int16_t deviation, int learnt, int current)
{
    SignatureSlot& slot = t.Slot[std::size_t(s - 1)];
    slot.RangeBitmask = range;
    slot.FrequencyBitmask = frequency;
    slot.Reference.SetupState = state;
    slot.Reference.Deviation = deviation;
    for (std::size_t p = 0; p < 100; ++p) {
        slot.Reference.LearntOCCurve[p] = std::uint8_t(learnt);
        slot.Reference.LearntCurve[p] = std::uint8_t(learnt ? learnt + 1 : 0);
        slot.Reference.CurrentOCCurve[p] = std::uint8_t(current);
        slot.Reference.CurrentCurve[p] = std::uint8_t(current ? current + 1 : 0);
    }
}

inline void setAlternate(TestPointRecord& t, int s, int a, int oc, int sig)
{
    AlternateSignatureBlock& b = t.Alternates[std::size_t(s - 1)];
    for (std::size_t p = 0; p < 100; ++p) {
        b.AlternateOCCurves[AlternateSignatureBlock::at(p, std::size_t(a))] = std::uint8_t(oc);
        b.AlternateCurves[AlternateSignatureBlock::at(p, std::size_t(a))] = std::uint8_t(sig);
    }
}

// The test-list board with E1 added: pin 1 passed on slot 1, failed on slot 2 (all five alternates
// held), learnt on slot 3 and to learn on slot 4; pin 2 failed on slot 1 with alternates 0 and 1.
inline void loadBoard()
{
    testlistfixture::loadBoard();
    TestPointRecord a;
    a.Component = "E1";
    a.Pin = "1";
    a.NetName = "NE1";
    a.PackageDescription = "EPKG";
    a.X = 7000;
    a.Y = 7000;
    a.Access = 1;
    a.LearnedZ = 1234;
    a.Tolerance = 10;
    setSlot(a, 1, 4, 1, kSetupPass, 5, 10, 20);
    setAlternate(a, 1, 0, 10, 11);
    setSlot(a, 2, 8, 2, kSetupFail, 30, 12, 22);
    for (int alt = 0; alt < 5; ++alt)
        setAlternate(a, 2, alt, 30 + alt, 40 + alt);
    a.Alternates[1].MatchedAlternate = 2;
    setSlot(a, 3, 2, 4, kSetupLearnt, 0, 14, 0);
    setAlternate(a, 3, 0, 14, 15);
    setSlot(a, 4, 1, 1, kSetupLearn, 0, 0, 0);
    TestPointRecord b = a;
    b.Pin = "2";
    b.NetName = "NE2";
    b.X = 7100;
    b.Tolerance = 12;
    b.Slot = {};
    b.Alternates = {};
    setSlot(b, 1, 4, 1, kSetupFail, 8, 16, 26);
    setAlternate(b, 1, 0, 16, 17);
    setAlternate(b, 1, 1, 50, 51);
    b.Alternates[0].MatchedAlternate = 1;
    gTestPointTable.append(a);
    gTestPointTable.append(b);
    testlistfixture::addPad("E1", "1", 7000, 7000);
    testlistfixture::addPad("E1", "2", 7100, 7000);
    // Pads carry the nets of their pins' test points, "NC" and the pin elsewhere.
    for (std::int32_t i = 0; i < gPadTable.count(); ++i) {
        PadRecord& pad = gPadTable.at(i);
        pad.NetName = FixedText<50>("NC" + std::string(trimBlanks(pad.Pin.view())));
        for (std::int32_t t = 0; t < gTestPointTable.count(); ++t)
            if (gTestPointTable.at(t).Component == pad.Component
                && gTestPointTable.at(t).Pin == pad.Pin)
                pad.NetName = gTestPointTable.at(t).NetName;
    }
    gTestPointsChanged = -1;
}

} // namespace ktv::editorsfixture
