/*
 * Runs the Qt window of the signature view: a background widget holding kThumbnailsPerPage
 * thumbnail widgets, plus a vertical scroll bar, all forwarding mouse, wheel and key input to the
 * SignatureView model. The model calls back through the hooks set in the constructor; its drawPage
 * hook leads to SV_DrawPage, which hands each page slot to a ThumbnailPicture that redraws its
 * cached pixmap only when content, frame or size change, and to BackgroundPicture, which repaints
 * only caption lines that changed or moved. After each step that can move the view, syncScrollBar
 * copies the model's scroll state into the bar under the syncing_ flag, so the bar's own
 * valueChanged is not fed back. The constructor registers the SV_ commands and publishes the
 * window globally; the destructor undoes both.
 */
#include "signature/view/signature_view_window.h"

#include "database/process_state.h"
#include "platform/compat/operator_messages.h"
#include "platform/guarded_handler.h"
#include "platform/main_shell.h"
#include "platform/qt_operator_messages.h"
#include "prober/prober_port.h"
#include "signature/alternate_signatures_view.h"
#include "signature/live_signature_selection.h"
#include "signature/signature_view_keys.h"
#include "signature/view/signature_view_drawing.h"
#include "viewcore/mouse_wheel_hook.h"
#include "viewcore/view_context.h"
#include "viewcore/view_links.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>

#include <cmath>
#include <optional>

namespace ktv
{
namespace
{

    // Set by the constructor and cleared by the destructor only while it still points at that
    // window.
    SignatureViewWindow* gSignatureViewWindow = nullptr;

    int buttonCode(Qt::MouseButton b)
    {
        // Codes: 1 left, 2 right, 4 middle, 0 any other button; the mouse handlers compare against
        // 1 and 2.
        return b == Qt::LeftButton ? 1
                                   : (b == Qt::RightButton ? 2 : (b == Qt::MiddleButton ? 4 : 0));
    }

    // The key code of a key event; 0 for a key the view does not know (it only redraws).
    int keyCode(const QKeyEvent& event)
    {
        // The keypad flag separates keypad plus and minus (kKeyAdd, kKeySubtract) from the main
        // keyboard's; Key_Equal is treated as plus too.
        const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
        switch (event.key()) {
        case Qt::Key_PageUp:
            return kKeyPageUp;
        case Qt::Key_PageDown:
            return kKeyPageDown;
        case Qt::Key_End:
            return kKeyEnd;
        case Qt::Key_Home:
            return kKeyHome;
        case Qt::Key_Up:
            return kKeyUp;
        case Qt::Key_Down:
            return kKeyDown;
        case Qt::Key_Plus:
            return keypad ? kKeyAdd : kKeyPlus;
        case Qt::Key_Equal:
            return kKeyPlus;
        case Qt::Key_Minus:
            return keypad ? kKeySubtract : kKeyMinus;
        default:
            return 0;
        }
    }

    // Re-enables a control when the scope ends, also when an error leaves it.
    class EnableAtEnd
    {
    public:
        explicit EnableAtEnd(QWidget* widget)
            : widget_(widget)
        {
            widget_->setEnabled(false);
        }
        ~EnableAtEnd() { widget_->setEnabled(true); }
        // Copying is deleted so that exactly one destructor re-enables the widget.
        EnableAtEnd(const EnableAtEnd&) = delete;
        EnableAtEnd& operator=(const EnableAtEnd&) = delete;

    private:
        QWidget* widget_;
    };

    // One thumbnail: drawn into its own picture when its content changes, copied to the screen
    // on every paint.
    class ThumbnailPicture : public QWidget
    {
    public:
        ThumbnailPicture(SignatureViewWindow* window, QWidget* parent, int index)
            : QWidget(parent)
            , window_(window)
            , index_(index)
        {
            setObjectName(QStringLiteral("picSignatureView"));
            setProperty("index", index);
            // paintEvent always covers the whole widget with the pixmap, so Qt need not erase it
            // first.
            setAttribute(Qt::WA_OpaquePaintEvent);
            setFocusPolicy(Qt::ClickFocus);
        }

