/*
 * Keeps a text as an array of line objects and reads through it with a cursor. Text enters through
 * addText, which splits it at line breaks; info[2] carries over from one call to the next whether
 * the last line is still open. The cursor holds a one-based line and column, while the readers
 * work with zero-based indexes and convert through cursorIndex and placeCursor. Readers that
 * collect text copy it into another object and move the cursor, so the next read goes on where the
 * last one stopped. A cursor line below 1 means that no line has been chosen yet.
 */
#include "foundation/FileStoreW.h"

#include "CodecCore.h"
#include "foundation/TextOperations.h"
#include "foundation/TextUnits.h"

#include <cstdlib>
#include <vector>
#include <string>
#include <string_view>

namespace {

using std::u16string_view;

bool isBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// The caller owns the new line until it passes it on to addPointer or addText.
StrStoreW *newLine(const char16_t *text, size_t n)
{
    auto *line = new StrStoreW(0, n + 1);
    line->setStringAndStringLength(text, static_cast<int>(n));
    return line;
}

// Compares unit by unit after lowering both sides. An empty prefix matches every text.
bool startsWithNoCase(u16string_view text, u16string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (toLowerUnit(text[i]) != toLowerUnit(prefix[i]))
            return false;
    return true;
}

bool containsNoCase(u16string_view text, u16string_view needle)
{
    // Adding the needle size on the left, instead of subtracting it on the right, keeps the
    // unsigned arithmetic from wrapping when the needle is longer than the text.
    for (size_t i = 0; i + needle.size() <= text.size(); ++i)
        if (startsWithNoCase(text.substr(i), needle))
            return true;
    return false;
}

u16string_view skipSpace(u16string_view t)
{
    while (!t.empty() && isSpaceUnit(t.front()))
        t.remove_prefix(1);
    return t;
}

// The sort hands over the addresses of array slots, and the slots hold pointers, hence the double
// indirection before text().
int compareAscending(const void *a, const void *b)
{
    return compareUnits((*static_cast<StrStoreW *const *>(a))->text(), (*static_cast<StrStoreW *const *>(b))->text());
}
// Descending order swaps the arguments instead of negating the result, so equal lines still
// compare as 0 and no result value can overflow.
int compareDescending(const void *a, const void *b) { return compareAscending(b, a); }
int compareAscendingNoCase(const void *a, const void *b)
{
    return compareNoCase((*static_cast<StrStoreW *const *>(a))->text(), (*static_cast<StrStoreW *const *>(b))->text());
}
int compareDescendingNoCase(const void *a, const void *b) { return compareAscendingNoCase(b, a); }

} // namespace

FileStoreW::FileStoreW() : PointerArrayManagerT<StrStoreW>(true), info(3, -1)
{
    // Slot 2 starts at 0, unlike the other two, so that the first addText opens a new line.
    info[2] = 0;
}

FileStoreW::~FileStoreW()
{
    delete errors;
}

// Brings the object back to the empty state, with info holding the same values that the
// constructor gives it. Line pointers and an errorRecord reference obtained earlier must not be
// used afterwards.
void FileStoreW::reset()
{
    name.clear();
    wholeText.clear();
    sniffMode = 0;
    info[0] = -1;
    info[1] = -1;
    info[2] = 0;
    cursor = FileCursor{-1, 1, -1};
    deleteAll();
    delete errors;
    // Must be null after the delete, because errorRecord creates a new record when it finds null
    // and the destructor deletes this pointer again.
    errors = nullptr;
    currentLine = nullptr;
    codePage = 0;
}

// Creates the record on first use. The reference stays valid until reset or the destructor deletes
// the record.
ErrorStoreW &FileStoreW::errorRecord()
{
    if (!errors)
        errors = new ErrorStoreW(0);
    return *errors;
}

void FileStoreW::appendLine(StrStoreW *line)
{
    addPointer(line);
}

