/*
 * Cuts IPC-D-356 lines by fixed 1-based columns and recognizes record kinds by a few characters.
 * column turns a column range into a view that is empty or shortened when the line ends first, so
 * every field reader also works on short lines. The split functions build on column, and
 * fieldValue parses numeric fields with a fast path for a sign and digits.
 */
#include "cadimport/neutral/ipcd356_records.h"

#include "platform/compat/fixed_text.h"
#include "platform/compat/numbers.h"

namespace ktv::ipcd356
{

namespace
{
    constexpr std::size_t kNetNameWidth = 50;
}

std::string_view column(std::string_view line, std::size_t first, std::size_t length)
{
    // first is 1-based: column(line, 43, 7) gives indices 42-48, a 45-character line yields three
    // characters, and a 40-character line yields an empty view.
    const std::size_t start = first - 1;
    if (start >= line.size())
        return {};
    return line.substr(start, length);
}

std::string_view columnsFrom(std::string_view line, std::size_t first)
{
    const std::size_t start = first - 1;
    return start >= line.size() ? std::string_view {} : line.substr(start);
}

bool isTestRecord(std::string_view line)
{
    // Only columns 1 and 3 are tested, so 317, 327 and 367 all qualify whatever column 2 holds.
    return line.size() >= 3 && line[0] == '3' && line[2] == '7';
}

bool isLongNameRecord(std::string_view line)
{
    return !line.empty() && line[0] == 'P' && column(line, 4, 5) == "NNAME";
}

bool isAnyLongNameRecord(std::string_view line)
{
    return column(line, 4, 5) == "NNAME";
}

bool isEndRecord(std::string_view line)
{
    // substr clamps the count on short lines, so a line under three characters simply fails the
    // comparison.
    return line.substr(0, 3) == "999";
}

bool isUnitsRecord(std::string_view line)
{
    return line.find("P  UNITS") != std::string_view::npos;
}

double unitFactorOf(std::string_view unitsLine)
{
    // SI is searched for first and anywhere in the line, so it takes precedence when both SI and
    // CUST appear.
    if (unitsLine.find("SI") != std::string_view::npos)
        return 0.03937;
    if (const std::size_t cust = unitsLine.find("CUST"); cust != std::string_view::npos) {
        // IPC-D-356A: CUST 0 and CUST 2 count in 0.0001 inch, CUST 1 in 0.001 mm.
        const std::string_view after = trimBlanks(unitsLine.substr(cust + 4));
        // Only the first character after CUST counts: "CUST 1" gives 0.03937, while "CUST 0",
        // "CUST 2" or nothing after it gives 0.1.
        if (!after.empty() && after.front() == '1')
            return 0.03937;
        return 0.1;
    }
    return 0.0;
}

std::string_view testRecordNetName(std::string_view line)
{
    return trimBlanks(column(line, 4, 14));
}

TestRecord splitTestRecord(std::string_view line)
{
    TestRecord r;
    r.opCode = column(line, 1, 3);
    r.netName = testRecordNetName(line);
    r.refDes = column(line, 21, 6);
    r.pin = column(line, 28, 4);
    r.hole = column(line, 34, 4);
    r.plated = column(line, 38, 1);
    r.access = column(line, 40, 2);
    r.x = column(line, 43, 7);
    r.y = column(line, 51, 7);
    r.sizeX = column(line, 59, 4);
    r.sizeY = column(line, 64, 4);
    r.rotation = column(line, 69, 3);
    return r;
}

LongNameRecord splitLongNameRecord(std::string_view line)
{
    return { trimBlanks(column(line, 4, 10)), trimBlanks(column(line, 15, kNetNameWidth)) };
}

LongNameRecord splitCadenceLongNameRecord(std::string_view line)
{
    return { trimBlanks(column(line, 9, 5)), trimBlanks(column(line, 15, kNetNameWidth)) };
}

double fieldValue(std::string_view field)
{
    // Most fields are a sign and digits between blanks: read those directly, the rest by Val.
    long long value = 0;
    bool negative = false, seenSign = false, seenDigit = false;
    for (const char c : field) {
        if (c >= '0' && c <= '9') {
            // The fast path stops before value * 10 could overflow long long, and such long digit
            // runs go to Val instead.
            if (value > 100000000000LL)
                return Val(field);
            value = value * 10 + (c - '0');
            seenDigit = true;
        } else if (c == ' ') {
            continue;
        } else if ((c == '+' || c == '-') && !seenSign && !seenDigit) {
            negative = c == '-';
            seenSign = true;
        } else {
            return Val(field);
        }
    }
    // For example, " -0125 " reads as -125, while "1.5", a second sign or a sign after a digit
    // falls back to Val.
    return static_cast<double>(negative ? -value : value);
}

} // namespace ktv::ipcd356
