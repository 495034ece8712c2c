// The operator's guide behind Help > KTV730 Help: installed beside the program, handed to the
// desktop's browser, shown in the program's own window where no browser takes it, reported when
// missing; and every link inside it leads to a place that exists.
#include "app/help_commands.h"
#include "app/main_window.h"
#include "platform/compat/operator_messages.h"
#include "qt_test_environment.h"
#include "temp_folder.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace ktv
{

// Catches the file addresses the program hands to the desktop.
class FileUrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Registering this object for the "file" scheme makes QDesktopServices::openUrl call its slot
    // open instead of the desktop, so a test sees what the program hands over. The destructor
    // removes the registration so that later tests reach the desktop again.
    FileUrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FileUrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // Each caught address, in the order received; the first test expects exactly one.
    std::vector<QUrl> urls;

public slots:
    // This has to stay a slot named open, because setUrlHandler names it by string and Qt finds it
    // through the meta-object system.
    void open(const QUrl& url) { urls.push_back(url); }
};

namespace
{

    namespace fs = std::filesystem;

    // Every test and guideUrl use this one path, built from the program folder and the help file
    // name.
    const fs::path kGuide = paths::programFolder() / kHelpFileName;

    QUrl guideUrl()
    {
        // The file form of the guide's path, compared with the addresses that were caught or
        // offered.
        return QUrl::fromLocalFile(QString::fromStdString(kGuide.string()));
    }

    // A main window with only the help commands installed, plus recorded operator messages. The
    // registry is declared before the window because members are built in declaration order and
    // the window takes the registry.
    struct Station {
        CommandRegistry registry;
        MainWindow window { registry };
        ScopedRecordingMessages messages;
        Station()
        {
            installHelpCommands(window, registry);
            // help() asserts that the menu item is enabled, so the states are refreshed after the
            // commands are installed.
            window.refreshEnabledStates();
        }
        void help()
        {
            auto* item = window.findChild<QAction*>(QStringLiteral("mnuMDI_HelpContents"));
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(item->isEnabled());
            // The menu shows its keyboard letter underlined.
            EXPECT_EQ(item->text().remove(QLatin1Char('&')), QStringLiteral("KTV730 Help"));
            item->trigger();
        }
        HelpWindow* helpWindow() const
        {
            return window.findChild<HelpWindow*>(QStringLiteral("frmKTV_Help"));
        }
    };

