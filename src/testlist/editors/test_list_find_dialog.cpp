/*
 * Builds the Find dialog from twip positions turned into pixels at the screen's DPI, widens it for
 * captions the font does not fit, and on Find copies the text and options into the shared
 * TestListFindState, -1 for a checked box and 0 for an unchecked one. Close sets FindCancel to -1
 * instead. The button and check-box handlers run through guarded.
 */
#include "testlist/editors/test_list_find_dialog.h"

#include "platform/dialog_fit.h"
#include "platform/guarded_handler.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace ktv
{

namespace
{
    // 1440 twips make an inch: 6150 twips at 96 DPI give 410 pixels; with no screen the primary
    // screen is used, and with none at all 96 DPI.
    int px(const QWidget* w, double twips)
    {
        const QScreen* s = w->screen() ? w->screen() : QApplication::primaryScreen();
        const double dpi = s ? s->logicalDotsPerInch() : 96.0;
        return int(std::lround(twips * dpi / 1440.0));
    }

    // Names the widget and places it in pixels, returning it typed so the caller can keep the
    // pointer.
    template <class W> W* placed(W* w, const char* name, double l, double t, double wd, double h)
    {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(px(w, l), px(w, t), px(w, wd), px(w, h));
        return w;
    }

    std::int16_t boxValue(const QCheckBox* box)
    {
        // A partly checked box counts as checked.
        return box->checkState() != Qt::Unchecked ? -1 : 0;
    }
} // namespace

TestListFindDialog::TestListFindDialog(TestListFindState& state, QWidget* parent)
    : QDialog(parent)
    , state_(state)
{
    setObjectName(QStringLiteral("frmKTV_TestListFind"));
    setWindowTitle(QStringLiteral("Find..."));
    // The twip size before any growth; the widening further down is added to these pixels.
    setFixedSize(px(this, 6150), px(this, 1800));
    placed(new QLabel(QStringLiteral("Find What:"), this), "lblFindWhat", 60, 120, 975, 255);
    txtFindWhat_ = placed(new QLineEdit(this), "txtFindWhat", 1080, 120, 3615, 285);
    auto* cmdFind
        = placed(new QPushButton(QStringLiteral("Find"), this), "cmdFind", 4770, 120, 1260, 345);
    cmdFind->setDefault(true);
    auto* cmdClose
        = placed(new QPushButton(QStringLiteral("Close"), this), "cmdClose", 4770, 540, 1260, 345);
    cmdClose->setAutoDefault(false);
    chkMatchWholeWord_ = placed(new QCheckBox(QStringLiteral("Match whole word only"), this),
        "chkMatchWholeWord", 60, 870, 2145, 255);
    chkMatchCase_ = placed(
        new QCheckBox(QStringLiteral("Match case"), this), "chkMatchCase", 60, 1170, 2145, 255);
    auto* frame = placed(
        new QGroupBox(QStringLiteral("Search In"), this), "fraSearchIn", 2310, 600, 2385, 1065);
    chkSearchInComponents_ = placed(new QCheckBox(QStringLiteral("Component names"), frame),
        "chkSearchInComponents", 90, 240, 1995, 255);
    chkSearchInPackages_ = placed(new QCheckBox(QStringLiteral("Package descriptions "), frame),
        "chkSearchInPackages", 90, 570, 1995, 255);
    chkSearchInComponents_->setChecked(true);
    chkSearchInPackages_->setChecked(true);
    // A check box whose caption the interface's font does not fit grows; what lies to its right
    // moves over by as much (the frame after the left-hand boxes, Find and Close after the frame),
    // and the dialog widens by the same amount.
    const int left = std::max(growToText(*chkMatchWholeWord_), growToText(*chkMatchCase_));
    const int inFrame
        = std::max(growToText(*chkSearchInComponents_), growToText(*chkSearchInPackages_));
    frame->setGeometry(frame->x() + left, frame->y(), frame->width() + inFrame, frame->height());
    for (QPushButton* button : { cmdFind, cmdClose })
        button->move(button->x() + left + inFrame, button->y());
    // The width grows by both column growths so Find and Close, moved by that sum, stay inside the
    // dialog.
    setFixedSize(width() + left + inFrame, height());
    // Tab goes from the text to Find and Close, then through the options in reading order.
    setTabOrder(txtFindWhat_, cmdFind);
    setTabOrder(cmdFind, cmdClose);
    setTabOrder(cmdClose, chkMatchWholeWord_);
    setTabOrder(chkMatchWholeWord_, chkMatchCase_);
    setTabOrder(chkMatchCase_, chkSearchInComponents_);
    setTabOrder(chkSearchInComponents_, chkSearchInPackages_);
    connect(cmdFind, &QPushButton::clicked, this, guarded([this] { cmdFind_Click(); }));
    connect(cmdClose, &QPushButton::clicked, this, guarded([this] { cmdClose_Click(); }));
    connect(chkSearchInComponents_, &QCheckBox::clicked, this,
        guarded([this] { searchInClicked(chkSearchInComponents_); }));
    connect(chkSearchInPackages_, &QCheckBox::clicked, this,
        guarded([this] { searchInClicked(chkSearchInPackages_); }));
    // Focus starts in the text box so the operator can type at once.
    txtFindWhat_->setFocus();
}

void TestListFindDialog::searchInClicked(QCheckBox* clicked)
{
    // One of the two always stays checked.
    if (!chkSearchInComponents_->isChecked() && !chkSearchInPackages_->isChecked())
        clicked->setChecked(true);
}

void TestListFindDialog::cmdFind_Click()
{
    // The text and all four options are read only here, on Find, and then the dialog is accepted.
    state_.FindString = txtFindWhat_->text();
    state_.FindWholeWordOnly = boxValue(chkMatchWholeWord_);
    state_.FindMatchCase = boxValue(chkMatchCase_);
    state_.FindSearchInComponents = boxValue(chkSearchInComponents_);
    state_.FindSearchInPackages = boxValue(chkSearchInPackages_);
    state_.FindCancel = 0;
    accept();
}

void TestListFindDialog::cmdClose_Click()
{
    // Marks the search as cancelled so TL_Find returns without searching.
    state_.FindCancel = -1;
    reject();
}

} // namespace ktv
