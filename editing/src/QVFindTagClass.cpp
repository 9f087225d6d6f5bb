/*
 * Finds tags in a document that is read one line at a time, forwards or backwards from a start
 * position. The searches share the current line's text, the position in it, the flags and the last
 * name read, so each call goes on from where the one before stopped. Every search first calls
 * loadStartLine, which does its work only once. stepForward and stepBack move one character and
 * change lines when needed, which lets tags and comments span lines.
 */
#include "editing/QVFindTagClass.h"

#include <QChar>

namespace vandrel::editing {

// CR, LF and CR LF each end one line. There is always at least one line, and a final line break
// leaves an empty one after it: "a\r\nb\n" gives "a", "b" and "".
VectorLineSource VectorLineSource::fromText(std::u16string_view text)
{
    std::vector<std::u16string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back().push_back(text[i]);
        }
    }
    return VectorLineSource(std::move(lines));
}

} // namespace vandrel::editing

QVFindTagClass::QVFindTagClass(const vandrel::editing::TagLineSource &document, int startColumn, int line)
    : document_(document), startColumn_(startColumn), line_(line)
{
}

bool QVFindTagClass::isNameChar(char16_t c)
{
    const QChar q(c);
    return q.isLetter() || q.isDigit() || c == u':' || c == u'-';
}

// A line number out of range changes nothing, so after a failed step the text and line_ still
// belong together.
bool QVFindTagClass::loadLine(int line)
{
    if (line < 0 || line >= document_.lineCount())
        return false;
    text_ = document_.line(line);
    line_ = line;
    flags_ |= LineLoaded;
    return true;
}

void QVFindTagClass::loadStartLine()
{
    if (flags_ & LineLoaded)
        return;
    // A start line outside the document counts as empty, and is marked as loaded so that it is not
    // tried again.
    if (!loadLine(line_)) {
        text_.clear();
        flags_ |= LineLoaded;
    }
    pos_ = startColumn_;
}

// Outside the line this gives 0, which lets callers look ahead or behind without checking the
// bounds themselves.
char16_t QVFindTagClass::at(int column) const
{
    return column >= 0 && std::size_t(column) < text_.size() ? text_[std::size_t(column)] : char16_t(0);
}

bool QVFindTagClass::stepBack()
{
    --pos_;
    // A loop, because an empty line sets pos_ to -1 and must be passed over too. At the start of
    // the document pos_ is left at 0.
    while (pos_ < 0) {
        if (!loadLine(line_ - 1)) {
            pos_ = 0;
            return false;
        }
        pos_ = int(text_.size()) - 1;
    }
    return true;
}

bool QVFindTagClass::stepForward()
{
    ++pos_;
    while (std::size_t(pos_) >= text_.size()) {
        if (!loadLine(line_ + 1))
            return false;
        pos_ = 0;
    }
    return true;
}

// column may equal the line's length, which gives an empty name, but must not exceed it, or assign
// throws. Callers meet this by starting directly after a "<" or "</" they have just seen.
void QVFindTagClass::readNameAt(int column)
{
    nameStart_ = column;
    int end = column;
    while (std::size_t(end) < text_.size() && isNameChar(text_[std::size_t(end)]))
        ++end;
    nameEnd_ = end;
    name_.assign(text_, std::size_t(column), std::size_t(end - column));
}

// Every "<" that does not open a comment ends the search, so name_ may be empty on success. An
// unclosed comment ends it with false.
bool QVFindTagClass::findNextTag()
{
    loadStartLine();
    flags_ &= ~EmptyElement;
    if (pos_ < 0)
        pos_ = 0;
    if (std::size_t(pos_) >= text_.size()) {
        // Put on the last character so that the step forward lands on the next line that has text.
        pos_ = int(text_.size()) - 1;
        if (!stepForward())
            return false;
    }
    for (;;) {
        if (at(pos_) == u'<') {
            if (text_.compare(std::size_t(pos_) + 1, 3, u"!--") == 0) {
                // Skip the comment, across lines, up to "-->".
                pos_ += 3;
                bool closed = false;
                while (stepForward()) {
                    if (at(pos_) == u'-' && text_.compare(std::size_t(pos_), 3, u"-->") == 0) {
                        pos_ += 2;
                        closed = true;
                        break;
                    }
                }
                if (!closed)
                    return false;
            } else {
                if (at(pos_ + 1) == u'/') {
                    readNameAt(pos_ + 2);
                    flags_ |= EndTag;
                } else {
                    readNameAt(pos_ + 1);
                    flags_ &= ~EndTag;
                }
                // Left just behind the "<", so the next call does not find the same tag again.
                ++pos_;
                return true;
            }
        }
        if (!stepForward())
            return false;
    }
}

