// Per-unit character tests, case mapping and comparisons of UTF-16 text.
//
// Every text operation of the program that tests for white space or letters,
// changes case or compares ignoring case goes through these functions, so the
// results never depend on the process locale (LANG, LC_ALL) the way the C
// library's wide-character functions do. They work on single UTF-16 units:
// a surrogate unit is neither a letter nor white space and has no case.
// Comparing ignoring case folds both sides to lower case unit by unit and
// then compares units, so "_" sorts before letters.
#pragma once

#include <cstddef>

static_assert(sizeof(char16_t) == 2, "UTF-16 units are 16 bits");

bool isSpaceUnit(char16_t c);   // U+0020, U+0009-U+000D, U+0085, U+00A0, separators
bool isLetterUnit(char16_t c);
bool isUpperUnit(char16_t c);
bool isLowerUnit(char16_t c);
char16_t toLowerUnit(char16_t c);
char16_t toUpperUnit(char16_t c);

// Length up to the NUL; 0 for null.
std::size_t textLength(const char16_t *text);
std::size_t textLength(const char *text);

// Unit-by-unit comparisons (negative, 0, positive). Null counts as empty.
int compareUnits(const char16_t *a, const char16_t *b);
int compareNoCase(const char16_t *a, const char16_t *b);
// At most n units of each (stopping at a NUL).
int compareUnitsN(const char16_t *a, const char16_t *b, std::size_t n);
int compareNoCaseN(const char16_t *a, const char16_t *b, std::size_t n);

// 8-bit versions: ASCII letters only.
char toLowerAscii(char c);
char toUpperAscii(char c);
int compareNoCaseA(const char *a, const char *b);
int compareNoCaseNA(const char *a, const char *b, std::size_t n);
