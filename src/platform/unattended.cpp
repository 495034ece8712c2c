/*
 * Keeps the station from waiting on the operator while an UnattendedScope lives. Each scope
 * installs itself as the operator-message handler and as the innermost scope. It records every
 * message in said_ instead of showing it and answers with refusingAnswer. Its DialogCloser watches
 * every Show event in the application and rejects each modal QDialog on a later turn of the event
 * loop. Scopes nest, and each destructor restores the handler and innermost scope that were
 * current when it was built, so scopes must end in reverse order of creation.
 */
#include "platform/unattended.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace ktv
{
namespace
{
    UnattendedScope* gInnermost = nullptr;
} // namespace

MsgResult refusingAnswer(MsgButtons buttons)
{
    // Examples: YesNo answers No, YesNoCancel answers Cancel, and AbortRetryIgnore answers Abort.
    switch (buttons) {
    case MsgButtons::OK:
        return MsgResult::OK;
    case MsgButtons::OKCancel:
    case MsgButtons::YesNoCancel:
    case MsgButtons::RetryCancel:
        return MsgResult::Cancel;
    case MsgButtons::AbortRetryIgnore:
        return MsgResult::Abort;
    case MsgButtons::YesNo:
        return MsgResult::No;
    }
    // This line is reached only for a value outside the cases listed above.
    return MsgResult::Cancel;
}

// Closes every modal dialog that is shown while the scope lives. The close is queued: the dialog's
// own event loop must be running for the close to end it.
class UnattendedScope::DialogCloser : public QObject
{
public:
    explicit DialogCloser(UnattendedScope& scope)
        : scope_(scope)
    {
        // Without an application object the filter is not installed, and no dialogs are watched.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
    }
    ~DialogCloser() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every path returns false, so the event always reaches the dialog: the dialog shows first
        // and is closed afterwards.
        if (event->type() != QEvent::Show)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isModal())
            return false;
        const QString title = dialog->windowTitle();
        // A dialog without a title is named by its object name in the record.
        scope_.said_.push_back("\"" + (title.isEmpty() ? dialog->objectName() : title).toStdString()
            + "\" would have waited for the operator");
        scope_.blocked_ = true;
        // The dialog is the context object, so the call is dropped if the dialog is destroyed
        // first; the QPointer check guards the lambda body as well.
        QTimer::singleShot(0, dialog, [d = QPointer<QDialog>(dialog)] {
            if (d)
                d->reject();
        });
        return false;
    }

private:
    UnattendedScope& scope_;
};

UnattendedScope::UnattendedScope()
    : previous_(&operatorMessages())
    , outer_(gInnermost)
    , closer_(new DialogCloser(*this))
{
    // The outer scope and the previous handler are saved in the initialisers before this scope
    // replaces them.
    gInnermost = this;
    setOperatorMessages(this);
}

UnattendedScope::~UnattendedScope()
{
    // The closer is removed first, so no dialog shown while the scope is being taken down is
    // recorded or closed.
    delete closer_;
    gInnermost = outer_;
    setOperatorMessages(previous_);
}

MsgResult UnattendedScope::show(const OperatorMessage& message)
{
    said_.push_back(message.text);
    // Only a message with the OK button alone and no warning, error or question icon leaves the
    // scope unblocked; for example, an OK message with MsgIcon::None does not block.
    if (message.buttons != MsgButtons::OK || message.icon == MsgIcon::Exclamation
        || message.icon == MsgIcon::Critical || message.icon == MsgIcon::Question)
        blocked_ = true;
    return refusingAnswer(message.buttons);
}

bool unattended()
{
    return gInnermost != nullptr;
}

} // namespace ktv
