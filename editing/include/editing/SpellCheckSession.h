// One spelling check over a text: the words the checker does not accept,
// one after the other, with what the user does about each (Ignore, Ignore
// All, Add, Change, Change All, Cancel).
//
// A check of a selection covers [start, end); a smart check starts at the
// word under the caret, runs to the end and wraps round to the start. Every
// change is made to the session's own copy of the text and handed to
// onEdit, so the caller makes the same change in its document.
//
// The text is walked once, word after word, from where the check starts
// (and once more from the start after the wrap); a change goes on from the
// end of the new text.
#pragma once

#include "editing/SpellChecker.h"
#include "editing/SpellWordWalker.h"

#include <functional>
#include <map>
#include <string>

namespace vandrel::editing {

class SpellCheckSession {
public:
    SpellCheckSession(SpellChecker &checker, std::u16string text, WalkMode mode, int start, int end, int origin);
    SpellCheckSession(const SpellCheckSession &) = delete;
    SpellCheckSession &operator=(const SpellCheckSession &) = delete;

    // Called with each change: units [start, start + length) of the text
    // before the change become replacement.
    std::function<void(int start, int length, const std::u16string &replacement)> onEdit;

    // The next word not accepted (after making any Change All changes on
    // the way); false when the check is done or cancelled.
    bool nextError();
    const WordSpan &current() const { return current_; }
    std::u16string currentWord() const;
    const std::u16string &text() const { return text_; }
    SpellChecker &checker() const { return checker_; }

    void ignore();
    void ignoreAll();
    // False (and the checker's error) when the personal dictionary could not be written.
    bool add();
    void change(const std::u16string &replacement);
    void changeAll(const std::u16string &replacement);
    void cancel() { cancelled_ = true; }

    bool cancelled() const { return cancelled_; }
    int wordsChecked() const { return checked_; }
    // "The spell check is complete." or "... was cancelled.", and the count.
    std::u16string endMessage() const;

private:
    void edit(const WordSpan &at, const std::u16string &replacement);
    // The next word of the walk: the one put back first, if any.
    bool nextWord(WordSpan &word);
    // Starts the walk again at the text's start.
    void restartWalk();

    SpellChecker &checker_;
    std::u16string text_;
    WalkMode mode_;
    int start_;
    int end_;
    int origin_;
    int cursor_;
    bool wrapped_;
    bool cancelled_ = false;
    int checked_ = 0;
    WordSpan current_;
    SpellWordWalker walker_;
    bool heldBack_ = false; // held_ is the walk's next word
    WordSpan held_;
    std::map<std::u16string, std::u16string> changeAll_;
};

} // namespace vandrel::editing