        void setContent(const std::optional<ThumbnailContent>& content)
        {
            // Equal content is skipped only when no frame is shown; with a frame, the call goes on
            // and drops it.
            if (content == content_ && !frame_)
                return;
            content_ = content;
            frame_.reset();
            invalidate();
        }
        // A frame over the thumbnail until its next content; shown at once.
        void setFrame(const QColor& colour)
        {
            frame_ = colour;
            invalidate();
            // repaint draws synchronously, so the frame is on screen before the caller opens a
            // modal window.
            repaint();
        }
        void invalidate()
        {
            // dirty_ forces the next paintEvent to rebuild the pixmap; update only schedules that
            // paint.
            dirty_ = true;
            update();
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            // The pixmap is sized in device pixels, while the ratio set on it lets the painter
            // work in logical coordinates; a resize or a change of screen ratio also rebuilds it.
            const QSize size = this->size() * devicePixelRatio();
            if (dirty_ || cache_.size() != size) {
                cache_ = QPixmap(size);
                cache_.setDevicePixelRatio(devicePixelRatio());
                QPainter painter(&cache_);
                if (content_)
                    SV_DrawSignature(painter, rect(), *content_, window_->fontScale(), frame_);
                else
                    painter.fillRect(rect(), palette().window());
                dirty_ = false;
                // Feeds thumbnailsDrawn(), which counts rebuilds, not paints.
                window_->countThumbnailDrawn();
            }
            QPainter painter(this);
            painter.drawPixmap(0, 0, cache_);
        }
        void mousePressEvent(QMouseEvent* event) override
        {
            runGuarded([&] { window_->thumbnailMouseDown(index_, buttonCode(event->button())); });
        }
        void mouseReleaseEvent(QMouseEvent* event) override
        {
            runGuarded([&] {
                window_->thumbnailMouseUp(
                    index_, buttonCode(event->button()), event->globalPosition().toPoint());
            });
        }
        void mouseDoubleClickEvent(QMouseEvent*) override
        {
            runGuarded([this] { window_->thumbnailDoubleClick(index_); });
        }

    private:
        SignatureViewWindow* window_;
        int index_;
        std::optional<ThumbnailContent> content_;
        std::optional<QColor> frame_;
        QPixmap cache_;
        bool dirty_ = true;
    };

    // The background with the captions below the thumbnails.
    class BackgroundPicture : public QWidget
    {
    public:
        explicit BackgroundPicture(SignatureViewWindow* window)
            : QWidget(window)
            , window_(window)
        {
            setObjectName(QStringLiteral("picBackground"));
            setAutoFillBackground(true);
            setFocusPolicy(Qt::ClickFocus);
        }

        // The captions of thumbnails 0 .. 7 in their places; only changed lines are repainted.
        void setCaptions(
            const std::array<std::optional<ThumbnailContent>, kThumbnailsPerPage>& page,
            const std::array<QRect, kThumbnailsPerPage>& boxes)
        {
            // Both the old and the new line join the region, so a moved caption is erased where it
            // was and drawn where it now is.
            QRegion changed;
            for (std::size_t k = 0; k < page.size(); ++k) {
                const bool moved = boxes[k] != boxes_[k];
                if (!moved && page[k] == captions_[k])
                    continue;
                changed += captionLine(boxes_[k]);
                changed += captionLine(boxes[k]);
            }
            captions_ = page;
            boxes_ = boxes;
            // Nothing is repainted when no caption changed or moved.
            if (!changed.isEmpty())
                update(changed);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            const double scale = window_->fontScale();
            const QColor text = palette().color(QPalette::WindowText);
            // Every present caption is drawn; Qt clips the painting to the region passed to
            // update.
            for (std::size_t k = 0; k < captions_.size(); ++k)
                if (captions_[k])
                    SV_DrawSignatureCaption(painter, boxes_[k], *captions_[k], scale, text);
        }
        void mouseReleaseEvent(QMouseEvent* event) override
        {
            runGuarded([&] {
                window_->backgroundMouseUp(
                    buttonCode(event->button()), event->globalPosition().toPoint());
            });
        }

    private:
        QRect captionLine(const QRect& box) const
        {
            const QFontMetrics metrics(captionFont(window_->fontScale()), this);
            // bottom() is top + height - 1, so the line starts right under the box, where
            // SV_CaptionTexts puts its y; two pixels are added to the font height.
            return QRect(box.left(), box.bottom() + 1, box.width(), metrics.height() + 2);
        }

        SignatureViewWindow* window_;
        std::array<std::optional<ThumbnailContent>, kThumbnailsPerPage> captions_ {};
        std::array<QRect, kThumbnailsPerPage> boxes_ {};
    };

