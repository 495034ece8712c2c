/*
 * Builds the two query dialogs and the Display Options dialog from Qt widgets. A QueryWindow lays
 * out one labelled QLineEdit per InformationField and keeps the edits in boxes_ in list order;
 * showFields later writes texts into them by position. Each subclass runs its query at the
 * board-view cursor in its constructor and sends the result through showRecord, then fits the
 * dialog. DisplayOptionsDialog copies four gBoardModel switches into check boxes when it is built
 * and writes them back in done.
 */
#include "boardview/query_windows.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "database/board_model.h"
#include "platform/dialog_fit.h"
#include "platform/qt_operator_messages.h"
#include "viewcore/view_context.h"

namespace ktv
{

namespace
{

    // As the default button it is pressed by Enter. Clicking it accepts the dialog.
    QPushButton* closeButton(QDialog* dialog, const char* name, const char* caption)
    {
        auto* button = new QPushButton(QString::fromLatin1(caption), dialog);
        button->setObjectName(QString::fromLatin1(name));
        button->setDefault(true);
        QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
        return button;
    }

} // namespace

// ------------------------------------------------------------------------------ queries

QueryWindow::QueryWindow(const char* name, const char* caption, const char* frame,
    const std::vector<InformationField>& layout, QWidget* parent)
    : QDialog(parent)
{
    // The layout list supplies only labels and box names; its texts are never shown. Callers build
    // it from an empty record.
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QString::fromLatin1(caption));
    setModal(true);
    auto* group = new QGroupBox(QString::fromLatin1(frame), this);
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (const InformationField& field : layout) {
        // The box is parented to the group, so Qt deletes it with the dialog. boxes_ only keeps
        // pointers to it.
        auto* box = new QLineEdit(group);
        box->setObjectName(QString::fromLatin1(field.box));
        grid->addWidget(new QLabel(QString::fromLatin1(field.label), group), row, 0);
        grid->addWidget(box, row, 1);
        boxes_.push_back(box);
        ++row;
    }
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addWidget(group);
    layoutBox->addWidget(closeButton(this, "cmdClose", "Close"), 0, Qt::AlignRight);
}

void QueryWindow::showFields(const std::vector<InformationField>& fields)
{
    // Boxes without a matching field are cleared, so a shorter list empties the later boxes, and
    // fields beyond the box count are dropped. Texts are decoded from Windows-1252.
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setText(i < fields.size() ? fromCp1252(fields[i].text) : QString());
    // An empty list means no record was found: the first box shows "none" and all the others stay
    // blank.
    if (fields.empty() && !boxes_.empty())
        boxes_.front()->setText(QString::fromLatin1(kNothingNearText));
    // The fields keep their width with trailing blanks; from the end of the text a short name in
    // a wide field would be scrolled out of view.
    for (QLineEdit* box : boxes_)
        box->setCursorPosition(0);
}

// Linear search by object name. Returns an empty QString when no box has that name.
QString QueryWindow::boxText(const char* box) const
{
    for (QLineEdit* edit : boxes_)
        if (edit->objectName() == QLatin1String(box))
            return edit->text();
    return {};
}

QueryPadWindow::QueryPadWindow(StatusPanels& statusBar, QWidget* parent)
    : QueryWindow(
        "frmBRQueryPad", "Query Pad", "Pad Information", padInformation(PadRecord {}), parent)
{
    // The boxes are filled before fitDialogToContents runs, so the fit sees the shown texts.
    ShowPadInformation(statusBar);
    fitDialogToContents(*this);
}

void QueryPadWindow::ShowPadInformation(StatusPanels& statusBar)
{
    const ViewContext& v = gBoardViewContext;
    // The query uses the cursor position and display layer from gBoardViewContext. showRecord then
    // moves that cursor onto the pad it found.
    showRecord(gPadTable, queriedPad(gBoardModel, v.CursorX, v.CursorY, v.DisplayLayer),
        padInformation, statusBar);
}

// statusBar_ is kept by reference because QTP_Display_TestPointInformation is public and can run
// again after construction. The StatusPanels object must outlive the window.
QueryTestPointWindow::QueryTestPointWindow(StatusPanels& statusBar, QWidget* parent)
    : QueryWindow("frmBRQueryTestPoint", "Query Test Point", "Test Point Information",
        testPointInformation(TestPointRecord {}), parent)
    , statusBar_(statusBar)
{
    QTP_Display_TestPointInformation();
    fitDialogToContents(*this);
}

void QueryTestPointWindow::QTP_Display_TestPointInformation()
{
    const ViewContext& v = gBoardViewContext;
    showRecord(gTestPointTable, queriedTestPoint(gBoardModel, v.CursorX, v.CursorY, v.DisplayLayer),
        testPointInformation, statusBar_);
}

// ---------------------------------------------------------------------- display options

DisplayOptionsDialog::DisplayOptionsDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBRDisplayOptions"));
    setWindowTitle(QStringLiteral("Display Options"));
    setModal(true);
    // A box is checked only when its switch is exactly 1. Any other value shows unchecked and is
    // written back as 0 when the dialog closes.
    const auto check = [this](const char* name, const char* caption, std::int16_t value) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(value == 1);
        return box;
    };
    chkIPCPadData_ = check("chkIPCPadData", "Pad Data", gBoardModel.DisplayPads);
    chkIPCSolid_ = check("chkIPCSolid", "Solid", gBoardModel.DisplaySolidPads);
    chkNTDTrackData_ = check("chkNTDTrackData", "Track Data", gBoardModel.DisplayTracks);
    chkTestPointData_ = check("chkTestPointData", "Test Point Data", gBoardModel.DisplayTestPoints);
    const auto heading = [this](const char* name, const char* caption) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        label->setObjectName(QString::fromLatin1(name));
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        return label;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading("lblIPCD356", "Pad Data"));
    layout->addWidget(chkIPCPadData_);
    layout->addWidget(chkIPCSolid_);
    layout->addWidget(heading("lblNTD", "Track Data"));
    layout->addWidget(chkNTDTrackData_);
    layout->addWidget(heading("lblTestPoint", "Test Point Data"));
    layout->addWidget(chkTestPointData_);
    layout->addWidget(closeButton(this, "cmdOK", "OK"), 0, Qt::AlignRight);
    fitDialogToContents(*this);
}

// QDialog routes accept, reject and closing the window through done, so the four switches are
// stored whichever way the dialog ends.
void DisplayOptionsDialog::done(int result)
{
    const auto value
        = [](const QCheckBox* box) -> std::int16_t { return box->isChecked() ? 1 : 0; };
    gBoardModel.DisplayPads = value(chkIPCPadData_);
    gBoardModel.DisplaySolidPads = value(chkIPCSolid_);
    gBoardModel.DisplayTracks = value(chkNTDTrackData_);
    gBoardModel.DisplayTestPoints = value(chkTestPointData_);
    // The base call comes last; it hides the dialog and ends exec with the result.
    QDialog::done(result);
}

} // namespace ktv
