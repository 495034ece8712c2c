// The test list frmBRTestList ("Test List"): the grid msgTestList of one row per component, the
// toolbar tlbTestList, the component picture with its labels, the keyboard picture that takes the
// list's keys, and the in-cell editor Text1. The window turns mouse and key events into the grid
// helpers and registers its procedures (TL_...) with the command registry.
#pragma once

#include "platform/command_registry.h"
#include "platform/toolbar_images.h"
#include "testlist/test_runs.h"
#include "viewcore/board_picture.h"
#include "viewcore/flex_grid.h"
#include "viewcore/view_links.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QTableView;
class QToolBar;

namespace ktv
{

// The six row pictures of ilsTestIcons, image 1 first.
std::vector<QPixmap> testListIcons();
// The 24 keyed pictures of ilsToolBar.
ImageList testListToolbarImages();

class TestSummaryDialog;

class TestListWindow : public QWidget, public ComponentListLink, private TestRunHost
{
    Q_OBJECT
public:
    explicit TestListWindow(CommandRegistry& registry = commands(), QWidget* parent = nullptr);
    ~TestListWindow() override;

    FlexGridModel& grid() { return *grid_; }
    QTableView* gridView() const { return view_; }
    GridSelectionState& selection() { return state_; }
    const BoardPicture& componentPicture() const { return picture_; }

    // Public procedures.
    void TL_Initialise_TestList();
    void TL_Display_AllViews();
    void TL_Display_GlobalToComponentView();
    void TL_Select_Component(std::string& component);
    void TL_Display_ComponentPin(double& dblMousePickX, double& dblMousePickY) override;
    void TL_RefreshTestList(std::string& component) override;
    void TL_SelectAllComponents();
    void TL_SortByComponent();
    void TL_SortByResult();
    void TL_SortByResultDescending();
    void TL_SortByCNT();
    void TL_AsaView();
    // The Open and Short columns from the results the test points hold (after a snapshot load).
    void showStoredOpensAndShorts();
    // The window's wheel hook: one page of the grid under the pointer (screen coordinates).
    void MouseWheel(int MouseKeys, int Rotation, int Xpos, int Ypos);

    // Test runs. While one is on only the stop request is served.
    void TL_TestAll();
    void TL_TestAll_AutoAlgin();
    void TL_Test();
    void TL_TestAll_CNT();
    void TL_Test_CNT();
    void TL_StopTest();
    bool runActive() const { return runActive_; }
    // How the last run ended: the passes that entered test mode and the error that ended it, if
    // any (its message has been shown).
    struct RunOutcome {
        int serial = 0; // counts the runs started
        int passes = 0;
        std::string error;
    };
    const RunOutcome& lastRunOutcome() const { return lastRun_; }
    // Critical nets: the import (an empty name asks for the file) and the CNT column. True when
    // the file was read into the list.
    bool TL_ImportCnt(std::string& strfilename);
    void TL_Update_Critical_Nets();
    // The "TL_Test_All_Al" button follows whether the job allows automatic alignment.
    void TL_DisableOrEnableTestAllAutoAlignToolBarButton(bool enabled);
    bool IsTestAllAutoAlignActive() const;
    QToolBar* toolbar() const { return toolbar_; }
    // What shows the test summary after a pass (tests answer it); empty: the dialog, modally.
    using SummaryPresenter = std::function<void(TestSummaryDialog&)>;
    void setSummaryPresenter(SummaryPresenter presenter)
    {
        summaryPresenter_ = std::move(presenter);
    }

    // Event handlers, also used by tests: mouse on grid row/column (row 0 the header), the keys of
    // the keyboard picture, and the in-cell editor.
    void gridMouseDown(int button, int shift, int row, int column);
    void gridMouseUp(int button, const QPoint& globalPos);
    void gridDoubleClick(int row);
    void gridKeyPress(int charCode);
    void listKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void TL_EditCell(int charCode);
    void editorKeyDown(int key);
    // The grid's current cell is about to change: commits an open edit.
    void leaveCell();
    bool editorOpen() const;
    QLineEdit* editor() const { return editor_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // TestRunHost.
    void yield() override;
    void enterTestMode() override { TL_EnterTestMode(); }
    void leaveTestMode() override { TL_LeaveTestMode(); }
    void setBusyPointer(bool busy) override;
    void showRow(int row) override;
    void reloadOpenCircuitReferences() override;
    void switchCameraFront() override;
    void switchCameraBack() override;
    void alignBoard() override;
    void autoAlignBoard() override;
    void sortByResultDescending() override { TL_SortByResultDescending(); }
    void sortByCnt() override { TL_SortByCNT(); }
    void displayAllViews() override;
    void showSummary(std::int32_t testTimeMs) override;
    std::int64_t milliseconds() override;

    void TL_EnterTestMode();
    void TL_LeaveTestMode();
    void TL_DisableToolbar();
    void TL_EnableToolbar();
    void TL_SetStopButton();
    // Runs one test run with the rest of the program held off; false when one is on already.
    bool runTests(const std::function<void(TestRunner&)>& run);
    void setTestModeControls(bool testMode);
    void refreshToolbar();

    void registerCommands();
    void createToolbar();
    void layoutControls();
    void runToolbarButton(const QString& key);
    void setCurrentRowKeepingEdit(int row);
    void showStatus(const QString& text);
    void drawComponentView();
    void focusKeyboardPicture();
    int toPixels(double twips) const;

    CommandRegistry& registry_;
    std::vector<std::string> ownKeys_;
    int subscription_ = 0;
    FlexGridModel* grid_ = nullptr;
    QTableView* view_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QLabel* lblComponent_ = nullptr;
    QLabel* lblPin_ = nullptr;
    QLabel* lblPackage_ = nullptr;
    QWidget* pictureWidget_ = nullptr;
    QWidget* keyboard_ = nullptr;
    QLineEdit* editor_ = nullptr;
    BoardPicture picture_;
    GridSelectionState state_;
    QString EditOldComponent;
    bool layingOut_ = false;
    bool runActive_ = false;
    RunOutcome lastRun_;
    bool testMode_ = false;
    bool autoAlignAvailable_ = false;
    SummaryPresenter summaryPresenter_;
};

// The test list in use (the one the program shows), or nullptr.
TestListWindow* testListWindow();

} // namespace ktv
