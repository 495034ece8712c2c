/*
 * The test-list window: a grid of component rows beside labels and a picture of the highlighted
 * component, with a toolbar and a hidden line editor for renaming. Mouse, key and wheel events
 * from the grid view and two helper widgets are sent through runGuarded into the window's
 * handlers. The window registers its procedures in the CommandRegistry under string keys and runs
 * other windows' procedures through it. gComponentViewContext carries the highlighted component
 * and pin to the drawing engine and the signature and board views. Test runs go through runTests,
 * which lets only the stop command through, drives a TestRunner that calls back into the window,
 * leaves test mode and reports the first error.
 */
#include "testlist/test_list_window.h"

#include "database/board_query.h"
#include "database/process_state.h"
#include "platform/command_guard.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/operator_messages.h"
#include "platform/file_dialogs.h"
#include "platform/guarded_handler.h"
#include "platform/main_shell.h"
#include "platform/qt_operator_messages.h"
#include "prober/prober_keys.h"
#include "prober/prober_port.h"
#include "prober/prober_state.h"
#include "signature/hmx.h"
#include "signature/instrument_error.h"
#include "signature/signature_view_keys.h"
#include "testlist/critical_nets.h"
#include "testlist/run_state.h"
#include "testlist/test_list_keys.h"
#include "testlist/test_list_rows.h"
#include "testlist/test_summary_dialog.h"
#include "viewcore/drawing_engine.h"
#include "viewcore/grid_fit.h"
#include "viewcore/mouse_wheel_hook.h"
#include "viewcore/view_context.h"
#include "viewcore/view_navigation.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace ktv
{

namespace
{

    // Set by the constructor and cleared by the destructor only while it still points to that
    // window; testListWindow() returns it, and it is null before construction and after
    // destruction.
    TestListWindow* gTestListWindow = nullptr;

    // A white 16 x 16 pixmap, used for images 0 and 2 and as the base of every drawn icon.
    QPixmap blankIcon()
    {
        QPixmap p(16, 16);
        p.fill(Qt::white);
        return p;
    }

    QPixmap drawnIcon(const std::function<void(QPainter&)>& draw)
    {
        QPixmap p = blankIcon();
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
        return p;
    }

    // The list's grid: mouse and key events go to the window's handlers instead of the view's own
    // selection.
    class TestListGridView : public QTableView
    {
    public:
        // The window pointer is kept for the handlers below; Qt's parent ownership means the view
        // is destroyed with the window.
        explicit TestListGridView(TestListWindow* window)
            : QTableView(window)
            , window_(window)
        {
        }

    protected:
        // The window's wheel hook scrolls the grid by pages; the view's own steps would add to it.
        void wheelEvent(QWheelEvent* event) override { event->accept(); }

        // Modifiers are packed as a mask: 1 for Shift, 2 for Ctrl, 4 for Alt, so Shift+Ctrl gives
        // 3.
        static int shiftCode(Qt::KeyboardModifiers m)
        {
            return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0)
                | (m & Qt::AltModifier ? 4 : 0);
        }
        // Left is 1, right 2 and middle 4; any other button gives 0.
        static int buttonCode(Qt::MouseButton b)
        {
            return b == Qt::LeftButton
                ? 1
                : (b == Qt::RightButton ? 2 : (b == Qt::MiddleButton ? 4 : 0));
        }
        void mousePressEvent(QMouseEvent* event) override
        {
            // Rows are passed 1-based, because grid row 0 is the header: model row 4 becomes grid
            // row 5. A click outside any cell passes -1 for both row and column.
            const QModelIndex at = indexAt(event->position().toPoint());
            runGuarded([&] {
                window_->gridMouseDown(buttonCode(event->button()), shiftCode(event->modifiers()),
                    at.isValid() ? at.row() + 1 : -1, at.isValid() ? at.column() : -1);
            });
        }
        void mouseReleaseEvent(QMouseEvent* event) override
        {
            runGuarded([&] {
                window_->gridMouseUp(
                    buttonCode(event->button()), event->globalPosition().toPoint());
            });
        }
        void mouseDoubleClickEvent(QMouseEvent* event) override
        {
            const QModelIndex at = indexAt(event->position().toPoint());
            // A double click outside any cell passes row 0, which gridDoubleClick ignores.
            runGuarded([&] { window_->gridDoubleClick(at.isValid() ? at.row() + 1 : 0); });
        }
        // The view's own handling of mouse moves never runs.
        void mouseMoveEvent(QMouseEvent*) override { }
        void keyPressEvent(QKeyEvent* event) override
        {
            // Return and Enter arrive as code 13; any other key with printable text passes the
            // code of its first character. Arrow and function keys with no text are not passed on
            // here.
            if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
                runGuarded([this] { window_->gridKeyPress(13); });
            else if (!event->text().isEmpty() && event->text().at(0).isPrint())
                runGuarded([&] { window_->gridKeyPress(event->text().at(0).unicode()); });
        }

    private:
        TestListWindow* window_;
    };

    // A focusable 10 x 10 widget that receives the list's navigation keys. Focus is given back to
    // it after clicks and edits, so keys reach listKeyDown instead of the grid view.
    class KeyboardPicture : public QWidget
    {
    public:
        explicit KeyboardPicture(TestListWindow* window)
            : QWidget(window)
            , window_(window)
        {
            setObjectName(QStringLiteral("picTestListKeyboardHandler"));
            setFocusPolicy(Qt::StrongFocus);
        }

    protected:
        void keyPressEvent(QKeyEvent* event) override
        {
            runGuarded([&] { window_->listKeyDown(event->key(), event->modifiers()); });
        }

    private:
        TestListWindow* window_;
    };

    class ComponentPicture : public QWidget
    {
    public:
        // Paints the window's BoardPicture, which it shares by reference and does not own.
        // WA_OpaquePaintEvent means Qt does not clear the background first, so paintEvent must
        // cover the whole area itself.
        ComponentPicture(TestListWindow* window, BoardPicture& picture)
            : QWidget(window)
            , window_(window)
            , picture_(picture)
        {
            setObjectName(QStringLiteral("picComponentView"));
            setAttribute(Qt::WA_OpaquePaintEvent);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            // Before the picture has a size, a white fill covers the area.
            if (picture_.size().isEmpty())
                painter.fillRect(rect(), Qt::white);
            else
                picture_.paint(painter);
        }
        void mousePressEvent(QMouseEvent* event) override
        {
            const PictureMapping& m = picture_.mapping();
            // A mapping with no width means nothing has been drawn yet, so a click has no board
            // position and is ignored.
            if (m.width() <= 0)
                return;
            // Pixel positions become board coordinates. They are kept as non-const locals because
            // TL_Display_ComponentPin takes references.
            double x = m.boardX(event->position().x());
            double y = m.boardY(event->position().y());
            runGuarded([&] { window_->TL_Display_ComponentPin(x, y); });
        }
        void mouseDoubleClickEvent(QMouseEvent*) override
        {
            runGuarded([this] { window_->TL_AsaView(); });
        }

    private:
        TestListWindow* window_;
        BoardPicture& picture_;
    };

    // The main window's status bar as the board cursor's coordinate panels.
    class ShellPanels : public StatusPanels
    {
    public:
        // With no main shell the text is dropped.
        void setPanelText(int panel, const QString& text) override
        {
            if (MainShell* shell = mainShell())
                shell->setStatusText(panel, text);
        }
    };

    struct ToolbarEntry {
        const char* key;
        const char* tooltip;
    };
    // The toolbar from the left; an empty key is a separator.
    const ToolbarEntry kToolbar[] = {
        { "TL_SetAsaProperties", "Set Test Properties" },
        { "TL_SetAsaPropertiesTolerance", "Set Test Properties - Tolerance" },
        { "", "" },
        { "TL_ComponentPinsList", "Component Pins List" },
        { "", "" },
        { "TL_SaveAlternateSignatures", "Save Alternate Signatures" },
        { "TL_DeleteAlternateSignatures", "Delete Alternate Signatures" },
        { "", "" },
        { "TL_Test_SlowMotion", "Test Selected In Slowmotion Mode" },
        { "TL_Test", "Test Selected" },
        { "TL_TestAll", "Test All" },
        { "TL_Test_All_Al", "Test All with Autoalign" },
        { "TL_TestAll_CNT", "Test Critical Nets" },
        { "TL_Repeat_On Fail_Test", "Repeat Test Failed Pins" },
        { "TL_StopTest", "Stop Test" },
        { "", "" },
        { "TL_InspectionMode", "TestPoint Inspection Mode" },
    };

    // The command a toolbar key runs, with the run flag set around it.
    struct ButtonAction {
        // runs is the registry key to run, and null for a key with no command. flag is set to
        // before around the run and back to 0 afterwards when reset is true.
        const char* runs;
        const char* flag = nullptr;
        std::int16_t before = 0;
        bool reset = false;
    };
    // Slow motion runs TL_Test with gSlowMotionTest set to 1 and then reset to 0. Test All with
    // Autoalign runs TL_TestAll_AutoAlgin with no flag. Critical nets sets gCriticalNetRun to -1
    // and resets it. Repeat sets gRepeatOnFail to -1 and leaves it set. Any other non-separator
    // entry of kToolbar runs its own key; unknown keys give runs = nullptr.
    ButtonAction buttonAction(const QString& key)
    {
        if (key == QLatin1String("TL_Test_SlowMotion"))
            return { "TL_Test", "gSlowMotionTest", 1, true };
        if (key == QLatin1String("TL_Test_All_Al"))
            return { "TL_TestAll_AutoAlgin" };
        if (key == QLatin1String("TL_TestAll_CNT"))
            return { "TL_TestAll_CNT", "gCriticalNetRun", -1, true };
        if (key == QLatin1String("TL_Repeat_On Fail_Test"))
            return { "TL_Test", "gRepeatOnFail", -1, false };
        for (const ToolbarEntry& e : kToolbar)
            if (*e.key && key == QLatin1String(e.key))
                return { e.key };
        return { nullptr };
    }

    QString qs(std::string_view s)
    {
        return fromCp1252(s);
    }

} // namespace

