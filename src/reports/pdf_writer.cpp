/*
 * Writes a text-only PDF in one pass and counts every byte written, so each object's offset and
 * each page's stream length are known without seeking back. StartPDF opens the file and writes the
 * header, the info object 1, the fonts 4 to 7, the encoding 8 and the resources 9, then begins the
 * first page. NewPage, SetOrigin and WritePDF add content. EndPDF closes the last page and writes
 * the catalog 2, the page tree 3, the cross-reference table and the trailer. Object numbers come
 * from ObjectCount, which each writer of an object sets or advances.
 */
#include "reports/pdf_writer.h"

#include "platform/compat/numbers.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace ktv
{

namespace
{
    constexpr double kPi = 3.141592654;

    std::string n(std::int64_t value)
    {
        return std::to_string(value);
    }

    // A whole number with a blank in front when it is not negative.
    std::string signedField(std::int32_t value)
    {
        // For example, 50 gives " 50" and -5 gives "-5".
        return (value >= 0 ? " " : "") + std::to_string(value);
    }

    std::string creationDate()
    {
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        char buf[32];
        // Fourteen digits, year to second, in local time, placed after "D:".
        std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &local);
        return buf;
    }
} // namespace

void PdfWriter::pageSize(std::int32_t paperSize, std::int32_t& width, std::int32_t& height)
{
    // PaperSize 2 and any unlisted number give 595 × 842. StartPDF swaps width and height
    // afterwards for landscape.
    switch (paperSize) {
    case 1:
        width = 842, height = 1190;
        break;
    case 3:
        width = 421, height = 595;
        break;
    case 4:
        width = 792, height = 1224;
        break;
    case 5:
        width = 1224, height = 792;
        break;
    case 6:
        width = 612, height = 1008;
        break;
    case 7:
        width = 396, height = 612;
        break;
    case 8:
        width = 540, height = 720;
        break;
    default:
        width = 595, height = 842;
        break;
    }
}

std::string PdfWriter::PDF_EscapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Parentheses and backslashes get a backslash in front, so "a(b)" becomes "a\(b\)" inside
        // the Tj string.
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string PdfWriter::PDF_FormatNumber(double value, int decimals)
{
    // Zero or negative decimals both give a whole number.
    if (decimals > 0)
        return formatFixed(value, decimals);
    return formatFixed(value, 0);
}

std::string PdfWriter::PDF_FontBaseName(std::int32_t fontFace)
{
    // 2 gives Helvetica; any other value gives Courier.
    return fontFace == 2 ? "Helvetica" : "Courier";
}

std::int64_t PdfWriter::PDF_WriteLine(std::string_view text)
{
    // The returned offset is the byte count before this line, which is where the line starts. A
    // failed write throws PdfWriteError before length_ grows.
    const std::int64_t offset = length_;
    std::string line(text);
    line += '\n';
    if (!file_.write(line))
        throw PdfWriteError("The PDF file " + FileName + " cannot be written: " + file_.error());
    length_ += static_cast<std::int64_t>(line.size());
    return offset;
}

void PdfWriter::record(std::int32_t object, std::int64_t offset)
{
    // Keys are decimal text, and EndPDF looks them up with the same n().
    ObjectOffsets[n(object)] = offset;
}

void PdfWriter::PDF_WriteObject(const std::vector<std::string>& body)
{
    // The object is written under the number already in ObjectCount, as a single line whose start
    // offset is recorded.
    std::string piece = n(ObjectCount) + " 0 obj\n<<";
    for (const std::string& line : body)
        piece += "\n" + line;
    piece += "\n>>\nendobj";
    record(ObjectCount, PDF_WriteLine(piece));
}

void PdfWriter::StartPDF()
{
    pageSize(PaperSize, PageWidth, PageHeight);
    if (LandScape)
        std::swap(PageWidth, PageHeight);
    // An empty name or a failed open throws before anything is written. The message includes the
    // file's error text when there is one.
    if (FileName.empty() || !file_.open(FileName))
        throw PdfWriteError("The PDF file " + FileName + " cannot be created"
            + (file_.error().empty() ? std::string(".") : ": " + file_.error()));
    // Counters restart here, so one writer can produce another document.
    length_ = 0;
    ObjectOffsets.clear();
    PageObjects.clear();

    PDF_WriteLine("%PDF-1.2");
    PDF_WriteLine("%\xE2\xE3\xCF\xD3");
    ObjectCount = 1;
    std::vector<std::string> info { "/CreationDate (D:" + creationDate() + ")",
        std::string("/Creator (") + kCreator + ")", std::string("/Producer (") + kProducer + ")" };
    if (!Title.empty())
        info.push_back("/Title (" + PDF_EscapeText(Title) + ")");
    if (!Subject.empty())
        info.push_back("/Subject (" + PDF_EscapeText(Subject) + ")");
    if (!Author.empty())
        info.push_back("/Author (" + PDF_EscapeText(Author) + ")");
    PDF_WriteObject(info);

    const std::string family = PDF_FontBaseName(FontFace);
    const char* const styles[] = { "", "-Oblique", "-Bold", "-BoldOblique" };
    // Objects 4 to 7 are /F1 to /F4: the plain, oblique, bold and bold-oblique forms of one
    // family, all using encoding 8. FontType and WritePDF's NewFont choose among them.
    for (int f = 0; f < 4; ++f) {
        ObjectCount = 4 + f;
        PDF_WriteObject({ "/Type /Font", "/Subtype /Type1", "/Name /F" + n(f + 1),
            "/Encoding 8 0 R", "/BaseFont /" + family + styles[f] });
    }
    ObjectCount = 8;
    PDF_WriteObject({ "/Type /Encoding", "/BaseEncoding /WinAnsiEncoding" });
    ObjectCount = 9;
    PDF_WriteObject(
        { "  /Font << /F1 4 0 R /F2 5 0 R /F3 6 0 R /F4 7 0 R >>", "  /ProcSet [ /PDF /Text ]" });
    NewPage();
}

