/*
 * Looks up help words and help texts in the engine, answering false or an empty string when the
 * binding, word or entry is missing.
 */
#include "engine/EngineHelp.h"

#include "engine/EngineBinding.h"

bool engineKnowsHelpWord(int lookup, std::u16string_view word)
{
    if (word.empty() || !pfnZNTGetInteger4EZW)
        return false;
    const int handle = engineConfigHandle();
    if (handle < 0)
        return false;
    // A string_view need not end in a zero, so the word is copied for c_str().
    const std::u16string name(word);
    return pfnZNTGetInteger4EZW(handle, lookup, name.c_str()) > 0;
}

std::u16string engineHelpText(int textId, std::u16string_view word)
{
    if (word.empty() || !pfnZNTGetString5W)
        return {};
    const std::u16string key(word);
    const char16_t *text = pfnZNTGetString5W(textId, key.c_str());
    return text ? std::u16string(text) : std::u16string();
}

std::u16string engineHelpPage(int kind, std::u16string_view word)
{
    // Kinds 1 and 4 share one text.
    switch (kind) {
    case 1:
    case 4: return engineHelpText(24108, word);
    case 2: return engineHelpText(24109, word);
    case 5: return engineHelpText(24111, word);
    default: return {};
    }
}