// The order is the image index that rows select with their status number, so it must not change: 0
// blank, 1 grey triangle with a yellow mark, 2 blank, 3 green tick, 4 red cross, 5 yellow arrow.
std::vector<QPixmap> testListIcons()
{
    std::vector<QPixmap> icons;
    icons.push_back(blankIcon());
    icons.push_back(drawnIcon([](QPainter& p) {
        QPainterPath triangle;
        triangle.moveTo(8, 1.5);
        triangle.lineTo(15, 14.5);
        triangle.lineTo(1, 14.5);
        triangle.closeSubpath();
        p.setPen(QPen(QColor(200, 0, 0), 1.5));
        p.setBrush(QColor(150, 150, 150));
        p.drawPath(triangle);
        p.setPen(QPen(QColor(255, 230, 0), 2));
        p.drawLine(QPointF(8, 5.5), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12.5));
    }));
    icons.push_back(blankIcon());
    icons.push_back(drawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(0, 160, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({ QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5) }));
    }));
    icons.push_back(drawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(140, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
    }));
    icons.push_back(drawnIcon([](QPainter& p) {
        QPainterPath arrow;
        arrow.moveTo(1.5, 5.5);
        arrow.lineTo(8.5, 5.5);
        arrow.lineTo(8.5, 2);
        arrow.lineTo(14.5, 8);
        arrow.lineTo(8.5, 14);
        arrow.lineTo(8.5, 10.5);
        arrow.lineTo(1.5, 10.5);
        arrow.closeSubpath();
        p.setPen(QPen(QColor(120, 100, 0), 1));
        p.setBrush(QColor(255, 220, 0));
        p.drawPath(arrow);
    }));
    return icons;
}

ImageList testListToolbarImages()
{
    // A tile per command: a colour for its group and a short mark.
    struct Tile {
        const char* key;
        const char* mark;
        QColor colour;
    };
    const QColor props(70, 110, 180), run(40, 140, 60), stop(190, 40, 40), view(120, 90, 160),
        prober(150, 110, 40);
    const Tile tiles[]
        = { { "TL_SetAsaProperties", "P", props }, { "TL_SetAsaPropertiesTolerance", "%", props },
              { "TL_ComponentPinsList", "#", view }, { "TL_SaveAlternateSignatures", "S+", props },
              { "TL_DeleteAlternateSignatures", "S-", props }, { "TL_Test_SlowMotion", ">>", run },
              { "TL_Test", ">", run }, { "TL_TestAll", "A", run }, { "TL_Test_All_Al", "AA", run },
              { "TL_TestAll_CNT", "CN", run }, { "TL_Repeat_On Fail_Test", "R", run },
              { "TL_StopTest", "X", stop }, { "TL_InspectionMode", "I", view },
              { "TL_ProberAlign", "Al", prober }, { "TL_ProberFastHome", "FH", prober },
              { "TL_ProberHome", "H", prober }, { "TL_AsaView", "~", view },
              { "TL_LiveInstrumentView", "Li", view }, { "TL_Print", "Pr", view },
              { "TL_ToggleCamera", "C", view }, { "TL_BoardView", "B", view },
              { "TL_TestListView", "L", view }, { "TL_VisualCompare", "V", view },
              { "TL_AutoAlign", "AA", prober } };
    // Each tile is added under its command key, so toolbar actions find their image through that
    // key.
    ImageList images;
    for (const Tile& t : tiles)
        images.add(QString::fromLatin1(t.key), markTile(t.mark, t.colour));
    return images;
}

TestListWindow* testListWindow()
{
    return gTestListWindow;
}

