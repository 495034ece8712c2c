/*
 * Drives a manual programming window that describes one device, lets the operator capture its pins
 * with the prober, and adds the result to the board. Every control lives in controls_ by name, and
 * work_ holds the settings, the captured points, CaptureStep and PanelMode. In panel mode 1 the
 * device fields are edited, and typing into them runs live checks through setFieldText. apply()
 * checks the whole panel, then switches to mode 2 and sets CaptureStep to 1. Each saved point
 * advances the step, and MP_Update_Step decides whether to wait for another point or offer Create.
 * create() builds the device, adds it to the board and returns to mode 1. Joystick and timers are
 * switched off around each piece of work and back on when the code is ready for input.
 */
#include "manualprog/manual_programming.h"

#include "manualprog/prober_jog.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober.h"
#include "prober/prober_port.h"
#include "prober/prober_state.h"
#include "testpoints/new_test_point.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace ktv
{

namespace
{

    // Labels that MP_Reset_FieldLabels paints black; apply() paints the subset that
    // faultyFieldLabels returns red.
    constexpr std::array<std::string_view, 8> kFieldLabels { "lblType", "lblComponent",
        "lblPackageDescription", "lblLayer", "lblPadShape", "lblPinCount", "lblQFPPin1Side",
        "lblQFPAdjSide" };
    // Entry controls whose background follows the panel mode: window background while settings are
    // editable (mode 1), button face while they are locked (mode 2).
    constexpr std::array<std::string_view, 8> kEntryFields { "txtComponent", "cboType",
        "txtPackageDescription", "cboLayer", "cboPadShape", "txtPinCount", "txtQFPPin1Side",
        "txtQFPAdjSide" };
    // The QFP-only controls, always shown or hidden and enabled or disabled together by
    // showQfpFields and hideQfpFields.
    constexpr std::array<std::string_view, 9> kQfpControls { "txtQFPPin1Side", "txtQFPAdjSide",
        "optQFPCorner", "optQFPMiddle", "lblQFP", "lblxby", "lblQFPPin1Side", "lblQFPAdjSide",
        "lbl1stPinLocation" };

    // Procedure lines are registered in the constructor for 0 to kProcedureLines-1 only, so any
    // other index makes ctl throw.
    std::string procedureName(int line)
    {
        return "lblMPProcedure" + std::to_string(line);
    }

    // A number as the read-out and the fields write it.
    std::string numberText(double value)
    {
        return formatShortest(value, 15);
    }

    // The size check comes first so std::equal never reads past the end of b. Characters are cast
    // to unsigned char before toupper, which keeps bytes above 127 within toupper's defined input.
    // For example "error" matches "ERROR".
    bool equalsIgnoringCase(std::string_view a, std::string_view b)
    {
        return a.size() == b.size()
            && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::toupper(static_cast<unsigned char>(x))
                       == std::toupper(static_cast<unsigned char>(y));
               });
    }

} // namespace

// Registers every control the window touches, with its starting caption and flags. ctl and control
// throw for any name not added here, so a new control must be added here before any code looks it
// up. At the start Corner and Millimetres are checked, Edit, ">>" and Create are disabled, and the
// barcode controls and debug list are hidden.
ManualProgramming::ManualProgramming(ManualProgrammingHost& host, BoardModel& board)
    : host_(host)
    , board_(board)
{
    // Creates the entry or reuses it, sets its text and returns it so the caller can set one more
    // flag on the same line, as with .enabled = false below.
    auto add = [this](std::string_view name, std::string text = {}) -> ControlState& {
        ControlState& c = controls_[std::string(name)];
        c.text = std::move(text);
        return c;
    };
    add("fraComponentInfo", "Component Information");
    add("lblType", "Component Type");
    add("cboType");
    add("lblComponent", "Component Name");
    add("txtComponent");
    add("lblPackageDescription", "Package Description");
    add("txtPackageDescription");
    add("lblLayer", "Layer");
    add("cboLayer");
    add("lblPadShape", "Shape");
    add("cboPadShape");
    add("fraPinInfo", "Pin Information");
    add("lblPinCount", "Pin Count");
    add("txtPinCount");
    add("lblQFP", "--------------------QFP--------------------");
    add("lblQFPPin1Side", "Pin1 Side");
    add("txtQFPPin1Side");
    add("lblxby", "*");
    add("lblQFPAdjSide", "Adj. Side");
    add("txtQFPAdjSide");
    add("lbl1stPinLocation", "Location of Pin 1:");
    add("optQFPCorner", "Corner").checked = true;
    add("optQFPMiddle", "Middle");
    add("lblPinCountErrorMessage");
    add("lblQFPPinCountErrorMessage");
    add("cmdApplyComponentSettings", "Apply  >>");
    add("cmdEditComponentSettings", "<< Edit").enabled = false;
    add("fraProcedureList");
    // One label per procedure line, named by procedureName.
    for (int i = 0; i < kProcedureLines; ++i)
        add(procedureName(i));
    add("lblOperatorInstruction", "Operator Instruction");
    add("cmdJoystickSave", "Save");
    add("cmdJoystickLeft", "<<");
    add("cmdJoystickRight", ">>").enabled = false;
    add("fraUnits", "Units");
    add("optMachine", "Machine");
    add("optMils", "Mils");
    add("optInches", "Inches");
    add("optMillimetres", "Millimetres").checked = true;
    add("fraDistanceFrom", "Distance From Origin");
    add("txtOriginX");
    add("txtOriginY");
    add("lblOriginX", "X");
    add("lblOriginY", "Y");
    add("lblOriginXUnits", "mm");
    add("lblOriginYUnits", "mm");
    add("cmdRotate90_Device", "Rotate 90");
    add("cmdFlipX", "Flip X");
    add("cmdFlipY", "Flip Y");
    add("cmdCreateAndCopyComponent", "Create").enabled = false;
    add("cmdReadBarcode", "Read Barcode").visible = false;
    // The barcode result stays hidden, on red, until a barcode point command shows it and
    // readBarcode repaints it.
    ControlState& barcode = add("lblBarcodeResult", "Not found");
    barcode.visible = false;
    barcode.background = Paint::Red;
    add("cmdClose", "Close");
    ControlState& debug = add("lstDebug");
    debug.enabled = false;
    debug.visible = false;
}

