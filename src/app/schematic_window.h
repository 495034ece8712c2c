// The schematic viewer frmKTV_Schematic: a child view of the main window that shows the job's
// schematic PDF in pdfSchematic and finds a component or net name in it with the document's own
// text search, going to the page and marking the hit.
#pragma once

#include "app/schematic.h"

#include <QPdfView>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>

class QPdfDocument;

namespace ktv
{

// The page view with the marks of the last hit drawn over the page.
class SchematicPdfView : public QPdfView
{
public:
    explicit SchematicPdfView(QWidget* parent = nullptr);
    // Goes to the hit's page at `zoom`, marks it and scrolls it into the middle of the view.
    void showHit(const SchematicHit& hit, double zoom);
    void clearHit();
    // Where the marks are, in the viewport's pixels (empty without a hit on the shown page).
    QList<QRect> markRectangles() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where page point `point` of the shown page lies in the viewport, as the view lays its
    // single page out: centred across, the document margin above, moved by the scroll bars.
    QPointF viewportPoint(QPointF point) const;

    std::optional<SchematicHit> hit_;
};

class SchematicWindow : public QWidget
{
public:
    explicit SchematicWindow(QWidget* parent = nullptr);
    ~SchematicWindow() override;

    // Loads the file into the view and takes its name into the caption; false with the failure's
    // description when the document cannot be read.
    bool loadFile(const QString& path, QString& error);
    // Finds `text` in the schematic: the text becomes upper case (in the caller's variable too),
    // the view goes to the first page holding it at 200 percent and marks it. False when the
    // document does not hold it.
    bool SCH_Find(std::string& text);

    SchematicPdfView* pdfView() const { return pdfSchematic_; }
    QPdfDocument* document() const { return document_; }

private:
    QPdfDocument* document_ = nullptr;
    SchematicPdfView* pdfSchematic_ = nullptr;
};

} // namespace ktv