// The order of the steps matters. toolbar_ must exist before the registry subscription and the
// auto-align call, both of which reach refreshToolbar. gTestListWindow and the component-list link
// are set before TL_Initialise_TestList builds the rows. layoutControls needs every widget
// created. gRepeatOnFail is cleared once all of this is done.
TestListWindow::TestListWindow(CommandRegistry& registry, QWidget* parent)
    : QWidget(parent)
    , registry_(registry)
    , picture_(QSize(), Qt::white)
{
    setObjectName(QStringLiteral("frmBRTestList"));
    setWindowTitle(QStringLiteral("Test List"));

    grid_ = new FlexGridModel(kTestListColumns, this);
    grid_->setImages(testListIcons());
    setTestListHeaders(*grid_);
    view_ = new TestListGridView(this);
    view_->setObjectName(QStringLiteral("msgTestList"));
    view_->setModel(grid_);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    // 240 twips is 16 pixels at 96 dots per inch.
    view_->verticalHeader()->setDefaultSectionSize(toPixels(240));
    view_->setFocusPolicy(Qt::ClickFocus);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    view_->setFont(font);
    // A header press counts as a left mouse-down on row 0 of that column, with the modifier mask
    // built as in shiftCode.
    connect(
        view_->horizontalHeader(), &QHeaderView::sectionPressed, this, guarded([this](int column) {
            const Qt::KeyboardModifiers m = QApplication::keyboardModifiers();
            const int shift = (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0)
                | (m & Qt::AltModifier ? 4 : 0);
            gridMouseDown(1, shift, 0, column);
        }));
    view_->horizontalHeader()->setSectionsClickable(true);
    view_->horizontalHeader()->setHighlightSections(false);
    // Grid row r is model row r - 1; values outside the data rows are ignored.
    connect(grid_, &FlexGridModel::topRowChanged, this, [this](int row) {
        if (row >= 1 && row <= grid_->rowCount())
            view_->scrollTo(grid_->index(row - 1, kColComponent), QAbstractItemView::PositionAtTop);
    });

    // Column widths, twips.
    const int widths[kTestListColumns]
        = { 250, 0, 1200, 1580, 450, 450, 800, 800, 800, 800, 600, 600, 600 };
    // Widths are in twips, and a width of 0 hides its column, so the Icon-to-Status column 1 is
    // hidden. The Zel columns are hidden unless gZelOptionPresent is non-zero. The component
    // column's 1200 twips are 80 pixels at 96 dots per inch.
    for (int c = 0; c < kTestListColumns; ++c) {
        int w = widths[c];
        if ((c == kColZelPass || c == kColZelDiff) && gZelOptionPresent == 0)
            w = 0;
        view_->setColumnWidth(c, toPixels(w));
        view_->setColumnHidden(c, w == 0);
    }

    QFont labelFont(QStringLiteral("MS Sans Serif"));
    labelFont.setPointSize(12);
    const auto label = [&](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        l->setFont(labelFont);
        return l;
    };
    lblComponent_ = label("lblComponent");
    lblPin_ = label("lblPin");
    lblPackage_ = label("lblPackage");
    pictureWidget_ = new ComponentPicture(this, picture_);
    keyboard_ = new KeyboardPicture(this);
    editor_ = new QLineEdit(this);
    editor_->setObjectName(QStringLiteral("Text1"));
    editor_->hide();
    // The filter takes the editor's Escape, Return, Enter, Up and Down keys; see eventFilter.
    editor_->installEventFilter(this);

    createToolbar();
    registerCommands();
    // Whenever the registry notifies, the toolbar's enabled states are worked out again; the
    // destructor unsubscribes.
    subscription_ = registry_.subscribe([this] { refreshToolbar(); });
    // Until a job's alignment images say otherwise.
    TL_DisableOrEnableTestAllAutoAlignToolBarButton(false);
    gTestListWindow = this;
    setComponentListLink(this);
    resize(toPixels(11500), toPixels(6000));
    layoutControls();
    TL_Initialise_TestList();
    gRepeatOnFail = 0;
    // The hook gets every wheel turn over the window; MouseWheel scrolls the grid only when the
    // pointer is over it.
    HookMouseWheel(
        this, [this](int keys, int rotation, int x, int y) { MouseWheel(keys, rotation, x, y); });
}

TestListWindow::~TestListWindow()
{
    // The globals and the view context are cleared only while they still point to this window, so
    // another instance's settings are left alone.
    UnhookMouseWheel(this);
    if (gTestListWindow == this)
        gTestListWindow = nullptr;
    if (componentListLink() == this)
        setComponentListLink(nullptr);
    if (gComponentViewContext.Picture == &picture_)
        gComponentViewContext.Picture = nullptr;
    registry_.unsubscribe(subscription_);
    // Only keys added through add, plus TL_StopTest, are removed. The flags bound with bindFlag
    // stay registered; the auto-align flag's callback reaches the window through testListWindow(),
    // which is null from here on.
    for (const std::string& key : ownKeys_)
        registry_.remove(key);
}

// There are 1440 twips to the inch, scaled by the screen's logical DPI, or 96 without a screen.
// 600 twips give 40 pixels at 96 dots per inch and 60 at 144.
int TestListWindow::toPixels(double twips) const
{
    const QScreen* s = screen() ? screen() : QApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInch() : 96.0;
    return int(std::lround(twips * dpi / 1440.0));
}

void TestListWindow::registerCommands()
{
    // Each key goes into ownKeys_ so the destructor can remove it. needs is handed to the registry
    // with the procedure.
    const auto add
        = [this](const char* key, std::function<void()> proc, std::vector<std::string> needs = {}) {
              registry_.add(key, std::move(proc), std::move(needs));
              ownKeys_.emplace_back(key);
          };
    add("TL_Initialise_TestList", [this] { TL_Initialise_TestList(); });
    add("TL_Display_AllViews", [this] { TL_Display_AllViews(); });
    add("TL_Display_GlobalToComponentView", [this] { TL_Display_GlobalToComponentView(); });
    add("TL_SelectAllComponents", [this] { TL_SelectAllComponents(); });
    // The selection target is read from gComponentToSelect into a local copy, because
    // TL_Select_Component takes a non-const reference.
    add(keys::TL_Select_Component.data(), [this] {
        std::string component = gComponentToSelect;
        TL_Select_Component(component);
    });
    add("TL_SortByComponent", [this] { TL_SortByComponent(); });
    add("TL_SortByResult", [this] { TL_SortByResult(); });
    add("TL_SortByResultDescending", [this] { TL_SortByResultDescending(); });
    add("TL_SortByCNT", [this] { TL_SortByCNT(); });
    add("TL_AsaView", [this] { TL_AsaView(); }, { "MDI_FocusSignatureView" });
    add("TL_Test", [this] { TL_Test(); });
    add("TL_TestAll", [this] { TL_TestAll(); });
    add("TL_TestAll_AutoAlgin", [this] { TL_TestAll_AutoAlgin(); });
    add("TL_TestAll_CNT", [this] { TL_TestAll_CNT(); });
    add("TL_Test_CNT", [this] { TL_Test_CNT(); });
    // The stop runs also while the motion library waits in the middle of a move of the run.
    registry_.addStop("TL_StopTest", [this] { TL_StopTest(); });
    // addStop does not go through add, so the key is recorded here for removal.
    ownKeys_.emplace_back("TL_StopTest");
    add("TL_ImportCnt", [this] {
        // An empty file name makes TL_ImportCnt ask for the file with a dialog.
        std::string ask;
        TL_ImportCnt(ask);
    });
    add("TL_Update_Critical_Nets", [this] { TL_Update_Critical_Nets(); });
    // Flags are bound only when no binding exists yet, so a second registration keeps the first
    // binding.
    if (!registry_.hasFlag(keys::TL_DisableOrEnableTestAllAutoAlignToolBarButton))
        registry_.bindFlag(
            std::string(keys::TL_DisableOrEnableTestAllAutoAlignToolBarButton), [](std::int16_t v) {
                if (TestListWindow* window = testListWindow())
                    window->TL_DisableOrEnableTestAllAutoAlignToolBarButton(v != 0);
            });
    if (!registry_.hasFlag("gRepeatOnFail"))
        registry_.bindFlag("gRepeatOnFail", [](std::int16_t v) { gRepeatOnFail = v; });
    if (!registry_.hasFlag("gCriticalNetRun"))
        registry_.bindFlag("gCriticalNetRun", [](std::int16_t v) { gCriticalNetRun = v; });
}

