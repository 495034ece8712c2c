/*
 * Checks the small portable helpers the station is built on: half-to-even rounding into 16- and
 * 32-bit integers, reading a leading number out of text, huge-page advice and the cache of large
 * freed blocks, number formatting, fixed-width text fields, line splitting and field splitting,
 * Windows-1252 text, folders and safe names, atomic file writes, whole-file reads and
 * runtime-loaded libraries. Most tests are tables of cases, and several compare against a
 * one-character-at-a-time or standard-library reading of seeded random text. Some tests share
 * process-wide state: the field splitters read and write the globals gTokenLine, gTokens and
 * gTokenCount, the block-cache test saves the keep setting and restores it, and the paths test
 * changes XDG_CONFIG_HOME for the rest of the process.
 */
#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/memory_advice.h"
#include "platform/compat/numbers.h"
#include "platform/compat/paths.h"
#include "platform/compat/runtime_library.h"
#include "platform/compat/safe_write.h"
#include "platform/compat/splitters.h"
#include "platform/compat/text_codec.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>

using namespace ktv;

// Halves go to the even neighbour: 44.5 gives 44 and 45.5 gives 46, and -2.5 gives -2. Only the
// rounded value has to fit, so 32766.5 gives 32766 and is accepted.
TEST(Rounding, HalfToEvenAndOverflow)
{
    struct Case {
        double in;
        int expected;
    };
    // Every expected value fits in 16 bits, so each case is checked against both widths.
    for (const Case c :
        { Case { 44.5, 44 }, { 45.5, 46 }, { -2.5, -2 }, { -3.5, -4 }, { 2.4999, 2 }, { 0.5, 0 },
            { 1.5, 2 }, { -0.5, 0 }, { 32766.5, 32766 }, { -32768.5, -32768 } }) {
        EXPECT_EQ(toInt16(c.in), c.expected) << c.in;
        EXPECT_EQ(toInt32(c.in), c.expected) << c.in;
    }
    // 32767.5 rounds to the even 32768, one past the 16-bit maximum, so it throws. NaN has no
    // integer value and throws too.
    for (double bad : { 32767.5, 40000.0, -32769.0, std::nan("") })
        EXPECT_THROW(toInt16(bad), OverflowError) << bad;
    // The same 32767.5 fits once the target is 32 bits wide.
    EXPECT_EQ(toInt32(32767.5), 32768);
    EXPECT_EQ(toInt32(2147483646.5), 2147483646);
    // 2147483647.5 rounds to the even 2147483648, one past the 32-bit maximum.
    EXPECT_THROW(toInt32(2147483647.5), OverflowError);
    EXPECT_THROW(toInt32(-2147483649.0), OverflowError);
}

// Blanks and tabs are skipped anywhere, so "1 2" gives 12 and "2.5\t1)" gives 2.51. D works as the
// exponent letter ("1D3" gives 1000), and an exponent without digits is dropped ("3E+" gives 3). A
// second point or sign ends the number ("1.2.3" gives 1.2, "7-2" gives 7), and text with no
// leading number reads as 0.
TEST(Val, LeadingNumberRules)
{
    struct Case {
        const char* in;
        double expected;
    };
    for (const Case c : { Case { "1D3", 1000 }, { " -1.5E2x", -150 }, { "", 0 }, { "12A", 12 },
             { "  \t7", 7 }, { "1 2", 12 }, { "abc", 0 }, { ".5", 0.5 }, { "1.2.3", 1.2 },
             { "+4", 4 }, { "2e-1", 0.2 }, { "3E", 3 }, { "3E+", 3 }, { "-", 0 }, { "1d+2", 100 },
             { "-0.025", -0.025 }, { "E5", 0 }, { "--1", 0 }, { "-.5", -0.5 }, { "7-2", 7 },
             { "1..2", 1 }, { ".", 0 }, { "-12.75", -12.75 }, { "007", 7 }, { "-42", -42 },
             { "123456789012345", 123456789012345.0 },
             { "12345678901234567890", 12345678901234567890.0 }, { "12)", 12 }, { "-3.5\")", -3.5 },
             { "7((0", 7 }, { "1-2)", 1 }, { "-)", 0 }, { "1 2)", 12 }, { "4d2)", 400 },
             { "1.5e1)", 15 }, { "12+3", 12 }, { "2.5\t1)", 2.51 } }) {
        EXPECT_DOUBLE_EQ(Val(c.in), c.expected) << '"' << c.in << '"';
    }
    // EXPECT_DOUBLE_EQ cannot tell -0 from 0, so the sign bit is checked on its own.
    EXPECT_TRUE(std::signbit(Val("-0")));
}

