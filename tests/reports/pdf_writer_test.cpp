// The PDF writer: the bytes of its objects, cross-reference table and trailer, escaping, font
// lines, text matrix, page sizes, the fill probe, and files that poppler and QPdfDocument read.
#include "platform/compat/line_reader.h"
#include "reports/pdf_writer.h"
#include "temp_folder.h"

#include <QPdfDocument>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>

namespace ktv::test
{
namespace
{

    std::string contents(const std::filesystem::path& path)
    {
        // The read must succeed, because value() is taken with no check.
        return readWholeFile(path.string()).value();
    }

    // The text poppler reads from the file, in content order.
    std::string pdftotext(const std::filesystem::path& path)
    {
        // Unlike the line-splitting helper in the report tests, this keeps the raw output whole,
        // including its trailing form feed.
        const std::string command = "pdftotext -raw -enc UTF-8 '" + path.string() + "' -";
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
                out.append(buf, n);
            ::pclose(pipe);
        }
        return out;
    }

    // Object number -> offset, from the cross-reference table; checks the 20-byte entries.
    std::map<int, long> xrefOffsets(const std::string& file, int& size)
    {
        std::map<int, long> offsets;
        // rfind plus one lands on the x of the last xref keyword. xref + 7 skips "xref\n0 " to the
        // entry count, so "xref\n0 13\n" gives a size of 13.
        const auto xref = file.rfind("\nxref\n") + 1;
        EXPECT_NE(xref, std::string::npos);
        const auto sizeLine = file.find('\n', xref + 5);
        size = std::stoi(file.substr(xref + 7, sizeLine - xref - 7));
        std::size_t p = sizeLine + 1;
        // Each entry is 20 bytes: a ten-digit offset, a space, a five-digit generation, a space, f
        // or n, a space and a CR. Object 0 has generation 65535.
        for (int object = 0; object < size; ++object, p += 20) {
            const std::string entry = file.substr(p, 20);
            EXPECT_EQ(entry.size(), 20u);
            EXPECT_EQ(entry.back(), '\r') << object;
            EXPECT_EQ(entry.substr(10, 7), object == 0 ? " 65535 " : " 00000 ") << object;
            offsets[object] = std::stol(entry.substr(0, 10));
        }
        // The trailer must follow the table directly.
        EXPECT_EQ(file.substr(p, 8), "trailer\n");
        return offsets;
    }

    // Each test writes into its own temporary folder.
    class PdfWriterTest : public ::testing::Test
    {
    protected:
        std::filesystem::path path(const char* name) { return folder.path() / name; }
        TempFolder folder;
    };

    // With no text, one page uses objects 1 to 12: info is 1, the root is 2, pages is 3, the fonts
    // are 4 to 7 and the encoding is 8. Resources are 9, then the page, its content stream and
    // that stream's length are 10, 11 and 12.
    TEST_F(PdfWriterTest, OnePageWithoutTextHoldsObjectsOneToTwelve)
    {
        PdfWriter w;
        w.FileName = path("empty.pdf").string();
        w.StartPDF();
        w.EndPDF();
        const std::string file = contents(path("empty.pdf"));
        EXPECT_TRUE(
            file.starts_with("%PDF-1.2\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<\n/CreationDate (D:"));
        EXPECT_NE(file.find(")\n/Creator (KTV730)\n/Producer (KTV730 PDF Writer)\n>>\nendobj\n"),
            std::string::npos);
        // The info object leaves out Title when it is unset.
        EXPECT_EQ(file.find("/Title"), std::string::npos);
        EXPECT_NE(file.find("4 0 obj\n<<\n/Type /Font\n/Subtype /Type1\n/Name /F1\n/Encoding 8 0 "
                            "R\n/BaseFont /Courier\n>>\nendobj\n"),
            std::string::npos);
        EXPECT_NE(file.find("/BaseFont /Courier-BoldOblique\n"), std::string::npos);
        EXPECT_NE(file.find("9 0 obj\n<<\n  /Font << /F1 4 0 R /F2 5 0 R /F3 6 0 R /F4 7 0 R >>\n"
                            "  /ProcSet [ /PDF /Text ]\n>>\nendobj\n"),
            std::string::npos);
        // The empty page's stream sets font F1 at 10 points and sets 12-point leading. It puts the
        // origin at x 50 and y 792, which is the height of 842 minus 50.
        EXPECT_NE(file.find("10 0 obj\n<<\n/Type /Page\n/Parent 3 0 R\n/Resources 9 0 R\n/Contents "
                            "11 0 R\n>>\nendobj\n11 0 obj\n<<\n/Length 12 0 R\n>>\nstream\nBT\n/F1 "
                            "10 Tf\n1.000 0.000 0.000 1.000  50  792 Tm\n12 TL\nET\nendstream\n"),
            std::string::npos);
        EXPECT_NE(file.find("3 0 obj\n<<\n/Type /Pages\n/Count 1\n/MediaBox [ 0 0 595 842 ]\n/Kids "
                            "[ 10 0 R ]\n>>\nendobj\n"),
            std::string::npos);
        // There are thirteen entries, for objects 0 to 12. startxref must equal the offset of the
        // xref keyword.
        EXPECT_NE(file.find("\nxref\n0 13\n0000000000 65535 f \r"), std::string::npos);
        EXPECT_TRUE(file.ends_with("<<\n/Size 13\n/Root 2 0 R\n/Info 1 0 R\n>>\nstartxref\n"
            + std::to_string(file.rfind("\nxref\n") + 1) + "\n%%EOF\n"));
    }

