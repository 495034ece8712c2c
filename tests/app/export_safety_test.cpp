// Exports never write where they must not: the NOXT and IPC-D-356 exports refuse paths they must
// not take, and the NOXT export then starts nothing.
#include "app/ipc_export.h"
#include "app/noxt_export.h"
#include "database/board_model.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "platform/file_dialogs.h"
#include "platform/outside_program.h"
#include "qt_test_environment.h"
#include "temp_folder.h"
#include "viewcore/view_context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ktv
{
namespace
{
    namespace fs = std::filesystem;

    // A missing or unreadable file reads as an empty string, so a comparison fails instead of
    // throwing.
    std::string slurp(const fs::path& p)
    {
        return readWholeFile(p.string()).value_or(std::string());
    }

    class ExportSafety : public ::testing::Test
    {
    protected:
        // A minimal board to export: two alignment points, one test point on GND with access 1, a
        // job named Board1 in the home folder, and display layer 1.
        void SetUp() override
        {
            gBoardModel.reset();
            gBoardModel.ProberAlignment[0].X = 1000;
            gBoardModel.ProberAlignment[0].Y = 2000;
            gBoardModel.ProberAlignment[1].X = 5000;
            gBoardModel.ProberAlignment[1].Y = 2000;
            TestPointRecord tp;
            tp.NetName = "GND";
            tp.X = 1500;
            tp.Y = 2500;
            tp.Access = 1;
            gBoardModel.TestPointTable.append(tp);
            gJobPath = (station.home() / "Board1.ktv").string();
            gBoardViewContext.DisplayLayer = 1;
        }

        NoxtEntries entries() const
        {
            NoxtEntries e;
            // The export name lies in the home folder; each refusal case below replaces it.
            e.exportFilename = (station.home() / "Board1.cif").string();
            e.point1Description = "Hole A";
            e.point2Description = "Hole B";
            return e;
        }

        ktv::test::TempStationFolder station;
        ScopedRecordingMessages messages;
        ScopedRecordingOutsidePrograms programs;
    };

    TEST_F(ExportSafety, ExportsRefusePathsTheyMustNotTake)
    {
        programs.answer(true);
        // A folder named Dir.txt, so that the text file derived from Dir.cif is a folder rather
        // than a file.
        const fs::path folderTxt = station.home() / "Dir.txt";
        fs::create_directory(folderTxt);
        struct Case {
            std::string exportName;
            std::string why;
        };
        // Each reason names the export name with .txt in place of .cif: "Board1.cif" is reported
        // as "Board1.txt" not being a full path, and the others as a folder, a name in the station
        // folder, and a folder that does not exist.
        const Case cases[] = {
            { "Board1.cif", "\"Board1.txt\" is not a full path." },
            { (station.home() / "Dir.cif").string(),
                "\"" + folderTxt.string() + "\" is not a file." },
            { (station.station() / "ktv.cif").string(),
                "\"" + (station.station() / "ktv.txt").string()
                    + "\" is in the station's own folder " + paths::stationFolder().string()
                    + "." },
            { (station.home() / "none" / "B.cif").string(),
                "The folder of \"" + (station.home() / "none" / "B.txt").string()
                    + "\" does not exist." },
        };
        for (const Case& c : cases) {
            messages.clear();
            NoxtEntries e = entries();
            e.exportFilename = c.exportName;
            EXPECT_FALSE(NXE_Export(e, gBoardModel, 1)) << c.exportName;
            // Exactly one message per refusal: the export's title, a carriage return, then the
            // reason.
            ASSERT_EQ(messages.shown().size(), 1u) << c.exportName;
            EXPECT_EQ(messages.shown()[0].text, "Vorlo NOXT Export file not saved\r" + c.why);
        }
        // None of the refused exports started an outside program or wrote its text file into the
        // station folder.
        EXPECT_TRUE(programs.started().empty());
        EXPECT_FALSE(fs::exists(station.station() / "ktv.txt"));

        // The IPC-D-356 export: a name in the station's own folder is refused before the question
        // whether to replace it.
        ScopedRecordingFileDialogs dialogs;
        // A file of known content in the station folder is what the file dialog offers as the
        // IPC-D-356 name.
        const fs::path ini = station.station() / "ktv.ini";
        std::ofstream(ini) << "settings";
        dialogs.answer(ini.string());
        messages.clear();
        ExportViews views;
        EXPECT_FALSE(EXP_Write_IPCD356(gBoardModel, views));
        EXPECT_EQ(messages.texts(), std::vector<std::string> { "IPC-D-356 file not exported" });
        // The content written above is intact, so the export did not touch the file.
        EXPECT_EQ(slurp(ini), "settings");
    }

} // namespace
} // namespace ktv