    // The links and anchors of a document as the program's help window reads it.
    struct DocumentLinks {
        std::set<QString> anchors;
        std::vector<QString> links;
    };
    // Walks every fragment of every block. Anchor names go into a set, so duplicates collapse.
    // Each anchor fragment with a non-empty href adds one link, so a link split across two
    // differently formatted fragments counts twice.
    DocumentLinks linksOf(const QTextDocument& document)
    {
        DocumentLinks out;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                for (const QString& name : format.anchorNames())
                    out.anchors.insert(name);
                if (format.isAnchor() && !format.anchorHref().isEmpty())
                    out.links.push_back(format.anchorHref());
            }
        }
        return out;
    }

    TEST(HelpGuide, TheMenuHandsTheInstalledGuideToTheDesktop)
    {
        // Without the installed guide none of the checks below mean anything.
        ASSERT_TRUE(fs::is_regular_file(kGuide)) << kGuide << " is installed beside the program";
        Station station;
        // The catcher is created before help() so that the program's openUrl reaches it. It is
        // destroyed before the station, at the end of the scope.
        FileUrlCatcher catcher;
        station.help();
        ASSERT_EQ(catcher.urls.size(), 1u);
        EXPECT_EQ(catcher.urls[0], guideUrl());
        EXPECT_TRUE(station.messages.shown().empty());
        EXPECT_EQ(station.helpWindow(), nullptr) << "the browser took it";
    }

    TEST(HelpGuide, WithoutABrowserTheGuideOpensInTheProgramsOwnWindow)
    {
        Station station;
        std::vector<QUrl> offered;
        // Stands in for a desktop that refuses every address: it records the address and returns
        // false, so ShowHelpContents falls back to its own window.
        const auto noBrowser = [&offered](const QUrl& url) {
            offered.push_back(url);
            return false;
        };
        ShowHelpContents(&station.window, paths::programFolder(), noBrowser);
        EXPECT_EQ(offered, std::vector<QUrl> { guideUrl() }) << "the desktop is asked first";
        HelpWindow* window = station.helpWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("KTV730 Help"));
        EXPECT_EQ(window->browser()->source(), guideUrl());
        EXPECT_EQ(window->browser()->documentTitle(), QStringLiteral("KTV730 Operator's Guide"));

        // A second request brings the same window forward.
        ShowHelpContents(&station.window, paths::programFolder(), noBrowser);
        // findChildren counts every HelpWindow descendant, so a count of one shows that the second
        // request reused the window.
        EXPECT_EQ(station.window.findChildren<HelpWindow*>().size(), 1);
        EXPECT_TRUE(station.messages.shown().empty());
    }

    TEST(HelpGuide, AMissingGuideIsReportedAndNothingOpens)
    {
        test::TempFolder folder;
        Station station;
        bool offered = false;
        // The empty temp folder has no guide. This opener would accept the guide, but it must
        // never be asked.
        ShowHelpContents(&station.window, folder.path(), [&offered](const QUrl&) {
            offered = true;
            return true;
        });
        EXPECT_FALSE(offered);
        EXPECT_EQ(station.messages.texts(),
            std::vector<std::string> { "The help file " + (folder.path() / kHelpFileName).string()
                + " could not be opened." });
        EXPECT_EQ(station.helpWindow(), nullptr);
    }

    // Every link of the guide, as a browser reads it (well-formed markup, every href) and as the
    // program's window reads it, leads to an anchor of the guide or to a file beside it.
    TEST(HelpGuide, EveryLinkInsideTheGuideResolves)
    {
        QFile file(QString::fromStdString(kGuide.string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        std::set<QString> ids;
        std::vector<QString> hrefs;
        // Only start elements are read. An id or name on a meta element is skipped, because there
        // it is no anchor. Ids and names share one set, so an element that carries the same value
        // as both its id and its name fails as a duplicate.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            for (const char* name : { "id", "name" }) {
                const QString id = attributes.value(QLatin1String(name)).toString();
                if (!id.isEmpty() && xml.name() != QLatin1String("meta")) {
                    EXPECT_TRUE(ids.insert(id).second)
                        << "anchor named twice: " << id.toStdString();
                }
            }
            for (const char* name : { "href", "src" }) {
                if (attributes.hasAttribute(QLatin1String(name)))
                    hrefs.push_back(attributes.value(QLatin1String(name)).toString());
            }
        }
        // A parse error ends the loop through atEnd, and hasError then reports it with its line.
        ASSERT_FALSE(xml.hasError())
            << xml.errorString().toStdString() << " at line " << xml.lineNumber();
        ASSERT_GE(hrefs.size(), 12u) << "a contents list with a link to every section";

        // Rejects any scheme, such as http: or file:, and any absolute path. A relative path must
        // exist beside the guide. The fragment is checked only when the path is empty: "#intro"
        // passes only if intro was an id or name, while "other.html#x" passes whenever other.html
        // exists.
        const auto resolves = [&ids](const QString& href) {
            const QUrl url(href);
            if (!url.scheme().isEmpty() || url.path().startsWith(QLatin1Char('/')))
                return false; // the guide stays inside the program folder
            if (!url.path().isEmpty()
                && !fs::exists(kGuide.parent_path() / url.path().toStdString()))
                return false;
            return !url.hasFragment() || !url.path().isEmpty() || ids.contains(url.fragment());
        };
        for (const QString& href : hrefs)
            EXPECT_TRUE(resolves(href)) << href.toStdString();

        Station station;
        // The second pass reads the guide as the program's own window renders it, with a desktop
        // that refuses everything.
        ShowHelpContents(
            &station.window, paths::programFolder(), [](const QUrl&) { return false; });
        ASSERT_NE(station.helpWindow(), nullptr);
        const DocumentLinks shown = linksOf(*station.helpWindow()->browser()->document());
        EXPECT_EQ(shown.links.size(), hrefs.size()) << "the window shows every link";
        for (const QString& link : shown.links) {
            const QUrl url(link);
            EXPECT_TRUE(resolves(link)) << link.toStdString();
            // A link within the page must also find its anchor among the anchors the window
            // rendered, not only among those in the markup.
            if (url.path().isEmpty()) {
                EXPECT_TRUE(shown.anchors.contains(url.fragment()))
                    << "the window finds " << link.toStdString();
            }
        }
    }

} // namespace
} // namespace ktv

#include "help_guide_test.moc"
