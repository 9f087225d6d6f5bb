// Runs one engine job on arbitrary bytes through the entry points: the first
// byte picks the job type and the document's name, the second how the bytes
// become UTF-16 lines (UTF-8, single bytes, or raw 16-bit units with lone
// surrogates). Every job must end with its handles freed.
#include "validator/ZntValidatorApi.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
int32_t ZNTGetNewHandle(int32_t kind);
int32_t ZNTFreeHandle(int32_t handle, int32_t zero);
int32_t ZNTGetNumberOfHandles(void);
int32_t ZNTSetInteger(int32_t handle, int32_t id, int32_t value);
int32_t ZNTSetStringW(int32_t handle, int32_t id, const ZNTChar *text);
int32_t ZNTSetFlag(int32_t handle, int32_t id, uint32_t mask, int32_t on);
int32_t ZNTRunJob(ZNTWindow owner, int32_t config, int32_t job, int32_t zero);
int32_t ZNTGetIntegerEZ(int32_t handle, int32_t id);
int32_t ZNTGetInteger2EZ(int32_t handle, int32_t id, int32_t index);
const ZNTChar *ZNTGetString2W(int32_t handle, int32_t id, int32_t index);
}

// libtidy 5.6 loses a few small blocks of its own on some malformed
// documents; those are not the engine's leaks.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libtidy.so\n";
}

namespace {

constexpr int32_t kTypes[] = {6, 6, 6, 10, 14, 1, 2, 3, 4, 11, 13};
constexpr const char16_t *kNames[] = {u"Not Available", u"/d/page.php", u"/d/data.xml", u"/d/page.xhtml"};

std::vector<std::u16string> toLines(const uint8_t *data, size_t size, int how)
{
    std::u16string text;
    if (how == 0) {
        for (size_t i = 0; i < size; ++i)
            text.push_back(char16_t(data[i]));
    } else if (how == 1) {
        for (size_t i = 0; i + 1 < size; i += 2)
            text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    } else {
        // Characters from the ASCII range of markup, so the checkers get far.
        static constexpr char16_t kAlphabet[] = u"<>/=\"' \n\tabpdivscript{}()[];:!-?`$\\*&#\U0001F600\u00e9";
        for (size_t i = 0; i < size; ++i)
            text.push_back(kAlphabet[data[i] % (sizeof(kAlphabet) / sizeof(char16_t) - 1)]);
    }
    std::vector<std::u16string> lines(1);
    for (char16_t c : text) {
        if (c == u'\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const int32_t config = [] {
        const int32_t c = ZNTGetNewHandle(1);
        ZNTSetFlag(c, 1022, 0x1, 1);
        ZNTSetFlag(c, 1032, 0x10000, 1);
        ZNTSetFlag(c, 1030, 0x1, 1); // DTD validation of HTML 4.01 and XHTML 1.x pages
        return c;
    }();
    const int32_t handles = ZNTGetNumberOfHandles();
    const int32_t type = kTypes[data[0] % (sizeof(kTypes) / sizeof(kTypes[0]))];
    const char16_t *name = kNames[(data[0] / 16) % 4];
    const int how = data[1] % 3;
    const int32_t job = ZNTGetNewHandle(2);
    ZNTSetInteger(job, 5001, type);
    for (const auto &line : toLines(data + 2, size - 2, how))
        ZNTSetStringW(job, 8002, line.c_str());
    ZNTSetStringW(job, 8000, name);
    const int32_t result = ZNTRunJob(nullptr, config, job, 0);
    if (result >= 0) {
        const int32_t count = ZNTGetIntegerEZ(result, 6003);
        int32_t byType[5] = {};
        for (int32_t i = 1; i <= count; ++i) {
            const int32_t t = ZNTGetInteger2EZ(result, 15000, i);
            if (t < 1 || t > 4 || !ZNTGetString2W(result, 12001, i) || ZNTGetInteger2EZ(result, 15002, i) < 0)
                abort();
            ++byType[t];
        }
        if (byType[1] != ZNTGetIntegerEZ(result, 6000) || byType[2] != ZNTGetIntegerEZ(result, 6001) ||
            byType[3] != ZNTGetIntegerEZ(result, 6008) || byType[4] != ZNTGetIntegerEZ(result, 6007))
            abort(); // counts disagree with the messages
        const int32_t lines = ZNTGetIntegerEZ(result, 6002);
        for (int32_t i = 0; i < lines; ++i)
            if (!ZNTGetString2W(result, 12000, i))
                abort();
        ZNTFreeHandle(result, 0);
    }
    ZNTFreeHandle(job, 0);
    if (ZNTGetNumberOfHandles() != handles)
        abort();
    return 0;
}
