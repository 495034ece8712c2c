// The station's printers: the system's installed printers (CUPS, through QPrinter) and the PDF
// printer driver, which is installed beside them and writes each print job into a PDF file. One
// of them is the current printer; pages are drawn on it in twips from the top-left corner of its
// printable area through a PrintCanvas.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QPrinter;

namespace ktv
{

// An error raised by printing, with its number and description.
class PrintError : public std::runtime_error
{
public:
    PrintError(int number, const std::string& description)
        : std::runtime_error(description)
        , number_(number)
    {
    }
    int number() const { return number_; }

private:
    int number_;
};

// Error number of a print job that could not be started or written.
inline constexpr int kPrintJobFailed = 482;

// The settings of the PDF printer driver: setValue stages a setting, WriteSettings(true) puts the
// staged ones in force for the next print job on the driver's printer. That job takes them when it
// starts, and the driver is then as it was before they were written: a job's output file and its
// "never ask" belong to that job alone, and the next job asks again.
class PdfPrinterDriver
{
public:
    // The device name the driver's printer is installed under.
    std::string defaultprintername() const { return printerName_; }
    void setDefaultPrinterName(std::string name) { printerName_ = std::move(name); }
    std::string printerName;
    void setValue(const std::string& key, const std::string& value) { staged_[key] = value; }
    void WriteSettings(bool apply)
    {
        if (apply)
            for (const auto& [k, v] : staged_)
                settings_[k] = v;
        staged_.clear();
    }
    // The value in force for the next job (empty when none was written).
    std::string value(const std::string& key) const;
    // Where a job goes when the settings ask for a file name ("ShowSaveAS" not "never"); an empty
    // answer discards the job. Unless set, the file dialog of the program asks.
    using AskFileName = std::function<std::string()>;
    void setAskFileName(AskFileName ask) { ask_ = std::move(ask); }
    // Whether the next job will ask for its file name.
    bool asksForFileName() const { return value("ShowSaveAS") != "never"; }
    // The output file of a job that starts now: from the settings written for it, else asked for.
    // The job takes the settings: they are no longer in force afterwards.
    std::string takeOutputForJob();

    // The settings in force and staged, to be put back after a job that wrote its own.
    struct Settings {
        std::map<std::string, std::string> staged;
        std::map<std::string, std::string> inForce;
    };
    Settings settings() const { return { staged_, settings_ }; }
    void restoreSettings(Settings settings)
    {
        staged_ = std::move(settings.staged);
        settings_ = std::move(settings.inForce);
    }

private:
    std::string printerName_ = "KTV730 PDF Printer";
    std::map<std::string, std::string> staged_;
    std::map<std::string, std::string> settings_;
    AskFileName ask_;
};

PdfPrinterDriver& pdfPrinterDriver();

// Drawing on one print job, in twips; line widths in printer pixels, font sizes in points. A page
// break is made only when something is drawn on the new page, so a job never ends with an empty
// page.
class PrintCanvas
{
public:
    virtual ~PrintCanvas() = default;
    virtual void setFontSize(double points) = 0;
    virtual double fontSize() const = 0;
    virtual void setLineWidth(int pixels) = 0;
    virtual double textWidth(const std::string& text) const = 0;
    virtual double textHeight(const std::string& text) const = 0;
    // The text's top-left corner at (x, y); texts are Windows-1252 bytes.
    virtual void text(double x, double y, const std::string& text) = 0;
    virtual void line(double x1, double y1, double x2, double y2, QColor colour) = 0;
    virtual void rectangle(double x1, double y1, double x2, double y2, QColor colour) = 0;
    virtual void point(double x, double y, QColor colour) = 0;
    // The picture of the file stretched into the rectangle; false when it cannot be loaded.
    virtual bool picture(const std::string& path, double x, double y, double w, double h) = 0;
    virtual void newPage() = 0;
};

class PrintJob : public PrintCanvas
{
public:
    // Ends the job and sends it on; false when it could not be written.
    virtual bool end() = 0;
};

// One printer of the system: its device name and page metrics in twips.
struct PrinterMetrics {
    double pageWidth = 0;
    double pageHeight = 0;
    double printableWidth = 0;
    double printableHeight = 0;
    int paperSize = 9; // 1 Letter, 9 A4, 0 another
    int orientation = 1; // 1 portrait, 2 landscape
};

class Printers
{
public:
    Printers();
    ~Printers();

    // Device names in the system's order; the PDF printer driver's printer is among them.
    std::vector<std::string> names() const;
    int count() const { return static_cast<int>(names().size()); }
    int current() const { return current_; }
    std::string currentName() const;
    // Makes the printer at `index` current; false for an index outside the list.
    bool setCurrent(int index);
    // The index of the first printer whose lower-case name matches the pattern ("*", "?", "#" and
    // bracketed classes), -1 for none.
    int find(const std::string& pattern) const;

    PrinterMetrics metrics() const;
    void setPaperSize(int code);
    void setOrientation(int orientation);

    // Starts a print job on the current printer; nothing when it cannot be started. Inside a
    // printout, a job on the PDF printer is the next part of the printout's one document.
    std::unique_ptr<PrintJob> startJob(std::string* error = nullptr);

    // Tests and the demonstration station: the system's printers are left out, so that only the
    // PDF printer is installed.
    void setSystemPrintersHidden(bool hidden);

private:
    QPrinter& printerOf(int index) const;
    bool isPdfPrinter(int index) const;

    friend class Printout;
    class Document;

    bool hideSystem_ = false;
    int current_ = 0;
    mutable std::map<std::string, std::unique_ptr<QPrinter>> printers_;
    // The printout in progress, and its PDF document once its first job has started.
    bool printoutOpen_ = false;
    std::shared_ptr<Document> document_;
};

// One printout: every print job started while it is open. On a paper printer each job stays a job
// of its own. On the PDF printer the jobs make one PDF file: its name is asked for (or taken from
// the driver's settings) once, when the first job starts; every later job begins on a new page;
// the file is written when the printout ends. A printout opened inside another one adds nothing.
class Printout
{
public:
    explicit Printout(Printers& printers);
    // An unfinished printout is abandoned: its PDF file is not written.
    ~Printout();
    Printout(const Printout&) = delete;
    Printout& operator=(const Printout&) = delete;

    // Ends the printout; false (with `error`) when its PDF file could not be written.
    bool end(std::string* error = nullptr);

private:
    Printers& printers_;
    bool owner_ = false;
};

// The station's printers.
Printers& printers();

// Pattern match of PO_Select_Printer: "*" any run, "?" one character, "#" one digit, "[...]" a
// character class ("[!...]" its complement), compared in lower case.
bool printerNameMatches(const std::string& name, const std::string& pattern);

} // namespace ktv
