// The live signature of frmBRLiveASA without its window: the probe put down on one test point, a
// working copy of one of its set-ups captured again and again with the test run's own capture
// recipe, and "Replace Stored Signature", which makes the last capture the stored signature of the
// set-up and of the alternate the last test adopted. The test point is written only by the replace.
#pragma once

#include "database/board_model.h"

#include <cstdint>
#include <functional>

namespace ktv
{

class ProberPort;
class SignatureInstrument;

// The cameras the live views switch between the needle and the board.
struct LiveCameras {
    std::function<void()> front;
    std::function<void()> back;
};

class LiveSignature
{
public:
    // `testPoint` indexes `model`'s test-point table, `slot` is 1 .. 5.
    LiveSignature(BoardModel& model, std::int32_t testPoint, std::int16_t slot);

    // The working copy of the set-up; the captures and the picture work on it.
    const SignatureSlot& working() const { return working_; }
    std::int32_t testPoint() const { return testPoint_; }
    std::int16_t slot() const { return slot_; }
    // Whether the test point and slot name a set-up of the board (else the window shows nothing
    // of it and replaces nothing).
    bool valid() const;

    // Copies the set-up's range, frequency, curves, deviation and state into the working copy.
    void LASA_LoadSlot();

    // One capture as the test run takes it (the precharge plus 100 on the Junction range): the
    // open-circuit reference of the set-up, the curve and the deviation from the learnt signature.
    // False when the instrument failed (its wrapper has reported it) or the deviation does not fit;
    // the live updates stop then, and the working copy keeps what it held.
    bool LASA_Capture(SignatureInstrument& instrument);

    // Front camera, probe offset on, over the point and down on it (at the learnt height, or by
    // touching down when none was learnt), then the point's commons. The needle is not lowered
    // where the move over the point failed.
    void LASA_MoveToTestPoint(ProberPort& prober, const LiveCameras& cameras);
    // Needle up, back camera, probe offset off, the camera over the point, all commons.
    void LASA_ProbeUpAndPark(ProberPort& prober, const LiveCameras& cameras);
    // True while the needle is down (between the move to the point and the park).
    bool probeDown() const { return probeDown_; }

    // Writes the working capture into the set-up as its learnt and current signature, grades it
    // against the point's tolerance and stores it as the alternate the last test matched, then
    // reloads the working copy.
    void LASA_ReplaceStoredSignature(SignatureInstrument& instrument);

private:
    TestPointRecord& point();

    BoardModel& model_;
    std::int32_t testPoint_;
    std::int16_t slot_;
    SignatureSlot working_ {};
    bool probeDown_ = false;
};

} // namespace ktv