    ThumbnailPicture* picture(QWidget* w)
    {
        // The cast holds because thumbnails_ holds only the ThumbnailPictures made in the
        // constructor.
        return static_cast<ThumbnailPicture*>(w);
    }

} // namespace

SignatureViewWindow* signatureViewWindow()
{
    return gSignatureViewWindow;
}

SignatureViewWindow::SignatureViewWindow(
    CommandRegistry& registry, const BoardModel& model, QWidget* parent)
    : QWidget(parent)
    , registry_(registry)
    , model_(&model)
    , view_(model)
    , runModal_([](QDialog& dialog) { dialog.exec(); })
{
    setObjectName(QStringLiteral("frmKTV_SignatureView"));
    setWindowTitle(QString::fromLatin1(
        kSignatureViewCaption.data(), static_cast<qsizetype>(kSignatureViewCaption.size())));
    setFocusPolicy(Qt::StrongFocus);

    // The thumbnails are children of the background, so their geometry is in its coordinates; they
    // stay hidden until a page gives them content. The event filter on every control sends key
    // presses to SV_HandleKey.
    background_ = new BackgroundPicture(this);
    background_->installEventFilter(this);
    for (int k = 0; k < kThumbnailsPerPage; ++k) {
        auto* thumb = new ThumbnailPicture(this, background_, k);
        thumb->hide();
        thumb->installEventFilter(this);
        thumbnails_[std::size_t(k)] = thumb;
    }
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setObjectName(QStringLiteral("VScroll"));
    scroll_->installEventFilter(this);
    // Run before the connection below, so setting the initial range and value cannot reach the
    // view.
    syncScrollBar();
    connect(scroll_, &QScrollBar::valueChanged, this, guarded([this](int value) {
        // Changes made by syncScrollBar itself are ignored here.
        if (syncing_)
            return;
        view_.scrollTo(value);
        // Syncing again shows in the bar whatever position the view keeps after scrollTo.
        syncScrollBar();
    }));

    view_.setHooks({
        .drawPage = [this] { SV_DrawPage(); },
        .clearView = [this] { SV_ClearView(); },
        .showBackground = [this](bool visible) { background_->setVisible(visible); },
        .zoomBoard = [this](bool in) { registry_.run(in ? keys::BV_Zoom_In : keys::BV_Zoom_Out); },
        .runCommand = [this](std::string_view key) { registry_.run(key); },
    });
    registerCommands();
    HookMouseWheel(this,
        [this](int keyState, int rotation, int x, int y) { MouseWheel(keyState, rotation, x, y); });
    gSignatureViewWindow = this;
    setSignatureViewLink(this);
    // The size is the reference background plus margins of 400 and 800 twips, which layoutControls
    // subtracts again.
    resize(toPixels(kReferenceBackgroundWidth + 400), toPixels(kReferenceBackgroundHeight + 800));
    layoutControls();
}

SignatureViewWindow::~SignatureViewWindow()
{
    // Each global is cleared only if it still names this window, so one registered by another
    // window is kept.
    if (gSignatureViewWindow == this)
        gSignatureViewWindow = nullptr;
    if (signatureViewLink() == this)
        setSignatureViewLink(nullptr);
    // Only the keys this window added are removed from the registry.
    for (const std::string& key : ownKeys_)
        registry_.remove(key);
}

void SignatureViewWindow::registerCommands()
{
    const auto add = [this](std::string_view key, std::function<void()> proc) {
        registry_.add(key, std::move(proc));
        ownKeys_.emplace_back(key);
    };
    // The test list passes its selected component and pin through its view context.
    add(keys::SV_DisplaySignatures,
        [this] { SV_DisplaySignatures(gComponentViewContext.HighlightComponent); });
    add(keys::SV_HighlightPinSignatures,
        [this] { SV_HighlightPinSignatures(gComponentViewContext.HighlightPin); });
    add(keys::SV_HighlightNet, [this] { SV_HighlightNet(); });
    // Wraps a SignatureView sort method so the scroll bar is synced after the sort.
    const auto sort = [this](void (SignatureView::*command)()) {
        return [this, command] {
            (view_.*command)();
            syncScrollBar();
        };
    };
    add(keys::SV_SortByPins, sort(&SignatureView::SV_SortByPins));
    add(keys::SV_SortByDeviation, sort(&SignatureView::SV_SortByDeviation));
    add(keys::SV_SortByJunctionRange, sort(&SignatureView::SV_SortByJunctionRange));
    add(keys::SV_SortByLogicRange, sort(&SignatureView::SV_SortByLogicRange));
    add(keys::SV_SortByLowRange, sort(&SignatureView::SV_SortByLowRange));
    add(keys::SV_SortByMediumRange, sort(&SignatureView::SV_SortByMediumRange));
    add(keys::SV_SortByHighRange, sort(&SignatureView::SV_SortByHighRange));
    add(keys::SV_GoToSelectedPin, [this] { SV_GoToSelectedPin(); });
    add(keys::SV_ViewAlternateSignatures, [this] { SV_ViewAlternateSignatures(); });
}

int SignatureViewWindow::toPixels(double twips) const
{
    const QScreen* s = screen() ? screen() : QApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInch() : 96.0;
    // A twip is 1/1440 inch: at 96 dpi, 400 twips give 400 * 96 / 1440 = 26.7, rounded to 27
    // pixels; 96 dpi is used when no screen is known.
    return int(std::lround(twips * dpi / 1440.0));
}

double SignatureViewWindow::toTwips(int pixels) const
{
    const QScreen* s = screen() ? screen() : QApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInch() : 96.0;
    return pixels * 1440.0 / dpi;
}

double SignatureViewWindow::fontScale() const
{
    // Uses the twip sizes stored by layoutControls, so the scale follows the last layout.
    return SV_FontScale(backgroundHeightTwips_, backgroundWidthTwips_);
}

// ------------------------------------------------------------------------------ layout

void SignatureViewWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isMinimized())
        return;
    layoutControls();
}