// Takes over the passed line, sets the caller's pointer to null and stores the text as one or more
// lines. A null pointer counts as empty text. Flag 1 leaves the last line open, so the next call
// continues it; flag 4 does so unless the text ends in a line feed. Flag 0x10 puts a space at such
// a join, and flag 0x20 drops a pending join. Example with flag 4: "ab" and then "cd\n" give the
// single line "abcd".
void FileStoreW::addText(StrStoreW *&text, int flags)
{
    StrStoreW *owned = text;
    text = nullptr;
    std::u16string body = owned ? std::u16string(owned->view()) : std::u16string();
    if ((flags & 8) && owned) {
        owned->decodeCharacterReferences(nullptr, nullptr, 1);
        body.assign(owned->view());
        // The references are decoded by now, so the replacement per piece further down is switched
        // off to avoid decoding twice.
        flags &= ~2;
    }
    delete owned;
    if (flags & 0x20)
        info[2] = 0;
    if ((flags & 4) && (body.empty() || body.back() != u'\n'))
        flags |= 1;

    // Pieces between breaks; CR LF and LF CR count as one break.
    std::vector<std::u16string> pieces;
    size_t start = 0;
    size_t i = 0;
    while (i < body.size()) {
        const char16_t c = body[i];
        if (!isBreak(c)) {
            ++i;
            continue;
        }
        pieces.emplace_back(body, start, i - start);
        const char16_t other = c == u'\r' ? u'\n' : u'\r';
        // Only a different second break unit belongs to the same break. "a\r\n\nb" therefore steps
        // by 2 and then by 1, giving the pieces "a", "" and "b".
        i += (i + 1 < body.size() && body[i + 1] == other) ? 2 : 1;
        start = i;
    }
    // Text that ends in a break adds no empty piece after it, so "a\n" is one line. Empty text
    // still gives one empty piece, so a call with it adds an empty line or leaves an open one as
    // it is.
    if (start < body.size() || pieces.empty())
        pieces.emplace_back(body, start, std::u16string::npos);

    bool first = true;
    for (std::u16string &piece : pieces) {
        if (flags & 2) {
            vandrel::detail::replaceAll(piece, u"&amp;", u"&");
            vandrel::detail::replaceAll(piece, u"&lt;", u"<");
            vandrel::detail::replaceAll(piece, u"&gt;", u">");
        }
        // Only the first piece can continue the open line, since a break precedes the later ones.
        // The count test protects at(count - 1) when the array holds no lines.
        if (first && info[2] == 1 && count > 0) {
            StrStoreW *last = at(count - 1);
            if ((flags & 0x10) && last->length > 0 && last->buffer[last->length - 1] != u' ')
                last->appendChar(u' ');
            last->append(piece.c_str(), static_cast<int>(piece.size()));
        } else {
            addPointer(newLine(piece.c_str(), piece.size()));
        }
        first = false;
    }
    // Set anew by each call, so an open line lasts for just the next call unless that one asks for
    // it again.
    info[2] = (flags & 1) ? 1 : 0;
}

// The index is zero-based. A valid one also moves the cursor to the start of that line and makes
// it the current line; an invalid one returns null and leaves both alone.
StrStoreW *FileStoreW::getLine(int index, FileCursor *location)
{
    if (index < 0 || static_cast<uint32_t>(index) >= count)
        return nullptr;
    currentLine = at(static_cast<uint32_t>(index));
    info[1] = index + 1;
    cursor.line = index + 1;
    // A column of -1 is read by cursorIndex as index 0, the start of the line.
    cursor.column = -1;
    if (location)
        *location = cursor;
    return currentLine;
}

// Joins the lines with breaks between them and none after the last: "a" and "b" give "a\nb", or
// "a\r\nb" with flag 2. Flag 8 appends to what out already holds. Without flag 4 the result is
// null even though out has been filled.
const char16_t *FileStoreW::getText(StrStoreW &out, int flags)
{
    if (!(flags & 8))
        out.clear();
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0)
            out.append((flags & 2) ? u"\r\n" : u"\n", (flags & 2) ? 2 : 1);
        const StrStoreW *line = at(i);
        if (line && line->length)
            out.append(line->buffer, static_cast<int>(line->length));
    }
    return (flags & 4) ? out.text() : nullptr;
}

// Keeps the first of equal lines and returns how many later ones were removed. The comparison is
// case-sensitive, and empty lines are left in place however many there are.
int FileStoreW::removeDuplicateLines()
{
    int removed = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const StrStoreW *line = at(i);
        if (!line || line->length == 0)
            continue;
        const std::u16string text(line->view());
        // Runs from the end down to i + 1, so a removal shifts only entries that were already
        // compared. With four lines and i = 0 it visits 3, 2 and 1.
        for (uint32_t j = count; j-- > i + 1;) {
            if (at(j) && at(j)->view() == text) {
                removeAt(j);
                ++removed;
            }
        }
    }
    return removed;
}

