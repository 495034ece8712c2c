/*
 * Routes wheel turns inside a hooked window to that window's operation through an application-wide
 * event filter, which sits in a QObject child of the window and is found again by its object name.
 * Hooking replaces any earlier filter. Destroying the window destroys its child, and the child's
 * destructor removes the filter. The scrolling helpers compute one page in flex-grid row numbers
 * and scroll the table so that the new top row is at the top.
 */
#include "viewcore/mouse_wheel_hook.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QWheelEvent>
#include <QWidget>

namespace ktv
{

namespace
{

    const char* const kHookName = "MouseWheelHook";

    // Watches the application's wheel events for one window. A wheel event travels from the
    // control under the pointer up through its parents; the window's operation runs once, at the
    // control that receives it first.
    class WheelHook : public QObject
    {
    public:
        WheelHook(QWidget* window, MouseWheelOperation operation)
            : QObject(window)
            , window_(window)
            , operation_(std::move(operation))
        {
            setObjectName(QLatin1String(kHookName));
            qApp->installEventFilter(this);
        }
        ~WheelHook() override
        {
            if (qApp)
                qApp->removeEventFilter(this);
        }

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Qt offers the event to the filter once for each widget it reaches as it propagates
            // to parents, and returning false always lets the event continue.
            if (event->type() != QEvent::Wheel || !watched->isWidgetType())
                return false;
            auto* target = static_cast<QWidget*>(watched);
            if (target != window_ && !window_->isAncestorOf(target))
                return false;
            const auto* wheel = static_cast<QWheelEvent*>(event);
            const QPoint global = wheel->globalPosition().toPoint();
            // A parent that has a child under the pointer is only receiving the event passed up
            // from that child, so the operation runs just at the deepest widget.
            if (target->childAt(target->mapFromGlobal(global)))
                return false; // passed on from the control that had it first
            if (IsPointInWindow(window_, global.x(), global.y()))
                operation_(wheelKeyState(wheel->buttons(), wheel->modifiers()),
                    wheel->angleDelta().y(), global.x(), global.y());
            return false;
        }

    private:
        QWidget* window_;
        MouseWheelOperation operation_;
    };

    WheelHook* hookOf(const QWidget* window)
    {
        // Only direct children are searched, which matches where the constructor puts the hook.
        return window
            ? window->findChild<WheelHook*>(QLatin1String(kHookName), Qt::FindDirectChildrenOnly)
            : nullptr;
    }

} // namespace

int wheelKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    int state = 0;
    if (buttons.testFlag(Qt::LeftButton))
        state |= kWheelLeftButton;
    if (buttons.testFlag(Qt::RightButton))
        state |= kWheelRightButton;
    if (buttons.testFlag(Qt::MiddleButton))
        state |= kWheelMiddleButton;
    if (modifiers.testFlag(Qt::ShiftModifier))
        state |= kWheelShift;
    if (modifiers.testFlag(Qt::ControlModifier))
        state |= kWheelCtrl;
    return state;
}

void HookMouseWheel(QWidget* window, MouseWheelOperation mouseWheel)
{
    if (!window)
        return;
    // Deleting the old hook first keeps the window at one filter, so each wheel turn calls the
    // operation only once.
    delete hookOf(window);
    new WheelHook(window, std::move(mouseWheel));
}

void UnhookMouseWheel(QWidget* window)
{
    delete hookOf(window);
}

bool isMouseWheelHooked(const QWidget* window)
{
    return hookOf(window) != nullptr;
}

bool IsPointInWindow(const QWidget* window, int x, int y)
{
    if (!window)
        return false;
    const QPoint topLeft = window->mapToGlobal(QPoint(0, 0));
    const int right = topLeft.x() + window->width();
    const int bottom = topLeft.y() + window->height();
    // right and bottom are one pixel past the widget, so a point on that outer line also counts as
    // inside.
    return topLeft.x() <= x && x <= right && topLeft.y() <= y && y <= bottom;
}

std::optional<int> wheelPageTop(
    int rows, int topRow, int page, int rotation, const std::function<bool(int)>& rowVisible)
{
    // With rows 50, top 10 and page 12 when all rows are visible, turning up gives max(1, -2) = 1
    // and turning down gives min(49, 22) = 22.
    if (page > rows)
        return std::nullopt;
    while (page > 0 && !rowVisible(topRow + page))
        --page;
    if (rotation > 0)
        return std::max(1, topRow - page);
    return std::min(rows - 1, topRow + page);
}

void ScrollGridByWheel(QTableView* grid, int /*keyState*/, int rotation, int /*x*/, int /*y*/)
{
    if (!grid || !grid->model())
        return;
    const int dataRows = grid->model()->rowCount();
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    if (dataRows == 0 || rowHeight <= 0)
        return;
    const int rows = dataRows + 1; // with the header row
    // rowAt returns -1 when no row is at the top of the viewport, which maps to grid row 1.
    const int top = std::max(0, grid->rowAt(0)) + 1;
    const int viewport = grid->viewport()->height();
    const auto visible = [&](int row) {
        if (row < 1 || row > dataRows)
            return false;
        const int y = grid->rowViewportPosition(row - 1);
        // A row counts as visible only when it is wholly inside the viewport, so a partly shown
        // last row shortens the page.
        return y >= 0 && y + grid->rowHeight(row - 1) <= viewport;
    };
    const auto newTop = wheelPageTop(rows, top, grid->height() / rowHeight, rotation, visible);
    if (newTop)
        grid->scrollTo(grid->model()->index(*newTop - 1, 0), QAbstractItemView::PositionAtTop);
}

} // namespace ktv