void SignatureViewWindow::layoutControls()
{
    const int width = this->width() - toPixels(400);
    const int height = this->height() - toPixels(800);
    // A window too small for the margins keeps its previous layout.
    if (width <= 0 || height <= 0)
        return;
    // The background starts 360 twips from the top, and the scroll bar sits at its right with the
    // same top and height.
    background_->setGeometry(0, toPixels(360), width, height);
    scroll_->setGeometry(width, toPixels(360), scroll_->sizeHint().width(), height);
    // The sizes are stored before the thumbnails are laid out and the page is drawn, so fontScale
    // already uses the new size there.
    backgroundWidthTwips_ = toTwips(width);
    backgroundHeightTwips_ = toTwips(height);
    SV_LayoutThumbnails();
    SV_DrawPage();
}

void SignatureViewWindow::SV_LayoutThumbnails()
{
    // The background keeps its user scale of 1000 x 500 at every size.
    layout_ = ktv::SV_LayoutThumbnails();
    // Each scale factor maps background user units to pixels: a box at user x 100 on a background
    // twice as wide in pixels as in units lands at pixel 200.
    const double sx = background_->width() / kBackgroundUserWidth;
    const double sy = background_->height() / kBackgroundUserHeight;
    for (int k = 0; k < kThumbnailsPerPage; ++k) {
        const ThumbnailBox& b = layout_.boxes[std::size_t(k)];
        thumbnails_[std::size_t(k)]->setGeometry(int(std::lround(b.left * sx)),
            int(std::lround(b.top * sy)), int(std::lround(b.width * sx)),
            int(std::lround(b.height * sy)));
        // A thumbnail whose size did not change would otherwise keep its old pixmap.
        picture(thumbnails_[std::size_t(k)])->invalidate();
    }
}

void SignatureViewWindow::closeEvent(QCloseEvent* event)
{
    // The view lives as long as the main window; the operator cannot close it.
    event->ignore();
}

// ----------------------------------------------------------------------------- drawing

void SignatureViewWindow::SV_DrawPage()
{
    // setContent redraws only thumbnails whose content changed, and only slots with content stay
    // visible.
    const auto page = view_.pageContents();
    std::array<QRect, kThumbnailsPerPage> boxes {};
    for (std::size_t k = 0; k < page.size(); ++k) {
        auto* thumb = picture(thumbnails_[k]);
        // The boxes are taken from the thumbnails' current geometry, so the captions follow the
        // latest layout.
        boxes[k] = thumb->geometry();
        thumb->setContent(page[k]);
        thumb->setVisible(page[k].has_value());
    }
    static_cast<BackgroundPicture*>(background_)->setCaptions(page, boxes);
}

