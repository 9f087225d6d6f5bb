// Paths and URLs as text: the free helpers beside the StrStoreW operations
// (makeFullPath, extractFileName, extractUrlFileName, setWithoutFragment,
// setWithoutQuery, fileUrlToPath, normalizeDots, combinePath, linkifyUrls).
//
// File paths are native Linux paths ("/" separators, case-sensitive names).
// Operations that take separator flags work on the text exactly: flag 1 is
// the backslash, flag 2 the slash, and the backslash wins when both are given.
#pragma once

// After trimming: true when a ":" comes before any "/" or "\".
bool hasScheme(const char16_t *text);

// flags 1: a letter, ":" and "\"; flags 2: a letter and ":"; else false.
bool isDrivePath(const char16_t *path, int flags);
