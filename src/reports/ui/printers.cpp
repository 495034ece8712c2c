/*
 * Puts the station's printers behind one list and draws print jobs on them with QPainter. Printers
 * lists the system printers followed by the PDF driver's printer, keeps one QPrinter per device
 * name, and startJob wraps the current one in a PainterJob that turns twips into printer pixels.
 * On the PDF printer a job draws into a temporary file and copies it over its output file only
 * when it ends. Inside an open Printout, PDF jobs share one PainterJob through DocumentPartJob,
 * and Printout::end writes the file. The driver's settings are used up by the PDF job that takes
 * its file name.
 */
#include "reports/ui/printers.h"

#include "platform/compat/line_reader.h"
#include "platform/compat/paths.h"
#include "platform/compat/safe_write.h"
#include "platform/compat/text_codec.h"
#include "platform/file_dialogs.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <utility>

namespace ktv
{

namespace
{
    // Twips are 1/1440 inch; every canvas coordinate is in twips and is multiplied by scale_
    // (printer pixels per twip) before drawing.
    constexpr double kTwipsPerInch = 1440;
    constexpr double kMillimetresPerInch = 25.4;
    // The PDF printer draws like a good office printer.
    constexpr int kPdfPrinterResolution = 600;

    // Rounded to whole twips: an A4 sheet of 210 × 297 mm gives 210 × 1440 / 25.4 = 11905.5 →
    // 11906 by 297 × 1440 / 25.4 = 16837.8 → 16838.
    double twipsOfMillimetres(double mm)
    {
        return std::round(mm * kTwipsPerInch / kMillimetresPerInch);
    }

    // Canvas texts are Windows-1252 bytes; they are recoded to UTF-8 first because
    // QString::fromStdString reads its argument as UTF-8.
    QString display(const std::string& bytes)
    {
        return QString::fromStdString(cp1252ToUtf8(bytes));
    }

    // A job drawn with a painter on a printer; the PDF printer's job goes to a temporary file
    // first and is written over its output file as a whole when it ends.
    class PainterJob : public PrintJob
    {
    public:
        // An empty output marks a paper printer; a non-empty one is the PDF file this job replaces
        // when it ends.
        PainterJob(QPrinter& printer, std::string output)
            : printer_(printer)
            , output_(std::move(output))
        {
        }
        // The temporary PDF is deleted here in every case, including after end() has copied it, so
        // no job leaves one behind; an unfinished painter is ended first so the file is closed.
        ~PainterJob() override
        {
            if (painter_.isActive())
                painter_.end();
            if (!temp_.empty()) {
                std::error_code ec;
                std::filesystem::remove(temp_, ec);
            }
        }

        // Must succeed before any drawing; on false the caller discards the job.
        bool begin(std::string* error)
        {
            if (!output_.empty()) {
                // QTemporaryFile replaces XXXXXX with a unique part, so the real name is read back
                // after open; autoRemove is off so the file survives close() and can become the
                // printer's output file.
                temp_ = (paths::tempFolder() / "ktv-print-XXXXXX.pdf").string();
                QTemporaryFile file(QString::fromStdString(temp_));
                file.setAutoRemove(false);
                if (!file.open()) {
                    // Cleared so the destructor does not try to remove a file that was never made.
                    temp_.clear();
                    if (error)
                        *error = "The print job cannot be written: no temporary file.";
                    return false;
                }
                temp_ = file.fileName().toStdString();
                file.close();
                printer_.setOutputFileName(QString::fromStdString(temp_));
            }
            if (!painter_.begin(&printer_)) {
                if (error)
                    *error = "The printer cannot start a print job.";
                return false;
            }
            // Printer pixels per twip: at the PDF printer's 600 dpi, 600 / 1440 ≈ 0.4167, so a
            // 1440-twip (one-inch) line is 600 pixels long.
            scale_ = printer_.resolution() / kTwipsPerInch;
            setFontSize(10);
            setLineWidth(1);
            return true;
        }

