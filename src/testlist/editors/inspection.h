// Inspection mode: the test points of the selected component stepped through one at a time, and
// the dialog frmKTV_InspectionMode ("TestPoint Inspection") that shows each one and makes the
// test list's views follow it. The testing lamp is lit while the dialog is open.
#pragma once

#include "database/board_model.h"
#include "prober/prober_dialog.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class QLineEdit;

namespace ktv
{

// The pin list and the position in it; the steps give the test point to show, or nothing where
// the step does nothing (never past either end).
class InspectionSteps
{
public:
    // Every test point of the component (padded or trimmed name, compared case-sensitively as a
    // 20-character field), in table order.
    void IP_BuildPinList(const BoardModel& model, std::string_view component);
    const std::vector<std::int32_t>& pins() const { return pins_; }
    std::size_t position() const { return position_; }
    std::optional<std::int32_t> current() const;
    std::optional<std::int32_t> first();
    std::optional<std::int32_t> previous();
    std::optional<std::int32_t> next();
    std::optional<std::int32_t> last();

private:
    std::vector<std::int32_t> pins_;
    std::size_t position_ = 0;
};

class InspectionDialog : public ProberDialog
{
    Q_OBJECT
public:
    // `showPin` makes the views follow a test point (the test list's TL_Display_ComponentPin).
    InspectionDialog(const BoardModel& model, std::string_view component,
        std::function<void(std::int32_t)> showPin, QWidget* parent = nullptr);
    ~InspectionDialog() override;

    void IP_Display_TestPointInformation(std::int32_t& index);
    void cmdFirstPin_Click();
    void cmdPreviousPin_Click();
    void cmdNextPin_Click();
    void cmdLastPin_Click();
    const InspectionSteps& steps() const { return steps_; }

private:
    void showStep(std::optional<std::int32_t> index, bool disableWhileShowing);
    void unload() override;

    const BoardModel& model_;
    std::function<void(std::int32_t)> showPin_;
    InspectionSteps steps_;
    bool unloaded_ = false;
    QLineEdit* txtComponent_ = nullptr;
    QLineEdit* txtPin_ = nullptr;
    QLineEdit* txtPackageDescription_ = nullptr;
    QLineEdit* txtNetNo_ = nullptr;
    QLineEdit* txtNetName_ = nullptr;
    QLineEdit* txtX_ = nullptr;
    QLineEdit* txtY_ = nullptr;
    QLineEdit* txtLayer_ = nullptr;
};

} // namespace ktv