// Each action carries its command key, which refreshToolbar and buttonAction read back; separators
// have no key. The images are bound by key once every action exists.
void TestListWindow::createToolbar()
{
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("tlbTestList"));
    toolbar_->setIconSize(QSize(24, 24));
    for (const ToolbarEntry& e : kToolbar) {
        if (!*e.key) {
            toolbar_->addSeparator();
            continue;
        }
        QAction* button = toolbar_->addAction(QString());
        setToolbarKey(button, QString::fromLatin1(e.key));
        button->setToolTip(QString::fromLatin1(e.tooltip));
        const QString key = QString::fromLatin1(e.key);
        connect(button, &QAction::triggered, this, [this, key] { runToolbarButton(key); });
    }
    GLB_BindToolbarImages(toolbar_, testListToolbarImages());
}

// canRun is checked before any flag is set, so a refused command leaves the flags as they were.
void TestListWindow::runToolbarButton(const QString& key)
{
    const ButtonAction a = buttonAction(key);
    if (!a.runs || !registry_.canRun(a.runs))
        return;
    if (a.flag)
        registry_.setFlag(a.flag, a.before);
    registry_.run(a.runs);
    if (a.flag && a.reset)
        registry_.setFlag(a.flag, 0);
}

// The layout is measured in twips. The top 600 are the toolbar band, and the grid is 620 twips
// shorter than the window. For the constructor's 6000-twip height at 96 dots per inch the grid is
// 400 - 63 + 22 = 359 pixels tall. A window too small for any grid is left unchanged.
void TestListWindow::layoutControls()
{
    if (layingOut_)
        return;
    const QSize outer = size();
    const int top = toPixels(600);
    toolbar_->setGeometry(0, 0, width(), top - 4);
    const int gridHeight = outer.height() - toPixels(950) + toPixels(330);
    if (gridHeight <= 0)
        return;
    // The grid widens beyond its design width where its columns need more: a column widened
    // for its text, or the vertical scroll bar once the rows no longer all show. The component's
    // labels and picture move over by as much.
    const int rowHeight = std::max(1, view_->verticalHeader()->defaultSectionSize());
    const int rowsRoom = gridHeight - 2 * view_->frameWidth()
        - (view_->horizontalHeader()->isHidden() ? 0
                                                 : view_->horizontalHeader()->sizeHint().height());
    // Once the rows overflow the space under the header, widthForColumns is told to include the
    // vertical scroll bar.
    const bool scrolls = grid_->rowCount() * rowHeight > rowsRoom;
    const int gridWidth = std::max(toPixels(7455), widthForColumns(*view_, scrolls));
    // The amount by which the grid grows beyond its design width of 7455 twips; the labels and
    // picture are pushed right by the same amount.
    const int shift = gridWidth - toPixels(7455);
    view_->setGeometry(0, top, gridWidth, gridHeight);
    lblComponent_->setGeometry(shift + toPixels(7500), top, toPixels(1000), toPixels(300));
    lblPin_->setGeometry(shift + toPixels(8550), top, toPixels(550), toPixels(300));
    lblPackage_->setGeometry(shift + toPixels(9150), top,
        std::max(0, outer.width() - shift - toPixels(9150)), toPixels(300));
    const int pw = outer.width() - shift - toPixels(7600);
    const int ph = outer.height() - toPixels(1400) + toPixels(330);
    if (pw > 0 && ph > 0) {
        pictureWidget_->setGeometry(shift + toPixels(7500), toPixels(1020), pw, ph);
        // The BoardPicture is resized to the widget, so drawings use its pixel size.
        picture_.resize(QSize(pw, ph));
    }
    // The grid sits at x = 0, so the keyboard widget is placed 2000 twips to the left (-133 pixels
    // at 96 dots per inch), out of view, while still able to hold focus.
    keyboard_->setGeometry(view_->x() - toPixels(2000), top, 10, 10);
    // The number of full rows that fit, at least 1, used to tell whether a row needs scrolling
    // into view.
    grid_->setVisibleRows(std::max(1, (view_->viewport()->height()) / rowHeight));
}

void TestListWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Layout is skipped while the window is minimized.
    if (isMinimized())
        return;
    layoutControls();
    // The component is redrawn only while the shared view context still points to this picture.
    if (gComponentViewContext.Picture == &picture_)
        drawComponentView();
}

void TestListWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    focusKeyboardPicture();
}

void TestListWindow::closeEvent(QCloseEvent* event)
{
    // The test list lives as long as the main window; it is never closed on its own.
    event->ignore();
}

void TestListWindow::focusKeyboardPicture()
{
    keyboard_->setFocus(Qt::OtherFocusReason);
}

void TestListWindow::showStatus(const QString& text)
{
    // Status texts go to panel 1 of the main window.
    if (MainShell* shell = mainShell())
        shell->setStatusText(1, text);
}

// ----------------------------------------------------------------------- procedures

void TestListWindow::TL_Initialise_TestList()
{
    // Points the component view context at this window's picture and sets gTestPointsChanged to
    // -1, so the TL_Display_AllViews call rebuilds the rows.
    ViewContext& v = gComponentViewContext;
    v.Picture = &picture_;
    fillDisplayState(v, gBoardModel);
    v.HighlightAllLayers = 0;
    gTestPointsChanged = -1;
    TL_Display_AllViews();
}

void TestListWindow::TL_Display_GlobalToComponentView()
{
    // Copies the highlight nets and the all-layers setting from the globals into the component
    // view context; nothing is redrawn here.
    ViewContext& v = gComponentViewContext;
    fillDisplayState(v, gBoardModel);
    v.Highlight1 = gHighlightNet1;
    v.Highlight2 = gHighlightNet2;
    v.HighlightAllLayers = gHighlightAllLayers;
}

