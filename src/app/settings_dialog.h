// The settings dialog frmBRConfiguration ("KTV Configuration"): eight tabs over a working copy of
// the settings, which only Apply copies back and writes to ktv.ini; the last tab is the prober
// position adjustment. The field rules and conversions live in working_settings.h.
#pragma once

#include "app/working_settings.h"
#include "platform/command_registry.h"

#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace ktv
{

class AdjustmentTab;
class SignaturePreview;

// The colour and folder dialogs the settings dialog opens; tests put their own in place. A
// chooser gives nothing when the operator cancels.
struct SettingsChoosers {
    std::function<std::optional<QColor>(const QColor& current, QWidget* parent)> colour;
    std::function<std::optional<QString>(const QString& startFolder, QWidget* parent)> folder;
};
// Sets the choosers in use; empty members restore the standard dialogs.
void setSettingsChoosers(SettingsChoosers choosers);

class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget* parent = nullptr, CommandRegistry& registry = commands());
    ~SettingsDialog() override;

    const WorkingSettings& working() const { return w_; }
    AdjustmentTab* adjustmentTab() const { return adjustment_; }
    QTabWidget* tabs() const { return tabs_; }

    // Stores the working copy, writes ktv.ini and closes; a failed write keeps the dialog open
    // with the edits and leaves the settings as they were.
    void cmdApply_Click();
    void cmdCancel_Click();

    void reject() override;

private:
    void buildCameraTab();
    void buildProberTab();
    void buildColoursTab();
    void buildTestingTab();
    void buildFaultEntryTab();
    void buildPromptsTab();
    void buildPrintReportTab();
    void fillTabs();

    QLineEdit* wholeNumberField(
        const char* name, int width, std::int32_t WorkingSettings::*field, QWidget* parent);
    QLineEdit* boundedField(
        const char* name, int limit, std::int16_t WorkingSettings::*field, QWidget* parent);
    QCheckBox* checkBox(const char* name, const char* caption, std::int16_t WorkingSettings::*field,
        QWidget* parent);
    QPushButton* colourButton(
        const char* name, std::int32_t WorkingSettings::*field, QWidget* parent);
    void chooseFolder(QLabel* label, std::string WorkingSettings::*field);
    void chooseColour(QPushButton* button, std::int32_t WorkingSettings::*field);
    void paintColourButton(QPushButton* button, std::int32_t colour);
    void alignBeforeTestAllClicked();
    void printToPdfClicked();
    void enableReportPath(bool on);
    void commonsClicked();
    void leaveAdjustment();

    CommandRegistry& registry_;
    WorkingSettings w_;
    QTabWidget* tabs_ = nullptr;
    AdjustmentTab* adjustment_ = nullptr;
    SignaturePreview* preview_ = nullptr;
    std::vector<std::function<void()>> fillers_;
};

// Opens the settings dialog modally (the command "frmBRConfiguration").
void showSettingsDialog(QWidget* parent, CommandRegistry& registry = commands());

} // namespace ktv
