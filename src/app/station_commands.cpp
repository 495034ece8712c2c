#include "app/station_commands.h"

#include "app/alignment_commands.h"
#include "app/board_notes_dialog.h"
#include "app/camera_command_keys.h"
#include "app/export_commands.h"
#include "app/external_instruments_dbus.h"
#include "app/help_commands.h"
#include "app/job_command_keys.h"
#include "app/job_commands.h"
#include "app/main_window.h"
#include "app/main_window_keys.h"
#include "app/prober_action_commands.h"
#include "app/schematic_commands.h"
#include "app/settings_dialog.h"
#include "app/window_layouts.h"
#include "boardview/board_view_input.h"
#include "boardview/board_view_keys.h"
#include "boardview/board_view_window.h"
#include "boardview/info/info_commands.h"
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/common/ui/qt_import_context.h"
#include "cadimport/native/native_readers.h"
#include "cadimport/neutral/morlix_database.h"
#include "cadimport/neutral/neutral_readers.h"
#include "cadimport/neutral/ui/cadence_form.h"
#include "cadimport/txf/txf_reader.h"
#include "database/board_model.h"
#include "manualprog/ui/manual_programming_commands.h"
#include "platform/command_guard.h"
#include "prober/prober.h"
#include "prober/prober_state.h"
#include "prober/prober_window.h"
#include "reports/ui/report_commands.h"
#include "signature/hmx.h"
#include "signature/live/live_view_commands.h"
#include "testlist/editors/test_list_editor_commands.h"
#include "testpoints/test_point_keys.h"
#include "testpoints/ui/allocate_test_points_dialog.h"
#include "viewcore/view_navigation.h"

#include <QComboBox>
#include <QMdiSubWindow>
#include <QStatusBar>

#include <functional>
#include <string>

namespace ktv
{

namespace
{

    // The import context of the running program: the main window's dialogs and status bar, the
    // board view and its layer list when the board view is open.
    QtImportContext importContext(MainWindow& window)
    {
        QWidget* board = nullptr;
        if (QMdiSubWindow* sub = window.childView(QString::fromLatin1(kBoardView.data())))
            board = sub->widget();
        auto* layers = board ? board->findChild<QComboBox*>(QStringLiteral("cboLayer")) : nullptr;
        return QtImportContext(&window, window.statusBar(), board, layers);
    }

    // A CAD read owns the job from the start of its reader (its file dialog, or its form until the
    // form closes) to its return: what the operator or an outside program starts from the message
    // loop it lets run meanwhile runs nothing, so the board read goes into the job the read was
    // started on. Its dialogs, questions and messages are its own and still run.
    bool runCadRead(MainWindow& window, const std::function<bool(ImportContext&)>& read)
    {
        const ExclusiveRun run(ExclusiveRunKind::CadRead);
        QtImportContext context = importContext(window);
        return read(context);
    }

} // namespace

void registerCadImportCommands(MainWindow& window, CommandRegistry& registry)
{
    registerNeutralReaders();
    registerNeutralReaderForms();
    registerNativeReaders();
    registerTxfReaders();
    for (const CadMenuEntry& entry : cadNetlistMenu()) {
        const std::string key(cadMenuKey(entry));
        switch (entry.action) {
        case CadMenuAction::Reader:
        case CadMenuAction::ReaderForm:
            // A reader's form is entered under the form's name.
            if (const CadReader reader = findCadReader(entry.reader))
                registry.add(key, [&window, reader] { runCadRead(window, reader); });
            break;
        case CadMenuAction::Ipc2581:
            registry.add(key, [&window, control = std::string(entry.control)] {
                QtImportContext context = importContext(window);
                runCadMenuItem(control, context);
            });
            break;
        }
    }
    // The import that brings test points: the board view fitted to the new board and the test
    // list rebuilt from its test points.
    registry.add(keys::MDI_Open_MorlixDatabase, [&window, &registry] {
        if (!runCadRead(
                window, [](ImportContext& context) { return MDI_Open_MorlixDatabase(context); }))
            return;
        registry.run(keys::BV_Display_Extents);
        registry.run("TL_Display_AllViews");
    });
}

namespace
{

    // What a new board asks of the prober and of the board view.
    class StationResetServices : public ProberResetServices
    {
    public:
        void clearBoardViewSelection() override { clearSelectionWindow(gBoardViewContext); }
        void unloadSchematicWindow() override
        {
            if (SchematicCommands* schematic = installedSchematicCommands())
                schematic->unloadSchematicWindow();
        }
    };

} // namespace

void installProber(MainWindow& window, CommandRegistry& registry)
{
    installMotionMessagePump();
    registerProberCommands(registry, [&window] { return static_cast<QWidget*>(&window); });
    registry.bindFlag("gSlowMotionTest", [](std::int16_t value) { gSlowMotionTest = value; });
    new TrafficLightTimer([&window] { return window.statusPictureKey(); },
        [&window](const QString& key) { window.setStatusPicture(key); }, &window);
    setFollowCursorHook([](ViewContext& view) { PRB_FollowCursor(view.CursorX, view.CursorY); });
    setInstrumentErrorLight([](bool on) { PRB_SetErrorLight(on); });
    static StationResetServices resetServices;
    setBoardResetServices(&resetServices);
}

void registerStationCommands(MainWindow& window, CommandRegistry& registry)
{
    registerCadImportCommands(window, registry);
    installProber(window, registry);
    installAlignmentCommands(window, registry);
    installProberActionCommands(window, registry);
    installJobCommands(window, registry);
    installSchematicCommands(window, registry);
    registerExportCommands(window, registry);
    installHelpCommands(window, registry);
    installLiveViewCommands(registry, [&window] { return static_cast<QWidget*>(&window); },
        { [&registry] { registry.run(keys::CAM_Switch_Front); },
            [&registry] { registry.run(keys::CAM_Switch_Back); } });
    installTestListEditorCommands(registry, [&window] { return static_cast<QWidget*>(&window); });
    installReportCommands(registry, [&window] { return static_cast<QWidget*>(&window); });
    installManualProgrammingCommands(
        registry, [&window] { return static_cast<QWidget*>(&window); });
    registry.add(keys::frmKTV_BoardNotes, [&window] {
        BoardNotesDialog dialog(gBoardNotes, &window);
        dialog.exec();
    });
    installBoardViewInfoCommands(
        registry, [&window] { return static_cast<QWidget*>(&window); },
        [&window] { return window.findChild<BoardView*>(); });
    registry.add(keys::BV_Allocate_TestPoints,
        [&window, &registry] { BV_Allocate_TestPoints(&window, registry); });
    registry.add(
        keys::frmBRConfiguration, [&window, &registry] { showSettingsDialog(&window, registry); });
    registerExternalInstrumentsCommand(window, registry);
}

} // namespace ktv
