/*
 * Supplies the Help menu's commands. The About box shows the program's version, the versions of
 * two shared libraries already loaded, the instrument's firmware and serial number, and a
 * scrolling credits line. A licence dialog is filled from a text file in the program folder, the
 * help document is opened by the desktop or in a browser window inside the program, and the web
 * site is opened. Library versions come from DVE_GetFileVersion, which asks the library's own info
 * function and otherwise reads the numbers after ".so." in its real file name, both parsed by
 * parseVersion. The About box reads everything through AboutSources, which stationAboutSources
 * wires to the real lookups; installHelpCommands registers each command under its key.
 */
#include "app/help_commands.h"

#include "app/main_window.h"
#include "app/touch_screen_view.h"
#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/text_codec.h"
#include "signature/hmx.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <array>
#include <cctype>
#include <dlfcn.h>
#include <fstream>
#include <link.h>
#include <system_error>

#ifndef KTV_VERSION_MAJOR
// When the build gives no version, the About box shows the program as "v.00.0", since a zero major
// is left out and the minor is padded to two digits.
#define KTV_VERSION_MAJOR 0
#define KTV_VERSION_MINOR 0
#define KTV_VERSION_PATCH 0
#endif

namespace ktv
{

namespace
{

    // Up to four dotted numbers from the first digit of `text` on; false when there is none.
    bool parseVersion(std::string_view text, LibraryVersion& version)
    {
        // Skips any leading non-digits, so "Version 3.12.1" gives 3, 12, 1, 0. Parsing stops at
        // the first character that is not a dot followed by a digit, so "2.5-beta" gives 2, 5, 0,
        // 0 and "2." gives 2, 0, 0, 0.
        std::size_t at = 0;
        while (at < text.size() && !std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
        if (at == text.size())
            return false;
        std::array<std::int32_t, 4> parts = { 0, 0, 0, 0 };
        for (std::size_t n = 0; n < parts.size(); ++n) {
            std::int64_t value = 0;
            std::size_t digits = 0;
            // The 10-digit cap keeps value within int64 before the INT32_MAX test; a part above
            // 2147483647 fails the whole parse.
            while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))
                && digits < 10) {
                value = value * 10 + (text[at] - '0');
                ++at;
                ++digits;
            }
            if (digits == 0 || value > INT32_MAX)
                return false;
            parts[n] = static_cast<std::int32_t>(value);
            if (at + 1 >= text.size() || text[at] != '.'
                || !std::isdigit(static_cast<unsigned char>(text[at + 1])))
                break;
            ++at;
        }
        // version is written only on success, and its path field is left as it was.
        version.major = parts[0];
        version.minor = parts[1];
        version.build = parts[2];
        version.revision = parts[3];
        return true;
    }

    using DllInfoFn = std::int32_t (*)(char*, std::int32_t);

    // A label that opens the maker's web site when the mouse is released over it.
    class WebsiteLabel : public QLabel
    {
    public:
        using QLabel::QLabel;

    protected:
        void mouseReleaseEvent(QMouseEvent* event) override
        {
            // The base handler runs first; after it, a release of any mouse button over the label
            // opens the site.
            QLabel::mouseReleaseEvent(event);
            INET_OpenDocument(QString::fromLatin1(kVorloWebsite));
        }
    };

    // creditsText skips the empty entries, so the scrolling line joins only the eight non-empty
    // ones.
    constexpr std::array<const char*, 11> kCredits = {
        "KTV730 station software",
        "Motion and prober control",
        "",
        "Signature measurement",
        "Board view and CAD import",
        "",
        "Test lists and reports",
        "Station simulator",
        "",
        "Automation",
        "Quality and field service",
    };

    // Places a label inside a group box at x 8 with height 18; a top of 22 or 44 sets the first or
    // second row below the box's title.
    QLabel* framedLabel(QGroupBox* frame, const char* name, const char* text, int top)
    {
        auto* label = new QLabel(QString::fromLatin1(text), frame);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(8, top, 392, 18);
        return label;
    }

} // namespace