// Uses find rather than inserting, so a misspelt name throws logic_error instead of quietly
// creating a blank control.
ControlState& ManualProgramming::ctl(std::string_view name)
{
    const auto it = controls_.find(name);
    if (it == controls_.end())
        throw std::logic_error("no control " + std::string(name));
    return it->second;
}

// Read-only twin of ctl for const methods, with the same throwing rule.
const ControlState& ManualProgramming::control(std::string_view name) const
{
    const auto it = controls_.find(name);
    if (it == controls_.end())
        throw std::logic_error("no control " + std::string(name));
    return it->second;
}

// The four field texts handed to the layout, flip and build helpers, in the order DevicePanelTexts
// takes them: pin count, pin-1 side, adjacent side, layer.
DevicePanelTexts ManualProgramming::panelTexts() const
{
    return { text("txtPinCount"), text("txtQFPPin1Side"), text("txtQFPAdjSide"), text("cboLayer") };
}

// previewErased_ records whether the preview was last drawn or erased; both helpers set it
// together with the host call.
void ManualProgramming::redrawPreview()
{
    previewErased_ = false;
    host_.redrawPreview();
}

void ManualProgramming::erasePreview()
{
    previewErased_ = true;
    host_.erasePreview();
}

// ---- opening ------------------------------------------------------------------------------

void ManualProgramming::load()
{
    // The captured points, rotation and source flag are reset before the panel is built. Panel
    // mode 1 is set before initialiseFromMode, so the panel opens with its settings editable.
    work_.CapturedPoints.clear();
    work_.DeviceRotation = 0;
    work_.NoSourceDevice = 0;
    MP_Reset_LocalArrays(work_);
    MP_Clear_Procedure();
    work_.PanelMode = 1;
    initialiseFromMode();
    setupTypePanel();
    host_.switchCameraBack();
    // For Copy the pads come from the existing component loaded in setupCopy, so only a redraw
    // follows. The other types are laid out from the fields.
    if (work_.Settings.DeviceType != "Copy")
        MP_Layout_Preview();
    else
        redrawPreview();
    // The mode is applied after setupTypePanel so that its enable flags have the last word over
    // the ones setupTypePanel set.
    MP_Apply_PanelMode();
    MP_Update_Step();
}

// Writes the SIL, Round, layer 1 defaults first and then picks the type from
// gManualProgramCommand. Each setFieldText here runs its field's live check against the SIL type
// already stored, so the defaults are checked and previewed as they are written.
void ManualProgramming::initialiseFromMode()
{
    ctl("cboLayer").text = "1";
    work_.Settings.Layer = "1";
    ctl("cboType").text = "SIL";
    work_.Settings.DeviceType = "SIL";
    ctl("cboPadShape").text = "Round";
    work_.Settings.PadShape = "Round";
    setFieldText("txtPinCount", "16");
    setFieldText("txtQFPAdjSide", "8");
    setFieldText("txtQFPPin1Side", "8");
    ctl("txtComponent").text = std::string(kNewComponentName);
    // A copy request skips the command table and the alignment warning.
    if (gManualProgramCopy == -1) {
        work_.Settings.DeviceType = "Copy";
        return;
    }
    struct Row {
        std::string_view command;
        std::string_view type;
    };
    // The barcode point command opens as a single-pin SP device.
    static constexpr std::array<Row, 8> kRows { {
        { "Manual_Program_Align", "Align" },
        { "Manual_Program_SP", "SP" },
        { "Manual_Program_SIL", "SIL" },
        { "Manual_Program_SOIC", "SOIC" },
        { "Manual_Program_DIL", "DIL" },
        { "Manual_Program_QFP", "QFP" },
        { "Manual_Program_Custom", "Custom" },
        { "Manual_Program_BarcodePoint", "SP" },
    } };
    const auto row = std::find_if(kRows.begin(), kRows.end(),
        [](const Row& r) { return r.command == gManualProgramCommand; });
    // An unknown command keeps the SIL defaults.
    if (row == kRows.end())
        return;
    work_.Settings.DeviceType = std::string(row->type);
    // Each matched command except Align warns the operator to align the board first.
    if (row->command != "Manual_Program_Align")
        showMessage("Make sure that the board is aligned!", MsgButtons::OK, MsgIcon::Exclamation);
    // Barcode points and Custom devices get a fixed component name that the operator cannot edit.
    // Only the barcode point also shows its reader controls.
    if (row->command == "Manual_Program_BarcodePoint") {
        ctl("txtComponent").text = "QRCode1";
        ctl("txtComponent").enabled = false;
        ctl("lblBarcodeResult").visible = true;
        ctl("cmdReadBarcode").visible = true;
    } else if (row->command == "Manual_Program_Custom") {
        ctl("txtComponent").text = "C1";
        ctl("txtComponent").enabled = false;
    }
}

// Non-QFP types take their pin count typed directly, so the pin count field is re-enabled.
void ManualProgramming::hideQfpFields()
{
    for (std::string_view name : kQfpControls) {
        ctl(name).enabled = false;
        ctl(name).visible = false;
    }
    ctl("txtPinCount").enabled = true;
}

// For QFP the pin count is derived as 2 × (pin-1 side + adjacent side), so the field is locked.
void ManualProgramming::showQfpFields()
{
    for (std::string_view name : kQfpControls) {
        ctl(name).enabled = true;
        ctl(name).visible = true;
    }
    ctl("txtPinCount").enabled = false;
}

