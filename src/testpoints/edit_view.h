// The board view as the test-point editors see it: its cursor, layer and selection window, the
// cursor placement and wait pointer they drive, and panel 1 of the main window's status bar.
// The board view window implements these over its drawing state; tests use plain fakes.
#pragma once

#include <cstdint>
#include <string>

namespace ktv
{

struct SelectionBand {
    double X1 = 0.0;
    double Y1 = 0.0;
    double X2 = 0.0;
    double Y2 = 0.0;
};

class TestPointEditView
{
public:
    virtual ~TestPointEditView() = default;
    virtual double cursorX() const = 0;
    virtual double cursorY() const = 0;
    // The displayed layer (a layer code).
    virtual std::int16_t displayLayer() const = 0;
    virtual SelectionBand selectionBand() const = 0;
    // Places the cross-hair and writes the position read-out.
    virtual void setCursor(double x, double y) = 0;
    // Hourglass on, arrow back.
    virtual void setWaitPointer(bool wait) = 0;
    // Removes the test points inside the selection window on the layers the board view's removal
    // of CAD data applies to.
    virtual void removeTestPointsInWindow() = 0;
};

class StatusPanel
{
public:
    virtual ~StatusPanel() = default;
    // Sets the text of panel 1 and repaints the bar at once.
    virtual void showText(const std::string& text) = 0;
};

} // namespace ktv