void TestListWindow::TL_Display_AllViews()
{
    ViewContext& v = gComponentViewContext;
    // Rows are rebuilt only while gTestPointsChanged is -1, and TL_BuildRows sets it back to 0. An
    // open editor is hidden without committing its text.
    if (gTestPointsChanged == -1) {
        if (editorOpen())
            editor_->hide();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        view_->setUpdatesEnabled(false);
        // If the build throws, the view's updates and the cursor are restored before the exception
        // is rethrown, so the window is not left frozen with a wait cursor.
        try {
            TL_BuildRows(*grid_, [this](const QString& text) { showStatus(text); });
        } catch (...) {
            view_->setUpdatesEnabled(true);
            QApplication::restoreOverrideCursor();
            throw;
        }
        view_->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
        widenColumnsToText(*view_);
        layoutControls();
        // After a rebuild the sort state is ascending by component. The previously highlighted
        // component's row is found again, so the selection follows the component rather than the
        // row number.
        state_.SortOrder = 1;
        state_.SortColumn = kColComponent;
        if (grid_->rows() > 1)
            FGC_FindRow(
                *grid_, qs(trimBlanks(v.HighlightComponent)), state_.AnchorRow, state_.EndRow);
    }
    // With no data rows, row is 0, which is the header row. Its texts would be "Component" and
    // "Package", so the names are cleared instead.
    const int row = grid_->rows() > 1 ? std::max(grid_->currentRow(), 1) : 0;
    v.HighlightComponent = toCp1252(grid_->text(row, kColComponent));
    v.HighlightPackage = toCp1252(grid_->text(row, kColPackage));
    v.HighlightPin.clear();
    if (row == 0)
        v.HighlightComponent.clear(), v.HighlightPackage.clear();
    lblComponent_->setText(qs(v.HighlightComponent));
    lblPackage_->setText(qs(v.HighlightPackage));
    lblPin_->clear();
    drawComponentView();
    // The signature view reads the component from the view context.
    registry_.run(keys::SV_DisplaySignatures);
    registry_.run("BV_Display_BoardView");
}

void TestListWindow::drawComponentView()
{
    ViewContext& v = gComponentViewContext;
    // Nothing is drawn while another picture owns the component view context or before layout has
    // given this picture a size.
    if (v.Picture != &picture_ || picture_.size().isEmpty())
        return;
    try {
        if (trimBlanks(v.HighlightComponent).empty()) {
            picture_.clear();
        } else {
            GE_ComputeComponentExtents(v);
            zoomToDataExtents(v);
            GE_Redraw(v);
        }
    } catch (const std::exception&) {
        // A component without pads on the view has nothing to draw.
        picture_.clear();
    }
    picture_.refresh();
    pictureWidget_->update();
}

void TestListWindow::TL_Select_Component(std::string& component)
{
    if (grid_->rows() < 2)
        return;
    // An open edit is committed before the selection moves to another row.
    leaveCell();
    FGC_FindRow(*grid_, qs(component), state_.AnchorRow, state_.EndRow);
    TL_Display_AllViews();
    focusKeyboardPicture();
}

void TestListWindow::TL_Display_ComponentPin(double& dblMousePickX, double& dblMousePickY)
{
    ViewContext& v = gComponentViewContext;
    const BoardModel& model = std::as_const(gBoardModel);
    // The highlighted name is padded to a 20-character field, because the test-point and pad
    // queries compare fields.
    std::string component = padText(v.HighlightComponent, 20);
    const auto tp
        = QRY_FindNearestTestPoint(model, dblMousePickX, dblMousePickY, v.DisplayLayer, component);
    const auto pad = QRY_FindNearestPad(
        model, dblMousePickX, dblMousePickY, v.DisplayLayer, std::string_view(component));
    if (!tp && !pad)
        return;
    const auto distance = [&](double x, double y) {
        return std::abs(dblMousePickX - x) + std::abs(dblMousePickY - y);
    };
    // The candidate nearer by city-block distance wins, and the pad wins a tie. A click at (10,
    // 10) with a pad at (12, 10), distance 2, and a test point at (10, 13), distance 3, picks the
    // pad.
    bool padWins = bool(pad);
    if (tp && pad) {
        const PadRecord& p = model.PadTable[std::size_t(*pad)];
        const TestPointRecord& t = model.TestPointTable[std::size_t(*tp)];
        padWins = !(distance(p.X, p.Y) > distance(t.X, t.Y));
    }
    // x and y are set before the marking call, so even when marking throws, the board cursor goes
    // to the chosen pin.
    double x = 0, y = 0;
    try {
        if (padWins) {
            const PadRecord& p = model.PadTable[std::size_t(*pad)];
            v.HighlightPin = p.Pin.str();
            x = p.X, y = p.Y;
            GE_MarkPad(v, *pad);
        } else {
            const TestPointRecord& t = model.TestPointTable[std::size_t(*tp)];
            v.HighlightPin = t.Pin.str();
            x = t.X, y = t.Y;
            GE_MarkTestPoint(v, *tp);
        }
    } catch (const std::exception&) {
        // Nothing drawn: the pin is still chosen.
    }
    lblPin_->setText(qs(trimBlanks(v.HighlightPin)));
    pictureWidget_->update();
    // The board view is moved only when it has a picture; cursor failures are dropped and the view
    // is refreshed anyway.
    if (gBoardViewContext.Picture) {
        try {
            ShellPanels panels;
            GE_SetCursor(gBoardViewContext, x, y, panels);
            GE_CentreOnCursor(gBoardViewContext);
        } catch (const std::exception&) {
        }
        registry_.run("BV_Display_BoardView");
    }
    // The signature view marks the pin's signatures; it reads the pin from the view context.
    registry_.run(keys::SV_HighlightPinSignatures);
}

void TestListWindow::TL_RefreshTestList(std::string& component)
{
    // `component` comes back padded to 20 characters.
    TL_RefreshRow(*grid_, component, state_);
}

void TestListWindow::MouseWheel(int MouseKeys, int Rotation, int Xpos, int Ypos)
{
    // The wheel's coordinates are tested against the grid view, so turns elsewhere in the window
    // do nothing.
    if (IsPointInWindow(view_, Xpos, Ypos))
        ScrollGridByWheel(view_, MouseKeys, Rotation, Xpos, Ypos);
}

void TestListWindow::TL_SelectAllComponents()
{
    if (grid_->rows() < 2)
        return;
    // The old highlight is cleared first; then every data row, 1 to rows() - 1, is highlighted.
    FGC_ClearHighlight(*grid_);
    FGC_HighlightRows(*grid_, 1, grid_->rows() - 1);
}

void TestListWindow::TL_SortByComponent()
{
    // Both toggling sorts share state_.SortOrder and state_.SortColumn, so each call continues
    // from the last sort.
    FGC_ToggleSortByColumn(*grid_, kColComponent, state_.SortOrder, state_.SortColumn);
}

void TestListWindow::TL_SortByResult()
{
    FGC_ToggleSortByColumn(*grid_, kColStatus, state_.SortOrder, state_.SortColumn);
}

