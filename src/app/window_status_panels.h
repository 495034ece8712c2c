// The main window's status bar as the board-view cursor read-out writes it (panels counted from 1).
#pragma once

#include "app/main_window.h"
#include "viewcore/view_navigation.h"

namespace ktv
{

class WindowStatusPanels : public StatusPanels
{
public:
    explicit WindowStatusPanels(MainWindow& window)
        : window_(window)
    {
    }
    void setPanelText(int panel, const QString& text) override
    {
        window_.setStatusText(panel, text);
    }

private:
    MainWindow& window_;
};

} // namespace ktv