        void setFontSize(double points) override
        {
            fontSize_ = points;
            QFont f = painter_.font();
            f.setPointSizeF(points);
            painter_.setFont(f);
        }
        double fontSize() const override { return fontSize_; }
        void setLineWidth(int pixels) override { lineWidth_ = pixels; }
        double textWidth(const std::string& text) const override
        {
            // Measured against the printer so the metrics follow its resolution, then divided by
            // scale_ back into twips.
            QFontMetricsF fm(painter_.font(), &printer_);
            return fm.horizontalAdvance(display(text)) / scale_;
        }
        double textHeight(const std::string&) const override
        {
            QFontMetricsF fm(painter_.font(), &printer_);
            return fm.height() / scale_;
        }
        void text(double x, double y, const std::string& text) override
        {
            ensurePage();
            painter_.setPen(Qt::black);
            QFontMetricsF fm(painter_.font(), &printer_);
            // drawText puts the baseline at the given y; adding the ascent puts the text's top
            // there, as a canvas expects.
            painter_.drawText(QPointF(x * scale_, y * scale_ + fm.ascent()), display(text));
        }
        void line(double x1, double y1, double x2, double y2, QColor colour) override
        {
            ensurePage();
            usePen(colour);
            painter_.drawLine(QPointF(x1 * scale_, y1 * scale_), QPointF(x2 * scale_, y2 * scale_));
        }
        void rectangle(double x1, double y1, double x2, double y2, QColor colour) override
        {
            ensurePage();
            usePen(colour);
            painter_.setBrush(Qt::NoBrush);
            painter_.drawRect(
                QRectF(QPointF(x1 * scale_, y1 * scale_), QPointF(x2 * scale_, y2 * scale_)));
        }
        void point(double x, double y, QColor colour) override
        {
            ensurePage();
            usePen(colour);
            painter_.drawPoint(QPointF(x * scale_, y * scale_));
        }
        bool picture(const std::string& path, double x, double y, double w, double h) override
        {
            // Loaded before ensurePage, so an unreadable picture does not by itself make a pending
            // page break.
            const QImage image(QString::fromStdString(path));
            if (image.isNull())
                return false;
            ensurePage();
            painter_.drawImage(QRectF(x * scale_, y * scale_, w * scale_, h * scale_), image);
            return true;
        }
        // Only marks the break; ensurePage makes it at the next drawing call, so a job that ends
        // right after newPage gets no blank last page.
        void newPage() override { pending_ = true; }
        bool active() const { return painter_.isActive(); }

        bool end() override { return end(nullptr); }
        // For a paper printer the result is that of QPainter::end. For the PDF printer the
        // temporary file is read back and written over the output; a painter that failed to end,
        // an unreadable or empty file, or a failed write each give false, with the write's reason
        // in error when there is one.
        bool end(std::string* error)
        {
            if (!painter_.isActive()) {
                if (error)
                    *error = "The print job was not open.";
                return false;
            }
            const bool ended = painter_.end();
            if (temp_.empty())
                return ended;
            const std::optional<std::string> bytes = readWholeFile(temp_);
            std::string why;
            if (ended && bytes && !bytes->empty() && writeFileAtomically(output_, *bytes, &why))
                return true;
            if (error)
                *error = "The PDF file " + output_ + " was not written"
                    + (why.empty() ? std::string(".") : ": " + why);
            return false;
        }

    private:
        // Called first by every drawing method, so a page asked for by newPage appears only once
        // something is drawn on it.
        void ensurePage()
        {
            if (!pending_)
                return;
            printer_.newPage();
            pending_ = false;
        }
        // Lines, rectangles and points get a pen built per call: the current width in device
        // pixels, solid, round caps.
        void usePen(QColor colour)
        {
            QPen pen(colour);
            pen.setWidthF(lineWidth_);
            pen.setStyle(Qt::SolidLine);
            pen.setCapStyle(Qt::RoundCap);
            painter_.setPen(pen);
        }

        QPrinter& printer_;
        std::string output_;
        std::string temp_;
        QPainter painter_;
        double scale_ = 1;
        double fontSize_ = 10;
        int lineWidth_ = 1;
        bool pending_ = false;
    };

