// The signature view window under the offscreen platform: its commands through the registry, keys
// and wheel, the pages it draws, the test list driving it and its clicks back to the test list,
// the live signature and the popup menu.
#include "qt_test_environment.h"
#include "signature_view_board.h"

#include "database/process_state.h"
#include "database/settings.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/operator_messages.h"
#include "platform/main_shell.h"
#include "prober/recording_prober_port.h"
#include "signature/alternate_signatures_view.h"
#include "signature/live_signature_selection.h"
#include "signature/view/signature_view_window.h"
#include "testlist/test_list_window.h"
#include "viewcore/view_context.h"

#include <QCloseEvent>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <map>

namespace ktv
{
namespace
{

    using svfixture::addPins;
    using svfixture::addTestPoint;
    using svfixture::SlotSpec;

    // The main window as the view sees it: popup entries switched, popups shown and answered.
    class FakeShell : public MainShell
    {
    public:
        // FakeShell keeps the registry by reference, so the registry must outlive it; the fixture
        // declares registry before shell, which builds and destroys them in that order.
        explicit FakeShell(CommandRegistry& registry)
            : registry_(registry)
        {
        }
        void MDI_MenuSwitchHandler(const QString&) override { }
        void setStatusText(int, const QString&) override { }
        QString statusText(int) const override { return {}; }
        // Records the caption, then answers at once with answer and runs it, so a test sees the
        // chosen entry's effect before this call returns; an empty answer records the popup but
        // runs nothing.
        void showPopupMenu(const QString& caption, const QPoint&) override
        {
            popups.push_back(caption);
            selected_ = answer;
            MDI_ProcessPopupMenuSelection();
        }
        QString strPopupMenuSelected() const override { return selected_; }
        void setStrPopupMenuSelected(const QString& key) override { selected_ = key; }
        // The selected key doubles as a command name, so an answer only acts if it names a command
        // in the registry, such as SV_SortByPins.
        void MDI_ProcessPopupMenuSelection() override
        {
            if (!selected_.isEmpty())
                registry_.run(selected_.toStdString());
        }
        void MDI_DisableOrEnableAutoAlignToolBarButton(bool) override { }
        // Keeps the last state set for each entry name; tests read it with at(), which throws if
        // the view never set that entry.
        void setMenuItemEnabled(const QString& name, bool enabled) override
        {
            items[name] = enabled;
        }
        void setCaption(const QString&) override { }
        QWidget* shellWindow() override { return nullptr; }

        QString answer; // the entry the operator chooses
        // Captions in the order popups were shown, so a test can count how many clicks opened one.
        QStringList popups;
        std::map<QString, bool> items;

    private:
        CommandRegistry& registry_;
        QString selected_;
    };

    class SignatureViewWindowTest : public ::testing::Test
    {
    protected:
        // Saves the global settings before the signature colours are overwritten, so TearDown can
        // restore them; the pixel tests compare against these colours.
        void SetUp() override
        {
            gBoardModel.reset();
            saved_ = gGlobalSettings;
            gCfgSignatureBackgroundColour = 0x808080;
            gCfgSignatureAxisColour = 0;
            gCfgSignatureLearntColour = 0x00FFFF; // yellow
            gCfgSignatureCurrentColour = 0xFF0000; // blue
            gComponentViewContext.HighlightComponent.clear();
            gComponentViewContext.HighlightPin.clear();
            // Installs the fakes as process-wide services before the window exists; TearDown
            // clears them only after both windows are destroyed.
            setOperatorMessages(&messages);
            setMainShell(&shell);
            setProberPort(&prober);
            // The zoom and sort-menu commands are stubs that log their names, letting tests check
            // which commands the window forwarded; the clear-checked stub does nothing.
            registry.add("BV_Zoom_In", [this] { log.emplace_back("BV_Zoom_In"); });
            registry.add("BV_Zoom_Out", [this] { log.emplace_back("BV_Zoom_Out"); });
            registry.add("MDI_ClearSignatureSort_Checked_MenuItems", [] {});
            registry.add("MDI_CheckSignatureSortPinsMenuItem",
                [this] { log.emplace_back("MDI_CheckSignatureSortPinsMenuItem"); });
            // The window is built last, from the registry the stubs already sit in; tests then run
            // its commands, such as SV_DisplaySignatures, by name through that registry.
            window = std::make_unique<SignatureViewWindow>(registry);
        }
        void TearDown() override
        {
            // Destroys the test list before the window, and both before the services they use are
            // cleared.
            testList.reset();
            window.reset();
            setProberPort(nullptr);
            setMainShell(nullptr);
            setOperatorMessages(nullptr);
            gGlobalSettings = saved_;
            gBoardModel.reset();
        }

