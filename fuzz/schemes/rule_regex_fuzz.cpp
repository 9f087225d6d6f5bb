// Compiles an arbitrary rule expression and, when plain matching takes it
// on, holds its answer against the engine's on an arbitrary line at every
// offset: match or not and every group's bounds. The first byte sets case
// folding and where the line is cut; the expression runs to the first zero
// byte (Latin-1); the line after it is read as UTF-16 units (little end
// first), so that surrogates and any unit occur.
#include "RuleRegex.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace vandrel::schemes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const bool caseless = data[0] & 1;
    const bool extraWordChar = data[0] & 2;
    size_t i = 1;
    std::u16string pattern;
    while (i < size && data[i] != 0 && pattern.size() < 200)
        pattern += static_cast<char16_t>(data[i++]);
    ++i;
    std::u16string line;
    for (; i + 1 < size && line.size() < 300; i += 2)
        line += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    QString error;
    auto re = RuleRegex::compile(pattern, caseless, u"", extraWordChar ? u"$" : u"", &error);
    if (!re || !re->plain())
        return 0;
    const int size16 = static_cast<int>(line.size());
    const int cut = size16 == 0 ? 0 : static_cast<int>(data[0] >> 2) % (size16 + 1);
    for (int length : {size16, cut}) {
        for (int offset = 0; offset <= length; ++offset) {
            RegexMatch a{}, b{};
            const bool plain = re->match(line.data(), length, offset, a);
            const bool engine = re->engineMatch(line.data(), length, offset, b);
            if (plain != engine)
                std::abort();
            if (!plain)
                continue;
            for (int g = 0; g < re->groupCount(); ++g)
                if (a.starts[g] != b.starts[g] || a.ends[g] != b.ends[g])
                    std::abort();
        }
    }
    return 0;
}