void FileStoreW::sortLinesAscending() { sort(compareAscending); }
void FileStoreW::sortLinesDescending() { sort(compareDescending); }
void FileStoreW::sortLinesAscendingNoCase() { sort(compareAscendingNoCase); }
void FileStoreW::sortLinesDescendingNoCase() { sort(compareDescendingNoCase); }

void FileStoreW::trimLines()
{
    for (uint32_t i = 0; i < count; ++i) {
        StrStoreW *line = at(i);
        if (!line)
            continue;
        u16string_view t = line->view();
        size_t a = 0, b = t.size();
        while (a < b && isSpaceUnit(t[a]))
            ++a;
        while (b > a && isSpaceUnit(t[b - 1]))
            --b;
        if (a == 0 && b == t.size())
            continue;
        // The view points into the line's own buffer, so the kept part is copied before that
        // buffer is written. A line of white space alone ends with a equal to b and becomes empty.
        const std::u16string kept(t.substr(a, b - a));
        line->setStringAndStringLength(kept.c_str(), static_cast<int>(kept.size()));
    }
}

bool FileStoreW::looksLikeHtml() const
{
    // The search is done line by line, so a marker must stand within one line to be found.
    for (uint32_t i = 0; i < count; ++i) {
        const u16string_view t = at(i)->view();
        if (containsNoCase(t, u"<!doctype") || containsNoCase(t, u"<html"))
            return true;
    }
    return false;
}

// Judges a single line. The result means something only when decided comes back true; otherwise
// the caller should go on with the next line. With flag 1 the first non-blank text must be a known
// at-rule, and any non-empty line settles the matter.
bool FileStoreW::looksLikeCssText(const char16_t *line, bool &decided, int flags)
{
    decided = false;
    const u16string_view t = skipSpace(line ? u16string_view(line) : u16string_view());
    if (startsWithNoCase(t, u"function")) {
        decided = true;
        return false;
    }
    static const u16string_view atRules[] = {u"charset", u"font-face", u"import", u"media",
                                              u"namespace", u"page", u"phonetic-alphabet"};
    // Compares by prefix, so "@page:first" is recognised through "page".
    auto atRuleAt = [&](u16string_view rest) {
        if (rest.empty() || rest[0] != u'@')
            return false;
        for (u16string_view rule : atRules)
            if (startsWithNoCase(rest.substr(1), rule))
                return true;
        return false;
    };
    if (flags & 1) {
        if (t.empty())
            return false;
        decided = true;
        return atRuleAt(t);
    }
    // The first telling mark from the left wins. In "a { b < c }" the brace at index 2 comes
    // before "<", so the line counts as CSS.
    for (size_t i = 0; i < t.size(); ++i) {
        const char16_t c = t[i];
        if (c == u'<') {
            decided = true;
            return false;
        }
        if (c == u'{' || (c == u'/' && i + 1 < t.size() && t[i + 1] == u'*') || atRuleAt(t.substr(i))) {
            decided = true;
            return true;
        }
    }
    return false;
}

bool FileStoreW::looksLikeCss() const
{
    for (uint32_t i = 0; i < count; ++i) {
        bool decided = false;
        const bool css = looksLikeCssText(at(i)->text(), decided, 0);
        // The first line that settles the question answers for the whole text; undecided lines,
        // such as a selector alone, are passed over.
        if (decided)
            return css;
    }
    return false;
}

bool FileStoreW::looksLikeJavaScript() const
{
    for (uint32_t i = 0; i < count; ++i) {
        const u16string_view t = at(i)->view();
        // Tested before the search for marks, because "function f() {" contains a brace itself and
        // would otherwise be rejected.
        if (startsWithNoCase(skipSpace(t), u"function"))
            return true;
        if (t.find_first_of(u"<{") != u16string_view::npos)
            return false;
    }
    return false;
}

int FileStoreW::fileTypeFromContentType(const char16_t *contentType)
{
    // Compares the beginning only, so "text/html; charset=utf-8" gives 1 as well. Null and other
    // types give 7.
    return (contentType && startsWithNoCase(contentType, u"text/html")) ? 1 : 7;
}