// Fills the fields for the current type, then copies them back into work_.Settings with
// MP_Read_DeviceFields. Copy takes its own path through setupCopy.
void ManualProgramming::setupTypePanel()
{
    const std::string type = work_.Settings.DeviceType;
    if (type == "Copy") {
        setupCopy();
        MP_Read_DeviceFields();
        return;
    }
    ctl("cmdCreateAndCopyComponent").text = "Create";
    ctl("cboType").text = type;
    // The package description defaults to the type name. Custom writes "Custom" below instead.
    if (type != "Custom")
        ctl("txtPackageDescription").text = type;
    ctl("cboPadShape").text = "Round";
    ctl("txtPinCount").readOnly = false;
    // Only SOIC and DIL devices can be flipped. Custom leaves the flip buttons as they were.
    const bool flips = type == "SOIC" || type == "DIL";
    if (type == "QFP") {
        showQfpFields();
        ctl("optQFPCorner").checked = true;
        ctl("optQFPMiddle").checked = false;
        setFieldText("txtQFPPin1Side", "8");
        setFieldText("txtQFPAdjSide", "8");
        // With 8 and 8 on the two sides this writes 2·8 + 2·8 = 32.
        setFieldText("txtPinCount",
            numberText(2 * Val(text("txtQFPPin1Side")) + 2 * Val(text("txtQFPAdjSide"))));
        // 2 marks pin 1 at a corner, matching optQFPCorner being checked above.
        work_.Settings.QFPPin1Position = 2;
    } else {
        hideQfpFields();
        // Alignment points take the package description ("Align") as their name and a fixed,
        // read-only count of 1.
        if (type == "Align") {
            ctl("txtComponent").text = text("txtPackageDescription");
            setFieldText("txtPinCount", "1");
            ctl("txtPinCount").readOnly = true;
        } else if (type == "SP") {
            setFieldText("txtPinCount", "1");
        } else if (type == "SIL") {
            setFieldText("txtPinCount", "8");
        } else if (type == "SOIC" || type == "DIL") {
            setFieldText("txtPinCount", "16");
        } else if (type == "Custom") {
            ctl("txtPackageDescription").text = "Custom";
            // MP_Validate_PinCount returns at once for Custom, so this text is never
            // range-checked.
            setFieldText("txtPinCount", "n");
        }
    }
    if (type != "Custom") {
        ctl("cmdFlipX").enabled = flips;
        ctl("cmdFlipY").enabled = flips;
    }
    MP_Read_DeviceFields();
}

// Loads the component under the host cursor on the displayed layer into work_.DevicePads, then
// shows the first pad's layer, package and shape. With no pads, a value-initialised PadRecord
// picks the layer and shape cases.
void ManualProgramming::setupCopy()
{
    MP_Load_ExistingComponent(
        work_, board_, host_.cursorX(), host_.cursorY(), host_.displayLayer());
    ctl("cmdCreateAndCopyComponent").text = "Copy";
    ctl("cboType").text = "Copy";
    ctl("txtPackageDescription").text.clear();
    // The type is already Copy here, so the pin count check returns early and these writes only
    // set the text.
    setFieldText("txtPinCount", "");
    const PadRecord first = work_.DevicePads.empty() ? PadRecord {} : work_.DevicePads[0];
    // Access 0 is shown as "0 - PTH". Any other value is shown as its number.
    switch (first.Access) {
    case 0:
        ctl("cboLayer").text = "0 - PTH";
        break;
    case 1:
        ctl("cboLayer").text = "1";
        break;
    case 2:
        ctl("cboLayer").text = "2";
        break;
    default:
        ctl("cboLayer").text = std::to_string(first.Access);
        break;
    }
    if (!work_.DevicePads.empty())
        ctl("txtPackageDescription").text = first.PackageDescription.str();
    setFieldText("txtPinCount", std::to_string(work_.DevicePads.count()));
    // A shape code outside 1, 2 and 6 leaves the combo's earlier text in place.
    switch (first.FeatureShape) {
    case 1:
        ctl("cboPadShape").text = "Round";
        break;
    case 2:
        ctl("cboPadShape").text = "Square";
        break;
    case 6:
        ctl("cboPadShape").text = "Rectangle";
        break;
    default:
        break;
    }
    hideQfpFields();
    // The copied device's type, layer, shape and count come from the board, so their fields are
    // locked.
    for (std::string_view name : { "cboType", "cboLayer", "cboPadShape", "txtPinCount" })
        ctl(name).enabled = false;
    // Flips are offered only when MP_Get_RowDirection reports a non-zero row direction.
    const bool twoRows = MP_Get_RowDirection(work_) != 0;
    ctl("cmdFlipX").enabled = twoRows;
    ctl("cmdFlipY").enabled = twoRows;
}

// ---- panel modes and fields ---------------------------------------------------------------

void ManualProgramming::MP_Apply_PanelMode()
{
    // Mode 1 unlocks the settings and locks capture, and mode 2 does the reverse. Any other
    // PanelMode value changes nothing.
    if (work_.PanelMode == 1) {
        // Capture locked.
        for (int i = 0; i < kProcedureLines; ++i)
            ctl(procedureName(i)).enabled = false;
        for (std::string_view name :
            { "cmdEditComponentSettings", "cmdCreateAndCopyComponent", "fraDistanceFrom",
                "fraUnits", "cmdJoystickLeft", "cmdJoystickRight", "cmdJoystickSave" })
            ctl(name).enabled = false;
        // Settings unlocked.
        ctl("fraComponentInfo").enabled = true;
        ctl("fraPinInfo").enabled = true;
        ctl("cmdRotate90_Device").enabled = true;
        // In mode 1 DIL always gets its flip buttons back. SOIC keeps the state that
        // setupTypePanel gave it.
        if (text("cboType") == "DIL") {
            ctl("cmdFlipX").enabled = true;
            ctl("cmdFlipY").enabled = true;
        }
        // Copy with no source device cannot be applied, which keeps the window in mode 1 until the
        // type changes or it closes.
        if (work_.Settings.DeviceType == "Copy" && work_.NoSourceDevice == -1) {
            ctl("lblOperatorInstruction").text = "No Device could be found to copy from.";
            ctl("txtComponent").enabled = false;
            ctl("txtPackageDescription").enabled = false;
            ctl("cmdRotate90_Device").enabled = false;
            ctl("cmdApplyComponentSettings").enabled = false;
        } else {
            ctl("cmdApplyComponentSettings").enabled = true;
            for (std::string_view name : kEntryFields)
                ctl(name).background = Paint::WindowBackground;
            ctl("lblOperatorInstruction").text = work_.Settings.DeviceType == "Align"
                ? "Enter name for Alignment points."
                : "Enter Device details.";
        }
    } else if (work_.PanelMode == 2) {
        // Settings locked.
        ctl("fraComponentInfo").enabled = false;
        ctl("fraPinInfo").enabled = false;
        for (std::string_view name :
            { "cmdRotate90_Device", "cmdFlipX", "cmdFlipY", "cmdApplyComponentSettings" })
            ctl(name).enabled = false;
        for (std::string_view name : kEntryFields)
            ctl(name).background = Paint::ButtonFace;
        // Capture unlocked; the read-out stays for display only and Create waits for the last
        // point.
        for (int i = 0; i < kProcedureLines; ++i)
            ctl(procedureName(i)).enabled = true;
        // Create is left out here because captureComplete enables it only once the last step is
        // reached.
        for (std::string_view name : { "cmdEditComponentSettings", "fraUnits", "cmdJoystickLeft",
                 "cmdJoystickRight", "cmdJoystickSave" })
            ctl(name).enabled = true;
    }
}

