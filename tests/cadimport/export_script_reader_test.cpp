// The Eagle and Target export-script readers on files written for these tests (fixtures/eagle) and
// on damaged copies of them.
#include "cadimport/common/field_numbers.h"
#include "cadimport/common/ui/cad_menu_item.h"
#include "cadimport/neutral/export_script_fields.h"
#include "cadimport/neutral/export_script_reader.h"
#include "cadimport/neutral/net_numbers.h"
#include "cadimport/neutral/neutral_readers.h"
#include "native_reader_support.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>

using namespace ktv;
using namespace ktv::test;

namespace
{

// Builds the path of a file in the eagle folder of the native fixtures through nativeFixture, so
// each test names a fixture by its file name alone.
std::string fixture(const std::string& name)
{
    return nativeFixture("eagle", name);
}

// fixtures/eagle/board.ekt: signals GND, +5V, DATA BUS 0 and GND once more (numbers 1 to 4, the
// first GND is the one found); positions and sizes whole; turned rectangles with their sizes
// swapped; a blank line in the pads section; a pad line of three fields.
const std::vector<FullPad> kBoardPads = {
    { 1, "GND", "U1", "1", "DIL14", "", 32, "P", 0, 1000, 2000, 1, 60, 60 },
    { 2, "+5V", "U1", "2", "DIL 14", "", 32, "P", 0, 1100, 2000, 6, 40, 80, 90 },
    { 3, "DATA BUS 0", "R1", "1", "R0805", "", 0, "P", 1, 1500, 2500, 6, 30, 50, 270 },
    // A signal the file does not list: a single-pin net numbered from the four signals on.
    { 8, "VORLO_SPNET8", "R1", "2", "R0805", "", 0, "P", 16, 1600, 2500, 6, 50, 30, 180 },
    { 1, "GND", "C 1", "1", "C0603", "", 0, "P", 3, 1700, 2600, 2, 20, 20, 45 },
    { 2, "+5V", "VIA", "1", "VIA", "", 12, "P", 0, 1200, 2200, 1, 24, 24 },
    { 11, "VORLO_SPNET11", "TP1", "1", "TP", "", 0, "P", 0, 0, 0, 0, 0, 0 },
};

// Each entry reads as net, two end points, layer and width, as in kArchiveSegments where the sixth
// value is the layer and the last the width; the third segment carries net 0.
const std::vector<ExpectedSegment> kBoardSegments = {
    { 1, 1000, 2000, 1100, 2000, 1, 10 },
    { 2, 1100, 2000, 1200, 2200, 16, 8 },
    { 0, 0, 0, 10, 10, 3, 6 },
};

// Expected layer list of board.ekt: sixteen entries, named layers 1 to 3 and 16, and twelve
// entries for layers 4 to 15 that hold only the number and " - ".
std::vector<std::string> boardLayerList()
{
    std::vector<std::string> items { "1 - Top", "2 - Route2", "3 - Route3" };
    // Runs for n = 4 to 15, twelve entries, so "16 - Bottom Side" lands as the sixteenth.
    for (int n = 4; n < 16; ++n)
        items.push_back(std::to_string(n) + " - ");
    items.emplace_back("16 - Bottom Side");
    return items;
}

// Binds read to the Eagle export reader; the Target reader is called through read with its own
// entry point where a test needs it.
class ExportScriptReader : public ReaderFileTest
{
protected:
    bool readEagle(const std::string& path) { return read(IP_Eagle_ReadExportFile, path); }
};

} // namespace