bool DVE_GetFileVersion(
    const std::string& fileName, LibraryVersion& version, const std::filesystem::path& folder)
{
    // Resetting first means a false return leaves version at its defaults.
    version = LibraryVersion {};
    const std::string path = (folder / fileName).string();
    // Only a library that is already loaded answers; RTLD_NOLOAD never loads one.
    void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return false;
    std::string loadedPath = path;
    link_map* map = nullptr;
    // The link map's l_name is the path the loader actually used; it replaces folder/fileName when
    // it is non-empty.
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
        loadedPath = map->l_name;
    bool read = false;
    LibraryVersion found;
    // The buffer is zero-filled and one byte short is offered, so the text stays zero-terminated
    // as long as the function keeps within the size it is given; a zero return counts as no
    // answer.
    if (auto info = reinterpret_cast<DllInfoFn>(::dlsym(handle, "TdxGetDllInfo"))) {
        std::array<char, 256> text {};
        if (info(text.data(), static_cast<std::int32_t>(text.size() - 1)) != 0)
            read = parseVersion(std::string_view(text.data()), found);
    }
    // Fallback: canonical resolves symlinks, so a link libx.so pointing to libx.so.4.2.1 gives 4,
    // 2, 1, 0 from what follows ".so.". A name without ".so." or a failed canonical leaves read
    // false.
    if (!read) {
        std::error_code error;
        const std::filesystem::path real = std::filesystem::canonical(loadedPath, error);
        const std::string name = error ? std::string() : real.filename().string();
        const std::size_t so = name.find(".so.");
        if (so != std::string::npos)
            read = parseVersion(std::string_view(name).substr(so + 4), found);
    }
    ::dlclose(handle);
    if (read) {
        version = found;
        version.path = loadedPath;
    }
    return read;
}

QString programVersionText(const QString& programFile, int major, int minor, int revision)
{
    const QFileInfo file(programFile);
    // Joins folder, base name and version as major.minor.revision with the minor padded to two
    // digits; "/opt/x/station.bin" with 7, 3, 12 gives "/opt/x/station  v7.03.12".
    return file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral("  v")
        + (major == 0 ? QString() : QString::number(major)) + QLatin1Char('.')
        + QStringLiteral("%1").arg(minor, 2, 10, QLatin1Char('0')) + QLatin1Char('.')
        + QString::number(revision);
}

QString libraryVersionText(const std::string& fileName, const LibraryVersion* version)
{
    if (!version)
        return QStringLiteral("Unknown") + QString::fromStdString(fileName);
    return QString::fromStdString(version->path)
        + QStringLiteral("  v%1.%2.%3.%4")
              .arg(version->major)
              .arg(version->minor)
              .arg(version->build)
              .arg(version->revision);
}

QString firmwareVersionText(const InstrumentHardwareInfo& info)
{
    // The minor is padded to two digits, so firmware 2.5 reads "v2.05".
    return QStringLiteral("Firmware Version  v%1.%2")
        .arg(info.FirmwareMajor)
        .arg(info.FirmwareMinor, 2, 10, QLatin1Char('0'));
}

QString serialNumberText(const InstrumentHardwareInfo& info)
{
    return QStringLiteral("Serial Number  %1").arg(info.SerialNumber);
}

QString creditsText(std::span<const char* const> entries)
{
    QString text;
    // Null and empty entries add nothing; each other entry is followed by six spaces, the last one
    // too, which leaves a gap at the tail of the line.
    for (const char* entry : entries) {
        if (entry && *entry)
            text += QString::fromUtf8(entry) + QStringLiteral("      ");
    }
    return text;
}

int nextCreditsLeft(int left, int labelWidth, int boxWidth)
{
    // Moves the label one pixel left per tick and restarts it at the box's right edge once it is
    // more than its own width past the left edge. With width 300 and box 397, left -300 becomes
    // -301, then -301 becomes 397.
    return left < -labelWidth ? boxWidth : left - 1;
}

bool INET_OpenDocument(const QString& target)
{
    return QDesktopServices::openUrl(QUrl::fromUserInput(target));
}

