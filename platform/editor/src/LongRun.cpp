#include "platform/LongRun.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace vandrel::longrun {
namespace {

// What a byte is to the cutting: 0 between words, 1 in a word, 2 a digit,
// 3 a capital. Bytes of characters beyond ASCII are word bytes, so a
// stretch never ends inside a character.
constexpr std::array<unsigned char, 256> kKinds = [] {
    std::array<unsigned char, 256> kinds{};
    for (int c = 0; c < 256; ++c) {
        if (c >= '0' && c <= '9')
            kinds[static_cast<size_t>(c)] = 2;
        else if (c >= 'A' && c <= 'Z')
            kinds[static_cast<size_t>(c)] = 3;
        else if (c >= 0x80 || (c >= 'a' && c <= 'z') || c == '_')
            kinds[static_cast<size_t>(c)] = 1;
    }
    return kinds;
}();

bool isWord(unsigned char c) { return kKinds[c] != 0; }

bool followingByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// A place whose four bytes before it would let a chunk start there: about
// one place in 4096.
bool marked(const unsigned char *text, long p)
{
    uint32_t four;
    std::memcpy(&four, text + p - 4, sizeof four);
    return (four * 0x9E3779B1u) >> 20 == 0;
}

// The end of the first character of [i, end).
long firstCharacterEnd(const unsigned char *text, long i, long end)
{
    long j = i + 1;
    while (j < end && followingByte(text[j]))
        ++j;
    return j;
}

// How a word stretch is cut.
enum class Cut {
    Words,      // where its words meet
    Data,       // in pairs of characters: it looks like encoded data
    Characters, // character by character: it holds characters of three
                // bytes or more, as scripts written without spaces do
};

// Data: four bytes or more, at least three in ten of them capitals or
// digits, not all digits.
Cut cutOf(const unsigned char *text, long a, long b)
{
    long marked = 0, digits = 0;
    bool wide = false;
    for (long i = a; i < b; ++i) {
        const unsigned char kind = kKinds[text[i]];
        marked += kind >= 2;
        digits += kind == 2;
        wide = wide || text[i] >= 0xE0;
    }
    if (wide)
        return Cut::Characters;
    return b - a >= 4 && 10 * marked >= 3 * (b - a) && digits < b - a ? Cut::Data : Cut::Words;
}

class Writer {
public:
    Writer(const unsigned char *text, char *out, long n, char style, char twin)
        : text_(text), out_(out), n_(n), style_(style), twin_(twin)
    {
    }

    // Writes the stretch or chunk that starts at i and returns where the
    // next one starts.
    long stretch(long i)
    {
        const bool word = isWord(text_[i]);
        long e = i + 1;
        if (!word) {
            while (e < n_ && !isWord(text_[e]))
                ++e;
            pieces(i, e, twin_, true, [e](long a) { return std::min(e, a + kPiece); });
            return e;
        }
        while (e < n_ && isWord(text_[e]) && !startsChunk(text_, n_, e))
            ++e;
        // the stretch's last chunk ends in its own style, the others in the
        // other one, as the next chunk starts in its own
        const bool last = e == n_ || !isWord(text_[e]);
        switch (cutOf(text_, i, e)) {
        case Cut::Data:
            pieces(i, e, style_, last, [this, e](long a) {
                const long b = firstCharacterEnd(text_, a, e);
                return b < e ? firstCharacterEnd(text_, b, e) : b;
            });
            break;
        case Cut::Characters:
            pieces(i, e, style_, last, [this, e](long a) { return firstCharacterEnd(text_, a, e); });
            break;
        case Cut::Words:
            pieces(i, e, style_, last, [this, e](long a) { return wordPieceEnd(a, e); });
            break;
        }
        return e;
    }

private:
    // Where a piece of a word stretch that starts at a ends: a pair of
    // digits; else at a digit, at a capital after a small letter, or after
    // kPiece bytes, and never inside a character.
    long wordPieceEnd(long a, long e) const
    {
        long b = a + 1;
        if (kKinds[text_[a]] == 2) {
            if (b < e && kKinds[text_[b]] == 2)
                ++b;
            return b;
        }
        while (b < e && b - a < kPiece) {
            const unsigned char kind = kKinds[text_[b]];
            if (kind == 2 || (kind == 3 && kKinds[text_[b - 1]] != 3))
                break;
            ++b;
        }
        while (b < e && b - a > 1 && followingByte(text_[b]))
            --b;
        return b;
    }

    // Writes the pieces of the stretch or chunk [a0, e) in own and the other
    // style in turn, so that the last is in own too when endsOwn holds, else
    // in the other.
    template <typename Cut>
    void pieces(long a0, long e, char own, bool endsOwn, Cut cut)
    {
        const char other = own == style_ ? twin_ : style_;
        long count = 0, a = a0, lastLong = -1, lastLongEnd = 0, lastStart = a0, previousStart = a0;
        while (a < e) {
            const long b = cut(a);
            std::memset(out_ + a, count % 2 ? other : own, static_cast<size_t>(b - a));
            if (b - a > 1 && (text_[a] < 0x80 || firstCharacterEnd(text_, a, b) < b)) {
                lastLong = a;
                lastLongEnd = b;
            }
            previousStart = lastStart;
            lastStart = a;
            ++count;
            a = b;
        }
        if (count % 2 == (endsOwn ? 1 : 0) || (count < 2 && lastLong < 0))
            return;
        if (lastLong >= 0) {
            // the last piece of two characters or more cut after its first:
            // what follows takes the other style
            for (long p = firstCharacterEnd(text_, lastLong, lastLongEnd); p < e; ++p)
                out_[p] = out_[p] == own ? other : own;
        } else {
            // single characters only: the last two as one
            std::memset(out_ + lastStart, out_[previousStart], static_cast<size_t>(e - lastStart));
        }
    }

    const unsigned char *text_;
    char *out_;
    long n_;
    char style_, twin_;
};

} // namespace

void write(const unsigned char *text, char *out, long n, char style, char twin)
{
    writeWindow(text, out, n, style, twin, Window{0, n});
}

bool startsChunk(const unsigned char *text, long n, long p)
{
    if (p < kChunkDepth || p >= n || !marked(text, p) || !isWord(text[p]) || followingByte(text[p]))
        return false;
    for (long q = p - kChunkDepth; q < p; ++q) {
        if (!isWord(text[q]))
            return false;
    }
    for (long q = p - kChunkSpacing; q < p; ++q) {
        if (marked(text, q))
            return false;
    }
    return true;
}

Window editWindow(const unsigned char *text, long n, long at, long inserted)
{
    // from the start of the stretch or chunk holding the byte before the
    // edit to the end of the one holding the byte after it, and on past
    // every place whose bytes before it the edit touched: a chunk may start
    // there now, or no longer
    long a = std::clamp(at, 0L, n);
    if (a > 0) {
        --a;
        const bool word = isWord(text[a]);
        while (a > 0 && isWord(text[a - 1]) == word && !(word && startsChunk(text, n, a)))
            --a;
    }
    long b = std::clamp(at + inserted, a, n);
    if (b < n) {
        const bool word = isWord(text[b]);
        const long touched = b + kChunkDepth;
        while (b < n && isWord(text[b]) == word && !(word && b >= touched && startsChunk(text, n, b)))
            ++b;
    }
    return {a, b};
}

long writeWindow(const unsigned char *text, char *out, long n, char style, char twin, const Window &window)
{
    Writer writer(text, out, n, style, twin);
    long i = window.from;
    while (i < window.to && i < n)
        i = writer.stretch(i);
    return i;
}

} // namespace vandrel::longrun
