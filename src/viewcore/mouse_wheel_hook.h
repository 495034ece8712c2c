// Mouse-wheel routing of the program's windows. A window that wants the wheel is hooked once; every
// wheel turn inside it (on the window or any of its controls) then calls the window's MouseWheel
// operation with the key state, the rotation and the pointer's screen position, and the wheel
// event goes on to the control as before. Built on Qt wheel events: nothing replaces a window's
// own event handling.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

class QTableView;
class QWheelEvent;
class QWidget;

namespace ktv
{

// Key state of a wheel turn: left button 1, right button 2, Shift 4, Ctrl 8, middle button 16.
enum WheelKeyState : int {
    kWheelLeftButton = 1,
    kWheelRightButton = 2,
    kWheelShift = 4,
    kWheelCtrl = 8,
    kWheelMiddleButton = 16,
};
int wheelKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// The window's MouseWheel operation: key state, rotation (120 per notch, positive away from the
// operator), pointer x and y on the screen.
using MouseWheelOperation = std::function<void(int keyState, int rotation, int x, int y)>;

// Installs the routing for `window`; a window is hooked at most once (a second hook replaces the
// first). The hook ends with the window.
void HookMouseWheel(QWidget* window, MouseWheelOperation mouseWheel);
void UnhookMouseWheel(QWidget* window);
bool isMouseWheelHooked(const QWidget* window);

// Whether the screen point lies in the widget's screen rectangle, all four edges included.
bool IsPointInWindow(const QWidget* window, int x, int y);

// The new top row of a grid scrolled by one page: `page` rows as the grid's height holds them,
// reduced while row top + page is not visible; up (rotation > 0) to at least 1, down to at most
// rows - 1. Nothing when every row fits.
std::optional<int> wheelPageTop(
    int rows, int topRow, int page, int rotation, const std::function<bool(int)>& rowVisible);
// Scrolls a grid by one page in the direction of the rotation. Grid rows count as the flex grid
// counts them: row 0 is the header, data row r is the model row r - 1.
void ScrollGridByWheel(QTableView* grid, int keyState, int rotation, int x, int y);

} // namespace ktv
