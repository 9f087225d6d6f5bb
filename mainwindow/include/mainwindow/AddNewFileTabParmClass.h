// What an opening asks for: the strip, the name (a path, file name or URL),
// where the new document goes, the code page and the flags of
// vandrel::mainwindow::OpenFlag. Built on the caller's stack.
#pragma once

#include "foundation/StrStoreW.h"

#include <cstdint>
#include <memory>

class DocumentTabStrip;
class fileinfoclass;
class fileinfoextraclass;

class AddNewFileTabParmClass {
public:
    DocumentTabStrip *tabControl = nullptr;      // null: the current strip
    const char16_t *name = nullptr;     // kept alive by the caller (or ownedName)
    fileinfoclass **result = nullptr;   // receives the new document
    int codePage = -1;                  // -1 detects
    uint32_t flags = 0;
    std::unique_ptr<StrStoreW> ownedName;
    fileinfoextraclass *request = nullptr; // with flag 0x20: the record to fetch (taken over)

    AddNewFileTabParmClass() = default;
    AddNewFileTabParmClass(const char16_t *fileName, int cp, uint32_t openFlags)
        : name(fileName), codePage(cp), flags(openFlags)
    {
    }
};