        // The display command takes its component from the shared view context, so the context is
        // set first; the ASSERT inside this void helper ends only the helper, not the test.
        void show(const char* component)
        {
            gComponentViewContext.HighlightComponent = component;
            ASSERT_TRUE(registry.run("SV_DisplaySignatures"));
        }
        // Counts the thumbnails not hidden out of the fixed page of kThumbnailsPerPage; with 11
        // pins and the page starting at pin 11, the count is 1.
        int visibleThumbnails() const
        {
            int n = 0;
            for (int k = 0; k < kThumbnailsPerPage; ++k)
                n += !window->thumbnail(k)->isHidden();
            return n;
        }
        // Renders the thumbnail widget offscreen so tests can compare its pixels.
        QImage thumbnailImage(int k) const { return window->thumbnail(k)->grab().toImage(); }

        CommandRegistry registry;
        RecordingMessages messages;
        FakeShell shell { registry };
        test::RecordingProberPort prober;
        std::vector<std::string> log;
        std::unique_ptr<SignatureViewWindow> window;
        std::unique_ptr<TestListWindow> testList;
        GlobalSettings saved_;
    };

    TEST_F(SignatureViewWindowTest, ShowsTheComponentOfTheCommandWithItsControls)
    {
        EXPECT_EQ(window->objectName(), "frmKTV_SignatureView");
        EXPECT_EQ(window->windowTitle(), "Signature View");
        // All eight thumbnails share the name picSignatureView, so findChildren by that name
        // counts them.
        EXPECT_EQ(window->findChildren<QWidget*>("picSignatureView").size(), 8);
        EXPECT_NE(window->findChild<QWidget*>("picBackground"), nullptr);
        addPins(gBoardModel, "U1", 11);
        show("U1");
        EXPECT_EQ(window->windowTitle(), "Signature View - [U1]");
        EXPECT_EQ(visibleThumbnails(), 8);
        QScrollBar* scroll = window->findChild<QScrollBar*>("VScroll");
        ASSERT_NE(scroll, nullptr);
        // The scroll bar runs from 1 to the pin count with a step of one page of 8, so its value
        // is the 1-based first pin of the page.
        EXPECT_EQ(scroll->minimum(), 1);
        EXPECT_EQ(scroll->maximum(), 11);
        EXPECT_EQ(scroll->pageStep(), 8);
        EXPECT_TRUE(shell.items.at("mnuPU_SV_SortByLow"));
        EXPECT_FALSE(shell.items.at("mnuPU_SV_SortByJunction"));
        EXPECT_TRUE(shell.items.at("mnuPU_SV_ViewAlternateSignatures"));

        // The operator drags the scroll bar.
        scroll->setValue(11);
        // Moving the scroll bar widget updates the view model's scroll value as well.
        EXPECT_EQ(window->view().scrollBar().Value, 11);
        EXPECT_EQ(visibleThumbnails(), 1);

        // Sorting resets the page to the first pin and checks the sort menu entry through the stub
        // command.
        ASSERT_TRUE(registry.run("SV_SortByPins"));
        EXPECT_EQ(scroll->value(), 1);
        EXPECT_EQ(log.back(), "MDI_CheckSignatureSortPinsMenuItem");

        // An unlearnt component: nothing listed, every popup entry off.
        addTestPoint(gBoardModel, "U9", "1", { { 4, 0, kSetupLearn } });
        show("U9");
        // The title for an unlearnt component is checked exactly as the window builds it.
        EXPECT_EQ(window->windowTitle(), "Signature View - [U9] - Unlearnt]");
        EXPECT_EQ(visibleThumbnails(), 0);
        // The map still holds the entries set while U1 was shown, so every one of them must have
        // been switched off for U9.
        for (const auto& [name, on] : shell.items)
            EXPECT_FALSE(on) << name.toStdString();
    }

