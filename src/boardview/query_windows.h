// The board view's small modal windows: Query Pad (frmBRQueryPad) and Query Test Point
// (frmBRQueryTestPoint), which show the record nearest the board-view cursor and put the cursor on
// it, and Display Options (frmBRDisplayOptions), the four drawing switches. The query windows
// store nothing; Display Options applies its boxes however it closes.
#pragma once

#include <QDialog>
#include <vector>

#include "boardview/query_information.h"
#include "viewcore/view_context.h"
#include "viewcore/view_navigation.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;

namespace ktv
{

// The frame of boxes shared by both query windows.
class QueryWindow : public QDialog
{
    Q_OBJECT
public:
    QString boxText(const char* box) const;

protected:
    QueryWindow(const char* name, const char* caption, const char* frame,
        const std::vector<InformationField>& layout, QWidget* parent);
    // Fills the boxes; an empty list shows kNothingNearText in the first box and nothing else.
    void showFields(const std::vector<InformationField>& fields);
    // Shows the record found in `table` and puts the board-view cursor on it; "none" and the
    // cursor left where it is when nothing was found.
    template <class Record>
    void showRecord(const GrowableTable<Record>& table, std::optional<std::int32_t> found,
        std::vector<InformationField> (*information)(const Record&), StatusPanels& statusBar)
    {
        if (!found) {
            showFields({});
            return;
        }
        const Record& record = table[*found];
        GE_SetCursor(gBoardViewContext, record.X, record.Y, statusBar);
        showFields(information(record));
    }

private:
    std::vector<QLineEdit*> boxes_;
};

class QueryPadWindow : public QueryWindow
{
    Q_OBJECT
public:
    QueryPadWindow(StatusPanels& statusBar, QWidget* parent = nullptr);

private:
    void ShowPadInformation(StatusPanels& statusBar);
};

class QueryTestPointWindow : public QueryWindow
{
    Q_OBJECT
public:
    QueryTestPointWindow(StatusPanels& statusBar, QWidget* parent = nullptr);
    void QTP_Display_TestPointInformation();

private:
    StatusPanels& statusBar_;
};

class DisplayOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DisplayOptionsDialog(QWidget* parent = nullptr);
    void done(int result) override;

private:
    QCheckBox* chkIPCPadData_ = nullptr;
    QCheckBox* chkIPCSolid_ = nullptr;
    QCheckBox* chkNTDTrackData_ = nullptr;
    QCheckBox* chkTestPointData_ = nullptr;
};

} // namespace ktv