// Only blanks separate fields; a tab stays inside its field, and apostrophes keep blanks inside a
// field while field() keeps the apostrophes themselves.
TEST(ExportScriptFields, BlanksSeparateAndApostrophesQuote)
{
    ExportScriptFields f;
    f.split("  U1 'DATA BUS 0'  a'b c'd\tx  ");
    ASSERT_EQ(f.fieldCount(), 3);
    EXPECT_EQ(f.field(1), "U1");
    EXPECT_EQ(f.field(2), "'DATA BUS 0'");
    EXPECT_EQ(f.field(3), "a'b c'd\tx");
    // A field number past fieldCount gives an empty field rather than an error.
    EXPECT_EQ(f.field(4), "");
    // text() is given a scratch string to build a field's text without apostrophes, and the one
    // string is reused across calls.
    std::string scratch;
    EXPECT_EQ(f.text(2, scratch), "DATA BUS 0");
    EXPECT_EQ(f.text(3, scratch), "ab cd\tx");
    // An odd apostrophe joins the rest of the line to its field.
    f.split("R'1 2 3");
    ASSERT_EQ(f.fieldCount(), 1);
    EXPECT_EQ(f.field(1), "R'1 2 3");
    // An empty line splits into no fields.
    f.split("");
    EXPECT_EQ(f.fieldCount(), 0);
    // 501 fields of "x " exceed the 500 fields a line may hold, the limit the damaged-file test
    // also reports.
    std::string many;
    for (int i = 0; i < 501; ++i)
        many += "x ";
    EXPECT_THROW(f.split(many), SubscriptError);
    // A 32768-character line is refused with OverflowError, where a line of 501 fields gives
    // SubscriptError.
    EXPECT_THROW(f.split(std::string(32768, 'x')), OverflowError);
}

// Lines of blanks, apostrophes and letters of every length up to several blocks of sixteen
// characters split as a reading character by character splits them, and every field's text is the
// field without its apostrophes.
TEST(ExportScriptFields, SplitAgreesWithAReadingCharacterByCharacter)
{
    // The reference splitter: a blank outside apostrophes ends a field, every apostrophe flips the
    // quoted state and is kept, and empty fields are dropped.
    const auto byCharacter = [](std::string_view line) {
        std::vector<std::string> fields;
        std::string field;
        bool quoted = false;
        for (const char c : line) {
            if (c == ' ' && !quoted) {
                if (!field.empty())
                    fields.push_back(field);
                field.clear();
                continue;
            }
            quoted ^= c == '\'';
            field += c;
        }
        if (!field.empty())
            fields.push_back(field);
        return fields;
    };
    // A fixed seed and a linear congruential step give the same 3000 lines on every run; each draw
    // keeps 15 bits, 0 to 32767.
    std::uint32_t seed = 12345;
    const auto nextRandom = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    ExportScriptFields f;
    std::string scratch;
    for (int round = 0; round < 3000; ++round) {
        std::string line;
        // Lines of 0 to 69 characters; " 'ab " holds five characters of which two are blanks, so
        // blanks come up two times in five.
        const std::size_t length = nextRandom() % 70;
        for (std::size_t i = 0; i < length; ++i)
            line += " 'ab "[nextRandom() % 5];
        SCOPED_TRACE(line);
        const std::vector<std::string> expected = byCharacter(line);
        // On its own, and as a line of a text that goes on after it with blanks and apostrophes.
        const std::string text = line + "\r\n' ' ' ' ' ' ' ' ' ' ' '";
        // The second pass hands split the line as a view into the longer text together with that
        // text's end, so the blanks and apostrophes after the CR LF lie within reach; the fields
        // must still be those of the line alone.
        for (const bool inText : { false, true }) {
            if (inText)
                f.split(std::string_view(text).substr(0, line.size()), text.data() + text.size());
            else
                f.split(line);
            ASSERT_EQ(f.fieldCount(), static_cast<int>(expected.size()));
            for (int k = 1; k <= f.fieldCount(); ++k) {
                ASSERT_EQ(f.field(k), expected[static_cast<std::size_t>(k - 1)]);
                EXPECT_EQ(f.text(k, scratch), IP_Eagle_RemoveApostrophes(f.field(k)));
            }
        }
    }
    // Apostrophes in fields after the sixty-third.
    std::string wide;
    // Every third field is quoted and holds a blank ("'a 63'"), the others are "b" and the number,
    // 70 fields in all, so 63 and 66 are quoted and 64 is not.
    for (int k = 1; k <= 70; ++k)
        wide += k % 3 == 0 ? "'a " + std::to_string(k) + "' " : "b" + std::to_string(k) + " ";
    f.split(wide);
    ASSERT_EQ(f.fieldCount(), 70);
    EXPECT_EQ(f.text(63, scratch), "a 63");
    EXPECT_EQ(f.text(64, scratch), "b64");
    EXPECT_EQ(f.text(66, scratch), "a 66");
}

