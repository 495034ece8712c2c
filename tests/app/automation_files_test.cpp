// Files a client names, on the simulated station: the signature pages a client has written to a
// PDF file stay the client's (the client's PrintReport and the operator's next printout each ask
// for a file of their own), and a camera snapshot or signature CSV is written whole where it may
// be and refused where it may not.
#include "demo_board_station.h"

#include "app/external_instruments.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/paths.h"
#include "platform/compat/safe_write.h"
#include "reports/print_settings.h"
#include "reports/ui/print_option_form.h"
#include "reports/ui/printers.h"
#include "reports/ui/report_commands.h"
#include "reports/ui/report_keys.h"

#include <QDialog>
#include <QPdfDocument>
#include <QRadioButton>

namespace ktv
{
namespace
{
    namespace fs = std::filesystem;

    std::string bytesOf(const fs::path& path)
    {
        return readWholeFile(path.string()).value_or(std::string());
    }

    int pdfPages(const fs::path& path)
    {
        QPdfDocument pdf;
        if (pdf.load(QString::fromStdString(path.string())) != QPdfDocument::Error::None)
            return -1;
        return pdf.pageCount();
    }

    class AutomationFiles : public test::DemoBoardStation
    {
    protected:
        void SetUp() override
        {
            test::DemoBoardStation::SetUp();
            if (HasFatalFailure())
                return;
            printers().setSystemPrintersHidden(true);
            printers().setCurrent(printers().count() - 1);
            printOptionForm().loaded = false;
            installReportCommands(registry_, [] { return nullptr; });
            setFileDialogs(&dialogs_);
            automation_ = std::make_unique<ExternalInstruments>(*window_, registry_);
            gExternalInstrumentsMode = -1;
        }
        void TearDown() override
        {
            gExternalInstrumentsMode = 0;
            setReportModalRunner({});
            printOptionForm().loaded = false;
            automation_.reset();
            test::DemoBoardStation::TearDown();
        }

        // The error number of a call that must fail.
        template <class F> int failureOf(F&& call)
        {
            try {
                call();
            } catch (const AutomationError& e) {
                return e.number();
            }
            return 0;
        }

        // Only the named files in `folder`, nothing left half-written beside them.
        static std::vector<std::string> namesIn(const fs::path& folder)
        {
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            return names;
        }

        RecordingFileDialogs dialogs_;
        std::unique_ptr<ExternalInstruments> automation_;
        test::TempFolder out_;
    };

    TEST_F(AutomationFiles, AClientsPdfStaysTheClientsWhenTheOperatorPrintsNext)
    {
        const fs::path client = out_.path() / "client.pdf";
        automation_->PrintSignaturesAllToPdf(client.string());
        ASSERT_GT(pdfPages(client), 1);
        const std::string clientBytes = bytesOf(client);

        // The client's PrintReport on the PDF printer asks the operator where to write it.
        const fs::path report = out_.path() / "report.pdf";
        dialogs_.answer(report.string());
        automation_->PrintReport();
        EXPECT_EQ(dialogs_.shown().size(), 1u);
        EXPECT_GE(pdfPages(report), 1);

        // The operator's Print Signatures asks for its own file, once for all components.
        setReportModalRunner([](QDialog& dialog) {
            dialog.findChild<QRadioButton*>("optAllSignatures")->click();
            dialog.findChild<QPushButton*>("cmdPrint")->click();
        });
        messages_.answer(MsgResult::Yes);
        const fs::path operatorFile = out_.path() / "operator.pdf";
        dialogs_.answer(operatorFile.string());
        ASSERT_TRUE(registry_.run(keys::TL_Print));
        EXPECT_EQ(dialogs_.shown().size(), 2u);
        // The pages of all components, numbered on from one component to the next.
        EXPECT_GT(gPrintPageNumber - 1, 1);
        EXPECT_EQ(pdfPages(operatorFile), gPrintPageNumber - 1);
        EXPECT_EQ(bytesOf(client), clientBytes);
        EXPECT_EQ(namesIn(out_.path()),
            (std::vector<std::string> { "client.pdf", "operator.pdf", "report.pdf" }));
    }

    TEST_F(AutomationFiles, SnapshotsAndCsvFilesAreWrittenWholeOrRefused)
    {
        const fs::path image = out_.path() / "snap.bmp";
        automation_->TakeCameraSnapshot(image.string());
        EXPECT_EQ(bytesOf(image).substr(0, 2), "BM");
        // Taken again over the first: replaced whole, nothing left beside it.
        automation_->TakeCameraSnapshot(image.string());
        EXPECT_EQ(namesIn(out_.path()), std::vector<std::string> { "snap.bmp" });

        const fs::path ini = paths::stationFolder() / "ktv.ini";
        writeFileAtomically(ini, "settings");
        const fs::path folder = out_.path() / "folder.bmp";
        fs::create_directory(folder);
        for (const fs::path& refused : { ini, folder, fs::path("relative.bmp") }) {
            EXPECT_EQ(failureOf([&] { automation_->TakeCameraSnapshot(refused.string()); }),
                automation::kErrInvalidArgument)
                << refused;
            EXPECT_EQ(failureOf([&] { automation_->PrintSignatures(refused.string()); }),
                refused.is_absolute() ? automation::kErrFileAccess
                                      : automation::kErrInvalidArgument)
                << refused;
        }
        EXPECT_EQ(bytesOf(ini), "settings");
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_FALSE(fs::exists("relative.bmp"));
    }

} // namespace
} // namespace ktv
