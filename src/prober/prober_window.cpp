#include "prober/prober_window.h"

#include "platform/command_guard.h"
#include "prober/jog_panel_widget.h"
#include "prober/motion_binding.h"
#include "prober/prober.h"
#include "prober/prober_commands.h"
#include "prober/prober_dialog.h"
#include "prober/prober_keys.h"
#include "prober/prober_options_dialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

namespace ktv
{

void registerProberCommands(CommandRegistry& registry, std::function<QWidget*()> dialogParent)
{
    registry.add(keys::MDI_Prober_Home, [] { MDI_Prober_Home(); });
    registry.add(keys::MDI_Prober_FastHome, [] { MDI_Prober_FastHome(); });
    registry.add(keys::MDI_ToggleLaserPointer, [] { MDI_ToggleLaserPointer(); });
    registry.add(keys::MDI_Prober_Options, [dialogParent = std::move(dialogParent)] {
        ProberOptionsDialog dialog(dialogParent ? dialogParent() : nullptr);
        dialog.exec();
    });
}

TrafficLightTimer::TrafficLightTimer(
    std::function<QString()> shownKey, std::function<void(const QString&)> show, QObject* parent)
    : QObject(parent)
    , shownKey_(std::move(shownKey))
    , show_(std::move(show))
{
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("timCheckTrafficLight"));
    timer_->setInterval(500);
    // The tick only reads the lamps and swaps a picture: it runs also inside a wait of the motion
    // library (in the pump modes that let timers through).
    connect(timer_, &QTimer::timeout, this,
        [this] { runGuarded([this] { tick(); }, NestedError::Report, RunKind::ShowsState); });
    timer_->start();
}

void TrafficLightTimer::tick()
{
    // A tick can come inside a library wait started by the previous one.
    if (ticking_)
        return;
    ticking_ = true;
    const QString key = shownKey_ ? shownKey_() : QString();
    int shown = 0;
    for (int i = 0; i < static_cast<int>(std::size(kTrafficLightKeys)); ++i)
        if (key
            == QLatin1String(
                kTrafficLightKeys[i].data(), static_cast<qsizetype>(kTrafficLightKeys[i].size())))
            shown = i + 1;
    if (const auto next = trafficLightTick(shown); next && show_) {
        const std::string_view nextKey = kTrafficLightKeys[*next - 1];
        show_(QString::fromLatin1(nextKey.data(), static_cast<qsizetype>(nextKey.size())));
    }
    ticking_ = false;
}

namespace
{
    bool isKeyEvent(QEvent::Type type)
    {
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
            return true;
        default:
            return false;
        }
    }

    bool isPointerEvent(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }

    // The prober window an Escape press is for: the window of the widget it goes to, or of the
    // window system's window it arrives at.
    ProberDialog* escapedDialog(QObject* receiver, const QEvent& event)
    {
        const auto& key = static_cast<const QKeyEvent&>(event);
        if (key.key() != Qt::Key_Escape || key.modifiers() != Qt::NoModifier)
            return nullptr;
        QWidget* widget = qobject_cast<QWidget*>(receiver);
        if (const auto* window = qobject_cast<QWindow*>(receiver)) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowHandle() == window)
                    widget = top;
        }
        return widget ? qobject_cast<ProberDialog*>(widget->window()) : nullptr;
    }

    // What the pump drops while the library waits. Mode 1 lets only paints (and the toolkit's own
    // bookkeeping) through: input, timer ticks and the program's posted calls are lost. Every other
    // mode dispatches everything but key presses and releases; a click is dispatched, so that a
    // stop request reaches the program, and a timer tick, so that the traffic light goes on
    // showing the machine's lamps; the command handler keeps every other command out until the
    // library's call returns.
    class WaitFilter : public QObject
    {
    public:
        explicit WaitFilter(bool paintsOnly)
            : paintsOnly_(paintsOnly)
        {
        }
        bool eventFilter(QObject* receiver, QEvent* event) override
        {
            const QEvent::Type type = event->type();
            if (isKeyEvent(type)) {
                // No handler sees the key, but the held jog keys follow the keyboard all the
                // same: an arrow released during a jog step's move must not go on stepping.
                HeldJogKeys::observe(*event);
                // Escape asks a prober window to close, which it cannot while the library
                // waits; the window may keep the request for later (Align Board in Auto
                // Align). Seen once, where the key reaches the window.
                if (!paintsOnly_ && type == QEvent::KeyPress)
                    if (ProberDialog* dialog = escapedDialog(receiver, *event))
                        dialog->closeRefusedInWait();
                return true;
            }
            if (!paintsOnly_)
                return false;
            return isPointerEvent(type) || type == QEvent::Close || type == QEvent::Timer
                || type == QEvent::MetaCall || type >= QEvent::User;
        }

    private:
        bool paintsOnly_;
    };
} // namespace

void motionMessagePump(std::int32_t mode)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return;
    const MotionWait wait;
    WaitFilter filter(mode == 1);
    app->installEventFilter(&filter);
    QCoreApplication::processEvents();
    app->removeEventFilter(&filter);
}

void installMotionMessagePump()
{
    setMotionMessagePump(&motionMessagePump);
}

void ProberResetServices::updateTestingLight()
{
    PRB_UpdateTestingLight();
}

void ProberResetServices::clearFiducialOffsets()
{
    PRB_ClearFiducialOffsets();
}

} // namespace ktv