// The numbers of fields read inline are the values Val gives the same texts, also where a
// character follows that Val stops at or passes over; a whole field read inline as a plain
// decimal is the number the field as a whole holds.
TEST(ExportScriptFields, NumbersAreValsValues)
{
    // The texts cover signs, lone dots, exponent letters, blanks and tabs, trailing punctuation,
    // sixteen-digit values and the bounds of 16- and 32-bit integers on both sides.
    for (const char* text : { "0", "-0", "7", "-12", "1500.5", "1.", "-.5", ".25", "0.1",
             "123456789012345", "1234567890.12345", "1234567890123456", "12345678901234.56",
             "-999999999999999", "", "-", ".", "-.", "1.2.3", "+4", "1e3", "2D2", "3d", " 5", "6 ",
             "6 1", "6\t1", "6\r", "7x", "x7", "--1", "3-", "5-3", "'5'", "2;", "250};", "-7}",
             "1.5,", "0000000000000001", "1234567890123456;", "2.5", "-3.5", "32767", "32768",
             "-32768", "-32769", "999999999", "2147483647", "2147483648", "-2147483649", "1e10" }) {
        SCOPED_TRACE(text);
        const double val = Val(text);
        const double read = fieldValue(text);
        // EXPECT_EQ counts -0 and 0 as equal, so the sign bit is compared on its own to hold "-0"
        // to Val's negative zero.
        EXPECT_EQ(std::signbit(read), std::signbit(val));
        EXPECT_EQ(read, val);
        ExportScriptFields f;
        // For texts with a blank, such as "6 1", field 2 is only "6"; for " 5" the line "x  5"
        // gives field 2 "5", and for "" there is no field 2, an empty field.
        const std::string line = std::string("x ") + text;
        f.split(line);
        EXPECT_EQ(f.number(2), Val(f.field(2)));
        double plain = 0;
        // wholeNumber is only held to plainDecimal's value where plainDecimal accepts the text;
        // "2;" and an empty view are refused, as the checks after the loop show.
        if (plainDecimal(text, plain)) {
            EXPECT_EQ(wholeNumber(text), plain);
        }
        std::int32_t whole = 0;
        if (plainWhole(text, whole)) {
            EXPECT_EQ(wholeNumber(text), static_cast<double>(whole));
        }
        // Rounded to 16 and 32 bits: the same number, or the same overflow.
        const auto rounded = [](auto convert) -> std::optional<std::int32_t> {
            try {
                return convert();
            } catch (const OverflowError&) {
                return std::nullopt;
            }
        };
        // For each text, such as "32768" or "-32769", fieldInt16 must give what toInt16 gives on
        // Val's value, number or overflow alike.
        EXPECT_EQ(
            rounded([&] { return fieldInt16(text); }), rounded([&] { return toInt16(Val(text)); }));
        EXPECT_EQ(
            rounded([&] { return fieldInt32(text); }), rounded([&] { return toInt32(Val(text)); }));
    }
    double plain = 0;
    EXPECT_FALSE(plainDecimal(std::string_view {}, plain));
    EXPECT_FALSE(plainDecimal("2;", plain));
    EXPECT_TRUE(plainDecimal("-2.5", plain));
    EXPECT_EQ(plain, -2.5);
}

