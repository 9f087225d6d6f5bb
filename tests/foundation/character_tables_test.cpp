/*
 * Checks which code points a numeric reference may stand for. isAssignedCodePoint() searches a
 * sorted set of ranges; isAcceptableReferenceCodePoint() gives the same answer for most of them
 * but refuses control characters as well. The tests take single values, then the edges of ranges,
 * then compare the two functions.
 */
#include "foundation/CharacterTables.h"

#include <gtest/gtest.h>

namespace {

TEST(CharacterTables, ReferenceCheckDecidesAsDocumented)
{
    initCharacterTables();
    struct Case {
        uint32_t codePoint;
        bool acceptable;
    };
    // Pairs sit on both sides of an edge: 887 passes and 888 does not. Surrogates pass because one
    // range runs from 55296 to 64109.
    const Case cases[] = {
        {9, true},       {10, true},     {13, false},     // 13: control table
        {12, false},                                        // not in the ranges
        {127, false},    {150, false},   {32, true},      {65, true},
        {0, false},      {31, false},    {887, true},     {888, false},
        {2042, true},    {2043, false},  {2047, false},   {2048, true},
        {0xD800, true},  {0xDFFF, true}, {0xE000, true},  {64109, true},
        {64110, false},  {0xFDD0, false}, {0xFFFE, false}, {65533, true},
        {0x1FFFE, false}, {917999, true}, {918000, false}, {0xF0000, false},
        {0x10FFFF, false}, {0x110000, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isAcceptableReferenceCodePoint(c.codePoint), c.acceptable) << c.codePoint;
}

TEST(CharacterTables, RangeSearchMatchesTheTableEnds)
{
    // The first and last ranges of the table, and what lies just outside.
    const std::pair<uint32_t, uint32_t> ranges[] = {
        {9, 10}, {13, 13}, {32, 126}, {160, 887}, {890, 895}, {900, 906}, {908, 908},
        {131072, 173782}, {173824, 177972}, {177984, 178205}, {194560, 195101},
        {917505, 917505}, {917536, 917631}, {917760, 917999}, {1984, 2042}, {2048, 2093},
        {55296, 64109},
    };
    // For 890 to 895, both ends must be found while 889 and 896 must not, which catches a search
    // that is off by one.
    for (auto [first, last] : ranges) {
        EXPECT_TRUE(isAssignedCodePoint(first)) << first;
        EXPECT_TRUE(isAssignedCodePoint(last)) << last;
        EXPECT_FALSE(isAssignedCodePoint(last + 1)) << last + 1;
        if (first > 9) {
            EXPECT_FALSE(isAssignedCodePoint(first - 1)) << first - 1;
        }
    }
    EXPECT_FALSE(isAssignedCodePoint(0));
    EXPECT_FALSE(isAssignedCodePoint(0x7FFFFFFF));
}

TEST(CharacterTables, SmallTableAgreesWithRangeSearch)
{
    // Below 2048 the check uses the built table; it must say what the ranges say.
    for (uint32_t c = 128; c < 2048; ++c)
        EXPECT_EQ(isAcceptableReferenceCodePoint(c), isAssignedCodePoint(c)) << c;
}

} // namespace