    // One job of a printout on the PDF printer: drawn into the printout's document, from a new
    // page on unless it is the first. Its end leaves the document open for the next job.
    class DocumentPartJob : public PrintJob
    {
    public:
        // Every part after the first starts on a page of its own, and each resets font size and
        // line width as a fresh job does.
        DocumentPartJob(std::shared_ptr<PainterJob> document, bool first)
            : document_(std::move(document))
        {
            if (!first)
                document_->newPage();
            // Every job starts as a fresh one does.
            document_->setFontSize(10);
            document_->setLineWidth(1);
        }
        void setFontSize(double points) override { document_->setFontSize(points); }
        double fontSize() const override { return document_->fontSize(); }
        void setLineWidth(int pixels) override { document_->setLineWidth(pixels); }
        double textWidth(const std::string& text) const override
        {
            return document_->textWidth(text);
        }
        double textHeight(const std::string& text) const override
        {
            return document_->textHeight(text);
        }
        void text(double x, double y, const std::string& text) override
        {
            document_->text(x, y, text);
        }
        void line(double x1, double y1, double x2, double y2, QColor colour) override
        {
            document_->line(x1, y1, x2, y2, colour);
        }
        void rectangle(double x1, double y1, double x2, double y2, QColor colour) override
        {
            document_->rectangle(x1, y1, x2, y2, colour);
        }
        void point(double x, double y, QColor colour) override { document_->point(x, y, colour); }
        bool picture(const std::string& path, double x, double y, double w, double h) override
        {
            return document_->picture(path, x, y, w, h);
        }
        void newPage() override { document_->newPage(); }
        // Only reports whether the shared document is still open; ending and writing the PDF are
        // left to Printout::end.
        bool end() override { return document_->active(); }

    private:
        // Shared with Printers::Document and the other parts, so the PainterJob lives until the
        // last holder lets it go.
        std::shared_ptr<PainterJob> document_;
    };

    // Moves p past the closing ']' (or to the pattern's end when there is none). Example: "[!0-9]"
    // with c = 'x': negate is set, the range misses, and hit (false) != negate (true) gives true.
    bool matchClass(const std::string& pattern, std::size_t& p, char c)
    {
        // pattern[p] is '['.
        std::size_t i = p + 1;
        bool negate = false;
        if (i < pattern.size() && pattern[i] == '!') {
            negate = true;
            ++i;
        }
        bool hit = false;
        for (; i < pattern.size() && pattern[i] != ']'; ++i) {
            // A '-' forms a range only between two characters; in "[a-]" the '-' before ']' is
            // taken literally.
            if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
                hit = hit || (c >= pattern[i] && c <= pattern[i + 2]);
                i += 2;
            } else {
                hit = hit || c == pattern[i];
            }
        }
        p = i < pattern.size() ? i + 1 : i;
        return hit != negate;
    }

    // Backtracking: each pattern character other than '*' consumes exactly one name character, and
    // '*' tries every run length, shortest first. Example: "hp*#" against "hp laser 2": after
    // "hp", the '*' grows until the remaining "#" meets the final "2" at the name's end.
    bool matchFrom(
        const std::string& name, std::size_t n, const std::string& pattern, std::size_t p)
    {
        while (p < pattern.size()) {
            const char pc = pattern[p];
            if (pc == '*') {
                for (std::size_t k = n; k <= name.size(); ++k)
                    if (matchFrom(name, k, pattern, p + 1))
                        return true;
                return false;
            }
            // The name is used up while a pattern character other than '*' remains, so there is no
            // match.
            if (n >= name.size())
                return false;
            const char c = name[n];
            if (pc == '?') {
                ++p;
            } else if (pc == '#') {
                if (!std::isdigit(static_cast<unsigned char>(c)))
                    return false;
                ++p;
            } else if (pc == '[') {
                if (!matchClass(pattern, p, c))
                    return false;
            } else {
                if (pc != c)
                    return false;
                ++p;
            }
            ++n;
        }
        // Matches only when the whole name is consumed.
        return n == name.size();
    }

