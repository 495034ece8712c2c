// The dialog "Export to Vorlo NOXT": the entries of the NOXT export, kept in VorloNOXT.ini from one
// use to the next. The export itself is NXE_Export.
#pragma once

#include "app/noxt_export.h"

#include <QDialog>

#include <filesystem>

class QLineEdit;
class QRadioButton;

namespace ktv
{

class NoxtExportDialog : public QDialog
{
public:
    // Loads the defaults and the saved entries of `settingsFile`.
    NoxtExportDialog(const BoardModel& board, LayerCode displayLayer,
        std::filesystem::path settingsFile, QWidget* parent = nullptr);

    NoxtEntries entries() const;
    void setEntries(const NoxtEntries& entries);

    void NXE_BrowseExportFile();
    // True when the text file was written and CreateQuibFile started.
    bool NXE_Export();

protected:
    void done(int result) override;

private:
    const BoardModel& board_;
    LayerCode displayLayer_;
    std::filesystem::path settingsFile_;
    QRadioButton* optImperial_ = nullptr;
    QRadioButton* optMetric_ = nullptr;
    QRadioButton* optNOXT410_ = nullptr;
    QRadioButton* optNOXT420_ = nullptr;
    QLineEdit* txtExportFilename_ = nullptr;
    QLineEdit* txtAlignmentPoint1Description_ = nullptr;
    QLineEdit* txtAlignmentPoint2Description_ = nullptr;
    QLineEdit* txtCouponXCount_ = nullptr;
    QLineEdit* txtCouponYCount_ = nullptr;
    QLineEdit* txtCouponXOffset_ = nullptr;
    QLineEdit* txtCouponYOffset_ = nullptr;
};

// The menu item "Vorlo NOXT": the dialog when alignment points 1 and 2 are set, else the message.
void MDI_VorloNOXT(QWidget* parent);

} // namespace ktv
