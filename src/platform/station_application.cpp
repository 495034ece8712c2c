#include "platform/station_application.h"

#include <QVariant>
#include <QWidget>

namespace ktv
{
namespace
{

    // The serial of the operation that showed the window (command_guard.h): the window is that
    // operation's own while it is the innermost one running.
    constexpr const char* kShownByRun = "ktvShownByRun";
    // The serial of the earliest running operation whose start found the window open: the window
    // is the operator's and stays outside that operation, whoever shows it again.
    constexpr const char* kOpenAtRun = "ktvOpenAtRun";

    std::uint64_t serialOf(const QWidget* window, const char* mark)
    {
        const QVariant serial = window->property(mark);
        return serial.isValid() ? serial.toULongLong() : 0;
    }

    const QWidget* widgetOf(const QObject* object)
    {
        for (; object != nullptr; object = object->parent())
            if (object->isWidgetType())
                return static_cast<const QWidget*>(object);
        return nullptr;
    }

    bool popsUp(const QWidget* window)
    {
        const Qt::WindowType type = window->windowType();
        return type == Qt::Popup || type == Qt::ToolTip;
    }

    void markOpenWindows(std::uint64_t serial)
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // An operation around this one found it open already: its mark says more.
            if (!window->isVisible() || exclusiveRunAlive(serialOf(window, kOpenAtRun)))
                continue;
            window->setProperty(kOpenAtRun, QVariant::fromValue(qulonglong(serial)));
        }
    }

    // A window shown by code. It becomes the innermost operation's own when the operation itself
    // shows it (its own code, or what one of its own windows runs) and the window was not open as
    // the operation, or one around it, started. Any other show leaves its standing as it was.
    void settleShownWindow(QWidget* window)
    {
        const std::uint64_t run = exclusiveRunSerial();
        if (run == 0 || startedDuringExclusiveRun()
            || exclusiveRunAlive(serialOf(window, kOpenAtRun)))
            return;
        window->setProperty(kShownByRun, QVariant::fromValue(qulonglong(run)));
    }

} // namespace

StationApplication::StationApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    watchExclusiveRunStarts(&markOpenWindows);
}

StationApplication::~StationApplication()
{
    watchExclusiveRunStarts(nullptr);
}

DeliveryTarget deliveryTargetOf(const QObject* receiver)
{
    const std::uint64_t run = exclusiveRunSerial();
    if (run == 0)
        return DeliveryTarget::NoWindow;
    const QWidget* widget = widgetOf(receiver);
    if (widget == nullptr)
        return DeliveryTarget::NoWindow;
    const QWidget* window = widget->window();
    while (popsUp(window)) {
        // A pop-up of no window belongs to the delivery that opened it.
        if (window->parentWidget() == nullptr)
            return DeliveryTarget::NoWindow;
        window = window->parentWidget()->window();
    }
    return serialOf(window, kShownByRun) == run ? DeliveryTarget::RunWindow
                                                : DeliveryTarget::OtherWindow;
}

bool StationApplication::notify(QObject* receiver, QEvent* event)
{
    // The window system's shows (a window restored from minimised, a desktop switched back) are
    // spontaneous and say nothing of who opened the window; only a show made by code counts, and
    // it is settled in the delivery it was made from, before its own is counted.
    if (event->type() == QEvent::Show && !event->spontaneous() && receiver->isWidgetType()
        && static_cast<QWidget*>(receiver)->isWindow())
        settleShownWindow(static_cast<QWidget*>(receiver));
    const EventDelivery delivery(deliveryTargetOf(receiver));
    return QApplication::notify(receiver, event);
}

} // namespace ktv