    // The cast keeps bytes above 127 from reaching tolower as negative values.
    std::string lower(std::string s)
    {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

} // namespace

// Reads only the settings in force; staged values that WriteSettings has not applied are not seen.
std::string PdfPrinterDriver::value(const std::string& key) const
{
    const auto it = settings_.find(key);
    return it == settings_.end() ? std::string() : it->second;
}

std::string PdfPrinterDriver::takeOutputForJob()
{
    // The settings written for this job are its own: whatever happens to the job, the next one
    // does not find them.
    const std::map<std::string, std::string> job = std::exchange(settings_, {});
    const auto output = job.find("Output");
    const auto show = job.find("ShowSaveAS");
    // With "ShowSaveAS" = "never" the "Output" value is returned without asking, and without one
    // the empty name makes startJob refuse the job. Otherwise "Output" is ignored and the name
    // comes from ask_ or the save dialog, where cancelling gives an empty name.
    if (show != job.end() && show->second == "never")
        return output == job.end() ? std::string() : output->second;
    if (ask_)
        return ask_();
    FileDialogOptions options;
    options.title = "Save PDF File As";
    options.filter = "PDF (*.pdf)|*.pdf";
    return fileDialogs().save(options).value_or(std::string());
}

// One driver per process, created on first use, so staged and written settings persist between
// calls.
PdfPrinterDriver& pdfPrinterDriver()
{
    static PdfPrinterDriver driver;
    return driver;
}

// Both sides are lower-cased, so letters in the pattern match in either case.
bool printerNameMatches(const std::string& name, const std::string& pattern)
{
    return matchFrom(lower(name), 0, lower(pattern), 0);
}

// Starts on the system's default printer when it is listed (the last entry with that name), else
// on index 0, which is the PDF printer when no system printer is installed.
Printers::Printers()
{
    const std::vector<std::string> all = names();
    const std::string system = QPrinterInfo::defaultPrinterName().toStdString();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!system.empty() && all[i] == system)
            current_ = static_cast<int>(i);
}

Printers::~Printers() = default;

// The PDF printer is always appended last, so the list is never empty and isPdfPrinter recognises
// it by position.
std::vector<std::string> Printers::names() const
{
    std::vector<std::string> list;
    if (!hideSystem_)
        for (const QString& name : QPrinterInfo::availablePrinterNames())
            list.push_back(name.toStdString());
    list.push_back(pdfPrinterDriver().defaultprintername());
    return list;
}

// The current printer is kept by name; when it is no longer listed, as a hidden system printer is
// not, current_ falls back to the last entry, the PDF printer.
void Printers::setSystemPrintersHidden(bool hidden)
{
    const std::string name = currentName();
    hideSystem_ = hidden;
    const std::vector<std::string> all = names();
    current_ = static_cast<int>(all.size()) - 1;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == name)
            current_ = static_cast<int>(i);
}

std::string Printers::currentName() const
{
    const std::vector<std::string> all = names();
    return current_ >= 0 && current_ < static_cast<int>(all.size()) ? all[current_] : std::string();
}

bool Printers::setCurrent(int index)
{
    if (index < 0 || index >= count())
        return false;
    current_ = index;
    return true;
}

// The first match in list order wins, so the PDF printer, being last, is found only when no system
// printer matches.
int Printers::find(const std::string& pattern) const
{
    const std::vector<std::string> all = names();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (printerNameMatches(all[i], pattern))
            return static_cast<int>(i);
    return -1;
}

bool Printers::isPdfPrinter(int index) const
{
    const std::vector<std::string> all = names();
    return index >= 0 && index < static_cast<int>(all.size())
        && index == static_cast<int>(all.size()) - 1;
}

// QPrinters are made on first use and cached by device name, so paper size and orientation set on
// one carry over to its later jobs. The PDF printer is A4 portrait at 600 dpi without margins; a
// system printer starts from its QPrinterInfo. setFullPage(false) puts the painter's origin at the
// printable area's top-left corner.
QPrinter& Printers::printerOf(int index) const
{
    const std::vector<std::string> all = names();
    const std::string name = index >= 0 && index < static_cast<int>(all.size()) ? all[index] : "";
    std::unique_ptr<QPrinter>& slot = printers_[name];
    if (!slot) {
        if (isPdfPrinter(index)) {
            slot = std::make_unique<QPrinter>(QPrinter::HighResolution);
            slot->setOutputFormat(QPrinter::PdfFormat);
            slot->setResolution(kPdfPrinterResolution);
            slot->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        } else {
            slot = std::make_unique<QPrinter>(
                QPrinterInfo::printerInfo(QString::fromStdString(name)), QPrinter::HighResolution);
        }
        slot->setFullPage(false);
    }
    return *slot;
}

