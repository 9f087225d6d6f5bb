// The two callbacks the engine checks spelling through (registered right
// after loading). Until the spelling service is installed there is no
// speller: no word is walked, no dictionary is named.
#pragma once

#include "validator/ZntValidatorApi.h"

#include <cstdint>

extern "C" intptr_t SpellCheckCallback(const ZNTChar *text, int32_t op);
extern "C" const ZNTChar *SpellDictionaryNameCallback(int32_t kind, int32_t index);

namespace SpellService {
// The spelling service answers through these when installed; each gets the
// callback's arguments unchanged.
inline intptr_t (*checkHandler)(const ZNTChar *text, int32_t op) = nullptr;
inline const ZNTChar *(*dictionaryNameHandler)(int32_t kind, int32_t index) = nullptr;
} // namespace SpellService
