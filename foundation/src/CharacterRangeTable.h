// The generated range table behind the character tables.
#pragma once

#include <cstdint>

namespace vandrel::detail {

struct CodePointRange {
    int32_t first;
    int32_t last;
};

// Ascending, non-overlapping; ended by a row whose first value is 0.
extern const CodePointRange characterRanges[602];

} // namespace vandrel::detail
