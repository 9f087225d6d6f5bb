/*
 * Builds the fixed set of inserters and gives them their default configuration files.
 * createInserters makes one object per table row and adds it to the caller's list;
 * setDefaultInserterPaths then walks such a list, so it has to run after it. Paths that are
 * already set are kept.
 */
#include "core/inserterclass.h"

namespace {

struct InserterRow {
    int typeBit;
    const char16_t *caption;
    const char16_t *toolbarName;
    const char16_t *registryName;
    int top;
    int left;
    const char16_t *defaultFile;
};

// The rows are added to the list in this order. Each has its own type bit, and the positions step
// by 50 down and 10 across, so the windows do not start on top of each other.
constexpr InserterRow kInserters[] = {
    {0x1, u"HTML Inserter", u"TagInserterMenuSPX", u"TagInserter", 100, 10, u"taginsertercfg.txt"},
    {0x2, u"CSS Inserter", u"CSSInserterMenuSPX", u"CSSInserter", 150, 20, u"cssinsertercfg.txt"},
    {0x2000, u"User Inserter", u"UserInserterMenuSPX", u"UserInserter", 200, 30, u"userinsertercfg.txt"},
    {0x4000, u"JavaScript Inserter", u"JavaScriptInserterMenuSPX", u"JavaScriptInserter", 250, 40,
     u"javascriptinsertercfg.txt"},
    {0x1000, u"PHP Inserter", u"PHPInserterMenuSPX", u"PHPInserter", 300, 50, u"phpinsertercfg.txt"},
};

} // namespace

inserterclass::inserterclass(int bit, const char16_t *captionText, const char16_t *toolbarText,
                             const char16_t *registryText, int topValue, int leftValue, const char16_t *fileText)
    : registryName(registryText), caption(captionText), toolbarName(toolbarText), top(topValue), left(leftValue),
      typeBit(bit), defaultFile(fileText)
{
}

inserterclass::~inserterclass()
{
    // The object owns items and frees it here.
    delete items;
}

void createInserters(PointerArrayManagerT<inserterclass> &list)
{
    for (const InserterRow &row : kInserters) {
        auto *inserter = new inserterclass(row.typeBit, row.caption, row.toolbarName, row.registryName, row.top,
                                           row.left, row.defaultFile);
        try {
            list.addPointer(inserter);
        } catch (...) {
            // Until addPointer has succeeded the list does not hold the object, so it is freed
            // here before the exception goes on.
            delete inserter;
            throw;
        }
    }
}

void setDefaultInserterPaths(PointerArrayManagerT<inserterclass> *list, const StrStoreW &dataFolder)
{
    if (!list)
        return;
    for (uint32_t i = 0; i < list->extent(); ++i) {
        inserterclass *inserter = list->at(i);
        if (!inserter)
            continue;
        // An empty path or a bare "/" counts as not set. With data folder "/data" the first row
        // becomes "/data/taginsertercfg.txt", and a second call then leaves it unchanged.
        if (inserter->configPath.isEmpty() || inserter->configPath.view() == u"/") {
            StrStoreW path(dataFolder);
            path.append(u"/");
            path.append(inserter->defaultFile.text());
            inserter->configPath = path;
        }
    }
}
