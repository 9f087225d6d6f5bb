// The option words documents read, from the program's settings when they
// exist; without a program object (tests, tools) every option is off.
#pragma once

#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace documents::settings {

// Editor options (Flags40 of Editor\Options).
inline uint32_t editorFlags40() { return prgptr && prgptr->config ? prgptr->config->Flags40 : 0; }
// Interface options.
inline uint32_t flags2V45() { return prgptr && prgptr->iface ? prgptr->iface->Flags2V45 : 0; }
inline uint32_t flags5() { return prgptr && prgptr->iface ? prgptr->iface->Flags5 : 0; }
// The extension of new documents (the editor option DefaultFileExtension).
inline std::u16string defaultFileExtension() {
    return prgptr && prgptr->config ? std::u16string(prgptr->config->DefaultFileExtension.view()) : u"html";
}
inline int maxLineLengthToParse() {
    return prgptr && prgptr->iface ? static_cast<int>(prgptr->iface->EditorMaxLineLengthToParse) : 2000;
}

// Bits of the option words.
constexpr uint32_t kSyntaxHighlighting = 0x200000;     // editor Flags40
constexpr uint32_t kSortByType = 0x20;                 // Flags2V45
constexpr uint32_t kResultsSelectText = 0x2000;        // Flags2V45
constexpr uint32_t kAutoJump = 0x2000000;              // Flags2V45
constexpr uint32_t kMessageWindowShowsAll = 0x2000;    // Flags5
constexpr uint32_t kColourTabsByResult = 0x20000;      // Flags5

inline std::u16string decimal(int value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::u16string(digits, end);
}

} // namespace documents::settings
