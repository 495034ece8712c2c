/*
 * Reads the export-script files written for Eagle and Target into the board of a CadRead; their
 * section names differ only by the tool word in ExportScriptWords. ExportScriptRead makes one pass
 * over the whole text per step: the version check, then layers, signals, and pads and tracks
 * together. The signals pass must come before the pads and tracks pass, because pads and tracks
 * look their net names up in the numbers it fills. The layer names and the highest layer seen are
 * moved into a layer-list builder stored in the CadRead.
 */
#include "cadimport/neutral/export_script_reader.h"

#include "cadimport/native/native_support.h"
#include "cadimport/neutral/export_script_fields.h"
#include "cadimport/neutral/net_numbers.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"
#include "platform/compat/text_codec.h"

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <unordered_map>
#include <utility>

namespace ktv
{

namespace
{

    // Layer and signal names are cut to this many characters.
    constexpr std::size_t kNameWidth = 50;
    // Signals are counted with a 16-bit index.
    constexpr std::int32_t kMaxSignals = 32768;

    // The section names of one CAD tool.
    struct SectionNames {
        // For a word W the headers read "[W_EXPORTED_LAYERS]" and the end lines
        // "[END_W_EXPORTED_LAYERS]", and likewise for the other sections.
        explicit SectionNames(const ExportScriptWords& words)
        {
            const std::string w = words.word;
            file = "[" + w + "_EXPORTED_FILE]";
            layers = "[" + w + "_EXPORTED_LAYERS]";
            layersEnd = "[END_" + w + "_EXPORTED_LAYERS]";
            signals = "[" + w + "_EXPORTED_SIGNALS]";
            signalsEnd = "[END_" + w + "_EXPORTED_SIGNALS]";
            pads = "[" + w + "_EXPORTED_PADS]";
            padsEnd = "[END_" + w + "_EXPORTED_PADS]";
            tracks = "[" + w + "_EXPORTED_TRACKS]";
            tracksEnd = "[END_" + w + "_EXPORTED_TRACKS]";
        }
        std::string file, layers, layersEnd, signals, signalsEnd, pads, padsEnd, tracks, tracksEnd;
    };

    class ExportScriptRead
    {
    public:
        ExportScriptRead(CadRead& read, const ExportScriptWords& words)
            : read_(read)
            , words_(words)
            , names_(words)
        {
        }

        void run()
        {
            checkScriptVersion();
            read_.status("Loading Netlist : Reading Net Names...");
            readLayers();
            readSignals();
            read_.status("Loading Netlist : Placing Components and Tracks...");
            readPadsAndTracks();
            // One past the signal count: 120 signals give 121.
            read_.singlePinStart = signalNumbers_.count() + 1;
            // The names and the highest layer are moved into the stored builder. This is the last
            // step of run, so the moved-from map is not used again.
            read_.buildLayerList
                = [layers = std::move(layerNames_), bottom = highestLayer_](
                      CadBoardData& board) { buildLayerList(board, layers, bottom); };
        }

    private:
        // Runs one pass over the lines; a fault refuses the file at the line read last.
        template <class Pass> void pass(Pass&& body)
        {
            ExportScriptLines lines(read_.text());
            // Each pass starts again at the first line, and the line-number getter ties a fault to
            // the line read last.
            native::readLineAt([&] { return lines.lineNumber(); }, [&] { body(lines); });
        }

        void checkScriptVersion()
        {
            std::string version;
            // The line after the file header is tested too, since nextAfterHeader has already made
            // it current. The first line that isKeyword matches with VERSION ends the pass.
            pass([&](ExportScriptLines& lines) {
                bool headerSeen = false;
                while (lines.next()) {
                    if (lines.first() == names_.file) {
                        lines.nextAfterHeader();
                        headerSeen = true;
                    }
                    if (headerSeen && native::isKeyword(lines.first(), "VERSION")) {
                        version = IP_Eagle_RemoveApostrophes(lines.fields().field(2));
                        return;
                    }
                }
            });
            // Any difference refuses the file with a message naming both versions.
            if (version != words_.version)
                throw CadFileRefused::warningAfterFileName(
                    IP_Eagle_VersionMessage(words_, version));
        }

