// The component pins list frmBRComponentPinsList: one row per pad of the test list's selected
// component with its pin's test settings and state, the shared row selection and keys, Set Test
// Properties on the selected pins, the live signature of a set-up by double-click, and the CNT
// column that marks critical nets. The window reaches the other views through its services.
#pragma once

#include "database/board_model.h"
#include "prober/prober_dialog.h"
#include "viewcore/flex_grid.h"

#include <functional>
#include <string>

class QTableView;
class QToolBar;

namespace ktv
{

struct PinsListServices {
    std::function<void(double x, double y)> showPinInViews; // TL_Display_ComponentPin
    std::function<void(std::string& pin)> displayFirstSignaturePin;
    std::function<void()> sortSignaturesByPins;
    std::function<void()> runTestPropertiesDialog; // over gTestPropertiesExchange
    std::function<void()> runLiveSignature; // on gLiveTestPoint, gLiveSignatureSlot
    std::function<void()> updateCriticalNets; // the test list's CNT column
};

class ComponentPinsListWindow : public ProberDialog
{
    Q_OBJECT
public:
    ComponentPinsListWindow(
        BoardModel& model, PinsListServices services, QWidget* parent = nullptr);
    ~ComponentPinsListWindow() override;

    FlexGridModel& grid() { return *grid_; }
    QTableView* gridView() const { return view_; }
    GridSelectionState& selection() { return state_; }

    void CPL_Load_ComponentPinsList();
    void CPL_SetTestProperties();
    void CPL_ShowPinSignature();
    void CPL_OpenLiveSignature(int column);
    void toolbarButtonClick(const QString& key);

    // Event handlers, also used by tests (row 0 the header).
    void gridMouseDown(int button, int shift, int row, int column);
    void gridClick(int row, int column);
    void gridDoubleClick(int row, int column);
    void keyDown(int key);

    // The rows as text: status, pin, net, net name, TP, set-ups, commons, numbers, CNT, highlight.
    QString dump() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void unload() override;
    int toPixels(double twips) const;
    // The size that shows every column and every pin, within the screen.
    QSize listSize() const;

    BoardModel& model_;
    PinsListServices services_;
    FlexGridModel* grid_ = nullptr;
    QTableView* view_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QWidget* keyboard_ = nullptr;
    GridSelectionState state_;
    bool unloaded_ = false;
};

// The nine pictures of the pins list's ilsTestIcons, image 1 first.
std::vector<QPixmap> pinsListIcons();

} // namespace ktv
