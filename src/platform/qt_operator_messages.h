// Shows operator messages in QMessageBox (plain text) and converts station bytes for display.
#pragma once

#include "platform/compat/operator_messages.h"

#include <QString>
#include <string>
#include <string_view>

class QWidget;

namespace ktv
{

class QtOperatorMessages : public OperatorMessages
{
public:
    explicit QtOperatorMessages(QWidget* parent = nullptr)
        : parent_(parent)
    {
    }
    MsgResult show(const OperatorMessage& message) override;
    void setParent(QWidget* parent) { parent_ = parent; }

private:
    QWidget* parent_;
};

// Windows-1252 bytes of a record or file <-> text shown to the operator.
QString fromCp1252(std::string_view bytes);
std::string toCp1252(const QString& text);

// The program's title, shown where a message has no caption of its own.
QString programTitle();

} // namespace ktv
