#include "platform/compat/splitters.h"

#include "platform/compat/numbers.h"

namespace ktv
{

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
    std::string field;
    count = 1;
    for (auto& t : tokens)
        t.clear();
    if (text.size() > 32767)
        throw OverflowError();
    for (char c : text) {
        if (c != separator) {
            field.push_back(c);
        } else if (keepEmpty || !field.empty()) {
            store(field);
        }
    }
    if (!field.empty())
        store(field);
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