// Copies every device field into work_.Settings, turning the numbers into 16-bit values with
// fieldValue16. QFPPin1Position is refreshed only for QFP and otherwise keeps its last value.
void ManualProgramming::MP_Read_DeviceFields()
{
    DeviceSettings& s = work_.Settings;
    s.DeviceType = text("cboType");
    s.ComponentName = text("txtComponent");
    s.PinCount = fieldValue16(text("txtPinCount"));
    s.PackageDescription = text("txtPackageDescription");
    s.QFPPin1SideCount = fieldValue16(text("txtQFPPin1Side"));
    s.QFPAdjSideCount = fieldValue16(text("txtQFPAdjSide"));
    s.Layer = text("cboLayer");
    s.PadShape = text("cboPadShape");
    if (s.DeviceType == "QFP")
        s.QFPPin1Position = control("optQFPMiddle").checked ? 1 : 2;
}

void ManualProgramming::MP_Reset_FieldLabels()
{
    for (std::string_view name : kFieldLabels)
        ctl(name).foreground = Paint::Black;
    ctl("lblPinCountErrorMessage").text.clear();
    ctl("lblQFPPinCountErrorMessage").text.clear();
}

// CaptureStep 0 means "not applied": savePoint refuses to capture until apply() sets the step to
// 1.
void ManualProgramming::MP_Reset_Points()
{
    work_.CapturedPoints.clear();
    work_.CaptureStep = 0;
}

void ManualProgramming::MP_Layout_Preview()
{
    layoutOrRefuseAlign();
}

// Erases the old pads first, so they vanish even when the layout is refused. A refusal, once
// alignment already exists, turns the type into SP and resets the name.
bool ManualProgramming::layoutOrRefuseAlign()
{
    erasePreview();
    if (!ktv::MP_Layout_Preview(work_, panelTexts(), MP_IsAlignmentDefined(board_))) {
        showMessage("Alignment points have already been defined.");
        // typeClicked rebuilds the whole panel for SP.
        setListIndexToSp();
        // Written after typeClicked, so it replaces the name that setupTypePanel copied in.
        ctl("txtComponent").text = std::string(kNewComponentName);
        return false;
    }
    redrawPreview();
    return true;
}

void ManualProgramming::setListIndexToSp()
{
    ctl("cboType").text = "SP";
    typeClicked();
}

// Align is refused when the board already has alignment points. Otherwise the panel is rebuilt in
// order: fields, mode flags, preview, then label colours cleared of earlier Apply faults.
void ManualProgramming::typeClicked()
{
    if (text("cboType") == "Align" && MP_IsAlignmentDefined(board_)) {
        showMessage("Alignment points have already been defined.");
        setListIndexToSp();
        ctl("txtComponent").text = std::string(kNewComponentName);
        return;
    }
    work_.Settings.DeviceType = text("cboType");
    setupTypePanel();
    MP_Apply_PanelMode();
    MP_Layout_Preview();
    MP_Reset_FieldLabels();
}

// The pads are laid out afresh first, so the rotation and flip steps then act on the new layout.
void ManualProgramming::layerClicked()
{
    work_.Settings.Layer = text("cboLayer");
    MP_Layout_Preview();
    MP_Reapply_Rotation(work_);
    MP_Reapply_Flips(work_, panelTexts());
    redrawPreview();
}

void ManualProgramming::padShapeClicked()
{
    work_.Settings.PadShape = text("cboPadShape");
    MP_Layout_Preview();
    MP_Reapply_Rotation(work_);
    MP_Reapply_Flips(work_, panelTexts());
    redrawPreview();
}

// Runs the field's live check only when its text really changes. This guard ends the recursion
// when a check writes back its own tidied text. For example, "016" is checked and rewritten as
// "16", which runs the check once more; writing "16" again then changes nothing and stops.
void ManualProgramming::setFieldText(std::string_view name, const std::string& value)
{
    ControlState& c = ctl(name);
    if (c.text == value)
        return;
    c.text = value;
    if (name == "txtPinCount")
        MP_Validate_PinCount();
    else if (name == "txtQFPPin1Side")
        MP_Validate_QFPPin1Side();
    else if (name == "txtQFPAdjSide")
        MP_Validate_QFPAdjacentSide();
}

// ---- live checks --------------------------------------------------------------------------

void ManualProgramming::MP_Validate_PinCount()
{
    // Allowed pin counts are SP exactly 1, SIL 2 to 320, and SOIC or DIL 4 to 320. Every other
    // type returns without a check.
    const std::string type = work_.Settings.DeviceType;
    int min = 0;
    int max = 0;
    if (type == "SP") {
        min = max = 1;
    } else if (type == "SIL") {
        min = 2;
        max = kMaxDevicePins;
    } else if (type == "SOIC" || type == "DIL") {
        min = 4;
        max = kMaxDevicePins;
    } else {
        return;
    }
    const double v = Val(text("txtPinCount"));
    // An in-range count is stored, written back as a whole number and drawn, and any earlier
    // message is cleared.
    if (v >= min && v <= max) {
        work_.Settings.PinCount = fieldValue16(text("txtPinCount"));
        setFieldText("txtPinCount", std::to_string(work_.Settings.PinCount));
        MP_Layout_Preview();
        MP_Reapply_Rotation(work_);
        MP_Reapply_Flips(work_, panelTexts());
        redrawPreview();
        ctl("lblPinCountErrorMessage").text.clear();
    } else {
        // For example, DIL with "2" shows "Min number of pins for a DIL is 4", and SIL with "400"
        // shows the maximum of 320. Either way the preview is erased.
        ctl("lblPinCountErrorMessage").text = v > max
            ? "Max number of pins for a " + type + " is " + std::to_string(max)
            : "Min number of pins for a " + type + " is " + std::to_string(min);
        erasePreview();
    }
}

