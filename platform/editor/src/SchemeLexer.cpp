#include "platform/SchemeLexer.h"

#include "platform/LongRun.h"
#include "platform/SciTextSource.h"
#include "platform/StyleTable.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>

namespace vandrel {

SchemeLexer::SchemeLexer(schemes::TLMDEditParser *parser, SciTextSource *source, QObject *parent)
    : QsciLexerCustom(parent), parser_(parser), source_(source)
{
    StyleTable::instance().addLexer(this);
    for (int n = 0; n < 256; ++n)
        if (StyleTable::instance().isAllocated(n))
            applyStyle(n);
    setDelimiters(QStringLiteral("{}+-*()=,;><$[]^|'\""));
}

SchemeLexer::~SchemeLexer() { StyleTable::instance().removeLexer(this); }

QString SchemeLexer::description(int style) const
{
    return StyleTable::instance().isAllocated(style) ? QStringLiteral("Scheme style %1").arg(style) : QString();
}

void SchemeLexer::applyStyle(int number)
{
    const StyleTable::Style *s = StyleTable::instance().style(number);
    if (!s) {
        if (number == 0 || number == QsciScintillaBase::STYLE_DEFAULT) {
            setColor(defaultColor(), number);
            setPaper(defaultPaper(), number);
            setFont(defaultFont(), number);
        }
        return;
    }
    setColor(s->hasColor ? s->color : defaultColor(), number);
    setPaper(s->hasPaper ? shadeOfPaper(s->paper) : defaultPaper(), number);
    QFont f = defaultFont();
    f.setBold(s->fontStyle & schemes::TLMDEditAttributes::Bold);
    f.setItalic(s->fontStyle & schemes::TLMDEditAttributes::Italic);
    f.setUnderline(s->fontStyle & schemes::TLMDEditAttributes::Underline);
    setFont(f, number);
}

QColor SchemeLexer::shadeOfPaper(const QColor &shade) const
{
    const QColor paper = defaultPaper();
    const auto channel = [](int base, int tint) { return std::clamp(base + tint - 255, 0, 255); };
    return {channel(paper.red(), shade.red()), channel(paper.green(), shade.green()),
            channel(paper.blue(), shade.blue())};
}

void SchemeLexer::setBaseLook(const QFont &font, const QColor &text, const QColor &paper)
{
    setDefaultFont(font);
    setDefaultColor(text);
    setDefaultPaper(paper);
    for (int n = 0; n < 256; ++n)
        if (n == QsciScintillaBase::STYLE_DEFAULT || StyleTable::instance().isAllocated(n))
            applyStyle(n);
}

void SchemeLexer::setParser(schemes::TLMDEditParser *parser)
{
    parser_ = parser;
}

const char *SchemeLexer::wordCharacters() const { return wordChars_.constData(); }

void SchemeLexer::setDelimiters(const QString &delimiters)
{
    wordChars_.clear();
    for (char c = 33; c < 127; ++c)
        if (!delimiters.contains(QLatin1Char(c)))
            wordChars_ += c;
}

void SchemeLexer::flushStyles()
{
    if (used_ == 0)
        return;
    editor()->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<uintptr_t>(used_), styles_.data());
    used_ = 0;
}

