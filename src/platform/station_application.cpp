#include "platform/station_application.h"

#include <QVariant>
#include <QWidget>

namespace ktv
{
namespace
{

    // The stamp a window got when it was last shown.
    constexpr const char* kShownStamp = "ktvShownStamp";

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

} // namespace

StationApplication::StationApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

DeliveryTarget deliveryTargetOf(const QObject* receiver)
{
    if (!anyExclusiveRunActive())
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
    const QVariant stamp = window->property(kShownStamp);
    return stamp.isValid() && shownDuringExclusiveRun(stamp.toULongLong())
        ? DeliveryTarget::RunWindow
        : DeliveryTarget::OtherWindow;
}

bool StationApplication::notify(QObject* receiver, QEvent* event)
{
    if (event->type() == QEvent::Show && receiver->isWidgetType()
        && static_cast<QWidget*>(receiver)->isWindow())
        receiver->setProperty(kShownStamp, QVariant::fromValue(qulonglong(stampWindowShown())));
    const EventDelivery delivery(deliveryTargetOf(receiver));
    return QApplication::notify(receiver, event);
}

} // namespace ktv