TEST(Val, DecimalsReadAsTheCorrectlyRoundedDouble)
{
    // Short decimals of every length and point place, and some of more digits than a double
    // holds exactly: the same double as the standard conversion gives, to the last bit.
    std::uint64_t seed = 12345;
    for (int i = 0; i < 50000; ++i) {
        // Each step of this 64-bit linear congruential recurrence gives one case. Separate bit
        // ranges of the new seed choose the length, the place of the point, whether there is a
        // point and whether there is a sign.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // Lengths run from 1 to 18 digits. When the decimal text of seed >> 4 is shorter than
        // that, substr simply takes all of it.
        const int digits = 1 + static_cast<int>((seed >> 33) % 18);
        std::string text = std::to_string(seed >> 4).substr(0, static_cast<std::size_t>(digits));
        // The place runs from 0 to the text's size, so the point can come first (".5") or last
        // ("12.").
        const auto point = static_cast<std::size_t>((seed >> 40) % (text.size() + 1));
        // Three cases in four get a point.
        if ((seed >> 50) % 4 != 0)
            text.insert(point, ".");
        if ((seed >> 53) % 2 != 0)
            text.insert(0, "-");
        double expected = 0;
        // from_chars in its default general format reads the same text and gives the reference
        // double.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        // ASSERT stops the 50000 rounds at the first mismatch and prints the text that caused it.
        ASSERT_EQ(Val(text), expected) << text;
    }
}

// A value below the smallest double reads as 0 however it is spelled. For example, "1" + 400 zeros
// + "e-800" is 1e400 times 1e-800, which is 1e-400, and an exponent of twenty digits still gives 0
// instead of throwing.
TEST(Val, TooSmallReadsAsZeroInEveryFormTooLargeOverflows)
{
    const std::string zeros(400, '0');
    for (const std::string& tiny : { "0." + zeros + "1", "-0." + zeros + "1", "." + zeros + "5E3",
             std::string("1e-400"), std::string("-2.5D-999"), "0." + zeros + "1e+50",
             "1" + zeros + "e-800", std::string("12e-99999999999999999999") }) {
        // Only the size and the first 12 characters are printed, because the texts run past 400
        // characters.
        EXPECT_EQ(Val(tiny), 0.0) << tiny.size() << " characters: " << tiny.substr(0, 12);
    }
    // "0." + 400 zeros + "1e800" is 1e-401 times 1e800, which is 1e399, too large for a double,
    // just like 1 followed by 400 zeros.
    for (const std::string& huge : { "1" + zeros, "-1" + zeros + ".5", std::string("1e400"),
             "0." + zeros + "1e800", std::string("9D99999999999999999999") }) {
        EXPECT_THROW(Val(huge), OverflowError) << huge.size() << " characters";
    }
}

TEST(MemoryAdvice, ContentsStayAndOddBlocksAreLeftAlone)
{
    // This is 3 << 20 four-byte elements, 12 MiB, filled with their own indices.
    std::vector<std::uint32_t> block(3 << 20);
    std::iota(block.begin(), block.end(), 0u);
    adviseHugePages(block.data(), block.size() * sizeof(block[0]));
    // A pointer off by one element and a null pointer with a 1 GiB length must pass without a
    // crash or a changed byte.
    adviseHugePages(block.data() + 1, 100);
    adviseHugePages(nullptr, std::size_t { 1 } << 30);
    // The odd step of 4099 samples indices spread over the whole block.
    for (std::size_t i = 0; i < block.size(); i += 4099)
        ASSERT_EQ(block[i], i);
    block.assign(block.size(), 7u); // the advised block is still written and read as before
    EXPECT_EQ(std::accumulate(block.begin(), block.end(), std::uint64_t { 0 }), 7u * block.size());
}