    // Each step starts from the value the previous one left: End goes to the last pin (20), Home
    // to 1, PageDown adds the page step of 8 to give 9, Down adds one to give 10, Up takes one
    // back to 9, and PageUp takes 8 to land on 1.
    TEST_F(SignatureViewWindowTest, KeysAndTheWheelPageThroughAndZoomTheBoard)
    {
        addPins(gBoardModel, "U1", 20);
        show("U1");
        // The window is shown so key and wheel events reach its widgets.
        window->show();
        const struct {
            int key;
            Qt::KeyboardModifiers modifiers;
            int value;
        } steps[] = {
            { Qt::Key_End, Qt::NoModifier, 20 },
            { Qt::Key_Home, Qt::NoModifier, 1 },
            { Qt::Key_PageDown, Qt::NoModifier, 9 },
            { Qt::Key_Down, Qt::NoModifier, 10 },
            { Qt::Key_Up, Qt::NoModifier, 9 },
            { Qt::Key_PageUp, Qt::NoModifier, 1 },
        };
        for (const auto& s : steps) {
            // Keys sent to a thumbnail page the view just as keys sent to the window do.
            QTest::keyClick(window->thumbnail(0), Qt::Key(s.key), s.modifiers);
            EXPECT_EQ(window->scrollBar()->value(), s.value) << s.key;
        }
        // Keypad plus, equals and minus are forwarded as zoom commands whether they reach the
        // background, the window or the scroll bar, and they leave the page where it was.
        QTest::keyClick(window->background(), Qt::Key_Plus, Qt::KeypadModifier);
        QTest::keyClick(window.get(), Qt::Key_Equal);
        QTest::keyClick(window->scrollBar(), Qt::Key_Minus);
        EXPECT_EQ(log, (std::vector<std::string> { "BV_Zoom_In", "BV_Zoom_In", "BV_Zoom_Out" }));
        EXPECT_EQ(window->scrollBar()->value(), 1);

        // A wheel notch down over a thumbnail moves two positions (thumbnail and background),
        // over the background between thumbnails one; with Ctrl held none.
        const auto wheel = [&](QWidget* over, QPoint at, int delta, Qt::KeyboardModifiers mods) {
            const QPointF global = over->mapToGlobal(QPointF(at));
            QWheelEvent event(QPointF(at), global, QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                Qt::NoScrollPhase, false);
            QApplication::sendEvent(over, &event);
        };
        wheel(window->thumbnail(1), QPoint(10, 10), -120, Qt::NoModifier);
        EXPECT_EQ(window->scrollBar()->value(), 3);
        wheel(window->background(), QPoint(2, 2), -120, Qt::NoModifier);
        EXPECT_EQ(window->scrollBar()->value(), 4);
        // An upward notch over a thumbnail moves back two positions, from 4 to 2.
        wheel(window->thumbnail(1), QPoint(10, 10), 120, Qt::NoModifier);
        EXPECT_EQ(window->scrollBar()->value(), 2);
        wheel(window->thumbnail(1), QPoint(10, 10), -120, Qt::ControlModifier);
        EXPECT_EQ(window->scrollBar()->value(), 2);
    }

    TEST_F(SignatureViewWindowTest, PagingTwoThousandPinsDrawsOnlyTheThumbnailsShown)
    {
        addPins(gBoardModel, "U1", 2000);
        show("U1");
        window->show();
        // Pending events are handled so the first paint has happened before the counter is read.
        QCoreApplication::processEvents();
        window->grab();
        // thumbnailsDrawn is cumulative; the first page draws at most the 8 thumbnails shown,
        // however many pins the component has.
        const int drawn = window->thumbnailsDrawn();
        EXPECT_LE(drawn, 8);
        // PageDown brings 8 new pins onto the page, each drawn once: drawn + 8.
        QTest::keyClick(window.get(), Qt::Key_PageDown);
        window->grab();
        EXPECT_EQ(window->thumbnailsDrawn(), drawn + 8);
        // Marking a pin of the page draws that thumbnail alone.
        gComponentViewContext.HighlightPin = padText("12", 20);
        ASSERT_TRUE(registry.run("SV_HighlightPinSignatures"));
        window->grab();
        EXPECT_EQ(window->thumbnailsDrawn(), drawn + 9);
        // Nothing changed: a repaint copies the pictures.
        window->grab();
        EXPECT_EQ(window->thumbnailsDrawn(), drawn + 9);
    }

