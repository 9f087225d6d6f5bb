// The element names that get an automatic end tag when their start tag is
// typed.
#pragma once

#include "foundation/PointerArrayManagerT.h"
#include "foundation/StrStoreW.h"

class etcclass {
public:
    StrStoreW name;
    explicit etcclass(const char16_t *text) : name(text) {}
};

// Empties the list and appends the 111 names.
void FillAutoEndTagList(PointerArrayManagerT<etcclass> &list);
// Appends one name; raises EOutOfMemoryError "2012062500" when no entry can be made.
void addAutoEndTag(PointerArrayManagerT<etcclass> &list, const char16_t *name);
// The first entry equal to name ignoring case; null for a null list or name.
etcclass *FindAutoEndTag(const PointerArrayManagerT<etcclass> *list, const char16_t *name);