// A large table given back is kept for the next one of about its size, and the blocks kept stay
// within their bound. (Builds under AddressSanitizer keep none unless asked to.)
TEST(MemoryAdvice, LargeBlocksGivenBackAreReusedWithinABound)
{
    // The process-wide keep setting is saved so it can be restored at the end. Releasing the kept
    // blocks makes every count below start from zero.
    const bool kept = hugeBlocksKept();
    keepHugeBlocks(true);
    releaseKeptHugeBlocks();
    using Table = std::vector<std::uint64_t, HugePageAllocator<std::uint64_t>>;
    // This is exactly three huge pages' worth of elements.
    constexpr std::size_t kElements = (3 * kHugePageBytes) / sizeof(std::uint64_t);
    const void* first = nullptr;
    {
        Table t(kElements, 5);
        first = t.data();
    }
    // The freed block is kept whole and counts three pages.
    EXPECT_EQ(keptHugeBlockBytes(), 3 * kHugePageBytes);
    {
        // A little smaller, on as many whole pages: the same block, its old contents replaced.
        Table t(kElements - 100, 9);
        // kElements - 100 still rounds up to three whole pages, so the kept block is handed out
        // again and leaves the count.
        EXPECT_EQ(t.data(), first);
        EXPECT_EQ(keptHugeBlockBytes(), 0u);
        // The fill constructor writes 9 over every old 5.
        EXPECT_EQ(std::count(t.begin(), t.end(), 9u), static_cast<long>(t.size()));
    }
    {
        // Much smaller, or larger: blocks of their own.
        Table small(kHugePageBytes / sizeof(std::uint64_t), 1);
        // The large table takes six pages and the small one takes one. When both are freed, the
        // three-page block from before is also kept, giving 3 + 6 + 1.
        Table large(2 * kElements, 2);
        EXPECT_NE(small.data(), first);
        EXPECT_NE(large.data(), first);
    }
    EXPECT_EQ(keptHugeBlockBytes(), (3 + 6 + 1) * kHugePageBytes);
    {
        // Larger than anything kept: a block of the bound itself is given back to the system.
        Table huge(kKeptHugeBlockBytes / sizeof(std::uint64_t) + 1, 3);
        EXPECT_EQ(huge.back(), 3u);
    }
    EXPECT_EQ(keptHugeBlockBytes(), (3 + 6 + 1) * kHugePageBytes);
    {
        // Many tables given back: the oldest go first when every place is taken.
        std::vector<Table> tables(kKeptHugeBlocks + 4);
        for (Table& t : tables)
            t.resize(kHugePageBytes / sizeof(std::uint64_t));
    }
    EXPECT_EQ(keptHugeBlockBytes(), kKeptHugeBlocks * kHugePageBytes);
    {
        // A kept block one eighth larger than asked for is lent and comes back at its own size.
        releaseKeptHugeBlocks();
        {
            // A nine-page block is kept. Eight pages plus one eighth of eight is nine, so the next
            // eight-page request is lent this block.
            Table t((9 * kHugePageBytes) / sizeof(std::uint64_t));
        }
        Table t((8 * kHugePageBytes) / sizeof(std::uint64_t));
        EXPECT_EQ(keptHugeBlockBytes(), 0u);
        // Assigning an empty table frees the block, and it is counted at its real nine pages, not
        // the eight that were asked for.
        t = Table();
        EXPECT_EQ(keptHugeBlockBytes(), 9 * kHugePageBytes);
    }
    {
        // Room never written takes no memory: only the pages written count against the bound.
        releaseKeptHugeBlocks();
        {
            Table t;
            // Eight pages are reserved but only one element is written. The kept count is more
            // than zero but at most one page.
            t.reserve((8 * kHugePageBytes) / sizeof(std::uint64_t));
            t.push_back(1);
        }
        EXPECT_GT(keptHugeBlockBytes(), 0u);
        EXPECT_LE(keptHugeBlockBytes(), kHugePageBytes);
        Table again;
        again.reserve((8 * kHugePageBytes) / sizeof(std::uint64_t));
        // Reserving the same size takes that kept block back, which empties the count.
        EXPECT_EQ(keptHugeBlockBytes(), 0u); // the same block
    }
    releaseKeptHugeBlocks();
    EXPECT_EQ(keptHugeBlockBytes(), 0u);
    // The setting saved at the start is restored for later tests.
    keepHugeBlocks(kept);
}

