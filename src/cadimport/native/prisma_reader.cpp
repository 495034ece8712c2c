#include "cadimport/native/prisma_reader.h"

#include "cadimport/common/field_numbers.h"
#include "cadimport/common/line_ends.h"
#include "cadimport/common/name_keys.h"
#include "cadimport/common/named_layers.h"
#include "cadimport/common/pin_index.h"
#include "cadimport/common/view_map.h"
#include "cadimport/native/native_support.h"
#include "cadimport/neutral/plain_decimal.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/memory_advice.h"
#include "platform/compat/splitters.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ktv
{

namespace
{

    constexpr std::size_t kPrismaMaxLine = 32767;
    // Degrees to radians as the file's writer turns them.
    constexpr double kDegrees = 0.0174533;

    struct PrismaLayer {
        std::int32_t Number = 0;
        std::string Name;
        std::string TechnologyName;
    };

    struct PrismaGramac {
        bool Via = false; // a via element; else a track element
        std::int32_t SizeX = 0;
        std::int32_t SizeY = 0;
        std::int32_t Drill = 0;
        bool AllLayers = false; // the element's layer field is "*PHY"
    };

    struct PrismaTerminal {
        std::string Gramac;
        const PrismaGramac* Macro = nullptr; // the gramac of the name, found once; none: null
        std::string Terminal;
        std::int32_t X = 0;
        std::int32_t Y = 0;
        std::int16_t Rotation = 0;
    };

    struct PrismaNet {
        std::string_view Name; // a view of the text, or of a name kept by the read
        std::int32_t Number = 0;
    };

    // True when `text` is `word`, compared at the word's length, known here.
    template <std::size_t N> bool is(std::string_view text, const char (&word)[N])
    {
        return text.size() == N - 1 && std::memcmp(text.data(), word, N - 1) == 0;
    }

    // A name as the file writes it: without its apostrophes and, when it ends with ";", without
    // its semicolons.
    std::string cleaned(std::string_view field)
    {
        std::string name;
        name.reserve(field.size());
        for (const char c : field)
            if (c != '\'')
                name += c;
        if (name.ends_with(';'))
            std::erase(name, ';');
        return name;
    }

    std::int32_t number32(std::string_view field)
    {
        return fieldInt32(field);
    }
    std::int16_t number16(std::string_view field)
    {
        return fieldInt16(field);
    }
    // A field that must hold a whole number of 16 bits.
    std::int16_t whole16(std::string_view field)
    {
        const auto value = wholeNumber(field);
        if (!value)
            throw CadFileRefused(
                "\"" + std::string(field) + "\" is not a number where the file must give one.");
        return toInt16(*value);
    }

    // The fields of a line split at blanks, an apostrophe opening or closing a quoted part in
    // which blanks are text (as FieldViews::splitQuoted splits them, empty fields dropped), split
    // only as far as they are looked at: most lines are read for a few fields at their start.
    class LineFields
    {
    public:
        // `line` lies in a text that ends at `textEnd`.
        void reset(std::string_view line, const char* textEnd)
        {
            line_ = line;
            textEnd_ = textEnd;
            count_ = 0;
            rest_ = !line.empty();
            masked_ = false;
            at_ = 0;
        }
        // Field k (1-based) or the empty text past the last field.
        [[gnu::always_inline]] std::string_view field(int k)
        {
            if (k > count_ && rest_) [[unlikely]]
                splitTo(k);
            return k >= 1 && k <= count_ ? fields_[static_cast<std::size_t>(k)]
                                         : std::string_view {};
        }
        // Splits the whole line; more fields than a line may hold raise SubscriptError.
        void splitAll() { splitTo(std::numeric_limits<int>::max()); }
        // Field 1, found in the first sixteen characters when it ends there before any
        // apostrophe, without splitting the line.
        std::string_view first()
        {
#if defined(__SSE2__)
            if (count_ == 0 && rest_ && static_cast<std::size_t>(textEnd_ - line_.data()) >= 16) {
                const __m128i block
                    = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line_.data()));
                const auto blanks = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(' '))));
                const auto apostrophes = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\''))));
                const auto start = static_cast<std::size_t>(std::countr_zero(~blanks));
                const unsigned stops = (blanks | apostrophes | 0x10000u) >> start;
                const std::size_t end = start + static_cast<std::size_t>(std::countr_zero(stops));
                if (start < line_.size() && (end >= line_.size() || (blanks >> end & 1) != 0))
                    return line_.substr(start, std::min(end, line_.size()) - start);
            }