// Sizes come from the current printer's page layout in millimetres converted to twips, so the
// margin-free PDF printer reports 11906 × 16838 for both page and printable area.
PrinterMetrics Printers::metrics() const
{
    const QPrinter& p = printerOf(current_);
    const QPageLayout layout = p.pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    PrinterMetrics m;
    m.pageWidth = twipsOfMillimetres(full.width());
    m.pageHeight = twipsOfMillimetres(full.height());
    m.printableWidth = twipsOfMillimetres(paint.width());
    m.printableHeight = twipsOfMillimetres(paint.height());
    const QPageSize::PageSizeId id = layout.pageSize().id();
    m.paperSize = id == QPageSize::A4 ? 9 : id == QPageSize::Letter ? 1 : 0;
    m.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    return m;
}

// Only codes 9 and 1 are recognised; any other code leaves the paper size unchanged.
void Printers::setPaperSize(int code)
{
    QPrinter& p = printerOf(current_);
    if (code == 9)
        p.setPageSize(QPageSize(QPageSize::A4));
    else if (code == 1)
        p.setPageSize(QPageSize(QPageSize::Letter));
}

// Any value other than 2 gives portrait.
void Printers::setOrientation(int orientation)
{
    printerOf(current_).setPageOrientation(
        orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// The document of a printout on the PDF printer.
class Printers::Document
{
public:
    std::shared_ptr<PainterJob> job;
};

// Inside a printout whose PDF document exists, the job is a further part of it; otherwise a new
// PainterJob is begun, and on the PDF printer inside a printout it becomes the document's first
// part. Only a job that does not join an existing document takes a file name, so a printout asks
// once.
std::unique_ptr<PrintJob> Printers::startJob(std::string* error)
{
    const bool pdf = isPdfPrinter(current_);
    if (pdf && printoutOpen_ && document_)
        return std::make_unique<DocumentPartJob>(document_->job, false);
    QPrinter& p = printerOf(current_);
    std::string output;
    if (pdf) {
        // The driver's settings are used up here, before the path is checked, so a refused or
        // failed job consumes them too.
        output = pdfPrinterDriver().takeOutputForJob();
        if (output.empty()) {
            if (error)
                *error = "The PDF printer was given no file name.";
            return nullptr;
        }
        if (const std::optional<std::string> refusal = paths::outputFileRefusal(output)) {
            if (error)
                *error = "The PDF file cannot be written there: " + *refusal;
            return nullptr;
        }
    }
    auto job = std::make_unique<PainterJob>(p, output);
    if (!job->begin(error))
        return nullptr;
    // A paper printer inside a printout still gets a job of its own; no document is made for it.
    if (!pdf || !printoutOpen_)
        return job;
    document_ = std::make_shared<Document>();
    document_->job = std::move(job);
    return std::make_unique<DocumentPartJob>(document_->job, true);
}

// Only the outermost printout owns the state: one made while another is open has owner_ false, and
// its end and destructor change nothing.
Printout::Printout(Printers& printers)
    : printers_(printers)
    , owner_(!printers.printoutOpen_)
{
    if (owner_)
        printers_.printoutOpen_ = true;
}

// The document is dropped unwritten; once no part job holds it, the PainterJob's destructor ends
// the painter and deletes the temporary file.
Printout::~Printout()
{
    if (!owner_)
        return;
    printers_.document_.reset();
    printers_.printoutOpen_ = false;
}

// True when there is nothing to write: not the owner, already ended, or no PDF job started. The
// state is cleared before writing, so after a failed write the printout is closed all the same.
bool Printout::end(std::string* error)
{
    if (!owner_ || !printers_.printoutOpen_)
        return true;
    std::shared_ptr<Printers::Document> document = std::exchange(printers_.document_, nullptr);
    printers_.printoutOpen_ = false;
    return !document || document->job->end(error);
}

// Built on first use, which is when the system's default printer is looked up.
Printers& printers()
{
    static Printers station;
    return station;
}

} // namespace ktv
