// Critical-net lists read from XML: the first CriticalNets element wherever it lies, its entries
// in order with their names unchanged, and the files that give no list.
#include "testlist/critical_nets.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ktv
{
namespace
{

    // The expected list is taken from the first CriticalNets element only, three levels down, so
    // the one after it never counts. Any child with a Name counts, whatever its tag. Comments and
    // children without a Name are skipped. Other attributes are ignored. Names keep their blanks,
    // so " VCC " and "VCC" are two entries.
    TEST(CriticalNets, FirstListDeepInTheDocumentGivesItsNamesUnchanged)
    {
        const CriticalNetRead read = parseCriticalNets(
            "<?xml version=\"1.0\"?>\n<Root><A><B>\n<CriticalNets>\n"
            "  <Net Name=\" VCC \" Other=\"x\"/>\n  <!-- a comment -->\n"
            "  <Anything Name=\"gnd\">text</Anything>\n  <NoName/>\n  <Net Name=\"VCC\"/>\n"
            "</CriticalNets></B></A>\n<CriticalNets><Net Name=\"LATER\"/></CriticalNets></Root>");
        // ASSERT stops the test on a failed read, so the names are only compared when the read
        // gave a list, and the reason is printed.
        ASSERT_TRUE(read.ok) << read.reason;
        EXPECT_EQ(read.names, (CriticalNetList { " VCC ", "gnd", "VCC" }));
    }

    // Every case must fail with no names and a non-empty reason. An empty expected reason only
    // means the parser's wording is not pinned down.
    TEST(CriticalNets, FilesWithoutAListAreRefusedWithTheReason)
    {
        struct Case {
            const char* xml;
            const char* reason;
        } cases[] = {
            { "<Root><Net Name=\"A\"/>", "" }, // not well-formed: the parser's reason
            { "<Root><criticalnets><Net Name=\"A\"/></criticalnets></Root>",
                "the file holds no CriticalNets element" },
            { "<Root><CriticalNets>  <!-- none --> </CriticalNets></Root>",
                "the CriticalNets element holds no entry with a Name" },
            { "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r><CriticalNets>"
              "<Net Name=\"&e;\"/></CriticalNets></r>",
                "" },
        };
        // The external entity case is refused like the malformed one, with the parser's reason and
        // no names.
        for (const Case& c : cases) {
            const CriticalNetRead read = parseCriticalNets(c.xml);
            EXPECT_FALSE(read.ok) << c.xml;
            EXPECT_TRUE(read.names.empty()) << c.xml;
            EXPECT_FALSE(read.reason.empty()) << c.xml;
            // The first character decides: an expected reason of "" skips the exact comparison.
            if (*c.reason) {
                EXPECT_EQ(read.reason, c.reason);
            }
        }
    }

    // The file is written into a temporary folder that TempFolder owns, so no file is left behind.
    TEST(CriticalNets, FileIsReadFromDiskAndAMissingOneSaysWhy)
    {
        test::TempFolder folder;
        const auto path = folder.path() / "cnt.xml";
        // The ofstream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before it is read.
        std::ofstream(path)
            << "<r><CriticalNets><n Name=\"N1\"/><n Name=\"N2\"/></CriticalNets></r>";
        const CriticalNetRead read = readCriticalNetFile(path.string());
        ASSERT_TRUE(read.ok) << read.reason;
        EXPECT_EQ(read.names, (CriticalNetList { "N1", "N2" }));
        // A path that was never written must fail with a reason rather than give an empty list.
        const CriticalNetRead missing = readCriticalNetFile((folder.path() / "no.xml").string());
        EXPECT_FALSE(missing.ok);
        EXPECT_FALSE(missing.reason.empty());
    }

} // namespace
} // namespace ktv