void SignatureViewWindow::SV_ClearView()
{
    std::array<QRect, kThumbnailsPerPage> boxes {};
    for (std::size_t k = 0; k < thumbnails_.size(); ++k) {
        boxes[k] = thumbnails_[k]->geometry();
        picture(thumbnails_[k])->setContent(std::nullopt);
        thumbnails_[k]->hide();
    }
    // An all-empty page makes each caption that was shown differ, so those lines are repainted
    // blank.
    static_cast<BackgroundPicture*>(background_)->setCaptions({}, boxes);
}

void SignatureViewWindow::frameThumbnail(int k, const QColor& colour)
{
    // Indexes outside the page are ignored.
    if (k >= 0 && k < kThumbnailsPerPage)
        picture(thumbnails_[std::size_t(k)])->setFrame(colour);
}

void SignatureViewWindow::syncScrollBar()
{
    const ScrollBarState& s = view_.scrollBar();
    // syncing_ makes the valueChanged raised by setRange or setValue return at once.
    syncing_ = true;
    // The max keeps the range from being inverted when the view's Max is below its Min.
    scroll_->setRange(s.Min, std::max(s.Min, s.Max));
    scroll_->setSingleStep(s.SmallChange);
    scroll_->setPageStep(s.LargeChange);
    scroll_->setValue(s.Value);
    syncing_ = false;
}

void SignatureViewWindow::SV_EnablePopupMenu()
{
    MainShell* shell = mainShell();
    if (!shell)
        return;
    const auto enabled = view_.popupEnabled();
    // Entry i of the enabled flags belongs to the menu item named kSignatureViewPopupItems[i].
    for (std::size_t i = 0; i < enabled.size(); ++i) {
        const std::string_view name = kSignatureViewPopupItems[i];
        shell->setMenuItemEnabled(
            QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())), enabled[i]);
    }
}

// -------------------------------------------------------------------------- procedures

void SignatureViewWindow::SV_DisplaySignatures(const std::string& component)
{
    view_.SV_DisplaySignatures(component);
    // The title is set from the view's caption after the view has taken the new component.
    setWindowTitle(fromCp1252(view_.caption()));
    SV_EnablePopupMenu();
    syncScrollBar();
}

void SignatureViewWindow::SV_HighlightPinSignatures(const std::string& pin)
{
    view_.SV_HighlightPinSignatures(pin);
}

void SignatureViewWindow::SV_DisplayFirstSignaturePin(std::string& pin)
{
    view_.SV_DisplayFirstSignaturePin(pin);
    syncScrollBar();
}

void SignatureViewWindow::SV_GoToSelectedPin()
{
    SV_DisplayFirstSignaturePin(gComponentViewContext.HighlightPin);
}

void SignatureViewWindow::SV_HighlightNet()
{
    const auto entry = view_.entryUnderThumbnail(view_.SelectedThumbnail);
    const auto& table = model_->TestPointTable;
    // No entry under the selected thumbnail, or a test point index outside the table, shows
    // nothing.
    if (!entry || entry->TestPointIndex < 0 || entry->TestPointIndex >= table.count())
        return;
    showMessage("Highlight Net for Pin " + table[std::size_t(entry->TestPointIndex)].Pin.str(),
        MsgButtons::OK, MsgIcon::None);
}

void SignatureViewWindow::SV_ViewAlternateSignatures()
{
    const auto entry = view_.entryUnderThumbnail(view_.SelectedThumbnail);
    if (!entry)
        return;
    AlternateSignaturesView dialog(this);
    dialog.lng_AS_TestPointIndex = entry->TestPointIndex;
    dialog.int_AS_SignatureNo = entry->SlotNumber;
    // The blue frame marks the thumbnail while the dialog runs; the redraw afterwards hands over
    // the content again, and setContent then drops the frame.
    frameThumbnail(view_.SelectedThumbnail, QColor(0, 0, 255));
    runModal_(dialog);
    view_.SV_DrawPage();
}

void SignatureViewWindow::showPinInTestList(const SignatureViewEntry& entry)
{
    ComponentListLink* testList = componentListLink();
    const auto& table = model_->TestPointTable;
    // Nothing happens without a test list link or with an index outside the table.
    if (!testList || entry.TestPointIndex < 0 || entry.TestPointIndex >= table.count())
        return;
    const TestPointRecord& tp = table[std::size_t(entry.TestPointIndex)];
    double x = tp.X;
    double y = tp.Y;
    testList->TL_Display_ComponentPin(x, y);
}

