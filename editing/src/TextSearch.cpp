/*
 * Compiles a search text into a PCRE2 pattern and uses it to find, count and replace. compile()
 * has to succeed first; after that the searches go through matchAt(), which turns PCRE2 results
 * into a SearchStatus and fills the groups. The loops over a whole text share one scheme for
 * moving past empty matches and ask an optional SearchBound before each attempt. The pattern, the
 * match data and the last error are state of the object, so one object cannot serve two searches
 * at the same time. Positions are counted in UTF-16 units.
 */
#include "editing/TextSearch.h"

// pcre2.h requires this definition before it is included; 16 corresponds to char16_t.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <charconv>

namespace vandrel::editing {

// Owns the PCRE2 objects. code and data belong to one pattern and are replaced by each compile;
// context and stack last as long as the search object.
struct TextSearch::Impl {
    pcre2_code_16 *code = nullptr;
    pcre2_match_data_16 *data = nullptr;
    pcre2_match_context_16 *context = nullptr;
    pcre2_jit_stack_16 *stack = nullptr;

    Impl()
    {
        context = pcre2_match_context_create_16(nullptr);
        // These limits make an expression with runaway backtracking end in an error code.
        // SearchBound cannot do that, as it is asked only between match attempts.
        pcre2_set_match_limit_16(context, kMatchLimit);
        pcre2_set_depth_limit_16(context, kDepthLimit);
        pcre2_set_heap_limit_16(context, kHeapLimitKiB);
        // The stack for JIT-compiled matching starts at 32 KiB and can grow to 1 MiB. With a null
        // callback, PCRE2 takes the last argument of the assignment as the stack itself.
        stack = pcre2_jit_stack_create_16(32 * 1024, 1024 * 1024, nullptr);
        pcre2_jit_stack_assign_16(context, nullptr, stack);
    }
    ~Impl()
    {
        release();
        pcre2_jit_stack_free_16(stack);
        pcre2_match_context_free_16(context);
    }
    void release()
    {
        // The PCRE2 free functions accept null, so this also works before the first compile.
        // Resetting both pointers prevents a second free and makes compiled() false.
        pcre2_match_data_free_16(data);
        pcre2_code_free_16(code);
        data = nullptr;
        code = nullptr;
    }
};

namespace {

// Everything from 0x80 up counts as a word character, symbols included. This decides both what is
// left unescaped and where plain text gets a whole-word guard.
bool isWordish(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' ||
           c >= 0x80;
}

std::u16string number(long value)
{
    // A 64-bit value needs at most 20 characters with its sign.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::u16string(buf, r.ptr);
}

std::u16string pcreMessage(int code)
{
    PCRE2_UCHAR16 buf[256];
    int n = pcre2_get_error_message_16(code, buf, sizeof buf / sizeof buf[0]);
    if (n < 0)
        return u"unknown error " + number(code);
    return std::u16string(reinterpret_cast<const char16_t *>(buf), static_cast<size_t>(n));
}

// These codes mean that a resource ran out; they change the message, not the status, which is
// TooComplex for other match errors as well.
bool isLimitError(int rc)
{
    return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
           rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_NOMEMORY;
}

// Units to step over at pos so that a CR LF pair or a surrogate pair is never split.
int stepAt(std::u16string_view text, int pos)
{
    // At the last unit or beyond it the step is still 1, which carries the position past the end
    // and lets the calling loops finish.
    if (pos + 1 >= static_cast<int>(text.size()))
        return 1;
    const char16_t c = text[pos];
    const char16_t next = text[pos + 1];
    if (c == u'\r' && next == u'\n')
        return 2;
    if (c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF)
        return 2;
    return 1;
}

} // namespace

// Puts a backslash before ASCII punctuation and control characters, which PCRE2 then takes
// literally: "a.b" becomes "a\.b". Letters and digits must stay bare, because a backslash would
// give them a meaning, as in \d.
std::u16string escapeForExpression(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
        if (c < 0x80 && !isWordish(c) && c != u' ')
            out += u'\\';
        out += c;
    }
    return out;
}

TextSearch::TextSearch() : impl_(std::make_unique<Impl>()) {}
TextSearch::~TextSearch() = default;

bool TextSearch::compiled() const { return impl_->code != nullptr; }

