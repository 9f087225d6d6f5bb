// Finding and replacing in a UTF-16 text: plain text or a regular
// expression, whole words, case, and substitution of captured groups.
//
// Every search runs through PCRE2 (16-bit, JIT where it can) with a match
// limit, a depth limit and a heap limit, so a user's expression that
// back-tracks without end is stopped and reported instead of hanging the
// editor. A bad expression gives its error text and its position. The
// operations that match many times over a text (Replace All, a backward
// search) take a SearchBound for the whole of their work.
//
// Lines end at CR, LF or CR LF: "^" and "$" match at every line's start and
// end, "." never takes a line break.
#pragma once

#include "editing/SearchBound.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vandrel::editing {

struct SearchFlags {
    bool caseSensitive = false;
    bool wholeWords = false; // no word character right before or after a match
    bool regexp = false;
    // The replacement text of a regular expression takes \0..\9 (captured
    // groups), \n, \r, \t and \\; without it the replacement is literal.
    bool substitute = false;
    bool operator==(const SearchFlags &) const = default;
};

enum class SearchStatus {
    Found,
    NotFound,
    BadExpression, // the expression did not compile (see error())
    TooComplex,    // a limit stopped the match; nothing was changed
    Stopped,       // the whole operation reached its bound's time limit; nothing was changed
    Cancelled,     // the bound's caller said stop; nothing was changed
};

struct SearchMatch {
    int start = -1;
    int length = 0;
    // Start and length of each captured group (0 is the whole match); -1
    // start for a group that took no part.
    std::vector<std::pair<int, int>> groups;
    int end() const { return start + length; }
};

class TextSearch {
public:
    // Per-call match limit: far more than any sensible search over a large
    // page needs, and reached in a fraction of a second by one that
    // back-tracks catastrophically.
    static constexpr unsigned kMatchLimit = 10'000'000;
    static constexpr unsigned kDepthLimit = 10'000;
    static constexpr unsigned kHeapLimitKiB = 64 * 1024;

    TextSearch();
    ~TextSearch();
    TextSearch(const TextSearch &) = delete;
    TextSearch &operator=(const TextSearch &) = delete;

    // False with error() set when the pattern is empty or does not compile.
    bool compile(std::u16string_view pattern, const SearchFlags &flags);
    bool compiled() const;
    const SearchFlags &flags() const { return flags_; }

    // The reason of the last failure: the expression's error with its
    // 1-based position, or what stopped the match.
    const std::u16string &error() const { return error_; }
    // 0-based offset in the pattern of a compile error, else -1.
    int errorOffset() const { return errorOffset_; }

    // The first match starting at or after from.
    SearchStatus findForward(std::u16string_view text, int from, SearchMatch &match);
    // The last match starting before `before` (and ending at or before it).
    // It is found by matching forward from the text's start, within the bound.
    SearchStatus findBackward(std::u16string_view text, int before, SearchMatch &match,
                              SearchBound *bound = nullptr);

    // The text that replaces a match: the replacement as given, or with its
    // group references filled in when substitution is on.
    std::u16string replacementFor(std::u16string_view text, const SearchMatch &match,
                                  std::u16string_view replacement) const;

    struct Edit {
        int start;  // in the old text
        int length;
        std::u16string replacement;
    };
    struct ReplaceAllResult {
        SearchStatus status = SearchStatus::NotFound; // Found when any was replaced
        int count = 0;
        std::u16string text; // the new text; the old one when nothing changed
        std::vector<Edit> edits; // each replacement, first to last
    };
    // Replaces every match that lies inside [start, end) (end -1: the text's
    // end). An empty match is replaced once and the search steps on past the
    // next character. The bound is asked before each match; when it stops
    // the work the result is Stopped or Cancelled, with no edits and the old
    // text: a replace of everything is made whole or not at all.
    ReplaceAllResult replaceAll(std::u16string_view text, std::u16string_view replacement, int start = 0,
                                int end = -1, SearchBound *bound = nullptr);

    // Counts the matches of [start, end) (no replacement).
    SearchStatus countAll(std::u16string_view text, int start, int end, int &count, SearchBound *bound = nullptr);

private:
    struct Impl;
    SearchStatus matchAt(std::u16string_view text, int from, unsigned options, SearchMatch &match);
    // Asks the bound before a match; Found to go on, else why it stops
    // (with error() set; what names the work: "replace", "search").
    SearchStatus askBound(SearchBound *bound, int position, int from, int to, std::u16string_view what);
    std::unique_ptr<Impl> impl_;
    SearchFlags flags_;
    std::u16string error_;
    int errorOffset_ = -1;
};

// The expression that matches the search text as given: every character
// that means something to the engine is escaped.
std::u16string escapeForExpression(std::u16string_view text);

} // namespace vandrel::editing
