#include "platform/SciTextSource.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vandrel {

SciTextSource::SciTextSource(QsciScintillaBase *editor) : editor_(editor), alive_(editor)
{
    editor_->SendScintilla(QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX, QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
}

SciTextSource::~SciTextSource()
{
    if (alive_)
        editor_->SendScintilla(QsciScintillaBase::SCI_RELEASELINECHARACTERINDEX, QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
}

int SciTextSource::lineCount() const
{
    if (passDepth_ > 0)
        return passLines_;
    return static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
}

long SciTextSource::bytePositionOfLine(int line) const
{
    if (passDepth_ > 0 && line == nextLine_)
        return nextByte_;
    return editor_->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
}

int SciTextSource::lineStart(int line) const
{
    if (passDepth_ > 0 && line == nextLine_ && nextUnit_ >= 0)
        return nextUnit_;
    return static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE,
                                                   static_cast<unsigned long>(line),
                                                   static_cast<long>(QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16)));
}

int SciTextSource::lineLength(int line) const
{
    // From the UTF-16 line index: the next line's start less this line's
    // start and its line break (CR, LF or CR LF: one unit per byte).
    const long a = bytePositionOfLine(line);
    const long b = editor_->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    if (b <= a)
        return 0;
    const long next = line + 1 < lineCount() ? bytePositionOfLine(line + 1)
                                             : editor_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const long units = static_cast<long>(unitStart(line + 1)) - lineStart(line) - (next - b);
    if (units >= 0)
        return static_cast<int>(units);
    return static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_COUNTCODEUNITS, static_cast<unsigned long>(a), b));
}

int SciTextSource::totalCount() const
{
    const int total = unitStart(lineCount());
    if (total >= 0)
        return total;
    long len = editor_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    return static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_COUNTCODEUNITS, 0UL, len));
}

int SciTextSource::unitStart(int line) const
{
    return static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE,
                                                   static_cast<unsigned long>(line),
                                                   static_cast<long>(QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16)));
}

const unsigned char *SciTextSource::lineBytes(int line, long *length, long start) const
{
    long a = start >= 0 ? start : bytePositionOfLine(line);
    long b = editor_->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    long n = b > a ? b - a : 0;
    *length = n;
    return passBytes(a, n);
}

void SciTextSource::beginPass()
{
    if (passDepth_++ > 0)
        return;
    ++pass_;
    passLines_ = static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
    plainBreaks_ = editor_->SendScintilla(QsciScintillaBase::SCI_GETLINEENDTYPESACTIVE) ==
                   QsciScintillaBase::SC_LINE_END_TYPE_DEFAULT;
    nextLine_ = -1;
    held_ = nullptr;
}

void SciTextSource::holdBytes(long position, const unsigned char *bytes, long length)
{
    if (passDepth_ == 0)
        return;
    held_ = bytes;
    heldFrom_ = position;
    heldLength_ = length;
}

void SciTextSource::endPass()
{
    if (passDepth_ > 0 && --passDepth_ == 0) {
        nextLine_ = -1;
        held_ = nullptr;
    }
}

long SciTextSource::heldLineEnd(long start) const
{
    if (passDepth_ == 0 || !plainBreaks_ || !held_ || start < heldFrom_ || start >= heldFrom_ + heldLength_)
        return -1;
    const unsigned char *p = held_ + (start - heldFrom_);
    const unsigned char *const end = held_ + heldLength_;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; p + 16 <= end; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        if (hits) {
            p += __builtin_ctz(static_cast<unsigned>(hits));
            break;
        }
    }
#endif
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    if (p == end)
        return -1;
    if (*p == '\r') {
        // a CR at the end of the piece may be the first half of CR LF
        if (p + 1 == end)
            return -1;
        if (p[1] == '\n')
            ++p;
    }
    return heldFrom_ + (p + 1 - held_);
}

long SciTextSource::nextLineByte(int line, long start) const
{
    const size_t slot = static_cast<unsigned>(line) % 256;
    if (followed_ && followed_->passDepth_ > 0) {
        const LineEnd &e = followed_->lineEnds_[slot];
        if (e.pass == followed_->pass_ && e.line == line && e.start == start)
            return e.next;
    }
    const long held = heldLineEnd(start);
    const long next = held >= 0 ? held : bytePositionOfLine(line + 1);
    if (passDepth_ > 0)
        lineEnds_[slot] = LineEnd{pass_, line, start, next};
    return next;
}

const SciTextSource *SciTextSource::followPass(const SciTextSource *other)
{
    const SciTextSource *before = followed_;
    followed_ = other == this ? nullptr : other;
    return before;
}

const unsigned char *SciTextSource::passBytes(long position, long length) const
{
    if (passDepth_ > 0 && held_ && position >= heldFrom_ && position + length <= heldFrom_ + heldLength_)
        return held_ + (position - heldFrom_);
    return bytesAt(position, length);
}

const unsigned char *SciTextSource::bytesAt(long position, long length) const
{
    return reinterpret_cast<const unsigned char *>(reinterpret_cast<const char *>(editor_->SendScintilla(
        QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), length)));
}