LegalText LGL_ReadLegalFile(const std::filesystem::path& folder)
{
    LegalText result;
    QGuiApplication* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // The wait cursor is used only when a GUI application exists, and no early return lies between
    // setting and restoring it.
    if (gui)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Binary mode leaves line ends to the loop: a trailing CR is stripped and each line is
    // prefixed with CR LF, so "A\r\nB\n" becomes "\r\nA\r\nB".
    std::ifstream file(folder / kLegalFileName, std::ios::binary);
    if (file) {
        std::string text;
        std::string line;
        while (std::getline(file, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            text += "\r\n";
            text += line;
        }
        // End of file sets eof and fail but not bad, so a complete read counts as readable; a
        // missing file or a read error leaves readable false and the text empty.
        if (!file.bad()) {
            result.text = QString::fromStdString(cp1252ToUtf8(text));
            result.readable = true;
        }
    }
    if (gui)
        QGuiApplication::restoreOverrideCursor();
    return result;
}

AboutSources stationAboutSources()
{
    AboutSources sources;
    sources.programFile = QCoreApplication::applicationFilePath();
    sources.libraryVersion = [](const std::string& fileName, LibraryVersion& version) {
        // Called with two arguments, so the folder is the default given by DVE_GetFileVersion's
        // declaration.
        return DVE_GetFileVersion(fileName, version);
    };
    sources.hardwareInfo = [](InstrumentHardwareInfo& info) { return HMX_GetHardwareInfo(info); };
    sources.softwareName = QString::fromStdString(cp1252ToUtf8(gCfgSoftwareName));
    return sources;
}

AboutBox::AboutBox(AboutSources sources, QWidget* parent)
    : QDialog(parent)
    , sources_(std::move(sources))
{
    setObjectName(QStringLiteral("frmBRAboutVorlo"));
    setWindowTitle(QStringLiteral("Vorlo KTV/MQD/NOXT Software"));
    // At 15 twips per pixel, 6420 x 6915 twips is 428 x 461 pixels.
    setFixedSize(428, 461); // 6420 x 6915 twips

    lblTitle_ = new QLabel(QStringLiteral("KTV730 Software"), this);
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    lblTitle_->setFont(QFont(QStringLiteral("Arial"), 18));
    lblTitle_->setGeometry(8, 8, 412, 36);

    auto* application = new QGroupBox(QStringLiteral("Application Information"), this);
    application->setObjectName(QStringLiteral("fraApplicationInformation"));
    application->setGeometry(8, 52, 412, 48);
    lblApplicationInformation_
        = framedLabel(application, "lblApplicationInformation", "application version", 22);

    auto* libraries = new QGroupBox(QStringLiteral("DLL Information"), this);
    libraries->setObjectName(QStringLiteral("fraDLLInformation"));
    libraries->setGeometry(8, 108, 412, 70);
    lblProberDLLVersion_ = framedLabel(libraries, "lblProberDLLVersion", "prober dll version", 22);
    lblHMXDLLInformation_ = framedLabel(libraries, "lblHMXDLLInformation", "hmx dll version", 44);

    auto* hardware = new QGroupBox(QStringLiteral("Hardware Information"), this);
    hardware->setObjectName(QStringLiteral("fraHardwareInformation"));
    hardware->setGeometry(8, 186, 412, 70);
    lblHardwareFirmwareVersion_
        = framedLabel(hardware, "lblHardwareFirmwareVersion", "Firmware Version", 22);
    lblHardwareSerialNumber_
        = framedLabel(hardware, "lblHardwareSerialNumber", "Serial Number", 44);

    auto* team = new QLabel(QStringLiteral("Engineering Team :"), this);
    team->setObjectName(QStringLiteral("lblEngineeringTeam"));
    QFont teamFont = team->font();
    teamFont.setBold(true);
    teamFont.setUnderline(true);
    team->setFont(teamFont);
    team->setGeometry(8, 264, 412, 18);

    picScrollingEngineers_ = new QWidget(this);
    picScrollingEngineers_->setObjectName(QStringLiteral("picScrollingEngineers"));
    picScrollingEngineers_->setGeometry(16, 286, 397, 49); // 5955 x 735 twips
    lblScrollingEngineers_ = new QLabel(picScrollingEngineers_);
    lblScrollingEngineers_->setObjectName(QStringLiteral("lblScrollingEngineers"));
    timScrollingEngineers_ = new QTimer(this);
    timScrollingEngineers_->setObjectName(QStringLiteral("timScrollingEngineers"));
    connect(timScrollingEngineers_, &QTimer::timeout, this, &AboutBox::ScrollCredits);

    auto* website = new WebsiteLabel(
        QString::fromLatin1(kVorloWebsite).remove(QStringLiteral("https://")), this);
    website->setObjectName(QStringLiteral("lblVorloWebsite"));
    QFont webFont(QStringLiteral("Arial"));
    webFont.setPointSizeF(20.25);
    webFont.setUnderline(true);
    website->setFont(webFont);
    website->setCursor(Qt::PointingHandCursor);
    website->setGeometry(8, 344, 412, 40);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setGeometry(160, 420, 108, 28);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Stopping the timer when the dialog finishes keeps ScrollCredits from running between the
    // close and the box's destruction.
    connect(this, &QDialog::finished, timScrollingEngineers_, &QTimer::stop);

    // Runs after every label exists; the title from the configured software name comes last and
    // replaces the fixed text set above.
    ShowProgramVersion();
    ShowLibraryVersions();
    ShowInstrumentInfo();
    StartCredits();
    lblTitle_->setText(sources_.softwareName);
}

void AboutBox::ShowProgramVersion()
{
    lblApplicationInformation_->setText(programVersionText(
        sources_.programFile, KTV_VERSION_MAJOR, KTV_VERSION_MINOR, KTV_VERSION_PATCH));
}

void AboutBox::ShowLibraryVersions()
{
    auto show = [this](QLabel* label, const std::string& fileName) {
        LibraryVersion version;
        // A missing or failing lookup passes null, so the label gets the Unknown text.
        const bool read = sources_.libraryVersion && sources_.libraryVersion(fileName, version);
        label->setText(libraryVersionText(fileName, read ? &version : nullptr));
    };
    show(lblProberDLLVersion_, kMotionLibraryFile);
    show(lblHMXDLLInformation_, kInstrumentLibraryFile);
}

void AboutBox::ShowInstrumentInfo()
{
    InstrumentHardwareInfo info {};
    // When the lookup is absent or fails, both labels keep their placeholder texts.
    if (!sources_.hardwareInfo || !sources_.hardwareInfo(info))
        return;
    lblHardwareFirmwareVersion_->setText(firmwareVersionText(info));
    lblHardwareSerialNumber_->setText(serialNumberText(info));
}

void AboutBox::StartCredits()
{
    const QString text = creditsText(kCredits);
    // The label is exactly as wide as its text and starts just past the right edge of the box, so
    // it scrolls in from the right; one pixel every 10 ms is about 100 pixels a second.
    const int width = QFontMetrics(lblScrollingEngineers_->font()).horizontalAdvance(text);
    lblScrollingEngineers_->setText(text);
    lblScrollingEngineers_->setGeometry(picScrollingEngineers_->width(), 0, width, 17);
    timScrollingEngineers_->start(10);
}

void AboutBox::ScrollCredits()
{
    lblScrollingEngineers_->move(
        nextCreditsLeft(lblScrollingEngineers_->x(), lblScrollingEngineers_->width(),
            picScrollingEngineers_->width()),
        0);
}

LegalDialog::LegalDialog(const std::filesystem::path& folder, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKTV_AboutLegal"));
    setWindowTitle(QStringLiteral("License Agreement"));
    setFixedSize(527, 454); // 7905 x 6810 twips
    txtLegal_ = new QPlainTextEdit(this);
    txtLegal_->setObjectName(QStringLiteral("txtLegal"));
    txtLegal_->setReadOnly(true);
    txtLegal_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLegal_->setGeometry(4, 4, 517, 409);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setGeometry(436, 424, 84, 23);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // The dialog is filled even from an unreadable file and then shows empty text; the message box
    // appears during construction, before exec shows the dialog.
    const LegalText legal = LGL_ReadLegalFile(folder);
    txtLegal_->setPlainText(legal.text);
    if (!legal.readable) {
        showMessage("The licence agreement could not be read from "
                + (folder / kLegalFileName).string() + ".",
            MsgButtons::OK, MsgIcon::Exclamation);
    }
}

HelpWindow::HelpWindow(const std::filesystem::path& file, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmKTV_Help"));
    setWindowTitle(QStringLiteral("KTV730 Help"));
    // The window deletes itself when closed, so ShowHelpContents finds only one that is still open
    // and creates a new one after it has been closed.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    txtHelp_ = new QTextBrowser(this);
    txtHelp_->setObjectName(QStringLiteral("txtHelp"));
    txtHelp_->setOpenExternalLinks(true);
    layout->addWidget(txtHelp_);
    txtHelp_->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    resize(900, 700);
}

bool openWithDesktop(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void ShowHelpContents(
    QWidget* parent, const std::filesystem::path& folder, const DocumentOpener& open)
{
    const std::filesystem::path file = folder / kHelpFileName;
    std::error_code error;
    // Checking for the file first means neither the desktop nor the help window is tried with a
    // missing file.
    if (!std::filesystem::is_regular_file(file, error)) {
        showMessage("The help file " + file.string() + " could not be opened.", MsgButtons::OK,
            MsgIcon::Exclamation);
        return;
    }
    // The help window is used only when the given opener fails; one already open under parent with
    // the same object name is reused and brought to the front.
    if (open(QUrl::fromLocalFile(QString::fromStdString(file.string()))))
        return;
    HelpWindow* window
        = parent ? parent->findChild<HelpWindow*>(QStringLiteral("frmKTV_Help")) : nullptr;
    if (!window)
        window = new HelpWindow(file, parent);
    window->show();
    window->raise();
    window->activateWindow();
}

void VisitWebsite()
{
    INET_OpenDocument(QString::fromLatin1(kVorloWebsite));
}

void installHelpCommands(MainWindow& window, CommandRegistry& registry)
{
    // The About box and the licence dialog are modal and live on the stack of their command until
    // the operator closes them.
    registry.add(keys::ShowAboutBox, [&window] {
        AboutBox box(stationAboutSources(), &window);
        box.exec();
    });
    registry.add(keys::frmKTV_AboutLegal, [&window] {
        LegalDialog dialog(paths::programFolder(), &window);
        dialog.exec();
    });
    registry.add(keys::ShowHelpContents, [&window] { ShowHelpContents(&window); });
    registry.add(keys::VisitWebsite, [] { VisitWebsite(); });
    registry.add(keys::MDI_TouchScreen_View,
        [&window, &registry] { MDI_TouchScreen_View(window, registry); });
}

} // namespace ktv
