// frmBRProberOptions: the cursor-tracking choice of the prober ("No Tracking" or "Track Cursor
// Position"), stored when the dialog closes by either way.
#pragma once

#include <QDialog>

class QRadioButton;

namespace ktv
{

class ProberOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ProberOptionsDialog(QWidget* parent = nullptr);

    void done(int result) override;

private:
    QRadioButton* noTracking_ = nullptr;
    QRadioButton* trackCursor_ = nullptr;
};

} // namespace ktv
