// The Fault Information window frmKTV_FaultInformation: the pads of the two highlighted fault nets
// side by side (msgFault1, msgFault2), which of them the displayed layer reaches and which carry a
// test point; choosing a reachable pad puts the board-view cursor on it. Built once on opening.
#pragma once

#include <QDialog>
#include <array>

#include "platform/command_registry.h"
#include "viewcore/flex_grid.h"

class QLabel;
class QPushButton;
class QTableView;

namespace ktv
{

class FaultInformationWindow : public QDialog
{
    Q_OBJECT
public:
    explicit FaultInformationWindow(CommandRegistry& registry, QWidget* parent = nullptr);

    void FI_LoadFaultLists();
    // The board-view cursor onto the pad of list 1 or 2's current row, when the displayed layer
    // reaches it.
    void FI_SelectPad(int list);
    void FI_ShowLiveInstrument();

    // A mouse press in list 1 or 2: `row` 0 on the header, -1 below the rows; `button` 1 left,
    // 2 right; `shift` 1 Shift, 2 Ctrl, 4 Alt.
    void listMouseDown(int list, int button, int shift, int row, int column);
    // A key on the list's keyboard handler, as a virtual-key code (38 up, 40 down, 36 Home,
    // 35 End; any other key only repaints and selects).
    void listKeyDown(int list, int keyCode);

    FlexGridModel& grid(int list) { return *grids_[list - 1]; }
    QTableView* gridView(int list) { return views_[list - 1]; }
    QWidget* keyboardHandler(int list) { return keyboardHandlers_[list - 1]; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FI_InitGrids();
    void FI_FillGrid(int list, std::int32_t netNumber);
    int toPixels(double twips) const;

    CommandRegistry& registry_;
    std::array<FlexGridModel*, 2> grids_ {};
    std::array<QTableView*, 2> views_ {};
    std::array<QWidget*, 2> keyboardHandlers_ {};
    std::array<GridSelectionState, 2> states_ {};
    QLabel* lblFault1_ = nullptr;
    QLabel* lblFault2_ = nullptr;
    QLabel* lblFault1NoofPins_ = nullptr;
    QLabel* lblFault2NoofPins_ = nullptr;
    QLabel* lblFaultInformation_ = nullptr;
};

} // namespace ktv
