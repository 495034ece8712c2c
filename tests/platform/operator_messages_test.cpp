/*
 * Tests the operator message layer in two ways. A scoped recorder answers from a queued script,
 * falls back to the default button once the script is used up, and records every message. The Qt
 * box is driven by a zero-delay timer that finds the modal box, reads it and clicks its default
 * button. Both directions of the single-byte code page conversion are also checked.
 */
#include "platform/compat/operator_messages.h"
#include "platform/qt_operator_messages.h"
#include "qt_test_environment.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ktv;

TEST(OperatorMessages, RecordsAndAnswersFromScript)
{
    // Answers queued with answer() are used in order, one per message.
    ScopedRecordingMessages rec;
    rec.answer(MsgResult::No);
    EXPECT_EQ(showMessage("Save?", MsgButtons::YesNo, MsgIcon::Question), MsgResult::No);
    // Script exhausted: the default button answers.
    EXPECT_EQ(
        showMessage("Replace?", MsgButtons::YesNo, MsgIcon::Exclamation, {}, 2), MsgResult::No);
    // The earlier call's index 2 gave No, the second button, so the default counts from one; with
    // no index given, Yes, the first, answers.
    EXPECT_EQ(showMessage("Go?", MsgButtons::YesNoCancel), MsgResult::Yes);
    // Scripted and defaulted messages alike are recorded.
    ASSERT_EQ(rec.shown().size(), 3u);
    EXPECT_EQ(rec.shown()[0].text, "Save?");
    EXPECT_EQ(rec.shown()[1].icon, MsgIcon::Exclamation);
}

TEST(OperatorMessages, QtBoxIsPlainTextWithDefaultButton)
{
    QtOperatorMessages qt;
    QString seenText;
    Qt::TextFormat seenFormat = Qt::AutoText;
    // The timer fires only inside the box's own modal loop, so the lambda finds it as the active
    // modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenText = box->text();
        seenFormat = box->textFormat();
        box->defaultButton()->click();
    });
    const auto r = qt.show({ "<b>Not bold</b>", "", MsgIcon::Question, MsgButtons::YesNo, 2 });
    EXPECT_EQ(r, MsgResult::No);
    EXPECT_EQ(seenText, "<b>Not bold</b>");
    // The markup must be shown literally, not rendered.
    EXPECT_EQ(seenFormat, Qt::PlainText);
    EXPECT_EQ(fromCp1252("\xB5m"), QString::fromUtf8("\u00B5m"));
    EXPECT_EQ(toCp1252(QString::fromUtf8("\u20AC")), "\x80");
}
