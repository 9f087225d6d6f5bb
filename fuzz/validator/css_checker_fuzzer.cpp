// Arbitrary text to the style-sheet checker: as a whole sheet and as the
// declarations of a style attribute (character references decoded). Every
// message must sit inside the text; nothing may take long (libFuzzer's
// time-out catches a slow input).
#include "Checks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zntengine;
    const Source source = Source::fromText(fromUtf8(std::string_view(reinterpret_cast<const char *>(data), size)));
    Result result;
    checkCss(source, 0, source.text().size(), result);
    checkCssDeclarations(source, 0, source.text().size(), result);
    for (const Message &m : result.messages)
        if (m.line > source.lineCount() || m.line < 0 || m.character < 0)
            std::abort();
    return 0;
}
