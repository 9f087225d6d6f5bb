/*
 * Finds the partner of the tag at a position and works out which end tag could be inserted there.
 * The searches walk from tag to tag with a QVFindTagClass scanner and compare names without regard
 * to case. No tree is built: a depth counter or a list of unmatched end tags stands in for the
 * nesting, so badly nested markup does not stop a search. The document is only read; positions,
 * insert text and status messages go back to the caller, who acts on them.
 */
#include "editing/TagCommands.h"

#include "foundation/TextUnits.h"

#include <QChar>
#include <QString>

#include <list>

namespace vandrel::editing {

namespace {

// The sizes are compared first so that compareNoCaseN, which gets a single length, stays inside
// both views.
bool sameNoCase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && compareNoCaseN(a.data(), b.data(), a.size()) == 0;
}

std::u16string decimal(int value)
{
    return QString::number(value).toStdU16String();
}

// A depth of 1 gives "skipped 1 contained ... element", 2 gives "elements", and 0 adds nothing to
// the message.
std::u16string skippedPart(int mostSkipped, const std::u16string &name)
{
    if (mostSkipped <= 0)
        return {};
    std::u16string out = u" - skipped " + decimal(mostSkipped) + u" contained \"" + name + u"\" element";
    if (mostSkipped != 1)
        out.push_back(u's');
    return out;
}

} // namespace

// Searches backward from an end tag and forward from a start tag. depth counts the same-named
// elements entered on the way and not yet left; the partner is the first opposite tag met at depth
// 0. mostSkipped is the deepest nesting, not a total: from the first tag of <b><b></b><b></b></b>
// it is 1, although two elements are passed.
MatchingTagResult findMatchingTag(const TagLineSource &document, int line, int column)
{
    MatchingTagResult result;
    QVFindTagClass a(document, column, line);
    if (!a.findEnclosingTagStart(false) || a.name().empty()) {
        result.status = u"Can't find tag to search for.";
        return result;
    }
    const std::u16string name = a.name();
    int depth = 0, mostSkipped = 0;
    if (a.isEndTag()) {
        int startLine = a.line();
        int startColumn = a.tagStartColumn() - 1;
        if (startColumn < 0) {
            --startLine;
            startColumn = startLine >= 0 ? int(document.line(startLine).size()) - 1 : -1;
        }
        bool found = false;
        if (startLine >= 0) {
            QVFindTagClass b(document, startColumn, startLine);
            while (b.findPreviousTag()) {
                if (!sameNoCase(b.name(), name))
                    continue;
                // Read backward, an end tag enters a nested element and a start tag leaves it.
                if (b.isEndTag()) {
                    mostSkipped = std::max(mostSkipped, ++depth);
                } else if (depth == 0) {
                    found = true;
                    result.line = b.line();
                    result.column = b.nameStartColumn();
                    break;
                } else {
                    --depth;
                }
            }
        }
        if (!found) {
            result.status = u"Can't find matching <" + name + u"> start tag - reached top of document.";
            return result;
        }
        result.found = true;
        result.status = u"Found possible matching start tag - <" + name + u">" + skippedPart(mostSkipped, name) + u".";
        result.statusFlags = kTagStatusFound;
        return result;
    }
    // The end of the start tag must be known before the forward scan can begin behind it; a tag
    // that closes itself is reported here, as it has no partner to look for.
    a.setStartColumn(a.nameEndColumn());
    if (!a.findTagEnd()) {
        result.status = u"Can't find end of tag to search for - reached end of document.";
        return result;
    }
    if (a.isEmptyElement()) {
        result.status = u"This tag has no end tag. It is in the form <" + name + u" ... />";
        return result;
    }
    QVFindTagClass c(document, a.tagEndColumn() + 1, a.line());
    while (c.findNextTag()) {
        if (!sameNoCase(c.name(), name))
            continue;
        if (!c.isEndTag()) {
            mostSkipped = std::max(mostSkipped, ++depth);
            continue;
        }
        // Depth is tested before it is lowered, so an end tag that closes a nested element is not
        // taken for the partner.
        if (depth == 0) {
            result.found = true;
            result.line = c.line();
            result.column = c.nameStartColumn();
            result.status = u"Found possible matching end tag - </" + name + u">" + skippedPart(mostSkipped, name) + u".";
            result.statusFlags = kTagStatusFound;
            return result;
        }
        --depth;
        c.setPosition(c.nameStartColumn() + int(c.name().size()));
    }
    result.status = u"Can't find matching </" + name + u"> end tag - reached end of document.";
    return result;
}

