// Feeds arbitrary text to the markup loader in its single-node, children and
// text-dropping forms.
#include "foundation/CodePages.h"
#include "foundation/FileStoreW.h"
#include "foundation/QVNodeClassW.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An empty input has no first byte to take the flags from. One byte alone is enough and gives
    // an empty text.
    if (size == 0)
        return 0;
    const int flags = data[0] & 7;
    std::u16string text;
    decodeCodePage(65001, reinterpret_cast<const char *>(data + 1), size - 1, text);
    FileStoreW file;
    StrStoreW *s = new StrStoreW(0, text.size() + 1);
    s->setStringAndStringLength(text.c_str(), static_cast<int>(text.size()));
    file.addText(s, 0);
    QVNodeClassW root;
    // Bit 0 is forced on for loading only, so first bytes 6 and 7 load alike and differ just in
    // the search below.
    root.loadNodeTree(file, flags | 1);
    root.findChildTag(u"znttaginserterconfiguration", (flags & 1) != 0);
    if (root.errors) {
        StrStoreW out;
        root.errors->getErrorText(out);
    }
    return 0;
}
