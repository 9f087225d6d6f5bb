// Feeds arbitrary file contents to the loader with code-page detection, and
// the first 1023 bytes to the document detection.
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

    std::string buffer(reinterpret_cast<const char *>(data), size);
    int cp = -1;
    detectCodePage(buffer.c_str(), cp, selector & 1);
    return 0;
}
