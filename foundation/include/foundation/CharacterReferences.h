// Named and numeric character references.
#pragma once

// The character of one reference that starts just behind "&" (a name, "#"
// and decimal digits, or "#", x and hexadecimal digits, then ";"), or 0.
// consumed receives the units from behind "&" through ";" when decoded.
// flags: 0x01 only the five XML names; 0x40 the code point must pass the
// character-table check (a failure sets bit 0 of *report); 0x80 refuses the
// upper-case X. Values outside 1..0xFFFF never decode, however many digits.
char16_t decodeCharacterReference(const char16_t *afterAmpersand, int *consumed, int flags, int *report);

// The HTML lookup: the HTML 4 table, then the HTML5 table. A name with two
// code points or one above 0xFFFF is not decoded.
bool lookupEntity(const char16_t *name, char16_t *value);

class StrStoreW;

// Copies source into *target and decodes "&lt;" (flag 2), "&gt;" (4),
// "&quot;" (8) and then "&amp;" (1) in it, exact case, each reference once.
// Flag 0x10: *target becomes a new string of exact capacity; otherwise the
// existing *target is overwritten (nothing happens when it is null).
void decodeBasicReferences(StrStoreW **target, const StrStoreW &source, int flags);
