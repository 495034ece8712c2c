/*
 * Checks that the board notes dialog shows a 1000-character notes field trimmed with CRLF shown as
 * LF, stores it back padded to 1000 with CRLF on OK, cuts longer text at 1000, and leaves it
 * untouched on Cancel. NotesDialog shows the dialog over the caller's field, then finds its
 * controls by object name.
 */
#include "app/board_notes_dialog.h"
#include "qt_test_environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace ktv;

namespace
{

struct NotesDialog {
    explicit NotesDialog(FixedText<1000>& notes)
        : dialog(notes)
    {
        dialog.show();
        // Null if no child has this name, so the first test asserts it before reading.
        text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("txtBoardNotes"));
    }
    void click(const char* name)
    {
        QTest::mouseClick(
            dialog.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    BoardNotesDialog dialog;
    QPlainTextEdit* text = nullptr;
};

TEST(BoardNotesDialog, ShowsTrimmedNotesAndStoresThemPadded)
{
    FixedText<1000> notes; // a reset board: 1000 blanks
    {
        // The inner block destroys this dialog before the field is reassigned below.
        NotesDialog d(notes);
        EXPECT_EQ(d.dialog.objectName(), QStringLiteral("frmKTV_BoardNotes"));
        EXPECT_EQ(d.dialog.windowTitle(), QStringLiteral("Board Notes"));
        ASSERT_NE(d.text, nullptr);
        EXPECT_TRUE(d.text->toPlainText().isEmpty());
    }

    notes = "   Hold by the edges.\r\nU7 repaired   ";
    NotesDialog d(notes);
    EXPECT_EQ(d.text->toPlainText(), QStringLiteral("Hold by the edges.\nU7 repaired"));
    d.click("cmdOK");
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(notes.view(), padText("Hold by the edges.\r\nU7 repaired", 1000));
}

TEST(BoardNotesDialog, LongNotesKeepTheirFirstThousandCharacters)
{
    FixedText<1000> notes;
    NotesDialog d(notes);
    QString typed;
    for (int i = 0; i < 1200; ++i)
        typed += QChar(u'a' + i % 26);
    // The accented letter sits past the thousandth character, so it is cut with the rest.
    d.text->setPlainText(typed + QStringLiteral("\u00e9"));
    d.click("cmdOK");
    EXPECT_EQ(notes.view(), typed.left(1000).toStdString());
}

TEST(BoardNotesDialog, CancelLeavesTheNotesAsTheyWere)
{
    FixedText<1000> notes("  keep me");
    const FixedText<1000> before = notes;
    NotesDialog d(notes);
    d.text->setPlainText(QStringLiteral("changed"));
    d.click("cmdCancel");
    EXPECT_EQ(d.dialog.result(), QDialog::Rejected);
    EXPECT_EQ(notes, before);
}

} // namespace