TEST(NumberFormats, PrintedAndPatterned)
{
    // Numbers print with a blank where a minus would go and always end in one blank.
    EXPECT_EQ(formatPrintNumber(350), " 350 ");
    EXPECT_EQ(formatPrintNumber(-12), "-12 ");
    // formatShortest drops the zero before the point.
    EXPECT_EQ(formatShortest(0.5), ".5");
    EXPECT_EQ(formatShortest(-0.25), "-.25");
    EXPECT_EQ(formatShortest(12.5), "12.5");
    EXPECT_EQ(formatShortest(0), "0");
    // Halves round away from zero here (2.5 gives 3, -2.5 gives -3). A negative value that rounds
    // to zero prints without a minus.
    EXPECT_EQ(formatFixed(2.5, 0), "3");
    EXPECT_EQ(formatFixed(-2.5, 0), "-3");
    EXPECT_EQ(formatFixed(1.23455, 4), "1.2346");
    EXPECT_EQ(formatFixed(-0.00001, 2), "0.00");
    // The width is a minimum, so longer numbers are not cut.
    EXPECT_EQ(formatZeroPadded(7, 4), "0007");
    EXPECT_EQ(formatZeroPadded(12345, 4), "12345");
}

TEST(FixedTextField, PadsCutsAndCompares)
{
    // FixedText<N> pads short text with blanks up to N characters and cuts longer text to N.
    FixedText<5> a("AB");
    EXPECT_EQ(a.view(), "AB   ");
    EXPECT_EQ(a.trimmedRight(), "AB");
    FixedText<5> b("ABCDEFG");
    EXPECT_EQ(b.view(), "ABCDE");
    // The padded "AB   " sorts before "ABCDE" because a blank comes before 'C'.
    EXPECT_TRUE(a < b);
    // The argument is padded before comparing, and the comparison is case-sensitive.
    EXPECT_TRUE(a.equalsPadded("AB "));
    EXPECT_FALSE(a.equalsPadded("ab"));
    EXPECT_TRUE(FixedText<3>().isBlank());
    EXPECT_EQ(FixedText<6>("  x ").trimmed(), "x");
}

TEST(FixedTextField, TrimmedRightKeepsEveryTextOfEveryLength)
{
    // Texts ending at every place of a wide field, blanks inside them kept.
    for (std::size_t length = 0; length <= 50; ++length) {
        SCOPED_TRACE(length);
        std::string text(length, 'a');
        // Every third character from index 1 becomes a blank. Because of the i + 1 < length bound
        // the last character stays 'a', so only the padding should be trimmed.
        for (std::size_t i = 1; i + 1 < length; i += 3)
            text[i] = ' ';
        EXPECT_EQ(FixedText<50>(text).trimmedRight(), text);
    }
    EXPECT_TRUE(FixedText<50>("").trimmedRight().empty());
    EXPECT_EQ(FixedText<7>("x").trimmedRight(), "x");
    // A text that fills the field exactly has no padding to remove.
    EXPECT_EQ(FixedText<8>("12345678").trimmedRight(), "12345678");
}

