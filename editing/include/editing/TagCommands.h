// Find Matching Tag, Insert Auto End Tag and the end tag typed after ">",
// worked out on a document's lines. The window shows the status text and
// moves the caret or inserts the text.
#pragma once

#include "editing/QVFindTagClass.h"

#include <functional>
#include <string>

namespace vandrel::editing {

// Status-line flags of the outcomes.
inline constexpr int kTagStatusFailure = 0x12; // error, beep
inline constexpr int kTagStatusFound = 0x4;    // success

struct MatchingTagResult {
    bool found = false;
    std::u16string status;
    int statusFlags = kTagStatusFailure;
    int line = 0;   // the matching tag's name, when found
    int column = 0;
};

// The tag at (line, column) and the tag that matches it.
MatchingTagResult findMatchingTag(const TagLineSource &document, int line, int column);

struct AutoEndTagResult {
    bool insert = false;       // insert text, else show status
    std::u16string text;       // the end tag (without "</" when already typed)
    std::u16string status;
    int statusFlags = kTagStatusFailure;
};

// Does the element take an end tag? (The engine's lookup; a failed lookup
// answers false.)
using TakesEndTag = std::function<bool(std::u16string_view name)>;

// The end tag of the nearest open element before the caret at (line,
// column). flags 0x1: "</" is already typed before the caret.
AutoEndTagResult autoEndTag(const TagLineSource &document, int line, int column, int flags,
                            const TakesEndTag &takesEndTag);

// The line's text before a ">" just typed: the name of the start tag it
// closes when an end tag should follow it, else empty. isListed tells
// whether the name is in the automatic end-tag list.
std::u16string endTagAfterGreaterThan(std::u16string_view beforeGreaterThan,
                                      const std::function<bool(std::u16string_view)> &isListed);

} // namespace vandrel::editing
