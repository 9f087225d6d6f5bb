// The element, CSS property and function tables behind the engine's
// lookups and dynamic-help texts; written by validator/tools/gen_help_tables.py
// into HelpTables.cpp. Each table is sorted by name (byte order); element,
// declaration and property names are in lower case.
#pragma once

#include <cstddef>
#include <string_view>

namespace zntengine {

struct HelpElement {
    std::string_view name;
    bool isVoid; // never takes an end tag
    std::string_view text;
};

struct HelpEntry {
    std::string_view name;
    std::string_view text;
};

extern const HelpElement kHelpElements[];
extern const std::size_t kHelpElementCount;
extern const HelpEntry kHelpDeclarations[]; // "!--" and "!doctype"
extern const std::size_t kHelpDeclarationCount;
extern const HelpEntry kHelpCssProperties[];
extern const std::size_t kHelpCssPropertyCount;
extern const HelpEntry kHelpFunctions[];
extern const std::size_t kHelpFunctionCount;

} // namespace zntengine