// Walks backward from the caret to the nearest start tag that is still open and takes an end tag.
// Bit 0x1 of flags means that "</" is already in the text: after <p>text the result is "</p>",
// after <p>text</ it is "p>".
AutoEndTagResult autoEndTag(const TagLineSource &document, int line, int column, int flags,
                            const TakesEndTag &takesEndTag)
{
    AutoEndTagResult result;
    QVFindTagClass scanner(document, std::max(0, column - 1), line);
    // Of the tags the caret may be inside, only a bare "</" is accepted, and it sets the bit; a
    // start tag or a named end tag ends the command with a message.
    if (!(flags & 0x1) && scanner.findEnclosingTagStart(true)) {
        if (!scanner.isEndTag() || !scanner.name().empty()) {
            result.status = u"The caret cannot be in a tag when auto-inserting end tags.";
            return result;
        }
        flags |= 0x1;
    }
    // End tags passed on the way that still wait for their start tags. In <p><b></b> the list gets
    // b, the start tag <b> takes it off again, and <p> finds no entry and is therefore open.
    std::list<std::u16string> closed; // newest first
    while (scanner.findPreviousTag()) {
        if (scanner.isEndTag()) {
            if (sameNoCase(scanner.name(), u"script")) {
                // Nothing inside a script element counts.
                bool opened = false;
                while (scanner.findPreviousTag()) {
                    if (!scanner.isEndTag() && sameNoCase(scanner.name(), u"script")) {
                        opened = true;
                        break;
                    }
                }
                // Without a script start tag the inner loop has used up the tags before the caret,
                // so only the failure message is left.
                if (!opened)
                    break;
            } else if (!scanner.name().empty()) {
                closed.push_front(scanner.name());
            }
            continue;
        }
        if (scanner.isEmptyElement())
            continue;
        auto listed = std::find_if(closed.begin(), closed.end(),
                                   [&](const std::u16string &n) { return sameNoCase(n, scanner.name()); });
        if (listed != closed.end()) {
            closed.erase(listed);
            continue;
        }
        // Open elements that take no end tag are passed over and the walk goes on outward. With an
        // empty callback this happens to every open element, and nothing is inserted.
        if (!takesEndTag || !takesEndTag(scanner.name()))
            continue;
        result.insert = true;
        result.text = (flags & 0x1) ? std::u16string() : std::u16string(u"</");
        result.text += scanner.name() + u">";
        result.statusFlags = 0;
        return result;
    }
    result.status = u"Unable to auto-insert end tag. Can a valid end tag be here?";
    return result;
}

// Returns the name of the start tag that text ends in, or an empty string. <div class="x" gives
// div if isListed accepts it; </div gives nothing because no letter or digit follows the '<'.
// Endings in '/', '-' or '>' are turned away first.
std::u16string endTagAfterGreaterThan(std::u16string_view text,
                                      const std::function<bool(std::u16string_view)> &isListed)
{
    if (text.empty() || text.back() == u'/' || text.back() == u'-' || text.back() == u'>')
        return {};
    const std::size_t lessThan = text.rfind(u'<');
    if (lessThan == std::u16string_view::npos)
        return {};
    std::size_t end = lessThan + 1;
    while (end < text.size() && (QChar(text[end]).isLetter() || QChar(text[end]).isDigit()))
        ++end;
    if (end == lessThan + 1)
        return {};
    // The name must end at white space or at the end of the text, so <my-tag is refused and not
    // cut to "my".
    if (end < text.size() && !QChar(text[end]).isSpace())
        return {};
    std::u16string name(text.substr(lessThan + 1, end - lessThan - 1));
    return isListed && isListed(name) ? name : std::u16string();
}

} // namespace vandrel::editing