namespace {

// Style numbers of the attributes met in one styling pass. A page uses a few
// dozen attributes over and over, and within a pass the table gives the same
// number for the same attributes (system colours included: the palette does
// not change in the middle of a pass).
class PassStyles {
public:
    explicit PassStyles(StyleTable &table) : table_(table) {}
    // The style of an item of the line.
    char operator()(const schemes::TTokenLine &line, const schemes::TTokenLineItem &a)
    {
        const uint64_t colours = a.BackgroundColor | static_cast<uint64_t>(a.TextColor) << 32;
        const uint32_t bits = a.AttributesSet | static_cast<uint32_t>(a.FontStyle) << 8;
        size_t i = static_cast<size_t>(((colours ^ bits) * 0x9E3779B97F4A7C15ull) >> 57); // 0..127
        for (;; i = (i + 1) % kSlots) {
            Entry &e = entries_[i];
            if (e.colours == colours && e.bits == bits)
                return e.style;
            if (e.bits == kFree)
                break;
        }
        const char style = static_cast<char>(table_.lookup(line.RuntimeAttributes(a)));
        // kept while the table stays at most half full: searches stay short
        if (used_ < kSlots / 2) {
            entries_[i] = {colours, bits, style};
            ++used_;
        }
        return style;
    }

private:
    static constexpr size_t kSlots = 128;
    static constexpr uint32_t kFree = UINT32_MAX; // no attributes have these bits
    struct Entry {
        uint64_t colours = 0;
        uint32_t bits = kFree;
        char style = 0;
    };
    std::array<Entry, kSlots> entries_{};
    size_t used_ = 0;
    StyleTable &table_;
};

// Bytes of an ASCII line without its line break (CR, LF or CR LF).
long withoutBreak(const unsigned char *p, long n)
{
    if (n > 0 && p[n - 1] == '\n')
        --n;
    if (n > 0 && p[n - 1] == '\r')
        --n;
    return n;
}

// Past the parser's limit the rest of a line comes as one run of one style,
// which is written in short pieces (see LongRun.h).
constexpr long kLongRun = 256;

// The style that looks as style does, for the pieces between its own.
char twinOf(char style) { return static_cast<char>(StyleTable::instance().twin(static_cast<unsigned char>(style))); }

void writeLongRun(const unsigned char *text, char *out, long n, char style)
{
    longrun::write(text, out, n, style, twinOf(style));
}

// The run that ends a long line's text, as the last styling pass over the
// line wrote it: which document and line, the line's bytes with its break,
// where the run starts and ends in them, and its style. A document keeps
// the record of one line, shared by the lexers of all its views: every pass
// over a line drops or replaces the record of that line, and a pass cut
// short drops it. The records of the last few documents styled are kept.
struct LineTail {
    long document = 0;
    long lineStart = -1;
    long lineBytes = 0;
    long from = 0, to = 0;
    char style = 0;
};

class LineTails {
public:
    LineTail &of(long document)
    {
        for (LineTail &t : tails_)
            if (t.document == document)
                return t;
        LineTail &t = tails_[next_];
        next_ = (next_ + 1) % tails_.size();
        t = {};
        t.document = document;
        return t;
    }

private:
    std::array<LineTail, 8> tails_{};
    size_t next_ = 0;
};
LineTails lineTails;

// A styling pass over the text sources that read the page: the lexer's own
// and the parser's, which may read the same text through another widget.
class TextPass {
public:
    TextPass(SciTextSource *own, schemes::ParserTextSource *parsers)
        : own_(own), parsers_(dynamic_cast<SciTextSource *>(parsers))
    {
        if (parsers_ == own_)
            parsers_ = nullptr;
        own_->beginPass();
        if (parsers_) {
            parsers_->beginPass();
            // the parser reads each line first: its line ends serve the lexer
            followedBefore_ = own_->followPass(parsers_);
        }
    }
    ~TextPass()
    {
        if (parsers_)
            own_->followPass(followedBefore_);
        own_->endPass();
        if (parsers_)
            parsers_->endPass();
    }
    TextPass(const TextPass &) = delete;
    TextPass &operator=(const TextPass &) = delete;
    void hold(long position, const unsigned char *bytes, long length)
    {
        own_->holdBytes(position, bytes, length);
        if (parsers_)
            parsers_->holdBytes(position, bytes, length);
    }

private:
    SciTextSource *own_;
    SciTextSource *parsers_;
    const SciTextSource *followedBefore_ = nullptr;
};

} // namespace