// The pin-1 side needs at least 4 pins at a corner and 5 in the middle, and at most 320. The count
// is stored in the settings even when it fails. An empty field shows no message but still disables
// Apply.
void ManualProgramming::MP_Validate_QFPPin1Side()
{
    const bool corner = control("optQFPCorner").checked;
    const int min = corner ? 4 : 5;
    const std::string word = corner ? "corner" : "middle";
    const std::string& type = work_.Settings.DeviceType;
    const double value = Val(text("txtQFPPin1Side"));
    const std::int16_t count = fieldValue16(text("txtQFPPin1Side"));
    work_.Settings.QFPPin1SideCount = count;
    // For example, middle with "4" gives count 4 < 5 and shows the "middle … is 5" minimum
    // message.
    if (count < min || count > kMaxDevicePins) {
        if (value > kMaxDevicePins)
            ctl("lblQFPPinCountErrorMessage").text = "Max number of pins for a " + word
                + " Pin 1 Side on a " + type + " is " + std::to_string(kMaxDevicePins);
        else if (value < min && !text("txtQFPPin1Side").empty())
            ctl("lblQFPPinCountErrorMessage").text = "Min number of pins for a " + word
                + " Pin 1 Side on a " + type + " is " + std::to_string(min);
        erasePreview();
        ctl("cmdApplyComponentSettings").enabled = false;
        return;
    }
    const double adjacent = Val(text("txtQFPAdjSide"));
    // The adjacent side must already be valid. If not, only a message is shown and Apply keeps its
    // state.
    if (adjacent >= min && adjacent <= kMaxDevicePins) {
        // A middle pin 1 needs an odd side count, so "6" with Middle is refused and focus goes
        // back to the field. A corner accepts any count in range.
        if (corner || count % 2 != 0) {
            setFieldText("txtQFPPin1Side", std::to_string(count));
            MP_Layout_Preview();
            MP_Reapply_Rotation(work_);
            redrawPreview();
            ctl("lblQFPPinCountErrorMessage").text.clear();
            // With 9 on the pin-1 side and 8 on the adjacent side this gives 2·9 + 2·8 = 34.
            setFieldText("txtPinCount",
                numberText(2 * Val(text("txtQFPPin1Side")) + 2 * Val(text("txtQFPAdjSide"))));
            // The counts are re-read after the nested field checks, which may have rewritten the
            // texts.
            work_.Settings.PinCount = fieldValue16(text("txtPinCount"));
            work_.Settings.QFPPin1SideCount = fieldValue16(text("txtQFPPin1Side"));
            work_.Settings.QFPAdjSideCount = fieldValue16(text("txtQFPAdjSide"));
        } else {
            ctl("lblQFPPinCountErrorMessage").text
                = "QFP Middle Pin-1 side must have an odd-numbered pin count";
            erasePreview();
            host_.focus("txtQFPPin1Side", true);
        }
        ctl("cmdApplyComponentSettings").enabled = true;
    } else {
        ctl("lblQFPPinCountErrorMessage").text = "Enter a valid Adjacent Pin Count first";
    }
}

// Both sides must lie between 4 and 320, whether pin 1 is at a corner or in the middle. The pin
// count is recomputed after every outcome, so 8 and 400 still write 2·8 + 2·400 = 816 for the
// Apply check to judge.
void ManualProgramming::MP_Validate_QFPAdjacentSide()
{
    const std::string& type = work_.Settings.DeviceType;
    const double adjacent = Val(text("txtQFPAdjSide"));
    const double pin1 = Val(text("txtQFPPin1Side"));
    if (adjacent >= 4 && adjacent <= kMaxDevicePins) {
        if (pin1 >= 4 && pin1 <= kMaxDevicePins) {
            work_.Settings.QFPAdjSideCount = fieldValue16(text("txtQFPAdjSide"));
            setFieldText("txtQFPAdjSide", std::to_string(work_.Settings.QFPAdjSideCount));
            MP_Layout_Preview();
            MP_Reapply_Rotation(work_);
            redrawPreview();
            ctl("lblQFPPinCountErrorMessage").text.clear();
            ctl("cmdApplyComponentSettings").enabled = true;
        } else {
            ctl("lblQFPPinCountErrorMessage").text = "Enter a valid Pin-1 Side Pin Count first";
        }
    } else {
        if (adjacent > kMaxDevicePins)
            ctl("lblQFPPinCountErrorMessage").text
                = "Max number of pins for an Adjacent Side to Pin 1 Side on a " + type + " is "
                + std::to_string(kMaxDevicePins);
        else if (!text("txtQFPAdjSide").empty())
            ctl("lblQFPPinCountErrorMessage").text
                = "Min number of pins for an Adjacent Side to Pin 1 Side on a " + type + " is 4";
        erasePreview();
        ctl("cmdApplyComponentSettings").enabled = false;
    }
    setFieldText("txtPinCount",
        numberText(2 * Val(text("txtQFPPin1Side")) + 2 * Val(text("txtQFPAdjSide"))));
    work_.Settings.PinCount = fieldValue16(text("txtPinCount"));
    work_.Settings.QFPPin1SideCount = fieldValue16(text("txtQFPPin1Side"));
    work_.Settings.QFPAdjSideCount = fieldValue16(text("txtQFPAdjSide"));
}

