// The CSS value definitions the style-sheet checker matches values against:
// properties, value types and functions with their syntax, the at-rules and
// their descriptors, and the pseudo-classes and pseudo-elements. Each table
// is sorted by name. The data is generated (validator/tools).
#pragma once

#include <cstddef>

namespace zntengine::csstables {

struct SyntaxRow {
    const char *name;
    const char *syntax;
};

struct DescriptorRow {
    const char *rule; // at-rule name without "@"
    const char *name;
    const char *syntax;
};

extern const SyntaxRow kProperties[];
extern const size_t kPropertiesCount;
extern const SyntaxRow kTypes[];
extern const size_t kTypesCount;
extern const SyntaxRow kFunctions[]; // names without "()"
extern const size_t kFunctionsCount;
extern const char *const kNamesOnly[]; // properties known without a syntax
extern const size_t kNamesOnlyCount;
extern const char *const kAtRules[]; // without "@"
extern const size_t kAtRulesCount;
extern const char *const kPseudoClasses[];
extern const size_t kPseudoClassesCount;
extern const char *const kPseudoElements[];
extern const size_t kPseudoElementsCount;
extern const DescriptorRow kDescriptors[];
extern const size_t kDescriptorsCount;

} // namespace zntengine::csstables
