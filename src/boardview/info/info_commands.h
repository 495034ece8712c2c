// The board view's commands of the information windows: BV_Highlight_Fault_Information and
// BV_Net_Information, each showing its window modally over `parent()`. The net information's
// highlight step and the fault labels afterwards go through the board view `boardView()` names.
#pragma once

#include <functional>

#include "platform/command_registry.h"

class QWidget;

namespace ktv
{

class BoardView;

void installBoardViewInfoCommands(CommandRegistry& registry, std::function<QWidget*()> parent,
    std::function<BoardView*()> boardView);

} // namespace ktv