// Corner and middle each set the position and recheck the pin-1 side under its own minimum.
void ManualProgramming::qfpCornerClicked()
{
    ctl("optQFPCorner").checked = true;
    ctl("optQFPMiddle").checked = false;
    work_.Settings.QFPPin1Position = 2;
    MP_Validate_QFPPin1Side();
}

void ManualProgramming::qfpMiddleClicked()
{
    ctl("optQFPCorner").checked = false;
    ctl("optQFPMiddle").checked = true;
    work_.Settings.QFPPin1Position = 1;
    MP_Validate_QFPPin1Side();
}

// ---- Apply, Edit, Create ------------------------------------------------------------------

void ManualProgramming::apply()
{
    // The joystick and timers are stopped before the check, so no point is taken while the panel
    // is judged.
    MP_Joystick_Disable();
    MP_Timers_Disable();
    MP_Read_DeviceFields();
    const DeviceFieldTexts texts { text("txtComponent"), text("txtPackageDescription"),
        text("txtPinCount"), text("txtQFPPin1Side"), text("txtQFPAdjSide") };
    const std::int32_t mask = deviceErrorMask(work_.Settings, texts, board_.PadTable);
    // On a fault, the step goes to 0. MP_Update_Step then calls captureReady, which re-enables the
    // joystick and timers, but savePoint refuses any point at step 0.
    if (mask != 0) {
        showMessage(deviceErrorMessage(mask));
        for (std::string_view label : faultyFieldLabels(mask))
            ctl(label).foreground = Paint::Red;
        work_.CaptureStep = 0;
        MP_Update_Step();
        return;
    }
    // Success locks the settings, clears the red labels and old points, lists the procedure, and
    // starts capture at step 1.
    work_.PanelMode = 2;
    MP_Apply_PanelMode();
    MP_Reset_FieldLabels();
    MP_Reset_Points();
    MP_Show_Procedure();
    work_.CaptureStep = 1;
    MP_Update_Step();
    host_.focus("cmdJoystickSave", false);
}

// Captured points are dropped and CaptureStep returns to 0, so apply() must run again before
// capture.
void ManualProgramming::edit()
{
    MP_Reset_Points();
    work_.PanelMode = 1;
    MP_Apply_PanelMode();
}

// Builds the device from the captured points, passing the board's current pad count. A refusal
// changes nothing. Success adds the build, resets the panel to mode 1 and marks the board as
// changed.
void ManualProgramming::create()
{
    const std::string type = work_.Settings.DeviceType;
    const DeviceBuildResult result = type == "Copy"
        ? MP_Build_Copy(work_, board_.PadTable.count())
        : MP_Build_Device(work_, panelTexts(), board_.PadTable.count());
    if (!result.refusal.empty()) {
        // Nothing was added; the points stay so that the operator can take them again.
        showMessage(result.refusal + "\r\rThe device was not created.", MsgButtons::OK,
            MsgIcon::Exclamation);
        return;
    }
    MP_Add_Build(board_, result.build, TP_TestingDefaults(), board_.TPA.TPASurface);
    ctl("cmdCreateAndCopyComponent").enabled = false;
    MP_Reset_Points();
    ctl("txtComponent").text = std::string(kNewComponentName);
    work_.PanelMode = 1;
    MP_Apply_PanelMode();
    redrawPreview();
    MP_Clear_Procedure();
    // The name field is focused only when it is enabled, which it is not for barcode and Custom
    // devices.
    if (control("txtComponent").enabled)
        host_.focus("txtComponent", true);
    MP_Update_Step();
    board_.TestPointsChanged = -1;
    host_.boardChanged();
    // Alignment now exists on the board, so the panel moves on to SP.
    if (type == "Align")
        setListIndexToSp();
}

// ---- instructions and steps ---------------------------------------------------------------

std::string ManualProgramming::procedurePin(std::int32_t index) const
{
    // An index outside the pad table gives an empty name. NULs in the stored pin text become
    // spaces, so the line reads cleanly.
    const auto& pads = work_.DevicePads;
    if (index < 0 || index > pads.upperBound())
        return {};
    std::string pin = pads[static_cast<std::size_t>(index)].Pin.str();
    std::replace(pin.begin(), pin.end(), '\0', ' ');
    return pin;
}

void ManualProgramming::MP_Clear_Procedure()
{
    for (int i = 0; i < kProcedureLines; ++i)
        ctl(procedureName(i)).text.clear();
}

// Builds the numbered instructions for the type and names the pad each step captures. For a corner
// QFP with 8 and 8, the pins are 0, 7, 8, 15, 16, 23, 24 and 31: both ends of each side.
void ManualProgramming::MP_Show_Procedure()
{
    MP_Clear_Procedure();
    std::vector<std::string> lines;
    const DeviceSettings& s = work_.Settings;
    const std::string& type = s.DeviceType;
    const std::int32_t n = s.PinCount;
    const std::int32_t A = s.QFPPin1SideCount;
    const std::int32_t B = s.QFPAdjSideCount;
    const std::int32_t h = A / 2;
    const std::string save = "Select and Save Pin ";
    const auto rounded = [](double v) { return static_cast<std::int32_t>(roundHalfEven(v)); };
    if (type == "Align") {
        lines = { "1.  Select and Save 1st Alignment Point.",
            "2.  Select and Save 2nd Alignment Point.", "3.  Select and Save 3rd Alignment Point.",
            "4.  Press Create Button" };
    } else if (type == "SP") {
        lines = { "1.  Select and Save Pin.", "2.  Press Create Button" };
    } else if (type == "SIL") {
        lines = { "1.  " + save + procedurePin(0),
            "2.  " + save + procedurePin(work_.DevicePads.upperBound() - 1),
            "3.  Press Create Button" };
    } else if (type == "SOIC" || type == "DIL") {
        // For n = 16 the middle pins are indices 7 and 8, the last of the first row and the first
        // of the second.
        lines
            = { "1.  " + save + procedurePin(0), "2.  " + save + procedurePin(rounded(n / 2.0 - 1)),
                  "3.  " + save + procedurePin(rounded(n / 2.0)), "4.  Press Create Button" };
    } else if (type == "QFP" && s.QFPPin1Position == 2) {
        const std::array<std::int32_t, 8> at { 0, A - 1, A, A + B - 1, A + B, 2 * A + B - 1,
            2 * A + B, 2 * A + 2 * B - 1 };
        for (std::size_t i = 0; i < at.size(); ++i)
            lines.push_back(std::to_string(i + 1) + ".  " + save + procedurePin(at[i]));
        lines.emplace_back("9.  Press Create Button");
    } else if (type == "QFP") {
        const std::array<std::int32_t, 9> at { 0, h, h + 1, h + B, h + B + 1, h + A + B,
            h + A + B + 1, h + A + 2 * B, h + A + 2 * B + 1 };
        for (std::size_t i = 0; i < at.size(); ++i)
            lines.push_back(" " + std::to_string(i + 1) + ".  " + save + procedurePin(at[i]));
        lines.push_back("10.  " + save + procedurePin(2 * h + A + 2 * B));
        lines.emplace_back("11. Press Create Button");
    } else if (type == "Custom") {
        lines = { "1.  Select and Save Pin.",
            "2.  Select Next Pin and Press Save or Press Create Button" };
    } else if (type == "Copy") {
        lines = { "1.  Select and Save Pin 1 of device to be copied", "2.  Press Copy Button" };
    }
    // Lines beyond kProcedureLines are dropped.
    for (std::size_t i = 0; i < lines.size() && i < kProcedureLines; ++i)
        ctl(procedureName(static_cast<int>(i))).text = lines[i];
}

