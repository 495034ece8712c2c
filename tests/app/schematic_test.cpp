// The schematic viewer: linking a PDF beside the job, opening it with the job, and the board
// view's look-ups through the document's text search, all through the program's commands.
#include "app/main_window.h"
#include "app/schematic.h"
#include "app/schematic_commands.h"
#include "app/schematic_window.h"
#include "app/station_commands.h"
#include "database/board_model.h"
#include "database/board_reset.h"
#include "database/process_state.h"
#include "platform/compat/operator_messages.h"
#include "platform/file_dialogs.h"
#include "qt_test_environment.h"
#include "temp_folder.h"
#include "viewcore/view_context.h"

#include <QAction>
#include <QDebug>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfWriter>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ktv
{
namespace
{

    namespace fs = std::filesystem;

    // Reads the whole file as raw bytes; binary mode keeps line endings as they are, so two files
    // compare equal only if byte-identical. A file that cannot be opened gives an empty string.
    std::string slurp(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    // Two pages: "R12" on the first, "VCC_3V3" on the second.
    void writeSchematic(const fs::path& path)
    {
        // The painter is declared after the writer, so it is destroyed first and ends painting
        // before the writer finishes the PDF file.
        QPdfWriter writer(QString::fromStdString(path.string()));
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        // "R12 10k" is the only text on page 0, so a search for "R12" lands on the first page.
        painter.drawText(1200, 1500, QStringLiteral("R12 10k"));
        // The page break puts the net name on page index 1, which the net look-up test expects.
        writer.newPage();
        painter.drawText(3000, 4000, QStringLiteral("net VCC_3V3"));
    }

    // Builds a pad with pin "1" and a fixed 50 by 50 feature, so that only the component, net and
    // position differ between the fixture's pads.
    PadRecord pad(const char* component, const char* net, double x, double y)
    {
        PadRecord p;
        p.Component = component;
        p.Pin = "1";
        p.NetName = net;
        p.Access = 1;
        p.X = x;
        p.Y = y;
        p.FeatureShape = 1;
        p.FeatureSizeX = p.FeatureSizeY = 50;
        return p;
    }

    // Sets up one board for every test: R12 on net VCC_3V3 at (1000, 1000) and U99 on GND at
    // (5000, 5000), with the job in the station folder as Board1.ktv. The schematic the commands
    // look for is therefore Board1.pdf beside it. The members are built in order, so the registry
    // exists before the window that takes it. They are destroyed in reverse, so the window goes
    // first.
    class Schematic : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Resetting the model before appending keeps pads left by an earlier test out of this
            // one.
            gBoardModel.reset();
            gPadTable.append(pad("R12", "VCC_3V3", 1000, 1000));
            gPadTable.append(pad("U99", "GND", 5000, 5000));
            gJobPath = (station.home() / "Board1.ktv").string();
            // 0 means no schematic is open; the tests expect -1 once a viewer is showing.
            gSchematicOpen = 0;
            gBoardViewContext.Model = &gBoardModel;
            gBoardViewContext.DisplayLayer = 1;
            // The cursor sits on R12's pad, so the board-view find commands pick R12 and VCC_3V3.
            cursorAt(1000, 1000);
            registerStationCommands(window, registry);
            // The drawing is written outside the station folder, so linking must copy it beside
            // the job.
            writeSchematic(source);
            window.resize(1200, 900);
            window.show();
        }
        void TearDown() override
        {
            // Passing null clears the board reset services before the window goes away, and
            // resetting the model leaves the globals empty for the next test.
            setBoardResetServices(nullptr);
            gBoardModel.reset();
        }
        void cursorAt(double x, double y)
        {
            gBoardViewContext.CursorX = x;
            gBoardViewContext.CursorY = y;
        }
        // Looks actions up by object name; a missing name gives null, which the tests assert on.
        QAction* action(const char* name)
        {
            return window.findChild<QAction*>(QString::fromLatin1(name));
        }
        SchematicWindow* viewer()
        {
            // A null result stands for "no schematic shown": either there is no sub-window named
            // frmKTV_Schematic, or its widget is not a SchematicWindow.
            QMdiSubWindow* sub = window.childView(QStringLiteral("frmKTV_Schematic"));
            return sub ? dynamic_cast<SchematicWindow*>(sub->widget()) : nullptr;
        }
        fs::path schematicFile() const { return station.home() / "Board1.pdf"; }

        test::TempStationFolder station;
        test::TempFolder elsewhere;
        // This is declared after `elsewhere` because its initializer reads that folder's path.
        fs::path source = elsewhere.path() / "drawing.pdf";
        // These recorders capture operator messages and file dialogs, so the tests can read the
        // texts and queue dialog answers instead of showing anything.
        ScopedRecordingMessages messages;
        ScopedRecordingFileDialogs dialogs;
        CommandRegistry registry;
        MainWindow window { registry };
    };

    TEST(SchematicFiles, PathAndValidation)
    {
        // The extension is replaced whatever its case, so ".KTV" becomes ".pdf". A path as short
        // as "ab" gives an empty result.
        EXPECT_EQ(schematicPathForJob("/jobs/board.ktv"), "/jobs/board.pdf");
        EXPECT_EQ(schematicPathForJob("/jobs/Untitled.KTV"), "/jobs/Untitled.pdf");
        EXPECT_EQ(schematicPathForJob("ab"), "");

        test::TempFolder folder;
        // A file counts only if it starts with "%PDF" in that exact case. Three bytes are too few,
        // plain text is refused, and so is lower case.
        const struct {
            const char* name;
            const char* bytes;
            bool valid;
        } cases[] = { { "good.pdf", "%PDF-1.4\n", true }, { "short.pdf", "%PD", false },
            { "text.pdf", "R12 VCC\n", false }, { "lower.pdf", "%pdf-1.4", false } };
        for (const auto& c : cases) {
            // The temporary stream closes at the end of the statement, so the bytes are on disk
            // before validation reads them.
            std::ofstream(folder.path() / c.name, std::ios::binary) << c.bytes;
            EXPECT_EQ(MDI_ValidateSchematicFile((folder.path() / c.name).string()), c.valid)
                << c.name;
        }
        EXPECT_FALSE(MDI_ValidateSchematicFile((folder.path() / "missing.pdf").string()));

        // Only a normal file beside the job counts.
        EXPECT_EQ(MDI_SearchForSchematicFile((folder.path() / "good.ktv").string()),
            (folder.path() / "good.pdf").string());
        // The look-up returns a path only when the sibling .pdf exists and is a regular file. A
        // missing file gives "", and a directory named dir.pdf also gives "".
        EXPECT_EQ(MDI_SearchForSchematicFile((folder.path() / "missing.ktv").string()), "");
        fs::create_directory(folder.path() / "dir.pdf");
        EXPECT_EQ(MDI_SearchForSchematicFile((folder.path() / "dir.ktv").string()), "");
    }

    TEST_F(Schematic, LinkCopiesThePdfBesideTheJobAndTheBoardViewFindsOnTheRightPage)
    {
        QAction* link = action("mnuMDI_LinkSchematicFile");
        ASSERT_TRUE(link);
        ASSERT_TRUE(link->isEnabled());
        // The answer is queued before the trigger, so the file dialog opened by the action returns
        // the source path.
        dialogs.answer(source.string());
        link->trigger();

        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].options.title, kSchematicDialogTitle);
        EXPECT_EQ(dialogs.shown()[0].options.filter, kSchematicFilter);
        EXPECT_TRUE(messages.shown().empty());
        // The linked file is a byte-for-byte copy of the source, stored under the job's name.
        EXPECT_EQ(slurp(schematicFile()), slurp(source));
        EXPECT_EQ(gSchematicPath, schematicFile().string());
        EXPECT_EQ(gSchematicOpen, -1);
        ASSERT_TRUE(viewer());
        EXPECT_EQ(viewer()->windowTitle(), QStringLiteral("Schematic View - Board1.pdf"));
        // Shrinking the viewer makes the later check meaningful: the find must scroll or zoom to
        // bring the marks into the viewport.
        window.childView(QStringLiteral("frmKTV_Schematic"))->resize(500, 400);

        // The net of the pad under the cursor is on the second page; the component on the first.
        ASSERT_TRUE(registry.run("BV_FindNetNameOnSchematic"));
        EXPECT_TRUE(messages.shown().empty());
        SchematicPdfView* view = viewer()->pdfView();
        // Page indices are zero-based, so 1 is the second page, where "net VCC_3V3" was drawn.
        EXPECT_EQ(view->pageNavigator()->currentPage(), 1);
        EXPECT_DOUBLE_EQ(view->zoomFactor(), 2.0);
        ASSERT_FALSE(view->markRectangles().isEmpty());
        // Every mark rectangle must touch the visible viewport, not just the first one.
        for (const QRect& mark : view->markRectangles())
            EXPECT_TRUE(view->viewport()->rect().intersects(mark)) << "mark out of sight";

        ASSERT_TRUE(registry.run("BV_FindComponentOnSchematic"));
        EXPECT_EQ(view->pageNavigator()->currentPage(), 0);
        EXPECT_FALSE(view->markRectangles().isEmpty());

        // The search text comes back upper case.
        std::string text = "r12";
        // SCH_Find takes the text by reference and writes back the upper-cased form it searched
        // for.
        EXPECT_TRUE(viewer()->SCH_Find(text));
        EXPECT_EQ(text, "R12");
    }

    TEST_F(Schematic, TheMarkIsDrawnOverTheHit)
    {
        // Copying the drawing beside the job lets MDI_OpenKTV_Schematic find it without any
        // linking.
        fs::copy_file(source, schematicFile());
        ASSERT_TRUE(registry.run("MDI_OpenKTV_Schematic"));
        ASSERT_TRUE(viewer());
        window.childView(QStringLiteral("frmKTV_Schematic"))->resize(600, 500);
        std::string text = "VCC_3V3";
        ASSERT_TRUE(viewer()->SCH_Find(text));
        SchematicPdfView* view = viewer()->pdfView();
        const QRect mark = view->markRectangles().front();
        const QImage picture = view->viewport()->grab().toImage();
        // The pixel at the mark's left edge, halfway down, must be strongly red with little green,
        // which shows the mark is painted over the page.
        const QColor edge = picture.pixelColor(mark.left(), mark.center().y());
        EXPECT_GT(edge.red(), 200);
        EXPECT_LT(edge.green(), 80);
    }

    TEST_F(Schematic, NamesTheDocumentDoesNotHoldAreReported)
    {
        fs::copy_file(source, schematicFile());
        ASSERT_TRUE(registry.run("MDI_OpenKTV_Schematic"));
        // The cursor moves onto U99's pad; U99 appears nowhere in the drawing.
        cursorAt(5000, 5000);
        ASSERT_TRUE(registry.run("BV_FindComponentOnSchematic"));
        EXPECT_EQ(messages.texts(),
            (std::vector<std::string> { "\"U99\" was not found in the schematic." }));
        EXPECT_TRUE(viewer()->pdfView()->markRectangles().isEmpty());
    }

    TEST_F(Schematic, WithoutASchematicNothingIsSearchedOrShown)
    {
        // With no Board1.pdf present, the three commands give two messages in all: first the
        // not-loaded notice, then the no-file notice. No viewer appears and the path stays empty.
        ASSERT_TRUE(registry.run("BV_FindNetNameOnSchematic"));
        ASSERT_TRUE(registry.run("MDI_OpenKTV_Schematic"));
        EXPECT_FALSE(viewer());
        EXPECT_EQ(gSchematicPath, "");
        ASSERT_TRUE(registry.run("MDI_FocusSchematic_View"));
        ASSERT_EQ(messages.texts().size(), 2u);
        EXPECT_EQ(messages.texts()[0], kMsgSchematicNotLoaded);
        EXPECT_TRUE(messages.texts()[1].starts_with("No Schematics File exists for this Board."));
        EXPECT_FALSE(viewer());
    }

    TEST_F(Schematic, ANonPdfIsRefusedAndKeepsTheLinkedSchematic)
    {
        fs::copy_file(source, schematicFile());
        const fs::path text = elsewhere.path() / "notes.pdf";
        // The file is named .pdf but holds plain text, so the header check rejects it.
        std::ofstream(text) << "R12 is a resistor\n";
        dialogs.answer(text.string());
        ASSERT_TRUE(registry.run("MDI_LinkAndOpenSchematic"));
        EXPECT_EQ(messages.texts(), (std::vector<std::string> { kMsgNotAPdf }));
        // The refused file does not overwrite the schematic that is already linked.
        EXPECT_EQ(slurp(schematicFile()), slurp(source));
        EXPECT_FALSE(viewer());

        // Cancelling the dialog says nothing.
        messages.clear();
        // No answer is queued here, so the dialog comes back cancelled and nothing is reported.
        ASSERT_TRUE(registry.run("MDI_LinkAndOpenSchematic"));
        EXPECT_TRUE(messages.shown().empty());
    }

    TEST_F(Schematic, WithoutABoardLinkingDoesNothing)
    {
        // With an empty pad table there is no board, so the link command returns without showing
        // the dialog or copying anything.
        gPadTable = {};
        dialogs.answer(source.string());
        ASSERT_TRUE(registry.run("MDI_LinkAndOpenSchematic"));
        EXPECT_TRUE(dialogs.shown().empty());
        EXPECT_FALSE(fs::exists(schematicFile()));
    }

    TEST_F(Schematic, ADamagedPdfGivesAClearMessage)
    {
        // The header passes the "%PDF" check but the body cannot be parsed, so the failure comes
        // from loading the document.
        std::ofstream(schematicFile(), std::ios::binary) << "%PDF-1.4\nthis is not a document\n";
        ASSERT_TRUE(registry.run("MDI_OpenKTV_Schematic"));
        EXPECT_FALSE(viewer());
        EXPECT_EQ(gSchematicOpen, 0);
        ASSERT_EQ(messages.shown().size(), 1u);
        // The message is the fixed prefix, then the reason, then "\r\n", then the hint.
        EXPECT_EQ(messages.shown()[0].text,
            std::string(kMsgOpenFailed) + "the file is damaged or not a PDF document.\r\n"
                + kMsgOpenFailedHint);
    }

    TEST_F(Schematic, OpeningAJobShowsItsSchematicAndANewBoardClosesIt)
    {
        const fs::path job = station.home() / "Board2.ktv";
        // The fixture job and its Board2.pdf are placed side by side, so opening the job also
        // shows the schematic.
        fs::copy_file(fs::path(KTV_FIXTURES_DIR) / "jobdb" / "small.ktv", job);
        fs::copy_file(source, station.home() / "Board2.pdf");
        dialogs.answer(job.string());
        ASSERT_TRUE(registry.run("MDI_Open_KTVDatabase"));
        ASSERT_TRUE(viewer());
        EXPECT_EQ(gSchematicPath, (station.home() / "Board2.pdf").string());
        EXPECT_EQ(gSchematicOpen, -1);

        // Resetting the board closes the viewer and clears both the open flag and the path.
        MDI_ResetBoardData();
        EXPECT_FALSE(viewer());
        EXPECT_EQ(gSchematicOpen, 0);
        EXPECT_EQ(gSchematicPath, "");
    }

} // namespace
} // namespace ktv