void PdfWriter::NewPage()
{
    if (!PageObjects.empty())
        PDF_EndPageStream();
    // Each page takes three numbers: the page, its content stream and the stream's length object.
    // The first page gets 10, 11 and 12; the second gets 13, 14 and 15.
    ++ObjectCount;
    const std::int32_t page = ObjectCount;
    PageObjects.push_back(page);
    PDF_WriteObject({ "/Type /Page", "/Parent 3 0 R", "/Resources 9 0 R",
        "/Contents " + n(page + 1) + " 0 R" });
    ++ObjectCount;
    const std::string head
        = n(page + 1) + " 0 obj\n<<\n/Length " + n(page + 2) + " 0 R\n>>\nstream\nBT";
    const std::int64_t offset = PDF_WriteLine(head);
    record(page + 1, offset);
    // PDF_EndPageStream writes end − StreamMark as that length, where end is the offset of the ET
    // line.
    StreamMark = offset + static_cast<std::int64_t>(head.size()) - 5;
    PDF_WriteLine("/F" + n(FontType) + " " + n(FontSize) + " Tf");
    // With the default 595 × 842 portrait page and margins of 50, the origin goes to 50, 792.
    SetOrigin(LeftMargin, PageHeight - TopMargin, 0);
}

void PdfWriter::PDF_EndPageStream()
{
    const std::int64_t end = PDF_WriteLine("ET\nendstream\nendobj");
    ++ObjectCount;
    record(
        ObjectCount, PDF_WriteLine(n(ObjectCount) + " 0 obj\n" + n(end - StreamMark) + "\nendobj"));
}

void PdfWriter::WritePDF(std::string_view cText, bool bNewRow, std::int32_t NewFont)
{
    std::string line;
    std::string after;
    // A different font is set for this text only, and FontType is set back after it. A NewFont of
    // 0, or the current font, writes no font change.
    if (NewFont != 0 && NewFont != FontType) {
        line = "/F" + n(NewFont) + " " + n(FontSize) + " Tf\n";
        after = "\n/F" + n(FontType) + " " + n(FontSize) + " Tf";
    }
    // T* moves down by the leading that SetOrigin set with TL.
    if (bNewRow)
        line += "T* ";
    line += "(" + PDF_EscapeText(cText) + ") Tj" + after;
    PDF_WriteLine(line);
}

void PdfWriter::SetOrigin(std::int32_t nStartX, std::int32_t nStartY, std::int32_t nDegree)
{
    const double angle = nDegree * kPi / 180;
    // The text matrix rotates by nDegree and places the origin at (nStartX, nStartY); cos and sin
    // are written with three decimals.
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));
    PDF_WriteLine(PDF_FormatNumber(c, 3) + " " + PDF_FormatNumber(s, 3) + " "
        + PDF_FormatNumber(-s, 3) + " " + PDF_FormatNumber(c, 3) + " " + signedField(nStartX) + " "
        + signedField(nStartY) + " Tm");
    PDF_WriteLine(n(VertSpace) + " TL");
}

std::int32_t PdfWriter::GetCurrentYPosition()
{
    return static_cast<std::int32_t>(PDF_WriteLine("") - StreamMark);
}

void PdfWriter::EndPDF()
{
    // EndPDF closes the open page stream, so StartPDF must have run first.
    PDF_EndPageStream();
    record(2,
        PDF_WriteLine(
            "2 0 obj\n<<\n/Type /Catalog\n/Pages 3 0 R\n/PageLayout /OneColumn\n>>\nendobj"));
    std::string kids = "/Kids [ ";
    for (const std::int32_t page : PageObjects)
        kids += n(page) + " 0 R ";
    kids += "]";
    record(3,
        PDF_WriteLine("3 0 obj\n<<\n/Type /Pages\n/Count " + n(std::int64_t(PageObjects.size()))
            + "\n/MediaBox [ 0 0 " + n(PageWidth) + " " + n(PageHeight) + " ]\n" + kids
            + "\n>>\nendobj"));
    // The size is one past the highest object number; entry 0 is the free-list head.
    ++ObjectCount;
    const std::int32_t size = ObjectCount;
    std::string xref = "xref\n0 " + n(size) + "\n0000000000 65535 f ";
    for (std::int32_t object = 1; object < size; ++object) {
        const auto it = ObjectOffsets.find(n(object));
        char entry[32];
        // An object with no recorded offset gets 0.
        std::snprintf(entry, sizeof entry, "\r%010lld 00000 n ",
            static_cast<long long>(it == ObjectOffsets.end() ? 0 : it->second));
        xref += entry;
    }
    xref += "\rtrailer";
    const std::int64_t xrefOffset = PDF_WriteLine(xref);
    PDF_WriteLine("<<\n/Size " + n(size) + "\n/Root 2 0 R\n/Info 1 0 R\n>>\nstartxref\n"
        + n(xrefOffset) + "\n%%EOF");
    // A failed commit throws PdfWriteError, just as a failed write does.
    if (!file_.commit())
        throw PdfWriteError("The PDF file " + FileName + " cannot be written: " + file_.error());
}

} // namespace ktv
