// The signature view frmKTV_SignatureView ("Signature View"): the background picBackground with
// the eight thumbnails picSignatureView (their index in the property "index") and the scroll bar
// VScroll. The window turns mouse, wheel and key events into the procedures of its working part
// (signature/signature_view.h), registers its procedures (SV_...) with the command registry and
// draws the page: only the thumbnails whose content changed are drawn again.
#pragma once

#include "platform/command_registry.h"
#include "signature/signature_view.h"
#include "viewcore/view_links.h"

#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QDialog;
class QScrollBar;

namespace ktv
{

class SignatureViewWindow : public QWidget, public SignatureViewLink
{
    Q_OBJECT
public:
    explicit SignatureViewWindow(CommandRegistry& registry = commands(),
        const BoardModel& model = gBoardModel, QWidget* parent = nullptr);
    ~SignatureViewWindow() override;

    SignatureView& view() { return view_; }
    QWidget* background() const { return background_; }
    QWidget* thumbnail(int k) const { return thumbnails_[std::size_t(k)]; }
    QScrollBar* scrollBar() const { return scroll_; }

    // Public procedures.
    void MouseWheel(int keyState, int rotation, int x, int y);
    void SV_DisplaySignatures(const std::string& component);
    void SV_HighlightNet();
    void SV_HighlightPinSignatures(const std::string& pin);
    void SV_DisplayFirstSignaturePin(std::string& pin) override;
    void SV_GoToSelectedPin();
    void SV_ViewAlternateSignatures();

    // Events of the thumbnails and the background (buttons: 1 left, 2 right), also used by tests.
    void thumbnailMouseDown(int k, int button);
    void thumbnailMouseUp(int k, int button, const QPoint& globalPos);
    void thumbnailDoubleClick(int k);
    void backgroundMouseUp(int button, const QPoint& globalPos);
    // A key on any of the window's controls.
    void SV_HandleKey(int keyCode);

    // How the modal windows opened from the view are run (tests close them at once).
    void setModalRunner(std::function<void(QDialog&)> runner) { runModal_ = std::move(runner); }

    // Thumbnails drawn since the window was made.
    int thumbnailsDrawn() const { return thumbnailsDrawn_; }
    void countThumbnailDrawn() { ++thumbnailsDrawn_; }
    // The caption font's scale for the background's present size.
    double fontScale() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerCommands();
    void layoutControls();
    void SV_LayoutThumbnails();
    void SV_DrawPage();
    void SV_ClearView();
    void SV_EnablePopupMenu();
    void SV_OpenLiveSignature();
    void syncScrollBar();
    void showPopup(const QPoint& globalPos);
    void frameThumbnail(int k, const QColor& colour);
    // The test list shows the pin nearest to the test point of `entry`.
    void showPinInTestList(const SignatureViewEntry& entry);
    int toPixels(double twips) const;
    double toTwips(int pixels) const;

    CommandRegistry& registry_;
    const BoardModel* model_;
    std::vector<std::string> ownKeys_;
    SignatureView view_;
    QWidget* background_ = nullptr;
    std::array<QWidget*, kThumbnailsPerPage> thumbnails_ {};
    QScrollBar* scroll_ = nullptr;
    ThumbnailLayout layout_;
    double backgroundWidthTwips_ = kReferenceBackgroundWidth;
    double backgroundHeightTwips_ = kReferenceBackgroundHeight;
    std::function<void(QDialog&)> runModal_;
    bool syncing_ = false;
    int thumbnailsDrawn_ = 0;
};

// The signature view in use (the one the program shows), or nullptr.
SignatureViewWindow* signatureViewWindow();

} // namespace ktv
