// The roles and the states and properties of WAI-ARIA, and the roles each
// HTML element may take: the generated tables (AriaTables.cpp, made by
// validator/tools/gen_aria_tables.js) and their look-ups.
#pragma once

#include <cstdint>
#include <string_view>

namespace zntengine {

// The value type of a state or property.
enum class AriaValue : uint8_t {
    Boolean,      // "true" or "false"
    Tristate,     // "true", "false" or "mixed"
    Token,        // one of the values listed
    TokenList,    // one or more of the values listed, separated by white space
    IdReference,  // one id
    IdReferences, // one or more ids, separated by white space
    Integer,
    Number,
    String,
};

struct AriaAttributeInfo {
    const char *name;
    AriaValue type;
    const char *values; // Token and TokenList: the values, space-separated
    bool global;        // on every role
};

struct AriaRoleInfo {
    const char *name;
    const char *supported;  // the states and properties beyond the global ones, space-separated
    const char *required;   // those the role needs
    const char *prohibited; // those it may not have
};

// The roles an element may take where a condition on its start tag holds:
// "" always; "href", "alt" (not empty), "alt=" (empty), "multiple",
// "size>1", "list", "type=T" and "type=T list" (an input of that type, with a
// list). The first row of an element whose condition holds applies.
struct AriaElementRoles {
    const char *element;
    const char *condition;
    const char *allowed;  // space-separated; "*" any role
    const char *implicit; // the role it has without one, "" none
};

extern const AriaAttributeInfo kAriaAttributes[51];
extern const char *const kAriaAbstractRoles; // space-separated
extern const AriaRoleInfo kAriaRoles[127];
extern const AriaElementRoles kAriaElementRoles[130];

// The state or property of that name, or null.
const AriaAttributeInfo *findAriaAttribute(std::string_view name);

// The non-abstract role of that name, or null.
const AriaRoleInfo *findAriaRole(std::string_view name);

} // namespace zntengine