// The old pattern is released first, so after a failure nothing is compiled and matchAt() answers
// BadExpression. On failure error_ holds the message; errorOffset_ stays -1 if the search text was
// empty.
bool TextSearch::compile(std::u16string_view pattern, const SearchFlags &flags)
{
    impl_->release();
    flags_ = flags;
    error_.clear();
    errorOffset_ = -1;
    if (pattern.empty()) {
        error_ = u"The search text is empty.";
        return false;
    }
    std::u16string body = flags.regexp ? std::u16string(pattern) : escapeForExpression(pattern);
    std::u16string expression;
    if (flags.wholeWords) {
        // Plain text needs the guard only on a side that is a word character
        // ("-x" still finds "a-x"); an expression gets it on both sides.
        const bool guardStart = flags.regexp || isWordish(pattern.front());
        const bool guardEnd = flags.regexp || isWordish(pattern.back());
        if (guardStart)
            expression += u"(?<!\\w)";
        // The group makes the guards apply to every alternative of an expression such as "a|b". It
        // does not capture, so the user's group numbers stay as written.
        expression += u"(?:" + body + u")";
        if (guardEnd)
            expression += u"(?!\\w)";
    } else {
        expression = body;
    }
    // UTF and UCP match whole code points and give \w its Unicode meaning. MATCH_INVALID_UTF lets
    // a text with lone surrogates be searched instead of failing, and MULTILINE lets ^ and $ match
    // at every line.
    uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_MULTILINE;
    if (!flags.caseSensitive)
        options |= PCRE2_CASELESS;
    pcre2_compile_context_16 *cc = pcre2_compile_context_create_16(nullptr);
    // CR, LF and CR LF each count as a line end, for ^ and $ as well as for \R.
    pcre2_set_newline_16(cc, PCRE2_NEWLINE_ANYCRLF);
    pcre2_set_bsr_16(cc, PCRE2_BSR_ANYCRLF);
    int code = 0;
    PCRE2_SIZE offset = 0;
    impl_->code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(expression.data()), expression.size(), options,
                                   &code, &offset, cc);
    pcre2_compile_context_free_16(cc);
    if (!impl_->code) {
        // Positions in the user's own pattern: the wrapper came first.
        const size_t before = expression.find(body);
        // For the whole-word expression "a(" the body begins at 10. An error at offset 19, the end
        // of the wrapped expression, becomes 9 and is limited to the body's length of 2; the
        // message counts from 1 and says position 3.
        long where = static_cast<long>(offset) - static_cast<long>(before == std::u16string::npos ? 0 : before);
        if (where < 0)
            where = 0;
        if (where > static_cast<long>(body.size()))
            where = static_cast<long>(body.size());
        errorOffset_ = static_cast<int>(where);
        std::u16string message = pcreMessage(code);
        if (!message.empty())
            message[0] = static_cast<char16_t>(message[0] >= u'a' && message[0] <= u'z' ? message[0] - 32 : message[0]);
        error_ = message + u" (at position " + number(where + 1) + u").";
        return false;
    }
    // The result is not needed: if no JIT code could be made, pcre2_match falls back to its
    // interpreter.
    pcre2_jit_compile_16(impl_->code, PCRE2_JIT_COMPLETE);
    // Sized from the pattern, so there is room for each of its groups.
    impl_->data = pcre2_match_data_create_from_pattern_16(impl_->code, nullptr);
    return true;
}

