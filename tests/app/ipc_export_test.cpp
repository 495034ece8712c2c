// The IPC-D-356A export: the text of a small board against its hand-written file, the record
// columns, the alias table, a netlist read back through the IPC-D-356 reader, and the menu
// command with its dialog, overwrite question and failure message.
#include "app/ipc_export.h"
#include "app/main_window.h"
#include "app/station_commands.h"
#include "cadimport/common/cad_read.h"
#include "cadimport/neutral/ipcd356_reader.h"
#include "database/board_model.h"
#include "platform/compat/operator_messages.h"
#include "platform/file_dialogs.h"
#include "qt_test_environment.h"
#include "temp_folder.h"

#include <QAction>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace ktv
{
namespace
{
    namespace fs = std::filesystem;

    // Reads the file as raw bytes so CRLF line ends are compared exactly. A file that cannot be
    // opened yields an empty string, so the comparison that follows fails instead of throwing.
    std::string slurp(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    // Positional builder for a pad. sizeY defaults to 0, which is what the round shape-1 pads
    // below use; in the record those pads show a blank "Y    " size field.
    PadRecord pad(const char* net, const char* component, const char* pin, std::int16_t hole,
        LayerCode access, double x, double y, std::int16_t shape, double sizeX, double sizeY = 0)
    {
        PadRecord p;
        p.NetName = net;
        p.Component = component;
        p.Pin = pin;
        p.HoleSize = hole;
        p.Access = access;
        p.X = x;
        p.Y = y;
        p.FeatureShape = shape;
        p.FeatureSizeX = sizeX;
        p.FeatureSizeY = sizeY;
        return p;
    }

    // Six pads chosen to exercise the exporter. DATA_BUS_LINE_7 has 15 characters and appears
    // twice, POWER_GOOD_SIGNAL_MAIN is longer still, and ANALOG_SENSE_1 has exactly 14.
    // Coordinates such as 1.25, 0.04 and 100000 test the rounding and width of the coordinate
    // columns.
    GrowableTable<PadRecord> fixtureBoard()
    {
        GrowableTable<PadRecord> pads;
        pads.append(pad("GND", "U1", "1", 0, 1, 1.25, -250, 1, 60));
        pads.append(pad("VCC", "J1", "2", 35, 0, 100, 200, 2, 60, 60));
        pads.append(pad("DATA_BUS_LINE_7", "CONNECTOR1", "PIN12", 0, 2, 100000, 0.04, 6, 60, 20));
        pads.append(pad("ANALOG_SENSE_1", "R5", "2", 0, 1, -12.34, 5.25, 1, 30.5));
        pads.append(pad("POWER_GOOD_SIGNAL_MAIN", "VIA", "", 12, 0, 0, 0, 1, 24));
        pads.append(pad("DATA_BUS_LINE_7", "U2", "3", 0, 2, 10, 10, 1, 40));
        return pads;
    }

    // A fixed version and time stamp, so the header text does not change between runs and can
    // match the hand-written board.ipc byte for byte.
    const Ipcd356Stamp kStamp { "1.0.0", "12/12/2026 18:00" };

    TEST(IpcExport, FixtureBoardGivesTheHandWrittenFile)
    {
        IpcNetNameMap map;
        // The map is an out parameter that ipcd356Text fills with the aliases it gives to net
        // names too long for the record's net column.
        const std::string text = ipcd356Text(fixtureBoard(), "/jobs/Board1.ktv", kStamp, map);
        EXPECT_EQ(text, slurp(fs::path(KTV_FIXTURES_DIR) / "ipcexport" / "board.ipc"));
        // Two entries: DATA_BUS_LINE_7 gets one alias for both of its pads, and ANALOG_SENSE_1, at
        // exactly 14 characters, gets none.
        ASSERT_EQ(map.entries.size(), 2u);
        EXPECT_EQ(map.entries[0].Alias.str(), "NNAME00001");
        // Aliases are numbered in order of first appearance, so the second long name,
        // POWER_GOOD_SIGNAL_MAIN, gets NNAME00002.
        EXPECT_EQ(EXP_IPCD356_LookupAlias(map, "POWER_GOOD_SIGNAL_MAIN"), "NNAME00002");
        // A name without an alias looks up as the empty string, not as itself.
        EXPECT_EQ(EXP_IPCD356_LookupAlias(map, "GND"), "");
    }

    TEST(IpcExport, PadRecordColumns)
    {
        // An empty map, so every net name goes into its column as written, cut to fit.
        const IpcNetNameMap none;
        struct Case {
            PadRecord pad;
            std::string record;
        };
        // Worked columns. A pad with hole 35 starts with 317 and carries D0350; a pad without a
        // hole starts with 327 and leaves the D field blank. Access 0, 1 and 2 give A00, A01 and
        // A02. Coordinates are scaled by ten and rounded with halves away from zero: 1.25 gives
        // +000013, -0.25 gives -000003 and 0.75 gives +000008. Sizes 60 and 20 give X0600 and
        // Y0200. LONGCOMP is cut to LONGCO and LONGPIN to LONG. The last case pins what 123456.7
        // produces.
        const std::vector<Case> cases {
            { pad("GND", "U1", "1", 0, 1, 1.25, -250, 1, 60),
                "327GND              U1    -1          A01X+000013Y-002500X0600Y    R000   " },
            { pad("N1", "C1", "1", 35, 0, 0, 0, 1, 60),
                "317N1               C1    -1    D0350 A00X+000000Y+000000X0600Y    R000   " },
            { pad("N2", "R1", "2", 0, 2, 0, 0, 6, 60, 20),
                "327N2               R1    -2          A02X+000000Y+000000X0600Y0200R000   " },
            { pad("EXACTLY_14_CHR", "LONGCOMP", "LONGPIN", 0, 1, -0.25, 0.75, 2, 10, 10),
                "327EXACTLY_14_CHR   LONGCO-LONG       A01X-000003Y+000008X0100Y0100R000   " },
            { pad("N3", "U9", "9", 0, 1, 123456.7, 0, 1, 10),
                "327N3               U9    -9          A01X+123456Y+000000X0100Y    R000   " },
        };
        for (const Case& c : cases) {
            const std::string record = ipcd356PadRecord(c.pad, none);
            // Every record is 74 characters long, whatever the lengths of its fields.
            EXPECT_EQ(record.size(), 74u);
            EXPECT_EQ(record, c.record);
        }
    }

    TEST(IpcExport, EmptyTableGivesHeaderHeadingsAndTrailer)
    {
        IpcNetNameMap map;
        // An empty table still writes the header, all section headings and the trailer. The job
        // path "J" has no dot in it.
        const std::string text = ipcd356Text({}, "J", kStamp, map);
        // Each heading is followed by two "C  " lines with no records between them. Lines end in
        // CRLF and the file ends with 999.
        EXPECT_NE(text.find("C  Short to Long Net Name Map\r\nC  \r\nC  \r\nC  Component Pad "
                            "Information\r\nC  \r\nC  \r\nC  End of file\r\nC  \r\n999\r\n"),
            std::string::npos);
        // Without any pads there are no names to alias.
        EXPECT_TRUE(map.entries.empty());
    }

    TEST(IpcExport, DefaultNameIsTheJobPathBeforeItsFirstDot)
    {
        // The proposed name is the whole job path up to the first dot of its file name; the case
        // of the extension does not matter.
        EXPECT_EQ(ipcd356DefaultName("C:\\Jobs\\Board1.KTV"), "C:\\Jobs\\Board1");
        // A job path without a dot gives no proposal at all.
        EXPECT_EQ(ipcd356DefaultName("/jobs/Board1"), "");
    }

    // The exported netlist read back through the IPC-D-356 reader gives the same pads.
    TEST(IpcExport, ReadBackGivesTheSamePads)
    {
        // The fixture is changed for the read-back. The coordinates here keep their value after
        // the scale by ten (125 instead of 1.25, no six-digit overflow), and the via has pin "1"
        // instead of an empty pin, so the read-back can return equal values.
        GrowableTable<PadRecord> pads;
        pads.append(pad("GND", "U1", "1", 0, 1, 125, -250, 1, 60));
        pads.append(pad("VCC", "J1", "2", 35, 0, 100, 200, 2, 60, 60));
        pads.append(pad("DATA_BUS_LINE_7", "CONN", "PIN1", 0, 2, 99999, 12, 6, 60, 20));
        pads.append(pad("POWER_GOOD_SIGNAL_MAIN", "VIA", "1", 12, 0, -40, -7, 1, 24));
        pads.append(pad("DATA_BUS_LINE_7", "U2", "3", 0, 2, 10, 10, 1, 40));
        // The overload without a map. The long names still go out as aliases, and the reader must
        // resolve them through the alias section of the text.
        const std::string text = ipcd356Text(pads, "/jobs/B.ktv", kStamp);

        CadProgress quiet;
        const CadReadResult result = readCad(ipcd356Reader(), text, quiet);
        // If the reader refuses the text, its reason is printed with the failure.
        ASSERT_TRUE(result) << result.refusal.reason;
        const GrowableTable<PadRecord>& back = result.board->PadTable;
        using Row = std::tuple<double, double, std::string, std::string, std::string, LayerCode>;
        // Compares only position, net, component, pin and access. The names are trimmed because
        // the reader's fields come back padded.
        auto rows = [](const GrowableTable<PadRecord>& t) {
            std::vector<Row> r;
            for (std::int32_t i = 0; i < t.count(); ++i) {
                const PadRecord& p = t[static_cast<std::size_t>(i)];
                r.emplace_back(p.X, p.Y, std::string(p.NetName.trimmed()),
                    std::string(p.Component.trimmed()), std::string(p.Pin.trimmed()), p.Access);
            }
            return r;
        };
        EXPECT_EQ(rows(back), rows(pads));
    }

    class IpcExportCommand : public ::testing::Test
    {
    protected:
        // Runs after the members are built. It starts from an empty model, loads the fixture pads,
        // and places the job in the temporary station home so the default name and the output land
        // there.
        void SetUp() override
        {
            gBoardModel.reset();
            gPadTable = fixtureBoard();
            gJobPath = (station.home() / "Board1.ktv").string();
            // Registers the station commands into this registry, so the window's menu action and
            // registry.run reach the export.
            registerStationCommands(window, registry);
        }
        ktv::test::TempStationFolder station;
        ScopedRecordingMessages messages;
        ScopedRecordingFileDialogs dialogs;
        CommandRegistry registry;
        MainWindow window { registry };
    };

    TEST_F(IpcExportCommand, MenuItemWritesTheFileThroughTheDialog)
    {
        // The export is looked up by the object name of its menu action, and that action must be
        // enabled while a job with pads is loaded.
        QAction* item = window.findChild<QAction*>(QStringLiteral("mnuMDI_ExportIPCD356"));
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isEnabled());
        const fs::path out = station.home() / "out.ipc";
        // The scripted file dialog answers the next Save question with this path.
        dialogs.answer(out.string());
        item->trigger();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].mode, FileDialogMode::Save);
        EXPECT_EQ(dialogs.shown()[0].options.title, "Save IPC-D-356 File");
        EXPECT_EQ(dialogs.shown()[0].options.filter, "IPC (*.ipc)|*.ipc");
        // The proposal is the job path without its extension, as
        // DefaultNameIsTheJobPathBeforeItsFirstDot shows.
        EXPECT_EQ(dialogs.shown()[0].options.fileName, (station.home() / "Board1").string());
        EXPECT_TRUE(messages.shown().empty());
        const std::string text = slurp(out);
        // The header carries the job path on a "P  JOB" line.
        EXPECT_NE(text.find("\r\nP  JOB " + gJobPath + "\r\n"), std::string::npos);
        EXPECT_NE(text.find("327GND              U1    -1          A01X+000013Y-002500X0600Y    "
                            "R000   \r\n"),
            std::string::npos);
        // A successful export leaves status panel 1 empty.
        EXPECT_TRUE(window.statusText(1).isEmpty());
    }

    TEST_F(IpcExportCommand, NoToTheOverwriteQuestionLeavesTheFile)
    {
        const fs::path out = station.home() / "old.ipc";
        // The file must exist before the export, so that the overwrite question is asked.
        std::ofstream(out) << "old";
        dialogs.answer(out.string());
        messages.answer(MsgResult::No);
        ASSERT_TRUE(registry.run("EXP_Write_IPCD356"));
        ASSERT_EQ(messages.shown().size(), 1u);
        // This question names only the file, not its folder, unlike the job save's question in
        // job_commands_test. Its default button is the second one (No).
        EXPECT_EQ(messages.shown()[0].text, "old.ipc already exists.  Do you want to replace it?");
        EXPECT_EQ(messages.shown()[0].defaultButton, 2);
        // Answering No leaves the old content untouched.
        EXPECT_EQ(slurp(out), "old");
    }

    TEST_F(IpcExportCommand, CancelEndsQuietlyAndAFailedWriteIsReported)
    {
        // A cancelled dialog ends the command without any message. The command still reports that
        // it ran.
        dialogs.answer(std::nullopt);
        ASSERT_TRUE(registry.run("EXP_Write_IPCD356"));
        EXPECT_TRUE(messages.shown().empty());

        // A folder that does not exist cannot take the file, so the write fails.
        dialogs.answer((station.home() / "missing-folder" / "x.ipc").string());
        ASSERT_TRUE(registry.run("EXP_Write_IPCD356"));
        // The failure produces exactly one message, and the status panel stays empty.
        ASSERT_EQ(messages.texts(), std::vector<std::string> { "IPC-D-356 file not exported" });
        EXPECT_TRUE(window.statusText(1).isEmpty());
    }

} // namespace
} // namespace ktv
