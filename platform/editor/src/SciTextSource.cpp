#include "platform/SciTextSource.h"

#include <Qsci/qsciscintillabase.h>

namespace vandrel {

SciTextSource::SciTextSource(QsciScintillaBase *editor) : editor_(editor)
{
    editor_->SendScintilla(QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX, QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
}

SciTextSource::~SciTextSource()
{
    editor_->SendScintilla(QsciScintillaBase::SCI_RELEASELINECHARACTERINDEX, QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
}

int SciTextSource::lineCount() const
{
    return static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
}

long SciTextSource::bytePositionOfLine(int line) const
{
    return editor_->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
}

int SciTextSource::lineStart(int line) const
{
    return static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE,
                                                   static_cast<unsigned long>(line),
                                                   static_cast<long>(QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16)));
}

int SciTextSource::lineLength(int line) const
{
    long a = bytePositionOfLine(line);
    long b = editor_->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    if (b <= a)
        return 0;
    return static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_COUNTCODEUNITS, static_cast<unsigned long>(a), b));
}

int SciTextSource::totalCount() const
{
    long len = editor_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    return static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_COUNTCODEUNITS, 0UL, len));
}

void SciTextSource::decode(int line)
{
    long a = bytePositionOfLine(line);
    long b = editor_->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    long n = b > a ? b - a : 0;
    const auto *p = reinterpret_cast<const unsigned char *>(reinterpret_cast<const char *>(
        editor_->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(a), n)));
    chars_.clear();
    byteOffsets_.clear();
    ascii_ = true;
    for (long i = 0; i < n;) {
        unsigned char c = p[i];
        uint32_t cp = c;
        int len = 1;
        if (c >= 0x80) {
            ascii_ = false;
            if ((c & 0xE0) == 0xC0 && i + 1 < n) {
                cp = ((c & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu);
                len = 2;
            } else if ((c & 0xF0) == 0xE0 && i + 2 < n) {
                cp = ((c & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
                len = 3;
            } else if ((c & 0xF8) == 0xF0 && i + 3 < n) {
                cp = ((c & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
                len = 4;
            } else {
                cp = 0xFFFD; // a byte Scintilla shows on its own
            }
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            chars_.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            byteOffsets_.push_back(static_cast<int>(i));
            chars_.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
            byteOffsets_.push_back(static_cast<int>(i + len)); // the low half starts after the pair
        } else {
            chars_.push_back(static_cast<char16_t>(cp));
            byteOffsets_.push_back(static_cast<int>(i));
        }
        i += len;
    }
    byteOffsets_.push_back(static_cast<int>(n));
    decodedLine_ = line;
}

const char16_t *SciTextSource::lineChars(int line)
{
    decode(line);
    return chars_.data();
}

int SciTextSource::bytesOfRun(int line, int a, int b)
{
    if (decodedLine_ != line)
        decode(line);
    const int n = static_cast<int>(chars_.size());
    a = a < 0 ? 0 : (a > n ? n : a);
    b = b < a ? a : (b > n ? n : b);
    if (ascii_)
        return b - a;
    return byteOffsets_[static_cast<size_t>(b)] - byteOffsets_[static_cast<size_t>(a)];
}

} // namespace vandrel
