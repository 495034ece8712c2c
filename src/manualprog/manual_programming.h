// The manual programming window frmBRProberManualProgramming without its widgets: the panel's
// controls as plain states (text, enabled, visible, colours), the opening for a device type, the
// two panel modes, the numbered instructions and the step logic of each device type, the live and
// Apply checks of the settings, saving and dropping points with joystick mode and both timers off
// around every capture and move, the position read-out and keyboard jog, the barcode check,
// Create and closing. The window (ui/manual_programming_window.h) shows the states and passes the
// operator's events in.
#pragma once

#include "database/board_model.h"
#include "manualprog/device_pads.h"
#include "manualprog/device_settings.h"
#include "prober/jog_panel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ktv
{

// The command of the last manual-programming command of the board view and its copy flag (-1 for
// Copy Component).
inline std::string gManualProgramCommand;
inline std::int16_t gManualProgramCopy = 0;

// Colours of the controls, by role.
enum class Paint {
    Default,
    Black,
    Red,
    Green,
    ButtonText, // the system button-text colour
    WindowBackground, // the system window-background colour
    ButtonFace, // the system button-face colour
};

// One control of the window as the logic leaves it.
struct ControlState {
    std::string text;
    bool enabled = true;
    bool visible = true;
    bool readOnly = false;
    bool bold = false;
    bool checked = false; // option buttons
    Paint foreground = Paint::Default;
    Paint background = Paint::Default;
};

// What the window does for the logic.
class ManualProgrammingHost
{
public:
    virtual ~ManualProgrammingHost() = default;
    // timStatus and timJoyStick on (both enabled) or off.
    virtual void setTimers(bool on) = 0;
    virtual void switchCameraBack() = 0;
    // The preview picture drawn again from the device pads, or erased.
    virtual void redrawPreview() = 0;
    virtual void erasePreview() = 0;
    // After a device was added: the board view redrawn and the test list rebuilt.
    virtual void boardChanged() = 0;
    // Pending window events run (a label repaints).
    virtual void pumpEvents() = 0;
    // The window unloads (through its closing question).
    virtual void closeWindow() = 0;
    // The focus to a control; `selectAll` selects its whole text.
    virtual void focus(std::string_view control, bool selectAll) = 0;
    // The board-view cursor and the layer it shows.
    virtual double cursorX() const = 0;
    virtual double cursorY() const = 0;
    virtual LayerCode displayLayer() const = 0;
};

// A host that does nothing (tests of the logic alone).
class NullManualProgrammingHost : public ManualProgrammingHost
{
public:
    void setTimers(bool on) override { timersOn = on; }
    void switchCameraBack() override { }
    void redrawPreview() override { ++redraws; }
    void erasePreview() override { ++erases; }
    void boardChanged() override { ++boardChanges; }
    void pumpEvents() override { }
    void closeWindow() override { ++closeRequests; }
    void focus(std::string_view control, bool) override { focused = std::string(control); }
    double cursorX() const override { return cursor[0]; }
    double cursorY() const override { return cursor[1]; }
    LayerCode displayLayer() const override { return layer; }

    bool timersOn = false;
    int redraws = 0;
    int erases = 0;
    int boardChanges = 0;
    int closeRequests = 0;
    std::string focused;
    double cursor[2] = { 0, 0 };
    LayerCode layer = 1;
};

inline constexpr int kProcedureLines = 11;

class ManualProgramming
{
public:
    ManualProgramming(ManualProgrammingHost& host, BoardModel& board = gBoardModel);

    // Opening: reads gManualProgramCommand and gManualProgramCopy once.
    void load();

    // Events of the window.
    void typeClicked(); // cboType click, with the list's text already set
    void layerClicked(); // cboLayer click
    void padShapeClicked(); // cboPadShape click
    // A field's text changed (typed, or written by the program); runs its live check.
    void setFieldText(std::string_view control, const std::string& text);
    void qfpCornerClicked();
    void qfpMiddleClicked();
    void apply();
    void edit();
    void create();
    void savePoint(); // "Save" and the joystick's save button
    void removeLastPoint(); // "<<" and the joystick's back button
    void rotate90();
    void flipX();
    void flipY();
    void readBarcode();
    void setUnit(JogUnit unit);
    // Timer ticks; the keys held when the status tick runs.
    void joystickTick();
    void statusTick(const JogKeys& keys);
    // Closing: false when the operator keeps the window open. Then the unload.
    bool queryUnload();
    void unload();

    // The steps of the logic, as the sibling operations use them.
    void MP_Update_Step();
    void MP_Apply_PanelMode();
    void MP_Show_Procedure();
    void MP_Clear_Procedure();
    void MP_Highlight_Step(int line);
    void MP_Read_DeviceFields();
    void MP_Reset_Points();
    void MP_Reset_FieldLabels();
    void MP_Layout_Preview();
    void MP_Joystick_Enable();
    void MP_Joystick_Disable();
    void MP_Timers_Enable();
    void MP_Timers_Disable();
    void MP_Jog_Keyboard(int keyCode);
    void MP_Validate_PinCount();
    void MP_Validate_QFPPin1Side();
    void MP_Validate_QFPAdjacentSide();

    // The completion step of the current type (0: Custom, which completes from step 2 on).
    int completionStep() const;

    const ControlState& control(std::string_view name) const;
    const std::map<std::string, ControlState, std::less<>>& controls() const { return controls_; }
    const DeviceWork& work() const { return work_; }
    DeviceWork& work() { return work_; }
    const std::vector<std::string>& debugLines() const { return debug_; }
    bool timersOn() const { return timersOn_; }
    JogUnit unit() const { return unit_; }
    // The read-out the last status tick showed.
    const JogReadout& readout() const { return readout_; }
    // The preview picture erased (until the next redraw).
    bool previewErased() const { return previewErased_; }
    BoardModel& board() { return board_; }
    const BoardModel& boardModel() const { return board_; }

private:
    ControlState& ctl(std::string_view name);
    const std::string& text(std::string_view name) const { return control(name).text; }
    DevicePanelTexts panelTexts() const;
    void redrawPreview();
    void erasePreview();
    void initialiseFromMode();
    void setupTypePanel();
    void setupCopy();
    void hideQfpFields();
    void showQfpFields();
    void setListIndexToSp();
    void captureReady();
    void captureComplete();
    void capturePoint();
    std::string procedurePin(std::int32_t index) const;
    bool layoutOrRefuseAlign();

    ManualProgrammingHost& host_;
    BoardModel& board_;
    DeviceWork work_;
    std::map<std::string, ControlState, std::less<>> controls_;
    std::vector<std::string> debug_;
    bool timersOn_ = false;
    JogUnit unit_ = JogUnit::Millimetres;
    JogReadout readout_;
    bool previewErased_ = false;
};

} // namespace ktv
