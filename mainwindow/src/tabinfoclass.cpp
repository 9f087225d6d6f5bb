/*
 * Keeps the document tabs in step with the document lists. A strip's property leads to its
 * tabinfoclass, and each tab's data to its fileinfoclass, both as raw pointers. The static methods
 * walk the strips and act on those whose filearray is the given list, so one document can have
 * tabs in several strips. Tab data neither owns the document nor notices its end, which is why
 * DeleteTab takes the tabs away before it deletes the document.
 */
#include "mainwindow/tabinfoclass.h"

#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/TZNTQEForm.h"
#include "mainwindow/TabRules.h"

#include "core/QVTDInfo.h"
#include "documents/fileinfoclass.h"
#include "foundation/Exception.h"
#include "platform/EditDocument.h"

#include <QApplication>
#include <QStyle>
#include <QVariant>

#include <vector>

namespace {

constexpr char kTabInfoProperty[] = "vandrelTabInfo";

QString qs(const StrStoreW &text)
{
    return QString::fromUtf16(text.buffer ? text.buffer : u"", text.length);
}

void showDocumentOnTab(DocumentTabStrip *strip, int index, fileinfoclass *document)
{
    // One store serves both names; qs copies the text out before the second call fills it again.
    StrStoreW name;
    strip->setTabText(index, qs(document->getName(name, 16)));
    strip->setTabToolTip(index, qs(document->getName(name, 10)));
    // A fileinfoclass without a loaded document counts as unmodified and gets no icon.
    const bool modified = document->document && document->document->isModified();
    if (!modified)
        strip->setTabIcon(index, QIcon());
    else if (ZNTQEForm)
        strip->setTabIcon(index, ZNTQEForm->changedDocumentIcon());
    else
        strip->setTabIcon(index, QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton));
    strip->update(); // the tab's colour follows the document's results
}

// Restores the window's focus and selection switches however DeleteTab ends.
class SelectionSwitches {
public:
    // Remembers both switches at construction; without a form there is nothing to restore and
    // selection counts as enabled.
    explicit SelectionSwitches(TZNTQEForm *form)
        : form_(form), focus_(form ? form->FocusAfterOpen : false),
          enabled_(form ? form->TabSelectionEnabled : true)
    {
    }
    ~SelectionSwitches()
    {
        if (form_) {
            form_->FocusAfterOpen = focus_;
            form_->TabSelectionEnabled = enabled_;
        }
    }
    // A copy would write the saved values back a second time, possibly over newer ones.
    SelectionSwitches(const SelectionSwitches &) = delete;
    SelectionSwitches &operator=(const SelectionSwitches &) = delete;
    bool enabled() const { return enabled_; }

private:
    TZNTQEForm *form_;
    bool focus_;
    bool enabled_;
};

} // namespace

tabinfoclass::~tabinfoclass()
{
    // Clears the property only if it still points here, so a strip that has since been given
    // another tabinfoclass keeps it.
    if (tabControl && tabInfoOf(tabControl) == this)
        tabControl->setProperty(kTabInfoProperty, QVariant());
}

tabinfoclass *tabInfoOf(const DocumentTabStrip *strip)
{
    if (!strip)
        return nullptr;
    // A strip without the property yields null. The pointer is stored as void *, and must be read
    // back as exactly that type.
    return static_cast<tabinfoclass *>(strip->property(kTabInfoProperty).value<void *>());
}

// Used by the main window when it sets the strips up.
void attachTabInfo(DocumentTabStrip *strip, tabinfoclass *info)
{
    strip->setProperty(kTabInfoProperty, QVariant::fromValue(static_cast<void *>(info)));
}

// An index outside the strip gives null, so callers may pass -1.
fileinfoclass *getFileInfoOfTab(const DocumentTabStrip *strip, int index)
{
    if (!strip || index < 0 || index >= strip->count())
        return nullptr;
    return static_cast<fileinfoclass *>(strip->tabData(index).value<void *>());
}

int findTabIndex(const DocumentTabStrip *strip, const fileinfoclass *document)
{
    if (!strip || !document)
        return -1;
    for (int i = 0; i < strip->count(); ++i)
        if (getFileInfoOfTab(strip, i) == document)
            return i;
    return -1;
}

// Adds a tab for the document to each strip showing the list. Returns 0 on success, -2 for a null
// argument, -3 for an entry without a strip and -5 when no tab could be added; tabs added before
// an error stay.
int tabinfoclass::AddNewTabNew(PointerArrayManagerT<tabinfoclass> *strips, PointerArrayManagerT<fileinfoclass> *list,
                               fileinfoclass *document)
{
    if (!strips || !list || !document)
        return -2;
    for (uint32_t i = 0; i < strips->extent(); ++i) {
        tabinfoclass *info = strips->at(i);
        if (!info || info->filearray != list)
            continue;
        DocumentTabStrip *strip = info->tabControl;
        if (!strip)
            return -3;
        const int index = strip->addTab(QString());
        if (index < 0)
            return -5;
        strip->setTabData(index, QVariant::fromValue(static_cast<void *>(document)));
        StrStoreW name;
        strip->setTabText(index, qs(document->getName(name, 16)));
        strip->setTabToolTip(index, qs(document->getName(name, 10)));
    }
    for (uint32_t i = 0; i < strips->extent(); ++i) {
        tabinfoclass *info = strips->at(i);
        // A strip that has tabs but no current one gets its last tab selected; a strip with a
        // current tab keeps it.
        if (info && info->filearray == list && info->tabControl && info->tabControl->currentIndex() < 0 &&
            info->tabControl->count() > 0)
            info->tabControl->setCurrentIndex(info->tabControl->count() - 1);
    }
    return 0;
}

