// The open-circuit dialog: after a component test found pins that were open on every set-up it
// learnt, shows the component with those pins marked and asks whether to keep the signatures just
// learnt (Yes clears the open marks) or to throw away every signature of the component (No), so
// that its next test learns it again.
#pragma once

#include "database/board_model.h"
#include "viewcore/board_picture.h"

#include <QDialog>
#include <QWidget>

#include <string>

namespace ktv
{

// Clears the open marks of the component's test points (name padded to 20 characters in place).
void OCD_KeepSignatures(std::string& component, BoardModel& model = gBoardModel);
// Puts every set-up in use of the component's test points back to Learn with empty curves,
// deviation and alternates, and clears the open marks.
void OCD_DiscardSignatures(std::string& component, BoardModel& model = gBoardModel);

// A picture box that shows a board picture.
class BoardPictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit BoardPictureBox(QSize size, QWidget* parent = nullptr);
    BoardPicture& picture() { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BoardPicture picture_;
};

// frmKTV_OpenCircuitDetected, for the component in gOpenCircuitViewContext.HighlightComponent.
class OpenCircuitDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OpenCircuitDialog(QWidget* parent = nullptr);
    ~OpenCircuitDialog() override;

    const BoardPicture& picture() const { return box_->picture(); }

private:
    void drawComponent();
    void answer(bool keep);

    BoardPictureBox* box_;
    std::string component_; // without leading and trailing blanks
};

// Shows the dialog modally and returns when it has been closed.
void showOpenCircuitDialog();

} // namespace ktv
