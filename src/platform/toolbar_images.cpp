#include "platform/toolbar_images.h"

#include <QAction>
#include <QIcon>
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

QString toolbarKey(const QAction* button)
{
    return button ? button->data().toString() : QString();
}

void setToolbarKey(QAction* button, const QString& key)
{
    button->setData(key);
    button->setObjectName(key);
}

QAction* toolbarButton(const QToolBar* toolbar, const QString& key)
{
    for (QAction* button : toolbar->actions()) {
        if (!button->isSeparator() && toolbarKey(button) == key)
            return button;
    }
    return nullptr;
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
