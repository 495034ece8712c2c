// Small pieces the native readers share: the net-name table of the list readers, field tests and
// the refusal of a line whose numbers do not fit their fields.
#pragma once

#include "cadimport/common/cad_read.h"
#include "cadimport/common/view_map.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/numbers.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ktv::native
{

// A text as a fixed-width field of `width` characters holds it: cut, without its trailing blanks.
inline std::string_view storedText(std::string_view text, std::size_t width)
{
    text = text.substr(0, width);
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view {} : text.substr(0, last + 1);
}

// True when `field` in upper case is `keyword` (an upper-case ASCII word).
inline bool isKeyword(std::string_view field, std::string_view keyword)
{
    if (field.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != keyword[i])
            return false;
    }
    return true;
}

// True when `text` begins with `prefix` (an upper-case ASCII text) in any case.
inline bool beginsWithKeyword(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && isKeyword(text.substr(0, prefix.size()), prefix);
}

// True when the text is empty or holds nothing but blanks and tabs: a blank line, which a writer
// may put anywhere and which is no record, or a net field of a pin on no net of the file.
inline bool isBlank(std::string_view text)
{
    return LineReader::isBlankLine(text);
}

// Net names numbered 1, 2, 3 ... in order of appearance, compared as a 50-character field holds
// them (case matters). The names are views into the text of the read. An empty or blank name is
// no net: each pin of it becomes a single-pin net of its own.
class NetNameTable
{
public:
    static constexpr std::size_t kNameWidth = 50;

    // Enters the name when it is new and not blank; its number, which find() gives from now on
    // (0 for a blank name).
    std::int32_t add(std::string_view name)
    {
        if (isBlank(name))
            return 0;
        const auto [entry, added] = numbers_.try_emplace(storedText(name, kNameWidth), count_ + 1);
        if (added)
            ++count_;
        return entry->second;
    }
    // Gives the name the next number, also when it was entered before: lookups find its first.
    // A blank name takes its number and is found by no lookup. Returns what find() gives.
    std::int32_t append(std::string_view name)
    {
        ++count_;
        if (isBlank(name))
            return 0;
        return numbers_.try_emplace(storedText(name, kNameWidth), count_).first->second;
    }
    // The number of the name, 0 when it was never entered or is blank.
    std::int32_t find(std::string_view name) const
    {
        if (isBlank(name))
            return 0;
        const auto it = numbers_.find(storedText(name, kNameWidth));
        return it == numbers_.end() ? 0 : it->second;
    }
    // Room for `names` names.
    void reserve(std::size_t names) { numbers_.reserve(names); }
    std::int32_t count() const { return count_; }

private:
    CadViewMap<std::int32_t> numbers_;
    std::int32_t count_ = 0;
};

// How often `word` occurs in `text`, counted up to `limit`: the room a read reserves for its pads.
// The word is searched for as a whole (memmem), not first character by first character.
inline std::int32_t countUpTo(std::string_view text, std::string_view word, std::int32_t limit)
{
    std::int32_t count = 0;
    for (std::size_t at = 0; count < limit && at < text.size(); ++count) {
        const void* found = ::memmem(text.data() + at, text.size() - at, word.data(), word.size());
        if (!found)
            break;
        at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) + word.size();
    }
    return count;
}

// A prefix and a number without blanks ("GER_NET12"), made in a buffer of its own: a name for
// every pad with no string made for it.
class NumberedName
{
public:
    // A prefix of up to 20 characters.
    explicit NumberedName(std::string_view prefix)
        : prefix_(std::min(prefix.size(), std::size_t { 20 }))
    {
        std::copy_n(prefix.begin(), prefix_, buffer_);
    }
    std::string_view with(std::int32_t n)
    {
        const auto end = std::to_chars(buffer_ + prefix_, buffer_ + sizeof buffer_, n).ptr;
        return { buffer_, static_cast<std::size_t>(end - buffer_) };
    }

private:
    char buffer_[32] {};
    std::size_t prefix_;
};

// The first field of a line split at blanks (FieldViews::splitAtBlanks), found without splitting.
inline std::string_view firstBlankField(std::string_view line)
{
    std::size_t start = 0;
    while (start < line.size() && line[start] == ' ')
        ++start;
    std::size_t end = start;
    while (end < line.size() && line[end] != ' ')
        ++end;
    return line.substr(start, end - start);
}

