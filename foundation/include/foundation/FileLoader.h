// Reading a text file into a FileStoreW in the right code page.
#pragma once

#include "foundation/CodePageDetection.h"

#include <cstdio>

class FileStoreW;

// Loads a whole file: 1 when loaded, -1000000000 when not. A name in double
// quotes is used without them. codePage -1 decides (see loadWholeFile);
// flags 8 retries the open 5 times, 200 ms apart; flags 1, 2, 4 and 0x10 go
// to loadWholeFile. On success wholeText is cut into lines.
int loadFileEx(FileStoreW &store, const char16_t *fileName, const char *mode, int codePage, int flags);

// Reads an open file into store.wholeText. codePage >= 0 is taken as given;
// otherwise flags 4 runs detectCodePage over the whole buffer, then (unless
// flags 2 or an odd size) the UTF-16 test, then the UTF-8 mark; flags 0x10
// picks UTF-8 when nothing decided. Code page 0 reads UTF-8, or windows-1252
// (and records 1252) when the bytes are not valid UTF-8. Flags 1 turns each
// CR CR LF into CR.
int loadWholeFile(FileStoreW &store, std::FILE *file, int codePage, int flags);

// The code page of a file's first 1023 bytes, or -1.
int detectFileCodePage(const char16_t *fileName, int mode);

// True when the file exists; sizeLow gets the low 32 bits of its size.
bool getFileSize(const char16_t *fileName, unsigned &sizeLow);
