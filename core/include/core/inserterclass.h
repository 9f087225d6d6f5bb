// The settings part of an inserter toolbar: its configuration path, registry
// name, caption, toolbar name, remembered position and type bit. The run-time
// state makes the five inserters at start; the settings load and save their
// paths and positions; the toolbar layer reads the items and builds the
// toolbar.
#pragma once

#include "core/ForeignParts.h"
#include "foundation/StrStoreW.h"

class QToolBar;

class inserterclass {
public:
    StrStoreW configPath;
    StrStoreW registryName;
    StrStoreW caption;
    StrStoreW toolbarName;
    // The items read from the file; null until the first load.
    PointerArrayManagerT<ticlass> *items = nullptr;
    // The toolbar while it exists; the main window owns it as a child.
    QToolBar *toolbar = nullptr;
    int top = 0;
    int left = 0;
    int width = 300;
    int typeBit = 0;
    // The default configuration file's name ("taginsertercfg.txt", ...).
    StrStoreW defaultFile;

    inserterclass(int typeBit, const char16_t *caption, const char16_t *toolbarName, const char16_t *registryName,
                  int top, int left, const char16_t *defaultFile);
    ~inserterclass();
    inserterclass(const inserterclass &) = delete;
    inserterclass &operator=(const inserterclass &) = delete;
};

// The five inserters in their fixed order (HTML, CSS, User, JavaScript, PHP).
void createInserters(PointerArrayManagerT<inserterclass> &list);

// Gives every inserter whose configuration path is empty or a lone "/" the
// path data folder + "/" + its default file.
void setDefaultInserterPaths(PointerArrayManagerT<inserterclass> *list, const StrStoreW &dataFolder);