        // Calls `record` with every line of the section between `header` and `end`; the pass
        // stops at the first end line.
        template <class Record>
        void readSection(
            const std::string& header, const std::string& end, const char* what, Record&& record)
        {
            pass([&](ExportScriptLines& lines) {
                bool taking = false;
                while (lines.next()) {
                    // A header line never reaches record, because nextAfterHeader replaces it. The
                    // line after it is checked for the end line before it is taken, so a header
                    // followed by its end line gives an empty section.
                    if (lines.first() == header) {
                        lines.nextAfterHeader();
                        taking = true;
                    }
                    if (lines.first() == end)
                        return;
                    // A blank line is no record.
                    if (taking && lines.fields().fieldCount() > 0)
                        record(lines.fields());
                }
                // Reaching the end of the text inside a section refuses the file at its last line.
                if (taking)
                    throw CadFileRefused(std::string("The ") + what + " section has no end line.",
                        lines.lineNumber());
            });
        }

        void readLayers()
        {
            std::string scratch;
            readSection(
                names_.layers, names_.layersEnd, "layers", [&](const ExportScriptFields& f) {
                    // Field 2 is the layer number and field 1 its name; a number seen twice keeps
                    // its first name.
                    const std::int32_t number = toInt32(f.number(2));
                    const std::string_view name = f.text(1, scratch);
                    layerNames_.try_emplace(
                        number, trimBlanks(name.substr(0, std::min(name.size(), kNameWidth))));
                });
        }

        void readSignals()
        {
            std::string scratch;
            readSection(
                names_.signals, names_.signalsEnd, "signals", [&](const ExportScriptFields& f) {
                    // A signal line after 32768 signals refuses the file, which keeps every number
                    // within the 16-bit index.
                    if (signalNumbers_.count() >= kMaxSignals)
                        throw CadFileRefused("The file holds more than 32,768 signals.");
                    std::string_view name = f.text(1, scratch);
                    // A view into scratch marks a name whose apostrophes had to be removed. It is
                    // copied into keptNames_ before the next line overwrites scratch. A deque
                    // keeps its elements in place as it grows, so the views held by signalNumbers_
                    // stay valid.
                    if (name.data() == scratch.data())
                        name = keptNames_.emplace_back(scratch);
                    signalNumbers_.append(native::storedText(name, kNameWidth));
                });
        }

        // A blank signal name is no net: its pins become single-pin nets.
        std::int32_t signalNumber(std::string_view name)
        {
            return signalNumbers_.find(native::storedText(name, kNameWidth));
        }

        void readPadsAndTracks()
        {
            pass([&](ExportScriptLines& lines) {
                bool inPads = false, inTracks = false;
                const auto unended = [&](const char* what) {
                    return CadFileRefused(std::string("The ") + what + " section has no end line.",
                        lines.lineNumber());
                };
                while (lines.next()) {
                    // Pads and tracks are read in one pass. Opening one section while the other is
                    // open, or ending the tracks while the pads are open, refuses the file.
                    if (lines.first() == names_.pads) {
                        if (inTracks)
                            throw unended("tracks");
                        lines.nextAfterHeader();
                        inPads = true;
                    }
                    // The end line clears inPads; it then belongs to neither section and is
                    // skipped like any line outside them.
                    if (lines.first() == names_.padsEnd)
                        inPads = false;
                    if (lines.first() == names_.tracks) {
                        if (inPads)
                            throw unended("pads");
                        lines.nextAfterHeader();
                        inTracks = true;
                    }
                    if (lines.first() == names_.tracksEnd) {
                        if (inPads)
                            throw unended("pads");
                        // The tracks end line ends the pass, so a pads section after it is not
                        // read.
                        return;
                    }
                    if (lines.fields().fieldCount() == 0)
                        continue;
                    if (inPads)
                        addPad(lines.fields());
                    if (inTracks)
                        addTrack(lines.fields());
                }
                if (inPads)
                    throw unended("pads");
                if (inTracks)
                    throw unended("tracks");
            });
        }

        // The pad's fields are written over those of the pad before, all of them that a pad
        // of the file sets: no fresh record to clear for every pad.
        void addPad(const ExportScriptFields& f)
        {
            PadFields& pad = pad_;
            // Each text field has its own scratch, since net, component, pin and package are all
            // held at once.
            const std::string_view net = f.text(4, scratch_[3]);
            pad.NetNumber = signalNumber(net);
            pad.NetName = net;
            pad.Component = f.text(1, scratch_[0]);
            pad.Pin = f.text(2, scratch_[1]);
            pad.PackageDescription = f.text(3, scratch_[2]);
            // Every pad of these files is taken as plated.
            pad.Plated = "P";
            pad.FeatureRotation = f.int16(5);
            (void)f.int16(6); // handed on by the script, not kept
            pad.Access = f.int16(7);
            pad.X = f.int32(8);
            pad.Y = f.int32(9);
            pad.FeatureShape = f.int16(10);
            std::int32_t sizeX = f.int32(11);
            std::int32_t sizeY = f.int32(12);
            pad.HoleSize = f.int16(13);
            IP_Target_AddPad(read_.board.PadTable, pad, sizeX, sizeY);
            // The access layer of field 7 can raise the highest layer used for the layer list.
            highestLayer_ = std::max(highestLayer_, pad.Access);
        }

