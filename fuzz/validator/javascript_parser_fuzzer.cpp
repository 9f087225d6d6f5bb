// Arbitrary text to the script parser library, as a script, a module and
// an event handler's body. The parser only compiles: a reported place must
// lie inside the text.
#include "JsBridge.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" const ZntJsFunctions *zntValidatorJsFunctions();

// SpiderMonkey keeps what points at its allocations in its own mapped heap,
// which the leak checker does not read, so every run would look leaky: the
// leak check is off for this target.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks the goal; the rest is UTF-16 from byte pairs or
    // Latin-1 bytes, so that both plain code and odd units get through.
    if (size == 0)
        return 0;
    const int32_t goal = (data[0] & 0x7F) % 5;
    std::u16string text;
    if (data[0] & 0x80) {
        for (size_t i = 1; i + 1 < size; i += 2)
            text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    } else {
        for (size_t i = 1; i < size; ++i)
            text.push_back(char16_t(data[i]));
    }
    ZntJsProblem problem{};
    const int32_t status = zntValidatorJsFunctions()->check(text.data(), text.size(), goal, &problem);
    if (status == 1) {
        size_t lines = 1;
        for (char16_t c : text) // each line terminator may start a line (CR LF counted twice)
            lines += c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
        if (problem.line < 0 || size_t(problem.line) > lines + 1)
            std::abort();
    }
    return 0;
}
