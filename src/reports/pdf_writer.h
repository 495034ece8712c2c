// PdfWriter: a small writer of text-only PDF 1.2 files, line by line: pages of one size, text in
// one family of the standard Type 1 fonts (Courier or Helvetica in four styles, WinAnsi encoding)
// placed by a text matrix and advanced by a fixed leading. Object offsets for the cross-reference
// table and the length of each page's content stream come from the byte count of what was
// written. The file is written through a temporary file beside it and takes its name only when
// the document is ended, so a failed or abandoned document never replaces an older file.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/compat/safe_write.h"

namespace ktv
{

// A file that cannot be created or written; the document is abandoned.
class PdfWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class PdfWriter
{
public:
    // Properties; texts are Windows-1252 bytes.
    std::string FileName;
    std::string Producer; // kept; the file names the writer's own producer
    std::string Title;
    std::string Subject;
    std::string Author;
    std::int32_t PaperSize = 2;
    bool LandScape = false;
    std::int32_t TopMargin = 50;
    std::int32_t LeftMargin = 50;
    std::int32_t FontSize = 10;
    std::int32_t FontType = 1;
    std::int32_t VertSpace = 12;
    std::int32_t FontFace = 1;

    void StartPDF();
    void NewPage();
    void WritePDF(std::string_view cText, bool bNewRow, std::int32_t NewFont);
    void SetOrigin(std::int32_t nStartX, std::int32_t nStartY, std::int32_t nDegree);
    std::int32_t GetCurrentYPosition();
    void EndPDF();

    static constexpr const char* kCreator = "KTV730";
    static constexpr const char* kProducer = "KTV730 PDF Writer";

    // Page size in points of a PaperSize number (before the landscape swap).
    static void pageSize(std::int32_t paperSize, std::int32_t& width, std::int32_t& height);
    static std::string PDF_EscapeText(std::string_view text);
    static std::string PDF_FormatNumber(double value, int decimals);
    static std::string PDF_FontBaseName(std::int32_t fontFace);

    std::int32_t pageWidth() const { return PageWidth; }
    std::int32_t pageHeight() const { return PageHeight; }

private:
    // Appends a line (the text and an LF); the byte offset of its first byte.
    std::int64_t PDF_WriteLine(std::string_view text);
    void PDF_WriteObject(const std::vector<std::string>& body);
    void PDF_EndPageStream();
    void record(std::int32_t object, std::int64_t offset);

    std::int32_t PageWidth = 0;
    std::int32_t PageHeight = 0;
    std::int32_t ObjectCount = 0;
    std::int64_t StreamMark = 0;
    std::map<std::string, std::int64_t> ObjectOffsets;
    std::vector<std::int32_t> PageObjects;

    AtomicFileWriter file_;
    std::int64_t length_ = 0;
};

} // namespace ktv