#endif
            return field(1);
        }
        // The points of a line short enough for its masks, one bit a character; nothing for a
        // longer line.
        std::optional<std::uint64_t> points()
        {
            if (count_ == 0 && rest_)
                maskWhereShort();
            return masked_ ? std::optional<std::uint64_t>(points_) : std::nullopt;
        }

    private:
        static constexpr std::size_t kMasked = 64; // the longest line split through its masks

        // Splits the line up to field k or its end. A field starts at a character that is not a
        // blank and ends before a blank outside apostrophes.
        [[gnu::noinline]] void splitTo(int k)
        {
            if (count_ == 0)
                maskWhereShort();
            if (masked_)
                splitMasked(k);
            else
                splitEach(k);
        }

        void maskWhereShort()
        {
            if (!masked_ && line_.size() <= kMasked
                && static_cast<std::size_t>(textEnd_ - line_.data()) >= kMasked)
                mask();
        }

        // The first and the last characters of the fields, one bit a character. The blanks that
        // separate fields are those with an even number of apostrophes before them; the line
        // and what follows it in the text are compared sixteen characters at a time.
        void mask()
        {
            std::uint64_t blanks = 0, apostrophes = 0, points = 0;
#if defined(__SSE2__)
            const __m128i blank = _mm_set1_epi8(' '), apostrophe = _mm_set1_epi8('\''),
                          point = _mm_set1_epi8('.');
            for (std::size_t i = 0; i < kMasked; i += 16) {
                const __m128i block
                    = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line_.data() + i));
                blanks |= std::uint64_t(static_cast<std::uint16_t>(
                              _mm_movemask_epi8(_mm_cmpeq_epi8(block, blank))))
                    << i;
                apostrophes |= std::uint64_t(static_cast<std::uint16_t>(
                                   _mm_movemask_epi8(_mm_cmpeq_epi8(block, apostrophe))))
                    << i;
                points |= std::uint64_t(static_cast<std::uint16_t>(
                              _mm_movemask_epi8(_mm_cmpeq_epi8(block, point))))
                    << i;
            }
#else
            for (std::size_t i = 0; i < line_.size(); ++i) {
                blanks |= std::uint64_t(line_[i] == ' ') << i;
                apostrophes |= std::uint64_t(line_[i] == '\'') << i;
                points |= std::uint64_t(line_[i] == '.') << i;
            }