// match is written only when the result is Found. A negative start is raised to 0; a start equal
// to the text's length is allowed, since an empty match can lie there.
SearchStatus TextSearch::matchAt(std::u16string_view text, int from, unsigned options, SearchMatch &match)
{
    if (!impl_->code)
        return SearchStatus::BadExpression;
    if (from < 0)
        from = 0;
    if (from > static_cast<int>(text.size()))
        return SearchStatus::NotFound;
    // The whole text is passed along with an offset, not a shortened view, so that lookbehind and
    // ^ can see what precedes the start.
    const int rc = pcre2_match_16(impl_->code, reinterpret_cast<PCRE2_SPTR16>(text.data()), text.size(),
                                  static_cast<PCRE2_SIZE>(from), options, impl_->data, impl_->context);
    if (rc == PCRE2_ERROR_NOMATCH)
        return SearchStatus::NotFound;
    if (rc < 0) {
        if (isLimitError(rc))
            error_ = u"The search was stopped: the expression needs too many steps on this text (" + pcreMessage(rc) +
                     u"). Nothing was changed.";
        else
            error_ = u"The search failed: " + pcreMessage(rc) + u".";
        return SearchStatus::TooComplex;
    }
    const PCRE2_SIZE *ov = pcre2_get_ovector_pointer_16(impl_->data);
    const uint32_t pairs = pcre2_get_ovector_count_16(impl_->data);
    match.groups.clear();
    for (uint32_t i = 0; i < pairs; ++i) {
        // A group that took no part in the match is stored as -1 with length 0, which keeps the
        // indexes equal to the group numbers. Group 0 is the whole match.
        if (ov[2 * i] == PCRE2_UNSET)
            match.groups.emplace_back(-1, 0);
        else
            match.groups.emplace_back(static_cast<int>(ov[2 * i]), static_cast<int>(ov[2 * i + 1] - ov[2 * i]));
    }
    match.start = match.groups[0].first;
    match.length = match.groups[0].second;
    return SearchStatus::Found;
}

SearchStatus TextSearch::findForward(std::u16string_view text, int from, SearchMatch &match)
{
    return matchAt(text, from, 0, match);
}

// Found means "carry on" here, not that something matched. Without a bound the search is not
// interrupted; otherwise error_ explains the stop.
SearchStatus TextSearch::askBound(SearchBound *bound, int position, int from, int to, std::u16string_view what)
{
    if (!bound)
        return SearchStatus::Found;
    const SearchBound::Verdict verdict = bound->check(position, from, to);
    if (verdict == SearchBound::Verdict::GoOn)
        return SearchStatus::Found;
    const bool replacing = what == u"replace";
    const std::u16string share = number(static_cast<long>(bound->doneWhenStopped() * 100)) +
                                 u"% of the way through the text";
    if (verdict == SearchBound::Verdict::Cancelled) {
        error_ = u"The " + std::u16string(what) + u" was cancelled " + share + u".";
        if (replacing)
            error_ += u" Nothing was changed.";
        return SearchStatus::Cancelled;
    }
    error_ = u"The " + std::u16string(what) + u" was stopped after " + bound->limitText() + u", " + share +
             u": the expression takes too long on this text.";
    if (replacing)
        error_ += u" Nothing was changed.";
    return SearchStatus::Stopped;
}

// PCRE2 searches only forward, so this runs through the matches from the start of the text and
// keeps the last one that ends at or before the limit. The work thus grows with the distance from
// the start. For "aa" in "aaaa" with before at 3, the match at 0 is kept and the next, from 2 to
// 4, ends the loop; the overlapping one at 1 is not considered.
SearchStatus TextSearch::findBackward(std::u16string_view text, int before, SearchMatch &match, SearchBound *bound)
{
    SearchMatch found;
    SearchMatch m;
    int pos = 0;
    unsigned options = 0;
    while (pos <= before) {
        if (const SearchStatus stop = askBound(bound, pos, 0, before, u"search"); stop != SearchStatus::Found)
            return stop;
        const SearchStatus s = matchAt(text, pos, options, m);
        if (s == SearchStatus::TooComplex || s == SearchStatus::BadExpression)
            return s;
        if (s == SearchStatus::NotFound) {
            // With options set, only a non-empty match at this very position was ruled out, so the
            // search moves one step on and continues normally. Without them, the rest of the text
            // has no match.
            if (!options)
                break;
            pos += stepAt(text, pos);
            options = 0;
            continue;
        }
        if (m.start >= before || m.end() > before)
            break;
        found = m;
        if (m.length == 0) {
            pos = m.end();
            options = PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED;
        } else {
            pos = m.end();
            options = 0;
        }
    }
    // Relies on a new SearchMatch having a negative start; match is left untouched when nothing
    // was kept.
    if (found.start < 0)
        return SearchStatus::NotFound;
    match = found;
    return SearchStatus::Found;
}