int SciTextSource::step(const unsigned char *p, long i, long n, uint32_t *cp)
{
    const unsigned char c = p[i];
    if (c < 0x80) {
        *cp = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0 && i + 1 < n) {
        *cp = ((c & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu);
        return 2;
    }
    if ((c & 0xF0) == 0xE0 && i + 2 < n) {
        *cp = ((c & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
        return 3;
    }
    if ((c & 0xF8) == 0xF0 && i + 3 < n) {
        *cp = ((c & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
        return 4;
    }
    *cp = 0xFFFD; // a byte Scintilla shows on its own
    return 1;
}

long SciTextSource::Columns::byteOf(int column)
{
    if (column < column_) {
        byte_ = 0;
        column_ = 0;
    }
    while (column_ < column && byte_ < n_) {
        // runs of ASCII need no decoding
        if (p_[byte_] < 0x80) {
            long run = std::min<long>(n_ - byte_, static_cast<long>(column - column_));
            long k = 0;
            while (k < run && p_[byte_ + k] < 0x80)
                ++k;
            if (k > 0) {
                byte_ += k;
                column_ += static_cast<int>(k);
                continue;
            }
        }
        uint32_t cp = 0;
        byte_ += step(p_, byte_, n_, &cp);
        column_ += cp >= 0x10000 ? 2 : 1;
    }
    return byte_;
}

void SciTextSource::decode(int line)
{
    long n = 0;
    const unsigned char *p = lineBytes(line, &n);
    decodeBytes(p, n);
}

long SciTextSource::asciiPrefix(const unsigned char *p, long n)
{
    long i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16)
        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i))))
            break;
#endif
    // eight bytes at a time while none has its high bit set
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, sizeof w);
        if (w & 0x8080808080808080ull)
            break;
    }
    while (i < n && p[i] < 0x80)
        ++i;
    return i;
}

namespace {

// Widens bytes to UTF-16 while they are ASCII; returns how many were. The
// bytes up to readable (at least n) may be read, and out has room for n
// units rounded up to a whole piece of 16: where the bytes allow, the last
// piece of a line is read whole (its bytes past n count for nothing) and
// written whole.
long widenAscii(const unsigned char *p, long n, long readable, char16_t *out)
{
    long i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i < n && i + 16 <= readable; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
        if (n - i < 16)
            high &= (1u << (n - i)) - 1;
        if (high)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(v, zero));
    }
    if (i > n)
        i = n;
#endif
    for (; i < n && p[i] < 0x80; ++i)
        out[i] = p[i];
    return i;
}

} // namespace

bool SciTextSource::decodeBytes(const unsigned char *p, long n, long readable)
{
    readable = std::max(readable, n);
    // The buffer only grows: nothing is cleared that is about to be written.
    const size_t need = static_cast<size_t>(std::max(n + 1, (n + 15) / 16 * 16));
    if (chars_.size() < need)
        chars_.resize(std::max(need, chars_.size() * 2));
    char16_t *out = chars_.data();
    const long ascii = widenAscii(p, n, readable, out);
    if (ascii == n) {
        out[n] = u'\0';
        return true;
    }
    size_t k = static_cast<size_t>(ascii);
    for (long i = ascii; i < n;) {
        if (p[i] < 0x80) {
            out[k++] = p[i++];
            continue;
        }
        uint32_t cp = 0;
        const int len = step(p, i, n, &cp);
        if (cp >= 0x10000) {
            // a pair never takes more units than its four bytes
            cp -= 0x10000;
            out[k++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            out[k++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out[k++] = static_cast<char16_t>(cp);
        }
        i += len;
    }
    // Never fewer units than bytes are readable: what follows the decoded
    // text reads as NUL.
    std::fill(out + k, out + n + 1, u'\0');
    return false;
}

const char16_t *SciTextSource::lineChars(int line)
{
    decode(line);
    return chars_.data();
}

const char16_t *SciTextSource::lineText(int line, int *start, int *length)
{
    if (passDepth_ > 0 && plainBreaks_) {
        // The line's bytes with its break, which ends the line: the next
        // line starts where they end, and on a line of ASCII bytes the
        // next line's UTF-16 start is as far on as its bytes.
        *start = lineStart(line);
        const long a = bytePositionOfLine(line);
        const long next = nextLineByte(line, a);
        const unsigned char *p = passBytes(a, next - a);
        long n = next - a;
        // the line's break may be read too, and in the held bytes what
        // follows it
        const bool held = held_ && a >= heldFrom_ && next <= heldFrom_ + heldLength_;
        const long readable = held ? heldFrom_ + heldLength_ - a : n;
        if (n > 0 && p[n - 1] == '\n')
            --n;
        if (n > 0 && p[n - 1] == '\r')
            --n;
        const bool ascii = decodeBytes(p, n, readable);
        *length = ascii ? static_cast<int>(n) : lineLength(line);
        nextLine_ = line + 1;
        nextByte_ = next;
        nextUnit_ = ascii ? *start + static_cast<int>(next - a) : -1;
        return chars_.data();
    }
    *start = lineStart(line);
    long n = 0;
    const unsigned char *p = lineBytes(line, &n);
    // A line of ASCII bytes has one unit per byte; any other line asks the
    // line index, which counts invalid bytes its own way.
    *length = decodeBytes(p, n) ? static_cast<int>(n) : lineLength(line);
    return chars_.data();
}

int SciTextSource::bytesOfRun(int line, int a, int b)
{
    long n = 0;
    const unsigned char *p = lineBytes(line, &n);
    Columns cols(p, n); // n is known by now
    a = a < 0 ? 0 : a;
    b = b < a ? a : b;
    const long from = cols.byteOf(a);
    return static_cast<int>(cols.byteOf(b) - from);
}

} // namespace vandrel
