// Toolbar buttons carry their command key; their pictures come from an image list by the same key,
// so a picture belongs to a command by name and a toolbar is laid out without image indexes.
#pragma once

#include "platform/command_action.h"

#include <QColor>
#include <QPixmap>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

class QAction;
class QToolBar;

namespace ktv
{

// An ordered list of keyed pictures (index 1 to count, as the toolbars count them).
class ImageList
{
public:
    void add(const QString& key, const QPixmap& picture);
    int count() const { return static_cast<int>(entries_.size()); }
    const QString& key(int index) const { return entries_.at(index - 1).key; }
    const QPixmap& picture(int index) const { return entries_.at(index - 1).picture; }
    // First entry, from index 1 on, whose key equals `key` exactly.
    std::optional<int> indexOf(const QString& key) const;

private:
    struct Entry {
        QString key;
        QPixmap picture;
    };
    std::vector<Entry> entries_;
};

// A picture resource (SVG) drawn at the toolbars' size.
QPixmap toolbarPicture(std::string_view resource, int size = 24);
// A picture of a key drawn here: a rounded tile of `colour` with a short white mark.
QPixmap markTile(std::string_view mark, const QColor& colour, int size = 24);
// The image list of a table of rows: each row's picture under its key.
ImageList imageListOf(const std::vector<const CommandRow*>& rows);

// Every button takes the picture whose key equals its own (the later of two equal keys wins; a
// button whose key has no picture keeps its picture); the two viewer-only layout buttons are
// hidden.
void GLB_BindToolbarImages(QToolBar* toolbar, const ImageList& images);

} // namespace ktv