void TestListWindow::TL_SortByResultDescending()
{
    // A fresh order of 0 is passed on every call, so repeated calls sort the same way instead of
    // toggling, and state_.SortOrder is not changed.
    std::int32_t order = 0;
    FGC_SortByColumn(*grid_, kColStatus, order, state_.SortColumn);
}

void TestListWindow::TL_SortByCNT()
{
    // The order starts from a local 1 on every call, so state_.SortOrder is not used or changed;
    // only the sort column is recorded.
    std::int32_t order = 1;
    FGC_ToggleSortByColumn(*grid_, kColCnt, order, state_.SortColumn);
}

void TestListWindow::showStoredOpensAndShorts()
{
    TL_ShowStoredOpensAndShorts(*grid_, gBoardModel);
    // The viewport is repainted so the new Open and Short cells show at once.
    view_->viewport()->update();
}

void TestListWindow::TL_AsaView()
{
    registry_.run("MDI_FocusSignatureView");
}

// ---------------------------------------------------------------------------- events

void TestListWindow::gridMouseDown(int button, int shift, int row, int column)
{
    // Any open edit is committed first. A click outside the cells (row -1) does nothing to the
    // grid. Only a plain left click redraws the component and the other views; Shift, Ctrl or Alt
    // clicks change the selection without redrawing.
    leaveCell();
    if (grid_->rows() > 1 && row >= 0) {
        ktv::gridMouseDown(*grid_, button, shift, row, column, state_);
        if (button == 1 && shift == 0)
            TL_Display_AllViews();
    }
    focusKeyboardPicture();
}

void TestListWindow::gridMouseUp(int button, const QPoint& globalPos)
{
    // A right button shows the list's pop-up menu at the release position.
    if (button == 2) {
        if (MainShell* shell = mainShell())
            shell->showPopupMenu(QStringLiteral("PopUp_TestList"), globalPos);
        // A choice that brought another view forward ("Nodal Impedance View") leaves the focus
        // there; taking it back would put the list in front of that view again.
        const QWidget* focused = QApplication::focusWidget();
        if (focused && focused != this && !isAncestorOf(focused))
            return;
    }
    focusKeyboardPicture();
}

void TestListWindow::gridDoubleClick(int row)
{
    if (row > 0)
        registry_.run("TL_Test");
}

void TestListWindow::gridKeyPress(int charCode)
{
    // The cell's old text is saved before editing, so leaveCell can compare against it.
    EditOldComponent = grid_->text(grid_->currentRow(), grid_->currentColumn());
    TL_EditCell(charCode);
}

void TestListWindow::listKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag is dropped, so keypad arrows and Enter act like the main keys.
    const Qt::KeyboardModifiers m = modifiers & ~Qt::KeypadModifier;
    if (m == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Up:
            // Each navigation key commits an open edit, moves the current row and redraws the
            // views for the new row.
            leaveCell();
            FGC_KeyUp(*grid_);
            TL_Display_AllViews();
            break;
        case Qt::Key_Down:
            leaveCell();
            FGC_KeyDown(*grid_);
            TL_Display_AllViews();
            break;
        case Qt::Key_Home:
            leaveCell();
            FGC_KeyHome(*grid_);
            TL_Display_AllViews();
            break;
        case Qt::Key_End:
            leaveCell();
            FGC_KeyEnd(*grid_);
            TL_Display_AllViews();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            registry_.run("TL_Test");
            break;
        case Qt::Key_F3:
            registry_.run("TL_FindNext");
            break;
        default:
            break;
        }
        return;
    }
    if (m != Qt::ControlModifier)
        return;
    switch (key) {
    case Qt::Key_F:
        registry_.run("TL_Find");
        break;
    case Qt::Key_E:
        EditOldComponent = grid_->text(grid_->currentRow(), grid_->currentColumn());
        // Code 32 opens the editor holding the current name.
        TL_EditCell(32);
        break;
    case Qt::Key_A: {
        // Only while the main toolbar offers the automatic alignment.
        const QWidget* top = window();
        const QAction* autoAlign
            = top ? top->findChild<QAction*>(QStringLiteral("MDI_Auto_Align")) : nullptr;
        if (autoAlign && autoAlign->isEnabled())
            registry_.run("TL_TestAll_AutoAlgin");
        break;
    }
    case Qt::Key_R:
        // The repeat flag is set only when TL_Test can run, so a refused run does not leave it
        // set.
        if (registry_.canRun("TL_Test")) {
            gRepeatOnFail = -1;
            registry_.run("TL_Test");
        }
        break;
    default:
        break;
    }
}

bool TestListWindow::editorOpen() const
{
    return !editor_->isHidden();
}

// A code above 32, or a negative one (its sign dropped), starts the editor with that single
// character; 0 to 32 starts it with the current name. Typing "R" (82) gives "R", and Return (13)
// gives the current name. The editor is placed over the cell by mapping the viewport's origin into
// window coordinates.
void TestListWindow::TL_EditCell(int charCode)
{
    // Renaming a component is an edit of the job: not while an operation owns it.
    if (grid_->currentColumn() != kColComponent || grid_->currentRow() < 1
        || startedDuringExclusiveRun())
        return;
    const int row = grid_->currentRow();
    const QRect cell = view_->visualRect(grid_->index(row - 1, kColComponent));
    editor_->setGeometry(cell.translated(view_->viewport()->mapTo(this, QPoint(0, 0))));
    if (charCode > 32 || charCode < 0)
        editor_->setText(QString(QChar(charCode < 0 ? -charCode : charCode)));
    else
        editor_->setText(grid_->text(row, kColComponent));
    editor_->setCursorPosition(int(editor_->text().size()));
    editor_->show();
    editor_->raise();
    editor_->setFocus(Qt::OtherFocusReason);
}

void TestListWindow::editorKeyDown(int key)
{
    // Escape hides the editor, so a later leaveCell finds it closed and commits nothing. Return
    // and Enter only move focus to the grid; the text is committed when the next row change or
    // click calls leaveCell.
    switch (key) {
    case Qt::Key_Escape:
        editor_->hide();
        view_->setFocus(Qt::OtherFocusReason);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        view_->setFocus(Qt::OtherFocusReason);
        break;
    case Qt::Key_Down:
        view_->setFocus(Qt::OtherFocusReason);
        // Pending events are handled before the row changes; the move then commits the edit
        // through leaveCell.
        QCoreApplication::processEvents();
        if (grid_->currentRow() < grid_->rows() - 1)
            setCurrentRowKeepingEdit(grid_->currentRow() + 1);
        break;
    case Qt::Key_Up:
        view_->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        if (grid_->currentRow() > 1)
            setCurrentRowKeepingEdit(grid_->currentRow() - 1);
        break;
    default:
        break;
    }
}

void TestListWindow::setCurrentRowKeepingEdit(int row)
{
    leaveCell();
    grid_->setCurrentRow(row);
}

