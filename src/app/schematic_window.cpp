/*
 * Builds the schematic viewer: a SchematicWindow that owns a QPdfDocument, shown in a
 * SchematicPdfView in single-page, custom-zoom mode. loadFile clears any old mark and loads the
 * document. SCH_Find upper-cases the text, runs findInSchematic and hands the hit to the view. The
 * view jumps to the hit's page at 200 percent, scrolls the bounding box of the hit to the middle
 * and paints the marks over the page on each repaint. Destroying the window puts gSchematicOpen
 * back to 0.
 */
#include "app/schematic_window.h"

#include "app/window_layouts.h"
#include "database/process_state.h"
#include "platform/qt_operator_messages.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ktv
{

namespace
{

    constexpr double kFindZoom = 2.0; // 200 percent

    QString errorText(QPdfDocument::Error error)
    {
        // None gives an empty text. "Data not yet available" and unknown errors share the general
        // message.
        switch (error) {
        case QPdfDocument::Error::None:
            return {};
        case QPdfDocument::Error::FileNotFound:
            return QStringLiteral("the file was not found.");
        case QPdfDocument::Error::InvalidFileFormat:
            return QStringLiteral("the file is damaged or not a PDF document.");
        case QPdfDocument::Error::IncorrectPassword:
            return QStringLiteral("the document is protected by a password.");
        case QPdfDocument::Error::UnsupportedSecurityScheme:
            return QStringLiteral("the document's security scheme is not supported.");
        case QPdfDocument::Error::DataNotYetAvailable:
        case QPdfDocument::Error::Unknown:
            break;
        }
        return QStringLiteral("the document could not be read.");
    }

} // namespace

SchematicPdfView::SchematicPdfView(QWidget* parent)
    : QPdfView(parent)
{
    setObjectName(QStringLiteral("pdfSchematic"));
    // Single page at a custom zoom is the layout that viewportPoint reproduces; other page or zoom
    // modes would place the page elsewhere.
    setPageMode(PageMode::SinglePage);
    setZoomMode(ZoomMode::Custom);
}

void SchematicPdfView::showHit(const SchematicHit& hit, double zoom)
{
    hit_ = hit;
    // The zoom is set before the jump so the scroll ranges and viewportPoint use the new scale.
    setZoomFactor(zoom);
    pageNavigator()->jump(hit.page, {}, zoom);
    QRectF bounds;
    for (const QRectF& r : hit.rectangles)
        bounds = bounds.united(r);
    const QPointF centre = viewportPoint(bounds.center());
    // The scroll bars move by the distance between the box's centre and the viewport's centre. For
    // example, a centre at x 900 in a 600-pixel viewport adds 600 to the horizontal value.
    horizontalScrollBar()->setValue(
        horizontalScrollBar()->value() + static_cast<int>(centre.x()) - viewport()->width() / 2);
    verticalScrollBar()->setValue(
        verticalScrollBar()->value() + static_cast<int>(centre.y()) - viewport()->height() / 2);
    viewport()->update();
}

void SchematicPdfView::clearHit()
{
    hit_.reset();
    viewport()->update();
}

QPointF SchematicPdfView::viewportPoint(QPointF point) const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A page point is 1/72 inch, so at 96 dpi the factor is 1.333. At zoom 2 one point is 2.667
    // pixels, and a 612-point page is 1632 pixels wide.
    const double resolution = (screen ? screen->logicalDotsPerInch() : 96.0) / 72.0;
    const double scale = resolution * zoomFactor();
    const int page = pageNavigator()->currentPage();
    const QSize pageSize = document()
        ? (document()->pagePointSize(page) * resolution * zoomFactor()).toSize()
        : QSize();
    const QMargins margins = documentMargins();
    const int totalWidth = pageSize.width() + margins.left() + margins.right();
    // A page narrower than the viewport is centred in it. Otherwise it sits at half the total
    // margins. For example, a 2000-pixel viewport and a 1632-pixel page give pageX 184.
    const int pageX = (std::max(totalWidth, viewport()->width()) - pageSize.width()) / 2;
    const int pageY = margins.top();
    return { pageX + point.x() * scale - horizontalScrollBar()->value(),
        pageY + point.y() * scale - verticalScrollBar()->value() };
}

QList<QRect> SchematicPdfView::markRectangles() const
{
    QList<QRect> marks;
    // Marks only show while the shown page is the hit's page.
    if (!hit_ || !document() || pageNavigator()->currentPage() != hit_->page)
        return marks;
    for (const QRectF& r : hit_->rectangles)
        marks << QRectF(viewportPoint(r.topLeft()), viewportPoint(r.bottomRight()))
                     .toAlignedRect()
                     .adjusted(-2, -2, 2, 2);
    return marks;
}

void SchematicPdfView::paintEvent(QPaintEvent* event)
{
    // The page is drawn first, then the marks are painted over it on the viewport.
    QPdfView::paintEvent(event);
    const QList<QRect> marks = markRectangles();
    if (marks.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(QColor(255, 0, 0), 2));
    // The fill's alpha of 96 out of 255 lets the characters show through the yellow.
    painter.setBrush(QColor(255, 255, 0, 96));
    for (const QRect& mark : marks)
        painter.drawRect(mark);
}

SchematicWindow::SchematicWindow(QWidget* parent)
    : QWidget(parent)
    , document_(new QPdfDocument(this))
    , pdfSchematic_(new SchematicPdfView(this))
{
    // This name is what the main window's childView lookup finds.
    setObjectName(QString::fromLatin1(kSchematicView.data()));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pdfSchematic_);
    pdfSchematic_->setDocument(document_);
}

SchematicWindow::~SchematicWindow()
{
    // Runs however the window goes: closed by the operator, or deleted when a new schematic
    // replaces it.
    gSchematicOpen = 0;
}

bool SchematicWindow::loadFile(const QString& path, QString& error)
{
    pdfSchematic_->clearHit();
    const QPdfDocument::Error result = document_->load(path);
    // A document that loads but has no pages is refused as well.
    if (result != QPdfDocument::Error::None || document_->pageCount() < 1) {
        error = result == QPdfDocument::Error::None ? QStringLiteral("the document has no pages.")
                                                    : errorText(result);
        return false;
    }
    // The name is the part after the last '/'. A path without '/' gives lastIndexOf -1, so the
    // whole path is used.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    setWindowTitle(QStringLiteral("Schematic View - ") + name);
    return true;
}

bool SchematicWindow::SCH_Find(std::string& text)
{
    // The text goes from CP1252 to upper case and is written back to the caller's string before
    // the search.
    const QString search = fromCp1252(text).toUpper();
    text = toCp1252(search);
    const std::optional<SchematicHit> hit = findInSchematic(*document_, search);
    if (!hit) {
        // A miss also removes the mark of any earlier hit.
        pdfSchematic_->clearHit();
        return false;
    }
    pdfSchematic_->showHit(*hit, kFindZoom);
    return true;
}

} // namespace ktv
