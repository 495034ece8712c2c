// The working tables of the TXF reader, its line store and value readers, its section passes and
// the steps that build the board from the tables, for the reader's own files and its tests.
//
// A TXF file is a tree of keyword lines: the keyword is word 1, its value follows as one braced
// word ("din {R1}") or as a brace group ("name { A B }"), and blocks open and close with lines
// "{" and "}". Each section pass walks the lines from the first for its own section and copies
// what it reads into the tables in file units; the steps then place every pin and via on the
// board in thou. Records keep the line they came from, so a record the board cannot hold is
// refused at its line.
#pragma once

#include "cadimport/common/pin_index.h"
#include "cadimport/common/view_map.h"
#include "cadimport/txf/txf_reader.h"
#include "platform/compat/memory_advice.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ktv
{

// ---- Lines and words ------------------------------------------------------------------------

inline constexpr int kTxfMaxWords = 100;

// A line of a pass could not be read: why (the pass puts its own text in front).
class TxfFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The keyword (word 1) of a line, as far as the reader looks at it. The section keywords come
// first: those of the top level, then those of the second.
enum class TxfKey : std::uint8_t {
    Other,
    // top level
    Header,
    GlobalData,
    SymbolDefinitions,
    GateDefinitions,
    ShapeDefinitions,
    TypDefinitions,
    ComponentList,
    NetClassList,
    NetClassClassList,
    NetList,
    Layout,
    Schematic,
    // second level
    ViaRules,
    LayerParameter,
    LayerParameterList,
    PadParameter,
    VariantList,
    PadstackList,
    ViaParameter,
    BoardDefinition,
    // the keywords inside the sections
    Open, // "{"
    Close, // "}"
    Unit,
    Version,
    Component,
    Din,
    Shape,
    Name,
    Pivot,
    Rotation,
    Layer,
    Pin,
    Padstack,
    Pad,
    FirstLayer,
    LastLayer,
    Soldermask,
    Track,
    Supply,
    PlaceComp,
    PlaceSolder,
    Contact,
    NoContact,
    SmdPad,
    StdPad,
    Diameter,
    Start,
    End,
    Net,
    PinList,
    Via,
    Coor,
    Width,
    Typ,
    LayerOrder,
};
TxfKey IP_TopCADV5_KeyOf(std::string_view word);

class TxfLines;

// The words of one line read by a cursor, split when a word is first asked for.
class TxfLineSplit
{
public:
    // The line whose first word starts at `at` in the text of `lines`.
    void reset(const TxfLines& lines, std::size_t at)
    {
        lines_ = &lines;
        at_ = at;
        split_ = false;
    }
    std::span<const std::string_view> words() const
    {
        if (!split_)
            split();
        return { words_.data(), count_ };
    }

private:
    void split() const;

    const TxfLines* lines_ = nullptr;
    std::size_t at_ = 0;
    mutable bool split_ = true;
    mutable std::size_t count_ = 0;
    mutable std::array<std::string_view, kTxfMaxWords> words_ {};
};

// The words of one line, from word 1; word 0 and every word past the last are empty. Words of a
// line a cursor read are valid until the cursor reads its next line.
class TxfWords
{
public:
    TxfWords() = default;
    explicit TxfWords(std::span<const std::string_view> words)
        : views_(words)
        , key_(IP_TopCADV5_KeyOf(words.empty() ? std::string_view {} : words.front()))
    {
    }
    TxfWords(const TxfLineSplit& split, TxfKey key)
        : split_(&split)
        , key_(key)
    {
    }
    std::string_view word(int k) const
    {
        const std::span<const std::string_view> words = split_ ? split_->words() : views_;
        if (k < 1 || static_cast<std::size_t>(k) > words.size())
            return {};
        return words[static_cast<std::size_t>(k - 1)];
    }
    int count() const { return static_cast<int>((split_ ? split_->words() : views_).size()); }
    TxfKey key() const { return key_; }
    bool is(TxfKey key) const { return key_ == key; }

private:
    std::span<const std::string_view> views_;
    const TxfLineSplit* split_ = nullptr;
    TxfKey key_ = TxfKey::Other;
};

// Splits a line at blanks (code 32 only; a tab belongs to its word) into `store`; an apostrophe
// toggles a quoted stretch in which blanks belong to the word, the apostrophes kept. Returns false
// when the line has more than kTxfMaxWords words (the first kTxfMaxWords are stored).
bool IP_TopCADV5_SplitWords(std::string_view line, std::vector<std::string_view>& store);

// The lines of a text, found in one walk: where each starts and its keyword. A line ends at CR,
// LF or CR LF. Their words are split when a pass reads them.
class TxfLines
{
public:
    // Blank lines, which a writer may put anywhere, are left out.
    explicit TxfLines(std::string_view text);
    std::size_t size() const { return keys_.size(); }
    TxfKey key(std::size_t i) const { return static_cast<TxfKey>(keys_[i] & ~kTooMany); }
    // The words of line i (from 0) into `split`; a line of more than kTxfMaxWords words fails to
    // read.
    TxfWords words(std::size_t i, TxfLineSplit& split) const
    {
        if (keys_[i] & kTooMany)
            tooManyWords();
        split.reset(*this, starts_[i]);
        return TxfWords(split, key(i));
    }
    // The number in the file (from 1) of line i.
    std::size_t number(std::size_t i) const;
    // The first line from `from` on whose keyword is `a` or `b` or that holds too many words;
    // size() when none is.
    std::size_t find(std::size_t from, TxfKey a, TxfKey b) const
    {
        const auto ka = static_cast<std::uint8_t>(a);
        const auto kb = static_cast<std::uint8_t>(b);
        std::size_t i = from;
        while (i < keys_.size() && keys_[i] != ka && keys_[i] != kb && keys_[i] < kTooMany)
            ++i;
        return i;
    }
    // How many lines have the keyword: room enough for the records that open or close with it.
    std::size_t count(TxfKey key) const { return counts_[static_cast<std::size_t>(key)]; }

    std::string_view text() const { return text_; }
    // The place of the first blank, apostrophe, CR or LF of the text at `from` or after it; the
    // size of the text when none is.
    std::size_t nextSpecial(std::size_t from) const
    {
        std::size_t w = from >> 6;
        if (w >= specials_.size())
            return text_.size();
        std::uint64_t bits = specials_[w] & (~std::uint64_t(0) << (from & 63));
        while (bits == 0) {
            if (++w == specials_.size())
                return text_.size();
            bits = specials_[w];
        }
        return (w << 6) + static_cast<std::size_t>(std::countr_zero(bits));
    }

private:
    static constexpr std::uint8_t kTooMany = 0x80;
    [[noreturn]] static void tooManyWords();

    std::string_view text_;
    // Bit i of word i / 64: character i is a blank, an apostrophe, a CR or a LF.
    std::vector<std::uint64_t, HugePageAllocator<std::uint64_t>> specials_;
    std::vector<std::uint32_t, HugePageAllocator<std::uint32_t>> starts_; // of the first words
    // The keyword, kTooMany for a line of too many words.
    std::vector<std::uint8_t, HugePageAllocator<std::uint8_t>> keys_;
    // Where blank lines were left out: from line `first` on, `blanks` blank lines lie before.
    struct Gap {
        std::uint32_t first = 0;
        std::uint32_t blanks = 0;
    };
    std::vector<Gap> gaps_;
    std::array<std::size_t, 128> counts_ {};
};

// Walks the lines of one pass.
class TxfCursor
{
public:
    explicit TxfCursor(const TxfLines& lines)
        : lines_(lines)
    {
    }
    bool atEnd() const { return next_ >= lines_.size(); }
    // Reads the next line. Reading past the end fails: the file ends inside a record.
    TxfWords next()
    {
        if (atEnd())
            endOfFile();
        return lines_.words(next_++, split_);
    }
    // Passes over the lines before the next one whose keyword is `a` or `b`, reading none: for a
    // pass that does nothing with the lines before its section but read them, which only fails
    // at a line of too many words (where this stops too).
    void passUntil(TxfKey a, TxfKey b) { next_ = lines_.find(next_, a, b); }
    // Reads the next line without looking at it.
    void skip()
    {
        if (atEnd())
            endOfFile();
        ++next_;
    }
    // The line (from 1) read last.
    std::size_t lineNumber() const { return next_ == 0 ? 0 : lines_.number(next_ - 1); }

private:
    [[noreturn]] static void endOfFile();

    const TxfLines& lines_;
    std::size_t next_ = 0;
    TxfLineSplit split_;
};

enum class TxfLevel { Top, Second, Either };
bool IP_TopCADV5_IsSectionKeyword(std::string_view word, TxfLevel level);
inline bool IP_TopCADV5_IsSectionKey(TxfKey key, TxfLevel level)
{
    const auto k = static_cast<int>(key);
    constexpr auto top = static_cast<int>(TxfKey::Header);
    constexpr auto second = static_cast<int>(TxfKey::ViaRules);
    constexpr auto after = static_cast<int>(TxfKey::Open);
    switch (level) {
    case TxfLevel::Top:
        return k >= top && k < second;
    case TxfLevel::Second:
        return k >= second && k < after;
    case TxfLevel::Either:
        return k >= top && k < after;
    }
    return false;
}

// Value readers of a keyword line, whose value is a braced word or a brace group.
std::string IP_TopCADV5_StripBraces(std::string_view word);
int IP_TopCADV5_ClosingBraceIndex(const TxfWords& words);
std::string IP_TopCADV5_GetValueText(const TxfWords& words);
struct TxfPoint {
    double X = 0;
    double Y = 0;
    friend bool operator==(const TxfPoint&, const TxfPoint&) = default;
};
TxfPoint IP_TopCADV5_GetPoint(const TxfWords& words);
double IP_TopCADV5_GetReal(const TxfWords& words);
// A value that is not a number (the empty braced value included) or beyond 32 bits fails.
std::int32_t IP_TopCADV5_GetInteger(const TxfWords& words);
// X ('X') or Y ('Y') of a point text "X,Y"; a text without a comma fails.
double IP_TopCADV5_GetCoordinateXY(std::string_view point, char axis);

// ---- Working tables ---------------------------------------------------------------------------

// A working table; a large one is laid on huge pages, kept for the next read when it is freed.
template <class T> using TxfVector = std::vector<T, HugePageAllocator<T>>;

// A table whose last element is the record being built; it grows by one when a record completes.
template <class T> struct TxfSpareTable {
    TxfVector<T> items = TxfVector<T>(1);
    T& spare() { return items.back(); }
    void grow() { items.emplace_back(); }
    std::span<const T> records() const { return { items.data(), items.size() - 1 }; }
};

// A table whose records each open with a start keyword: the first takes element 0, every further
// one appends an element. Every element is a record; element 0 is one even when no keyword came.
template <class T> struct TxfKeywordTable {
    TxfVector<T> items = TxfVector<T>(1);
    bool started = false;
    T& last() { return items.back(); }
    void start()
    {
        if (started)
            items.emplace_back();
        started = true;
    }
};

// component_list: a component, complete once its din, shape name, pivot, rotation and layer came.
struct TxfComponent {
    std::string Designator; // din
    std::string ShapeName; // shape / name
    TxfPoint Pivot;
    std::int32_t Layer = 0; // a layer's track id
    double Rotation = 0; // degrees
    std::size_t Line = 0; // of its "component" line
    friend bool operator==(const TxfComponent&, const TxfComponent&) = default;
};

// shape_definitions / shape / pin, relative to the component's pivot.
struct TxfShapePin {
    std::string PadstackName;
    TxfPoint Pivot;
    std::string PinName;
    double Rotation = 0;
    friend bool operator==(const TxfShapePin&, const TxfShapePin&) = default;
};
struct TxfShape {
    std::string Name;
    std::vector<TxfShapePin> Pins = std::vector<TxfShapePin>(1); // the last one a spare
    friend bool operator==(const TxfShape&, const TxfShape&) = default;
};

// padstack_list / padstack / pad with the layer ids of its first and last layer.
struct TxfPadstackPad {
    std::string PadName;
    std::int32_t FirstLayer = 0;
    std::int32_t LastLayer = 0;
    friend bool operator==(const TxfPadstackPad&, const TxfPadstackPad&) = default;
};
struct TxfPadstack {
    std::string Name;
    std::vector<TxfPadstackPad> Pads = std::vector<TxfPadstackPad>(1); // the last one a spare
    friend bool operator==(const TxfPadstack&, const TxfPadstack&) = default;
};

// pad_parameter: one place_comp or place_solder record of a pad.
struct TxfPadParameter {
    std::string Name;
    std::string Placement; // "place_comp" or "place_solder"
    std::string PadType; // "std_pad", "smd_pad", "smd_contact_pad" or empty
    TxfPoint Start;
    TxfPoint End;
    double Diameter = 0;
    std::size_t Line = 0; // of its placement line
    friend bool operator==(const TxfPadParameter&, const TxfPadParameter&) = default;
};

// net_list / net / pin_list entries.
struct TxfNetPin {
    std::string Designator;
    std::string PinName;
    friend bool operator==(const TxfNetPin&, const TxfNetPin&) = default;
};
struct TxfNet {
    std::string Name;
    std::int32_t Number = 0; // its place in the table, from 1
    // Its pins in the tables' NetPins, from FirstPin on, the last one a spare.
    std::uint32_t FirstPin = 0;
    std::uint32_t PinCount = 1;
    friend bool operator==(const TxfNet&, const TxfNet&) = default;
};

// global_data / via_parameter / via.
struct TxfViaDefinition {
    std::string Name;
    double Diameter = 0;
    friend bool operator==(const TxfViaDefinition&, const TxfViaDefinition&) = default;
};

// layout / net_list: a routed segment of a net.
struct TxfTrack {
    std::string NetName;
    TxfPoint Start;
    TxfPoint End;
    std::int32_t Layer = 0; // a layer's track id
    double Width = 0;
    std::size_t Line = 0; // of the layer line that completed it
    friend bool operator==(const TxfTrack&, const TxfTrack&) = default;
};

// layout / net_list: a via of a net.
struct TxfVia {
    std::string Name; // its via definition or padstack
    std::string NetName;
    TxfPoint Position;
    std::size_t Line = 0; // of its "name" line
    friend bool operator==(const TxfVia&, const TxfVia&) = default;
};

// global_data / layer_parameter.
struct TxfLayer {
    std::int32_t TrackId = 0; // the id by which components, padstacks and tracks name it
    std::int32_t Type = 0;
    std::string Name;
    std::int32_t Number = 0; // Order + 1, given by IP_TopCADV5_NumberLayers
    std::int32_t Order = 0;
    friend bool operator==(const TxfLayer&, const TxfLayer&) = default;
};

struct TxfTables {
    std::string Unit; // header / unit, as written
    std::size_t UnitLine = 0;
    std::string Version; // header / version, as written
    TxfSpareTable<TxfComponent> Components;
    TxfKeywordTable<TxfShape> Shapes;
    TxfKeywordTable<TxfPadstack> Padstacks;
    TxfKeywordTable<TxfPadParameter> PadParameters;
    TxfKeywordTable<TxfNet> Nets;
    // The pins of every net's pin list, net after net; to begin with the spare of net 0.
    TxfVector<TxfNetPin> NetPins = TxfVector<TxfNetPin>(1);
    TxfKeywordTable<TxfViaDefinition> ViaDefinitions;
    TxfSpareTable<TxfTrack> Tracks;
    TxfSpareTable<TxfVia> Vias;
    TxfVector<TxfLayer> Layers; // complete records only

    // The pins of a net, its spare the last.
    std::span<const TxfNetPin> pinsOf(const TxfNet& net) const
    {
        return std::span<const TxfNetPin>(NetPins).subspan(net.FirstPin, net.PinCount);
    }
};

// ---- Progress ---------------------------------------------------------------------------------

// Progress of the read: each step's opening text; the text of every kTxfProgressEvery-th record
// of a step (the first included); the event loop let in at the first and every
// kTxfProgressEvery-th line of a section or generated pad, so a board of 100,000 pads reads at the
// speed of its text and the window still answers.
inline constexpr std::uint32_t kTxfProgressEvery = 256;

class TxfProgress
{
public:
    explicit TxfProgress(CadProgress& progress)
        : progress_(progress)
    {
    }
    // A step opens: its text, and the counts start again.
    void step(const std::string& text);
    // One line of a section or one generated pad.
    void tick();
    // A record completed; `text` makes its progress text.
    template <class Text> void record(Text&& text)
    {
        if (records_++ % kTxfProgressEvery == 0)
            progress_.status(text());
    }
    // The event loop once more, at the end of a step.
    void yield() { progress_.yield(); }

private:
    CadProgress& progress_;
    std::uint32_t ticks_ = 0;
    std::uint32_t records_ = 0;
};

// ---- Section passes (file units) --------------------------------------------------------------

void IP_TopCADV5_CheckVersion(const TxfLines& lines, TxfTables& tables);
// Refuses a file whose version does not begin with the digit 5.
void IP_TopCADV5_CheckVersionGate(const TxfTables& tables);
void IP_TopCADV5_ReadComponentList(const TxfLines& lines, TxfTables& tables, TxfProgress& progress);
void IP_TopCADV5_ReadShapeDefinitions(
    const TxfLines& lines, TxfTables& tables, TxfProgress& progress);
void IP_TopCADV5_ReadPadstackList(const TxfLines& lines, TxfTables& tables, TxfProgress& progress);
void IP_TopCADV5_ReadPadParameters(const TxfLines& lines, TxfTables& tables, TxfProgress& progress);
void IP_TopCADV5_ReadNetList(const TxfLines& lines, TxfTables& tables, TxfProgress& progress);
void IP_TopCADV5_ReadViaDefinitions(
    const TxfLines& lines, TxfTables& tables, TxfProgress& progress);
void IP_TopCADV5_ReadTracksAndVias(const TxfLines& lines, TxfTables& tables, TxfProgress& progress);
void IP_TopCADV5_ReadLayers(const TxfLines& lines, TxfTables& tables, TxfProgress& progress);

// ---- Board generation (thou) ------------------------------------------------------------------

void IP_TopCADV5_NumberLayers(TxfTables& tables);
void IP_TopCADV5_SortLayers(TxfTables& tables);

// Thou per file unit: "MM" (any case) 39.3701, "MILS" 1; any other unit refuses the file.
double IP_TopCADV5_UnitFactor(const TxfTables& tables);

// A turn in whole degrees from 0 to 359: any angle taken modulo 360, rounded half to even.
std::int32_t IP_TopCADV5_WholeTurn(double degrees);
// Swaps the sizes of a rectangle (shape 6) turned by 90 or 270 degrees.
void IP_TopCADV5_SwapRotatedPadSize(
    std::int32_t rotation, double& sizeX, double& sizeY, std::int16_t shape);

// The lookups of the generation steps over the finished tables, each found once through an index.
// The tables must outlive it unchanged.
class TxfIndex
{
public:
    explicit TxfIndex(const TxfTables& tables);

    const TxfTables& tables() const { return tables_; }
    double toMils(double value) const { return value * factor_; }

    // First shape of the name, -1 when none.
    std::int32_t findShape(std::string_view name) const;
    bool shapeHasPins(std::int32_t shape) const;
    // Pad name of the first stored pad of the first padstack of the name; empty when none.
    std::string_view firstPadOfPadstack(std::string_view padstack) const;
    // In the first run of pad parameters of the name: its first contact pad, else its last
    // surface or standard pad; -1 when none.
    std::int32_t findPadParameter(std::string_view pad) const;
    // Layer id 1 for a padstack whose pads lie on layer 1 only and none on layer 0, else 0.
    std::int32_t contactPadLayer(std::string_view padstack) const;
    // Number of the first layer of the track id, 0 when none.
    std::int32_t layerNumberOf(std::int32_t trackId) const;
    std::int32_t highestLayerNumber() const { return highestLayer_; }
    // Name of the last net whose pin list names the pin; nullptr when none does.
    const std::string* findNetOfPin(std::string_view designator, std::string_view pin) const;
    // The pins the net lists name under one designator, each with its net's place in the net
    // table; empty when no net names the designator.
    std::span<const CadPinIndex::Pin> netPinsOf(std::string_view designator) const
    {
        return netPins_.pinsOf(designator);
    }
    // Place in the net table of the last net of `pins` (from netPinsOf) naming the pin, -1 when
    // none does.
    static std::int32_t netOfPin(std::span<const CadPinIndex::Pin> pins, std::string_view pin)
    {
        return CadPinIndex::last(pins, pin);
    }
    // Number of the first net of the name, 0 when none.
    std::int32_t findNetNumber(std::string_view name) const;
    // The same, looking first at the net at `next` in the net table; `next` moves on past the
    // net found. A file's layout mostly lists its nets in net-list order.
    std::int32_t findNetNumber(std::string_view name, std::size_t& next) const;
    // Number of the first net named as the net at `net` in the net table.
    std::int32_t netNumberOf(std::int32_t net) const
    {
        return netNumberOfNet_[static_cast<std::size_t>(net)];
    }
    // Diameter (file units) of the last via definition of the via's name, else of the first
    // pad parameter of the first pad of the padstack of that name, else 0.
    double getViaDiameter(const TxfVia& via) const;

private:
    const TxfTables& tables_;
    double factor_ = 0;
    CadViewMap<std::int32_t> shapes_;
    CadViewMap<std::int32_t> padstacks_;
    CadViewMap<std::int32_t> padParameterOfPad_;
    CadViewMap<std::int32_t> firstPadParameter_;
    std::unordered_map<std::int32_t, std::int32_t> layerNumbers_;
    std::int32_t highestLayer_ = 0;
    CadPinIndex netPins_;
    CadViewMap<std::int32_t> netNumbers_;
    std::vector<std::int32_t> netNumberOfNet_;
    CadViewMap<std::int32_t> lastViaDefinition_;
};

// One pad per placed shape pin whose padstack leads to a pad parameter, then one per via.
void IP_TopCADV5_GenerateComponentPads(
    const TxfIndex& index, CadBoardData& board, TxfProgress& progress);
// Pads of the net "...undef" get nets of their own, "VORLO_SPNET n".
void IP_TopCADV5_AddSinglePinNets(const TxfIndex& index, CadBoardData& board);
void IP_TopCADV5_GenerateTracks(const TxfIndex& index, CadBoardData& board, TxfProgress& progress);
// Layer codes "00", the lowest and the highest layer number; the items "<Number> - <Name>".
void IP_TopCADV5_BuildLayerList(const TxfTables& tables, CadBoardData& board);

// The whole read: the passes over the text of the read, then the generation steps.
void IP_TopCADV5_ReadPasses(CadRead& read, TxfTables& tables);

} // namespace ktv
