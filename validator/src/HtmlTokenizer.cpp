// The tokenizer's states as the HTML standard defines them, in its order;
// each case consumes the next input character or, where the standard says
// "reconsume", switches state without consuming it.
#include "HtmlTokenizer.h"

#include "HtmlEntityTable.h"
#include "Text.h"

#include <algorithm>

namespace zntengine {
namespace {

using State = HtmlTokenizer::State;

// CR is left out because peek() already gives it as LF; code that reads s_ directly has to test
// for CR itself.
bool isWhite(int c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == ' ';
}
bool isAlpha(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAlnum(int c)
{
    return isAlpha(c) || (c >= '0' && c <= '9');
}
bool isHexDigit(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Changes ASCII letters only; other characters pass through. The result is narrowed to 16 bits, so
// kEof must be ruled out before the call.
char16_t lower(int c)
{
    return char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c);
}

} // namespace

// Collects the candidate characters once, then tries ever shorter prefixes, each by binary search,
// so the first hit is the longest name. This needs kHtmlEntities sorted by name in the order
// string_view compares by. For "notit;" it tries "notit;", "notit" and "noti" and then finds
// "not". Returns null when no prefix is a name.
const HtmlEntity *longestHtmlEntity(std::u16string_view text)
{
    // Names are ASCII letters and digits, then perhaps ";"; the longest is 32
    // characters.
    char name[33];
    size_t n = 0;
    while (n < text.size() && n < 32 && isAlnum(text[n])) {
        name[n] = char(text[n]);
        ++n;
    }
    // The semicolon is part of the name in the table, so "lt;" and "lt" are different entries and
    // the one with it is tried first.
    if (n < text.size() && n < 32 && text[n] == u';')
        name[n++] = ';';
    auto less = [](const HtmlEntity &e, std::string_view key) { return std::string_view(e.name) < key; };
    // The longest name that is a prefix ("not" of "notit").
    for (size_t length = n; length > 0; --length) {
        const std::string_view key(name, length);
        const HtmlEntity *it = std::lower_bound(std::begin(kHtmlEntities), std::end(kHtmlEntities), key, less);
        if (it != std::end(kHtmlEntities) && it->name == key)
            return it;
    }
    return nullptr;
}

HtmlTokenizer::HtmlTokenizer(std::u16string_view text, std::vector<HtmlParseError> &errors)
    : s_(text), errors_(errors)
{
}

// Gives the next character without consuming it, with CR shown as LF. Together with advance(),
// which steps over CR LF as one, this gives the states normalized line breaks while positions
// remain offsets in the source text.
int HtmlTokenizer::peek() const
{
    if (pos_ >= s_.size())
        return kEof;
    const char16_t c = s_[pos_];
    return c == u'\r' ? '\n' : c;
}

// Needs pos_ to be inside the text, as s_[pos_] is read unchecked. The result is 2 for CR LF and 1
// otherwise; a CR alone is one line break.
size_t HtmlTokenizer::peekLength() const
{
    return (s_[pos_] == u'\r' && pos_ + 1 < s_.size() && s_[pos_ + 1] == u'\n') ? 2 : 1;
}

// At the end of the text this does nothing, so a state that consumes there does not move past the
// end.
void HtmlTokenizer::advance()
{
    if (pos_ < s_.size())
        pos_ += peekLength();
}

// Compares at pos_ without consuming. With ignoreCase the wanted text must be given in lower case,
// since only the input is folded.
bool HtmlTokenizer::lookingAt(std::u16string_view ascii, bool ignoreCase) const
{
    if (s_.size() - pos_ < ascii.size())
        return false;
    for (size_t i = 0; i < ascii.size(); ++i) {
        const char16_t c = s_[pos_ + i];
        if (ignoreCase ? lower(c) != ascii[i] : c != ascii[i])
            return false;
    }
    return true;
}

// Records the range [at, at + length) in offsets of the source text, cut to the text's length.
// Errors about a whole tag are added when the tag is finished, after those found inside it, so the
// list is not sorted by position.
void HtmlTokenizer::error(HtmlError code, size_t at, size_t length)
{
    HtmlParseError e;
    e.code = code;
    e.begin = uint32_t(at);
    e.end = uint32_t(std::min(at + length, s_.size()));
    errors_.push_back(std::move(e));
}

// Finishes current_ and queues it behind the text gathered before it. The end is set first because
// finishTag() uses it for its error ranges, and finishTag() must run before the swap because it
// drops repeated attributes and sets the tag.
void HtmlTokenizer::emitCurrent()
{
    current_.end = uint32_t(pos_);
    if (current_.kind == HtmlTokenKind::StartTag || current_.kind == HtmlTokenKind::EndTag)
        finishTag();
    // The text in front of the markup has to take its slot first; the flush raises count_, so the
    // slot for this token is worked out after it.
    flushCharacters();
    // What the token holds goes into a slot by swapping, member by member,
    // so that buffers go round and keep their room from token to token.
    HtmlToken &t = slots_[(head_ + count_) % kSlots];
    t.kind = current_.kind;
    t.begin = current_.begin;
    t.end = current_.end;
    t.tag = current_.tag;
    t.selfClosing = current_.selfClosing;
    switch (current_.kind) {
    case HtmlTokenKind::StartTag:
    case HtmlTokenKind::EndTag:
        // After the swap current_ holds what the slot held before, which is why startTag(),
        // startComment() and startDoctype() clear the fields they use.
        t.name.swap(current_.name);
        t.attributes.swap(current_.attributes);
        break;
    case HtmlTokenKind::Comment: t.data.swap(current_.data); break;
    case HtmlTokenKind::Doctype:
        std::swap(t.doctype, current_.doctype);
        t.hasName = current_.hasName;
        t.forceQuirks = current_.forceQuirks;
        break;
    case HtmlTokenKind::Characters:
    case HtmlTokenKind::EndOfFile: break;
    }
    ++count_;
}

// Queues the gathered text as one Characters token. The swap hands the slot's old contents to
// run_, so run_ must be cleared before more text is added.
void HtmlTokenizer::flushCharacters()
{
    if (run_.empty())
        return;
    HtmlToken &t = slots_[(head_ + count_) % kSlots];
    t.kind = HtmlTokenKind::Characters;
    t.tag = HtmlTag::Other;
    t.selfClosing = false;
    t.begin = uint32_t(runBegin_);
    t.end = uint32_t(runEnd_);
    t.verbatim = runVerbatim_;
    std::swap(t.data, run_);
    run_.clear();
    ++count_;
}

// Adds source text unchanged. A run is either verbatim or not and covers one unbroken source
// range, so its begin and end tell where its characters came from; a gap or a change of kind
// starts a new token. For "a&amp;b" the runs are "a" at [0, 1), "&" at [1, 6) and "b" at [6, 7).
void HtmlTokenizer::addVerbatim(size_t from, size_t to)
{
    if (from >= to)
        return;
    if (!run_.empty() && (!runVerbatim_ || from != runEnd_))
        flushCharacters();
    if (run_.empty()) {
        runBegin_ = from;
        runVerbatim_ = true;
    }
    run_.append(s_.substr(from, to - from));
    runEnd_ = to;
}

void HtmlTokenizer::addCharacter(char16_t c, size_t at, size_t length)
{
    // A character that is not the text as written stands alone (or joins
    // others of the same reference).
    if (!run_.empty() && (runVerbatim_ || runEnd_ != at))
        flushCharacters();
    if (run_.empty()) {
        runBegin_ = at;
        runVerbatim_ = false;
    }
    run_.push_back(c);
    runEnd_ = at + length;
}

// Runs the state machine until at least one token is queued, then hands out the oldest. The
// reference points into slots_, whose entries are filled again later, so a caller that needs a
// token after further calls has to take its contents.
HtmlToken &HtmlTokenizer::next()
{
    while (count_ == 0) {
        // Queued tokens go out before the end is reported. Once the queue is empty, each further
        // call gives an EndOfFile token again, since neither head_ nor eof_ changes here.
        if (eof_) {
            HtmlToken &t = slots_[head_];
            t.kind = HtmlTokenKind::EndOfFile;
            t.tag = HtmlTag::Other;
            t.selfClosing = false;
            t.name.clear();
            t.data.clear();
            t.attributes.clear();
            t.begin = t.end = uint32_t(s_.size());
            return t;
        }
        step();
    }
    HtmlToken &t = slots_[head_];
    head_ = (head_ + 1) % kSlots;
    --count_;
    return t;
}

// Prepares current_ for a start or end tag whose "<" is at the given offset. What a previous tag
// left behind is reset, including the pointer to its last attribute and the set of names used to
// find repeats.
void HtmlTokenizer::startTag(HtmlTokenKind kind, size_t at)
{
    current_.kind = kind;
    current_.begin = uint32_t(at);
    current_.name.clear();
    current_.tag = HtmlTag::Other;
    current_.selfClosing = false;
    current_.attributes.clear();
    attribute_ = nullptr;
    anyDropped_ = false;
    attributeNames_.clear();
}

// Adds an attribute that begins at the given offset and makes it the one the attribute states
// write to. The previous attribute's name is finished first, because emplace_back may move the
// attributes, after which attribute_ must not be used until it is set again.
void HtmlTokenizer::startAttribute(size_t at)
{
    finishAttributeName();
    HtmlAttribute &a = current_.attributes.emplace_back();
    // An empty name range marks a name that is not finished yet; finishAttributeName() relies on
    // it.
    a.nameBegin = a.nameEnd = a.valueBegin = a.valueEnd = uint32_t(at);
    attribute_ = &a;
    attributeDropped_ = false;
}

void HtmlTokenizer::finishAttributeName()
{
    // Called where the standard leaves the attribute name state: a name the
    // tag has already is an error, and that attribute is dropped when the tag
    // is done (its value is still read).
    if (!attribute_ || attribute_->nameEnd != attribute_->nameBegin || attributeDropped_)
        return;
    HtmlAttribute &a = *attribute_;
    // The name's end is taken from pos_, so this has to run before the character after the name is
    // consumed.
    a.nameEnd = uint32_t(pos_);
    a.valueBegin = a.valueEnd = a.nameEnd;
    const size_t count = current_.attributes.size();
    bool repeated = false;
    // Up to 16 attributes, a new name is compared with those before it; from the 17th on a set is
    // used, so that a tag with thousands of attributes does not take quadratic time. The 17th puts
    // the 16 earlier names into the set, and later ones add only themselves.
    if (count > 16) {
        if (attributeNames_.empty())
            for (size_t i = 0; i + 1 < count; ++i)
                attributeNames_.insert(current_.attributes[i].name);
        repeated = !attributeNames_.insert(a.name).second;
    } else {
        for (size_t i = 0; i + 1 < count && !repeated; ++i)
            repeated = current_.attributes[i].name == a.name;
    }
    if (repeated) {
        HtmlParseError e;
        e.code = HtmlError::DuplicateAttribute;
        e.begin = a.nameBegin;
        e.end = a.nameEnd;
        e.name = a.name;
        e.other = current_.name;
        errors_.push_back(std::move(e));
        attributeDropped_ = true;
        anyDropped_ = true;
        a.name.clear(); // marks it for removal
    }
}

// Completes a tag just before it is queued: the last name is closed, repeated attributes go, and
// the tag is looked up from the finished name. attribute_ is reset because removing attributes,
// and then swapping the list into a slot, would leave it pointing at the wrong place.
void HtmlTokenizer::finishTag()
{
    finishAttributeName();
    // Repeated attributes are left out (their names were cleared).
    if (anyDropped_)
        std::erase_if(current_.attributes, [](const HtmlAttribute &a) { return a.name.empty(); });
    attribute_ = nullptr;
    current_.tag = htmlTagOf(current_.name);
    if (current_.kind == HtmlTokenKind::StartTag) {
        // Kept for appropriateEndTag(): inside content such as a title or a script, only an end
        // tag of this name is taken as markup.
        lastStartTag_ = current_.name;
    } else {
        if (!current_.attributes.empty())
            error(HtmlError::EndTagWithAttributes, current_.begin, current_.end - current_.begin);
        if (current_.selfClosing)
            error(HtmlError::EndTagWithTrailingSolidus, current_.begin, current_.end - current_.begin);
    }
}

// With no start tag seen yet nothing is appropriate, so an end tag in RCDATA, raw or script text
// is then treated as text.
bool HtmlTokenizer::appropriateEndTag() const
{
    return !lastStartTag_.empty() && current_.name == lastStartTag_;
}

void HtmlTokenizer::endTagAsText(size_t at)
{
    addVerbatim(at, pos_);
}

// Delivers the characters a reference stands for, as part of the attribute's value or as text
// placed at the reference in the source. It uses pos_ as the end, so the whole reference has to be
// consumed by then.
void HtmlTokenizer::addReference(std::u16string_view characters, size_t ampersand, bool inAttribute)
{
    if (inAttribute) {
        attribute_->value.append(characters);
        return;
    }
    for (char16_t c : characters)
        addCharacter(c, ampersand, pos_ - ampersand);
}

// Handles what follows an "&" that is already consumed, for text and attribute values alike.
// Either the characters named go out through addReference(), or the source text from the "&" on is
// kept as it is. Numeric references are passed on to numericReference().
void HtmlTokenizer::characterReference(size_t ampersand, bool inAttribute)
{
    // "Flush code points consumed as a character reference": the text from
    // the "&" on, as written.
    auto flushAsWritten = [&] {
        if (inAttribute)
            attribute_->value.append(s_.substr(ampersand, pos_ - ampersand));
        else
            addVerbatim(ampersand, pos_);
    };
    const int c = peek();
    if (c == '#') {
        advance();
        numericReference(ampersand, inAttribute);
        return;
    }
    if (!isAlnum(c)) {
        flushAsWritten();
        return;
    }
    if (const HtmlEntity *entity = longestHtmlEntity(s_.substr(pos_))) {
        const std::string_view name(entity->name);
        pos_ += name.size();
        const bool withSemicolon = name.back() == ';';
        const int following = peek();
        if (inAttribute && !withSemicolon && (following == '=' || isAlnum(following))) {
            flushAsWritten();
            return;
        }
        if (!withSemicolon)
            error(HtmlError::MissingSemicolonAfterCharacterReference, ampersand, pos_ - ampersand);
        std::u16string characters;
        appendCodePoint(characters, entity->first);
        if (entity->second)
            appendCodePoint(characters, entity->second);
        addReference(characters, ampersand, inAttribute);
        return;
    }
    // The ambiguous ampersand: letters and digits as written; a ";" after
    // them names a reference that does not exist.
    while (isAlnum(peek()))
        advance();
    flushAsWritten();
    // The semicolon is counted in the error's range but not consumed; it is read next as ordinary
    // text or value.
    if (peek() == ';')
        error(HtmlError::UnknownNamedCharacterReference, ampersand, pos_ + 1 - ampersand);
}

// Reads the digits after "&#", replaces numbers that may not stand for themselves, and hands the
// result to addReference(). For "&#x41;" the digits give 4, then 4 * 16 + 1 = 65, the letter "A".
void HtmlTokenizer::numericReference(size_t ampersand, bool inAttribute)
{
    bool hex = false;
    if (peek() == 'x' || peek() == 'X') {
        hex = true;
        advance();
    }
    const int first = peek();
    if (hex ? !isHexDigit(first) : !(first >= '0' && first <= '9')) {
        error(HtmlError::AbsenceOfDigitsInNumericCharacterReference, ampersand, pos_ - ampersand);
        if (inAttribute)
            attribute_->value.append(s_.substr(ampersand, pos_ - ampersand));
        else
            addVerbatim(ampersand, pos_);
        return;
    }
    uint32_t code = 0;
    for (int c = peek(); hex ? isHexDigit(c) : (c >= '0' && c <= '9'); c = peek()) {
        const uint32_t digit = c <= '9' ? uint32_t(c - '0') : uint32_t(lower(c) - 'a' + 10);
        // Capping at 0x110000, one past the last code point, keeps the product within 32 bits
        // however many digits follow. Once at the cap the number stays there, so it is still seen
        // as out of range below.
        code = std::min<uint32_t>(0x110000, code * (hex ? 16 : 10) + digit);
        advance();
    }
    if (peek() == ';')
        advance();
    else
        error(HtmlError::MissingSemicolonAfterCharacterReference, ampersand, pos_ - ampersand);
    const size_t length = pos_ - ampersand;
    if (code == 0) {
        error(HtmlError::NullCharacterReference, ampersand, length);
        code = 0xFFFD;
    } else if (code > 0x10FFFF) {
        error(HtmlError::CharacterReferenceOutsideUnicodeRange, ampersand, length);
        code = 0xFFFD;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
        error(HtmlError::SurrogateCharacterReference, ampersand, length);
        code = 0xFFFD;
    } else if (isNoncharacter(code)) {
        error(HtmlError::NoncharacterCharacterReference, ampersand, length);
    } else if (code == 0x0D || ((code < 0x20 || (code >= 0x7F && code <= 0x9F)) && !isWhite(int(code)))) {
        error(HtmlError::ControlCharacterReference, ampersand, length);
        // Only 0x80 to 0x9F are mapped: "&#128;" gives the euro sign, while "&#1;" is reported and
        // kept.
        if (code >= 0x80 && code <= 0x9F)
            code = windows1252(uint8_t(code)); // what the number meant in windows-1252
    }
    std::u16string characters;
    appendCodePoint(characters, code);
    addReference(characters, ampersand, inAttribute);
}

void HtmlTokenizer::scanTag()
{
    // The states from the tag name to the ">" for the tags most pages are
    // made of, at once: names, white space, values quoted or not, without
    // character references, NUL, CR or anything the states report. At the
    // first such character the state machine goes on from the state that
    // the standard is in there.
    const size_t n = s_.size();
    // The 0 given past the end looks like a NUL; both make the scan stop, and the state machine
    // then tells them apart through peek().
    auto at = [&](size_t i) -> char16_t { return i < n ? s_[i] : char16_t(0); };
    auto white = [](char16_t c) { return c == u' ' || c == u'\n' || c == u'\t' || c == u'\f'; };
    // Appends [from, to) in ASCII lower case.
    auto appendLower = [&](std::u16string &out, size_t from, size_t to) {
        const size_t had = out.size();
        out.append(s_.substr(from, to - from));
        for (size_t i = had; i < out.size(); ++i)
            out[i] = lower(out[i]);
    };
    // p runs ahead, while pos_ and state_ are brought up to date before a return so that step()
    // can go on from there. For <a href="x"> with "<" at 0, the tag name ends at 2, "href" is [3,
    // 7), the value is [9, 10), and endOfMarkup() is reached with pos_ at 11.
    size_t p = pos_;
    // The name.
    while (p < n) {
        const char16_t c = s_[p];
        if (white(c) || c == u'/' || c == u'>' || c == 0 || c == u'\r')
            break;
        ++p;
    }
    appendLower(current_.name, pos_, p);
    pos_ = p;
    // CR is left to the states, as it may be half of a CR LF that counts as one line break.
    if (p >= n || s_[p] == 0 || s_[p] == u'\r')
        return; // TagName goes on
    while (true) {
        while (p < n && white(s_[p]))
            ++p;
        pos_ = p;
        state_ = State::BeforeAttributeName;
        const char16_t c = at(p);
        if (p >= n || c == 0 || c == u'\r' || c == u'=' || c == u'"' || c == u'\'' || c == u'<')
            return;
        if (c == u'>') {
            endOfMarkup();
            return;
        }
        if (c == u'/') {
            // A "/" that does not end the tag is an error for the states to report.
            if (at(p + 1) != u'>')
                return;
            current_.selfClosing = true;
            pos_ = p + 1;
            endOfMarkup();
            return;
        }
        // An attribute's name.
        startAttribute(p);
        const size_t nameBegin = p;
        while (p < n) {
            const char16_t x = s_[p];
            if (white(x) || x == u'/' || x == u'>' || x == u'=' || x == 0 || x == u'\r' || x == u'"' || x == u'\'' ||
                x == u'<')
                break;
            ++p;
        }
        appendLower(attribute_->name, nameBegin, p);
        pos_ = p;
        state_ = State::AttributeName;
        const char16_t after = at(p);
        if (p >= n || after == 0 || after == u'\r' || after == u'"' || after == u'\'' || after == u'<')
            return;
        finishAttributeName();
        size_t q = p;
        while (q < n && white(s_[q]))
            ++q;
        // White space may stand on both sides of "=", so the scan looks past it before deciding
        // that the attribute has no value.
        if (at(q) != u'=') {
            p = q;
            state_ = State::AfterAttributeName;
            if (q >= n || at(q) == 0 || at(q) == u'\r')
                return;
            continue; // no value: the next attribute, "/" or ">"
        }
        ++q;
        while (q < n && white(s_[q]))
            ++q;
        pos_ = q;
        state_ = State::BeforeAttributeValue;
        const char16_t open = at(q);
        // Checked before hasValue is set: a ">" here means a missing value, and an "&" opens an
        // unquoted value with a reference, both of which are left to BeforeAttributeValue.
        if (q >= n || open == 0 || open == u'\r' || open == u'>' || open == u'&')
            return;
        attribute_->hasValue = true;
        if (open == u'"' || open == u'\'') {
            attribute_->quote = open;
            attribute_->valueBegin = uint32_t(q + 1);
            size_t v = q + 1;
            while (v < n && s_[v] != open && s_[v] != u'&' && s_[v] != 0 && s_[v] != u'\r')
                ++v;
            // If the scan stops inside the value, what was read so far is in place and the quoted
            // state appends the rest.
            attribute_->value.assign(s_.substr(q + 1, v - q - 1));
            attribute_->valueEnd = uint32_t(v);
            pos_ = v;
            state_ = open == u'"' ? State::AttributeValueDoubleQuoted : State::AttributeValueSingleQuoted;
            if (v >= n || s_[v] != open)
                return;
            p = v + 1;
            pos_ = p;
            state_ = State::AfterAttributeValueQuoted;
            const char16_t next = at(p);
            if (!(white(next) || next == u'/' || next == u'>'))
                return;
            continue;
        }
        attribute_->valueBegin = uint32_t(q);
        size_t v = q;
        while (v < n) {
            const char16_t x = s_[v];
            // A "/" does not end an unquoted value: "href=a/b" has the value "a/b", and in
            // "href=a/>" the slash is part of the value too.
            if (white(x) || x == u'>' || x == u'&' || x == 0 || x == u'\r' || x == u'"' || x == u'\'' || x == u'<' ||
                x == u'=' || x == u'`')
                break;
            ++v;
        }
        attribute_->value.assign(s_.substr(q, v - q));
        attribute_->valueEnd = uint32_t(v);
        pos_ = v;
        state_ = State::AttributeValueUnquoted;
        if (v >= n || !(white(s_[v]) || s_[v] == u'>'))
            return;
        p = v;
    }
}

// Takes ordinary text in one piece; the flags say whether "&" and "<" end it. CR and NUL end it in
// either case, as they have rules of their own in the states that call this.
void HtmlTokenizer::dataRun(bool ampersand, bool lessThan)
{
    // Text up to the next character the state has a rule of its own for.
    const size_t from = pos_;
    size_t p = pos_;
    const size_t n = s_.size();
    while (p < n) {
        const char16_t c = s_[p];
        if ((c == u'<' && lessThan) || (c == u'&' && ampersand) || c == u'\r' || c == 0)
            break;
        ++p;
    }
    if (p == from)
        p = from + 1; // the character itself has no rule of its own here
    addVerbatim(from, p);
    pos_ = p;
}

} // namespace zntengine

namespace zntengine {

void HtmlTokenizer::startComment(size_t at)
{
    current_.kind = HtmlTokenKind::Comment;
    current_.begin = uint32_t(at);
    current_.tag = HtmlTag::Other;
    current_.selfClosing = false;
    current_.data.clear();
    current_.verbatim = false;
}

// The flags hasPublicId and hasSystemId are kept apart from the strings because an identifier
// written as "" is present though empty. forceQuirks is reset here, so states set it after this
// call.
void HtmlTokenizer::startDoctype(size_t at)
{
    current_.kind = HtmlTokenKind::Doctype;
    current_.begin = uint32_t(at);
    current_.tag = HtmlTag::Other;
    current_.selfClosing = false;
    current_.doctype.name.clear();
    current_.doctype.publicId.clear();
    current_.doctype.systemId.clear();
    current_.doctype.hasPublicId = current_.doctype.hasSystemId = false;
    current_.hasName = false;
    current_.forceQuirks = false;
}

// The doctype is still delivered, in quirks mode, although its ">" is missing. next() hands out
// the queued token before it looks at eof_.
void HtmlTokenizer::doctypeAtEndOfText()
{
    errorHere(HtmlError::EofInDoctype);
    current_.forceQuirks = true;
    emitCurrent();
    eof_ = true;
}

// An unfinished comment is delivered with the data read so far, unlike an unfinished tag, which is
// dropped.
void HtmlTokenizer::commentAtEndOfText()
{
    errorHere(HtmlError::EofInComment);
    emitCurrent();
    eof_ = true;
}

// Ends markup at its ">": pos_ must be on it, so that the token's range includes it. The state is
// Data again before the caller sees the token, so content such as a script's needs another state
// to be set before the next call to next().
void HtmlTokenizer::endOfMarkup()
{
    advance();
    state_ = State::Data;
    emitCurrent();
}

// Handles one input character, or one stretch of plain ones, in the present state. A branch that
// changes state_ without consuming leaves the character for the new state, so a step may queue no
// token and move nowhere; next() calls it until a token is queued or the end is reached. c is the
// character with CR as LF, while at keeps its offset even after something is consumed.
void HtmlTokenizer::step()
{
    const int c = peek();
    const size_t at = pos_;
    // In these states nothing is pending at the end but gathered text. The others meet kEof in
    // their own branches, where they finish or drop their token or fall back to one of these
    // states.
    if (c == kEof && (state_ == State::Data || state_ == State::Rcdata || state_ == State::Rawtext ||
                      state_ == State::ScriptData || state_ == State::Plaintext || state_ == State::CdataSection)) {
        if (state_ == State::CdataSection)
            errorHere(HtmlError::EofInCdata);
        flushCharacters();
        eof_ = true;
        return;
    }
    auto consume = [&] { advance(); };
    auto eofInTag = [&] {
        errorHere(HtmlError::EofInTag);
        flushCharacters();
        eof_ = true; // the tag is dropped
    };
    // Text states: the text as written, a NUL replaced where asked.
    auto nullCharacter = [&](bool replace) {
        errorHere(HtmlError::UnexpectedNullCharacter);
        if (replace)
            addCharacter(0xFFFD, at, 1);
        else
            addVerbatim(at, at + 1);
        consume();
    };
    auto lineBreakOr = [&](bool ampersand, bool lessThan) {
        // A CR becomes LF, so the text differs from the source and goes into a run that is not
        // verbatim, covering one or two source characters.
        if (s_[pos_] == u'\r') {
            addCharacter(u'\n', at, peekLength());
            consume();
        } else {
            dataRun(ampersand, lessThan);
        }
    };
    auto emitAsWritten = [&](size_t from) {
        // Characters the state consumed (and perhaps the one at pos_) go out
        // as written.
        addVerbatim(from, pos_);
    };
    auto emitConsumed = [&] {
        consume();
        addVerbatim(at, pos_);
    };

    switch (state_) {
    case State::Data:
    case State::Rcdata: {
        // The two states differ in where "<" leads and in how NUL is treated: Data passes it on as
        // it is, while RCDATA replaces it by U+FFFD.
        const bool data = state_ == State::Data;
        if (c == '&') {
            consume();
            characterReference(at, false);
        } else if (c == '<') {
            // Remembered until the markup is decided: it is the start of the token, or of the text
            // if the "<" turns out to be just a character.
            markupBegin_ = at;
            consume();
            state_ = data ? State::TagOpen : State::RcdataLessThan;
        } else if (c == 0) {
            nullCharacter(!data);
        } else {
            lineBreakOr(true, true);
        }
        return;
    }
    case State::Rawtext:
    case State::ScriptData:
        if (c == '<') {
            markupBegin_ = at;
            consume();
            state_ = state_ == State::Rawtext ? State::RawtextLessThan : State::ScriptDataLessThan;
        } else if (c == 0) {
            nullCharacter(true);
        } else {
            lineBreakOr(false, true);
        }
        return;
    case State::Plaintext:
        if (c == 0)
            nullCharacter(true);
        else
            lineBreakOr(false, false);
        return;
    case State::TagOpen:
        if (c == '!') {
            consume();
            state_ = State::MarkupDeclarationOpen;
        } else if (c == '/') {
            consume();
            state_ = State::EndTagOpen;
        } else if (isAlpha(c)) {
            // scanTag() expects pos_ on the first letter and state_ already at TagName, since it
            // may return without changing the state.
            startTag(HtmlTokenKind::StartTag, markupBegin_);
            state_ = State::TagName;
            scanTag();
        } else if (c == '?') {
            error(HtmlError::UnexpectedQuestionMarkInsteadOfTagName, markupBegin_, 2);
            startComment(markupBegin_);
            state_ = State::BogusComment;
        } else if (c == kEof) {
            error(HtmlError::EofBeforeTagName, markupBegin_, 1);
            emitAsWritten(markupBegin_);
            state_ = State::Data;
        } else {
            error(HtmlError::InvalidFirstCharacterOfTagName, markupBegin_, 2);
            // Just the "<" becomes text; the character after it is read again in Data, so in
            // "<<b>" the second "<" still opens a tag.
            emitAsWritten(markupBegin_);
            state_ = State::Data;
        }
        return;
    case State::EndTagOpen:
        if (isAlpha(c)) {
            startTag(HtmlTokenKind::EndTag, markupBegin_);
            state_ = State::TagName;
            scanTag();
        } else if (c == '>') {
            error(HtmlError::MissingEndTagName, markupBegin_, 3);
            consume();
            state_ = State::Data;
        } else if (c == kEof) {
            error(HtmlError::EofBeforeTagName, markupBegin_, 2);
            emitAsWritten(markupBegin_);
            state_ = State::Data;
        } else {
            // For "</ p>" and the like, the characters after "</" up to the next ">" become a
            // comment.
            error(HtmlError::InvalidFirstCharacterOfTagName, markupBegin_, 3);
            startComment(markupBegin_);
            state_ = State::BogusComment;
        }
        return;
    case State::TagName:
        if (isWhite(c)) {
            consume();
            state_ = State::BeforeAttributeName;
        } else if (c == '/') {
            consume();
            state_ = State::SelfClosingStartTag;
        } else if (c == '>') {
            endOfMarkup();
        } else if (c == 0) {
            errorHere(HtmlError::UnexpectedNullCharacter);
            current_.name.push_back(0xFFFD);
            consume();
        } else if (c == kEof) {
            eofInTag();
        } else {
            // The rest of an ordinary name at once.
            size_t p = pos_;
            while (p < s_.size()) {
                const char16_t x = s_[p];
                if (isWhite(x) || x == u'/' || x == u'>' || x == 0 || x == u'\r')
                    break;
                current_.name.push_back(lower(x));
                ++p;
            }
            if (p == pos_) { // a CR: white space
                consume();
                state_ = State::BeforeAttributeName;
            } else {
                pos_ = p;
            }
        }
        return;
    case State::RcdataLessThan:
    case State::RawtextLessThan:
        if (c == '/') {
            temporary_.clear();
            consume();
            state_ = state_ == State::RcdataLessThan ? State::RcdataEndTagOpen : State::RawtextEndTagOpen;
        } else {
            emitAsWritten(markupBegin_);
            state_ = state_ == State::RcdataLessThan ? State::Rcdata : State::Rawtext;
        }
        return;
    case State::RcdataEndTagOpen:
    case State::RawtextEndTagOpen:
    case State::ScriptDataEndTagOpen:
    case State::ScriptDataEscapedEndTagOpen: {
        // The four kinds of text share this code; text is the state to fall back to if this is no
        // end tag.
        const State text = state_ == State::RcdataEndTagOpen        ? State::Rcdata
                           : state_ == State::RawtextEndTagOpen     ? State::Rawtext
                           : state_ == State::ScriptDataEndTagOpen ? State::ScriptData
                                                                   : State::ScriptDataEscaped;
        if (isAlpha(c)) {
            startTag(HtmlTokenKind::EndTag, markupBegin_);
            state_ = text == State::Rcdata       ? State::RcdataEndTagName
                     : text == State::Rawtext    ? State::RawtextEndTagName
                     : text == State::ScriptData ? State::ScriptDataEndTagName
                                                 : State::ScriptDataEscapedEndTagName;
        } else {
            emitAsWritten(markupBegin_);
            state_ = text;
        }
        return;
    }
    case State::RcdataEndTagName:
    case State::RawtextEndTagName:
    case State::ScriptDataEndTagName:
    case State::ScriptDataEscapedEndTagName: {
        const State text = state_ == State::RcdataEndTagName        ? State::Rcdata
                           : state_ == State::RawtextEndTagName     ? State::Rawtext
                           : state_ == State::ScriptDataEndTagName ? State::ScriptData
                                                                   : State::ScriptDataEscaped;
        // The letters are known to be an end tag only when a delimiter follows and they equal the
        // last start tag's name. In a title, "</b>" fails this and goes out as text, while
        // "</titlex" goes on as a longer name.
        if (isWhite(c) && appropriateEndTag()) {
            consume();
            state_ = State::BeforeAttributeName;
        } else if (c == '/' && appropriateEndTag()) {
            consume();
            state_ = State::SelfClosingStartTag;
        } else if (c == '>' && appropriateEndTag()) {
            endOfMarkup();
        } else if (isAlpha(c)) {
            current_.name.push_back(lower(c));
            temporary_.push_back(char16_t(c));
            consume();
        } else {
            // What was read from the "<" on becomes text, and the character at pos_ is read again
            // in the text state. The tag begun in current_ is abandoned.
            endTagAsText(markupBegin_);
            state_ = text;
        }
        return;
    }
    case State::ScriptDataLessThan:
        if (c == '/') {
            temporary_.clear();
            consume();
            state_ = State::ScriptDataEndTagOpen;
        } else if (c == '!') {
            consume();
            emitAsWritten(markupBegin_);
            state_ = State::ScriptDataEscapeStart;
        } else {
            emitAsWritten(markupBegin_);
            state_ = State::ScriptData;
        }
        return;
    case State::ScriptDataEscapeStart:
    case State::ScriptDataEscapeStartDash:
        if (c == '-') {
            // After "<!--" the state is the one that has seen two dashes, so "<!-->" leaves the
            // escaped text at once.
            emitConsumed();
            state_ = state_ == State::ScriptDataEscapeStart ? State::ScriptDataEscapeStartDash
                                                            : State::ScriptDataEscapedDashDash;
        } else {
            state_ = State::ScriptData;
        }
        return;
    case State::ScriptDataEscapedLessThan:
        if (c == '/') {
            temporary_.clear();
            consume();
            state_ = State::ScriptDataEscapedEndTagOpen;
        } else if (isAlpha(c)) {
            temporary_.clear();
            // The "<" goes out now, and the letters after it are sent as text one by one while
            // temporary_ collects them to see whether they spell "script".
            emitAsWritten(markupBegin_);
            state_ = State::ScriptDataDoubleEscapeStart;
        } else {
            emitAsWritten(markupBegin_);
            state_ = State::ScriptDataEscaped;
        }
        return;
    case State::ScriptDataDoubleEscapeStart:
    case State::ScriptDataDoubleEscapeEnd: {
        const bool start = state_ == State::ScriptDataDoubleEscapeStart;
        // Start and end share this code with opposite results. In "<!-- <script> </script> -->"
        // the first "script" leads into the double escaped state and the second back to the
        // escaped one, so the inner "</script>" does not close the element. Another name leads
        // back to the state before the "<".
        if (isWhite(c) || c == '/' || c == '>') {
            emitConsumed();
            const bool script = temporary_ == u"script";
            state_ = start ? (script ? State::ScriptDataDoubleEscaped : State::ScriptDataEscaped)
                           : (script ? State::ScriptDataEscaped : State::ScriptDataDoubleEscaped);
        } else if (isAlpha(c)) {
            temporary_.push_back(lower(c));
            emitConsumed();
        } else {
            state_ = start ? State::ScriptDataEscaped : State::ScriptDataDoubleEscaped;
        }
        return;
    }
    case State::ScriptDataEscaped:
    case State::ScriptDataEscapedDash:
    case State::ScriptDataEscapedDashDash:
    case State::ScriptDataDoubleEscaped:
    case State::ScriptDataDoubleEscapedDash:
    case State::ScriptDataDoubleEscapedDashDash: {
        // Script text after "<!--", and inside a "<script>" written there.
        const bool twice = state_ == State::ScriptDataDoubleEscaped || state_ == State::ScriptDataDoubleEscapedDash ||
                           state_ == State::ScriptDataDoubleEscapedDashDash;
        const State plain = twice ? State::ScriptDataDoubleEscaped : State::ScriptDataEscaped;
        const State dash = twice ? State::ScriptDataDoubleEscapedDash : State::ScriptDataEscapedDash;
        const State dashDash = twice ? State::ScriptDataDoubleEscapedDashDash : State::ScriptDataEscapedDashDash;
        if (c == '-') {
            // One dash leads to the dash state, a second to dashDash, and more dashes stay there,
            // so "--->" ends the escaped text just as "-->" does.
            state_ = state_ == plain ? dash : dashDash;
            emitConsumed();
        } else if (c == '<') {
            if (twice) {
                // In double escaped text no end tag can close the element, so the "<" is sent at
                // once. In the other branch it is held back, with its place in markupBegin_, as it
                // may open one.
                emitConsumed();
                state_ = State::ScriptDataDoubleEscapedLessThan;
            } else {
                markupBegin_ = at;
                consume();
                state_ = State::ScriptDataEscapedLessThan;
            }
        } else if (c == '>' && state_ == dashDash) {
            emitConsumed();
            state_ = State::ScriptData;
        } else if (c == 0) {
            // Dashes have to be adjacent to count, so another character goes back to the plain
            // state.
            state_ = plain;
            nullCharacter(true);
        } else if (c == kEof) {
            errorHere(HtmlError::EofInScriptHtmlCommentLikeText);
            flushCharacters();
            eof_ = true;
        } else {
            state_ = plain;
            if (s_[pos_] == u'\r') {
                addCharacter(u'\n', at, peekLength());
                consume();
            } else {
                // Up to the next "-", "<" or NUL.
                size_t p = pos_;
                while (p < s_.size() && s_[p] != u'-' && s_[p] != u'<' && s_[p] != 0 && s_[p] != u'\r')
                    ++p;
                addVerbatim(pos_, p);
                pos_ = p;
            }
        }
        return;
    }
    case State::ScriptDataDoubleEscapedLessThan:
        if (c == '/') {
            temporary_.clear();
            emitConsumed();
            state_ = State::ScriptDataDoubleEscapeEnd;
        } else {
            state_ = State::ScriptDataDoubleEscaped;
        }
        return;
    case State::BeforeAttributeName:
        if (isWhite(c)) {
            while (isWhite(peek()))
                advance();
        } else if (c == '/' || c == '>' || c == kEof) {
            state_ = State::AfterAttributeName;
        } else if (c == '=') {
            errorHere(HtmlError::UnexpectedEqualsSignBeforeAttributeName);
            // The "=" becomes the first character of a name: "<a =b>" has an attribute "=b".
            startAttribute(at);
            attribute_->name.push_back(u'=');
            consume();
            state_ = State::AttributeName;
        } else {
            startAttribute(at);
            state_ = State::AttributeName;
        }
        return;
    case State::AttributeName:
        if (isWhite(c) || c == '/' || c == '>' || c == kEof) {
            finishAttributeName();
            state_ = State::AfterAttributeName;
        } else if (c == '=') {
            // The name is closed before the "=" is consumed, as its end is taken from pos_.
            finishAttributeName();
            consume();
            state_ = State::BeforeAttributeValue;
        } else if (c == 0) {
            errorHere(HtmlError::UnexpectedNullCharacter);
            attribute_->name.push_back(0xFFFD);
            consume();
        } else if (c == '"' || c == '\'' || c == '<') {
            errorHere(HtmlError::UnexpectedCharacterInAttributeName);
            attribute_->name.push_back(char16_t(c));
            consume();
        } else {
            // The rest of an ordinary name at once.
            size_t p = pos_;
            while (p < s_.size()) {
                const char16_t x = s_[p];
                if (isWhite(x) || x == u'/' || x == u'>' || x == u'=' || x == 0 || x == u'\r' || x == u'"' ||
                    x == u'\'' || x == u'<')
                    break;
                attribute_->name.push_back(lower(x));
                ++p;
            }
            pos_ = p;
        }
        return;
    case State::AfterAttributeName:
        if (isWhite(c)) {
            consume();
        } else if (c == '/') {
            consume();
            state_ = State::SelfClosingStartTag;
        } else if (c == '=') {
            // attribute_ is the attribute whose name was just read: BeforeAttributeName leads here
            // only for "/", ">" or the end, so an "=" can be met only after a name.
            consume();
            state_ = State::BeforeAttributeValue;
        } else if (c == '>') {
            endOfMarkup();
        } else if (c == kEof) {
            eofInTag();
        } else {
            startAttribute(at);
            state_ = State::AttributeName;
        }
        return;
    case State::BeforeAttributeValue:
        if (isWhite(c)) {
            consume();
        } else if (c == '"' || c == '\'') {
            attribute_->hasValue = true;
            attribute_->quote = char16_t(c);
            consume();
            // The range leaves out the quotes, and value may differ from that source text once
            // references and line breaks are decoded.
            attribute_->valueBegin = attribute_->valueEnd = uint32_t(pos_);
            state_ = c == '"' ? State::AttributeValueDoubleQuoted : State::AttributeValueSingleQuoted;
        } else if (c == '>') {
            // hasValue stays false here, and the value is empty.
            errorHere(HtmlError::MissingAttributeValue);
            endOfMarkup();
        } else {
            // The character is not consumed, so that an "&" or a NUL at the start of the value
            // gets its rule in the next state.
            attribute_->hasValue = true;
            attribute_->valueBegin = attribute_->valueEnd = uint32_t(at);
            state_ = State::AttributeValueUnquoted;
        }
        return;
    case State::AttributeValueDoubleQuoted:
    case State::AttributeValueSingleQuoted: {
        const char16_t quote = state_ == State::AttributeValueDoubleQuoted ? u'"' : u'\'';
        if (c == quote) {
            attribute_->valueEnd = uint32_t(at);
            consume();
            state_ = State::AfterAttributeValueQuoted;
        } else if (c == '&') {
            consume();
            characterReference(at, true);
        } else if (c == 0) {
            errorHere(HtmlError::UnexpectedNullCharacter);
            attribute_->value.push_back(0xFFFD);
            consume();
        } else if (c == kEof) {
            eofInTag();
        } else {
            size_t p = pos_ + 1;
            while (p < s_.size() && s_[p] != quote && s_[p] != u'&' && s_[p] != 0 && s_[p] != u'\r')
                ++p;
            if (s_[pos_] == u'\r') {
                attribute_->value.push_back(u'\n');
                consume();
            } else {
                attribute_->value.append(s_.substr(pos_, p - pos_));
                pos_ = p;
            }
        }
        return;
    }
    case State::AttributeValueUnquoted:
        if (isWhite(c)) {
            attribute_->valueEnd = uint32_t(at);
            consume();
            state_ = State::BeforeAttributeName;
        } else if (c == '&') {
            consume();
            characterReference(at, true);
        } else if (c == '>') {
            attribute_->valueEnd = uint32_t(at);
            endOfMarkup();
        } else if (c == 0) {
            errorHere(HtmlError::UnexpectedNullCharacter);
            attribute_->value.push_back(0xFFFD);
            consume();
        } else if (c == kEof) {
            eofInTag();
        } else {
            if (c == '"' || c == '\'' || c == '<' || c == '=' || c == '`')
                errorHere(HtmlError::UnexpectedCharacterInUnquotedAttributeValue);
            attribute_->value.push_back(char16_t(c));
            consume();
            attribute_->valueEnd = uint32_t(pos_);
        }
        return;
    case State::AfterAttributeValueQuoted:
        if (isWhite(c)) {
            consume();
            state_ = State::BeforeAttributeName;
        } else if (c == '/') {
            consume();
            state_ = State::SelfClosingStartTag;
        } else if (c == '>') {
            endOfMarkup();
        } else if (c == kEof) {
            eofInTag();
        } else {
            errorHere(HtmlError::MissingWhitespaceBetweenAttributes);
            // The character is not consumed, so in a="b"c a second attribute "c" begins.
            state_ = State::BeforeAttributeName;
        }
        return;
    case State::SelfClosingStartTag:
        if (c == '>') {
            current_.selfClosing = true;
            endOfMarkup();
        } else if (c == kEof) {
            eofInTag();
        } else {
            // A "/" not followed by ">" is passed over: "<br / x>" has the attribute "x" and is
            // not self-closing.
            errorHere(HtmlError::UnexpectedSolidusInTag);
            state_ = State::BeforeAttributeName;
        }
        return;
    case State::BogusComment:
        if (c == '>') {
            endOfMarkup();
        } else if (c == kEof) {
            emitCurrent();
            eof_ = true;
        } else if (c == 0) {
            errorHere(HtmlError::UnexpectedNullCharacter);
            current_.data.push_back(0xFFFD);
            consume();
        } else {
            current_.data.push_back(char16_t(c));
            consume();
        }
        return;
    case State::MarkupDeclarationOpen:
        // The keywords hold no line break, so adding their length to pos_ equals consuming them.
        // "doctype" is matched in any case, "[CDATA[" only in capitals.
        if (lookingAt(u"--", false)) {
            pos_ += 2;
            startComment(markupBegin_);
            state_ = State::CommentStart;
        } else if (lookingAt(u"doctype", true)) {
            pos_ += 7;
            state_ = State::Doctype;
        } else if (lookingAt(u"[CDATA[", false)) {
            // A CDATA section goes out as text; where none is allowed, the same characters begin a
            // comment that ends at the first ">".
            if (cdataAllowed_) {
                pos_ += 7;
                state_ = State::CdataSection;
            } else {
                error(HtmlError::CdataInHtmlContent, markupBegin_, 9);
                startComment(markupBegin_);
                current_.data = u"[CDATA[";
                pos_ += 7;
                state_ = State::BogusComment;
            }
        } else {
            error(HtmlError::IncorrectlyOpenedComment, markupBegin_, 2);
            startComment(markupBegin_);
            state_ = State::BogusComment;
        }
        return;
    case State::CommentStart:
        if (c == '-') {
            consume();
            state_ = State::CommentStartDash;
        } else if (c == '>') {
            error(HtmlError::AbruptClosingOfEmptyComment, markupBegin_, at + 1 - markupBegin_);
            endOfMarkup();
        } else {
            state_ = State::Comment;
        }
        return;
    case State::CommentStartDash:
        if (c == '-') {
            consume();
            state_ = State::CommentEnd;
        } else if (c == '>') {
            error(HtmlError::AbruptClosingOfEmptyComment, markupBegin_, at + 1 - markupBegin_);
            endOfMarkup();
        } else if (c == kEof) {
            commentAtEndOfText();
        } else {
            current_.data.push_back(u'-');
            state_ = State::Comment;
        }
        return;
    case State::Comment:
        if (c == '<') {
            // The "<" is data whatever follows; the next states only look for a "<!--" inside the
            // comment in order to report it.
            current_.data.push_back(u'<');
            consume();
            state_ = State::CommentLessThan;
        } else if (c == '-') {
            consume();
            state_ = State::CommentEndDash;
        } else if (c == 0) {
            errorHere(HtmlError::UnexpectedNullCharacter);
            current_.data.push_back(0xFFFD);
            consume();
        } else if (c == kEof) {
            commentAtEndOfText();
        } else {
            current_.data.push_back(char16_t(c));
            consume();
        }
        return;
    case State::CommentLessThan:
        if (c == '!') {
            current_.data.push_back(u'!');
            consume();
            state_ = State::CommentLessThanBang;
        } else if (c == '<') {
            current_.data.push_back(u'<');
            consume();
        } else {
            state_ = State::Comment;
        }
        return;
    case State::CommentLessThanBang:
        if (c == '-') {
            // From here the dashes are held back, as they may be the start of "-->"; the end
            // states add them to the data if they are not.
            consume();
            state_ = State::CommentLessThanBangDash;
        } else {
            state_ = State::Comment;
        }
        return;
    case State::CommentLessThanBangDash:
        if (c == '-') {
            consume();
            state_ = State::CommentLessThanBangDashDash;
        } else {
            state_ = State::CommentEndDash;
        }
        return;
    case State::CommentLessThanBangDashDash:
        // By now "<!--" lies just before at, hence the range of four. When ">" follows, the dashes
        // close the comment and there is nothing to report.
        if (c != '>' && c != kEof)
            error(HtmlError::NestedComment, at >= 4 ? at - 4 : at, 4);
        state_ = State::CommentEnd;
        return;
    case State::CommentEndDash:
        if (c == '-') {
            consume();
            state_ = State::CommentEnd;
        } else if (c == kEof) {
            commentAtEndOfText();
        } else {
            current_.data.push_back(u'-');
            state_ = State::Comment;
        }
        return;
    case State::CommentEnd:
        if (c == '>') {
            endOfMarkup();
        } else if (c == '!') {
            consume();
            state_ = State::CommentEndBang;
        } else if (c == '-') {
            // Two dashes stay pending and the oldest becomes data: "<!--a--->" has the data "a-".
            current_.data.push_back(u'-');
            consume();
        } else if (c == kEof) {
            commentAtEndOfText();
        } else {
            current_.data.append(u"--");
            state_ = State::Comment;
        }
        return;
    case State::CommentEndBang:
        if (c == '-') {
            // The held "--!" was data after all, and the new dash may begin the real end.
            current_.data.append(u"--!");
            consume();
            state_ = State::CommentEndDash;
        } else if (c == '>') {
            error(HtmlError::IncorrectlyClosedComment, at >= 3 ? at - 3 : at, 4);
            endOfMarkup();
        } else if (c == kEof) {
            commentAtEndOfText();
        } else {
            current_.data.append(u"--!");
            state_ = State::Comment;
        }
        return;
    case State::Doctype:
        if (isWhite(c)) {
            consume();
            state_ = State::BeforeDoctypeName;
        } else if (c == '>') {
            state_ = State::BeforeDoctypeName;
        } else if (c == kEof) {
            startDoctype(markupBegin_);
            doctypeAtEndOfText();
        } else {
            errorHere(HtmlError::MissingWhitespaceBeforeDoctypeName);
            state_ = State::BeforeDoctypeName;
        }
        return;
    case State::BeforeDoctypeName:
        if (isWhite(c)) {
            consume();
        } else if (c == '>') {
            errorHere(HtmlError::MissingDoctypeName);
            startDoctype(markupBegin_);
            // Set after startDoctype(), which clears it.
            current_.forceQuirks = true;
            endOfMarkup();
        } else if (c == kEof) {
            startDoctype(markupBegin_);
            doctypeAtEndOfText();
        } else {
            startDoctype(markupBegin_);
            current_.hasName = true;
            if (c == 0) {
                errorHere(HtmlError::UnexpectedNullCharacter);
                current_.doctype.name.push_back(0xFFFD);
            } else {
                current_.doctype.name.push_back(lower(c));
            }
            consume();
            state_ = State::DoctypeName;
        }
        return;
    case State::DoctypeName:
        if (isWhite(c)) {
            consume();
            state_ = State::AfterDoctypeName;
        } else if (c == '>') {
            endOfMarkup();
        } else if (c == kEof) {
            doctypeAtEndOfText();
        } else {
            if (c == 0)
                errorHere(HtmlError::UnexpectedNullCharacter);
            current_.doctype.name.push_back(c == 0 ? char16_t(0xFFFD) : lower(c));
            consume();
        }
        return;
    case State::AfterDoctypeName:
        if (isWhite(c)) {
            consume();
        } else if (c == '>') {
            endOfMarkup();
        } else if (c == kEof) {
            doctypeAtEndOfText();
        } else if (lookingAt(u"public", true)) {
            pos_ += 6;
            state_ = State::AfterDoctypePublicKeyword;
        } else if (lookingAt(u"system", true)) {
            pos_ += 6;
            state_ = State::AfterDoctypeSystemKeyword;
        } else {
            errorHere(HtmlError::InvalidCharacterSequenceAfterDoctypeName);
            // The rest up to ">" is skipped, but the doctype is still delivered, marked for quirks
            // mode.
            current_.forceQuirks = true;
            state_ = State::BogusDoctype;
        }
        return;
    case State::AfterDoctypePublicKeyword:
    case State::BeforeDoctypePublicIdentifier:
    case State::AfterDoctypeSystemKeyword:
    case State::BeforeDoctypeSystemIdentifier: {
        // Public and system identifiers follow the same rules, so four states share this code.
        // system picks the identifier; keyword is true directly after the word, where a quote
        // without white space before it is reported but accepted.
        const bool system = state_ == State::AfterDoctypeSystemKeyword || state_ == State::BeforeDoctypeSystemIdentifier;
        const bool keyword = state_ == State::AfterDoctypePublicKeyword || state_ == State::AfterDoctypeSystemKeyword;
        if (isWhite(c)) {
            consume();
            if (keyword)
                state_ = system ? State::BeforeDoctypeSystemIdentifier : State::BeforeDoctypePublicIdentifier;
        } else if (c == '"' || c == '\'') {
            if (keyword)
                errorHere(system ? HtmlError::MissingWhitespaceAfterDoctypeSystemKeyword
                                 : HtmlError::MissingWhitespaceAfterDoctypePublicKeyword);
            // Set at the opening quote, so that "" counts as an identifier.
            if (system)
                current_.doctype.hasSystemId = true;
            else
                current_.doctype.hasPublicId = true;
            consume();
            state_ = system ? (c == '"' ? State::DoctypeSystemIdentifierDoubleQuoted
                                        : State::DoctypeSystemIdentifierSingleQuoted)
                            : (c == '"' ? State::DoctypePublicIdentifierDoubleQuoted
                                        : State::DoctypePublicIdentifierSingleQuoted);
        } else if (c == '>') {
            errorHere(system ? HtmlError::MissingDoctypeSystemIdentifier : HtmlError::MissingDoctypePublicIdentifier);
            current_.forceQuirks = true;
            endOfMarkup();
        } else if (c == kEof) {
            doctypeAtEndOfText();
        } else {
            errorHere(system ? HtmlError::MissingQuoteBeforeDoctypeSystemIdentifier
                             : HtmlError::MissingQuoteBeforeDoctypePublicIdentifier);
            current_.forceQuirks = true;
            state_ = State::BogusDoctype;
        }
        return;
    }
    case State::DoctypePublicIdentifierDoubleQuoted:
    case State::DoctypePublicIdentifierSingleQuoted:
    case State::DoctypeSystemIdentifierDoubleQuoted:
    case State::DoctypeSystemIdentifierSingleQuoted: {
        const bool system = state_ == State::DoctypeSystemIdentifierDoubleQuoted ||
                            state_ == State::DoctypeSystemIdentifierSingleQuoted;
        const char16_t quote = (state_ == State::DoctypePublicIdentifierDoubleQuoted ||
                                state_ == State::DoctypeSystemIdentifierDoubleQuoted)
                                   ? u'"'
                                   : u'\'';
        std::u16string &id = system ? current_.doctype.systemId : current_.doctype.publicId;
        if (c == quote) {
            consume();
            state_ = system ? State::AfterDoctypeSystemIdentifier : State::AfterDoctypePublicIdentifier;
        } else if (c == 0) {
            errorHere(HtmlError::UnexpectedNullCharacter);
            id.push_back(0xFFFD);
            consume();
        } else if (c == '>') {
            // A ">" inside the quotes ends the whole doctype, so that a missing quote does not
            // swallow the page.
            errorHere(system ? HtmlError::AbruptDoctypeSystemIdentifier : HtmlError::AbruptDoctypePublicIdentifier);
            current_.forceQuirks = true;
            endOfMarkup();
        } else if (c == kEof) {
            doctypeAtEndOfText();
        } else {
            id.push_back(char16_t(c));
            consume();
        }
        return;
    }
    case State::AfterDoctypePublicIdentifier:
    case State::BetweenDoctypePublicAndSystemIdentifiers: {
        const bool after = state_ == State::AfterDoctypePublicIdentifier;
        if (isWhite(c)) {
            consume();
            state_ = State::BetweenDoctypePublicAndSystemIdentifiers;
        } else if (c == '>') {
            endOfMarkup();
        } else if (c == '"' || c == '\'') {
            if (after)
                errorHere(HtmlError::MissingWhitespaceBetweenDoctypePublicAndSystemIdentifiers);
            current_.doctype.hasSystemId = true;
            consume();
            state_ = c == '"' ? State::DoctypeSystemIdentifierDoubleQuoted : State::DoctypeSystemIdentifierSingleQuoted;
        } else if (c == kEof) {
            doctypeAtEndOfText();
        } else {
            errorHere(HtmlError::MissingQuoteBeforeDoctypeSystemIdentifier);
            current_.forceQuirks = true;
            state_ = State::BogusDoctype;
        }
        return;
    }
    case State::AfterDoctypeSystemIdentifier:
        if (isWhite(c)) {
            consume();
        } else if (c == '>') {
            endOfMarkup();
        } else if (c == kEof) {
            doctypeAtEndOfText();
        } else {
            errorHere(HtmlError::UnexpectedCharacterAfterDoctypeSystemIdentifier);
            // Unlike the other ways into BogusDoctype, this one leaves forceQuirks as it is; the
            // identifiers were already read whole.
            state_ = State::BogusDoctype;
        }
        return;
    case State::BogusDoctype:
        if (c == '>') {
            endOfMarkup();
        } else if (c == kEof) {
            // The token was started before this state was entered, so it goes out with what it
            // had, without a further error.
            emitCurrent();
            eof_ = true;
        } else {
            if (c == 0)
                errorHere(HtmlError::UnexpectedNullCharacter);
            consume();
        }
        return;
    case State::CdataSection:
        if (c == ']') {
            consume();
            state_ = State::CdataSectionBracket;
        } else if (s_[pos_] == u'\r') {
            addCharacter(u'\n', at, peekLength());
            consume();
        } else {
            size_t p = pos_ + 1;
            while (p < s_.size() && s_[p] != u']' && s_[p] != u'\r')
                ++p;
            addVerbatim(pos_, p);
            pos_ = p;
        }
        return;
    case State::CdataSectionBracket:
        if (c == ']') {
            consume();
            state_ = State::CdataSectionEnd;
        } else {
            // The bracket held back is the character just before at; it was text, and the present
            // one is read again in CdataSection.
            addVerbatim(at - 1, at);
            state_ = State::CdataSection;
        }
        return;
    case State::CdataSectionEnd:
        if (c == ']') {
            // Of three brackets in a row the oldest is text, and the last two may still close the
            // section. In "a]]]>" with "a" at 0, the third bracket is at 3, so [1, 2) is added and
            // the text is "a]".
            addVerbatim(at - 2, at - 1);
            consume();
        } else if (c == '>') {
            consume();
            state_ = State::Data;
        } else {
            // Both held brackets were text, as "]]" closes the section only with ">" right after
            // it.
            addVerbatim(at - 2, at);
            state_ = State::CdataSection;
        }
        return;
    }
}

} // namespace zntengine