// ---- Cursor ----

StrStoreW *FileStoreW::cursorLine() const
{
    // Covers an unset cursor as well as one set past the last line, which setCursor permits.
    // Callers have to test for null.
    if (cursor.line < 1 || static_cast<uint32_t>(cursor.line) > count)
        return nullptr;
    return at(static_cast<uint32_t>(cursor.line - 1));
}

// Turns the one-based column into an index: column 5 gives 4, and an unset column gives 0. The
// index may lie beyond the line, so callers compare it with the length.
uint32_t FileStoreW::cursorIndex() const
{
    return cursor.column <= 0 ? 0 : static_cast<uint32_t>(cursor.column - 1);
}

void FileStoreW::placeCursor(int32_t line, uint32_t index)
{
    cursor.line = line;
    cursor.column = static_cast<int32_t>(index) + 1;
}

// Values of 0 or less leave that part of the cursor as it was. There is no upper check here; the
// reading methods do their own.
void FileStoreW::setCursor(int line, int column)
{
    if (line > 0)
        cursor.line = line;
    if (column > 0)
        cursor.column = column;
}

// The pointer must lie in the buffer of the cursor's line. The position just behind the last unit
// is accepted, and any other pointer leaves the cursor unchanged.
void FileStoreW::moveCursorTo(const char16_t *position)
{
    const StrStoreW *line = cursorLine();
    if (!line || !line->buffer || position < line->buffer || position > line->buffer + line->length)
        return;
    cursor.column = static_cast<int32_t>(position - line->buffer) + 1;
}

// Returns true when nothing but white space is left, and then the cursor stays where it was.
// Otherwise the cursor is placed on the first other unit, on a later line if need be.
bool FileStoreW::skipWhiteSpace()
{
    if (cursor.line < 1)
        return true;
    for (int32_t l = cursor.line; static_cast<uint32_t>(l) <= count; ++l) {
        const StrStoreW *line = at(static_cast<uint32_t>(l - 1));
        uint32_t i = l == cursor.line ? cursorIndex() : 0;
        for (; i < line->length; ++i) {
            if (!isSpaceUnit(line->buffer[i])) {
                placeCursor(l, i);
                return false;
            }
        }
    }
    return true;
}

char16_t FileStoreW::peekChar() const
{
    const StrStoreW *line = cursorLine();
    const uint32_t i = cursorIndex();
    // Gives 0 at the end of a line as well; it does not look on into the next line.
    return (line && i < line->length) ? line->buffer[i] : 0;
}

const char16_t *FileStoreW::cursorText() const
{
    const StrStoreW *line = cursorLine();
    if (!line)
        return nullptr;
    const uint32_t i = cursorIndex();
    // The index is limited to the length, so a cursor past the end gives the empty rest of the
    // line.
    return line->text() + (i < line->length ? i : line->length);
}

bool FileStoreW::atEnd() const
{
    if (cursor.line < 1 || static_cast<uint32_t>(cursor.line) > count)
        return true;
    if (static_cast<uint32_t>(cursor.line) < count)
        return false;
    // Only the last line can be the end: a cursor behind the text of an earlier line still has
    // lines to read. The checks above ensure that count is at least 1.
    return cursorIndex() >= at(count - 1)->length;
}

// Compares within the cursor's line, with case. Flag 1 first skips white space, and that move
// remains even when the match fails. Flag 2 moves the cursor behind the matched text.
bool FileStoreW::matchAtCursor(const char16_t *text, int flags)
{
    const StrStoreW *line = cursorLine();
    if (!line || !text)
        return false;
    uint32_t i = cursorIndex();
    if (flags & 1) {
        while (i < line->length && isSpaceUnit(line->buffer[i]))
            ++i;
        placeCursor(cursor.line, i);
    }
    // Needed before substr, which throws when its start lies beyond the end of the view.
    if (i >= line->length)
        return false;
    const u16string_view want(text);
    if (line->view().substr(i, want.size()) != want)
        return false;
    if (flags & 2)
        placeCursor(cursor.line, i + static_cast<uint32_t>(want.size()));
    return true;
}