TEST(LineReaderTest, EndsAtCrLfAndCrLf)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // CR, LF and CR LF each end a line. In "a\n\r\nb", the LF and then the CR LF make one empty
    // line between a and b. A last line with no ending is still returned, and "\n" gives one empty
    // line.
    const std::vector<Case> cases = {
        { "a\r\nb\r\n", { "a", "b" } },
        { "a\nb", { "a", "b" } },
        { "a\rb\r", { "a", "b" } },
        { "a\r\rb", { "a", "", "b" } },
        { "a\n\r\nb", { "a", "", "b" } },
        { "ab\rcd\nef", { "ab", "cd", "ef" } },
        { "\n", { "" } },
        { "", {} },
    };
    for (const auto& c : cases) {
        LineReader reader(c.text);
        std::vector<std::string> got;
        while (auto line = reader.next())
            got.emplace_back(*line);
        EXPECT_EQ(got, c.lines);
    }

    // Long lines, their ends at every place of a block of sixteen characters: the same lines as
    // a reading a character at a time.
    std::uint64_t seed = 7;
    // Lengths go from 0 to 119 characters, in which CR and LF each come about once in 23.
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int length = round % 120;
        for (int k = 0; k < length; ++k) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            const auto r = (seed >> 33) % 23;
            text.push_back(r == 0 ? '\r' : r == 1 ? '\n' : r == 2 ? ' ' : 'x');
        }
        std::vector<std::string> expected;
        // The reference reading goes forward one character at a time to the next CR or LF.
        for (std::size_t i = 0; i < text.size();) {
            std::size_t end = i;
            while (end < text.size() && text[end] != '\r' && text[end] != '\n')
                ++end;
            expected.push_back(text.substr(i, end - i));
            // It skips two characters only when a CR is followed by an LF. A text that ends in an
            // ending starts no further line, because the loop stops at the text's size.
            i = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        }
        LineReader reader(text);
        std::vector<std::string> got;
        while (auto line = reader.next())
            got.emplace_back(*line);
        ASSERT_EQ(got, expected) << round;
    }
}

TEST(TextCodec, Windows1252RoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // All 256 bytes must come back unchanged after a round trip through UTF-8.
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
    EXPECT_EQ(cp1252ToUtf8("\x80"), "\u20AC");
    EXPECT_EQ(cp1252ToUtf8("\xB5"), "\u00B5");
    // U+00C4 and U+2122 map back to the bytes C4 and 99.
    EXPECT_EQ(utf8ToCp1252("\u00C4\u2122"), "\xC4\x99");
    // A character with no Windows-1252 byte becomes "?".
    EXPECT_EQ(utf8ToCp1252("\u4E2D"), "?");
    EXPECT_EQ(utf8ToCp1252("a\xE2\x82"), "a?"); // cut sequence
}

TEST(Splitters, FieldsAndCounts)
{
    struct Case {
        char sep;
        std::string line;
        std::vector<std::string> fields;
    };
    // Runs of blanks or colons count as one separator, and a tab is not a blank separator. Commas
    // keep empty fields but drop one trailing empty field, so "A,B," has two fields and "A,B,,"
    // has three.
    const std::vector<Case> cases = {
        { ' ', "", {} },
        { ',', "", {} },
        { ':', "", {} },
        { ' ', "  A   B  ", { "A", "B" } },
        { ' ', "A\tB C", { "A\tB", "C" } },
        { ':', "A::B", { "A", "B" } },
        { ',', "A,,B", { "A", "", "B" } },
        { ',', ",A", { "", "A" } },
        { ',', "A,B,", { "A", "B" } },
        { ',', "A,B,,", { "A", "B", "" } },
        { ',', " A , B", { " A ", " B" } },
    };
    for (const auto& c : cases) {
        // The legacy splitters take their input from the global gTokenLine and write fields into
        // gTokens from index 1.
        gTokenLine = c.line;
        if (c.sep == ' ')
            GLB_SplitLineAtBlanks();
        else if (c.sep == ',')
            GLB_SplitLineAtCommas();
        else
            GLB_SplitLineAtColons();
        // gTokenCount counts the unused slot 0, so it is one more than the number of fields.
        ASSERT_EQ(gTokenCount, static_cast<int>(c.fields.size()) + 1) << c.line;
        for (std::size_t k = 0; k < c.fields.size(); ++k)
            EXPECT_EQ(gTokens[k + 1], c.fields[k]) << c.line;
        // Slots after the last field must be cleared of any earlier line's fields.
        for (std::size_t k = c.fields.size() + 1; k < gTokens.size(); ++k)
            EXPECT_TRUE(gTokens[k].empty());

        // The views split the same fields.
        FieldViews views;
        // Empty fields are kept only for commas, matching the legacy splitters.
        views.split(c.line, c.sep, c.sep == ',');
        ASSERT_EQ(views.fieldCount(), static_cast<int>(c.fields.size())) << c.line;
        for (std::size_t k = 0; k < c.fields.size(); ++k)
            EXPECT_EQ(views.field(static_cast<int>(k) + 1), c.fields[k]) << c.line;
        // Index 0 and indices past the count give an empty field instead of failing.
        EXPECT_TRUE(views.field(views.fieldCount() + 1).empty());
        EXPECT_TRUE(views.field(0).empty());
    }
}

