// The value syntaxes of HTML's attributes ("microsyntaxes"): numbers, dates
// and times, durations, colours, URLs, MIME types, language tags, image
// candidates and source sizes, media queries, boolean attributes, and the
// like. The element table names them in its value rules ("#float" ...).
#pragma once

#include <string>
#include <string_view>

namespace zntengine {

// Whether value fits the rule (one starting with "#"); when it does not,
// reason says why ("" for a plain mismatch). attribute is the attribute's
// name (a boolean attribute may hold its own name).
bool microsyntaxFits(std::string_view rule, std::u16string_view attribute, std::u16string_view value,
                     std::u16string &reason);

// A valid floating-point number (as ARIA's numbers are too).
bool isFloatingPointNumber(std::u16string_view value);

// The rule of an <input>'s value, min and max for its type ("" when the type
// sets none).
std::string_view inputValueRule(std::u16string_view type, std::string_view attribute);

// True when a srcset value gives some image a width ("100w"): the element
// then needs "sizes".
bool srcsetHasWidths(std::u16string_view value);

// Why a <meta http-equiv="refresh"> content does not fit ("" when it fits).
std::u16string refreshFault(std::u16string_view content);

} // namespace zntengine
