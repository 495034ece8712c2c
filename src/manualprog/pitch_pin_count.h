// The pitch and pin-count tool frmBRProberPitchandPinsCount without its widgets: the operator
// takes the first pin of a row, then its fourth pin (the pitch, snapped to the nearest standard
// pitch if asked), then drives to the last pin and reads the pin count live; Verify walks the
// prober back along the row one pitch at a time. Positions and pitches are machine steps; the
// position service's millimetres are converted with the Steps Per Inch setting.
#pragma once

#include "motion/kinetrax.h"
#include "prober/jog_panel.h"

#include <array>
#include <cstdint>
#include <string>

namespace ktv
{

struct StandardPitch {
    double Value = 0; // machine steps at 1600 steps per inch
    std::int16_t Unit = 0; // 0 inches, 1 millimetres
};

// The eight standard pitches, in table order.
const std::array<StandardPitch, 8>& standardPitches();

// The standard pitch nearest |pitch| (the earlier entry on a tie).
StandardPitch PPC_Snap_StandardPitch(double pitch);

// What the tool asks of its window.
class PitchToolHost
{
public:
    virtual ~PitchToolHost() = default;
    virtual void setTimers(bool on) = 0;
    virtual void switchCameraBack() = 0;
    // The window repainted, then a wait of `ms` milliseconds (the walk's pause at each pin).
    virtual void repaintAndWait(int ms) = 0;
    virtual void closeWindow() = 0;
};

enum class PitchUnit { Inches, Millimetres };

class PitchPinCount
{
public:
    explicit PitchPinCount(PitchToolHost& host);

    void load();
    void start(); // "Start" and the joystick's button 8
    void setPitch(); // "Set Pitch" and button 4
    void verify(); // "Verify" and button 2
    void setPitchUnit(PitchUnit unit);
    void setSnap(bool on) { snap_ = on; }
    void setReadoutUnit(JogUnit unit) { readoutUnit_ = unit; }
    void joystickTick();
    void statusTick(const JogKeys& keys);
    void unload();

    std::int16_t step() const { return step_; }
    double pitchX() const { return pitchX_; }
    double pitchY() const { return pitchY_; }
    double pitchDiagonal() const { return pitchDiagonal_; }
    double firstPinX() const { return firstX_; }
    double firstPinY() const { return firstY_; }
    PitchUnit pitchUnit() const { return pitchUnit_; }
    bool snap() const { return snap_; }
    JogUnit readoutUnit() const { return readoutUnit_; }

    // Texts and states the window shows.
    const std::string& pitchText() const { return pitchText_; }
    const std::string& pinsText() const { return pinsText_; }
    const std::string& instruction() const { return instruction_; }
    const JogReadout& readout() const { return readout_; }
    bool startEnabled() const { return true; }
    bool setPitchEnabled() const { return step_ == 2; }
    bool verifyEnabled() const { return step_ == 3; }
    bool timersOn() const { return timersOn_; }

    // A position of the position service (millimetres) in machine steps, and back.
    static double toSteps(double mm);
    static double toMillimetres(double steps);

private:
    void showStep();
    void actionBegins();
    void displayPitch();
    void calcPinCount();
    void jog(int keyCode);
    // The present position in machine steps.
    std::pair<double, double> position(ProberPosition* raw = nullptr) const;

    PitchToolHost& host_;
    std::int16_t step_ = 0;
    double firstX_ = 0, firstY_ = 0;
    double currentX_ = 0, currentY_ = 0;
    double pitchX_ = 0, pitchY_ = 0, pitchDiagonal_ = 0;
    bool snap_ = true;
    PitchUnit pitchUnit_ = PitchUnit::Inches;
    JogUnit readoutUnit_ = JogUnit::Millimetres;
    std::string pitchText_;
    std::string pinsText_;
    std::string instruction_ = "Operator Instruction";
    JogReadout readout_ { {}, {}, "mm" };
    bool timersOn_ = false;
};

} // namespace ktv
