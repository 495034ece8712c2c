/*
 * Turns Qt key, modifier and button values into numeric codes, looks key codes up in a fixed table
 * of code, condition and command rows, and drives the selection window through press, drag and
 * release. The band's state lives in the view record: ButtonDown marks a left press, Dragging a
 * drag, and SelectionActive a finished window, each -1 when set and 0 when clear. Drawing
 * GE_DrawZoomBox or GE_DrawZoomBoxFilled again over an unchanged shape erases what the previous
 * call drew. So every draw is paired with an erase, and the handlers rely on being called in
 * press, move, release order.
 */
#include "boardview/board_view_input.h"

#include "database/process_state.h"
#include "platform/compat/numbers.h"
#include "viewcore/drawing_engine.h"

namespace ktv
{

namespace
{

    using C = KeyCondition;

    constexpr int kKeypad0 = 96;
    constexpr int kKeypadPlus = 107;
    constexpr int kKeypadMinus = 109;
    constexpr int kPlusKey = 187;
    constexpr int kMinusKey = 189;

    // Modes 3 and 2 are the test-point and keep-out modes. A waiting state is any positive value,
    // such as moveAllState 2. Values outside the enum fall through the switch to false.
    bool holds(KeyCondition condition, int shift, const KeyContext& c)
    {
        switch (condition) {
        case C::Always:
            return true;
        case C::NoModifier:
            return shift == 0;
        case C::CtrlAlone:
            return shift == kCtrlKey;
        case C::TestPointMode:
            return c.boardViewMode == 3;
        case C::KeepOutMode:
            return c.boardViewMode == 2;
        case C::MoveAllWaiting:
            return c.moveAllState > 0;
        case C::SeriesOfPinsWaiting:
            return c.seriesOfPinsState > 0;
        }
        return false;
    }

    bool hasPicture(const ViewContext& view)
    {
        return view.Picture != nullptr;
    }

