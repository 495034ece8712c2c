// Rules a window must pass to read well, checked on its widgets as laid out (offscreen): every text
// fits its widget, no two text boxes overlap, a grid shows every column's header and cells whole,
// and a top-level window is wide enough for its title in a window manager's title bar.
#pragma once

#include "platform/dialog_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QWidget>

#include <string>
#include <vector>

namespace ktv::test
{

// A text box: a widget that shows text of its own.
inline bool showsText(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return !button->text().isEmpty();
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return !edit->text().isEmpty();
    return false;
}

inline std::string describe(const QWidget* w)
{
    const QString name = w->objectName().isEmpty()
        ? QString::fromLatin1(w->metaObject()->className())
        : w->objectName();
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        text = edit->text();
    else if (const auto* box = qobject_cast<const QGroupBox*>(w))
        text = box->title();
    return (name + QStringLiteral(" \"") + text + QStringLiteral("\"")).toStdString();
}

// The widgets of `window` whose text does not fit them, each described.
inline std::vector<std::string> textsCut(const QWidget& window)
{
    std::vector<std::string> cut;
    const auto widgets = window.findChildren<QWidget*>();
    for (const QWidget* w : widgets) {
        if (!w->isVisibleTo(&window) || w->width() <= 0)
            continue;
        bool fits = true;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
                continue;
            const QSize text = label->fontMetrics().size(0, label->text());
            const QRect room = label->contentsRect().adjusted(
                label->margin(), label->margin(), -label->margin(), -label->margin());
            fits = text.width() <= room.width() + 1 && text.height() <= room.height() + 1;
        } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)
            || qobject_cast<const QPushButton*>(w)) {
            const auto* button = static_cast<const QAbstractButton*>(w);
            if (button->text().isEmpty())
                continue;
            fits = w->width() >= w->sizeHint().width()
                && w->height() >= w->minimumSizeHint().height();
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal)
                continue;
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.rect = edit->rect();
            option.lineWidth = edit->hasFrame()
                ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                : 0;
            const QRect room = edit->style()
                                   ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                                   .marginsRemoved(edit->textMargins());
            // QLineEdit keeps two pixels free on either side of its text.
            fits = edit->fontMetrics().horizontalAdvance(edit->text()) <= room.width() - 4;
        } else if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
            if (box->title().isEmpty())
                continue;
            fits = box->width() >= box->minimumSizeHint().width();
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            if (combo->currentText().isEmpty())
                continue;
            fits = combo->width() >= combo->minimumSizeHint().width();
        } else {
            continue;
        }
        if (!fits)
            cut.push_back(describe(w));
    }
    return cut;
}

// The pairs of visible text boxes of `window` that overlap, neither inside the other.
inline std::vector<std::string> textsOverlapping(const QWidget& window)
{
    struct Box {
        const QWidget* widget;
        QRect rect;
    };
    std::vector<Box> boxes;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (w->isVisibleTo(&window) && showsText(w))
            boxes.push_back({ w, QRect(w->mapTo(&window, QPoint(0, 0)), w->size()) });
    }
    std::vector<std::string> overlapping;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const QWidget* a = boxes[i].widget;
            const QWidget* b = boxes[j].widget;
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            if (boxes[i].rect.intersects(boxes[j].rect))
                overlapping.push_back(describe(a) + " over " + describe(b));
        }
    }
    return overlapping;
}

// The texts of a grid cut short, each described: a header or a cell's text (surrounding blanks
// aside) that its column's width does not fit in the view's font, or a column not wholly in view.
inline std::vector<std::string> columnTextsCut(const QTableView& view)
{
    std::vector<std::string> cut;
    const QAbstractItemModel* model = view.model();
    const QHeaderView* header = view.horizontalHeader();
    const QFontMetrics font = view.fontMetrics();
    // The cell's text keeps a focus margin and a pixel clear on either side, and the grid line
    // takes one more.
    const int margin
        = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1) + 1;
    for (int c = 0; model && c < model->columnCount(); ++c) {
        if (view.isColumnHidden(c))
            continue;
        const std::string name = model->headerData(c, Qt::Horizontal).toString().toStdString();
        const int left = header->sectionViewportPosition(c);
        if (left < 0 || left + header->sectionSize(c) > view.viewport()->width())
            cut.push_back("column \"" + name + "\" out of view");
        if (header->sectionSizeHint(c) > header->sectionSize(c))
            cut.push_back("header \"" + name + "\"");
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, c).data(Qt::DisplayRole).toString().trimmed();
            if (!text.isEmpty() && font.horizontalAdvance(text) + margin >= view.columnWidth(c))
                cut.push_back("\"" + text.toStdString() + "\" in column \"" + name + "\"");
        }
    }
    return cut;
}

// Whether a top-level window is wide enough for its title with a title bar's buttons beside it.
inline bool titleFits(const QWidget& window)
{
    return window.width() >= titleBarWidth(window);
}

} // namespace ktv::test