    TEST_F(PdfWriterTest, CrossReferenceOffsetsPointAtTheirObjectsAndLengthsAtTheirStreams)
    {
        PdfWriter w;
        w.FileName = path("two.pdf").string();
        w.Title = "Report";
        w.StartPDF();
        w.WritePDF("first page", true, 0);
        w.NewPage();
        w.WritePDF("second page", true, 3);
        w.EndPDF();
        const std::string file = contents(path("two.pdf"));
        int size = 0;
        const std::map<int, long> offsets = xrefOffsets(file, size);
        // There are ten fixed objects, 0 to 9, plus three per page, so two pages give 16.
        ASSERT_EQ(size, 2 * 3 + 10);
        for (int object = 1; object < size; ++object)
            EXPECT_EQ(file.substr(offsets.at(object), std::to_string(object).size() + 6),
                std::to_string(object) + " 0 obj")
                << object;
        EXPECT_NE(file.find("/Kids [ 10 0 R 13 0 R ]"), std::string::npos);
        // Each stream's length object holds the bytes from BT through the LF after ET.
        for (const int stream : { 11, 14 }) {
            const auto data = file.find("stream\n", offsets.at(stream)) + 7;
            const auto end = file.find("endstream", data);
            const std::string lengthObject = file.substr(offsets.at(stream + 1));
            const long length = std::stol(lengthObject.substr(lengthObject.find('\n') + 1));
            EXPECT_EQ(length, long(end - data)) << stream;
            EXPECT_TRUE(file.substr(data, 3) == "BT\n");
        }
        // A line written with font 3 switches to F3 before its T* and back to F1 after it.
        EXPECT_NE(file.find("\n/F3 10 Tf\nT* (second page) Tj\n/F1 10 Tf\n"), std::string::npos);
        EXPECT_NE(file.find("/Title (Report)\n"), std::string::npos);
    }

    TEST_F(PdfWriterTest, TextIsEscapedAndReadsBack)
    {
        PdfWriter w;
        w.FileName = path("escape.pdf").string();
        w.StartPDF();
        w.WritePDF("a(b)c\\d", true, 0);
        w.WritePDF("Serial (42) \\ done)", true, 0);
        w.EndPDF();
        const std::string file = contents(path("escape.pdf"));
        // Parentheses and backslashes get a backslash in the stream, and both pdftotext and
        // QPdfDocument read back the original text.
        EXPECT_NE(file.find("\nT* (a\\(b\\)c\\\\d) Tj\n"), std::string::npos);
        EXPECT_EQ(pdftotext(path("escape.pdf")), "a(b)c\\d\nSerial (42) \\ done)\n\f");
        QPdfDocument pdf;
        ASSERT_EQ(pdf.load(QString::fromStdString(path("escape.pdf").string())),
            QPdfDocument::Error::None);
        EXPECT_EQ(pdf.pageCount(), 1);
        EXPECT_TRUE(pdf.getAllText(0).text().contains("a(b)c\\d"));
    }

