#include "cadimport/neutral/export_script_fields.h"

#include "cadimport/common/cad_read.h"
#include "platform/compat/numbers.h"

#include <algorithm>

namespace ktv
{

namespace
{
    constexpr std::size_t kMaxLineLength = 32767;
}

void ExportScriptFields::split(std::string_view line)
{
    if (line.size() > kMaxLineLength)
        throw OverflowError();
    count_ = 0;
    const auto store = [&](std::size_t start, std::size_t end) {
        if (count_ >= TokenTable::kMaxFields)
            throw SubscriptError();
        fields_[static_cast<std::size_t>(++count_)] = line.substr(start, end - start);
    };
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\'') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            if (i > start)
                store(start, i);
            start = i + 1;
        }
    }
    if (start < line.size())
        store(start, line.size());
}

std::string_view ExportScriptFields::text(int k, std::string& scratch) const
{
    const std::string_view f = field(k);
    if (f.find('\'') == std::string_view::npos)
        return f;
    scratch = IP_Eagle_RemoveApostrophes(f);
    return scratch;
}

double ExportScriptFields::number(int k) const
{
    return Val(field(k));
}

std::string IP_Eagle_RemoveApostrophes(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    std::copy_if(
        text.begin(), text.end(), std::back_inserter(result), [](char c) { return c != '\''; });
    return result;
}

bool ExportScriptLines::next()
{
    const auto line = lines_.next();
    if (!line)
        return false;
    fields_.split(*line);
    return true;
}

void ExportScriptLines::nextAfterHeader()
{
    const std::size_t header = lines_.lineNumber();
    if (!next())
        throw CadFileRefused("The file ends after a section header.", header);
}

} // namespace ktv