// Look-ups in the order of the names, against it, repeated and of names entered twice give the
// first number of each name, as a table of first numbers does.
TEST(OrderedNetNumbers, EveryLookUpFindsTheFirstNumber)
{
    // Numbers run 1 to 10 in entry order, so the first numbers are A 1, B 2, the empty name 3, C
    // 4, D 6, E 8, F 9, G 10; the later B and A, numbered 5 and 7, must never be returned.
    const std::vector<std::string_view> entered
        = { "A", "B", "", "C", "B", "D", "A", "E", "F", "G" };
    OrderedNetNumbers numbers;
    std::map<std::string_view, std::int32_t> first;
    for (const std::string_view name : entered) {
        numbers.append(name);
        first.try_emplace(name, numbers.count());
    }
    EXPECT_EQ(numbers.count(), 10);
    const auto expected = [&](std::string_view name) {
        const auto it = first.find(name);
        // The empty name and names never entered, such as "X", must give 0, although "" was
        // entered as number 3.
        return name.empty() || it == first.end() ? 0 : it->second;
    };
    // The same table is asked in entry order, in reverse, with repeats and an unknown name, and in
    // a mixed order, so no order of earlier look-ups may change a later answer.
    for (const std::vector<std::string_view>& lookUps :
        { entered, std::vector<std::string_view> { "G", "F", "E", "D", "C", "B", "A" },
            std::vector<std::string_view> { "A", "A", "B", "B", "X", "C", "", "D", "E", "E" },
            std::vector<std::string_view> { "B", "", "C", "B", "D", "A", "E" } }) {
        for (const std::string_view name : lookUps)
            EXPECT_EQ(numbers.find(name), expected(name)) << name;
    }
}

TEST_F(ExportScriptReader, EagleFileGivesPadsTracksAndNamedLayers)
{
    ASSERT_TRUE(readEagle(fixture("board.ekt")));
    // A good file shows no message at all.
    EXPECT_TRUE(context.messages.texts().empty());
    expectFullPads(gPadTable, kBoardPads);
    // After reading, the table's spare record is still a default PadRecord.
    EXPECT_EQ(gPadTable.spare(), PadRecord {});
    expectSegments(gTracks, kBoardSegments);
    EXPECT_EQ(gLayerList, boardLayerList());
    EXPECT_EQ(gLayerCodeThrough, "00");
    EXPECT_EQ(gLayerCodeTop, "01");
    EXPECT_EQ(gLayerCodeBottom, "16");
    EXPECT_EQ(gDisplayLayer, 1);
    EXPECT_EQ(gJobPath, fixture("board.ekt"));
    ASSERT_EQ(context.dialogs.size(), 1u);
    EXPECT_EQ(context.dialogs[0].title, "Read Eagle KTV730 Export File");
    EXPECT_EQ(context.dialogs[0].filter, "Eagle KTV730 Export File (*.ekt)|*.ekt");
    // One status text per stage in this order, with the empty text last.
    EXPECT_EQ(context.statusTexts,
        (std::vector<std::string> { "Loading Netlist : Reading Net Names...",
            "Loading Netlist : Placing Components and Tracks...",
            "Loading Netlist : Assigning Single Pin Net Information...",
            "Loading Layer List : Assigning board layer information...", "" }));
    // The board just read also goes through expectJobReadBack.
    expectJobReadBack();
}

