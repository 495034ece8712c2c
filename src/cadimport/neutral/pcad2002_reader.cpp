/*
 * Reads P-CAD 2002 export files (*.pkt) into the board data of a CadRead in two passes over the
 * text. The first pass collects the LAYER lines of the layers section. The second adds a pad for
 * every line of the pads section and a track segment for every line of the tracks section.
 * Pcad2002Read keeps the collected layers, the TotalNets count and one reused pad record between
 * lines. After both passes, run sets where single-pin net numbers start and stores a callback on
 * the read that sorts the layers and fills the layer codes and layer list.
 */
#include "cadimport/neutral/pcad2002_reader.h"

#include "cadimport/common/field_numbers.h"
#include "cadimport/native/native_support.h"
#include "cadimport/neutral/export_script_fields.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

namespace ktv
{

namespace
{

    constexpr std::string_view kFileHeader = "[PCAD_EXPORTED_FILE]";

    class Pcad2002Read
    {
    public:
        explicit Pcad2002Read(CadRead& read)
            : read_(read)
        {
        }

        void run()
        {
            readLayers();
            read_.status("Loading Netlist : Placing Components and Tracks...");
            readPadsAndTracks();
            // Single-pin nets are numbered on from the file's net count; a file without one
            // numbers them on from its highest net.
            double start = 1;
            // Example: with no TotalNets line and pads on nets 3 and 7, start is 8; with TotalNets
            // 12 it is 13 whatever the pads hold.
            if (totalNets_)
                start = static_cast<double>(*totalNets_) + 1;
            else
                for (const PadRecord& pad : std::as_const(read_.board.PadTable).records())
                    start = std::max(start, static_cast<double>(pad.NetNumber) + 1);
            read_.singlePinStart = toInt32(start);
            // Mutable because buildLayerList sorts the captured vector in place; layers_ is left
            // empty by the move.
            read_.buildLayerList = [layers = std::move(layers_)](CadBoardData& board) mutable {
                buildLayerList(board, layers);
            };
        }

    private:
        // Runs one pass over the lines; a fault refuses the file at the line read last.
        template <class Pass> void pass(Pass&& body)
        {
            ExportScriptLines lines(read_.text());
            native::readLineAt([&] { return lines.lineNumber(); }, [&] { body(lines); });
        }

        // A field that must be a number as a whole, rounded to 32 bits.
        static std::int32_t integerText(const ExportScriptFields& f, int k, const char* what)
        {
            // Three conversions are tried in turn: a plain whole number, a plain decimal rounded
            // to 32 bits, then wholeNumber for any other form. Only when all three fail is the
            // file refused, naming `what`.
            std::int32_t whole = 0;
            if (plainWhole(f.field(k), whole))
                return whole;
            double plain = 0;
            if (plainDecimal(f.field(k), plain))
                return toInt32(plain);
            const std::optional<double> value = wholeNumber(f.field(k));
            if (!value)
                throw CadFileRefused(std::string("The ") + what + " is not a whole number.");
            return toInt32(*value);
        }

        void readLayers()
        {
            pass([&](ExportScriptLines& lines) {
                bool inSection = false;
                std::string scratch;
                while (lines.next()) {
                    // The end line stops the pass even if no start line came before it.
                    if (lines.first() == "[END_PCAD_EXPORTED_LAYERS]")
                        return;
                    if (lines.first() == "[PCAD_EXPORTED_LAYERS]")
                        inSection = true;
                    const ExportScriptFields& f = lines.fields();
                    // Outside the section, and for lines whose first field is not LAYER, nothing
                    // is collected; field 4 is the layer's number and field 3 its name.
                    if (!inSection || f.text(1, scratch) != "LAYER")
                        continue;
                    const std::int32_t number = integerText(f, 4, "layer number");
                    layers_.push_back({ number, std::string(f.text(3, scratch)) });
                    read_.status("Loading Layers : " + layers_.back().Name);
                }
                // A text with no layers section at all ends the pass without layers.
                if (inSection)
                    throw CadFileRefused("The layers section has no end line.");
            });
        }

        void readPadsAndTracks()
        {
            // Without the file header as its whole first line the file holds no pads or tracks.
            const auto first = LineReader(read_.text()).next();
            if (!first || trimRight(*first) != kFileHeader)
                return;
            pass([&](ExportScriptLines& lines) {
                // Passes over the header line checked above.
                lines.next();
                while (lines.next()) {
                    const ExportScriptFields& f = lines.fields();
                    // A TotalNets line outside the sections sets the count; a later one replaces
                    // an earlier one.
                    if (lines.first() == "TotalNets")
                        totalNets_ = toInt32(f.number(2));
                    // `f` is taken once per outer line, but addPad and addTrack read it after
                    // section has called next(). They rely on fields() returning the same object
                    // that each next() refills.
                    if (lines.first() == "[PCAD_EXPORTED_PADS]")
                        section(lines, "[END_PCAD_EXPORTED_PADS]", "pads", [&] { addPad(f); });
                    if (lines.first() == "[PCAD_EXPORTED_TRACKS]")
                        section(
                            lines, "[END_PCAD_EXPORTED_TRACKS]", "tracks", [&] { addTrack(f); });
                }
            });
        }