TEST(Splitters, FiveHundredFieldLimit)
{
    std::string line = "f1";
    for (int i = 2; i <= 500; ++i)
        line += ",f" + std::to_string(i);
    gTokenLine = line;
    GLB_SplitLineAtCommas();
    // 500 fields give a count of 501, because slot 0 is counted.
    EXPECT_EQ(gTokenCount, 501);
    EXPECT_EQ(gTokens[500], "f500");

    gTokenLine = line + ",f501";
    EXPECT_THROW(GLB_SplitLineAtCommas(), SubscriptError);
    // The fields split before the throw stay in place.
    EXPECT_EQ(gTokens[500], "f500"); // the fields before the failure stay

    // A line of 32768 characters is refused with OverflowError instead.
    gTokenLine = std::string(32768, 'x');
    EXPECT_THROW(GLB_SplitLineAtBlanks(), OverflowError);

    FieldViews views;
    views.splitAtCommas(line);
    EXPECT_EQ(views.fieldCount(), 500);
    EXPECT_THROW(views.splitAtCommas(line + ",f501"), SubscriptError);
    EXPECT_THROW(views.splitAtBlanks(std::string(32768, 'x')), OverflowError);
}

TEST(Splitters, QuotedFields)
{
    struct Case {
        std::string line;
        std::string separators;
        bool keepEmpty;
        std::vector<std::string> fields;
    };
    // An apostrophe starts a stretch in which separators are plain text, and the apostrophes stay
    // in the field. A quote that is never closed runs to the end of the line. A final separator
    // adds no empty field, so "A|B=C,,'D|E'|" gives five fields.
    const std::vector<Case> cases = {
        // Apostrophes keep separators as text and stay in their field.
        { "'R 1' .X  'a;b';", " ", false, { "'R 1'", ".X", "'a;b';" } },
        { "A|B=C,,'D|E'|", "|=,", true, { "A", "B", "C", "", "'D|E'" } },
        { "L (0 0)  x", "= ,", true, { "L", "(0", "0)", "", "x" } },
        { "'open quote| stays", "|", true, { "'open quote| stays" } },
        // Lines longer than the sixteen characters looked at together, with quotes and
        // separators on both sides of each sixteenth character, and more than three separators.
        { "'quoted, field with, commas spanning' ,x,,y,0123456789abcdef,z", ",", true,
            { "'quoted, field with, commas spanning' ", "x", "", "y", "0123456789abcdef", "z" } },
        { "0123456789abcde,'0123456789abcdef,',,,0123456789abcde'", ",", false,
            { "0123456789abcde", "'0123456789abcdef,'", "0123456789abcde'" } },
        { "A B;C:D,E F;G:H,I J;K:L,'M N;O:P,Q'", " ;:,", true,
            { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "'M N;O:P,Q'" } },
    };
    FieldViews views;
    for (const Case& c : cases) {
        // 500 is the highest field count accepted.
        views.splitQuoted(c.line, c.separators, c.keepEmpty, 500);
        ASSERT_EQ(views.fieldCount(), static_cast<int>(c.fields.size())) << c.line;
        for (std::size_t k = 0; k < c.fields.size(); ++k)
            EXPECT_EQ(views.field(static_cast<int>(k) + 1), c.fields[k]) << c.line;
    }
    // Plain splitting over the same long stretches.
    views.split("0123456789abcdef,0123456789abcdef0,,x,,", ',', true);
    ASSERT_EQ(views.fieldCount(), 5);
    EXPECT_EQ(views.field(2), "0123456789abcdef0");
    EXPECT_EQ(views.field(3), "");
    EXPECT_EQ(views.field(5), "");
    views.split("  0123456789abcdef   0123456789abcdef0123456789 x ", ' ', false);
    ASSERT_EQ(views.fieldCount(), 3);
    EXPECT_EQ(views.field(2), "0123456789abcdef0123456789");
    // Exactly the limit of 3 is accepted, and a fourth field throws.
    views.splitQuoted("a|b|c", "|", true, 3);
    EXPECT_EQ(views.fieldCount(), 3);
    EXPECT_THROW(views.splitQuoted("a|b|c|d", "|", true, 3), SubscriptError);
}

