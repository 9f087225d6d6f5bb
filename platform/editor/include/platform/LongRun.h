#pragma once

// How the lexer writes a run of one style too long for the editor to measure
// in one go. Past the parser's limit the rest of a line comes as one run of
// one style. The editor measures a run of one style in pieces of about a
// hundred bytes and remembers only pieces under thirty bytes, so a run of
// megabytes would be measured anew at every layout of its line: seconds per
// keystroke. A long run is therefore written as short pieces that recur, in
// the run's style and its twin, which looks the same.
//
// How fast the editor lays such a line out depends on how many pieces it
// holds and still more on how many different ones: each different piece
// takes a place in the editor's table of widths, and a table that outgrows
// the processor's caches makes every lookup wait for memory.
//
// - The run is read as stretches of one kind: word bytes (letters, digits,
//   '_' and every byte of a character beyond ASCII) and the bytes between.
// - A word stretch is cut where the words it is made of meet (before a
//   capital that follows a small letter, as in createElement) and numbers
//   into pairs of digits, so that a minified script's names and numbers come
//   down to a few different pieces.
// - A word stretch that looks like encoded data (base64, hex, keys: four
//   bytes or more, at least three in ten of them capitals or digits, not
//   all digits) is cut into pairs of characters: its words do not recur, and
//   as many different ones would overflow the editor's table, where each
//   one missing is measured anew; its pairs recur.
// - A word stretch that holds characters of three bytes or more (Chinese,
//   Japanese, Thai: scripts written without spaces between words, where
//   a stretch can run for a whole paragraph) is cut character by character.
// - The pieces of a stretch take the stretch's own style (the run's style
//   for a word stretch, its twin for the others) and the other one in turn,
//   and a stretch has an odd number of pieces, so that its first and last
//   keep its own style and run into neither neighbour: with an even number,
//   its last piece of two characters or more is cut after its first
//   character, or where there is none its last two pieces are joined.
//
// - A word stretch of more than a few dozen bytes may be written in chunks
//   (Chinese prose can run for megabytes without a byte between words, and
//   so can a hex dump). A chunk starts where the bytes before it say so,
//   about once in four kilobytes, never within kChunkDepth bytes of the
//   stretch's start, nor within kChunkSpacing bytes of another place that
//   would qualify. Each chunk is cut on its own and starts in the stretch's
//   style; the last ends in it, the others in the twin.
//
// So a piece's style follows from its stretch or chunk alone, not from where
// it stands: an edit restyles a few kilobytes around it, and the rest of the
// line keeps the widths the editor remembers for its pieces.

namespace vandrel::longrun {

// Longest piece cut from a stretch, under the thirty bytes the editor
// remembers.
constexpr long kPiece = 24;

// Bytes before a chunk start that are all word bytes; the bytes before a
// place that decide whether a chunk starts there.
constexpr long kChunkDepth = 64;
// Places closer than this after a place that would qualify start no chunk,
// so that a chunk is never shorter.
constexpr long kChunkSpacing = 8;

// Whether a chunk of a word stretch starts at text[p] (p < n).
bool startsChunk(const unsigned char *text, long n, long p);

// Writes the styles of the run text[0, n) into out[0, n): style and twin in
// pieces as above.
void write(const unsigned char *text, char *out, long n, char style, char twin);

// A part of a run made of whole stretches and chunks.
struct Window {
    long from = 0, to = 0;
};

// The stretches and chunks of the run text[0, n) whose styles change with an
// edit that left the bytes [at, at + inserted) new (inserted is 0 after a
// deletion): from the one holding the byte before the edit to the one holding
// the byte after it, and on to the first chunk start kChunkDepth bytes or
// more past the edit. Outside the window the run's styles are those it had
// before.
Window editWindow(const unsigned char *text, long n, long at, long inserted);

// Writes the styles of the window's stretches as write() gives them for the
// whole run, and returns where the writing ended.
long writeWindow(const unsigned char *text, char *out, long n, char style, char twin, const Window &window);

} // namespace vandrel::longrun
