#include "cadimport/neutral/kadesg_reader.h"

#include "cadimport/common/field_numbers.h"
#include "cadimport/native/native_support.h"
#include "cadimport/neutral/net_numbers.h"
#include "cadimport/neutral/plain_decimal.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/numbers.h"
#include "platform/compat/splitters.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ktv
{

namespace
{

    constexpr std::size_t kNameWidth = 50;
    constexpr std::size_t kMaxRecordLength = 32767;
    constexpr double kMicrometresToThou = 0.03937;

    // One "$D PCSHAPE" record: a pad code's shape and sizes in thou.
    struct PadCode {
        std::int16_t Shape = 0; // 1 round, 6 rectangle, 0 none
        std::int16_t SizeX = 0;
        std::int16_t SizeY = 0;
        std::int16_t Hole = 0;
    };

    class KadesGRead
    {
    public:
        explicit KadesGRead(CadRead& read)
            : read_(read)
        {
        }

        void run()
        {
            static constexpr Section kFirstPass[] = {
                { "$D SIGNAL", &KadesGRead::netRecord, "Loading Netlist : Reading Net Names...",
                    false },
                { "$D PCSHAPE", &KadesGRead::padCodeRecord,
                    "Loading Netlist : Reading Pad Codes...", true },
            };
            static constexpr Section kSecondPass[] = {
                { "$D PCPIN", &KadesGRead::pinRecord, nullptr, true },
                { "$D PCVIA", &KadesGRead::viaRecord, nullptr, true },
                { "$D PCROUTE", &KadesGRead::routeRecord, nullptr, true },
            };
            pass(kFirstPass);
            read_.status("Loading Netlist : Placing Components, Vias and Routes...");
            pass(kSecondPass);
            read_.singlePinStart = nets_.count() + 1;
        }

    private:
        struct Section {
            std::string_view name;
            void (KadesGRead::*record)(const FieldViews& fields);
            const char* status; // shown when the section begins; nullptr: none
            bool joined; // a record runs over lines up to one that holds ";"
        };

        // One pass over the lines: each line is tested for the pass's section names in order, and
        // the line that ends a section for the names after it. Every name begins with "$", so the
        // pass looks only at the lines that hold one, found by searching the text for it; lines
        // are read (and counted) only up to a line that holds a name.
        void pass(std::span<const Section> sections)
        {
            const std::string_view text = read_.text();
            LineReader lines(text);
            const auto named = [&](std::string_view line) {
                return std::ranges::any_of(sections, [&](const Section& section) {
                    return line.find(section.name) != std::string_view::npos;
                });
            };
            native::readLineAt([&] { return lines.lineNumber(); },
                [&] {
                    // Where the search goes on: the start of a line at or after the reader's.
                    std::size_t from = 0;
                    for (;;) {
                        const std::size_t dollar = text.find('$', from);
                        if (dollar == std::string_view::npos)
                            return;
                        // The line that holds it: a line ends at CR, LF or CR LF.
                        std::size_t start = dollar;
                        while (start > from && text[start - 1] != '\r' && text[start - 1] != '\n')
                            --start;
                        const std::size_t end
                            = std::min(text.find_first_of("\r\n", dollar), text.size());
                        if (!named(text.substr(start, end - start))) {
                            from = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
                            continue;
                        }
                        while (lines.position() < start)
                            lines.next();
                        std::string_view current = *lines.next();
                        for (const Section& section : sections)
                            if (current.find(section.name) != std::string_view::npos)
                                current = readSection(lines, section);
                        from = lines.position();
                    }
                });
        }

        // Reads the section's records; returns the line that ends it (one that begins with "$").
        std::string_view readSection(LineReader& lines, const Section& section)
        {
            const auto ended = [&] {
                return CadFileRefused("The file ends inside the " + std::string(section.name)
                        + " section; a section ends with a line that begins with \"$\".",
                    lines.lineNumber());
            };
            if (section.status)
                read_.status(section.status);
            if (!lines.nextNonBlank()) // the heading
                throw ended();
            for (;;) {
                const auto line = lines.nextNonBlank();
                if (!line)
                    throw ended();
                if (line->front() == '$')
                    return *line;
                // Blanks at the end of a line belong to no field.
                std::string_view record = trimRight(*line);
                // Nearly every record ends with its ";".
                if (section.joined && record.back() != ';'
                    && record.find(';') == std::string_view::npos) {
                    record_.assign(record);
                    for (bool closed = false; !closed;) {
                        const auto more = lines.nextNonBlank();
                        if (!more)
                            throw ended();
                        record_ += trimRight(*more);
                        if (record_.size() > kMaxRecordLength)
                            throw OverflowError();
                        closed = more->find(';') != std::string_view::npos;
                    }
                    record = record_;
                }
                fields_.splitAtCommas(record);
                (this->*section.record)(fields_);
            }
        }

        // The unit of a record's values from its field 1; any other word keeps the factor.
        void takeUnit(const FieldViews& f)
        {
            if (native::isKeyword(f.field(1), "MIL"))
                factor_ = 1;
            else if (native::isKeyword(f.field(1), "TMM"))
                factor_ = kMicrometresToThou;
        }
        double scaled(const FieldViews& f, int k) const { return factor_ * fieldValue(f.field(k)); }

        // A blank net name is no net: its pins become single-pin nets.
        std::int32_t netNumber(std::string_view name)
        {
            return nets_.find(native::storedText(name, kNameWidth));
        }
        // The pad code's record; records of one code that follow one another look it up once.
        const PadCode* padCode(std::int32_t code)
        {
            if (code != lastCode_) {
                const auto it = padCodes_.find(code);
                lastCode_ = code;
                lastPadCode_ = it == padCodes_.end() ? nullptr : &it->second;
            }
            return lastPadCode_;
        }

        // "$D SIGNAL": a net, numbered on from 1. The names are views into the text.
        void netRecord(const FieldViews& f)
        {
            nets_.append(native::storedText(f.field(2), kNameWidth));
        }

        // "$D PCSHAPE": a pad code, its size from its diameter or its outline.
        void padCodeRecord(const FieldViews& f)
        {
            takeUnit(f);
            const std::int32_t code = fieldInt32(f.field(2));
            PadCode pad;
            pad.Hole = toInt16(scaled(f, 6));
            const double type = fieldValue(f.field(3));
            if (type == 15 || type == 14) {
                pad.Shape = 1;
                pad.SizeX = toInt16(scaled(f, 4));
                if (type == 14 && pad.Hole > pad.SizeX)
                    pad.SizeX = pad.Hole;
            } else if (type == 11 || type == 13 || type == 16) {
                pad.Shape = 6;
                outlineSize(f, pad);
            }
            padCodes_.try_emplace(code, pad);
            lastCode_.reset();
            viaPad_ = pad;
        }

        // The bounding box of the outline points at fields 9, 12, 15 ...
        void outlineSize(const FieldViews& f, PadCode& pad) const
        {
            std::int32_t minX = 32000, minY = 32000, maxX = -32000, maxY = -32000;
            std::int32_t x = 0;
            for (int k = 9; k <= f.fieldCount(); k += 3) {
                const std::string_view field = f.field(k);
                const std::string_view digits = braceNumber(field);
                if (digits.data() != nullptr) {
                    const std::optional<double> value = wholeNumber(digits);
                    if (!value)
                        throw CadFileRefused("An outline point's X is not a number.");
                    x = toInt32(roundHalfEven(*value) * factor_);
                } else {
                    x = toInt32(x * factor_);
                }
                const std::int32_t y = toInt32(scaled(f, k + 1));
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
            pad.SizeX = toInt16(static_cast<double>(maxX) - minX);
            pad.SizeY = toInt16(static_cast<double>(maxY) - minY);
        }

        // The number text of a point's X field after its "<{" or "{"; a null view when the field
        // begins with neither.
        static std::string_view braceNumber(std::string_view field)
        {
            if (field.starts_with("<{"))
                return field.substr(2);
            if (field.starts_with("{"))
                return field.substr(1);
            return {};
        }

        // The points of a via or route record from field `first` on: X and Y fields in pairs.
        void readPoints(const FieldViews& f, int first)
        {
            points_.clear();
            std::int32_t x = 0;
            for (int k = first; k <= f.fieldCount(); k += 2) {
                const std::string_view digits = braceNumber(f.field(k));
                if (digits.data() != nullptr)
                    x = toInt32(roundHalfEven(fieldValue(digits)) * factor_);
                else
                    x = toInt32(x * factor_);
                points_.emplace_back(x, toInt32(scaled(f, k + 1)));
            }
        }

        // "$D PCPIN": a component pin.
        void pinRecord(const FieldViews& f)
        {
            takeUnit(f);
            const std::string_view net = f.field(4);
            const std::string_view code = f.field(15);
            const std::int16_t codeNumber
                = fieldInt16(code.substr(std::min<std::size_t>(1, code.size())));
            const PadCode* pad = padCode(codeNumber);
            std::int16_t access = IP_KadesG_BitLength(fieldInt32(f.field(14)));
            if (access == -1)
                access = 0;
            // The fields are written over those of the pin before, all of them that a pin sets:
            // no fresh record to clear for every pin.
            PadFields& pin = pinFields_;
            pin.NetNumber = netNumber(net);
            pin.NetName = net;
            pin.Component = f.field(2);
            pin.Pin = f.field(9);
            pin.HoleSize = pad ? pad->Hole : std::int16_t { 0 };
            pin.Plated = "P";
            pin.Access = access;
            pin.X = scaled(f, 6);
            pin.Y = scaled(f, 7);
            pin.FeatureShape = pad ? pad->Shape : std::int16_t { 0 };
            pin.FeatureSizeX = pad ? pad->SizeX : 0.0;
            pin.FeatureSizeY = pad ? pad->SizeY : 0.0;
            pin.PadCodeNumber = codeNumber;
            appendPad(read_.board.PadTable, pin);
        }

        // "$D PCVIA": a via pad at every point after the field that marks them.
        void viaRecord(const FieldViews& f)
        {
            takeUnit(f);
            const std::string_view net = f.field(2);
            const std::string_view code = f.field(6);
            const std::int16_t codeNumber
                = fieldInt16(code.substr(std::min<std::size_t>(1, code.size())));
            if (const PadCode* pad = padCode(codeNumber))
                viaPad_ = *pad;
            int marker = 7;
            while (marker <= f.fieldCount() && !f.field(marker).ends_with('>')
                && f.field(marker).find(';') == std::string_view::npos)
                ++marker;
            if (marker > f.fieldCount())
                throw CadFileRefused(
                    "A via record has no field that marks where its points begin.");
            readPoints(f, marker + 1);
            PadFields& via = viaFields_; // as the pins' fields
            via.NetNumber = netNumber(net);
            via.NetName = net;
            via.Component = "VIA";
            via.Plated = "P";
            via.FeatureShape = viaPad_.Shape;
            via.FeatureSizeX = static_cast<double>(viaPad_.SizeX);
            via.FeatureSizeY = static_cast<double>(viaPad_.SizeY);
            via.PadCodeNumber = codeNumber;
            for (const auto& [x, y] : points_) {
                via.X = static_cast<double>(x);
                via.Y = static_cast<double>(y);
                appendPad(read_.board.PadTable, via);
            }
        }

        // "$D PCROUTE": a track segment between every two successive points.
        void routeRecord(const FieldViews& f)
        {
            takeUnit(f);
            const std::int16_t layer = IP_KadesG_BitLength(fieldInt32(f.field(2)));
            const std::int16_t width = toInt16(scaled(f, 4));
            readPoints(f, 6);
            const std::int32_t net = netNumber(f.field(3));
            for (std::size_t k = 1; k < points_.size(); ++k)
                IP_Eagle_AddTrackSegment(read_.board.Tracks, net, points_[k - 1].first,
                    points_[k - 1].second, points_[k].first, points_[k].second, layer, width, 0);
        }

        CadRead& read_;
        double factor_ = 0; // thou per unit of the values; 0 until a record names its unit
        OrderedNetNumbers nets_;
        std::unordered_map<std::int32_t, PadCode> padCodes_; // first record of each code
        // The code looked up last and its record; none before the first look-up.
        std::optional<std::int32_t> lastCode_;
        const PadCode* lastPadCode_ = nullptr;
        PadCode viaPad_; // the shape and sizes of the via pads
        std::string record_; // a record joined from several lines
        FieldViews fields_;
        PadFields pinFields_; // the pad of the pin read last
        PadFields viaFields_; // the pad of the via point read last
        std::vector<std::pair<std::int32_t, std::int32_t>> points_;
    };

} // namespace

std::int16_t IP_KadesG_BitLength(std::int32_t mask)
{
    if (mask <= 0)
        return toInt16(mask);
    // A single bit: its place from 1, as the logarithm gives it.
    if ((mask & (mask - 1)) == 0)
        return static_cast<std::int16_t>(std::countr_zero(static_cast<std::uint32_t>(mask)) + 1);
    return toInt16(roundHalfEven(std::log(static_cast<double>(mask)) / std::log(2.0)) + 1);
}

void IP_KadesG_ReadPasses(CadRead& read)
{
    IP_IPCD356_ClearBoardData(read.board);
    KadesGRead(read).run();
}

const CadTextReader& kadesgReader()
{
    static const CadTextReader reader {
        {
            .dialogTitle = "Read Kades-G Database File",
            .filter = "Kades-G Database (*.dfb)|*.dfb",
            .failureText = kKadesGFailureText,
            .preparingText = "Loading Netlist : Preparing Data...",
            .singlePinText = "Loading Netlist : Assigning Single Pin Net Information...",
            .layerListText = "",
        },
        IP_KadesG_ReadPasses,
    };
    return reader;
}

bool IP_KadesG_ReadDatabase(ImportContext& context)
{
    return IP_ReadCadFile(context, kadesgReader());
}

} // namespace ktv