TEST(Splitters, FileNameFromPath)
{
    // Either a backslash or a slash ends the folder part.
    EXPECT_EQ(GLB_FileNameFromPath("C:\\Jobs\\Board.ktv"), "Board.ktv");
    EXPECT_EQ(GLB_FileNameFromPath("/home/op/jobs/Board.ktv"), "Board.ktv");
    EXPECT_EQ(GLB_FileNameFromPath("Board.ktv"), "Board.ktv");
    // A path that ends in a separator has an empty name.
    EXPECT_EQ(GLB_FileNameFromPath("C:\\Jobs\\"), "");
}

TEST(Paths, FoldersAndSafeNames)
{
    const test::TempFolder folder;
    const auto tmp = folder.path();
    ::setenv("XDG_CONFIG_HOME", tmp.c_str(), 1);
    EXPECT_EQ(paths::stationFolder(), tmp / "KTV730");
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "KTV730"));
    EXPECT_EQ(paths::shiftPointImagePath().filename(), "ShiftPoint.bmp");
    const auto perms = std::filesystem::status(paths::runtimeFolder()).permissions();
    // The runtime folder must give no permission to the group or to others.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
        std::filesystem::perms::none);

    // Empty names, both kinds of separator and any ".." are refused, even inside a name like
    // "x..y".
    for (const char* bad : { "", "..", "a/b", "a\\b", "../x", "x..y" })
        EXPECT_FALSE(paths::isSafeBareName(bad)) << bad;
    EXPECT_TRUE(paths::joinSafe("/jobs", "Board.ktv").has_value());
    // Only the last extension is dropped, and dots in folder names are ignored.
    EXPECT_EQ(paths::completeBaseName("/jobs/v1.2/Board.ktv"), "Board");
    EXPECT_EQ(paths::completeBaseName("/jobs/Board.v2.ktv"), "Board.v2");
}

TEST(SafeWrite, ReplacesWholeOrKeepsOld)
{
    const test::TempFolder folder;
    const auto dir = folder.path();
    const auto file = dir / "a.txt";
    ASSERT_TRUE(writeFileAtomically(file, "first"));
    ASSERT_TRUE(writeFileAtomically(file, "second"));
    EXPECT_EQ(readWholeFile(file.string()).value(), "second");
    std::string error;
    // A write into a folder that does not exist fails and fills in the error text.
    EXPECT_FALSE(writeFileAtomically(dir / "missing" / "b.txt", "x", &error));
    EXPECT_FALSE(error.empty());
    // A count of one means only a.txt is left, with no temporary file from the failed write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1); // no temp left
    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.open(file));
        ASSERT_TRUE(writer.write("half "));
    } // abandoned without a commit
    EXPECT_EQ(readWholeFile(file.string()).value(), "second");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    AtomicFileWriter writer;
    // The pieces only take the file's place at commit, which replaces the whole contents.
    ASSERT_TRUE(writer.open(file) && writer.write("th") && writer.write("ird") && writer.commit());
    EXPECT_EQ(readWholeFile(file.string()).value(), "third");
}

