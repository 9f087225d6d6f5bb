// Dynamic help through the engine: whether it knows a word, and its short
// text for one. Both ask the configuration handle's engine; an engine that
// is not loaded, or a call that fails, knows nothing.
#pragma once

#include <string>
#include <string_view>

// Lookup 21006, 21007, 21008 or 21010: true only for a positive answer (a
// failed call answers -1).
bool engineKnowsHelpWord(int lookup, std::u16string_view word);
// Text 24008, 24009 or 24011 for a word; empty when the engine has none.
std::u16string engineHelpText(int textId, std::u16string_view word);
// The address of the word's help page for a dynamic-help kind (1 and 4 a
// CSS property, 2 an element, 5 a function): 24108, 24109 or 24111; empty
// when the engine has none.
std::u16string engineHelpPage(int kind, std::u16string_view word);
