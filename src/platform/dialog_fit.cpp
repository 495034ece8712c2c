/*
 * Sizes windows, dialogs and single controls so that their contents and window title fit.
 * fitWindowToContents does the main work: it takes the layout's wish, widens it to the estimated
 * title bar, bounds it by the screen and the maximum size, and never shrinks a window that was
 * already sized. fitDialogToContents adds a layout constraint first. DialogFitter, installed once
 * on the application, applies fitWindowToContents to every dialog as it is shown. The control
 * helpers only raise minimum widths or grow a control; they never shrink one.
 */
#include "platform/dialog_fit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace ktv
{

int titleBarWidth(const QWidget& window)
{
    // Window managers draw the title in a bold face of about the interface's size, beside the
    // window icon and up to three buttons (minimise, maximise, close), each about as wide as the
    // bar is high, with padding between them.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics title(font);
    // The bar height is at least 24 pixels. A 200-pixel title at that height gives 200 + 120 + 16
    // = 336.
    const int bar
        = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), 24);
    return title.horizontalAdvance(window.windowTitle()) + 5 * bar + 16;
}

void fitWindowToContents(QWidget& window)
{
    if (!window.isWindow())
        return;
    QSize needed = window.minimumSizeHint();
    if (window.layout() != nullptr)
        needed = needed.expandedTo(window.sizeHint());
    // The title width is applied before the screen bound, so a long title cannot push the window
    // past the available screen.
    needed.setWidth(std::max(needed.width(), titleBarWidth(window)));
    if (const QScreen* screen = window.screen())
        needed = needed.boundedTo(screen->availableGeometry().size());
    needed = needed.boundedTo(window.maximumSize());
    // A window not yet sized has only Qt's default size, which means nothing.
    const QSize current = window.testAttribute(Qt::WA_Resized) ? window.size() : QSize(0, 0);
    // expandedTo keeps whatever size the window already has, so a window the operator enlarged is
    // not shrunk.
    const QSize size = current.expandedTo(needed);
    // An unsized window is always resized, even when its default size already equals the result,
    // so that it counts as sized afterwards.
    if (size != window.size() || !window.testAttribute(Qt::WA_Resized))
        window.resize(size);
}

void fitDialogToContents(QDialog& dialog)
{
    // SetMinimumSize makes the layout hold the dialog at least at its minimum size hint as the
    // contents change.
    if (QLayout* layout = dialog.layout())
        layout->setSizeConstraint(QLayout::SetMinimumSize);
    // The value is clamped to the maximum width, so the minimum never exceeds it.
    dialog.setMinimumWidth(
        std::min(std::max(dialog.minimumWidth(), titleBarWidth(dialog)), dialog.maximumWidth()));
    fitWindowToContents(dialog);
}

int growToText(QWidget& control)
{
    const QSize wanted = control.sizeHint().expandedTo(control.size());
    // The result is how much wider the control became, or 0 when it did not grow: a hint of 120 on
    // a 100-pixel-wide control gives 20.
    const int wider = wanted.width() - control.width();
    if (wanted != control.size())
        control.resize(wanted);
    return wider;
}

void fitReadoutBox(QLineEdit& box, const QString& longest)
{
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.lineWidth = box.hasFrame()
        ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box)
        : 0;
    const QMargins margins = box.textMargins();
    // The text, QLineEdit's two pixels either side of it, the frame and the style's padding.
    const int text = box.fontMetrics().horizontalAdvance(longest) + 4 + margins.left()
        + margins.right() + 2 * option.lineWidth;
    const QSize size
        = box.style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, 0), &box);
    // The larger of the hand-computed width and the style's answer is used, and an existing larger
    // minimum is kept.
    box.setMinimumWidth(std::max(box.minimumWidth(), std::max(text, size.width())));
}

void fitLabelToTexts(QLabel& label, const QStringList& texts)
{
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, label.fontMetrics().horizontalAdvance(text));
    const QMargins margins = label.contentsMargins();
    // The label's contents margins, its own margin on both sides and its indent are added to the
    // widest text; an existing larger minimum stays.
    label.setMinimumWidth(std::max(label.minimumWidth(),
        widest + margins.left() + margins.right() + 2 * label.margin() + label.indent() + 1));
}

bool DialogFitter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog != nullptr && dialog->isWindow())
            fitWindowToContents(*dialog);
    }
    // The base call lets the event go on to the dialog, which then appears at the new size.
    return QObject::eventFilter(watched, event);
}

void installDialogFitter()
{
    // A filter already among qApp's direct children means one is installed. qApp owns the new
    // filter as its parent.
    if (qApp == nullptr || qApp->findChild<DialogFitter*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new DialogFitter(qApp));
}

} // namespace ktv