// A file read into its own block holds the file's bytes exactly, an empty file and a file of
// several huge pages included; what is not a regular file is refused with the reason.
TEST(FileBytesTest, WholeFileReadIntoItsBlock)
{
    const test::TempFolder folder;
    const auto dir = folder.path();
    std::string large(5 * kHugePageBytes + 123, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>('a' + i % 23);
    // The cases are an empty file, six bytes with CR LF and a NUL (the length is given because of
    // the NUL), and five huge pages plus 123 bytes, so the file does not end on a page boundary.
    for (const std::string& text : { std::string(), std::string("a\r\nb\0c", 6), large }) {
        SCOPED_TRACE(text.size());
        // The temporary stream is flushed and closed at the end of this statement, before the
        // read.
        std::ofstream(dir / "f.bin", std::ios::binary) << text;
        const std::optional<FileBytes> bytes = readWholeFileBytes((dir / "f.bin").string());
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->size(), text.size());
        EXPECT_TRUE(bytes->view() == text);
    }
    std::string error;
    EXPECT_FALSE(readWholeFileBytes(dir.string(), &error));
    // A folder is refused with this exact message.
    EXPECT_EQ(error, dir.string() + ": not a regular file");
    EXPECT_FALSE(readWholeFileBytes((dir / "missing").string(), &error));
    EXPECT_FALSE(error.empty());
    // Moved, the block goes with it.
    FileBytes moved(10);
    moved.data()[0] = 'x';
    FileBytes other = std::move(moved);
    EXPECT_EQ(other.size(), 10u);
    EXPECT_EQ(other.data()[0], 'x');
    // The block moves with the object, which leaves the source at size 0.
    EXPECT_EQ(moved.size(), 0u);
    // shorten changes only the length that view gives.
    other.shorten(4);
    EXPECT_EQ(other.view().size(), 4u);
}

TEST(RuntimeLibrary, LoadsByAbsolutePathOnlyAndNamesWhatIsMissing)
{
    RuntimeLibrary relative("The test library");
    EXPECT_EQ(relative.load("libkinetrax.so"),
        "The test library could not be loaded:\rlibkinetrax.so\rThe path is not absolute.");
    EXPECT_FALSE(relative.loaded());

    RuntimeLibrary absent("The test library");
    EXPECT_EQ(absent.load("/nonexistent/libnothing.so")
                  .rfind("The test library could not be loaded:\r/nonexistent/libnothing.so\r", 0),
        0u);
    EXPECT_FALSE(absent.loaded());

    // KTV_BIN_DIR names the folder the test library was built into.
    const std::filesystem::path path = std::filesystem::path(KTV_BIN_DIR) / "libkinetrax.so";
    RuntimeLibrary library("The motion library");
    ASSERT_EQ(library.load(path), "");
    ASSERT_TRUE(library.loaded());
    int (*present)() = nullptr;
    library.bind("ProberHome", present);
    EXPECT_NE(present, nullptr);
    EXPECT_EQ(library.missingFunctions(), "");
    // missing starts out non-null, so the check below shows that bind writes null when a name is
    // not found.
    int (*missing)() = present;
    library.bind("NoSuchFunction", missing);
    library.bind("NorThisOne", missing);
    EXPECT_EQ(missing, nullptr);
    // Missing names are listed in the order they were bound.
    EXPECT_EQ(library.missingFunctions(),
        "The motion library " + path.string() + " lacks the functions NoSuchFunction, NorThisOne.");
    // A second load keeps the library and starts a fresh list of what is missing.
    EXPECT_EQ(library.load(path), "");
    EXPECT_EQ(library.missingFunctions(), "");
}