    TEST_F(PdfWriterTest, FontLinesOriginsSizesAndTheFillProbe)
    {
        EXPECT_EQ(PdfWriter::PDF_EscapeText("a(b)c\\d"), "a\\(b\\)c\\\\d");
        // Numbers keep the given decimals, rounded, so -0.70710678 gives -0.707.
        EXPECT_EQ(PdfWriter::PDF_FormatNumber(0.5, 3), "0.500");
        EXPECT_EQ(PdfWriter::PDF_FormatNumber(-0.70710678, 3), "-0.707");
        EXPECT_EQ(PdfWriter::PDF_FontBaseName(2), "Helvetica");
        EXPECT_EQ(PdfWriter::PDF_FontBaseName(7), "Courier");

        PdfWriter w;
        w.FileName = path("sizes.pdf").string();
        // Paper 4 in landscape gives a 1224 by 792 box, so the first line starts at y 742, which
        // is 792 minus 50.
        w.PaperSize = 4;
        w.LandScape = true;
        w.FontFace = 2;
        w.StartPDF();
        // With false no T* is written, so the text stays on the current line.
        w.WritePDF("same font", false, 1);
        // A 90-degree origin writes the rotation matrix 0 1 -1 0 with the given x and y.
        w.SetOrigin(-20, 300, 90);
        // Each call moves the position on by one.
        const std::int32_t first = w.GetCurrentYPosition();
        EXPECT_EQ(w.GetCurrentYPosition(), first + 1);
        w.EndPDF();
        const std::string file = contents(path("sizes.pdf"));
        EXPECT_NE(file.find("/MediaBox [ 0 0 1224 792 ]"), std::string::npos);
        EXPECT_NE(file.find("/BaseFont /Helvetica-Oblique\n"), std::string::npos);
        EXPECT_NE(file.find("\n(same font) Tj\n"), std::string::npos);
        EXPECT_NE(file.find("\n0.000 1.000 -1.000 0.000 -20  300 Tm\n"), std::string::npos) << file;
        EXPECT_NE(file.find("1.000 0.000 0.000 1.000  50  742 Tm"), std::string::npos);

        std::int32_t wdt = 0, hgt = 0;
        // Width and height are packed as width * 1000 + height so both are compared at once.
        PdfWriter::pageSize(9, wdt, hgt);
        EXPECT_EQ(wdt * 1000 + hgt, 595 * 1000 + 842);
        PdfWriter::pageSize(1, wdt, hgt);
        EXPECT_EQ(wdt * 1000 + hgt, 842 * 1000 + 1190);
        PdfWriter::pageSize(6, wdt, hgt);
        EXPECT_EQ(wdt * 1000 + hgt, 612 * 1000 + 1008);
    }

    TEST_F(PdfWriterTest, AFolderThatDoesNotExistFailsBeforeAnythingIsWritten)
    {
        PdfWriter w;
        w.FileName = (folder.path() / "missing" / "report.pdf").string();
        // A missing folder throws in StartPDF, and the folder is not made. A writer with no file
        // name throws too.
        EXPECT_THROW(w.StartPDF(), PdfWriteError);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
        PdfWriter unnamed;
        EXPECT_THROW(unnamed.StartPDF(), PdfWriteError);
    }

    TEST_F(PdfWriterTest, AnUnfinishedDocumentLeavesTheOldFileAlone)
    {
        const auto file = path("kept.pdf");
        {
            PdfWriter w;
            w.FileName = file.string();
            w.StartPDF();
            w.EndPDF();
        }
        const std::string before = contents(file);
        {
            PdfWriter w;
            w.FileName = file.string();
            w.StartPDF();
            w.WritePDF("never ended", true, 0);
        }
        // A writer dropped before EndPDF leaves the earlier file unchanged, byte for byte, and
        // leaves no extra file in the folder.
        EXPECT_EQ(contents(file), before);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                      std::filesystem::directory_iterator()),
            1);
    }

} // namespace
} // namespace ktv::test
