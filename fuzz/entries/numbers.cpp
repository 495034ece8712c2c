// The number and field helpers every reader uses: the leading-number reader, the rounded
// conversions, the line reader and the splitters.
#include "platform/compat/numbers.h"
#include "fuzz/fuzz_targets.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/splitters.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace ktv::fuzz
{

namespace
{
    // The text the C library's converter reads as the same number: blanks gone, D exponents as E.
    std::string forConverter(std::string_view text)
    {
        std::string out;
        for (const char c : text) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                continue;
            out.push_back(c == 'D' || c == 'd' ? 'e' : c);
        }
        return out;
    }
} // namespace

void numbers(Bytes input)
{
    const std::string_view text = asText(input);
    try {
        const double value = Val(text);
        require(std::isfinite(value), "Val gave a number that is not finite");
        try {
            (void)toInt16(value);
        } catch (const OverflowError&) {
        }
        try {
            (void)toInt32(value);
        } catch (const OverflowError&) {
        }
    } catch (const OverflowError&) {
        // Only a number too large for a double overflows; one too small is 0.
        const std::string clean = forConverter(text);
        const double converted = std::strtod(clean.c_str(), nullptr);
        require(std::isinf(converted), "Val overflowed on a number a double holds or reads as 0");
    }

    LineReader lines(text);
    TokenTable table;
    int lineCount = 0;
    while (const auto line = lines.next()) {
        if (++lineCount > 64)
            break;
        // More fields than the table holds and over-long lines are errors 9 and 6, which the
        // readers report as such.
        for (const auto& [separator, keepEmpty] :
            { std::pair { ' ', false }, std::pair { ',', true }, std::pair { ':', false } }) {
            try {
                table.split(*line, separator, keepEmpty);
            } catch (const SubscriptError&) {
            } catch (const OverflowError&) {
            }
            require(
                table.fieldCount() <= TokenTable::kMaxFields, "more fields than the table holds");
        }
    }
}

} // namespace ktv::fuzz