void TestListWindow::leaveCell()
{
    // Committing happens only while the editor is shown, so it can be called freely before any row
    // change.
    if (!editorOpen())
        return;
    editor_->hide();
    const int row = grid_->currentRow();
    const QString typed = editor_->text();
    const std::string oldName = toCp1252(EditOldComponent);
    const std::string newName = toCp1252(typed);
    switch (checkComponentRename(oldName, newName)) {
    // An unchanged name (equal as padded fields) still writes the typed text to the cell; the
    // model is not touched.
    case RenameCheck::Unchanged:
        grid_->setText(row, kColComponent, typed);
        return;
    case RenameCheck::Empty:
        // The editor is already hidden, so the cell keeps its old name.
        showMessage("A component needs a name; the name was not changed.", MsgButtons::OK,
            MsgIcon::Exclamation);
        return;
    case RenameCheck::Existing: {
        const std::string text = "The component " + std::string(trimBlanks(newName))
            + " already exists.\nMerge the test points of " + std::string(trimBlanks(oldName))
            + " into it?";
        if (showMessage(text, MsgButtons::YesNo, MsgIcon::Question, {}, 2) != MsgResult::Yes)
            return;
        // Merging gives every test point of the old component the new name, so the two rows become
        // one. Highlighting the new name and forcing a rebuild makes the rebuilt list select the
        // merged row.
        renameComponentTestPoints(oldName, newName);
        // The two rows become one.
        gComponentViewContext.HighlightComponent = newName;
        gTestPointsChanged = -1;
        TL_Display_AllViews();
        return;
    }
    case RenameCheck::Accepted:
        // An accepted rename updates the cell and the model in place, without a rebuild, so the
        // row keeps its position.
        grid_->setText(row, kColComponent, typed);
        renameComponentTestPoints(oldName, newName);
        return;
    }
}