char16_t FileStoreW::nextCharAfter(int flags) const
{
    const StrStoreW *line = cursorLine();
    if (!line)
        return 0;
    // Starts one past the cursor, so the unit under the cursor is not returned. Flag 1 passes over
    // white space.
    for (uint32_t i = cursorIndex() + 1; i < line->length; ++i) {
        if (!(flags & 1) || !isSpaceUnit(line->buffer[i]))
            return line->buffer[i];
    }
    return 0;
}

bool FileStoreW::lineHasCharAhead(char16_t ch, int flags) const
{
    const StrStoreW *line = cursorLine();
    if (!line)
        return false;
    // The unit under the cursor is left out, so a cursor standing on ch asks about the next
    // occurrence.
    const uint32_t from = cursorIndex() + 1;
    return from < line->length && line->view().find(ch, from) != u16string_view::npos;
}

bool FileStoreW::lineHasStringAhead(const char16_t *text, int flags) const
{
    const StrStoreW *line = cursorLine();
    if (!line || !text)
        return false;
    const uint32_t from = cursorIndex() + 1;
    return from < line->length && line->view().find(u16string_view(text), from) != u16string_view::npos;
}

// Copies from the cursor up to ch and leaves the cursor on ch. The unit under the cursor is copied
// but not compared: at the start of "xabxc" with ch "x", out becomes "xab" and the column 4. On
// failure neither out nor the cursor changes.
bool FileStoreW::readToCharInLine(StrStoreW *out, char16_t ch, int flags)
{
    const StrStoreW *line = cursorLine();
    if (!line)
        return false;
    const uint32_t from = cursorIndex();
    if (from + 1 >= line->length)
        return false;
    const size_t k = line->view().find(ch, from + 1);
    if (k == u16string_view::npos)
        return false;
    if (out)
        out->setStringAndStringLength(line->buffer + from, static_cast<int>(k - from));
    placeCursor(cursor.line, static_cast<uint32_t>(k));
    return true;
}

int FileStoreW::readThroughString(StrStoreW &out, const char16_t *text, int flags)
{
    out.clear();
    if (!text)
        return -2;
    const u16string_view want(text);
    std::u16string collected;
    int32_t l = cursor.line;
    uint32_t from = cursorIndex();
    while (l >= 1 && static_cast<uint32_t>(l) <= count) {
        const u16string_view t = at(static_cast<uint32_t>(l - 1))->view();
        const size_t k = from <= t.size() ? t.find(want, from) : u16string_view::npos;
        if (k != u16string_view::npos) {
            collected.append(t.substr(from, k - from));
            // Folding works on the joined text, so the space that stands for a line break merges
            // with white space beside it.
            if (flags & 2) {
                std::u16string folded;
                for (char16_t c : collected) {
                    if (isSpaceUnit(c)) {
                        if (folded.empty() || folded.back() != u' ')
                            folded.push_back(u' ');
                    } else {
                        folded.push_back(c);
                    }
                }
                collected.swap(folded);
            }
            out.setStringAndStringLength(collected.c_str(), static_cast<int>(collected.size()));
            placeCursor(l, static_cast<uint32_t>(k + want.size()));
            return 1;
        }
        if (!(flags & 4))
            break;
        if (from < t.size())
            collected.append(t.substr(from));
        collected.push_back(u' ');
        ++l;
        from = 0;
    }
    out.clear();
    return 0;
}

bool FileStoreW::readUntilText(FileStoreW *out, u16string_view want, bool movePast, int textFlags)
{
    // Lines (the first from the cursor on) are added to out until the line
    // that holds the text; its part before the text is added when not empty.
    int32_t l = cursor.line < 1 ? 1 : cursor.line;
    uint32_t from = cursor.line < 1 ? 0 : cursorIndex();
    while (static_cast<uint32_t>(l) <= count) {
        const u16string_view t = at(static_cast<uint32_t>(l - 1))->view();
        // Without this limit, end - from would wrap around for a cursor beyond the end of the
        // line.
        if (from > t.size())
            from = static_cast<uint32_t>(t.size());
        const size_t k = t.find(want, from);
        const size_t end = k == u16string_view::npos ? t.size() : k;
        // A line without the text is added even when empty, which keeps blank lines. In the
        // matching line an empty part before the text is left out.
        if (out && (k == u16string_view::npos || k > from)) {
            StrStoreW *part = newLine(t.data() + from, end - from);
            out->addText(part, textFlags);
        }
        if (k != u16string_view::npos) {
            placeCursor(l, static_cast<uint32_t>(k + (movePast ? want.size() : 0)));
            return true;
        }
        // The cursor moves along with the search, so a failed one ends behind the last line, with
        // the lines read already in out.
        placeCursor(l, static_cast<uint32_t>(t.size()));
        if (static_cast<uint32_t>(l) == count)
            break;
        ++l;
        from = 0;
    }
    return false;
}

