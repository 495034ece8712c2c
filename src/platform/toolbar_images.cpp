/*
 * Makes toolbar pictures and binds them to toolbar buttons by key. An ImageList is filled in
 * order, either from command rows whose SVG picture resource is rendered here, or with tiles drawn
 * by markTile. GLB_BindToolbarImages compares each button's toolbarKey with every key in the list,
 * then hides the two viewer-only layout buttons.
 */
#include "platform/toolbar_images.h"

#include <QAction>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolBar>
#include <QVariant>

namespace ktv
{

void ImageList::add(const QString& key, const QPixmap& picture)
{
    // Duplicate keys are kept: indexOf finds the first one, while the binding loop ends on the
    // last.
    entries_.push_back(Entry { key, picture });
}

std::optional<int> ImageList::indexOf(const QString& key) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].key == key)
            return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

QPixmap toolbarPicture(std::string_view resource, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer svg(toQString(resource));
    // An invalid or unreadable SVG still yields a fully transparent picture of the requested size.
    if (!svg.isValid())
        return pixmap;
    QPainter painter(&pixmap);
    // render scales the SVG to fill the whole pixmap.
    svg.render(&painter);
    return pixmap;
}

ImageList imageListOf(const std::vector<const CommandRow*>& rows)
{
    ImageList images;
    for (const CommandRow* row : rows) {
        // Rows without a picture are left out, so list indexes need not follow row positions.
        if (!row->picture.empty())
            images.add(toQString(row->key), toolbarPicture(row->picture));
    }
    return images;
}

QPixmap markTile(std::string_view mark, const QColor& colour, int size)
{
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    // The tile is designed on a 24-pixel grid. At size 48 the scale is 2, which gives a corner
    // radius of 8 and a 22-pixel font.
    const double scale = size / 24.0;
    painter.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), 4 * scale, 4 * scale);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(int(11 * scale));
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter,
        QString::fromLatin1(mark.data(), qsizetype(mark.size())));
    // Painting is ended before the pixmap is returned.
    painter.end();
    return p;
}

void GLB_BindToolbarImages(QToolBar* toolbar, const ImageList& images)
{
    const auto buttons = toolbar->actions();
    for (QAction* button : buttons) {
        if (button->isSeparator())
            continue;
        const QString key = toolbarKey(button);
        // Every entry is checked without stopping at a match, so the last entry with an equal key
        // sets the icon.
        for (int i = 1; i <= images.count(); ++i) {
            if (images.key(i) == key)
                button->setIcon(QIcon(images.picture(i)));
        }
    }
    // This separate pass covers every action, separators included, and hides the two layout
    // buttons whatever pictures they received.
    for (QAction* button : buttons) {
        const QString key = toolbarKey(button);
        if (key == QLatin1String("MDI_Layout_ViewerOnly_SinglePane")
            || key == QLatin1String("MDI_Layout_ViewerOnly_DualPane"))
            button->setVisible(false);
    }
}

} // namespace ktv
