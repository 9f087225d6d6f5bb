#include "engine/SpellCallbacks.h"

namespace {
constexpr ZNTChar kNoWord[] = u"";
}

extern "C" intptr_t SpellCheckCallback(const ZNTChar *text, int32_t op)
{
    if (SpellService::checkHandler)
        return SpellService::checkHandler(text, op);
    // No speller: what needs one answers 0, starting a check fails (-1), the
    // word walk is already at its end, a dictionary to remove is absent.
    switch (op) {
    case 8:
    case 72:
    case 4096:
        return -1;
    case 32:
        return reinterpret_cast<intptr_t>(kNoWord);
    default:
        return 0;
    }
}

extern "C" const ZNTChar *SpellDictionaryNameCallback(int32_t kind, int32_t index)
{
    if (SpellService::dictionaryNameHandler)
        return SpellService::dictionaryNameHandler(kind, index);
    return nullptr;
}