// Stops on ch without passing it, so a second call at the same place adds nothing. A null out just
// moves the cursor. The result is 0 whether or not ch was found. out must not be this object,
// since it is reset first.
int FileStoreW::readUntilChar(FileStoreW *out, char16_t ch, int flags)
{
    if (out)
        out->reset();
    // The mask lets only the decoding flags through to addText, so no join flag can merge the
    // parts and each stays a line.
    readUntilText(out, u16string_view(&ch, 1), false, flags & (2 | 8));
    return 0;
}

// Moves behind the text, unlike readUntilChar. Returns -1 without out, -2 without text and -3 when
// the text is not found; in that last case out holds everything from the cursor on.
int FileStoreW::readUntilString(FileStoreW *out, const char16_t *text, int flags)
{
    if (!out)
        return -1;
    if (!text)
        return -2;
    out->reset();
    return readUntilText(out, u16string_view(text), true, flags & 2) ? 0 : -3;
}

// Reads the next token and places the cursor behind it. White space before it is skipped, also
// across lines. out stays empty when no token is left, but a pair of quotes with nothing between
// them gives empty text too.
void FileStoreW::readToken(StrStoreW &out, int mode)
{
    out.clear();
    if (cursor.line < 1)
        return;
    // Skip white space, across lines.
    int32_t l = cursor.line;
    uint32_t i = cursorIndex();
    for (;;) {
        if (static_cast<uint32_t>(l) > count) {
            if (count > 0)
                placeCursor(static_cast<int32_t>(count), at(count - 1)->length);
            return;
        }
        const StrStoreW *line = at(static_cast<uint32_t>(l - 1));
        while (i < line->length && isSpaceUnit(line->buffer[i]))
            ++i;
        if (i < line->length)
            break;
        if (static_cast<uint32_t>(l) == count) {
            placeCursor(l, line->length);
            return;
        }
        ++l;
        i = 0;
    }
    const StrStoreW *line = at(static_cast<uint32_t>(l - 1));
    const char16_t c = line->buffer[i];
    // The token runs to the same kind of quote, so the other kind may occur inside. The quotes
    // themselves are dropped and a line break inside becomes a space. Without a closing quote, the
    // rest of the text is taken.
    if (c == u'"' || c == u'\'') {
        std::u16string collected;
        ++i;
        for (;;) {
            const u16string_view t = at(static_cast<uint32_t>(l - 1))->view();
            const size_t k = i <= t.size() ? t.find(c, i) : u16string_view::npos;
            if (k != u16string_view::npos) {
                collected.append(t.substr(i, k - i));
                placeCursor(l, static_cast<uint32_t>(k + 1));
                break;
            }
            if (i < t.size())
                collected.append(t.substr(i));
            if (static_cast<uint32_t>(l) >= count) {
                placeCursor(l, static_cast<uint32_t>(t.size()));
                break;
            }
            collected.push_back(u' ');
            ++l;
            i = 0;
        }
        out.setStringAndStringLength(collected.c_str(), static_cast<int>(collected.size()));
        return;
    }
    // These units are tokens of their own even without white space around them: "a=b" is read as
    // "a", "=" and "b".
    if (c == u'/' || c == u'<' || c == u'=' || c == u'>') {
        out.appendChar(c);
        placeCursor(l, i + 1);
        return;
    }
    // The first unit is taken whatever it is, so the cursor moves on in any case. In mode 0, "<!--
    // x" gives "<", "!--" and "x".
    uint32_t end = i + 1;
    while (end < line->length) {
        const char16_t d = line->buffer[end];
        const bool more = mode == 1 ? isXmlNameChar(d) : (isLetterUnit(d) || (d >= u'0' && d <= u'9') || d == u'-');
        if (!more)
            break;
        ++end;
    }
    out.setStringAndStringLength(line->buffer + i, static_cast<int>(end - i));
    placeCursor(l, end);
}
