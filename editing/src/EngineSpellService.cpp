/*
 * Serves spelling requests through one numbered call: walking a text word by word, checking words
 * and editing the list of main dictionaries. Op 8 or 72 starts a walk, each op 32 yields a word,
 * ops 128 and 256 read the counts around it, and op 16 ends the walk. The walker views text_, so
 * that member must stay unchanged while a walk runs.
 */
#include "editing/EngineSpellService.h"

#include <algorithm>

namespace vandrel::editing {

EngineSpellService &EngineSpellService::instance()
{
    static EngineSpellService service;
    return service;
}

void EngineSpellService::setChecker(SpellChecker *checker)
{
    checker_ = checker;
    walker_.reset();
    word_.clear();
}

void EngineSpellService::scanned(char16_t c)
{
    if (!inlineHandler_)
        return;
    // White space ends a run, so hyphens_ covers only the current one; nonLetters_ runs on until
    // the next op 32.
    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r') {
        hyphens_ = 0;
        return;
    }
    if (isWordLetter(c))
        return;
    ++nonLetters_;
    if (c == u'-' || c == u'_')
        ++hyphens_;
}

void EngineSpellService::reloadWhenChanged()
{
    if (dictionariesChanged_ && checker_) {
        // List edits only set the flag, so several of them cost one load at the next check or
        // walk.
        dictionariesChanged_ = false;
        checker_->loadDictionaries();
    }
}

intptr_t EngineSpellService::call(const char16_t *text, int32_t op)
{
    const std::u16string_view given = text ? std::u16string_view(text) : std::u16string_view();
    if (op == 32) {
        // The next word of the text being walked; none before a start.
        nonLetters_ = 0;
        // Op 256 thus reports the count left by the previous op 32, not by this one.
        previousHyphens_ = hyphens_;
        hyphens_ = 0;
        word_.clear();
        WordSpan word;
        if (walker_ && walker_->next(word))
            word_.assign(text_, static_cast<size_t>(word.start), static_cast<size_t>(word.length));
        // An empty string, not null, marks the end. The pointer holds until word_ changes again.
        return reinterpret_cast<intptr_t>(word_.c_str());
    }
    if (op == 128)
        return nonLetters_;
    if (op == 256)
        return previousHyphens_;
    if (op == 16) {
        walker_.reset();
        return 0;
    }
    // The walking ops above work without a checker. Op 4096 fails with -1 because 0 is a valid
    // index.
    if (!checker_)
        return op == 4096 ? -1 : 0;
    std::vector<std::u16string> &list = checker_->mainDictionaries;
    const auto found = std::find(list.begin(), list.end(), std::u16string(given));
    switch (op) {
    case 1:
        reloadWhenChanged();
        return checker_->isAcceptable(given) ? 1 : 0;
    case 2:
        if (showOptions)
            showOptions();
        if (configurationChanged)
            configurationChanged();
        return 0;
    case 4:
        return checker_->isIgnored(given) ? 1 : 0;
    case 8:
    case 72:
        reloadWhenChanged();
        text_.assign(given);
        hyphens_ = previousHyphens_ = nonLetters_ = 0;
        // Only op 72 turns counting on; after op 8 both counts stay 0.
        inlineHandler_ = op == 72;
        walker_ = std::make_unique<SpellWordWalker>(text_, WalkMode::PlainText);
        walker_->onScan = [this](char16_t c) { scanned(c); };
        return 1;
    case 512:
        list.clear();
        dictionariesChanged_ = true;
        return 0;
    case 1024:
        return static_cast<intptr_t>(list.size());
    case 2048:
        // A name already listed is not added twice; its present index is returned.
        if (found != list.end())
            return found - list.begin();
        list.emplace_back(given);
        dictionariesChanged_ = true;
        return static_cast<intptr_t>(list.size() - 1);
    case 4096: {
        if (found == list.end())
            return -1;
        // Taken before erase, which invalidates found. Later entries move down: removing the
        // second of three returns 1 and the third becomes index 1.
        const intptr_t index = found - list.begin();
        list.erase(found);
        dictionariesChanged_ = true;
        return index;
    }
    case 8192:
        return found != list.end() ? 1 : 0;
    default:
        return 0;
    }
}

const char16_t *EngineSpellService::dictionaryName(int32_t kind, int32_t index)
{
    if (kind != 1 || !checker_ || index < 0 || static_cast<size_t>(index) >= checker_->mainDictionaries.size())
        return nullptr;
    // The copy keeps the returned pointer valid when the list changes, until the next successful
    // call.
    name_ = checker_->mainDictionaries[static_cast<size_t>(index)];
    return name_.c_str();
}

} // namespace vandrel::editing