// Every line is reset first. A line index out of range leaves no line highlighted.
void ManualProgramming::MP_Highlight_Step(int line)
{
    for (int i = 0; i < kProcedureLines; ++i) {
        ControlState& c = ctl(procedureName(i));
        c.bold = false;
        c.foreground = Paint::ButtonText;
    }
    if (line >= 0 && line < kProcedureLines) {
        ControlState& c = ctl(procedureName(line));
        c.bold = true;
        c.foreground = Paint::Red;
    }
}

// The step at which Create is offered, which is one more than the number of points: Align takes 3
// points and returns 4, corner QFP takes 8 and returns 9, middle QFP takes 10 and returns 11.
// Custom's 0 means open-ended.
int ManualProgramming::completionStep() const
{
    const std::string& type = work_.Settings.DeviceType;
    if (type == "Align" || type == "SOIC" || type == "DIL")
        return 4;
    if (type == "SP" || type == "Copy")
        return 2;
    if (type == "SIL")
        return 3;
    if (type == "QFP")
        return control("optQFPCorner").checked ? 9 : 11;
    if (type == "Custom")
        return 0;
    // A type without a step handler never completes.
    return -1;
}

// Step 0 only re-arms capture. From step 1 on, the line for the step is highlighted and copied
// into the instruction. Below the completion step capture is re-armed, at it Create is offered,
// and above it nothing more happens.
void ManualProgramming::MP_Update_Step()
{
    const int completion = completionStep();
    if (completion < 0)
        return;
    redrawPreview();
    const int k = work_.CaptureStep;
    if (k == 0) {
        captureReady();
        return;
    }
    if (k < 0)
        return;
    MP_Highlight_Step(k - 1);
    // A step beyond the listed lines leaves the instruction empty.
    ctl("lblOperatorInstruction").text
        = k - 1 < kProcedureLines ? text(procedureName(k - 1)) : std::string();
    // Custom offers Create from step 2 on and keeps accepting further pins.
    if (completion == 0) {
        // Custom: complete from the second step on, and ready for the next pin.
        if (k >= 2)
            captureComplete();
        captureReady();
    } else if (k < completion) {
        captureReady();
    } else if (k == completion) {
        captureComplete();
    }
}

// The prober's Z axis is parked before the joystick and timers come back.
void ManualProgramming::captureReady()
{
    proberPort().PRB_ParkZ();
    MP_Joystick_Enable();
    MP_Timers_Enable();
}

// Save is disabled so no extra point is taken, and Create is enabled and bolded.
void ManualProgramming::captureComplete()
{
    ctl("cmdJoystickSave").enabled = false;
    ControlState& create = ctl("cmdCreateAndCopyComponent");
    create.enabled = true;
    create.bold = true;
}

// ---- capture ------------------------------------------------------------------------------

void ManualProgramming::savePoint()
{
    if (work_.CaptureStep <= 0) {
        showMessage("Cannot program device before applying device settings.");
        return;
    }
    capturePoint();
}

// Reads the prober position and converts it to mils. Steps 1 to 10 store a point. At step 11 no
// point is kept and the step drops to 0, which leaves capture re-armed but refuses further saves.
void ManualProgramming::capturePoint()
{
    MP_Joystick_Disable();
    MP_Timers_Disable();
    ProberPosition position {};
    proberPort().PRB_GetPosition(position);
    work_.LastCaptureX = PRB_MmToMils(position.X);
    work_.LastCaptureY = PRB_MmToMils(position.Y);
    const int k = work_.CaptureStep;
    auto& points = work_.CapturedPoints;
    if (k >= 1 && k <= 10) {
        // The spare element takes the point; it is kept only when it differs from the last one.
        points.resizeUpperBound(k - 1);
        CapturedPoint& spare = points.spare();
        spare.X = work_.LastCaptureX;
        spare.Y = work_.LastCaptureY;
        if (k > 1) {
            const CapturedPoint& previous = points[static_cast<std::size_t>(k - 2)];
            // Only an exact match in mils counts as a repeat. The step does not advance, and
            // MP_Update_Step re-arms the joystick for another try.
            if (spare.X == previous.X && spare.Y == previous.Y) {
                showMessage("Coordinates of current pin matches previous pin. Try again",
                    MsgButtons::OK, MsgIcon::Exclamation);
                MP_Update_Step();
                return;
            }
        }
        // The step advances before grow() keeps the filled spare, and MP_Update_Step then acts on
        // the new step.
        work_.CaptureStep = static_cast<std::int16_t>(k + 1);
        points.grow();
        MP_Update_Step();
    } else if (k == 11) {
        work_.CaptureStep = 0;
        MP_Update_Step();
    }
}