#endif
            // Each bit of `quoted` is the parity of the apostrophes up to its character.
            std::uint64_t quoted = apostrophes;
            for (int shift = 1; shift < 64; shift *= 2)
                quoted ^= quoted << shift;
            const std::uint64_t inLine
                = line_.size() == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << line_.size()) - 1;
            const std::uint64_t text = ~(blanks & ~quoted) & inLine;
            points_ = points & inLine;
            starts_ = text & ~(text << 1);
            ends_ = text & ~(text >> 1);
            masked_ = true;
        }

        void splitMasked(int k)
        {
            // Held apart from the table of fields, which every field stored would otherwise
            // make the compiler read them again from.
            const char* const data = line_.data();
            std::uint64_t starts = starts_, ends = ends_;
            std::string_view* const fields = fields_.data();
            int count = count_;
            for (; count < k && starts != 0; starts &= starts - 1, ends &= ends - 1) {
                const auto start = static_cast<std::size_t>(std::countr_zero(starts));
                const auto last = static_cast<std::size_t>(std::countr_zero(ends));
                fields[++count] = { data + start, last + 1 - start };
            }
            starts_ = starts;
            ends_ = ends;
            count_ = count;
            rest_ = starts != 0;
        }

        void splitEach(int k)
        {
            const char* text = line_.data();
            const std::size_t size = line_.size();
            std::size_t i = at_;
            int count = count_;
            while (count < k) {
                while (i < size && text[i] == ' ')
                    ++i;
                if (i == size)
                    break;
                const std::size_t start = i;
                while (i < size && text[i] != ' ') {
                    if (text[i++] == '\'') {
                        while (i < size && text[i] != '\'')
                            ++i;
                        i += i < size ? 1 : 0;
                    }
                }
                if (count >= TokenTable::kMaxFields)
                    throw SubscriptError();
                fields_[static_cast<std::size_t>(++count)] = { text + start, i - start };
                i += i < size ? 1 : 0;
            }
            at_ = i;
            count_ = count;
            rest_ = i < size;
        }

        std::string_view line_;
        const char* textEnd_ = nullptr;
        int count_ = 0;
        bool rest_ = false; // fields may follow the last one split
        bool masked_ = false;
        std::size_t at_
            = 0; // of a line split a character at a time: where the next field's search begins
        std::uint64_t starts_ = 0; // of a masked line: the first characters of the fields not split
        std::uint64_t ends_ = 0; // and their last characters
        std::uint64_t points_ = 0; // and its points
        std::array<std::string_view, TokenTable::kMaxFields + 1> fields_ {};
    };

    class PrismaRead
    {
    public:
        // A name as cleaned() gives it, viewed in the field when it stands there as it is, else
        // kept in names_.
        std::string_view cleanedName(std::string_view field)
        {
            // Mostly a name in apostrophes with neither apostrophes nor semicolons inside it,
            // perhaps with semicolons after it: the text between them.
            const char* name = field.data();
            std::size_t size = field.size();
            while (size > 0 && name[size - 1] == ';')
                --size;
            if (size >= 2 && name[0] == '\'' && name[size - 1] == '\'') {
                ++name;
                size -= 2;
            }
            unsigned other = 0;
            for (std::size_t i = 0; i < size; ++i)
                other |= static_cast<unsigned>(name[i] == '\'')
                    | static_cast<unsigned>(name[i] == ';');
            if (other == 0)
                return { name, size };
            return otherName(field);
        }
        [[gnu::noinline]] std::string_view otherName(std::string_view field)
        {
            std::string name = cleaned(field);
            const std::size_t at = field.find(name);
            if (at != std::string_view::npos)
                return field.substr(at, name.size());
            return names_.emplace_back(std::move(name));
        }

        explicit PrismaRead(CadRead& read)
            : read_(read)
        {
        }

        void run()
        {
            IP_GenCad_ClearBoardData(read_.board);
            // The lines, counted by their ends (CR alone when there is no LF): room for every
            // line in the table of lines read and a connection a line in the connection table,
            // which are never rebuilt as they grow.
            const std::string_view text = read_.text();
            const std::size_t ends = countByte(text, '\n');
            const std::size_t lines = (ends > 0 ? ends : countByte(text, '\r')) + 1;
            if (text.size() < kTabled)
                readLines_.reserve(lines);
            checkVersion();
            readLayerPlan();
            boardTechnology_ = layers_.empty() ? std::string() : layers_.front().TechnologyName;
            readTechnology();
            readGramacMacros();
            connections_.reserve(std::min<std::size_t>(lines, kCadPadLimit), 0);
            readNetTracksAndVias();
            connections_.finish();
            readPartsAndPins();
            placeComponents();
            buildLayerList();
            read_.status("Done");
        }

    private:
        static constexpr std::size_t kNoIndex = std::numeric_limits<std::size_t>::max();
        // Where a line starts.
        struct LineStart {
            std::size_t position = std::string_view::npos;
            std::size_t lines = 0; // the lines before it
            std::size_t index = kNoIndex; // its place in readLines_
        };
        struct Section {
            std::string_view name;
            LineStart start {};
        };
        // A text shorter than this keeps its checked lines in a table, with offsets and numbers
        // of 32 bits.
        static constexpr std::size_t kTabled = std::numeric_limits<std::uint32_t>::max();
        struct ReadLine {
            std::uint32_t start = 0;
            std::uint32_t size = 0;
            std::uint32_t number = 0;
        };

        // Field k of the line, split when a pass first looks at it: most passes look only at the
        // whole line until their section begins, and most lines are read for a few fields.
        [[gnu::always_inline]] std::string_view field(int k) const { return fields_.field(k); }

        // The line `number`, read: `line_` and its fields.
        // A line of the table of lines checked: no longer checked.
        void splitChecked(std::string_view line)
        {
            line_ = trimRight(line);
            const std::string_view text = read_.text();
            fields_.reset(line, text.data() + text.size());
        }

        void split(std::string_view line, std::size_t number)
        {
            if (line.size() > kPrismaMaxLine)
                throw CadFileRefused("The line is longer than 32767 characters.");
            // Blanks at the end of a line are not part of it: the closing lines of the blocks
            // are told apart by their indentation alone.
            line_ = trimRight(line);
            const std::string_view text = read_.text();
            fields_.reset(line, text.data() + text.size());
            const std::size_t end
                = static_cast<std::size_t>(line.data() - text.data()) + line.size();
            if (end <= checkedTo_)
                return;
            // A line that may hold more fields than a line can is split at once, so that it
            // refuses the file whether a pass looks at its fields or not: the first pass to
            // reach it, as every pass reads from the first line on.
            if (line.size() >= TokenTable::kMaxFields
                && std::count(line.begin(), line.end(), ' ') >= TokenTable::kMaxFields)
                fields_.splitAll();
            checkedTo_ = end;
            checkedLines_ = number;
            const std::size_t start = end - line.size();
            if (line_.starts_with(".PCB"))
                for (Section& section : sections_)
                    if (section.start.position == std::string_view::npos && line_ == section.name)
                        section.start = { start, number - 1, readLines_.size() };
            if (text.size() < kTabled)
                readLines_.push_back({ static_cast<std::uint32_t>(start),
                    static_cast<std::uint32_t>(line.size()), static_cast<std::uint32_t>(number) });
        }

        // The position of the "]" that closes the line's flags; 0 when it has none.
        int flagsEnd() const
        {
            fields_.splitAll();
            int k = 1;
            while (!field(k).empty() && !is(field(k), ".FLAGS"))
                ++k;
            while (!field(k).empty() && !is(field(k), "]"))
                ++k;
            return field(k).empty() ? 0 : k;
        }

        // The lines of a pass, in order: the lines checked before from the table of them, the
        // lines after them from the text.
        class Lines
        {
        public:
            Lines(const PrismaRead& read, std::size_t index)
                : read_(read)
                , index_(index)
                , text_(read.read_.text())
            {
            }
            Lines(const PrismaRead& read, LineStart start)
                : Lines(read, kNoIndex)
            {
                text_.seek(start.position, start.lines);
            }
            // The next line that is not blank, or nothing at the end of the text.
            std::optional<std::string_view> next()
            {
                if (index_ != kNoIndex) {
                    const auto& table = read_.readLines_;
                    if (index_ < table.size()) {
                        const ReadLine& line = table[index_++];
                        number_ = line.number;
                        return read_.read_.text().substr(line.start, line.size);
                    }
                    // On after the last line checked.
                    index_ = kNoIndex;
                    const LineStart unchecked = read_.unchecked();
                    text_.seek(unchecked.position, unchecked.lines);
                }
                const auto line = text_.nextNonBlank();
                number_ = text_.lineNumber();
                return line;
            }
            std::size_t lineNumber() const { return number_; }
            // True when the line came from the table of lines checked.
            bool checked() const { return index_ != kNoIndex; }

        private:
            const PrismaRead& read_;
            std::size_t index_; // the next line in the table; kNoIndex: from the text
            LineReader text_;
            std::size_t number_ = 0;
        };

        // The start of the first line not checked: after the last line checked and its end.
        LineStart unchecked() const
        {
            const std::string_view text = read_.text();
            const std::size_t end = checkedTo_;
            if (end == text.size())
                return { end, checkedLines_ - 1 };
            return { end
                    + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1),
                checkedLines_ };
        }

        // The lines of a pass from the first line on, or from the line `start` on over the lines
        // an earlier pass has split already (which can no longer refuse the file): from the
        // start line, or from the first line not yet looked at.
        Lines linesFrom(std::string_view start) const
        {
            const bool tabled = !readLines_.empty();
            if (start.empty() || checkedTo_ == 0)
                return tabled ? Lines(*this, 0) : Lines(*this, LineStart { 0, 0 });
            for (const Section& section : sections_)
                if (section.name == start && section.start.position != std::string_view::npos)
                    return tabled ? Lines(*this, section.start.index) : Lines(*this, section.start);
            return Lines(*this, unchecked());
        }

        // One pass over the lines: `handle(lines)` for every line, split, until it returns false.
        // With a `start`, the lines before the first line that is `start` are read only where no
        // pass has read them before.
        template <class Handle> void pass(Handle&& handle, std::string_view start = {})
        {
            Lines lines = linesFrom(start);
            native::readLineAt([&lines] { return lines.lineNumber(); },
                [&] {
                    // A blank line is no part of any record.
                    while (const auto line = lines.next()) {
                        if (lines.checked())
                            splitChecked(*line);
                        else
                            split(*line, lines.lineNumber());
                        if (!handle(lines))
                            return;
                    }
                });
        }
        // Reads and splits the line after the current one; the end of the file refuses it.
        void follow(Lines& lines)
        {
            const auto line = lines.next();
            if (!line)
                throw CadFileRefused("The file ends inside a record.");
            if (lines.checked())
                splitChecked(*line);
            else
                split(*line, lines.lineNumber());
        }

        void checkVersion()
        {
            read_.status("Checking Version...");
            LineReader lines(read_.text());
            const auto line = lines.next();
            if (!line)
                throw CadFileRefused("The file has no version line.");
            // Blanks after the version line's closing bracket are not part of it.
            const std::string_view first = trimRight(*line);
            if (first.size() < 2)
                throw CadFileRefused("The first line is too short for a version.", 1);
            const std::string_view version = first.substr(1, first.size() - 2);
            if (version != "CXF303" && version != "CXF302")
                throw CadFileRefused::warning(kPrismaVersionText);
            read_.status("");
        }

        void readLayerPlan()
        {
            read_.status("Retreiving Layer Information... ");
            bool begun = false;
            pass([&](Lines&) {
                if (is(field(1), ".PCBLAYERPLAN"))
                    begun = true;
                if (!begun)
                    return true;
                if (is(field(1), ".LAYER")) {
                    const int k = flagsEnd();
                    PrismaLayer layer { number32(field(2)), cleaned(field(3)),
                        cleaned(field(k + 3)) };
                    const bool last = layer.Number == 1
                        && line_.find(".FLAGS [ SIG SOL") != std::string_view::npos;
                    ordinals_.try_emplace(
                        layer.Number, static_cast<std::int32_t>(layers_.size() + 1));
                    layers_.push_back(std::move(layer));
                    return !last;
                }
                return !is(line_, "]");
            });
        }

        void readTechnology()
        {
            read_.status("Retreiving Track / Via Tec... ");
            bool rules = false, drill = false, tec = false, boardTec = false, via = false,
                 track = false;
            pass([&](Lines&) {
                rules = rules || is(field(1), ".PCBRULE");
                drill = drill || is(field(1), ".DRILLTEC");
                tec = tec || is(field(1), ".PCBTEC");
                boardTec = boardTec || cleaned(field(1)) == boardTechnology_;
                via = via || (boardTec && is(field(1), ".VIATEC"));
                track = track || (boardTec && is(field(1), ".TRACKTEC"));
                if (!rules)
                    return true;
                const bool numbered = wholeNumber(field(1)).has_value();
                if (drill) {
                    if (is(line_, " ]"))
                        drill = false;
                    else if (numbered)
                        addTechnology(drillTec_);
                }
                if (!tec || !boardTec)
                    return true;
                if (via) {
                    if (is(line_, "  ]"))
                        via = false;
                    else if (numbered)
                        addTechnology(viaTec_);
                }
                if (track) {
                    if (is(line_, "  ]"))
                        track = false;
                    else if (numbered)
                        addTechnology(trackTec_);
                }
                return !is(line_, " ]");
            });
        }
        void addTechnology(std::unordered_map<std::int16_t, std::int32_t>& table)
        {
            table.try_emplace(number16(field(1)), number32(field(2)));
        }
        static std::int32_t technology(
            const std::unordered_map<std::int16_t, std::int32_t>& table, std::int16_t number)
        {
            const auto found = table.find(number);
            return found == table.end() ? 0 : found->second;
        }

        void readGramacMacros()
        {
            read_.status("Retreiving Gramac Information... ");
            bool begun = false, open = false;
            std::string_view name;
            std::int32_t viaSize = 0, drillSize = 0;
            pass([&](Lines&) {
                const std::string_view first = fields_.first();
                if (is(first, ".PCBMACLIB"))
                    begun = true;
                if (first.size() >= 1 && first.front() == '\'' && first.back() == '\'') {
                    open = true;
                    name = cleanedName(first);
                }
                if (!begun || !open)
                    return true;
                if (is(first, ".VIA") || is(first, ".TRACK")) {
                    if (line_.find(".FLAGS [ JN") != std::string_view::npos) {
                        PrismaGramac gramac;
                        const int k = flagsEnd();
                        if (is(first, ".VIA")) {
                            gramac.Via = true;
                            gramac.AllLayers = is(field(5), "*PHY");
                            std::string drillNumber(field(k + 4));
                            std::erase(drillNumber, ']');
                            const auto viaFound = viaTec_.find(number16(field(3)));
                            if (viaFound != viaTec_.end())
                                viaSize = viaFound->second;
                            const auto drillFound = drillTec_.find(number16(drillNumber));
                            if (drillFound != drillTec_.end())
                                drillSize = drillFound->second;
                            gramac.SizeX = gramac.SizeY = viaSize;
                            gramac.Drill = drillSize;
                        } else {
                            gramac.AllLayers = is(field(4), "*PHY");
                            const std::int32_t width = technology(trackTec_, whole16(field(k + 1)));
                            if (squareStroke(k)) {
                                gramac.SizeX = gramac.SizeY = number32(field(k + 5));
                            } else {
                                const auto [x, y] = strokeExtent(k);
                                gramac.SizeX = toInt32(static_cast<double>(x) + width);
                                gramac.SizeY = toInt32(static_cast<double>(y) + width);
                            }
                        }
                        gramacs_.try_emplace(std::string(name), gramac);
                    }
                    open = false;
                } else if (is(first, ".TEXT")) {
                    open = false;
                }
                return !is(line_, "]");
            });
        }

        // A stroke from (0, 0) along X: a square of its length.
        bool squareStroke(int k) const
        {
            return number32(field(k + 2)) == 0 && number32(field(k + 4)) == 0
                && number32(field(k + 7)) == 0 && number32(field(k + 5)) > 0;
        }
        // The extent of the stroke of a track element.
        std::pair<std::int32_t, std::int32_t> strokeExtent(int k) const
        {
            const double x1 = number32(field(k + 2)), y1 = number32(field(k + 4));
            const double x2 = number32(field(k + 5)), y2 = number32(field(k + 7));
            return { toInt32(std::abs(x1 - x2)), toInt32(std::abs(y1 - y2)) };
        }

        LayerCode layerOrdinal(double number) const
        {
            const auto found = ordinals_.find(toInt32(number));
            return found == ordinals_.end() ? LayerCode { 0 } : toInt16(found->second);
        }

        void readNetTracksAndVias()
        {
            read_.status("Retreiving Tracks & Vias For Net...");
            bool begun = false;
            // The net before the first net line: no name, number 0.
            nets_.emplace_back();
            pass(
                [&](Lines& lines) {
                    if (!begun) {
                        begun = is(line_, ".PCBNETLIST");
                        return true;
                    }
                    if (netLine())
                        nets_.push_back({ cleanedName(field(1)), number32(field(2)) });
                    const PrismaNet& net = nets_.back();
                    // The line's keyword; that of the line after it when a record goes on there.
                    std::string_view first = field(1);
                    if (is(first, ".PCBSUBTREE")) {
                        std::string_view component, terminal = field(8); // split at once to 8
                        if (!is(field(6), ".FLAGS")) {
                            component = cleanedName(field(6));
                            terminal = cleanedName(terminal);
                        } else {
                            follow(lines);
                            first = field(1);
                            component = cleanedName(first);
                            terminal = cleanedName(field(3));
                        }
                        // Each pin name as it first came, so that the look-ups of the placement
                        // compare names in a few lines of the text rather than all over it.
                        terminal = pinNames_.try_emplace(terminal).first->first;
                        connections_.add(
                            component, terminal, static_cast<std::int32_t>(nets_.size() - 1));
                    }
                    if (is(first, ".ANCHOR") && is(field(9), "PG") && is(field(6), ".FLAGS")
                        && is(field(8), "PS")) {
                        const std::int32_t x = number32(field(3)), y = number32(field(5));
                        follow(lines);
                        follow(lines);
                        first = field(1);
                        if (is(first, ".GRAMAC")) {
                            const auto found = gramacs_.find(cleanedName(field(2)));
                            const PrismaGramac gramac
                                = found == gramacs_.end() ? PrismaGramac {} : found->second;
                            appendPad(read_.board.PadTable,
                                { .NetNumber = net.Number,
                                    .NetName = net.Name,
                                    .Component = "VIA",
                                    .Pin = "1",
                                    .PackageDescription = "VIA",
                                    .HoleSize = toInt16(gramac.Drill),
                                    .X = static_cast<double>(x),
                                    .Y = static_cast<double>(y),
                                    .FeatureShape = 1,
                                    .FeatureSizeX = static_cast<double>(gramac.SizeX),
                                    .FeatureSizeY = static_cast<double>(gramac.SizeY) });
                        }
                    }
                    if (is(first, ".TRACK")) {
                        const int k = flagsEnd();
                        IP_Eagle_AddTrackSegment(read_.board.Tracks, net.Number,
                            number32(field(k + 2)), number32(field(k + 4)), number32(field(k + 5)),
                            number32(field(k + 7)), layerOrdinal(fieldValue(field(4))),
                            toInt16(technology(trackTec_, number16(field(k + 1)))), 0);
                    }
                    return !is(line_, "]");
                },
                ".PCBNETLIST");
        }

        // True when the line holds ".WIDTH", ".PRIORITY" and ".LENGTH": a net's first line.
        bool netLine()
        {
            const std::optional<std::uint64_t> points = fields_.points();
            if (!points)
                return line_.find(".WIDTH") != std::string_view::npos
                    && line_.find(".PRIORITY") != std::string_view::npos
                    && line_.find(".LENGTH") != std::string_view::npos;
            bool width = false, priority = false, length = false;
            for (std::uint64_t at = *points; at != 0; at &= at - 1) {
                const auto after = static_cast<std::size_t>(std::countr_zero(at)) + 1;
                // The word right after the point, compared at a length known here.
                const auto follows = [&]<std::size_t N>(const char(&word)[N]) {
                    return after + N - 1 <= line_.size()
                        && std::memcmp(line_.data() + after, word, N - 1) == 0;
                };
                width = width || follows("WIDTH");
                priority = priority || follows("PRIORITY");
                length = length || follows("LENGTH");
            }
            return width && priority && length;
        }

        void readPartsAndPins()
        {
            read_.status("Retreiving Parts & Pins... ");
            bool begun = false;
            std::string format;
            pass(
                [&](Lines& lines) {
                    if (!begun) {
                        begun = is(line_, ".PCBLOCLIB");
                        return true;
                    }
                    if (is(field(1), ".FORMAT"))
                        format = cleaned(field(2));
                    if (is(field(1), ".TERMINAL")) {
                        PrismaTerminal terminal { {}, nullptr, cleaned(field(2)),
                            number32(field(4)), number32(field(6)), number16(field(7)) };
                        follow(lines);
                        if (is(field(1), ".FLAGS"))
                            follow(lines);
                        if (is(field(1), ".GRAMAC")) {
                            terminal.Gramac = cleaned(field(2));
                            terminals_[std::string(trimBlanks(format))].push_back(
                                { std::string(format), std::move(terminal) });
                        }
                    }
                    return !is(line_, "]");
                },
                ".PCBLOCLIB");
            for (auto& [format, terminals] : terminals_) {
                for (auto& [terminalFormat, terminal] : terminals) {
                    const auto found = gramacs_.find(terminal.Gramac);
                    terminal.Macro = found == gramacs_.end() ? nullptr : &found->second;
                }
            }
        }

        void placeComponents()
        {
            read_.status("Placing Components & Pads...");
            bool begun = false;
            std::string format;
            pass(
                [&](Lines&) {
                    if (!begun) {
                        begun = is(line_, ".PCBPLACEMENT");
                        return true;
                    }
                    if (is(field(6), ".LOCAL") && is(field(7), ".FLAGS"))
                        format = cleaned(field(5));
                    if (is(field(1), ".PCBLIST"))
                        place(format, cleanedName(field(2)), layerOrdinal(whole16(field(5))),
                            number32(field(6)), number32(field(8)), number16(field(9)));
                    return !is(line_, "]");
                },
                ".PCBPLACEMENT");
        }

        void place(const std::string& format, std::string_view component, LayerCode layer,
            std::int32_t x, std::int32_t y, std::int16_t rotation)
        {
            const auto terminals = terminals_.find(format);
            if (terminals == terminals_.end())
                return;
            const double angle = rotation * kDegrees;
            const double cosA = std::cos(angle), sinA = std::sin(angle);
            const auto pins = connections_.pinsOf(component);
            for (const auto& [terminalFormat, terminal] : terminals->second) {
                if (!terminal.Macro)
                    continue;
                const PrismaGramac& gramac = *terminal.Macro;
                const std::int16_t shape = gramac.Via ? 1 : 6;
                std::int32_t sizeX = gramac.SizeX, sizeY = gramac.SizeY;
                IP_Target_SwapRotatedPadSize(terminal.Rotation, sizeX, sizeY, shape);
                std::int32_t dx = terminal.X, dy = terminal.Y;
                if (rotation > 0) {
                    const double tx = dx, ty = dy;
                    dx = toInt32(tx * cosA - ty * sinA);
                    dy = toInt32(tx * sinA + ty * cosA);
                    IP_Target_SwapRotatedPadSize(rotation, sizeX, sizeY, shape);
                }
                // The first subtree line of the component and terminal gives the net.
                const std::int32_t connection = CadPinIndex::first(pins, terminal.Terminal);
                static const PrismaNet kNoNet;
                const PrismaNet& net
                    = connection < 0 ? kNoNet : nets_[static_cast<std::size_t>(connection)];
                appendPad(read_.board.PadTable,
                    { .NetNumber = net.Number,
                        .NetName = net.Name,
                        .Component = component,
                        .Pin = terminal.Terminal,
                        .PackageDescription = terminalFormat,
                        .HoleSize = toInt16(gramac.Drill),
                        .Access = gramac.AllLayers ? LayerCode { 0 } : layer,
                        .X = static_cast<double>(x) + dx,
                        .Y = static_cast<double>(y) + dy,
                        .FeatureShape = shape,
                        .FeatureSizeX = static_cast<double>(sizeX),
                        .FeatureSizeY = static_cast<double>(sizeY),
                        .FeatureRotation = terminal.Rotation });
            }
        }

        // Layer codes "00", "01" and the highest layer in use (at least "02"); one item per layer
        // up to it, its position and its name from the layer plan.
        void buildLayerList()
        {
            read_.status("Generating Layers...");
            CadBoardData& board = read_.board;
            board.LayerCodeThrough = "00";
            board.LayerCodeTop = "01";
            board.LayerCodeBottom = "02";
            const LayerCode highest = highestUsedLayer(board.PadTable, board.Tracks);
            if (highest > 2)
                board.LayerCodeBottom = std::to_string(highest);
            std::vector<NamedLayer> items;
            const std::int32_t last = std::max<std::int32_t>(highest, 2);
            for (std::int32_t n = 1; n <= last; ++n)
                items.push_back({ n,
                    n <= static_cast<std::int32_t>(layers_.size())
                        ? std::string(trimBlanks(layers_[static_cast<std::size_t>(n - 1)].Name))
                        : std::string() });
            IP_FillNamedLayerList(board, items, " - ");
        }

        CadRead& read_;
        mutable LineFields fields_;
        std::string_view line_; // without its trailing blanks
        std::size_t checkedTo_ = 0; // the end in the text of the lines checked for their fields
        std::size_t checkedLines_ = 0; // the number of the last line checked
        std::vector<ReadLine, HugePageAllocator<ReadLine>> readLines_; // the lines checked
        // The first line of each section a pass jumps to, once a pass has checked it.
        std::array<Section, 3> sections_ { { { ".PCBNETLIST" }, { ".PCBLOCLIB" },
            { ".PCBPLACEMENT" } } };

        std::vector<PrismaLayer> layers_;
        std::unordered_map<std::int32_t, std::int32_t> ordinals_;
        std::string boardTechnology_;
        std::unordered_map<std::int16_t, std::int32_t> drillTec_, viaTec_, trackTec_;
        std::unordered_map<std::string, PrismaGramac, CadNameHash, std::equal_to<>> gramacs_;
        // The nets in file order, each connection holding its place; the connections' names are
        // views of the text, or of names_ where the file's name is not as read.
        std::deque<PrismaNet> nets_;
        std::deque<std::string> names_;
        CadPinIndex connections_;
        CadViewMap<bool> pinNames_;
        std::unordered_map<std::string, std::vector<std::pair<std::string, PrismaTerminal>>>
            terminals_;
    };

} // namespace

void IP_Prisma_ReadPasses(CadRead& read)
{
    PrismaRead(read).run();
}

const CadTextReader& prismaReader()
{
    static const CadTextReader reader {
        {
            .dialogTitle = "Read Prisma ",
            .filter = "CXF (*.cxf)|*.cxf",
            .failureText = kPrismaFailureText,
            .preparingText = "Preparing File Format...",
            .singlePinText = "",
            .layerListText = "",
            .repaintBeforeRead = false,
            .passesBuildLayerList = true,
            .clearStatusOnFailure = true,
        },
        IP_Prisma_ReadPasses,
    };
    return reader;
}

bool IP_Prisma_ReadCXF(ImportContext& context)
{
    return IP_ReadCadFile(context, prismaReader());
}

} // namespace ktv
