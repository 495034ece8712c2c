#include "prober/prober_window.h"

#include "platform/command_guard.h"
#include "prober/motion_binding.h"
#include "prober/prober.h"
#include "prober/prober_commands.h"
#include "prober/prober_keys.h"
#include "prober/prober_options_dialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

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
    connect(timer_, &QTimer::timeout, this, [this] { runGuarded([this] { tick(); }); });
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
    // Drops the operator's key and mouse presses while it is installed.
    class UserInputDrop : public QObject
    {
    public:
        bool eventFilter(QObject*, QEvent* event) override
        {
            switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::ContextMenu:
                return true;
            default:
                return false;
            }
        }
    };
} // namespace

void motionMessagePump(std::int32_t mode)
{
    if (mode == 1)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return;
    UserInputDrop drop;
    app->installEventFilter(&drop);
    QCoreApplication::processEvents();
    app->removeEventFilter(&drop);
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
