// Input of the board picture as plain procedures: the key table (virtual-key codes, one command
// per key), the selection-window state kept in the board view's record, the wheel zoom and the
// relative origin. The window only translates Qt events into these calls.
#pragma once

#include <QString>
#include <Qt>
#include <cstdint>
#include <string_view>
#include <vector>

#include "viewcore/view_context.h"
#include "viewcore/view_navigation.h"

namespace ktv
{

// ----------------------------------------------------------------------------------- keys

// Shift state of a key press: Shift 1, Ctrl 2, Alt 4.
enum ShiftState : int { kShiftKey = 1, kCtrlKey = 2, kAltKey = 4 };

enum class KeyCondition {
    Always,
    NoModifier, // shift state 0
    CtrlAlone, // shift state 2
    TestPointMode,
    KeepOutMode,
    MoveAllWaiting, // a move of all data waits for its destination mark
    SeriesOfPinsWaiting, // a series of pins waits for a pad
};

struct KeyBinding {
    int keyCode;
    KeyCondition condition;
    std::string_view runs; // command key
    bool planned = false; // its command is not built yet: the key does nothing
};

// The rows in the order they are tested.
const std::vector<KeyBinding>& boardViewKeyTable();

struct KeyContext {
    std::int16_t boardViewMode = 0;
    std::int16_t moveAllState = 0;
    std::int16_t seriesOfPinsState = 0;
};

// The commands a key press runs, in order (the key M may run two); none for a key not in the
// table or whose condition does not hold.
std::vector<std::string_view> keyCommands(int keyCode, int shift, const KeyContext& context);

// The virtual-key code of a Qt key (letters and digits as their characters, keypad digits 96 ..
// 105, keypad + and - 107 and 109, the =/+ and -/_ keys 187 and 189); 0 for keys the board view
// does not know. The shifted symbols of the digit, = and - keys give the key's own code.
int virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);
int shiftState(Qt::KeyboardModifiers modifiers);

// --------------------------------------------------------------------------------- mouse

// Mouse buttons: left 1, right 2, middle 4 (also as a held-buttons mask).
enum MouseButtonCode : int { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };
int mouseButtonCode(Qt::MouseButton button);
int mouseButtonsCode(Qt::MouseButtons buttons);

// Press at board point (x, y): a left press removes an active selection window and starts the
// band there; every press puts the cursor at the point.
void selectionMouseDown(ViewContext& view, int button, double x, double y, StatusPanels& statusBar);
// Drag with exactly the left button held after a left press: moves the band's second corner.
void selectionMouseMove(ViewContext& view, int buttons, double x, double y);
// Release of the left button: a band of width and height other than zero after a drag becomes
// the selection window and the cursor goes to its centre. True when a window was made.
bool selectionMouseUp(ViewContext& view, int button, StatusPanels& statusBar);
// Text of status panel 4 for the record's selection state.
QString selectionNotice(const ViewContext& view);
inline constexpr int kSelectionNoticePanel = 4;

// Removes an active selection window from the picture and marks it inactive (new board).
void clearSelectionWindow(ViewContext& view);

// Key Z: the relative origin becomes the cursor rounded to whole thou; the read-out is shown again.
void SetRelativeOrigin(ViewContext& view, StatusPanels& statusBar);

// --------------------------------------------------------------------------------- wheel

enum class WheelZoom { None, In, Out };
// Zoom of one wheel turn over the picture: only with no button, Shift or Ctrl held.
WheelZoom wheelZoom(int keyState, int rotation);

} // namespace ktv
