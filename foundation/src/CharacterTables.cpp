/*
 * Answers whether a code point is assigned and whether a character reference may produce it. Code
 * points below 2048 are read from byte tables expanded once from the sorted ranges; higher ones go
 * through a binary search of the same ranges. The byte tables are a function-local static, built
 * by the first caller or ahead of time by the init function.
 */
#include "foundation/CharacterTables.h"

#include "CharacterRangeTable.h"

#include <algorithm>
#include <array>

namespace {

using vandrel::detail::characterRanges;

struct Tables {
    std::array<unsigned char, 2048> assigned{};
    std::array<unsigned char, 128> control{};

    Tables()
    {
        for (const auto *r = characterRanges; r->first != 0; ++r) {
            // Rows ascend, so no later one can reach below 2048 either.
            if (r->first >= 2048)
                break;
            // A range straddling the limit is clipped: 2040 to 2060 would mark 2040 to 2047.
            const int32_t last = r->last < 2048 ? r->last : 2047;
            for (int32_t c = r->first; c <= last; ++c)
                assigned[static_cast<size_t>(c)] = 1;
        }
        // Tab, line feed and form feed stay clear; carriage return is marked as a control.
        for (int c = 0; c < 32; ++c)
            control[static_cast<size_t>(c)] = (c == 9 || c == 10 || c == 12) ? 0 : 1;
        control[127] = 1;
    }
};

const Tables &tables()
{
    static const Tables built;
    return built;
}

} // namespace

void initCharacterTables()
{
    (void)tables();
}

bool isAssignedCodePoint(uint32_t codePoint)
{
    // The first range whose last value is not below the code point decides;
    // the terminator row ends the table, so nothing above the last range counts.
    static const size_t count = [] {
        size_t n = 0;
        while (characterRanges[n].first != 0)
            ++n;
        return n;
    }();
    const auto *begin = characterRanges;
    const auto *end = characterRanges + count;
    const auto *r = std::lower_bound(begin, end, codePoint,
        [](const vandrel::detail::CodePointRange &range, uint32_t cp) {
            return static_cast<uint32_t>(range.last) < cp;
        });
    return r != end && codePoint >= static_cast<uint32_t>(r->first);
}

bool isAcceptableReferenceCodePoint(uint32_t codePoint)
{
    const Tables &t = tables();
    if (codePoint < 128 && t.control[codePoint])
        return false;
    if (codePoint < 2048)
        return t.assigned[codePoint] != 0;
    return isAssignedCodePoint(codePoint);
}
