// The board view inside the main window for the editing tests: the test list's refresh stands in
// as a recorder, dialogs are answered when they show, menu items are triggered by name.
#pragma once

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "boardview/board_view_state.h"
#include "boardview/board_view_window.h"
#include "database/board_model.h"
#include "platform/compat/operator_messages.h"
#include "platform/main_shell.h"
#include "viewcore/view_navigation.h"

namespace ktv::test
{

struct NoPanels : StatusPanels {
    void setPanelText(int, const QString&) override { }
};

// Runs `answer` on the modal dialog once it is shown.
inline void whenDialogShown(std::function<void(QDialog&)> answer)
{
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

inline void clickButton(QDialog& dialog, const char* name)
{
    auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

class BoardViewInMainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gBoardModel.reset();
        gBoardViewMode = kViewOnlyMode;
        gSeriesOfPinsState = 0;
        gMoveAllState = 0;
        gRemoveAllLayers = 0;
        window = std::make_unique<MainWindow>(registry);
        view = new BoardView(registry);
        QMdiSubWindow* frame = window->addChildView(view);
        window->resize(1200, 800);
        window->show();
        frame->show();
        // The test list's refresh as the board view calls it: records the changed flag.
        registry.add("TL_Display_AllViews", [this] {
            refreshes.push_back(gTestPointsChanged);
            gTestPointsChanged = 0;
            view->BV_Display_BoardView();
        });
    }
    void TearDown() override
    {
        window.reset();
        gBoardViewContext = ViewContext {};
    }

    // Shows the board now in the model, the board view active; the refreshes of getting there
    // are not recorded.
    void showBoard()
    {
        view->BV_Initialise_BoardView();
        window->focusView(QStringLiteral("frmBRMain"));
        gTestPointsChanged = 0;
        refreshes.clear();
    }
    void cursorTo(double x, double y) { GE_SetCursor(gBoardViewContext, x, y, panels); }
    void trigger(const char* menuItem)
    {
        auto* action = window->findChild<QAction*>(QString::fromLatin1(menuItem));
        ASSERT_NE(action, nullptr) << menuItem;
        ASSERT_TRUE(action->isEnabled()) << menuItem;
        action->trigger();
    }
    QString prompt() const { return mainShell()->statusText(1); }

    ScopedRecordingMessages messages;
    CommandRegistry registry;
    NoPanels panels;
    std::unique_ptr<MainWindow> window;
    BoardView* view = nullptr;
    std::vector<std::int16_t> refreshes; // gTestPointsChanged at each list refresh
};

} // namespace ktv::test