        void addTrack(const ExportScriptFields& f)
        {
            // Field 1 is the net name, 2 the layer and 3 the width; fields 4 to 7 are handed on in
            // that order.
            const std::int32_t net = signalNumber(f.text(1, scratch_[0]));
            const std::int16_t layer = f.int16(2);
            const std::int16_t width = f.int16(3);
            IP_Eagle_AddTrackSegment(read_.board.Tracks, net, f.int32(4), f.int32(5), f.int32(6),
                f.int32(7), layer, width, 0);
            highestLayer_ = std::max(highestLayer_, layer);
        }

        // Layer codes "00", "01" and `bottom`, the highest layer of a pad or track (at least
        // "02"); one item per layer from 1 to that one, its number, " - " and its name (empty when
        // the file names no layer of that number).
        static void buildLayerList(CadBoardData& board,
            const std::unordered_map<std::int32_t, std::string>& names, LayerCode bottom)
        {
            board.LayerCodeThrough = "00";
            board.LayerCodeTop = "01";
            // Example: pads and tracks up to layer 16 give bottom "16" and items "1 - <name>" to
            // "16 - <name>". With no layer above 2, bottom is "02" and there are two items.
            board.LayerCodeBottom = bottom > 2 ? std::to_string(bottom) : "02";
            board.LayerList.clear();
            board.LayerList.reserve(static_cast<std::size_t>(bottom));
            for (std::int32_t n = 1; n <= bottom; ++n) {
                const auto name = names.find(n);
                board.LayerList.push_back(
                    std::to_string(n) + " - " + (name == names.end() ? "" : name->second));
            }
            board.DisplayLayer = 1;
        }

        CadRead& read_;
        const ExportScriptWords& words_;
        const SectionNames names_;
        std::unordered_map<std::int32_t, std::string> layerNames_; // first name of each number
        OrderedNetNumbers signalNumbers_;
        // Signal names that were written with apostrophes: their text lies in the scratch, which
        // the next line overwrites, and the table of numbers keeps views of the names it holds.
        std::deque<std::string> keptNames_;
        std::array<std::string, 4> scratch_;
        PadFields pad_;
        LayerCode highestLayer_ = 2; // of the pads and tracks so far, at least 2
    };

    CadReaderTexts exportScriptTexts(const char* title, const char* filter, const char* failureText)
    {
        return {
            .dialogTitle = title,
            .filter = filter,
            .failureText = failureText,
            .preparingText = "",
            .singlePinText = "Loading Netlist : Assigning Single Pin Net Information...",
            .layerListText = "Loading Layer List : Assigning board layer information...",
        };
    }

} // namespace

std::string IP_Eagle_VersionMessage(const ExportScriptWords& words, const std::string& version)
{
    // The text begins with a blank and breaks its lines with CR LF. The version read from the file
    // is converted from code page 1252 to UTF-8.
    return std::string(" Was converted with a script that does not match this input processor.\r\n")
        + "Input processor Version = " + words.version + "\r\n" + words.versionLabel
        + cp1252ToUtf8(version);
}

void IP_Eagle_ReadPasses(CadRead& read, const ExportScriptWords& words)
{
    // The board data is cleared before any pass adds to it.
    IP_IPCD356_ClearBoardData(read.board);
    ExportScriptRead(read, words).run();
}

const CadTextReader& eagleReader()
{
    // Built once on the first call and shared by every later call. The Eagle and Target readers
    // differ only in their texts and their words.
    static const CadTextReader reader {
        exportScriptTexts("Read Eagle KTV730 Export File", "Eagle KTV730 Export File (*.ekt)|*.ekt",
            kEagleFailureText),
        [](CadRead& read) { IP_Eagle_ReadPasses(read, kEagleWords); },
    };
    return reader;
}

const CadTextReader& targetReader()
{
    static const CadTextReader reader {
        exportScriptTexts("Open Target Export File", "Target-KTV730 Export File (*.tkt)|*.tkt",
            kTargetFailureText),
        [](CadRead& read) { IP_Eagle_ReadPasses(read, kTargetWords); },
    };
    return reader;
}

bool IP_Eagle_ReadExportFile(ImportContext& context)
{
    return IP_ReadCadFile(context, eagleReader());
}

bool IP_Target_ReadExportFile(ImportContext& context)
{
    return IP_ReadCadFile(context, targetReader());
}

} // namespace ktv
