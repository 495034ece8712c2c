#include "viewcore/grid_fit.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace ktv
{

void widenColumnsToText(QTableView& view)
{
    const QAbstractItemModel* model = view.model();
    if (!model)
        return;
    const QFontMetrics font = view.fontMetrics();
    // An item view's text keeps a focus margin and one pixel clear on either side; the grid line
    // takes one more, and one is left for a width that is not a whole pixel.
    const int margin
        = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1) + 2;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view.isColumnHidden(c))
            continue;
        int wanted = view.horizontalHeader()->sectionSizeHint(c);
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, c).data(Qt::DisplayRole).toString().trimmed();
            if (!text.isEmpty())
                wanted = std::max(wanted, font.horizontalAdvance(text) + margin);
        }
        if (wanted > view.columnWidth(c))
            view.setColumnWidth(c, wanted);
    }
}

int widthForColumns(const QTableView& view, bool withScrollBar)
{
    int width = 2 * view.frameWidth();
    const int columns = view.model() ? view.model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c)
        if (!view.isColumnHidden(c))
            width += view.columnWidth(c);
    if (withScrollBar)
        width += view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    return width;
}

} // namespace ktv
