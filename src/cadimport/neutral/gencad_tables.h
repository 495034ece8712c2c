// The working tables of the GenCAD reader and its passes, for the reader's own files and its
// tests. Eight section passes copy the file's records into the tables in file units; the builders
// then number the layers and place every pin, via and route segment on the board in thou.
#pragma once

#include "cadimport/common/view_map.h"
#include "cadimport/neutral/gencad_reader.h"
#include "platform/compat/memory_advice.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ktv
{

// The tables of one read, in file units. Texts are "stripped" (double quotes removed) or "as
// written" field by field as the format has them; records are kept in file order and every lookup
// takes the first match. Texts refer to the text of the read, or to the tables' own copy of a text
// whose quotes were removed, so the tables live no longer than the text and are not copied.
using GenCadText = std::string_view;

// $PADS: PAD name and the size of its geometry.
struct GenCadPad {
    GenCadText Name;
    std::int16_t Shape = 0; // 1 round, 6 rectangle
    double SizeX = 0;
    double SizeY = 0;
    friend bool operator==(const GenCadPad&, const GenCadPad&) = default;
};

// $PADSTACKS: one PAD line under its PADSTACK line.
struct GenCadPadstackEntry {
    GenCadText Padstack; // PADSTACK name
    double Drill = 0; // PADSTACK drill
    GenCadText Pad; // PAD name
    GenCadText Layer; // PAD layer, as written
    std::int16_t Rotation = 0;
    GenCadText Mirror; // as written
    friend bool operator==(const GenCadPadstackEntry&, const GenCadPadstackEntry&) = default;
};

// $SHAPES: one PIN line under its SHAPE line.
struct GenCadShapePin {
    GenCadText Shape;
    GenCadText Pin;
    GenCadText Padstack; // a padstack or a pad name
    double X = 0;
    double Y = 0;
    GenCadText Layer;
    std::int16_t Rotation = 0;
    GenCadText Mirror; // as written
    friend bool operator==(const GenCadShapePin&, const GenCadShapePin&) = default;
};

// $COMPONENTS: the values of COMPONENT, DEVICE, PLACE, LAYER and ROTATION when its SHAPE line came.
struct GenCadComponent {
    GenCadText Name;
    GenCadText Device;
    double X = 0;
    double Y = 0;
    GenCadText Layer;
    std::int16_t Rotation = 0;
    GenCadText Shape;
    GenCadText Mirror; // SHAPE field 3, as written ("MIRRORX", "MIRRORY")
    GenCadText Flip; // SHAPE field 4, as written ("FLIP")
    friend bool operator==(const GenCadComponent&, const GenCadComponent&) = default;
};

// $SIGNALS: NODE component pin under its SIGNAL.
struct GenCadNode {
    GenCadText Net;
    GenCadText Component;
    GenCadText Pin;
    std::int32_t Signal = 0; // number of the SIGNAL it came under, 0 before the first
    friend bool operator==(const GenCadNode&, const GenCadNode&) = default;
};

// $SIGNALS: SIGNAL name, numbered 1, 2, 3 ... in file order.
struct GenCadSignal {
    GenCadText Name;
    std::int32_t Number = 0;
    friend bool operator==(const GenCadSignal&, const GenCadSignal&) = default;
};

// $TRACKS: TRACK name (as written) and width.
struct GenCadTrack {
    GenCadText Name;
    double Width = 0;
    friend bool operator==(const GenCadTrack&, const GenCadTrack&) = default;
};

// $ROUTES: a LINE with the current ROUTE, TRACK and LAYER.
struct GenCadRouteSegment {
    GenCadText Net;
    GenCadText Track;
    GenCadText Layer;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    friend bool operator==(const GenCadRouteSegment&, const GenCadRouteSegment&) = default;
};

// $ROUTES: a VIA with the current ROUTE.
struct GenCadVia {
    GenCadText Padstack;
    double X = 0;
    double Y = 0;
    GenCadText Layer; // as written
    double Drill = 0;
    GenCadText Id; // as written; kept, never used
    GenCadText Net;
    friend bool operator==(const GenCadVia&, const GenCadVia&) = default;
};

// A layer of the board and its code: TOP 1, then the other layers in order of first use, BOTTOM
// last.
struct GenCadLayer {
    GenCadText Name;
    LayerCode Code = 0;
    friend bool operator==(const GenCadLayer&, const GenCadLayer&) = default;
};

// Hash of a pair of names for the lookups by two keys.
struct GenCadPairHash {
    std::size_t operator()(const std::pair<std::string_view, std::string_view>& key) const
    {
        const std::size_t a = std::hash<std::string_view> {}(key.first);
        return a
            ^ (std::hash<std::string_view> {}(key.second) + 0x9e3779b97f4a7c15ULL + (a << 6)
                + (a >> 2));
    }
};

// Indexes over the tables that give the first match of each lookup without a scan. Built once the
// section passes are complete; they refer to the tables' texts.
struct GenCadIndex {
    using NameIndex = CadViewMap<std::int32_t>;
    using PairIndex = std::unordered_map<std::pair<std::string_view, std::string_view>,
        std::int32_t, GenCadPairHash>;
    NameIndex padByName; // first GenCadPad of a name
    NameIndex padstackFirst; // first entry of a padstack
    NameIndex padstackEntryByPad; // first entry naming a pad
    PairIndex padstackEntryByLayer; // first entry of (padstack, layer)
    std::unordered_map<std::string_view, std::vector<std::int32_t>> shapePins; // pins of a shape
    PairIndex shapePinByName; // first pin of (shape, pin)
    // The nodes grouped by component name, each group in table order: the group of a name, the
    // groups' starts in nodeOrder (one more than there are groups) and the node indexes.
    NameIndex nodeGroup;
    std::vector<std::int32_t> nodeGroupStart;
    std::vector<std::int32_t> nodeOrder;
    std::vector<std::int32_t> nodeNet; // net number of each node
    NameIndex signalNumber; // number of the first signal of a name
    std::vector<std::int32_t> signalNet; // net of each signal by its number: its name's first
    NameIndex trackByName; // first track of a name
    NameIndex layerCode; // code of the first layer of a name
};

struct GenCadTables {
    double UnitFactor = 1.0; // thou per file unit
    std::vector<GenCadPad> Pads;
    std::vector<GenCadPadstackEntry> Padstacks;
    std::vector<GenCadShapePin> ShapePins;
    std::vector<GenCadComponent> Components;
    HugePageVector<GenCadNode> Nodes;
    std::vector<GenCadSignal> Signals;
    std::vector<GenCadTrack> Tracks;
    HugePageVector<GenCadRouteSegment> RouteSegments;
    HugePageVector<GenCadVia> Vias;
    std::vector<GenCadText> LayerNames;
    std::vector<GenCadLayer> Layers;
    GenCadIndex index;
    std::deque<std::string> strippedTexts; // texts whose quotes were removed

    GenCadTables() = default;
    GenCadTables(const GenCadTables&) = delete;
    GenCadTables& operator=(const GenCadTables&) = delete;
    GenCadTables(GenCadTables&&) = default;
    GenCadTables& operator=(GenCadTables&&) = default;

    // The field without its quotes.
    GenCadText stripped(std::string_view field);
    // The records (not the indexes).
    bool sameRecords(const GenCadTables& other) const;
};

// ---- Fields of a line ----

// The fields of one line: separated by the separator (the blank; a tab is an ordinary character),
// runs of separators making no empty field, a double-quoted stretch kept together with its quotes.
// At most 100 fields and 32767 characters; more raise SubscriptError or OverflowError.
inline constexpr int kGenCadMaxFields = 100;
struct GenCadFields {
    std::array<std::string_view, kGenCadMaxFields + 1> tokens {}; // field k at index k, from 1
    int count = 0;
    // Field k, or the empty text past the last field.
    std::string_view field(int k) const
    {
        return k >= 1 && k <= count ? tokens[static_cast<std::size_t>(k)] : std::string_view {};
    }
    std::string_view keyword() const { return field(1); }
};
void IP_GenCad_SplitFields(std::string_view line, char separator, GenCadFields& fields);

// The text with every double quote removed.
std::string IP_GenCad_StripQuotes(std::string_view text);

// The lines of the file, each checked once for its length and number of fields, with the section
// marker that its first field is, if any. The section passes walk these lines and split only the
// lines of their own section.
class GenCadLines
{
public:
    // Markers 1 .. 16: the start and end markers of the eight sections ("$HEADER", "$ENDHEADER",
    // "$PADS", ...); 0 any other line.
    static std::uint8_t markerOf(std::string_view text);

    // The text must outlive this object. OverflowError or SubscriptError for a line that is too
    // long or has too many fields.
    explicit GenCadLines(std::string_view text);
    std::size_t size() const { return lines_.size(); }
    std::string_view text(std::size_t i) const { return lines_[i]; }
    std::uint8_t marker(std::size_t i) const { return markers_[i]; }
    // The first line of the marker, size() when no line has it.
    std::size_t firstLineOf(std::uint8_t marker) const { return firstLines_[marker]; }

private:
    HugePageVector<std::string_view> lines_;
    HugePageVector<std::uint8_t> markers_;
    std::array<std::size_t, 17> firstLines_ {};
};

// ---- Section passes ----

void IP_GenCad_ClearTables(GenCadTables& tables);
void IP_GenCad_ReadHeader(const GenCadLines& lines, GenCadTables& tables);
void IP_GenCad_ReadPads(const GenCadLines& lines, GenCadTables& tables);
void IP_GenCad_ReadPadstacks(const GenCadLines& lines, GenCadTables& tables);
void IP_GenCad_ReadShapes(const GenCadLines& lines, GenCadTables& tables);
void IP_GenCad_ReadComponents(const GenCadLines& lines, GenCadTables& tables);
void IP_GenCad_ReadSignals(const GenCadLines& lines, GenCadTables& tables);
void IP_GenCad_ReadTracks(const GenCadLines& lines, GenCadTables& tables);
void IP_GenCad_ReadRoutes(const GenCadLines& lines, GenCadTables& tables);

// Thou per file unit of a UNITS line (unit name as written, count); CadFileRefused for a USER,
// USERM or USERMM count of 0.
double IP_GenCad_UnitFactor(std::string_view unitName, std::int32_t count);

// The extents of a pad's outline: every point, line, arc and circle widens them.
struct GenCadSegment {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
class GenCadExtents
{
public:
    void point(double x, double y);
    void line(const GenCadSegment& s);
    // An arc counter-clockwise from (X1, Y1) to (X2, Y2) about the centre; a full circle when the
    // two ends meet.
    void arc(const GenCadSegment& s, double centreX, double centreY);
    void circle(double centreX, double centreY, double radius);
    void rectangle(double x, double y, double width, double height);
    // Width and height; 0 by 0 when nothing widened them.
    std::pair<double, double> size() const;

private:
    bool empty_ = true;
    double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
};

// Size of a finger pad from its first straight side and its first arc (X1, Y1, X2, Y2 of each):
// the straight length by the width; 0 by 0 for a slanted side.
std::pair<double, double> IP_GenCad_FingerSize(const GenCadSegment& side, const GenCadSegment& arc);

// ---- Builders ----

// Fills the indexes of the lookups; the section passes must be complete.
void IP_GenCad_IndexTables(GenCadTables& tables);

void IP_GenCad_BuildLayers(GenCadTables& tables);
// Returns how many pads were left out for being larger than 1000 thou.
std::size_t IP_GenCad_BuildPadsAndComponents(
    const GenCadTables& tables, CadBoardData& board, CadProgress& progress);
void IP_GenCad_BuildTracks(const GenCadTables& tables, CadBoardData& board, CadProgress& progress);
// First net number of the pads without a net: above every signal number of the file.
std::int32_t IP_GenCad_SinglePinStart(const GenCadTables& tables);
void IP_GenCad_AddSinglePinNets(const GenCadTables& tables, CadBoardData& board);
// Items "code - name", layer codes and displayed layer; CadFileRefused without layers.
void IP_GenCad_FillLayerCombo(const GenCadTables& tables, CadBoardData& board);

// Lookups (first match; the value in brackets when nothing matches).
LayerCode IP_GenCad_LayerCodeOf(const GenCadTables& tables, std::string_view name); // (-1)
std::int32_t IP_GenCad_NetNumberOfName(const GenCadTables& tables, std::string_view name); // (0)
std::string_view IP_GenCad_NetNameOfNumber(const GenCadTables& tables, std::int32_t number); // ("")
std::int32_t IP_GenCad_NetNumberOfPin(const GenCadTables& tables, std::string_view component,
    std::string_view pin); // (0)
double IP_GenCad_DrillOf(const GenCadTables& tables, std::string_view name); // (0)
// Pad of the padstack's first entry on the layer; for "ALL" its first entry on any layer.
std::string_view IP_GenCad_PadOfPadstack(const GenCadTables& tables, std::string_view padstack,
    std::string_view layer); // ("")
bool IP_GenCad_IsPadName(const GenCadTables& tables, std::string_view name);
// Whether the padstack's first run of entries holds a TOP and a BOTTOM pad.
bool IP_GenCad_IsThroughPadstack(const GenCadTables& tables, std::string_view padstack);
double IP_GenCad_TrackWidthOf(const GenCadTables& tables, std::string_view name); // (0)

// Geometry of a pin: the offset turned counter-clockwise (degrees of any sign, taken modulo 360,
// with the angle factor 0.0174533 per degree); the sizes of a rectangle (shape 6) exchanged for a
// turn of 90 or 270.
std::int16_t IP_GenCad_NormalAngle(std::int16_t degrees); // 0 .. 359
void IP_GenCad_RotateOffset(std::int16_t degrees, double& x, double& y);
void IP_GenCad_SwapRotatedSize(
    std::int16_t degrees, double& sizeX, double& sizeY, std::int16_t shape);

// ---- The read ----

// Every pass of one read: the sections into `tables`, then the board data.
void IP_GenCad_ReadPasses(CadRead& read, GenCadTables& tables);

} // namespace ktv