void SchemeLexer::styleText(int start, int end)
{
    QsciScintilla *ed = editor();
    if (!ed)
        return;
    const int first = static_cast<int>(ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)));
    int last = static_cast<int>(ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end)));
    PassStyles styleOf(StyleTable::instance());
    // Styles are gathered and handed over in large pieces: one call per run
    // would cost a change notification each.
    constexpr size_t kFlushBytes = 1 << 20;
    // A run is written in whole words, up to seven bytes past its end: the
    // buffer keeps that much room after the current line.
    constexpr size_t kSlack = 8;
    used_ = 0;
    int line = first;
    long lineByte = source_->bytePositionOfLine(first);
    size_t lineAt = 0; // where the current line's styles start in the buffer
    TextPass pass(source_, parser_->impl().Document());
    const long document = ed->SendScintilla(QsciScintillaBase::SCI_GETDOCPOINTER);
    const LineTail was = lineTails.of(document);
    LineTail kept;
    try {
        startStyling(static_cast<int>(lineByte));
        // The bytes of every line to style in one piece: parsing only reads
        // the text, and the piece is asked again after styles are handed over.
        const long endByte = source_->bytePositionOfLine(last + 1);
        if (was.lineStart >= lineByte && was.lineStart < endByte)
            lineTails.of(document) = {document};
        long textAt = lineByte;
        const unsigned char *text = source_->bytesAt(textAt, endByte - textAt);
        pass.hold(textAt, text, endByte - textAt);
        int s16 = source_->lineStart(first);
        parser_->impl().ParseRange(first, last);
        for (; line <= last; ++line) {
            lineAt = used_;
            const long nextByte = source_->nextLineByte(line, lineByte);
            const long lineBytes = nextByte - lineByte;
            if (styles_.size() < lineAt + static_cast<size_t>(lineBytes) + kSlack)
                styles_.resize(std::max(styles_.size() * 2, lineAt + static_cast<size_t>(lineBytes) + kSlack));
            char *out = styles_.data() + lineAt;
            const unsigned char *bytes = text + (lineByte - textAt);
            // a line of ASCII bytes has one UTF-16 column per byte
            const bool ascii = SciTextSource::asciiPrefix(bytes, lineBytes) == lineBytes;
            const schemes::TTokenLine *tl = parser_->GetParsedLine(line);
            char lastStyle = 0;
            long done = 0; // bytes of the line styled so far
            // A long run that reaches the end of the line's text is written
            // last (see below).
            const long textEnd = withoutBreak(bytes, lineBytes);
            LineTail tail;
            auto longRun = [&](long run) {
                if (done + run >= textEnd)
                    tail = {document, lineByte, lineBytes, done, done + run, lastStyle};
                else
                    writeLongRun(bytes + done, out + done, run, lastStyle);
                done += run;
            };
            auto put = [&](long run) {
                // what goes past the line's end is cut off
                run = std::min(run, lineBytes - done);
                if (run >= kLongRun) {
                    longRun(run);
                    return;
                }
                const uint64_t word = 0x0101010101010101ull * static_cast<unsigned char>(lastStyle);
                for (long i = 0; i < run; i += 8)
                    std::memcpy(out + done + i, &word, sizeof word);
                done += std::max(run, 0L);
            };
            if (tl && !tl->items().empty()) {
                if (ascii) {
                    const long n = withoutBreak(bytes, lineBytes);
                    for (const auto &it : tl->items()) {
                        const long a = std::max(0, it.Start - s16);
                        const long b = std::max(a, static_cast<long>(it.Start - s16 + it.Count));
                        lastStyle = styleOf(*tl, it);
                        put(std::min(b, n) - std::min(a, n));
                    }
                } else {
                    long n = 0;
                    const unsigned char *p = source_->lineBytes(line, &n, lineByte);
                    SciTextSource::Columns cols(p, n);
                    // the columns of the line's text (its break is ASCII):
                    // an item that reaches its end ends at its last byte,
                    // without counting the columns of a line of megabytes
                    const int columns = source_->lineStart(line + 1) - s16 - static_cast<int>(lineBytes - n);
                    auto byteOf = [&](int column) { return column >= columns ? n : cols.byteOf(column); };
                    for (const auto &it : tl->items()) {
                        const int a = std::max(0, it.Start - s16);
                        const int b = std::max(a, it.Start - s16 + it.Count);
                        const long from = byteOf(a);
                        lastStyle = styleOf(*tl, it);
                        put(byteOf(b) - from);
                    }
                }
            }
            if (lineBytes - done >= kLongRun)
                longRun(lineBytes - done);
            else if (done < lineBytes)
                std::memset(out + done, lastStyle, static_cast<size_t>(lineBytes - done));
            used_ = lineAt + static_cast<size_t>(lineBytes);
            if (tail.document) {
                // After an edit inside the run that ends the line, where the
                // run starts and its style as before, and the line styled
                // whole before the edit, the run's styles are those written
                // last time but for the stretches around the edit: only
                // those are written and handed over.
                const LineEdit &e = edit_;
                const long inserted = std::max(e.added, 0L);
                if (first == last && e.line == line && was.lineStart == lineByte &&
                    was.lineBytes + e.added == lineBytes && was.from == tail.from && was.to + e.added == tail.to &&
                    was.style == tail.style && e.at >= tail.from && e.at + inserted <= tail.to) {
                    const long n = tail.to - tail.from;
                    const longrun::Window w = longrun::editWindow(bytes + tail.from, n, e.at - tail.from, inserted);
                    const long a = tail.from + w.from;
                    const long b =
                        tail.from + longrun::writeWindow(bytes + tail.from, out + tail.from, n, tail.style, twinOf(tail.style), w);
                    used_ = lineAt + static_cast<size_t>(tail.from);
                    flushStyles();
                    // the styles end with the line
                    for (const auto &[from, to] : {std::pair{a, b}, std::pair{tail.to, lineBytes}}) {
                        startStyling(static_cast<int>(lineByte + from));
                        if (to > from)
                            ed->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<uintptr_t>(to - from), out + from);
                    }
                } else {
                    writeLongRun(bytes + tail.from, out + tail.from, tail.to - tail.from, tail.style);
                }
                kept = tail;
            }
            s16 = ascii ? s16 + static_cast<int>(lineBytes) : source_->lineStart(line + 1);
            lineByte = nextByte;
            if (used_ >= kFlushBytes) {
                flushStyles();
                textAt = lineByte;
                text = source_->bytesAt(textAt, endByte - textAt);
                pass.hold(textAt, text, endByte - textAt);
            }
        }
        flushStyles();
        if (kept.document)
            lineTails.of(document) = kept;
        updateFoldLevels(first, last);
    } catch (...) {
        lineTails.of(document) = {document};
        // never unwind through Scintilla: the lines styled so far keep their
        // styles, the rest gets the default style
        used_ = std::min(lineAt, used_);
        flushStyles();
        if (line <= last) {
            long from = source_->bytePositionOfLine(line);
            startStyling(static_cast<int>(from));
            long to = end > from ? end : from;
            setStyling(static_cast<int>(to - from), 0);
        }
    }
}