    // The rubber band is on the picture from the first move of a drag until a release makes a
    // window of it or the next press.
    bool bandShown(const ViewContext& view)
    {
        // Both flags stay -1 after a drag whose release made no window, so that band is still on
        // the picture.
        return hasPicture(view) && view.ButtonDown == -1 && view.Dragging == -1;
    }

} // namespace

const std::vector<KeyBinding>& boardViewKeyTable()
{
    // Every matching row runs, in table order. A key may appear twice, either with conditions that
    // can hold together (M) or with ones that exclude each other (the arrows, A, D and R).
    static const std::vector<KeyBinding> table = {
        { 27, C::Always, "BV_ESC_Cancel" },
        { 32, C::Always, "BV_Mirror_All" },
        { 36, C::Always, "BV_Display_Extents" },
        { 37, C::NoModifier, "BV_Pan_Left" },
        { 37, C::CtrlAlone, "BV_Prober_MoveLeft" },
        { 38, C::NoModifier, "BV_Pan_Up" },
        { 38, C::CtrlAlone, "BV_Prober_MoveUp" },
        { 39, C::NoModifier, "BV_Pan_Right" },
        { 39, C::CtrlAlone, "BV_Prober_MoveRight" },
        { 40, C::NoModifier, "BV_Pan_Down" },
        { 40, C::CtrlAlone, "BV_Prober_MoveDown" },
        { 48, C::Always, "BV_Highlight_Clear" },
        { 96, C::Always, "BV_Highlight_Clear" },
        { 49, C::Always, "BV_Highlight_FirstNet" },
        { 97, C::Always, "BV_Highlight_FirstNet" },
        { 50, C::Always, "BV_Highlight_SecondNet" },
        { 98, C::Always, "BV_Highlight_SecondNet" },
        { 'A', C::TestPointMode, "BV_Add_TestPoint" },
        { 'A', C::KeepOutMode, "BV_Add_KeepOut" },
        { 'C', C::KeepOutMode, "BV_AddComponent_KeepOut" },
        { 'D', C::TestPointMode, "BV_Delete_TestPoint" },
        { 'D', C::KeepOutMode, "BV_Delete_KeepOut" },
        { 'F', C::Always, "BV_FaultEntry" },
        { 'I', C::TestPointMode, "BV_InJog_TestPoint" },
        { 'J', C::TestPointMode, "BV_Jog_TestPoint" },
        { 'L', C::Always, "BV_Load_ComponentPins" },
        { 'M', C::MoveAllWaiting, "BV_Move_All" },
        { 'M', C::SeriesOfPinsWaiting, "BV_Add_SeriesofPins" },
        { 'N', C::Always, "BV_Create_Component" },
        { 'O', C::TestPointMode, "BV_Offset_TestPoint" },
        { 'P', C::Always, "BV_Query_Pad" },
        { 'R', C::TestPointMode, "BV_RemoveComponent_TestPoint" },
        { 'R', C::KeepOutMode, "BV_RemoveComponent_KeepOut" },
        { 'S', C::Always, "BV_Add_SeriesofPins" },
        { 'T', C::Always, "BV_Query_TestPoint" },
        { 'U', C::TestPointMode, "BV_UnJog_TestPoint" },
        { 'X', C::Always, "BV_HighlightAllLayers_Toggle" },
        { 'Z', C::Always, "SetRelativeOrigin" },
        { kKeypadPlus, C::Always, "BV_Zoom_In" },
        { kPlusKey, C::Always, "BV_Zoom_In" },
        { kKeypadMinus, C::Always, "BV_Zoom_Out" },
        { kMinusKey, C::Always, "BV_Zoom_Out" },
    };
    return table;
}

std::vector<std::string_view> keyCommands(int keyCode, int shift, const KeyContext& context)
{
    std::vector<std::string_view> runs;
    // For example, M with moveAllState 2 and seriesOfPinsState 1 gives BV_Move_All and then
    // BV_Add_SeriesofPins. Left with Ctrl+Shift (shift 3) gives nothing, since neither NoModifier
    // nor CtrlAlone holds.
    for (const KeyBinding& row : boardViewKeyTable())
        if (row.keyCode == keyCode && holds(row.condition, shift, context))
            runs.push_back(row.runs);
    return runs;
}

int virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Qt's letter codes equal the capital-letter codes whatever Shift does, so both a and A give
    // 65.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey; // the codes of the capital letters
    // Keypad 5 gives 96 + 5 = 101, while the top-row 5 gives its character code 53.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? kKeypad0 + (qtKey - Qt::Key_0) : qtKey;
    switch (qtKey) {
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    // With Shift on a US layout, 0, 1 and 2 arrive as these symbols; they are mapped back to the
    // digit codes the table binds.
    case Qt::Key_ParenRight:
        return '0';
    case Qt::Key_Exclam:
        return '1';
    case Qt::Key_At:
        return '2';
    case Qt::Key_Plus:
        return keypad ? kKeypadPlus : kPlusKey;
    case Qt::Key_Equal:
        return kPlusKey;
    case Qt::Key_Minus:
        return keypad ? kKeypadMinus : kMinusKey;
    case Qt::Key_Underscore:
        return kMinusKey;
    // No table row has code 0, so an unknown key runs nothing.
    default:
        return 0;
    }
}

int shiftState(Qt::KeyboardModifiers modifiers)
{
    int shift = 0;
    if (modifiers.testFlag(Qt::ShiftModifier))
        shift |= kShiftKey;
    if (modifiers.testFlag(Qt::ControlModifier))
        shift |= kCtrlKey;
    if (modifiers.testFlag(Qt::AltModifier))
        shift |= kAltKey;
    return shift;
}

int mouseButtonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return kLeftButton;
    case Qt::RightButton:
        return kRightButton;
    case Qt::MiddleButton:
        return kMiddleButton;
    default:
        return 0;
    }
}

