// The generated tables of named character references.
#pragma once

namespace vandrel::detail {

struct Html5Entity {
    const char16_t *name;
    const char16_t *codes; // "U+XXXXX" or two such separated by a blank
};

// HTML 4.01 entities plus "apos"; names and parallel values, ended by "".
extern const char16_t *const html4EntityNames[254];
extern const char16_t html4EntityValues[254];
// Sorted by name ignoring case; ended by an empty name.
extern const Html5Entity html5Entities[1874];

} // namespace vandrel::detail