namespace {

// Holds back the editor's modification notices while fold levels are set.
// Each notice is a signal with ten arguments that QsciScintilla answers for
// fold-level changes only where a fold point comes or goes: about a fifth of
// the cost of setting a whole page's levels. Setting a level where the notice
// matters lets it through (see updateFoldLevels).
class HeldNotices {
public:
    explicit HeldNotices(QsciScintilla *ed)
        : ed_(ed), mask_(static_cast<unsigned long>(ed->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK)))
    {
        ed_->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
    }
    ~HeldNotices() { ed_->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, mask_); }
    HeldNotices(const HeldNotices &) = delete;
    HeldNotices &operator=(const HeldNotices &) = delete;
    // Sets one line's level with the notice told.
    void setTold(int line, int level)
    {
        ed_->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, mask_);
        ed_->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, static_cast<unsigned long>(line), static_cast<long>(level));
        ed_->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
    }

private:
    QsciScintilla *ed_;
    unsigned long mask_;
};

// Makes the view redraw its whole margin at each fold-level change instead of
// first finding the changed line's place on the screen: a search through the
// line starts for every level set, well over half of what setting the levels
// of a big page costs. The editor takes that path while the fold block's
// highlight is on; views never show that highlight, so it is on only while
// the levels are set and goes off before anything is painted. Turning it off
// redraws the view once, so it is worth it only when many levels change. In a
// paint the editor redraws nothing for level changes: nothing to spare there,
// and the view is left alone.
class WholeMarginRedraws {
public:
    explicit WholeMarginRedraws(QsciScintilla *ed) : ed_(ed) {}
    ~WholeMarginRedraws()
    {
        if (on_)
            ed_->SendScintilla(QsciScintillaBase::SCI_MARKERENABLEHIGHLIGHT, 0UL);
    }
    WholeMarginRedraws(const WholeMarginRedraws &) = delete;
    WholeMarginRedraws &operator=(const WholeMarginRedraws &) = delete;
    // Counts one changed level; past a thousand, turns the whole-margin
    // redraws on (outside a paint).
    void changed()
    {
        if (++changed_ != kMany || ed_->viewport()->paintingActive())
            return;
        ed_->SendScintilla(QsciScintillaBase::SCI_MARKERENABLEHIGHLIGHT, 1UL);
        on_ = true;
    }

private:
    static constexpr int kMany = 1000;
    QsciScintilla *ed_;
    int changed_ = 0;
    bool on_ = false;
};

} // namespace