    // Pixels in a colour inside the picture's lower half (below the texts on the thumbnail).
    int countBelowTexts(const QImage& image, QColor colour)
    {
        int n = 0;
        for (int y = image.height() / 4; y < image.height() - 6; ++y)
            for (int x = 6; x < image.width() - 6; ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    }

    TEST_F(SignatureViewWindowTest, AFailedPinsThumbnailShowsItsCurrentCurveApart)
    {
        // Pin 2 is set up as failed; the comment on show gives the order it sorts in, which puts
        // the failed pin's thumbnail at index 0.
        addTestPoint(gBoardModel, "U1", "1", { { 4, 2, kSetupPass } });
        addTestPoint(gBoardModel, "U1", "2", { { 4, 60, kSetupFail } });
        addTestPoint(gBoardModel, "U1", "3", { { 4, 1, kSetupPass } });
        show("U1"); // deviation order: pins 2, 1, 3
        window->show();
        ASSERT_EQ(visibleThumbnails(), 3);
        const QImage failed = thumbnailImage(0);
        const QImage passed = thumbnailImage(1);
        const QImage passedToo = thumbnailImage(2);
        ASSERT_FALSE(failed.isNull());
        // The current colour configured in SetUp draws as pure blue, so this is the colour its
        // curve is counted in.
        const QColor current(0, 0, 255);
        // Pins of equal curves look alike below their texts; the failed current curve lies apart.
        const auto lowerHalf
            = [](const QImage& i) { return i.copy(0, i.height() / 4, i.width(), i.height() / 2); };
        // The two passed pins draw identical regions, so any difference from the failed pin comes
        // from its curve.
        EXPECT_EQ(lowerHalf(passed), lowerHalf(passedToo));
        EXPECT_NE(lowerHalf(failed), lowerHalf(passed));
        EXPECT_GT(countBelowTexts(failed, current), 20);
        EXPECT_GT(countBelowTexts(passed, current), 20);
        // Both thumbnails draw a current curve, but their pixel counts differ, which shows the
        // failed curve is drawn in another place.
        EXPECT_NE(countBelowTexts(failed, current), countBelowTexts(passed, current));

        // A marked pin's thumbnail gets a red frame.
        const QColor red(255, 0, 0);
        // Column 1 at mid-height lies on the thumbnail frame; it is not red before any pin is
        // marked.
        EXPECT_NE(passed.pixelColor(1, passed.height() / 2), red);
        gComponentViewContext.HighlightPin = padText("1", 20);
        ASSERT_TRUE(registry.run("SV_HighlightPinSignatures"));
        // The same pixel position is reused for the other thumbnails, since all thumbnails share
        // one size.
        EXPECT_EQ(thumbnailImage(1).pixelColor(1, passed.height() / 2), red);
        EXPECT_NE(thumbnailImage(0).pixelColor(1, passed.height() / 2), red);
    }

    TEST_F(SignatureViewWindowTest, ThePinHighlightFollowsTheTestList)
    {
        // U1 pin 2 is given two slots, so it has two signatures in the list.
        addTestPoint(gBoardModel, "U1", "1", { {} }, 1000, 1000);
        addTestPoint(gBoardModel, "U1", "2", { {}, { 8, 5 } }, 1100, 1000);
        addTestPoint(gBoardModel, "R1", "1", { {} }, 3000, 1000);
        addTestPoint(gBoardModel, "R1", "2", { {} }, 3100, 1000);
        gTestPointsChanged = -1;
        // Creating the test list selects a component on its own, and the signature window follows
        // it, so its title names that component.
        testList = std::make_unique<TestListWindow>(registry);
        const std::string first(trimBlanks(gComponentViewContext.HighlightComponent));
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(window->windowTitle().toStdString(), "Signature View - [" + first + "]");

        // Collects the trimmed pin of each highlighted entry in list order; a pin with two
        // signatures appears twice, which is why U1 pin 2 gives "2 2 ".
        const auto marked = [&] {
            std::string pins;
            const auto& list = window->view().list();
            for (std::int32_t p = 0; p < list.entries().count(); ++p)
                if (list.entries()[std::size_t(p)].Highlighted)
                    pins += std::string(trimBlanks(list.SV_GetSignaturePin(p))) + " ";
            return pins;
        };
        // Row U1, then its pin 2 in the component view.
        std::string u1 = "U1";
        testList->TL_Select_Component(u1);
        EXPECT_EQ(window->windowTitle(), "Signature View - [U1]");
        double x = 1100, y = 1000;
        // The point 1100, 1000 is U1 pin 2, so both of its signatures are marked.
        testList->TL_Display_ComponentPin(x, y);
        EXPECT_EQ(marked(), "2 2 ");
        // Other rows by key: their signatures, none marked.
        testList->listKeyDown(Qt::Key_End, Qt::NoModifier);
        testList->listKeyDown(Qt::Key_Home, Qt::NoModifier);
        EXPECT_EQ(window->windowTitle(), "Signature View - [R1]");
        EXPECT_EQ(marked(), "");
        // A click on a thumbnail shows its pin in the test list, which marks it here.
        window->thumbnailMouseDown(1, 1);
        EXPECT_EQ(testList->findChild<QLabel*>("lblPin")->text(), "2");
        EXPECT_EQ(marked(), "2 ");
        // After the round trip through the test list, the window is enabled and gProberNoTracking
        // is -1.
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(gProberNoTracking, -1);
    }

    TEST_F(SignatureViewWindowTest, ADoubleClickOpensTheLiveSignatureWhenTheSafetyCircuitAllows)
    {
        addTestPoint(gBoardModel, "U1", "1", { {}, { 8, 50 } });
        show("U1"); // slot 2 first
        window->show();
        std::vector<std::pair<std::int32_t, std::int16_t>> opened;
        bool framedBlue = false;
        bool backgroundEnabled = true;
        // The stub runs while the live signature is open: it records the live test point and slot,
        // and samples the thumbnail frame colour and whether the background is enabled.
        registry.add("frmBRLiveASA", [&] {
            opened.emplace_back(gLiveTestPoint, gLiveSignatureSlot);
            const QImage image = thumbnailImage(0);
            framedBlue = image.pixelColor(1, image.height() / 2) == QColor(0, 0, 255);
            backgroundEnabled = window->background()->isEnabled();
        });
        gProberTrackCursor = 0;
        gProberNoTracking = 0;
        // With the safety check refused, nothing opens, gProberNoTracking is set to -1 and
        // gProberTrackCursor keeps its 0.
        prober.results["PRB_CheckSafetyCircuit"] = false;
        window->thumbnailDoubleClick(0);
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(gProberNoTracking, -1);
        EXPECT_EQ(gProberTrackCursor, 0);

        prober.results["PRB_CheckSafetyCircuit"] = true;
        gProberTrackCursor = -1;
        window->thumbnailDoubleClick(0);
        ASSERT_EQ(opened.size(), 1u);
        // Test point 0, slot 2: the single test point's second slot is the first thumbnail.
        EXPECT_EQ(opened[0], (std::pair<std::int32_t, std::int16_t> { 0, 2 }));
        EXPECT_TRUE(framedBlue);
        // The background is disabled only while the live signature runs and is enabled again
        // afterwards; gProberTrackCursor keeps the -1 set before the click.
        EXPECT_FALSE(backgroundEnabled);
        EXPECT_TRUE(window->background()->isEnabled());
        EXPECT_EQ(gProberTrackCursor, -1);
        // The frame lasts until the redraw that follows.
        EXPECT_NE(
            thumbnailImage(0).pixelColor(1, thumbnailImage(0).height() / 2), QColor(0, 0, 255));
    }

    TEST_F(SignatureViewWindowTest, ThePopupMenuSortsAndOpensTheAlternates)
    {
        addPins(gBoardModel, "U1", 3);
        show("U1");
        // The answer is set before the click because FakeShell answers and runs it inside
        // showPopupMenu.
        shell.answer = "SV_SortByPins";
        window->thumbnailMouseUp(2, 2, QPoint(5, 5));
        EXPECT_EQ(shell.popups, QStringList { "PopUp_SignatureView" });
        EXPECT_EQ(window->view().sortMode(), kSortByPins);
        EXPECT_EQ(window->view().SelectedThumbnail, 2);
        // A button-1 release over the background opens no popup; a button-2 release does.
        window->backgroundMouseUp(1, QPoint(5, 5));
        EXPECT_EQ(shell.popups.size(), 1);

        std::vector<std::pair<std::int32_t, std::int16_t>> shown;
        // The modal runner stands in for showing the dialog, so the test reads the alternates
        // dialog's test point and signature number without blocking.
        window->setModalRunner([&](QDialog& dialog) {
            auto& alternates = dynamic_cast<AlternateSignaturesView&>(dialog);
            shown.emplace_back(alternates.lng_AS_TestPointIndex, alternates.int_AS_SignatureNo);
        });
        shell.answer = "SV_ViewAlternateSignatures";
        window->backgroundMouseUp(2, QPoint(5, 5));
        // After sorting by pins, the selected thumbnail 2 is test point 2, shown with signature 1.
        EXPECT_EQ(shown, (std::vector<std::pair<std::int32_t, std::int16_t>> { { 2, 1 } }));

        // The message names the pin of the selected thumbnail, padded to 20 characters.
        ASSERT_TRUE(registry.run("SV_HighlightNet"));
        EXPECT_EQ(messages.texts(),
            std::vector<std::string> { "Highlight Net for Pin " + padText("3", 20) });

        // Go to Selected Pin starts the page at the test list's pin.
        gComponentViewContext.HighlightPin = "2";
        ASSERT_TRUE(registry.run("SV_GoToSelectedPin"));
        EXPECT_EQ(window->scrollBar()->value(), 2);
        EXPECT_EQ(gComponentViewContext.HighlightPin, padText("2", 20));
    }

    TEST_F(SignatureViewWindowTest, TheOperatorCannotCloseItAndItLaysOutInTwips)
    {
        // A new QCloseEvent starts accepted, so finding it not accepted shows the window ignored
        // the close.
        QCloseEvent close;
        QApplication::sendEvent(window.get(), &close);
        EXPECT_FALSE(close.isAccepted());

        window->show();
        const double dpi = window->logicalDpiX();
        // Converts twips to pixels at the window's logical DPI, with 1440 twips to the inch.
        const auto px = [dpi](double twips) { return int(std::lround(twips * dpi / 1440.0)); };
        window->resize(px(9400), px(6130));
        const QRect bg = window->background()->geometry();
        // The background starts below a top band of 360 twips and leaves 400 twips on the right
        // and 800 twips of height for the other controls; the scroll bar fills the strip to its
        // right at the same height.
        EXPECT_EQ(bg, QRect(0, px(360), window->width() - px(400), window->height() - px(800)));
        EXPECT_EQ(window->scrollBar()->geometry().left(), bg.width());
        EXPECT_EQ(window->scrollBar()->geometry().height(), bg.height());
        // At 9400 by 6130 twips the font scale is 1; at 4900 by 3465 twips it falls to about 0.25.
        EXPECT_NEAR(window->fontScale(), 1.0, 0.02);
        // Thumbnail 5 at (262, 255) of the background's 1000 x 500.
        const QRect t5 = window->thumbnail(5)->geometry();
        EXPECT_NEAR(t5.left(), 262.0 * bg.width() / 1000, 1);
        EXPECT_NEAR(t5.top(), 255.0 * bg.height() / 500, 1);
        EXPECT_NEAR(t5.width(), 230.0 * bg.width() / 1000, 1);
        window->resize(px(4900), px(3465));
        EXPECT_NEAR(window->fontScale(), 0.25, 0.02);
    }

} // namespace
} // namespace ktv