int tabinfoclass::UpdateTabName(PointerArrayManagerT<tabinfoclass> *strips, fileinfoclass *document,
                                PointerArrayManagerT<fileinfoclass> *list, uint32_t flags)
{
    if (!strips || !list)
        return -2;
    // Flag 0x1 makes a missing document acceptable: the result is then 1 and not the error -4.
    if (!document)
        return (flags & 0x1) ? 1 : -4;
    for (uint32_t i = 0; i < strips->extent(); ++i) {
        tabinfoclass *info = strips->at(i);
        if (!info || info->filearray != list)
            continue;
        if (!info->tabControl)
            return -3;
        const int index = findTabIndex(info->tabControl, document);
        if (index >= 0)
            showDocumentOnTab(info->tabControl, index, document);
    }
    return 0;
}

// Puts newDocument in the place of oldDocument. Flag 0x1 also replaces it in the list, 0x4
// refreshes the tab texts and icons, and 0x8 leaves out selecting the tab. The old document is not
// deleted here.
int tabinfoclass::UpdateForFileInfoChange(PointerArrayManagerT<tabinfoclass> *strips, fileinfoclass *newDocument,
                                          fileinfoclass *oldDocument, PointerArrayManagerT<fileinfoclass> *list,
                                          uint32_t flags)
{
    if (!strips || !newDocument || !oldDocument || !list)
        return -2;
    if (flags & 0x1) {
        const int slot = list->indexOf(oldDocument);
        // Thrown before a tab is touched, so list and tabs still agree afterwards.
        if (slot < 0)
            throw Exception(u"tabinfoclass::UpdateForFileInfoChange(): index is negative, flag 1 set");
        list->slotArray[slot] = newDocument;
    }
    for (uint32_t i = 0; i < strips->extent(); ++i) {
        tabinfoclass *info = strips->at(i);
        if (!info || info->filearray != list)
            continue;
        if (!info->tabControl)
            return -3;
        const int index = findTabIndex(info->tabControl, oldDocument);
        if (index < 0)
            continue;
        // The tab must carry the new document before selectTab is asked to select it by that
        // pointer.
        info->tabControl->setTabData(index, QVariant::fromValue(static_cast<void *>(newDocument)));
        if (!(flags & 0x8) && ZNTQEForm)
            ZNTQEForm->selectTab(info->tabControl, newDocument, nullptr, 0x1);
    }
    if (flags & 0x4)
        UpdateTabName(strips, newDocument, list, 0);
    return 0;
}

// Removes the document's tabs, then selects the tabs that follow. Flag 0x1 also takes the document
// off the list and deletes it, so the caller's pointer is dead afterwards; 0x2 leaves out the
// selecting.
int tabinfoclass::DeleteTab(PointerArrayManagerT<tabinfoclass> *strips, fileinfoclass *document,
                            PointerArrayManagerT<fileinfoclass> *list, uint32_t flags)
{
    if (!strips || !document || !list)
        throw Exception(u"tabinfoclass::DeleteTab(PointerArrayManagerW(): a needed parameter is NULL");
    TZNTQEForm *form = ZNTQEForm;
    // The follow-up selection waits until the tabs are gone from all strips, so each strip's
    // choice is kept here.
    struct Pending {
        DocumentTabStrip *strip;
        int index;
    };
    std::vector<Pending> pending;
    {
        SelectionSwitches switches(form);
        if (form) {
            // Both switches are off while tabs disappear, because removing the current tab makes
            // the strip change its selection by itself.
            form->FocusAfterOpen = false;
            form->TabSelectionEnabled = false;
        }
        for (uint32_t i = 0; i < strips->extent(); ++i) {
            tabinfoclass *info = strips->at(i);
            if (!info || info->filearray != list || !info->tabControl)
                continue;
            DocumentTabStrip *strip = info->tabControl;
            const int deleted = findTabIndex(strip, document);
            if (deleted < 0)
                continue;
            const int current = strip->currentIndex();
            strip->removeTab(deleted);
            // The count is taken after the removal, while current and deleted are positions from
            // before it.
            const int next = vandrel::mainwindow::indexAfterClose(current, deleted, strip->count());
            // Applies when the old position no longer exists: with three tabs and the last one
            // current and closed, 2 is not below the new count of 2. Tab 0 is a stopgap until the
            // selection below.
            if (next >= 0 && next != strip->currentIndex() && current >= strip->count())
                strip->setCurrentIndex(0);
            pending.push_back({strip, next});
        }
        // Selecting must work again for the calls below, whereas FocusAfterOpen stays off until
        // the block ends.
        if (form)
            form->TabSelectionEnabled = switches.enabled();
        // Off the list before another tab is selected, so that step no longer meets the closing
        // document there.
        if (flags & 0x1)
            list->removePointer(document);
        if (!(flags & 0x2) && form) {
            const uint32_t selectFlags = ((flags & 0x4) ? 0x44u : 0x40u) | (flags & 0x1000);
            for (const Pending &p : pending)
                if (p.strip->count() > 0)
                    form->selectTabWithIndex(p.strip, p.index, nullptr, selectFlags);
        }
    }
    if (flags & 0x1) {
        // The form is told while the object still exists; by now neither the tabs nor the list
        // refer to it.
        if (form)
            form->documentClosing(document);
        delete document;
    }
    return 0;
}