void SchemeLexer::updateFoldLevels(int first, int last)
{
    QsciScintilla *ed = editor();
    schemes::TParserImpl &impl = parser_->impl();
    int dirty = impl.TakeFoldDirtyLine();
    int from = std::min(first, dirty == INT_MAX ? first : dirty);
    const int count = source_->lineCount();
    if (last >= count)
        last = count - 1;
    from = std::max(0, from);
    constexpr int kHeader = QsciScintillaBase::SC_FOLDLEVELHEADERFLAG;
    impl.FoldDepths(from, last, depths_, kHeader);
    HeldNotices held(ed);
    WholeMarginRedraws redraws(ed);
    for (int l = from; l <= last; ++l) {
        const int level = QsciScintillaBase::SC_FOLDLEVELBASE + depths_[static_cast<size_t>(l - from)];
        // Setting a level answers the one it replaces (a level set again
        // unchanged costs no more than asking for it first).
        const int was = static_cast<int>(
            ed->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, static_cast<unsigned long>(l), static_cast<long>(level)));
        if (level == was)
            continue;
        redraws.changed();
        if ((was & kHeader) && !(level & kHeader) &&
            !ed->SendScintilla(QsciScintillaBase::SCI_GETFOLDEXPANDED, static_cast<unsigned long>(l))) {
            // A folded fold point went: the editor opens it as it hears of
            // the change, or its hidden lines could never be shown again. The
            // old level goes back unheard and the new one is set told.
            ed->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, static_cast<unsigned long>(l), static_cast<long>(was));
            held.setTold(l, level);
            continue;
        }
        // what the editor does when it hears of a new fold point
        if ((level & kHeader) && !(was & kHeader))
            ed->SendScintilla(QsciScintillaBase::SCI_SETFOLDEXPANDED, static_cast<unsigned long>(l), 1L);
    }
}

void SchemeLexer::watchChanges(QsciScintillaBase *ed)
{
    connect(ed, &QsciScintillaBase::SCN_MODIFIED, this, &SchemeLexer::onModified);
    // the parser hears of a change before the long line is styled for it
    if (longLineChanges_ && ed == editor()) {
        disconnect(longLineChanges_);
        setEditor(editor());
    }
}

namespace {

constexpr unsigned long kBeforeChange = QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;
constexpr unsigned long kAfterChange = QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT;

// A line from this many bytes on is styled as soon as it changes (see
// followLongLine).
constexpr long kLongLine = 128 * 1024;

// Where QsciScintilla hears of its own notices: told of a change after it
// happened, it emits textChanged at once.
void hearOwnNotices(QsciScintilla *ed, bool hear)
{
    const char *notice = SIGNAL(SCN_MODIFIED(int, int, const char *, int, int, int, int, int, int, int));
    const char *handler = SLOT(handleModified(int, int, const char *, int, int, int, int, int, int, int));
    if (hear)
        QObject::connect(ed, notice, ed, handler);
    else
        QObject::disconnect(ed, notice, ed, handler);
}

} // namespace

