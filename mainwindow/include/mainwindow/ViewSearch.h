// Searching and replacing in an editor view with the find and replace
// dialogs' arguments: the first match from the caret or the start of the
// scope, the next one, replacing the selected match, and replacing every
// match (asking about each when the user wants to confirm).
#pragma once

#include "editing/TextSearch.h"

#include <chrono>
#include <functional>
#include <string>

class EditView;

namespace vandrel::mainwindow {

struct SearchArguments {
    std::u16string text;
    std::u16string replacement;
    editing::SearchFlags flags;
    bool backward = false;
    bool selectedOnly = false;
    bool fromCaret = true;
    bool confirm = false;
    bool operator==(const SearchArguments &) const = default;
};

enum class ViewSearchResult { Found, NotFound, Failed };

// The answer about one match when replacing with confirmation.
enum class ConfirmAnswer { Yes, No, All, Cancel };

class ViewSearch {
public:
    // Asks about the selected match; tests install their own.
    static inline std::function<ConfirmAnswer(EditView &, const std::u16string &)> confirm;
    // The time a whole Replace All or backward search may take, and how
    // long it runs before its progress box with Cancel shows (tests
    // shorten both).
    static inline std::chrono::milliseconds operationLimit = editing::SearchBound::kDefaultLimit;
    static inline std::chrono::milliseconds progressDelay{500};

    // Failed: error says why (a bad expression with its position, the
    // limit that stopped the match or the whole search, the user's cancel);
    // the text was not changed.
    static ViewSearchResult findFirst(EditView &view, const SearchArguments &args, std::u16string &error);
    static ViewSearchResult findNext(EditView &view, const SearchArguments &args, std::u16string &error);
    // Replaces the selection when it is a match, then finds the next one.
    static ViewSearchResult replaceNext(EditView &view, const SearchArguments &args, std::u16string &error);
    // The number of replacements, -1 when it failed or was cancelled while
    // matching (nothing changed, error says why). cancelled: the user said
    // Cancel, to the progress box or to a confirmation (what was agreed to
    // before it is replaced).
    static int replaceAll(EditView &view, const SearchArguments &args, std::u16string &error, bool &cancelled);
};

} // namespace vandrel::mainwindow
