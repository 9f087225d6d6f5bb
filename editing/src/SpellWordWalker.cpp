#include "editing/SpellWordWalker.h"

#include <QChar>

namespace vandrel::editing {

namespace {

bool isApostrophe(char16_t c) { return c == u'\'' || c == u'\u2019'; }
bool isDigit(char16_t c) { return QChar(c).isDigit(); }
bool isSpace(char16_t c) { return QChar(c).isSpace(); }
bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Case-blind search for an ASCII needle from pos; npos when absent.
size_t findNoCase(std::u16string_view text, std::u16string_view needle, size_t pos)
{
    if (needle.size() > text.size())
        return std::u16string_view::npos;
    for (size_t i = pos; i + needle.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() && lower(text[i + k]) == needle[k])
            ++k;
        if (k == needle.size())
            return i;
    }
    return std::u16string_view::npos;
}

bool startsWithNoCase(std::u16string_view text, size_t pos, std::u16string_view needle)
{
    if (pos + needle.size() > text.size())
        return false;
    for (size_t k = 0; k < needle.size(); ++k)
        if (lower(text[pos + k]) != needle[k])
            return false;
    return true;
}

} // namespace

bool isWordLetter(char16_t c)
{
    const QChar q(c);
    return q.isLetter() || q.isMark() || q.isSurrogate();
}

SpellWordWalker::SpellWordWalker(std::u16string_view text, WalkMode mode) : text_(text), mode_(mode) {}

// At "<" or "&": moves past what is markup and returns true; false when the
// character is text.
bool SpellWordWalker::skipMarkup()
{
    const size_t n = text_.size();
    const size_t p = static_cast<size_t>(pos_);
    auto skipTo = [&](std::u16string_view end, size_t from) {
        const size_t e = text_.find(end, from);
        pos_ = static_cast<int>(e == std::u16string_view::npos ? n : e + end.size());
        return true;
    };
    if (text_[p] == u'&') {
        size_t e = p + 1;
        if (e < n && text_[e] == u'#')
            ++e;
        const size_t nameStart = e;
        while (e < n && (isAsciiLetter(text_[e]) || (text_[e] >= u'0' && text_[e] <= u'9')))
            ++e;
        if (e == nameStart || e >= n || text_[e] != u';')
            return false;
        pos_ = static_cast<int>(e + 1);
        return true;
    }
    if (p + 1 >= n)
        return false;
    const char16_t c = text_[p + 1];
    if (text_.substr(p, 4) == u"<!--")
        return skipTo(u"-->", p + 4);
    if (text_.substr(p, 9) == u"<![CDATA[")
        return skipTo(u"]]>", p + 9);
    if (c == u'?')
        return skipTo(u"?>", p + 2);
    if (c == u'!')
        return skipTo(u">", p + 2);
    if (!isAsciiLetter(c) && c != u'/')
        return false;
    // A tag: up to its ">", with quoted attribute values passed whole.
    const bool endTag = c == u'/';
    size_t e = p + 1;
    char16_t quote = 0;
    for (; e < n; ++e) {
        const char16_t d = text_[e];
        if (quote) {
            if (d == quote)
                quote = 0;
        } else if (d == u'"' || d == u'\'') {
            quote = d;
        } else if (d == u'>') {
            break;
        }
    }
    const size_t after = e < n ? e + 1 : n;
    pos_ = static_cast<int>(after);
    if (endTag || (e > p && text_[e - 1] == u'/'))
        return true;
    for (std::u16string_view element : {std::u16string_view(u"script"), std::u16string_view(u"style")}) {
        if (startsWithNoCase(text_, p + 1, element)) {
            const size_t nameEnd = p + 1 + element.size();
            if (nameEnd < n && (isAsciiLetter(text_[nameEnd]) || text_[nameEnd] == u'-' || isDigit(text_[nameEnd])))
                continue;
            std::u16string closing = u"</";
            closing += element;
            const size_t close = findNoCase(text_, closing, after);
            pos_ = static_cast<int>(close == std::u16string_view::npos ? n : close);
        }
    }
    return true;
}

// Whether the white-space-delimited piece of text around start is a web or
// mail address.
bool SpellWordWalker::chunkIsAddress(int start) const
{
    size_t b = static_cast<size_t>(start);
    while (b > 0 && !isSpace(text_[b - 1]) && text_[b - 1] != u'>' && text_[b - 1] != u'"')
        --b;
    size_t e = static_cast<size_t>(start);
    while (e < text_.size() && !isSpace(text_[e]) && text_[e] != u'<' && text_[e] != u'"')
        ++e;
    const std::u16string_view chunk = text_.substr(b, e - b);
    return chunk.find(u"://") != std::u16string_view::npos || chunk.find(u'@') != std::u16string_view::npos ||
           startsWithNoCase(chunk, 0, u"www.");
}

bool SpellWordWalker::next(WordSpan &word)
{
    const int n = static_cast<int>(text_.size());
    while (pos_ < n) {
        const char16_t c = text_[pos_];
        if (mode_ == WalkMode::Markup && (c == u'<' || c == u'&')) {
            const int before = pos_;
            if (skipMarkup()) {
                if (onScan)
                    for (int i = before; i < pos_; ++i)
                        onScan(text_[i]);
                continue;
            }
        }
        if (!isWordLetter(c) && !isDigit(c) && c != u'_') {
            if (onScan)
                onScan(c);
            ++pos_;
            continue;
        }
        // A run of letters, digits, underscores and inner apostrophes.
        const int start = pos_;
        bool hasDigit = false;
        while (pos_ < n) {
            const char16_t d = text_[pos_];
            if (isWordLetter(d)) {
            } else if (isDigit(d) || d == u'_') {
                hasDigit = true;
            } else if (isApostrophe(d) && pos_ > start && pos_ + 1 < n && isWordLetter(text_[pos_ + 1]) &&
                       isWordLetter(text_[pos_ - 1])) {
            } else {
                break;
            }
            if (onScan)
                onScan(d);
            ++pos_;
        }
        if (hasDigit || chunkIsAddress(start))
            continue;
        word.start = start;
        word.length = pos_ - start;
        return true;
    }
    return false;
}

std::vector<WordSpan> spellWords(std::u16string_view text, WalkMode mode)
{
    std::vector<WordSpan> words;
    SpellWordWalker walker(text, mode);
    for (WordSpan w; walker.next(w);)
        words.push_back(w);
    return words;
}

} // namespace vandrel::editing
