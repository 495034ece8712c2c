/*
 * Converts between Windows-1252 station bytes and QString, supplies the fallback window title, and
 * shows an OperatorMessage as a modal QMessageBox. show maps the message's icon and button set
 * onto Qt's and keeps a table pairing each Qt button with the MsgResult it stands for. It then
 * runs the box and translates the clicked button back through the same table.
 */
#include "platform/qt_operator_messages.h"

#include "platform/compat/text_codec.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ktv
{

QString fromCp1252(std::string_view bytes)
{
    // The conversion goes through UTF-8: cp1252ToUtf8 produces UTF-8 bytes, and fromStdString
    // reads them as UTF-8.
    return QString::fromStdString(cp1252ToUtf8(bytes));
}

std::string toCp1252(const QString& text)
{
    return utf8ToCp1252(text.toStdString());
}

QString programTitle()
{
    const QString name = QApplication::applicationDisplayName();
    // An application without a display name falls back to the fixed title.
    return name.isEmpty() ? QStringLiteral("KTV730") : name;
}

MsgResult QtOperatorMessages::show(const OperatorMessage& message)
{
    QMessageBox box(parent_);
    box.setTextFormat(Qt::PlainText);
    // Texts may break their lines with CR, LF or CR LF; the box breaks on LF only.
    QString text = QString::fromStdString(message.text);
    // CR LF is replaced first; replacing lone CRs first would turn each CR LF into two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);
    box.setWindowTitle(
        message.caption.empty() ? programTitle() : QString::fromStdString(message.caption));
    switch (message.icon) {
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::None:
        break;
    }
    // The order of the entries in `choices` is the order that message.defaultButton counts in,
    // starting from 1.
    struct Choice {
        QMessageBox::StandardButton button;
        MsgResult result;
    };
    std::vector<Choice> choices;
    switch (message.buttons) {
    case MsgButtons::OK:
        choices = { { QMessageBox::Ok, MsgResult::OK } };
        break;
    case MsgButtons::OKCancel:
        choices
            = { { QMessageBox::Ok, MsgResult::OK }, { QMessageBox::Cancel, MsgResult::Cancel } };
        break;
    case MsgButtons::AbortRetryIgnore:
        choices = { { QMessageBox::Abort, MsgResult::Abort },
            { QMessageBox::Retry, MsgResult::Retry }, { QMessageBox::Ignore, MsgResult::Ignore } };
        break;
    case MsgButtons::YesNoCancel:
        choices = { { QMessageBox::Yes, MsgResult::Yes }, { QMessageBox::No, MsgResult::No },
            { QMessageBox::Cancel, MsgResult::Cancel } };
        break;
    case MsgButtons::YesNo:
        choices = { { QMessageBox::Yes, MsgResult::Yes }, { QMessageBox::No, MsgResult::No } };
        break;
    case MsgButtons::RetryCancel:
        choices = { { QMessageBox::Retry, MsgResult::Retry },
            { QMessageBox::Cancel, MsgResult::Cancel } };
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const auto& c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    // defaultButton is clamped into the list. For example, 0 picks the first button, and 5 with
    // YesNoCancel picks the third, Cancel.
    const std::size_t d
        = static_cast<std::size_t>(std::clamp(message.defaultButton, 1, int(choices.size())));
    box.setDefaultButton(choices[d - 1].button);
    // exec returns the StandardButton value of the button that closed the box.
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto& c : choices)
        if (c.button == clicked)
            return c.result;
    // Closed with Escape or the window's close button.
    for (const auto& c : choices)
        if (c.result == MsgResult::Cancel)
            return c.result;
    // Button sets without Cancel fall back to their last button: No for YesNo, Ignore for
    // AbortRetryIgnore, and OK for OK.
    return choices.back().result;
}

} // namespace ktv
