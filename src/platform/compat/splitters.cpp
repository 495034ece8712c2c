#include "platform/compat/splitters.h"

#include "platform/compat/numbers.h"

#include <algorithm>

namespace ktv
{

namespace
{
    constexpr std::size_t kMaxLineLength = 32767;

    // The one splitting rule: calls `store` with each field of `text` in order. An empty field
    // is stored only when `keepEmpty` (an empty last field never is).
    template <class Store>
    void forEachField(std::string_view text, char separator, bool keepEmpty, Store&& store)
    {
        if (text.size() > kMaxLineLength)
            throw OverflowError();
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != separator)
                continue;
            if (keepEmpty || i > start)
                store(text.substr(start, i - start));
            start = i + 1;
        }
        if (start < text.size())
            store(text.substr(start));
    }
} // namespace

TokenTable gTokenTable;
std::string& gTokenLine = gTokenTable.line;
std::array<std::string, TokenTable::kMaxFields + 1>& gTokens = gTokenTable.tokens;
std::int16_t& gTokenCount = gTokenTable.count;

const std::string& TokenTable::field(int k) const
{
    static const std::string empty;
    if (k < 1 || k >= count || k > kMaxFields)
        return empty;
    return tokens[static_cast<std::size_t>(k)];
}

void TokenTable::store(std::string& field)
{
    if (count > kMaxFields)
        throw SubscriptError();
    tokens[static_cast<std::size_t>(count)] = std::move(field);
    field.clear();
    ++count;
}

void TokenTable::split(std::string_view text, char separator, bool keepEmpty)
{
    count = 1;
    for (auto& t : tokens)
        t.clear();
    std::string field;
    forEachField(text, separator, keepEmpty, [&](std::string_view f) {
        field.assign(f);
        store(field);
    });
}

void FieldViews::split(std::string_view text, char separator, bool keepEmpty)
{
    count_ = 0;
    forEachField(text, separator, keepEmpty, [&](std::string_view f) {
        if (count_ >= TokenTable::kMaxFields)
            throw SubscriptError();
        fields_[static_cast<std::size_t>(++count_)] = f;
    });
}

void FieldViews::splitQuoted(
    std::string_view text, std::string_view separators, bool keepEmpty, int maxFields)
{
    count_ = 0;
    maxFields = std::min(maxFields, TokenTable::kMaxFields);
    const auto store = [&](std::string_view f) {
        if (count_ >= maxFields)
            throw SubscriptError();
        fields_[static_cast<std::size_t>(++count_)] = f;
    };
    // What each character is: 1 a separator, 2 the apostrophe, 0 anything else.
    std::array<std::uint8_t, 256> kind {};
    for (const char c : separators)
        kind[static_cast<unsigned char>(c)] = 1;
    kind[static_cast<unsigned char>('\'')] = 2;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t k = kind[static_cast<unsigned char>(text[i])];
        if (k == 0)
            continue;
        if (k == 2)
            quoted = !quoted;
        else if (!quoted) {
            if (keepEmpty || i > start)
                store(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        store(text.substr(start));
}

void GLB_SplitLineAtBlanks()
{
    gTokenTable.splitAtBlanks();
}
void GLB_SplitLineAtCommas()
{
    gTokenTable.splitAtCommas();
}
void GLB_SplitLineAtColons()
{
    gTokenTable.splitAtColons();
}

std::string GLB_FileNameFromPath(std::string_view path)
{
    const auto pos = path.find_last_of("\\/");
    if (pos == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(pos + 1));
}

} // namespace ktv
