#include "platform/SchemeLexer.h"

#include "platform/SciTextSource.h"
#include "platform/StyleTable.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <climits>

namespace vandrel {

SchemeLexer::SchemeLexer(schemes::TLMDEditParser *parser, SciTextSource *source, QObject *parent)
    : QsciLexerCustom(parent), parser_(parser), source_(source)
{
    StyleTable::instance().addLexer(this);
    for (int n = 1; n < 256; ++n)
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
    if (!s)
        return;
    setColor(s->hasColor ? s->color : defaultColor(), number);
    setPaper(s->hasPaper ? s->paper : defaultPaper(), number);
    QFont f = defaultFont();
    f.setBold(s->fontStyle & schemes::TLMDEditAttributes::Bold);
    f.setItalic(s->fontStyle & schemes::TLMDEditAttributes::Italic);
    f.setUnderline(s->fontStyle & schemes::TLMDEditAttributes::Underline);
    setFont(f, number);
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
    if (styles_.empty())
        return;
    editor()->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<uintptr_t>(styles_.size()), styles_.data());
    styles_.clear();
}

void SchemeLexer::styleText(int start, int end)
{
    QsciScintilla *ed = editor();
    if (!ed)
        return;
    const int first = static_cast<int>(ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)));
    int last = static_cast<int>(ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end)));
    StyleTable &table = StyleTable::instance();
    // Styles are gathered and handed over in large pieces: one call per run
    // would cost a change notification each.
    constexpr size_t kFlushBytes = 1 << 20;
    styles_.clear();
    int line = first;
    long lineByte = source_->bytePositionOfLine(first);
    size_t lineAt = 0; // where the current line's styles start in the buffer
    try {
        startStyling(static_cast<int>(lineByte));
        for (; line <= last; ++line) {
            lineAt = styles_.size();
            const long nextByte = source_->bytePositionOfLine(line + 1);
            const schemes::TTokenLine *tl = parser_->GetParsedLine(line);
            char lastStyle = 0;
            if (tl && !tl->items().empty()) {
                long n = 0;
                const unsigned char *bytes = source_->lineBytes(line, &n, lineByte);
                SciTextSource::Columns cols(bytes, n);
                const int s16 = source_->lineStart(line);
                for (const auto &it : tl->items()) {
                    const int a = std::max(0, it.Start - s16);
                    const int b = std::max(a, it.Start - s16 + it.Count);
                    const long from = cols.byteOf(a);
                    const long runBytes = cols.byteOf(b) - from;
                    lastStyle = static_cast<char>(table.lookup(it.RuntimeAttributes));
                    styles_.append(static_cast<size_t>(runBytes), lastStyle);
                }
            }
            const long rest = nextByte - lineByte - static_cast<long>(styles_.size() - lineAt);
            if (rest > 0)
                styles_.append(static_cast<size_t>(rest), lastStyle);
            else if (rest < 0)
                styles_.resize(lineAt + static_cast<size_t>(nextByte - lineByte));
            lineByte = nextByte;
            if (styles_.size() >= kFlushBytes)
                flushStyles();
        }
        flushStyles();
        updateFoldLevels(first, last);
    } catch (...) {
        // never unwind through Scintilla: the lines styled so far keep their
        // styles, the rest gets the default style
        styles_.resize(std::min(lineAt, styles_.size()));
        flushStyles();
        if (line <= last) {
            long from = source_->bytePositionOfLine(line);
            startStyling(static_cast<int>(from));
            long to = end > from ? end : from;
            setStyling(static_cast<int>(to - from), 0);
        }
    }
}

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
    impl.FoldDepths(from, last, depths_);
    for (int l = from; l <= last; ++l) {
        int level = QsciScintillaBase::SC_FOLDLEVELBASE + depths_[static_cast<size_t>(l - from)];
        if (impl.KnownFoldStart(l))
            level |= QsciScintillaBase::SC_FOLDLEVELHEADERFLAG;
        // Scintilla tells of a change only when the level differs
        ed->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, static_cast<unsigned long>(l), static_cast<long>(level));
    }
}

void SchemeLexer::watchChanges(QsciScintillaBase *ed)
{
    connect(ed, &QsciScintillaBase::SCN_MODIFIED, this, &SchemeLexer::onModified);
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