// text must be the one the match was found in, because groups are copied from it by position. A
// reference is a single digit: \12 inserts group 1 followed by "2". Missing or unset groups insert
// nothing, unknown escapes keep their backslash, and so does a backslash at the very end.
std::u16string TextSearch::replacementFor(std::u16string_view text, const SearchMatch &match,
                                          std::u16string_view replacement) const
{
    if (!flags_.regexp || !flags_.substitute)
        return std::u16string(replacement);
    std::u16string out;
    for (size_t i = 0; i < replacement.size(); ++i) {
        const char16_t c = replacement[i];
        if (c != u'\\' || i + 1 == replacement.size()) {
            out += c;
            continue;
        }
        const char16_t d = replacement[++i];
        if (d >= u'0' && d <= u'9') {
            const size_t g = static_cast<size_t>(d - u'0');
            if (g < match.groups.size() && match.groups[g].first >= 0)
                out.append(text.substr(static_cast<size_t>(match.groups[g].first),
                                       static_cast<size_t>(match.groups[g].second)));
        } else if (d == u'n') {
            out += u'\n';
        } else if (d == u'r') {
            out += u'\r';
        } else if (d == u't') {
            out += u'\t';
        } else if (d == u'\\') {
            out += u'\\';
        } else {
            out += c;
            out += d;
        }
    }
    return out;
}

// Builds the new text and a list of edits whose positions refer to the old text. Replacing \d+ by
// "#" in "a1b22" gives "a#b#" with edits at 1 (length 1) and 3 (length 2). start and end limit the
// matches, while the text outside them is copied unchanged; a negative end means the whole text.
TextSearch::ReplaceAllResult TextSearch::replaceAll(std::u16string_view text, std::u16string_view replacement,
                                                    int start, int end, SearchBound *bound)
{
    ReplaceAllResult result;
    const int size = static_cast<int>(text.size());
    if (end < 0 || end > size)
        end = size;
    if (start < 0)
        start = 0;
    std::u16string out;
    // End of the last match in the old text; what lies between it and the next match is copied as
    // it is.
    int copied = 0;
    int pos = start;
    unsigned options = 0;
    SearchMatch m;
    while (pos <= end) {
        SearchStatus s = askBound(bound, pos, start, end, u"replace");
        if (s == SearchStatus::Found)
            s = matchAt(text, pos, options, m);
        if (s == SearchStatus::TooComplex || s == SearchStatus::BadExpression || s == SearchStatus::Stopped ||
            s == SearchStatus::Cancelled) {
            // An interrupted run gives back the old text with no edits, so a partial replacement
            // does not reach the caller.
            result.status = s;
            result.count = 0;
            result.edits.clear();
            result.text.assign(text);
            return result;
        }
        if (s == SearchStatus::NotFound) {
            if (!options)
                break;
            pos += stepAt(text, pos);
            options = 0;
            continue;
        }
        // A match that crosses the end of the range is left alone and finishes the loop.
        if (m.end() > end)
            break;
        out.append(text.substr(static_cast<size_t>(copied), static_cast<size_t>(m.start - copied)));
        std::u16string with = replacementFor(text, m, replacement);
        out += with;
        result.edits.push_back({m.start, m.length, std::move(with)});
        copied = m.end();
        ++result.count;
        pos = m.end();
        // After an empty match the same position is tried again for a non-empty one, otherwise the
        // loop would not advance. Replacing x* by "-" in "axb" finds the empty match at 0, x at 1
        // and empty matches at 2 and 3, which gives "-a--b-".
        options = m.length == 0 ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    }
    if (result.count == 0) {
        result.text.assign(text);
        return result;
    }
    out.append(text.substr(static_cast<size_t>(copied)));
    result.status = SearchStatus::Found;
    result.text = std::move(out);
    return result;
}

// Counts by running replaceAll() and dropping its text, so the number agrees with what a
// replacement over the same range would change. After an interrupted run count is 0 and the status
// tells why.
SearchStatus TextSearch::countAll(std::u16string_view text, int start, int end, int &count, SearchBound *bound)
{
    ReplaceAllResult r = replaceAll(text, u"", start, end, bound);
    count = r.count;
    if (r.status == SearchStatus::Found || r.status == SearchStatus::NotFound)
        return count ? SearchStatus::Found : SearchStatus::NotFound;
    return r.status;
}

} // namespace vandrel::editing