TEST_F(ExportScriptReader, TargetFileOfTheSameWordsGivesTheSameBoard)
{
    // board.tkt must be board.ekt with each "EAGLE" made "TARGET" and "1.0.5" made "1.0.0", so the
    // two readers get the same words apart from these.
    const std::string eagle = fileText(fixture("board.ekt"));
    std::string target = eagle;
    for (auto [from, to] : { std::pair { "EAGLE", "TARGET" }, std::pair { "1.0.5", "1.0.0" } })
        for (std::size_t at = target.find(from); at != std::string::npos; at = target.find(from))
            target.replace(at, std::string_view(from).size(), to);
    EXPECT_EQ(fileText(fixture("board.tkt")), target);

    ASSERT_TRUE(readEagle(fixture("board.ekt")));
    // A copy of the Eagle board, since the Target read overwrites the global board.
    const BoardModel fromEagle = gBoardModel;
    // Cleared so the Target reader's dialog is the only one checked below.
    context.dialogs.clear();
    ASSERT_TRUE(read(IP_Target_ReadExportFile, fixture("board.tkt")));
    EXPECT_TRUE(context.messages.texts().empty());
    EXPECT_TRUE(sameRecords(gPadTable, fromEagle.PadTable));
    EXPECT_TRUE(gTracks == fromEagle.Tracks);
    EXPECT_EQ(gLayerList, fromEagle.LayerList);
    EXPECT_EQ(gLayerCodeBottom, fromEagle.LayerCodeBottom);
    ASSERT_EQ(context.dialogs.size(), 1u);
    EXPECT_EQ(context.dialogs[0].title, "Open Target Export File");
    EXPECT_EQ(context.dialogs[0].filter, "Target-KTV730 Export File (*.tkt)|*.tkt");
}

TEST_F(ExportScriptReader, ScriptVersionOtherThanTheReadersIsRefused)
{
    const std::string board = fileText(fixture("board.ekt"));
    // The expected refusal: the file name, then the reader's version 1.0.5 and the version found
    // in the file, empty where no version line counts.
    const auto message = [](const std::string& file, const char* version) {
        return file
            + " Was converted with a script that does not match this input processor.\r\n"
              "Input processor Version = 1.0.5\r\nEKT Script Version = "
            + version;
    };
    // In capitals and in apostrophes the key and the value are read.
    ASSERT_TRUE(
        readEagle(write("capitals.ekt", replacedFirst(board, "Version '1.0.5'", "VERSION 1.0.5"))));
    // A longer version number is named in the message; a renamed file header or version key, or a
    // version line ahead of the header, leaves the version empty.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { replacedFirst(board, "1.0.5", "1.0.50"), "1.0.50" },
        { replacedFirst(board, "[EAGLE_EXPORTED_FILE]", "[EAGLE_FILE]"), "" },
        { replacedFirst(board, "Version '1.0.5'", "Release '1.0.5'"), "" },
        // The version line before the file header is not the one.
        { "Version 1.0.5\r\n" + replacedFirst(board, "Version '1.0.5'", ""), "" },
    };
    std::vector<Refusal> refusals;
    // Each case is written as version0.ekt, version1.ekt and so on, numbered by how many refusals
    // are already listed, and its message names that file.
    for (const auto& [text, version] : cases) {
        const std::string name = "version" + std::to_string(refusals.size()) + ".ekt";
        refusals.push_back({ write(name, text), message(name, version.c_str()) });
    }
    // expectRefused gets board.ekt as the good file and each copy with the message it must give.
    expectRefused(IP_Eagle_ReadExportFile, fixture("board.ekt"), refusals);
    // The last message shown carries the exclamation icon.
    EXPECT_EQ(context.messages.shown().back().icon, MsgIcon::Exclamation);

    // The Target reader reads script version 1.0.0 only.
    EXPECT_FALSE(read(IP_Target_ReadExportFile,
        write("eagle.tkt", replacedFirst(fileText(fixture("board.tkt")), "1.0.0", "1.0.5"))));
    // The Target reader names its own version 1.0.0 and "TKT" in place of "EKT".
    EXPECT_EQ(context.messages.texts(),
        std::vector<std::string> { "eagle.tkt Was converted with a script that does not match "
                                   "this input processor.\r\nInput processor Version = "
                                   "1.0.0\r\nTKT Script Version = 1.0.5" });
}

// Renaming the pads header leaves no pads section to read, yet the read succeeds with no message
// and all three tracks; renaming the tracks header as well is refused with "No pads were found",
// the last damaged case.
TEST_F(ExportScriptReader, TracksWithoutAPadsSectionAreABoardOfTracks)
{
    const std::string board = fileText(fixture("board.ekt"));
    const std::string path
        = write("tracks.ekt", replacedFirst(board, "[EAGLE_EXPORTED_PADS]", "[EAGLE_PADS]"));
    ASSERT_TRUE(readEagle(path));
    EXPECT_TRUE(context.messages.texts().empty());
    EXPECT_EQ(gPadTable.count(), 0);
    expectSegments(gTracks, kBoardSegments);
    EXPECT_EQ(gJobPath, path);
}

