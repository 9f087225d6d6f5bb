/*
 * Steps through the doubtful words of a text, from the caret to the end of the range and then from
 * its start round to the caret. Each true from nextError sets the current word; ignoring, adding
 * or changing it moves cursor_ past it, which has to happen before the next call. Edits go into
 * text_ and take end_, origin_ and the walker along.
 */
#include "editing/SpellCheckSession.h"

#include "foundation/StrStoreW.h"
#include "foundation/TextOperations.h"

#include <algorithm>
#include <charconv>

namespace vandrel::editing {

SpellCheckSession::SpellCheckSession(SpellChecker &checker, std::u16string text, WalkMode mode, int start, int end,
                                     int origin)
    : checker_(checker), text_(std::move(text)), mode_(mode), walker_(text_, mode)
{
    const int size = static_cast<int>(text_.size());
    start_ = std::clamp(start, 0, size);
    // A negative end stands for the end of the text.
    end_ = std::clamp(end < 0 ? size : end, start_, size);
    origin_ = std::clamp(origin, start_, end_);
    // On to the first word at the caret; a caret inside a word (or just
    // after it) starts the check at that word.
    for (WordSpan w; walker_.next(w);) {
        if (w.start < origin_ && w.end() >= origin_ && w.start >= start_)
            origin_ = w.start;
        if (w.start >= origin_) {
            // The walker is already past this word, so it is kept for nextWord to hand out first.
            // With the caret at 7, a word from 3 to 7 makes origin_ 3.
            held_ = w;
            heldBack_ = true;
            break;
        }
    }
    cursor_ = origin_;
    wrapped_ = false;
}

std::u16string SpellCheckSession::currentWord() const
{
    return text_.substr(static_cast<size_t>(current_.start), static_cast<size_t>(current_.length));
}

bool SpellCheckSession::nextWord(WordSpan &word)
{
    if (heldBack_) {
        heldBack_ = false;
        word = held_;
        return true;
    }
    return walker_.next(word);
}

void SpellCheckSession::restartWalk()
{
    heldBack_ = false;
    // From 0, not start_, so that markup opened before the range is still recognised; nextError
    // skips the words before cursor_.
    walker_.resume(text_, 0);
}

bool SpellCheckSession::nextError()
{
    while (!cancelled_) {
        // The first leg runs to end_, the second, after wrapping, to origin_.
        const int limit = wrapped_ ? origin_ : end_;
        bool found = false;
        WordSpan word;
        while (nextWord(word)) {
            if (word.start >= limit)
                break;
            if (word.start >= cursor_ && word.end() <= limit) {
                found = true;
                break;
            }
        }
        if (!found) {
            if (wrapped_ || origin_ == start_)
                return false;
            wrapped_ = true;
            cursor_ = start_;
            restartWalk();
            continue;
        }
        ++checked_;
        const std::u16string text = text_.substr(static_cast<size_t>(word.start), static_cast<size_t>(word.length));
        // Matched by exact spelling, case included, before the checker is asked.
        if (auto it = changeAll_.find(text); it != changeAll_.end()) {
            const std::u16string replacement = it->second;
            edit(word, replacement);
            continue;
        }
        if (checker_.isAcceptable(text)) {
            cursor_ = word.end();
            continue;
        }
        current_ = word;
        return true;
    }
    return false;
}

void SpellCheckSession::ignore() { cursor_ = current_.end(); }

void SpellCheckSession::ignoreAll()
{
    checker_.ignoreAll(currentWord());
    cursor_ = current_.end();
}

bool SpellCheckSession::add()
{
    const bool ok = checker_.addToPersonal(currentWord());
    cursor_ = current_.end();
    return ok;
}

void SpellCheckSession::edit(const WordSpan &at, const std::u16string &replacement)
{
    const int delta = static_cast<int>(replacement.size()) - at.length;
    text_.replace(static_cast<size_t>(at.start), static_cast<size_t>(at.length), replacement);
    if (onEdit)
        onEdit(at.start, at.length, replacement);
    // Positions behind the edit move with it: a word of 3 units replaced by 5 gives delta 2.
    // origin_ moves only on the second leg, when the edit lies before it.
    end_ += delta;
    if (origin_ > at.start)
        origin_ += delta;
    cursor_ = at.start + static_cast<int>(replacement.size());
    // The walk goes on after the new text, which is page text as the word was.
    heldBack_ = false;
    // The walker's view must be renewed, since replace may have moved the characters of text_.
    walker_.resume(text_, cursor_);
}

void SpellCheckSession::change(const std::u16string &replacement) { edit(current_, replacement); }

void SpellCheckSession::changeAll(const std::u16string &replacement)
{
    // Must come before edit, after which current_ may no longer fit text_.
    changeAll_[currentWord()] = replacement;
    edit(current_, replacement);
}

std::u16string SpellCheckSession::endMessage() const
{
    std::u16string out = cancelled_ ? u"The spell check was cancelled." : u"The spell check is complete.";
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, checked_);
    out += u"\n\n";
    out += std::u16string(buf, r.ptr);
    out += pluralize(u" word", checked_).view();
    out += u" checked.";
    return out;
}

} // namespace vandrel::editing
