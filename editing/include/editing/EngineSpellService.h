// The program's answers to the validator engine's two spelling callbacks:
// the engine asks whether a word is acceptable, walks the words of a text,
// reads and edits the list of main dictionaries and opens the spelling
// options, all on the same checker the editor's own spelling commands use.
//
// The window installs call() and dictionaryName() as the engine's callback
// handlers and sets the checker once it exists; without a checker every
// operation that needs one answers 0 (removing a dictionary: -1).
#pragma once

#include "editing/SpellChecker.h"
#include "editing/SpellWordWalker.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vandrel::editing {

class EngineSpellService {
public:
    // The one service of the run.
    static EngineSpellService &instance();

    void setChecker(SpellChecker *checker);
    SpellChecker *checker() const { return checker_; }
    // Operation 2: shows the spelling options; then the configuration is
    // saved and its change announced.
    std::function<void()> showOptions;
    std::function<void()> configurationChanged;

    intptr_t call(const char16_t *text, int32_t op);
    const char16_t *dictionaryName(int32_t kind, int32_t index);

    // The C entry points for the engine binding.
    static intptr_t callback(const char16_t *text, int32_t op) { return instance().call(text, op); }
    static const char16_t *nameCallback(int32_t kind, int32_t index)
    {
        return instance().dictionaryName(kind, index);
    }

private:
    void scanned(char16_t c);
    void reloadWhenChanged();

    SpellChecker *checker_ = nullptr;
    std::u16string text_;
    std::u16string word_;    // the last word given out
    std::u16string name_;    // the last dictionary name given out
    std::unique_ptr<SpellWordWalker> walker_;
    bool inlineHandler_ = false;
    bool dictionariesChanged_ = false;
    int nonLetters_ = 0;
    int previousHyphens_ = 0;
    int hyphens_ = 0;
};

} // namespace vandrel::editing
