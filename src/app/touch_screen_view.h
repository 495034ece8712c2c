// The touch-screen panel frmBRTouchScreenView ("Big Buttons View"): four large picture buttons
// that align the board, start Test All with or without a preceding auto-alignment, and stop a
// running test, and a Close button. The buttons run the same commands as the menus and toolbars.
#pragma once

#include "platform/command_registry.h"

#include <QDialog>

#include <string_view>

class QPushButton;

namespace ktv
{

class MainWindow;

inline constexpr std::string_view kCmdProberAutoAlign = "MDI_Prober_Auto_Align";
inline constexpr std::string_view kCmdTestAllAutoAlign = "TL_TestAll_AutoAlgin";
inline constexpr std::string_view kCmdTestAll = "TL_TestAll";
inline constexpr std::string_view kCmdDisplayAllViews = "TL_Display_AllViews";

class TouchScreenView : public QDialog
{
    Q_OBJECT
public:
    // `autoAlignActive`: the main toolbar's auto-align button is enabled.
    TouchScreenView(CommandRegistry& registry, bool autoAlignActive, QWidget* parent = nullptr);

private:
    QPushButton* pictureButton(const char* name, int left, int picture);

    CommandRegistry& registry_;
};

// Whether the main toolbar's auto-align button is enabled.
bool IsAutoAlignActive(const MainWindow& window);

// Shows the panel modally; once it is closed the views show the test list's current row again.
void MDI_TouchScreen_View(MainWindow& window, CommandRegistry& registry);

} // namespace ktv
