// Reading an inserter configuration file: a markup file whose root element
// znttaginserterconfiguration holds one `tag` element per item.
#pragma once

#include "editing/ticlass.h"
#include "foundation/ErrorStoreW.h"
#include "foundation/PointerArrayManagerT.h"
#include "foundation/QVNodeClassW.h"

// The error of a file without the root element.
inline constexpr int kInserterRootMissing = 2004120701;

// Loads the file into items (made when null, emptied first). Returns 0 done;
// -1 the list cannot be made; -2 the file cannot be read or is not
// well-formed (errors receives the markup loader's error when it has one);
// -3 no root element (errors receives 2004120701). errors may be null.
int loadInserterConfig(PointerArrayManagerT<ticlass> *&items, const char16_t *path, ErrorStoreW *errors);
// The same on a tree already loaded with its top-level nodes as children.
int readInserterTree(PointerArrayManagerT<ticlass> &items, const QVNodeClassW &tree, ErrorStoreW *errors);
// Reads one `tag` element into a new item, applies the defaults and appends
// it to items.
void readInserterItem(PointerArrayManagerT<ticlass> &items, const QVNodeClassW &tag);
// The defaults after reading: escapes applied, separator caption, caption
// from the insert text, hint from the caption.
void applyInserterItemDefaults(ticlass &item);
// Installs the deleter that lets the core's inserter lists free items.
void installInserterItemDeleter();