// True when splitting the line at blanks cannot refuse it: it is too short for more than 500
// fields (empty ones are dropped) or for the longest line. A pass may then pass over such a line
// unsplit when its first field shows that the line is nothing to it.
inline bool splitsWithoutRefusal(std::string_view line)
{
    return line.size() <= 1000;
}

// The texts of a reader whose status texts begin "Loading Netlist : ", with its single-pin step.
inline CadReaderTexts loadingNetlistTexts(
    std::string dialogTitle, std::string filter, std::string failureText)
{
    return {
        .dialogTitle = std::move(dialogTitle),
        .filter = std::move(filter),
        .failureText = std::move(failureText),
        .preparingText = "Loading Netlist : Preparing Data...",
        .singlePinText = "Loading Netlist : Assigning Single Pin Net Information...",
        .layerListText = "",
    };
}

// Runs `read`; a number too large for its field, a line of more fields than the splitter takes
// and a refusal without a line refuse the file at the line that `line()` names then.
template <class Line, class Read> void readLineAt(Line&& line, Read&& read)
{
    try {
        read();
    } catch (const OverflowError&) {
        throw CadFileRefused(
            "A number is too large for its field, or the line is too long.", line());
    } catch (const SubscriptError&) {
        throw CadFileRefused("The line holds more than 500 fields.", line());
    } catch (const CadFileRefused& refused) {
        if (refused.line() != 0 || refused.at() || refused.isWarning())
            throw;
        throw CadFileRefused(refused.what(), line());
    }
}

// Runs `read` for the line numbered `line`, refusing the file at that line as readLineAt does.
template <class Read> void readLine(std::size_t line, Read&& read)
{
    readLineAt([line] { return line; }, std::forward<Read>(read));
}

// The text in upper case (ASCII letters).
inline std::string upperCase(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Calls `use` with every line of the text and the reader of the lines, which `use` advances to
// take the further lines of a record that spans several; a refusal without a line is placed at the
// line `use` was given.
template <class Use> void forEachLine(std::string_view text, Use&& use)
{
    LineReader lines(text);
    while (const auto line = lines.next())
        readLine(lines.lineNumber(), [&] { use(*line, lines); });
}

// Copies of names packed in blocks: a table of names kept here compares a name looked up with a
// few blocks in the cache, not with lines far apart in the text or records far apart in a table.
class PackedNames
{
public:
    std::string_view keep(std::string_view name)
    {
        if (name.empty())
            return {};
        if (name.size() > room_) {
            room_ = std::max(kBlock, name.size());
            blocks_.emplace_back(new char[room_]);
            next_ = blocks_.back().get();
        }
        std::memcpy(next_, name.data(), name.size());
        const std::string_view kept(next_, name.size());
        next_ += name.size();
        room_ -= name.size();
        return kept;
    }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    std::size_t room_ = 0;
};

// The lines of a text as LineReader reads them (a line ends at CR, LF or CR LF; a last line
// without an end is a line), the end of each found sixteen characters at a time: the lines of
// a Theda file are many and short.
class TextLines
{
public:
    explicit TextLines(std::string_view text)
        : text_(text)
    {
    }

    // The next line that holds more than blanks and tabs into `line`, or false at the end of
    // the text; the blank lines passed over count in lineNumber().
    bool nextNonBlank(std::string_view& line)
    {
        while (pos_ < text_.size()) {
            const std::size_t start = pos_, end = lineEnd(start);
            if (end == text_.size())
                pos_ = end;
            else if (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n')
                pos_ = end + 2;
            else
                pos_ = end + 1;
            ++lineNumber_;
            const char first = start < end ? text_[start] : ' ';
            if ((first != ' ' && first != '\t')
                || !LineReader::isBlankLine(text_.substr(start, end - start))) {
                line = std::string_view(text_.data() + start, end - start);
                return true;
            }
        }
        return false;
    }
    std::size_t lineNumber() const { return lineNumber_; }
    std::size_t position() const { return pos_; }
    void rewind() { seek(0, 0); }
    // Goes on at `position`, the start of a line, with `linesBefore` lines before it.
    void seek(std::size_t position, std::size_t linesBefore)
    {
        pos_ = position;
        lineNumber_ = linesBefore;
    }

private:
    // Where the line that starts at `start` ends: its first CR or LF, else the end of the
    // text.
    std::size_t lineEnd(std::size_t start) const { return firstLineEnd(text_, start); }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t lineNumber_ = 0;
};

} // namespace ktv::native