void ManualProgramming::removeLastPoint()
{
    if (work_.CaptureStep < 2)
        return;
    MP_Joystick_Disable();
    MP_Timers_Disable();
    work_.CaptureStep = static_cast<std::int16_t>(work_.CaptureStep - 1);
    work_.CapturedPoints.resizeUpperBound(work_.CaptureStep - 1);
    MP_Highlight_Step(work_.CaptureStep - 1);
    ctl("cmdCreateAndCopyComponent").enabled = false;
    ctl("cmdJoystickSave").enabled = true;
    redrawPreview();
    MP_Update_Step();
}

// ---- joystick, timers, read-out and jog ---------------------------------------------------

void ManualProgramming::MP_Joystick_Enable()
{
    // Each joystick and timer switch is logged to debug_. Here both the global gJoystickMode and
    // the prober are set.
    debug_.emplace_back("-> Joystick Enabled");
    gJoystickMode = 1;
    proberPort().PRB_SetJoystickMode(1);
}

void ManualProgramming::MP_Joystick_Disable()
{
    debug_.emplace_back("-> Joystick Disabled");
    gJoystickMode = 0;
    proberPort().PRB_SetJoystickMode(0);
}

// timersOn_ mirrors the host's timers, which are switched along with it.
void ManualProgramming::MP_Timers_Enable()
{
    debug_.emplace_back("-> Timers Enabled");
    timersOn_ = true;
    host_.setTimers(true);
}

void ManualProgramming::MP_Timers_Disable()
{
    debug_.emplace_back("-> Timers Disabled");
    timersOn_ = false;
    host_.setTimers(false);
}

// A failed service call closes the window. Otherwise the back button removes a point and the save
// button goes through savePoint's step check.
void ManualProgramming::joystickTick()
{
    ProberJoystickStatus status {};
    if (!proberPort().PRB_ServiceJoystick(status)) {
        // The wrapper has shown why; the window closes (asking first when points are stored).
        host_.closeWindow();
        return;
    }
    switch (joystickAction(status.Buttons)) {
    case JoystickAction::Back:
        removeLastPoint();
        break;
    case JoystickAction::Save:
        savePoint();
        break;
    case JoystickAction::None:
        break;
    }
}

// Exactly one unit option ends up checked.
void ManualProgramming::setUnit(JogUnit unit)
{
    unit_ = unit;
    ctl("optMachine").checked = unit == JogUnit::Machine;
    ctl("optMils").checked = unit == JogUnit::Mils;
    ctl("optInches").checked = unit == JogUnit::Inches;
    ctl("optMillimetres").checked = unit == JogUnit::Millimetres;
}

void ManualProgramming::statusTick(const JogKeys& keys)
{
    ProberPosition position {};
    proberPort().PRB_GetPosition(position);
    // Millimetres are shown as the library gives them, like the machine read-out.
    readout_ = jogReadout(
        unit_ == JogUnit::Millimetres ? JogUnit::Machine : unit_, position.X, position.Y);
    if (unit_ == JogUnit::Millimetres)
        readout_.unit = "mm";
    // Both axes and both unit labels are rewritten on every tick.
    ctl("txtOriginX").text = readout_.x;
    ctl("txtOriginY").text = readout_.y;
    ctl("lblOriginXUnits").text = readout_.unit;
    ctl("lblOriginYUnits").text = readout_.unit;
    // Only the first held arrow moves.
    const std::vector<int> codes = jogKeyCodes(keys);
    if (!codes.empty())
        MP_Jog_Keyboard(codes.front());
}

// Moves one step for the key. The two callbacks turn the joystick and timers off and back on, and
// jogOneMil decides when each runs.
void ManualProgramming::MP_Jog_Keyboard(int keyCode)
{
    jogOneMil(
        keyCode,
        [this] {
            MP_Joystick_Disable();
            MP_Timers_Disable();
        },
        [this] {
            MP_Joystick_Enable();
            MP_Timers_Enable();
        });
}

// ---- transforms, barcode ------------------------------------------------------------------

void ManualProgramming::rotate90()
{
    // A step of -90 is handed to MP_Rotate_DevicePads, and the preview is erased before the pads
    // move.
    work_.DeviceRotationStep = -90;
    erasePreview();
    MP_Rotate_DevicePads(work_);
    redrawPreview();
}

void ManualProgramming::flipX()
{
    // The preview is redrawn only when the flip reports that it was done.
    if (MP_FlipX(work_, panelTexts()))
        redrawPreview();
}

void ManualProgramming::flipY()
{
    if (MP_FlipY(work_, panelTexts()))
        redrawPreview();
}

// The label is reset and events are pumped so that "Not Found" shows before the read blocks. The
// LED ring calls bracket the read.
void ManualProgramming::readBarcode()
{
    ControlState& label = ctl("lblBarcodeResult");
    label.text = "Not Found";
    label.background = Paint::Red;
    host_.pumpEvents();
    ProberPort& prober = proberPort();
    prober.PRB_SwitchLedRingOnOff(3, 0);
    std::string answer;
    const bool read = prober.PRB_ReadBarcode(answer);
    // The reader answers "ERROR" when it finds no code; an empty answer found nothing either.
    const bool found = read && !answer.empty() && !equalsIgnoringCase(answer, "ERROR");
    label.text = found ? "Found" : "Not Found";
    label.background = found ? Paint::Green : Paint::Red;
    prober.PRB_SwitchLedRingOnOff(3, 1);
}

// ---- closing ------------------------------------------------------------------------------

bool ManualProgramming::queryUnload()
{
    // With no captured points the window closes without asking. Otherwise the operator must answer
    // Yes.
    if (work_.CapturedPoints.count() < 1)
        return true;
    const MsgResult answer = showMessage(
        "You were in the middle of programming a device\rClosing this window will erase data "
        "for current device, Continue?",
        MsgButtons::YesNo, MsgIcon::Exclamation);
    return answer == MsgResult::Yes;
}

void ManualProgramming::unload()
{
    // Stops the joystick and timers and discards the captured points as the window closes.
    MP_Joystick_Disable();
    MP_Timers_Disable();
    MP_Reset_Points();
}

} // namespace ktv