int mouseButtonsCode(Qt::MouseButtons buttons)
{
    int code = 0;
    for (Qt::MouseButton b : { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton })
        if (buttons.testFlag(b))
            code |= mouseButtonCode(b);
    return code;
}

void selectionMouseDown(ViewContext& view, int button, double x, double y, StatusPanels& statusBar)
{
    if (button == kLeftButton) {
        // Erases the previous selection's filled window before the flag is cleared.
        if (view.SelectionActive == -1) {
            if (hasPicture(view))
                GE_DrawZoomBoxFilled(view);
            view.SelectionActive = 0;
        }
        // A band left by a release that made no window is erased before the new one starts.
        if (bandShown(view)) {
            GE_DrawZoomBox(view);
            view.Dragging = 0;
        }
        // Both corners start at the press point, so a release with no movement has zero width.
        view.ButtonDown = -1;
        view.BandX1 = view.BandX2 = x;
        view.BandY1 = view.BandY2 = y;
    }
    GE_SetCursor(view, x, y, statusBar);
}

void selectionMouseMove(ViewContext& view, int buttons, double x, double y)
{
    // Exactly the left button must be held: left plus right (mask 3) is ignored, and so is a drag
    // without a left press first.
    if (buttons != kLeftButton || view.ButtonDown != -1)
        return;
    // Erases the band at its old corner, moves the corner, then draws the band again at the new
    // corner.
    if (bandShown(view))
        GE_DrawZoomBox(view);
    view.Dragging = -1;
    view.BandX2 = x;
    view.BandY2 = y;
    if (hasPicture(view))
        GE_DrawZoomBox(view);
}

bool selectionMouseUp(ViewContext& view, int button, StatusPanels& statusBar)
{
    // Zero width or height, or no drag since the press, changes nothing. Such a band stays drawn
    // until the next press erases it.
    if (button != kLeftButton || view.BandX1 == view.BandX2 || view.BandY1 == view.BandY2
        || view.Dragging != -1)
        return false;
    view.SelectionActive = -1;
    view.Dragging = 0;
    view.ButtonDown = 0;
    if (hasPicture(view)) {
        // Erases the outline band, then draws the filled window on the same corners.
        GE_DrawZoomBox(view);
        GE_DrawZoomBoxFilled(view);
    }
    GE_NormaliseZoomBox(view);
    // The filled window stays where it was drawn: ordering the corners gives the same rectangle.
    GE_SetCursor(view, view.BandX1 + (view.BandX2 - view.BandX1) / 2,
        view.BandY1 + (view.BandY2 - view.BandY1) / 2, statusBar);
    return true;
}

QString selectionNotice(const ViewContext& view)
{
    return view.SelectionActive == -1 ? QStringLiteral("Selection window active.") : QString();
}

void clearSelectionWindow(ViewContext& view)
{
    // Erases only what is actually drawn; the band corners are kept.
    if (bandShown(view))
        GE_DrawZoomBox(view);
    if (hasPicture(view) && view.SelectionActive == -1)
        GE_DrawZoomBoxFilled(view);
    view.SelectionActive = 0;
    view.ButtonDown = 0;
    view.Dragging = 0;
}

void SetRelativeOrigin(ViewContext& view, StatusPanels& statusBar)
{
    // The origin is set before GE_SetCursor runs, so the read-out it writes comes after the
    // change.
    gRelativeOriginX = toInt32(view.CursorX);
    gRelativeOriginY = toInt32(view.CursorY);
    GE_SetCursor(view, view.CursorX, view.CursorY, statusBar);
}

WheelZoom wheelZoom(int keyState, int rotation)
{
    // Any held button or modifier stops the zoom. Rotation +120 gives In, and both -120 and 0 give
    // Out.
    if (keyState != 0)
        return WheelZoom::None;
    return rotation > 0 ? WheelZoom::In : WheelZoom::Out;
}

} // namespace ktv
