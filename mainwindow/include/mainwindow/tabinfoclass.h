// One tab strip of the main window with the view that shows its current
// document. Every strip lists the same documents (the run-time state's
// document list); each tab's data holds its fileinfoclass.
//
// The four operations act on every strip of the strip list whose document
// list is the one given. Results: 0 done, -2 a missing argument, -3 a strip
// without a tab control, -4 no document, -5 a tab that could not be added.
#pragma once

#include "foundation/PointerArrayManagerT.h"

#include <cstdint>

class EditView;
class DocumentTabStrip;
class fileinfoclass;

class tabinfoclass {
public:
    PointerArrayManagerT<fileinfoclass> *filearray = nullptr; // not owned
    EditView *editView = nullptr;                              // not owned
    DocumentTabStrip *tabControl = nullptr;                             // not owned; its data points here

    tabinfoclass() = default;
    ~tabinfoclass();
    tabinfoclass(const tabinfoclass &) = delete;
    tabinfoclass &operator=(const tabinfoclass &) = delete;

    // Adds a tab for the document at the end of each strip; a strip without
    // a current tab makes its last tab current.
    static int AddNewTabNew(PointerArrayManagerT<tabinfoclass> *strips, PointerArrayManagerT<fileinfoclass> *list,
                            fileinfoclass *document);
    // Caption, hint, image and colour of the document's tab on each strip.
    // A null document gives 1 with flag 0x1, -4 without.
    static int UpdateTabName(PointerArrayManagerT<tabinfoclass> *strips, fileinfoclass *document,
                             PointerArrayManagerT<fileinfoclass> *list, uint32_t flags);
    // Tabs holding oldDocument hold newDocument afterwards. 0x1: newDocument
    // takes oldDocument's slot in the list first; 0x8: the tabs are not
    // selected again; 0x4: the new document's tabs are refreshed.
    static int UpdateForFileInfoChange(PointerArrayManagerT<tabinfoclass> *strips, fileinfoclass *newDocument,
                                       fileinfoclass *oldDocument, PointerArrayManagerT<fileinfoclass> *list,
                                       uint32_t flags);
    // Removes the document's tabs and selects the tab that takes the place
    // of each. 0x1: the document leaves the list and is deleted; 0x2: no
    // selection afterwards; 0x4 and 0x1000 go on to the selection.
    static int DeleteTab(PointerArrayManagerT<tabinfoclass> *strips, fileinfoclass *document,
                         PointerArrayManagerT<fileinfoclass> *list, uint32_t flags);
};

// The strip's tabinfoclass (its data), or null.
tabinfoclass *tabInfoOf(const DocumentTabStrip *strip);
// The document of a tab, or null.
fileinfoclass *getFileInfoOfTab(const DocumentTabStrip *strip, int index);
// The index of the document's tab on the strip, -1 when it has none.
int findTabIndex(const DocumentTabStrip *strip, const fileinfoclass *document);
