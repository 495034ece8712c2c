/*
 * Puts the board view's manual-programming commands into the registry. BV_Manual_Program builds
 * the window's links, which run the camera switch-back step and the board and all-views redisplay
 * steps, and shows the window modally. Each device-type command clears gManualProgramCopy, stores
 * its command name in gManualProgramCommand and then runs BV_Manual_Program. Copy Component sets
 * gManualProgramCopy to -1 instead. The pitch and pin-count command shows an alignment warning and
 * then its own modal window.
 */
#include "manualprog/ui/manual_programming_commands.h"

#include "manualprog/manual_programming_keys.h"
#include "manualprog/ui/manual_programming_window.h"
#include "manualprog/ui/pitch_pin_count_window.h"
#include "platform/compat/operator_messages.h"

#include <array>
#include <string>

namespace ktv
{

void installManualProgrammingCommands(
    CommandRegistry& registry, std::function<QWidget*()> dialogParent)
{
    // The lambdas capture `registry` by reference, so the registry must outlive every command it
    // holds.
    registry.add(keys::BV_Manual_Program, [&registry, dialogParent] {
        ManualProgrammingLinks links;
        links.switchCameraBack = [&registry] { registry.runStep("CAM_Switch_Back"); };
        links.boardChanged = [&registry] {
            registry.runStep("BV_Display_BoardView");
            registry.runStep("TL_Display_AllViews");
        };
        // dialogParent is called each time the command runs, so the window opens over whatever
        // widget it returns at that moment, or with no parent when it is empty.
        ManualProgrammingWindow window(links, dialogParent ? dialogParent() : nullptr);
        window.exec();
    });
    struct TypeCommand {
        std::string_view key;
        std::string_view command;
    };
    static constexpr std::array<TypeCommand, 8> kTypes { {
        { keys::BV_Manual_Program_Align, "Manual_Program_Align" },
        { keys::BV_Manual_Program_SP, "Manual_Program_SP" },
        { keys::BV_Manual_Program_SIL, "Manual_Program_SIL" },
        { keys::BV_Manual_Program_SOIC, "Manual_Program_SOIC" },
        { keys::BV_Manual_Program_DIL, "Manual_Program_DIL" },
        { keys::BV_Manual_Program_QFP, "Manual_Program_QFP" },
        { keys::BV_Manual_Program_Custom, "Manual_Program_Custom" },
        { keys::BV_Manual_Program_BarcodePoint, "Manual_Program_BarcodePoint" },
    } };
    for (const TypeCommand& type : kTypes) {
        registry.add(type.key,
            [&registry, command = std::string(type.command)] {
                // Both globals are set before BV_Manual_Program runs, so they are already in place
                // when that command starts.
                gManualProgramCopy = 0;
                gManualProgramCommand = command;
                registry.runStep(keys::BV_Manual_Program);
            },
            { std::string(keys::BV_Manual_Program) });
    }
    registry.add(keys::BV_Manual_Program_Copy_Component,
        [&registry] {
            // -1 marks copy mode, and gManualProgramCommand keeps whatever value it had before.
            gManualProgramCopy = -1;
            registry.runStep(keys::BV_Manual_Program);
        },
        { std::string(keys::BV_Manual_Program) });
    registry.add(keys::BV_Manual_Program_Pitch_Pins_Count, [&registry, dialogParent] {
        gManualProgramCopy = 0;
        // The warning is modal and comes before the tool window is built.
        showMessage("Make sure that the board is aligned!", MsgButtons::OK, MsgIcon::Exclamation);
        PitchPinCountWindow window([&registry] { registry.runStep("CAM_Switch_Back"); },
            dialogParent ? dialogParent() : nullptr);
        window.exec();
    });
}

} // namespace ktv
