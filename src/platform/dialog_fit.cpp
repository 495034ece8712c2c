#include "platform/dialog_fit.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLayout>
#include <QStyle>

#include <algorithm>

namespace ktv
{

void fitDialogToContents(QDialog& dialog)
{
    if (QLayout* layout = dialog.layout())
        layout->setSizeConstraint(QLayout::SetMinimumSize);
    // The title in the title bar's font, the window icon and up to three buttons beside it.
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    const int bar = dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
    const int titleWidth = title.horizontalAdvance(dialog.windowTitle()) + 4 * std::max(bar, 16);
    const QSize needed = dialog.sizeHint().expandedTo(dialog.minimumSizeHint());
    dialog.setMinimumWidth(std::max(needed.width(), titleWidth));
    dialog.resize(std::max(needed.width(), titleWidth), needed.height());
}

} // namespace ktv
