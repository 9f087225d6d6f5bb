// Free text operations on NUL-terminated UTF-16 texts (the StrStoreW members
// are declared in StrStoreW.h). Results are unit indexes, -1 when not found,
// unless stated. "Ignoring case" folds both sides to lower case unit by unit
// (TextUnits.h); white space is isSpaceUnit; nothing depends on the locale.
#pragma once

#include "foundation/StrStoreW.h"

#include <cstdint>

// flag 4 ignores case; flag 2 only tests whether text ends with sub and
// returns the index where that ending starts.
int findString(const char16_t *text, const char16_t *sub, int flags);
int findNoCase(const char16_t *text, const char16_t *sub);
int findNoCaseFrom(const char16_t *text, const StrStoreW &sub, int start);
// From start, comparing the first length units of sub (0: all of it).
int findNoCaseN(const char16_t *text, const char16_t *sub, int start, int length);
int findFrom(const char16_t *text, const char16_t *sub, int start, int length);
// 8-bit, ASCII letters folded; byte index.
int findNoCaseA(const char *text, const char *sub);
// Last occurrence: with case under flag 2, else ignoring case; -1 when either
// text is null or empty.
int findLast(const char16_t *text, const char16_t *sub, int flags);
int findChar(const char16_t *text, char16_t ch, int start);
const char16_t *findLastChar(const char16_t *text, char16_t ch);
bool containsChar(const char16_t *text, char16_t ch);
bool endsWithNoCase(const char16_t *text, const char16_t *suffix);
// list ends with an empty (or null) entry.
bool isStringInList(const char16_t *text, const char16_t *const *list);
bool startsWithAnyInList(const char16_t *text, const char16_t *const *list);
// The first occurrence of word (ignoring case) preceded by delimiter or the
// start and followed by delimiter or the end. flag 1: the text's first unit
// must equal the upper-cased first unit of word exactly.
int findDelimited(const char16_t *text, const char16_t *word, char16_t delimiter, int flags);
// 1 when some occurrence of word (ignoring case) is bounded by white space or
// the ends of the text, or word occurs enclosed in double quotes; else 0.
int containsWord(const char16_t *text, const char16_t *word);
bool isXmlNameChar(char16_t c);
bool isXmlNameStartCharExt(char16_t c);

// path, with "." and extension appended when it has none (flag 1: only when
// no file of that name exists).
StrStoreW addDefaultExtension(const char16_t *path, const char16_t *extension, int flags);
StrStoreW pluralize(const char16_t *word, int count);
// Index of the first entry of names (ended by an empty entry) that text
// begins with, ignoring case.
bool matchOption(const char16_t *text, const char16_t *const *names, int *index);
// Skips white space; -1 at the end. Otherwise *position = the token's first
// unit (behind an opening quote), *last = its last unit, *next = behind the
// token (behind the closing quote); 1 closed quoted token, 2 quoted token
// running to the end, 0 bare token.
int parseToken(const char16_t **position, const char16_t **last, const char16_t **next);

// Number check; flags:
//   0x001 skip leading blank, tab, LF, FF, CR   0x002 skip them after the number
//   0x004 allow one "-" (first only)            0x008 require "-"
//   0x010 allow one "."                         0x020 require exactly one "."
//   0x040 allow a "%" after the number          0x080 require the "%"
//   0x100 return a code instead of true/false   0x200 with 0x100: 1 for a valid
//         percentage above 100                  0x400 allow text after the number
// Codes: -2 misplaced "-", -3 second ".", -4 "-" missing, -5 "." missing,
// -6 "%" missing, -7 text after the number, -8 no digit, -1 otherwise.
int validateNumber(const char16_t *text, int flags, const char16_t **end = nullptr);

// A calendar time, as the platform's SYSTEMTIME.
struct SystemTime {
    uint16_t year = 0;
    uint16_t month = 0;     // 1-12
    uint16_t dayOfWeek = 0; // 0 Sunday
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

// out = the date (or time) in a Windows picture ("dddd, MMMM d, yyyy",
// "hh:mm:ss tt"; quoted text is literal), with day, month and AM/PM names of
// the user's locale. A null format gives the locale's long date or time
// format; a null time means now. An invalid date or time, or a result over
// 255 units, gives "error getting date or in date format" (or "... time
// ..."). Returns out.
StrStoreW &formatDate(StrStoreW &out, const char16_t *format, const SystemTime *time);
StrStoreW &formatTime(StrStoreW &out, const char16_t *format, const SystemTime *time);

// 100-nanosecond intervals since 1601-01-01 UTC.
using FileTime = uint64_t;
// The file's last-write time and, when sizeHigh is given, the high 32 bits of
// its size. A file that cannot be opened gives 0 and *ok = false.
FileTime getFileWriteTime(const char16_t *path, uint32_t *sizeHigh, bool *ok);