void SignatureViewWindow::SV_OpenLiveSignature()
{
    // When the safety circuit check fails, nothing is selected, framed or opened.
    if (!proberPort().PRB_CheckSafetyCircuit())
        return;
    const auto entry = view_.entryUnderThumbnail(view_.SelectedThumbnail);
    if (!entry)
        return;
    // These globals are set before frmBRLiveASA is run through the registry.
    gLiveTestPoint = entry->TestPointIndex;
    gLiveSignatureSlot = entry->SlotNumber;
    frameThumbnail(view_.SelectedThumbnail, QColor(0, 0, 255));
    registry_.run(keys::frmBRLiveASA);
    view_.SV_DrawPage();
    // With a test list, it refreshes its list for the highlighted component and then shows the
    // entry's pin.
    if (ComponentListLink* testList = componentListLink()) {
        std::string component = gComponentViewContext.HighlightComponent;
        testList->TL_RefreshTestList(component);
        showPinInTestList(*entry);
    }
}

// ------------------------------------------------------------------------------ events

void SignatureViewWindow::SV_HandleKey(int keyCode)
{
    view_.SV_HandleKey(keyCode);
    syncScrollBar();
}

void SignatureViewWindow::MouseWheel(int keyState, int rotation, int x, int y)
{
    // A wheel turn with any key state other than 0 is ignored.
    if (keyState != 0)
        return;
    std::vector<QWidget*> pictures { background_ };
    pictures.insert(pictures.end(), thumbnails_.begin(), thumbnails_.end());
    // Each picture containing the point adds one wheelStep with the rotation.
    for (QWidget* w : pictures)
        if (IsPointInWindow(w, x, y))
            view_.wheelStep(rotation);
    syncScrollBar();
}

void SignatureViewWindow::thumbnailMouseDown(int k, int button)
{
    gProberNoTracking = -1;
    // Any button selects the thumbnail, so a right click selects it before the popup opens.
    view_.SelectedThumbnail = static_cast<std::int16_t>(k);
    if (button != 1)
        return;
    if (const auto entry = view_.entryUnderThumbnail(k)) {
        // The test list calls back the pin's highlight here.
        EnableAtEnd enabled(this);
        showPinInTestList(*entry);
    }
    // Focus goes to the window so the next key press reaches SV_HandleKey.
    setFocus(Qt::MouseFocusReason);
}

void SignatureViewWindow::thumbnailMouseUp(int k, int button, const QPoint& globalPos)
{
    view_.SelectedThumbnail = static_cast<std::int16_t>(k);
    if (button == 2)
        showPopup(globalPos);
}

void SignatureViewWindow::backgroundMouseUp(int button, const QPoint& globalPos)
{
    if (button == 2)
        showPopup(globalPos);
}

void SignatureViewWindow::showPopup(const QPoint& globalPos)
{
    if (MainShell* shell = mainShell())
        shell->showPopupMenu(QStringLiteral("PopUp_SignatureView"), globalPos);
    // Synced after showPopupMenu returns, in case the chosen command moved the view.
    syncScrollBar();
}

void SignatureViewWindow::thumbnailDoubleClick(int k)
{
    // The prober does not follow the cursor while the live signature is open; the operator's
    // choice comes back afterwards, also when the window ends in an error.
    struct KeepTrackCursor {
        // `kept` is read when `keep` is made, before the tracking cursor is set to -1 below;
        // objects are destroyed in reverse order, so the background is enabled again first and the
        // cursor restored last.
        std::int16_t kept = gProberTrackCursor;
        ~KeepTrackCursor()
        {
            gProberTrackCursor = kept;
            proberPort().PRB_UpdateTestingLight();
        }
    } keep;
    gProberNoTracking = -1;
    gProberTrackCursor = -1;
    proberPort().PRB_UpdateTestingLight();
    view_.SelectedThumbnail = static_cast<std::int16_t>(k);
    // The background takes no input while the live signature is open.
    EnableAtEnd enabled(background_);
    SV_OpenLiveSignature();
}

void SignatureViewWindow::keyPressEvent(QKeyEvent* event)
{
    runGuarded([&] { SV_HandleKey(keyCode(*event)); });
}

bool SignatureViewWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        runGuarded([&] { SV_HandleKey(keyCode(*static_cast<QKeyEvent*>(event))); });
        // Returning true consumes the key, so the scroll bar or thumbnail does not also handle it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ktv