// Walks backwards, so a ">" enters a tag and a "<" leaves it. Quotes count only in between, which
// keeps an apostrophe in running text from hiding tags, and a bracket inside a quoted value is
// ignored.
bool QVFindTagClass::findPreviousTag()
{
    loadStartLine();
    flags_ &= ~EmptyElement;
    bool insideTag = false;
    char16_t quote = 0;
    if (std::size_t(pos_) >= text_.size() || pos_ < 0) {
        // Start past the line's end: begin with its last character.
        pos_ = std::min(pos_, int(text_.size()));
        if (!stepBack())
            return false;
    }
    for (;;) {
        const char16_t c = at(pos_);
        if (c == u'"' || c == u'\'') {
            if (insideTag) {
                if (!quote)
                    quote = c;
                else if (quote == c)
                    quote = 0;
            }
        } else if ((c == u'<' || c == u'>') && quote) {
            // inside a quoted value
        } else if (c == u'>') {
            if (at(pos_ - 1) == u'-' && at(pos_ - 2) == u'-') {
                // Skip the comment backwards, across lines, up to "<!--".
                pos_ -= 2;
                bool opened = false;
                while (stepBack()) {
                    if (at(pos_) == u'<' && text_.compare(std::size_t(pos_), 4, u"<!--") == 0) {
                        opened = true;
                        break;
                    }
                }
                if (!opened)
                    return false;
            } else {
                insideTag = true;
                bool more = true;
                // Blanks before the ">" are skipped to see whether a "/" marks an empty element.
                do {
                    more = stepBack();
                } while (more && QChar(at(pos_)).isSpace());
                if (!more)
                    return false;
                if (at(pos_) == u'/') {
                    flags_ |= EmptyElement;
                } else {
                    flags_ &= ~EmptyElement;
                    // Stepping on here would miss a closing quote directly before the ">", and the
                    // quoting would then be tracked the wrong way round.
                    continue; // the character reached is looked at in turn
                }
            }
        } else if (c == u'<') {
            insideTag = false;
            const int lessThan = pos_;
            if (at(pos_ + 1) == u'/') {
                readNameAt(pos_ + 2);
                flags_ |= EndTag;
                // This may become -1 when the tag starts its line; the next call then steps back
                // to the line before.
                pos_ = lessThan - 1;
                return true;
            }
            readNameAt(pos_ + 1);
            // A "<" with no name after it, as in "a < b", is not taken for a start tag, and the
            // walk goes on.
            if (!name_.empty()) {
                flags_ &= ~EndTag;
                pos_ = lessThan - 1;
                return true;
            }
        }
        if (!stepBack())
            return false;
    }
}

// Looks back for the nearest "<" followed by a letter or "/", beginning with the character at the
// position itself. With stopAtGreaterThan a ">" met first means the position is not inside a tag.
// On failure the line and position are put back; on success they stay at the "<".
bool QVFindTagClass::findEnclosingTagStart(bool stopAtGreaterThan)
{
    loadStartLine();
    const int savedLine = line_;
    const int savedPos = pos_;
    if (pos_ < 0)
        pos_ = 0;
    bool more = true;
    if (std::size_t(pos_) >= text_.size())
        more = stepBack();
    while (more) {
        const char16_t c = at(pos_);
        if (c == u'>' && stopAtGreaterThan)
            break;
        if (c == u'<' && (QChar(at(pos_ + 1)).isLetter() || at(pos_ + 1) == u'/')) {
            tagStartColumn_ = pos_;
            if (at(pos_ + 1) == u'/') {
                flags_ |= EndTag;
                readNameAt(pos_ + 2);
            } else {
                flags_ &= ~EndTag;
                readNameAt(pos_ + 1);
            }
            nameEndColumn_ = nameEnd_;
            return true;
        }
        more = stepBack();
    }
    if (line_ != savedLine)
        loadLine(savedLine);
    pos_ = savedPos;
    return false;
}

bool QVFindTagClass::findTagEnd()
{
    loadStartLine();
    if (startColumn_ >= 0 && std::size_t(startColumn_) <= text_.size())
        readPosition_ = startColumn_;
    // Declared outside the line loop, so a quoted value may run over several lines and a ">" in it
    // does not end the tag.
    char16_t quote = 0;
    for (;;) {
        for (std::size_t i = std::size_t(readPosition_); i < text_.size(); ++i) {
            const char16_t c = text_[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                tagEndColumn_ = int(i);
                int back = int(i) - 1;
                while (back >= 0 && QChar(text_[std::size_t(back)]).isSpace())
                    --back;
                if (back >= 0 && text_[std::size_t(back)] == u'/')
                    flags_ |= EmptyElement;
                // Both positions are left just behind the ">", while tagEndColumn_ holds the
                // column of the ">" itself.
                pos_ = int(i) + 1;
                readPosition_ = pos_;
                return true;
            }
        }
        if (!loadLine(line_ + 1))
            return false;
        readPosition_ = 0;
    }
}