void SchemeLexer::setEditor(QsciScintilla *ed)
{
    if (longLineChanges_)
        disconnect(longLineChanges_);
    longLineChanges_ = {};
    if (changingLine_ >= 0 && editor())
        endChange(editor());
    changingLine_ = -1;
    QsciLexerCustom::setEditor(ed);
    if (!ed)
        return;
    longLineChanges_ = connect(ed, &QsciScintillaBase::SCN_MODIFIED, this,
                               [this](int position, int type, const char *, int length, int linesAdded, int, int, int, int, int) {
                                   if (type & kBeforeChange)
                                       paintLineAfter(position);
                                   followLongLine(position, type, length, linesAdded);
                               });
    const auto mask = static_cast<unsigned long>(ed->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK));
    ed->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, mask | kBeforeChange);
}

// The styles of a line end with its line break, which takes the style of
// the line's last piece of text. A change within a line is painted with the
// line alone, and the paint asks for the line's styles. Should the break's
// style change (a comment broken, a tag's name changed at its end), the
// editor takes the change for one that reaches the next line, which the
// paint does not cover: it drops the paint, paints the whole view again and
// wraps every line from the top of the view to the end of the text again,
// restyling each (a second on a page of 100,000 lines). So the line after
// the one about to change is painted with it.
void SchemeLexer::paintLineAfter(int position)
{
    QsciScintilla *ed = editor();
    if (!ed || !ed->isVisible())
        return;
    auto send = [ed](unsigned msg, long w = 0) { return ed->SendScintilla(msg, static_cast<unsigned long>(w)); };
    const long next = send(QsciScintillaBase::SCI_LINEFROMPOSITION, position) + 1;
    const long lines = send(QsciScintillaBase::SCI_GETLINECOUNT);
    if (next >= lines || !send(QsciScintillaBase::SCI_GETLINEVISIBLE, next))
        return;
    // the rows the line takes on the screen as wrapped so far (asking for
    // its wrap count would lay it out)
    const long first = send(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long height = send(QsciScintillaBase::SCI_TEXTHEIGHT, next);
    const QRect area = ed->viewport()->rect();
    const long top = (send(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, next) - first) * height;
    const long bottom = next + 1 < lines ? (send(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, next + 1) - first) * height
                                         : area.height();
    if (bottom <= 0 || top >= area.height())
        return;
    const auto y = [&](long at) { return static_cast<int>(std::clamp<long>(at, 0, area.height())); };
    ed->viewport()->update(QRect(QPoint(0, y(top)), QPoint(area.width() - 1, y(bottom) - 1)));
}

// A change to a line of megabytes is styled at once, inside the editor's
// notice that the text changed. Otherwise the editor lays the line out with
// the new text (to show the caret), the repaint asks for styles, the new
// styles differ from the ones the text came in with, and the editor lays the
// whole line out again: twice the time of a layout per keystroke. Styled at
// once, the line is laid out once, with its final styles, and the repaint
// finds it styled.
//
// Views hear only of changes about to happen: a widget told of a change
// after it happened counts the characters from the start of the text to
// it (for the accessibility interface). So the notice of the change after
// it is asked for only when the change is about to touch a long line, and
// only where that count costs less than the layout spared, which grows
// with the line's length. A change that adds or removes lines takes the
// usual way.
void SchemeLexer::followLongLine(int position, int type, int length, int linesAdded)
{
    QsciScintilla *ed = editor();
    if (!ed)
        return;
    auto send = [ed](unsigned msg, long w) { return ed->SendScintilla(msg, static_cast<unsigned long>(w)); };
    if (type & kBeforeChange) {
        if (!stylesAtOnce(position))
            return;
        const long line = send(QsciScintillaBase::SCI_LINEFROMPOSITION, position);
        const long start = send(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        const long next = send(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1);
        // where the edit falls in the line, and whether the line was styled
        // whole before it
        const bool styled = ed->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED) >= next;
        const LineEdit edit{styled ? static_cast<int>(line) : -1, position - start,
                            (type & QsciScintillaBase::SC_MOD_BEFOREINSERT) ? length : -length};
        if (ownEdit_) {
            // styled when the edit returns (endOwnEdit); a second change
            // within it has the whole line styled again
            if (changingLine_ >= 0)
                changingEdit_.line = -1;
            else
                changingEdit_ = edit;
            changingLine_ = static_cast<int>(line);
            ownEditPosition_ = position;
            return;
        }
        if (changingLine_ < 0) {
            maskBefore_ = static_cast<unsigned long>(ed->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK));
            // An editor that hears of no change after it happened (as the
            // program's views, which tell of changes once, later) is kept
            // from hearing of this one.
            if (!(maskBefore_ & kAfterChange))
                hearOwnNotices(ed, false);
        }
        changingLine_ = static_cast<int>(line);
        changingEdit_ = edit;
        ed->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, maskBefore_ | kAfterChange);
        return;
    }
    if (!(type & kAfterChange) || changingLine_ < 0 || ownEdit_)
        return;
    const int line = changingLine_;
    endChange(ed);
    styleChangedLongLine(line, position, linesAdded);
}

