#include "platform/toolbar_images.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolBar>
#include <QVariant>

namespace ktv
{

void ImageList::add(const QString& key, const QPixmap& picture)
{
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
    if (!svg.isValid())
        return pixmap;
    QPainter painter(&pixmap);
    svg.render(&painter);
    return pixmap;
}

ImageList imageListOf(const std::vector<const CommandRow*>& rows)
{
    ImageList images;
    for (const CommandRow* row : rows) {
        if (!row->picture.empty())
            images.add(toQString(row->key), toolbarPicture(row->picture));
    }
    return images;
}

void GLB_BindToolbarImages(QToolBar* toolbar, const ImageList& images)
{
    const auto buttons = toolbar->actions();
    for (QAction* button : buttons) {
        if (button->isSeparator())
            continue;
        const QString key = toolbarKey(button);
        for (int i = 1; i <= images.count(); ++i) {
            if (images.key(i) == key)
                button->setIcon(QIcon(images.picture(i)));
        }
    }
    for (QAction* button : buttons) {
        const QString key = toolbarKey(button);
        if (key == QLatin1String("MDI_Layout_ViewerOnly_SinglePane")
            || key == QLatin1String("MDI_Layout_ViewerOnly_DualPane"))
            button->setVisible(false);
    }
}

} // namespace ktv
