// The board view frmBRMain, captioned "Board View": the board picture picBRMain drawn by the
// drawing engine through gBoardViewContext, the layer list, the two fault labels and four
// toolbars, the editing mode with the menu and toolbar states it sets, and the board-view
// procedures (BV_...) that keys, mouse, toolbars and the main window's menus run by command key.
// The window only turns Qt events into the input procedures of board_view_input.h.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "boardview/fault_entry.h"
#include "platform/command_registry.h"
#include "testpoints/edit_view.h"
#include "viewcore/board_picture.h"
#include "viewcore/view_navigation.h"

class QComboBox;
class QLabel;
class QToolBar;
class QAction;

namespace ktv
{

// Sizes of the resized window's controls, twips; `apply` false when the window is too small.
struct BoardViewResize {
    bool apply = false;
    double pictureWidth = 0;
    double pictureHeight = 0;
    double modeToolbarLeft = 0;
};
BoardViewResize planBoardViewResize(double outerWidth, double outerHeight);

// The caption of the main window for a job path.
QString boardViewCaption(const std::string& jobPath);

// Layer-list items for the layer codes of the view (after the bottom code was raised).
std::vector<std::string> boardLayerItems(
    const std::string& through, const std::string& top, const std::string& bottom);

class BoardPictureWidget;

class BoardView : public QWidget
{
    Q_OBJECT
public:
    explicit BoardView(CommandRegistry& registry = commands(), QWidget* parent = nullptr);
    ~BoardView() override;

    // Procedures of the window.
    void BV_Initialise_BoardView();
    void BV_Display_Extents();
    void BV_Display_GlobalToBoardView();
    void BV_Display_BoardView();
    void BV_Switch_MainFormMode();
    void BV_ManualProgram_Mode();
    void BV_KeepOut_Mode();
    void BV_TestPoint_Mode();
    void BV_ManualProgram_Mode_Menu();
    void BV_KeepOut_Mode_Menu();
    void BV_TestPoint_Mode_Menu();
    void ChangeDisplayLayer();

    // View, highlight and alignment-point commands.
    void BV_Zoom_In();
    void BV_Zoom_Out();
    void BV_Pan_Left();
    void BV_Pan_Right();
    void BV_Pan_Up();
    void BV_Pan_Down();
    void BV_Highlight_FirstNet();
    void BV_Highlight_SecondNet();
    void BV_Highlight_Clear();
    void BV_SelectComponent();
    void BV_HighlightAllLayers_Toggle();
    // Fault entry by the "FE Selection" form; the strip applies the faults when it closes.
    void BV_FaultEntry();
    void applyFaultEntry(FaultEntryForm form, const TypedFault& fault1, const TypedFault& fault2);
    // The highlight step of fault entry and net information: the cursor onto pad `padIndex`,
    // record 1 or 2 taken from the pad nearest it, both records copied into the views.
    void highlightPad(std::int32_t padIndex, int record);
    // The views refreshed after a change of the highlight records alone: the board view repaints
    // only the pads and tracks whose highlight changed.
    void refreshHighlights();
    // "Fault 1  " and "Fault 2  " followed by the net names of the two records.
    void updateFaultLabels();
    void setFaultLabel(int fault, const QString& text);
    QString faultLabel(int fault) const;
    // The query windows and the drawing switches.
    void BV_Query_Pad();
    void BV_Query_TestPoint();
    void BV_Display_Options();
    void setAlignmentPoint(int number);
    void BV_Clear_AlignmentPoints();

    // Test-point commands.
    void BV_Add_TestPoint();
    void BV_Delete_TestPoint();
    void BV_RemoveComponent_TestPoint();
    void BV_Offset_TestPoint();
    void BV_Offset_Selected_TestPoints(std::int16_t direction);
    void BV_Jog_TestPoint();
    void BV_InJog_TestPoint();
    void BV_UnJog_TestPoint();

    // Keep-out commands.
    void BV_Add_KeepOut();
    void BV_Delete_KeepOut();
    void BV_AddComponent_KeepOut();
    void BV_RemoveComponent_KeepOut();
    void BV_Advanced_KeepOutOptions();

    // Editing and removal of the CAD data.
    void BV_RenameVias();
    void BV_Create_Component();
    void BV_Load_ComponentPins();
    void BV_Add_SeriesofPins();
    void BV_ESC_Cancel();
    void BV_RemoveCadData();
    // Delete Component of manual programming, after the operator confirms.
    void BV_Manual_Program_Delete_Component();
    // The cursor one thou up, down, left or right; the prober follows while it tracks the cursor.
    void BV_Prober_MoveUp();
    void BV_Prober_MoveDown();
    void BV_Prober_MoveLeft();
    void BV_Prober_MoveRight();
    // Enables or disables the "BV_Slow_DownUp" button.
    void BR_DisableOrEnableSlowDownUpToolBarButton(bool enable);

    // Transformations of the whole board and step and repeat.
    void BV_Mirror_All();
    void BV_Mirror();
    void BV_Move_All();
    void BV_Rotate();
    void BV_StepAndRepeat();

    // Input.
    void MouseWheel(int keyState, int rotation, int x, int y);
    void SetRelativeOrigin();
    void pictureKeyDown(int qtKey, Qt::KeyboardModifiers modifiers);
    void pictureMouseDown(int button, QPointF pixel);
    void pictureMouseMove(int buttons, QPointF pixel);
    void pictureMouseUp(int button, QPoint globalPos);

    // Runs a toolbar button by its key, as a click does.
    void runToolbarButton(std::string_view toolbar, const QString& key);

    QWidget* picture() const;
    BoardPicture& boardPicture() { return board_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class Panels;
    class EditView;

    void createControls();
    QToolBar* createToolbar(std::string_view name);
    void registerCommands();
    void refreshToolbarStates();
    void setModeMenuItems(const std::vector<std::string_view>& items, bool enabled);
    void setMode(std::int16_t mode);
    void layoutControls();
    void fillLayerList(const std::vector<std::string>& items);
    void displayStateRefresh();
    void pan(void (*move)(ViewContext&));
    void stepCursor(double dx, double dy);
    using TestPointEdit = void (*)(TestPointEditView&, StatusPanel&);
    void inWindowOrAtCursor(TestPointEdit inWindow, TestPointEdit atCursor, bool changed);
    using KeepOutEdit = void (*)(TestPointEditView&);
    void keepOutInWindowOrAtCursor(KeepOutEdit inWindow, KeepOutEdit atCursor);
    void listRefresh();
    bool refusedWithSelection(const char* message);
    int toPixels(double twips) const;

    CommandRegistry& registry_;
    std::vector<std::string> ownKeys_;
    int subscription_ = 0;
    BoardPicture board_;
    BoardPictureWidget* picture_ = nullptr;
    QLabel* lblLayer_ = nullptr;
    QComboBox* cboLayer_ = nullptr;
    QLabel* lblFault1_ = nullptr;
    QLabel* lblFault2_ = nullptr;
    std::vector<QToolBar*> toolbars_;
    std::unique_ptr<Panels> panels_;
    std::unique_ptr<EditView> editView_;
    bool placingCursor_ = false;
    bool removingCadData_ = false;
    // Set while a refresh follows a change of the highlight records alone.
    bool highlightsOnly_ = false;
    // The highlight records of the last drawing of the picture, while it holds one.
    bool drawn_ = false;
    NetHighlight drawnHighlight1_, drawnHighlight2_;
};

} // namespace ktv