bool SchemeLexer::stylesAtOnce(long position) const
{
    QsciScintilla *ed = editor();
    // a view out of sight lays nothing out: it styles what it shows once it
    // is shown (another view of the text may have styled it by then)
    if (!ed || position < 0 || !ed->isVisible())
        return false;
    auto send = [ed](unsigned msg, long w) { return ed->SendScintilla(msg, static_cast<unsigned long>(w)); };
    const long line = send(QsciScintillaBase::SCI_LINEFROMPOSITION, position);
    const long start = send(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long next = send(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1);
    return next - start >= kLongLine && position / 4 <= next - start;
}

void SchemeLexer::insertAtOnce(long position, const QByteArray &bytes)
{
    QsciScintilla *ed = editor();
    if (!ed)
        return;
    beginOwnEdit();
    ed->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(position), bytes.constData());
    endOwnEdit();
}

void SchemeLexer::deleteAtOnce(long position, long length)
{
    QsciScintilla *ed = editor();
    if (!ed)
        return;
    beginOwnEdit();
    ed->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(position), length);
    endOwnEdit();
}

void SchemeLexer::beginOwnEdit()
{
    QsciScintilla *ed = editor();
    // a change under way (an edit made from inside the editor's notice)
    // takes the usual way
    ownEdit_ = ed && changingLine_ < 0;
    ownEditLines_ = ownEdit_ ? ed->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT) : 0;
    ownEditPosition_ = -1;
}

void SchemeLexer::endOwnEdit()
{
    if (!ownEdit_)
        return;
    ownEdit_ = false;
    QsciScintilla *ed = editor();
    const int line = changingLine_;
    changingLine_ = -1;
    if (!ed || line < 0 || ownEditPosition_ < 0)
        return;
    const long linesAdded = ed->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT) - ownEditLines_;
    styleChangedLongLine(line, ownEditPosition_, static_cast<int>(linesAdded));
}

void SchemeLexer::styleChangedLongLine(int line, int position, int linesAdded)
{
    QsciScintilla *ed = editor();
    auto send = [ed](unsigned msg, long w) { return ed->SendScintilla(msg, static_cast<unsigned long>(w)); };
    if (linesAdded != 0 || send(QsciScintillaBase::SCI_LINEFROMPOSITION, position) != line)
        return;
    // Styled only when the lines before it are: styles end where the line
    // does, which tells the editor that all before is styled. Another view
    // of the same text may have styled the line already.
    const long start = send(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long styled = ed->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
    if (styled < start || styled >= send(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1))
        return;
    edit_ = changingEdit_;
    styleText(static_cast<int>(start), static_cast<int>(send(QsciScintillaBase::SCI_GETLINEENDPOSITION, line)));
    edit_ = {};
}

void SchemeLexer::endChange(QsciScintilla *ed)
{
    changingLine_ = -1;
    ed->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, maskBefore_);
    if (!(maskBefore_ & kAfterChange))
        hearOwnNotices(ed, true);
}

void SchemeLexer::onModified(int position, int modificationType, const char *, int, int linesAdded, int, int, int, int, int)
{
    if (!(modificationType & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)))
        return;
    QsciScintilla *ed = editor();
    if (!ed)
        return;
    int line = static_cast<int>(ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
    if (linesAdded == 0)
        parser_->LineChanged(line);
    else
        parser_->LinesChangedFrom(line);
}

} // namespace vandrel
