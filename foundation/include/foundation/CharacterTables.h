// Which code points a checked numeric character reference may produce.
//
// The range table lists what Unicode 7.0 assigned, without the control
// characters (tab, line feed and carriage return stay), the noncharacters and
// planes 15 and 16. Two small tables speed up the first 2048 code points and
// mark the ASCII characters a reference must not produce.
#pragma once

#include <cstdint>

// Builds the 2048-entry assigned table and the 128-entry control table. The
// program entry calls it once at start-up; the check below also builds them
// on first use, so calling it again is harmless.
void initCharacterTables();

// Walks the range table: true when the code point lies in one of its ranges.
bool isAssignedCodePoint(uint32_t codePoint);

// The check of the reference decoder: below 128 the code point must not be
// marked in the control table; every code point must be assigned (by the
// 2048-entry table below 2048, by the range table from there on).
bool isAcceptableReferenceCodePoint(uint32_t codePoint);