        // Calls `record` for every line up to the section's end line.
        template <class Record>
        static void section(
            ExportScriptLines& lines, std::string_view end, const char* what, Record&& record)
        {
            // Running out of lines before `end` refuses the file at the line read last.
            for (;;) {
                if (!lines.next())
                    throw CadFileRefused(std::string("The ") + what + " section has no end line.",
                        lines.lineNumber());
                if (lines.first() == end)
                    return;
                // A blank line is no record.
                if (lines.fields().fieldCount() > 0)
                    record();
            }
        }

        // The pad's fields are written over those of the pad before, all of them that a pad
        // of the file sets: no fresh record to clear for every pad.
        void addPad(const ExportScriptFields& f)
        {
            PadFields& pad = pad_;
            pad.NetNumber = integerText(f, 4, "net number");
            pad.NetName = f.text(5, scratch_[3]);
            pad.Component = f.text(1, scratch_[0]);
            pad.Pin = f.field(2);
            pad.PackageDescription = f.text(3, scratch_[2]);
            pad.X = f.number(7);
            pad.Y = f.number(8);
            pad.Access = f.int16(6);
            pad.FeatureShape = f.int16(9);
            pad.FeatureSizeX = f.number(10);
            pad.FeatureSizeY = f.number(11);
            // The hole's diameter, then whether it is plated (1).
            pad.HoleSize = f.int16(12);
            // Only a field 13 of exactly 1 counts as plated; any other value gives "U".
            pad.Plated = f.number(13) == 1 ? "P" : "U";
            const double rotation = f.number(14);
            pad.FeatureRotation = toInt16(rotation);
            // Only shape 6 at 90 or 270 degrees swaps its sizes, so that X 40 and Y 20 become X 20
            // and Y 40. The new Y passes through toInt16, while the new X keeps Y's value as read.
            if ((rotation == 90 || rotation == 270) && pad.FeatureShape == 6) {
                const double sizeY = pad.FeatureSizeY;
                pad.FeatureSizeY = toInt16(pad.FeatureSizeX);
                pad.FeatureSizeX = sizeY;
            }
            appendPad(read_.board.PadTable, pad);
        }

        void addTrack(const ExportScriptFields& f)
        {
            // Fields 1 to 7 go to the track segment in file order, with 0 as the last argument, as
            // the Morlix reader passes it.
            IP_Eagle_AddTrackSegment(read_.board.Tracks, f.int32(1), f.int32(2), f.int32(3),
                f.int32(4), f.int32(5), f.int16(6), f.int16(7), 0);
        }

        // The layer codes "00", the first and the last layer's number; one item per layer in
        // order of number, its number, " - " and its name. A file without layers is refused.
        static void buildLayerList(CadBoardData& board, std::vector<NamedLayer>& layers)
        {
            IP_PCAD2002_SortLayers(layers);
            // Defaults for a read without layers; with layers, e.g. numbered 10, 1 and 2, the sort
            // makes the top code "1" and the bottom "10".
            board.LayerCodeThrough = "00";
            board.LayerCodeTop = "01";
            board.LayerCodeBottom = "02";
            if (!layers.empty()) {
                board.LayerCodeTop = std::to_string(layers.front().Number);
                board.LayerCodeBottom = std::to_string(layers.back().Number);
            }
            IP_FillNamedLayerList(board, layers, " - ");
        }

        CadRead& read_;
        std::vector<NamedLayer> layers_;
        std::optional<std::int32_t> totalNets_;
        std::array<std::string, 4> scratch_;
        PadFields pad_;
    };

} // namespace

// Shell sort by Number with gaps from the 1, 4, 13, 40 ... series. For 13 layers or fewer only the
// gap 1 runs, a plain insertion sort that keeps layers of equal number in their order; larger gaps
// may not. Example with 20 layers: the gap grows to 40, is divided to 4, and the sort runs with
// gaps 4 then 1.
void IP_PCAD2002_SortLayers(std::vector<NamedLayer>& layers)
{
    const std::size_t n = layers.size();
    std::size_t step = 1;
    if (n > 13) {
        while (step < n)
            step = 3 * step + 1;
        step /= 9;
    }
    // Dividing the gap 1 by 3 gives 0, which ends the loop, so the unsigned gap never wraps.
    for (; step >= 1; step /= 3) {
        for (std::size_t i = step; i < n; ++i) {
            NamedLayer placed = std::move(layers[i]);
            std::size_t j = i;
            while (j >= step && layers[j - step].Number > placed.Number) {
                layers[j] = std::move(layers[j - step]);
                j -= step;
            }
            layers[j] = std::move(placed);
        }
    }
}

void IP_PCAD2002_ReadPasses(CadRead& read)
{
    // The board data is cleared first so a read starts from empty tables rather than adding to an
    // earlier board.
    IP_IPCD356_ClearBoardData(read.board);
    Pcad2002Read(read).run();
}

const CadTextReader& pcad2002Reader()
{
    static const CadTextReader reader {
        {
            .dialogTitle = "Read P-CAD 2002 Export File",
            .filter = "PCAD 2002 Export File (*.pkt)|*.pkt",
            .failureText = kPcad2002FailureText,
            .preparingText = "",
            .singlePinText = "Loading Netlist : Assigning Single Pin Net Information...",
            .layerListText = "Loading Layer List : Assigning board layer information...",
        },
        IP_PCAD2002_ReadPasses,
    };
    return reader;
}

bool IP_PCAD2002_ReadExportFile(ImportContext& context)
{
    // The common file read shows the dialog with this reader's texts and runs
    // IP_PCAD2002_ReadPasses on the file's text.
    return IP_ReadCadFile(context, pcad2002Reader());
}

} // namespace ktv