TEST_F(ExportScriptReader, DamagedFilesAreRefusedAndTheBoardStays)
{
    const std::string board = fileText(fixture("board.ekt"));
    // Every refusal message starts with the reader's failure text and a line break.
    const std::string failure = std::string(kEagleFailureText) + "\n";
    // "U9 1 X GND" and 500 more " 0" make 504 fields, past the 500 a line may hold.
    std::string wide = "U9 1 X GND";
    for (int i = 0; i < 500; ++i)
        wide += " 0";
    // The line numbers count the lines of the written copy; the cut copy keeps the file up to and
    // with "[EAGLE_EXPORTED_PADS]", 21 characters past where the header starts, so it ends on the
    // header with no line break after it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { replacedFirst(board, "GND 0 0 0 1000", "GND 40000 0 0 1000"),
            failure + "Line 17: A number is too large for its field, or the line is too long." },
        { replacedFirst(board, "1 60 60 32", "1 60 60 32768"),
            failure + "Line 17: A number is too large for its field, or the line is too long." },
        { replacedFirst(board, "TP1 1 TP", wide),
            failure + "Line 24: The line holds more than 500 fields." },
        { replacedFirst(board, "1 24 24 12", "1 -24 24 12"),
            failure
                + "Line 23: A pad size is negative, not a number or too large for a job file." },
        { replacedFirst(board, "[END_EAGLE_EXPORTED_PADS]\r\n", ""),
            failure + "Line 25: The pads section has no end line." },
        { replacedFirst(board, "[END_EAGLE_EXPORTED_TRACKS]\r\n", ""),
            failure + "Line 29: The tracks section has no end line." },
        { replacedFirst(board, "[END_EAGLE_EXPORTED_LAYERS]", "[END_LAYERS]"),
            failure + "Line 30: The layers section has no end line." },
        { board.substr(0, board.find("[EAGLE_EXPORTED_PADS]") + 21),
            failure + "Line 16: The file ends after a section header." },
        { replacedFirst(replacedFirst(board, "[EAGLE_EXPORTED_PADS]", "[EAGLE_PADS]"),
              "[EAGLE_EXPORTED_TRACKS]", "[EAGLE_TRACKS]"),
            failure + "No pads were found in the file." },
    };
    std::vector<Refusal> refusals;
    // Each copy is written as damaged0.ekt, damaged1.ekt and so on, numbered by the refusals
    // already listed.
    for (const auto& [text, message] : cases)
        refusals.push_back(
            { write("damaged" + std::to_string(refusals.size()) + ".ekt", text), message });
    expectRefused(IP_Eagle_ReadExportFile, fixture("board.ekt"), refusals);
}

TEST_F(ExportScriptReader, MenuItemsRunTheReaders)
{
    // The menu entries have to be registered before findCadMenuEntry can find them.
    registerNeutralReaders();
    for (const auto& [control, file] : { std::pair { "mnuMDI_EagleKTV700ExportFile", "board.ekt" },
             std::pair { "mnuMDI_TargetKTV700ExportFile", "board.tkt" } }) {
        SCOPED_TRACE(control);
        // The board is reset so the count below comes from this read alone.
        gBoardModel.reset();
        // The file the recording context gives back when the reader's dialog asks for one.
        context.fileToChoose = fixture(file);
        const CadMenuEntry* entry = findCadMenuEntry(control);
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(entry->planned);
        EXPECT_TRUE(runCadMenuItem(control, context));
        // A full read gives all seven pads of kBoardPads for either file.
        EXPECT_EQ(gPadTable.count(), static_cast<std::int32_t>(kBoardPads.size()));
    }
}