bool TestListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only these five keys are taken from the editor; every other key edits the text as usual.
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter
            || key == Qt::Key_Up || key == Qt::Key_Down) {
            runGuarded([this, key] { editorKeyDown(key); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --------------------------------------------------------------------------- test runs

namespace
{

    // A control of the main window or of a window inside it, by name.
    template <class T> T* shellControl(const char* name)
    {
        // Looks the control up by object name anywhere under the main window; without a shell or a
        // match it gives null, and the callers then do nothing.
        MainShell* shell = mainShell();
        QWidget* top = shell ? shell->shellWindow() : nullptr;
        return top ? top->findChild<T*>(QLatin1String(name)) : nullptr;
    }

    void enableShellControl(const char* name, bool enabled)
    {
        if (QWidget* w = shellControl<QWidget>(name))
            w->setEnabled(enabled);
    }

    void enableMenuItem(const char* name, bool enabled)
    {
        if (MainShell* shell = mainShell())
            shell->setMenuItemEnabled(QLatin1String(name), enabled);
    }

    // The menu items a run locks, in the order they are switched.
    constexpr const char* kRunMenuItems[]
        = { "mnuTL_SetAsaProperties", "mnuTL_SetAsaPropertiesTolerance", "mnuTL_ComponentPinsList",
              "mnuTL_Test", "mnuTL_TestAll", "mnuTL_StopTest", "mnuTL_ReplaceReferenceSignatures",
              "mnuTL_InspectionMode", "mnuTL_AsaView", "mnuTL_ClearResults" };

} // namespace

void TestListWindow::refreshToolbar()
{
    // During test mode only the Stop button can be enabled. Outside it, Test All with Autoalign
    // also needs autoAlignAvailable_. Keys without a command (runs is null) stay disabled.
    for (QAction* button : toolbar_->actions()) {
        if (button->isSeparator())
            continue;
        const QString key = toolbarKey(button);
        const ButtonAction a = buttonAction(key);
        bool enabled = a.runs && registry_.isAvailable(a.runs);
        if (testMode_)
            enabled = enabled && key == QLatin1String("TL_StopTest");
        else if (key == QLatin1String("TL_Test_All_Al"))
            enabled = enabled && autoAlignAvailable_;
        button->setEnabled(enabled);
    }
    toolbar_->update();
}

void TestListWindow::TL_DisableToolbar()
{
    // While walking the menu items, reaching mnuTL_TestAll also disables the panel's Test All,
    // autoalign, close and align buttons.
    for (const char* item : kRunMenuItems) {
        enableMenuItem(item, false);
        if (std::string_view(item) == "mnuTL_TestAll")
            for (const char* button : { "cmdTestAll", "cmdTestAll_Al", "cmdClose", "cmdAlign" })
                enableShellControl(button, false);
    }
    enableShellControl("cmdStopAll", false);
    // With testMode_ set, later refreshToolbar calls from the registry keep every button except
    // Stop disabled.
    testMode_ = true;
    for (QAction* button : toolbar_->actions())
        button->setEnabled(false);
    toolbar_->update();
}

void TestListWindow::TL_EnableToolbar()
{
    for (const char* item : kRunMenuItems) {
        enableMenuItem(item, true);
        if (std::string_view(item) == "mnuTL_TestAll") {
            enableShellControl("cmdTestAll", true);
            // The alignment buttons of the panel only where the job allows automatic alignment.
            enableShellControl("cmdTestAll_Al", autoAlignAvailable_);
            enableShellControl("cmdAlign", autoAlignAvailable_);
            enableShellControl("cmdClose", true);
        }
    }
    enableShellControl("cmdStopAll", true);
    // testMode_ is cleared before refreshToolbar, so the buttons are worked out with the normal
    // rules again.
    testMode_ = false;
    refreshToolbar();
    enableShellControl("frmBRMain", true);
}

void TestListWindow::TL_SetStopButton()
{
    // The Stop button's state follows the registry, because TL_DisableToolbar has just disabled
    // every button.
    if (QAction* stop = toolbarButton(toolbar_, QStringLiteral("TL_StopTest")))
        stop->setEnabled(registry_.isAvailable("TL_StopTest"));
    toolbar_->update();
}

void TestListWindow::setTestModeControls(bool testMode)
{
    view_->setEnabled(!testMode);
    pictureWidget_->setEnabled(!testMode);
    keyboard_->setEnabled(!testMode);
    for (const char* view : { "frmBRMain", "frmKTV_SignatureView", "frmKTV_CameraView" })
        enableShellControl(view, !testMode);
}

void TestListWindow::TL_EnterTestMode()
{
    // Counts the passes of the current run; runTests resets this count when a run starts.
    ++lastRun_.passes;
    TL_DisableToolbar();
    TL_SetStopButton();
    enableMenuItem("mnuTL_StopTest", true);
    enableShellControl("cmdStopAll", true);
    setTestModeControls(true);
    // The schematic window is disabled only when it is open (-1).
    if (gSchematicOpen == -1)
        enableShellControl("frmKTV_Schematic", false);
    if (MainShell* shell = mainShell())
        shell->MDI_MenuSwitchHandler(QStringLiteral("Test_Mode"));
}

void TestListWindow::TL_LeaveTestMode()
{
    TL_EnableToolbar();
    setTestModeControls(false);
    // Focus is taken back only when neither external-instruments mode nor a touch-screen run is
    // active.
    if (gExternalInstrumentsMode == 0 && gTouchScreenTestRun == 0) {
        activateWindow();
        focusKeyboardPicture();
    }
    MainShell* shell = mainShell();
    if (shell)
        shell->MDI_MenuSwitchHandler(QStringLiteral("NonTest_Mode"));
    if (gSchematicOpen == -1)
        enableShellControl("frmKTV_Schematic", true);
    if (shell)
        shell->MDI_MenuSwitchHandler(QStringLiteral("frmBRTestList"));
}

void TestListWindow::TL_DisableOrEnableTestAllAutoAlignToolBarButton(bool enabled)
{
    // The flag is stored before refreshToolbar reads it. This method is also reached through the
    // registry flag bound in registerCommands.
    autoAlignAvailable_ = enabled;
    refreshToolbar();
    // The menu offers it on the same terms.
    enableMenuItem("mnuTL_TestAll_WithAutoAlign", enabled);
}

bool TestListWindow::IsTestAllAutoAlignActive() const
{
    // The answer is read from the button's current state, so during test mode it is false.
    const QAction* button = toolbarButton(toolbar_, QStringLiteral("TL_Test_All_Al"));
    return button && button->isEnabled();
}

bool TestListWindow::runTests(const std::function<void(TestRunner&)>& run)
{
    // A second call during a run returns false without doing anything. Every other call returns
    // true, even when the run failed.
    if (runActive_)
        return false;
    runActive_ = true;
    // The designated initializer resets every other field of lastRun_, passes included, and
    // increments the serial.
    lastRun_ = { .serial = lastRun_.serial + 1 };
    // Results are kept as they are measured, whatever ends the run: no copy of the test points
    // is taken to undo it.
    keepCommandChanges();
    // Only the stop request reaches the program while the run is on; the run's own steps pass.
    registry_.setGate([](std::string_view key) { return key == keys::TL_StopTest; });
    TestRunner runner(*grid_, *this, proberPort());
    std::string error;
    try {
        run(runner);
    } catch (...) {
        error = currentErrorText();
    }
    // The gate is lifted and runActive_ cleared before test mode is left, so the commands that
    // leaving test mode triggers are not blocked.
    registry_.clearGate();
    runActive_ = false;
    if (testMode_) {
        try {
            TL_LeaveTestMode();
        } catch (...) {
            if (error.empty())
                error = currentErrorText();
        }
    }
    // Only the first error is shown: the run's exception, else a failure while leaving test mode,
    // else the runner's own last error.
    if (error.empty())
        error = runner.lastError();
    lastRun_.error = error;
    if (!error.empty())
        showMessage(error, MsgButtons::OK, MsgIcon::Critical);
    return true;
}

void TestListWindow::TL_TestAll()
{
    runTests([](TestRunner& run) { run.TL_TestAll(); });
}

void TestListWindow::TL_TestAll_AutoAlgin()
{
    // Offered only where the job's alignment images allow it.
    if (!autoAlignAvailable_)
        return;
    runTests([](TestRunner& run) { run.TL_TestAll_AutoAlgin(); });
}

void TestListWindow::TL_Test()
{
    runTests([](TestRunner& run) { run.TL_Test(); });
}

void TestListWindow::TL_TestAll_CNT()
{
    runTests([](TestRunner& run) { run.TL_TestAll_CNT(); });
}

void TestListWindow::TL_Test_CNT()
{
    runTests([](TestRunner& run) { run.TL_Test_CNT(); });
}

void TestListWindow::TL_StopTest()
{
    // Only the flag is set; nothing here interrupts the run directly.
    frmBRTestList.StopRequested = -1;
}

void TestListWindow::yield()
{
    // Pending events are handled during a run, so repaints and the stop command get through.
    QCoreApplication::processEvents();
}

void TestListWindow::setBusyPointer(bool busy)
{
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void TestListWindow::showRow(int row)
{
    // Scrolling happens only when the row is not already visible.
    if (!grid_->isRowVisible(row))
        grid_->setTopRow(row);
    view_->viewport()->update();
}

void TestListWindow::reloadOpenCircuitReferences()
{
    // Without its references no set-up can be learnt or told open: the pass stops here.
    requireInstrument(HMX_LoadOCReferenceData());
}

void TestListWindow::switchCameraFront()
{
    // runStep is used for the run's own steps, which must pass the gate set in runTests.
    registry_.runStep("CAM_Switch_Front");
}

void TestListWindow::switchCameraBack()
{
    registry_.runStep("CAM_Switch_Back");
}

void TestListWindow::alignBoard()
{
    registry_.runStep(keys::MDI_Prober_Align);
}

void TestListWindow::autoAlignBoard()
{
    registry_.runStep(keys::AL_AutoAlignProber);
}

void TestListWindow::displayAllViews()
{
    // A step of the run: the views it refreshes pass the run's gate.
    if (!registry_.runStep(keys::TL_Display_AllViews))
        TL_Display_AllViews();
}

void TestListWindow::showSummary(std::int32_t testTimeMs)
{
    MainShell* shell = mainShell();
    // The dialog's parent is the main window when there is one.
    TestSummaryDialog dialog(*grid_, shell ? shell->shellWindow() : this);
    dialog.SetTestTime(testTimeMs);
    dialog.Form_Load();
    // A presenter set on the window replaces the modal exec; the dialog's choice is read
    // afterwards either way.
    if (summaryPresenter_)
        summaryPresenter_(dialog);
    else
        dialog.exec();
    if (dialog.choice() == TestSummaryDialog::Choice::PrintReport) {
        yield();
        registry_.runStep("frmKTV_PrintReport");
    }
}

std::int64_t TestListWindow::milliseconds()
{
    using namespace std::chrono;
    // The steady clock never goes back, so only differences between two readings are meaningful.
    return duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// -------------------------------------------------------------------------- critical nets

bool TestListWindow::TL_ImportCnt(std::string& strfilename)
{
    // An empty name opens a file dialog, and the chosen name is written back into the caller's
    // string. Cancelling, or choosing nothing, returns false before any CNT cell is touched.
    if (strfilename.empty()) {
        FileDialogOptions options;
        options.title = "Open Import CNT";
        options.filter = "Critical Net Test (*.xml)|*.xml";
        const auto chosen = fileDialogs().open(options);
        // Nothing chosen: the list stays as it is.
        if (!chosen || chosen->empty())
            return false;
        strfilename = *chosen;
    }
    CriticalNetRead read = readCriticalNetFile(strfilename);
    // A failed read keeps the previous critical-net list and shows the reason; the marks are
    // refreshed in both cases.
    if (read.ok)
        gCriticalNetList = std::move(read.names);
    else
        showMessage("You have error " + read.reason, MsgButtons::OK);
    TL_Update_Critical_Nets();
    return read.ok;
}

void TestListWindow::TL_Update_Critical_Nets()
{
    // The CNT cells are emptied first, because markCriticalNetRows only ever sets them.
    for (int row = 1; row < grid_->rows(); ++row)
        grid_->setText(row, kColCnt, QString());
    markCriticalNetRows(*grid_);
    update();
}

} // namespace ktv
