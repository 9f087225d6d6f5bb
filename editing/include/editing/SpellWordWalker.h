// The words of a text that a spelling check looks at.
//
// A word is a run of letters, with apostrophes allowed between letters
// ("don't"); runs that hold digits or underscores ("h1", "mp3", "my_var")
// and pieces of web and mail addresses are no words. In markup mode only
// the text of a page counts: tags with their attribute values, comments,
// processing instructions (PHP included), CDATA sections, the contents of
// script and style elements and character references are passed over.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace vandrel::editing {

enum class WalkMode { PlainText, Markup };

struct WordSpan {
    int start = 0;
    int length = 0;
    int end() const { return start + length; }
};

class SpellWordWalker {
public:
    // The text must outlive the walker.
    SpellWordWalker(std::u16string_view text, WalkMode mode);

    // The next word, false at the end.
    bool next(WordSpan &word);
    // Goes on from pos in a text that may have changed (a word replaced): the
    // text there must be page text, not inside markup.
    void resume(std::u16string_view text, int pos);
    int position() const { return pos_; }
    // Called with every character the walker passes while it looks for the
    // next word and reads it.
    std::function<void(char16_t)> onScan;

private:
    bool skipMarkup();
    bool chunkIsAddress(int start);

    std::u16string_view text_;
    WalkMode mode_;
    int pos_ = 0;
    // The address test looks at the piece of text (up to white space) that
    // holds a word. Words go forward, so what it found for the last word is
    // kept and only new text is read: the last word's start (chunkFrom_),
    // where its piece starts and ends, how far the marks of an address ("@",
    // "://") were looked for and the last one found (-1 for none). A long
    // run without blanks costs no more than its length.
    int chunkFrom_ = -1;
    int chunkStart_ = -1;
    int chunkEnd_ = -1;
    int markScan_ = 0;
    int lastMark_ = -1;
};

// Every word of the text, in order.
std::vector<WordSpan> spellWords(std::u16string_view text, WalkMode mode);

bool isWordLetter(char16_t c);

// A stretch of UTF-8 text in bytes, [from, to).
struct ByteSpan {
    long from = 0;
    long to = 0;
    bool operator==(const ByteSpan &) const = default;
};

// The words of a UTF-8 text that meet the ranges (touching counts), each
// once and in order, with its place in bytes: the same words a walk over the
// whole text finds there. Only the markup before the ranges is passed over
// (in markup mode); the text is converted and walked word by word in the
// ranges alone, so a page with a line of megabytes costs no more than the
// part of it asked for.
void forEachWordInRanges(std::string_view text, const std::vector<ByteSpan> &ranges, WalkMode mode,
                         const std::function<void(std::u16string_view word, ByteSpan bytes)> &onWord);

} // namespace vandrel::editing
