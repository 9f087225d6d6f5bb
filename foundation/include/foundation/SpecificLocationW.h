// SpecificLocationW: a place in a source text, as the text-file reader fills
// it from its cursor (a third position, the line, the column). Every value is
// -1 while unset.
#pragma once

#include <cstdint>

struct SpecificLocationW {
    int32_t third = -1;
    int32_t line = -1;
    int32_t column = -1;
};
