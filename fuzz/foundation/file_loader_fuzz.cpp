// Feeds arbitrary file contents to the loader with code-page detection, and
// the first 1023 bytes to the document detection.
#include "foundation/CodePages.h"
#include "foundation/FileLoader.h"
#include "foundation/FileStoreW.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
const std::string &scratchFile()
{
    static const std::string name = [] {
        // A memory file system keeps the per-input file writes cheap.
        char shm[] = "/dev/shm/vandrel-fuzz-loader-XXXXXX";
        int fd = mkstemp(shm);
        if (fd >= 0) {
            close(fd);
            return std::string(shm);
        }
        char tmp[] = "/tmp/vandrel-fuzz-loader-XXXXXX";
        fd = mkstemp(tmp);
        if (fd >= 0)
            close(fd);
        return std::string(tmp);
    }();
    return name;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks the loader's flags and the detection mode.
    const int selector = size ? data[0] : 0;
    std::FILE *f = std::fopen(scratchFile().c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);

    const std::u16string name(scratchFile().begin(), scratchFile().end());
    FileStoreW store;
    store.sniffMode = (selector >> 5) & 1;
    const int flags = selector & 0x17;
    const int codePage = (selector & 0x08) ? 65001 : -1;
    if (loadFileEx(store, name.c_str(), "rb", codePage, flags) == 1) {
        StrStoreW joined;
        store.getText(joined, 0);
    }
    detectFileCodePage(name.c_str(), selector & 1);

    // UTF-8 and the single-byte code pages are decoded by the loader itself:
    // what it gives must be what the code page's converter gives.
    static const unsigned pages[] = {65001, 1252, 1251, 28591, 874, 20127};
    const unsigned page = pages[static_cast<unsigned>(selector) % (sizeof pages / sizeof pages[0])];
    FileStoreW exact;
    if (loadFileEx(exact, name.c_str(), "rb", static_cast<int>(page), 2) == 1) {
        const bool mark = page == 65001 && size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
        const size_t skip = mark ? 3 : 0;
        std::u16string expected;
        if (decodeCodePage(page, reinterpret_cast<const char *>(data) + skip, size - skip, expected) &&
            exact.wholeText.view() != std::u16string_view(expected))
            std::abort();
    }

    std::string buffer(reinterpret_cast<const char *>(data), size);
    int cp = -1;
    detectCodePage(buffer.c_str(), cp, selector & 1);
    return 0;
}
