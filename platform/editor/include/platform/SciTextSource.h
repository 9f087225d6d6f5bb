// A Scintilla document seen as the scheme parser's text source: lines, UTF-16
// line starts and lengths, and each line's characters decoded from UTF-8.
#pragma once

#include "schemes/ParserTextSource.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <string>

class QsciScintillaBase;

namespace vandrel {

class SciTextSource : public schemes::ParserTextSource {
public:
    explicit SciTextSource(QsciScintillaBase *editor);
    ~SciTextSource() override;

    int lineCount() const override;
    int lineStart(int line) const override;
    int lineLength(int line) const override;
    const char16_t *lineChars(int line) override;
    const char16_t *lineText(int line, int *start, int *length) override;
    int totalCount() const override;

    // Bytes of the UTF-8 run of a line from UTF-16 column a to b (columns
    // counted from the line start); a boundary inside a surrogate pair gives
    // the pair's bytes to the run holding the high surrogate.
    int bytesOfRun(int line, int a, int b);
    long bytePositionOfLine(int line) const;
    // The UTF-8 bytes of a line without its line break, straight from the
    // document; valid until the text changes or another line is read. A
    // caller that knows the line's byte position passes it as start.
    const unsigned char *lineBytes(int line, long *length, long start = -1) const;
    // The document's bytes from position on, length of them in one piece;
    // valid until the text changes.
    const unsigned char *bytesAt(long position, long length) const;

    // A styling pass: from beginPass to endPass the text does not change.
    // Meanwhile the source keeps the line count, takes a line's starts from
    // the line read just before it, finds line breaks in the bytes instead
    // of asking the editor, and reads lines that lie in the bytes the pass
    // holds (a piece that bytesAt gave, valid as long as the pass holds it).
    // Passes nest; the outermost end drops what was kept.
    void beginPass();
    void holdBytes(long position, const unsigned char *bytes, long length);
    void endPass();
    // The byte position of the line after the one starting at byte start:
    // in a pass, found from the line break in the held bytes where they
    // show it.
    long nextLineByte(int line, long start) const;
    // Another source reading the same text in the same pass (the parser's,
    // beside a view's own): the line ends it found lately are taken from it
    // instead of being looked for again. Null ends that; gives the one
    // followed before.
    const SciTextSource *followPass(const SciTextSource *other);

    // Walks the bytes of one line by UTF-16 columns, decoding as lineChars
    // does: byteOf(c) is the byte offset where column c starts, a column
    // inside a surrogate pair starting after the pair. Cheapest when asked
    // for rising columns.
    class Columns {
    public:
        Columns(const unsigned char *bytes, long length) : p_(bytes), n_(length) {}
        long byteOf(int column);

    private:
        const unsigned char *p_;
        long n_;
        long byte_ = 0;
        int column_ = 0;
    };
    // Bytes of the character at p[i] (n bytes in all) and the UTF-16 units it
    // decodes to; cp receives the code point (0xFFFD for a lone byte).
    static int step(const unsigned char *p, long i, long n, uint32_t *cp);
    // How many of the n bytes at p are ASCII before the first that is not.
    static long asciiPrefix(const unsigned char *p, long n);

private:
    void decode(int line);
    // Decodes n bytes into chars_; true when every byte was ASCII. The bytes
    // up to readable may be read (those past n count for nothing).
    bool decodeBytes(const unsigned char *p, long n, long readable = 0);
    // UTF-16 start of a line; the line count gives the total, -1 for lines
    // outside the document.
    int unitStart(int line) const;
    // Where the line starting at byte start ends with its break, from the
    // held bytes; -1 when they do not show the break.
    long heldLineEnd(long start) const;
    // The bytes from position on, from the held piece where it has them.
    const unsigned char *passBytes(long position, long length) const;
    QsciScintillaBase *editor_;
    // Cleared when the editor goes: a source may outlive the widget that
    // holds its document (a document's parser is torn down after it).
    QPointer<QObject> alive_;
    std::u16string chars_;
    int passDepth_ = 0;
    int passLines_ = 0;
    bool plainBreaks_ = false;   // lines end only in CR, LF or CR LF
    int nextLine_ = -1;          // the line after the one read last in a pass
    long nextByte_ = 0;          // its byte position
    int nextUnit_ = -1;          // its UTF-16 start; -1 when not known
    const unsigned char *held_ = nullptr;
    long heldFrom_ = 0;
    long heldLength_ = 0;
    // The line ends found in a pass, by line (the last of each 256 kept).
    struct LineEnd {
        unsigned pass = 0;
        int line = -1;
        long start = 0;
        long next = 0;
    };
    mutable std::array<LineEnd, 256> lineEnds_{};
    unsigned pass_ = 0; // counts outermost passes
    const SciTextSource *followed_ = nullptr;
};

} // namespace vandrel
