// The Help menu's commands and the windows behind them: the about box frmBRAboutVorlo with the
// version read-out, the licence agreement frmKTV_AboutLegal (Legal.txt of the program folder),
// the operator's guide and the maker's web site. Documents open through the desktop's own handler;
// the guide opens in a window of its own where the desktop has no browser for it.
#pragma once

#include "app/help_command_keys.h"
#include "platform/command_registry.h"
#include "platform/compat/paths.h"
#include "platform/hmx/tdx_api.h"

#include <QDialog>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

class QLabel;
class QPlainTextEdit;
class QTextBrowser;
class QTimer;

namespace ktv
{

class MainWindow;

inline constexpr const char* kVorloWebsite = "https://www.vorlo.com";
// The operator's guide, an HTML file the build puts beside the program.
inline constexpr const char* kHelpFileName = "KTV730.html";
inline constexpr const char* kLegalFileName = "Legal.txt";
// The motion library and the instrument driver library, as found in the program folder.
inline constexpr const char* kMotionLibraryFile = "libkinetrax.so";
inline constexpr const char* kInstrumentLibraryFile = "libhmx.so";

// The version a library reports: four numbers, each -1 until read.
struct LibraryVersion {
    std::string path;
    std::int32_t major = -1;
    std::int32_t minor = -1;
    std::int32_t build = -1;
    std::int32_t revision = -1;
};

// The version of the library `fileName` of `folder`, read only when the program has already loaded
// it (it is never loaded for this): its exported version text (TdxGetDllInfo) or else the version
// in its real file name (libname.so.1.2.3). False when it is not loaded or reports no version.
bool DVE_GetFileVersion(const std::string& fileName, LibraryVersion& version,
    const std::filesystem::path& folder = paths::programFolder());

// "<folder>/<name>  v<major ##>.<minor 00>.<revision>".
QString programVersionText(const QString& programFile, int major, int minor, int revision);
// "<path>  v1.2.3.4", or "Unknown" followed by the file name when the version was not read.
QString libraryVersionText(const std::string& fileName, const LibraryVersion* version);
QString firmwareVersionText(const InstrumentHardwareInfo& info);
QString serialNumberText(const InstrumentHardwareInfo& info);
// The non-empty entries, each followed by six blanks.
QString creditsText(std::span<const char* const> entries);
// The credits label's next left edge (pixels): back to the box's right edge once it has left the
// box completely on the left, else one pixel further left.
int nextCreditsLeft(int left, int labelWidth, int boxWidth);

// Hands a web address or a document to the desktop's handler; false when none took it.
bool INET_OpenDocument(const QString& target);

// The licence text: every line of the file preceded by CR LF. `readable` is false when the file
// could not be opened or read; the text is then empty.
struct LegalText {
    QString text;
    bool readable = false;
};
LegalText LGL_ReadLegalFile(const std::filesystem::path& folder = paths::programFolder());

// Where the about box takes its read-outs from.
struct AboutSources {
    QString programFile; // the running program's file
    std::function<bool(const std::string& fileName, LibraryVersion&)> libraryVersion;
    std::function<bool(InstrumentHardwareInfo&)> hardwareInfo;
    QString softwareName;
};
// The running program's sources: its own file, the loaded libraries, the instrument.
AboutSources stationAboutSources();

class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(AboutSources sources, QWidget* parent = nullptr);
    void ScrollCredits();

private:
    void ShowProgramVersion();
    void ShowLibraryVersions();
    void ShowInstrumentInfo();
    void StartCredits();

    AboutSources sources_;
    QLabel* lblTitle_ = nullptr;
    QLabel* lblApplicationInformation_ = nullptr;
    QLabel* lblProberDLLVersion_ = nullptr;
    QLabel* lblHMXDLLInformation_ = nullptr;
    QLabel* lblHardwareFirmwareVersion_ = nullptr;
    QLabel* lblHardwareSerialNumber_ = nullptr;
    QWidget* picScrollingEngineers_ = nullptr;
    QLabel* lblScrollingEngineers_ = nullptr;
    QTimer* timScrollingEngineers_ = nullptr;
};

class LegalDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LegalDialog(
        const std::filesystem::path& folder = paths::programFolder(), QWidget* parent = nullptr);

private:
    QPlainTextEdit* txtLegal_ = nullptr;
};

// The guide in a window of the program (frmKTV_Help), for a desktop without a browser: links
// inside the guide are followed there, links to other places go to the desktop.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    HelpWindow(const std::filesystem::path& file, QWidget* parent = nullptr);
    QTextBrowser* browser() const { return txtHelp_; }

private:
    QTextBrowser* txtHelp_ = nullptr;
};

// Hands a document to the desktop; false when nothing took it.
using DocumentOpener = std::function<bool(const QUrl&)>;
bool openWithDesktop(const QUrl& url);

// Opens the guide of `folder` in the desktop's browser, else in the program's own help window
// over `parent` (one at a time; a second request brings it to the front). A missing guide is
// reported to the operator.
void ShowHelpContents(QWidget* parent = nullptr,
    const std::filesystem::path& folder = paths::programFolder(),
    const DocumentOpener& open = openWithDesktop);
void VisitWebsite();

// Enters the Help commands and the touch-screen panel into the registry.
void installHelpCommands(MainWindow& window, CommandRegistry& registry);

} // namespace ktv
