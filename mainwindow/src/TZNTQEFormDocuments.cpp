// The main window's tab strips and editor views: selecting, closing and
// walking through documents, and the caption of the current document.
#include "mainwindow/TZNTQEForm.h"

#include "InsertionCommands.h"
#include "TabStripStyle.h"
#include "mainwindow/Caption.h"
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/EditorViewSettings.h"
#include "mainwindow/FlashLines.h"
#include "mainwindow/TabRules.h"
#include "mainwindow/ViewHelpers.h"
#include "mainwindow/tabinfoclass.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "documents/DocumentHost.h"
#include "documents/DocumentSchemes.h"
#include "platform/EditDocument.h"
#include "platform/SchemeLexer.h"
#include "platform/SciTextSource.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace vandrel::mainwindow;

// Keeps two tab strips, two editor views and the open documents in step. A tabinfoclass record
// ties a strip to its view and to the document list, and ActiveEditView decides which strip counts
// as current. A tab change arrives through eventFilter, a strip's signal or a command, passes
// through selectTabWithIndex and selectTab to selectTabWork, and ends in setViewDocument, which
// puts the text in the view. buildEditorViews has to run before setUpTabStrips, which stores the
// views in the records, and releaseTabStrips undoes both while the views still exist.
void attachTabInfo(DocumentTabStrip *strip, tabinfoclass *info); // tabinfoclass.cpp

namespace {

// The length is handed over with the pointer because a string_view need not end in a zero.
QString qs(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Dereferences prgptr unchecked, so a caller that may run during startup or exit has to ask
// programShuttingDown first, as selectTabWork, UpdateTabControls and CloseFileTab do.
volatileclass &vol()
{
    return *prgptr->vol;
}

// A missing prgptr or vol counts as shutting down too, so a false answer also promises that vol()
// can be used.
bool programShuttingDown()
{
    return !prgptr || !prgptr->vol || prgptr->vol->exiting || QCoreApplication::closingDown();
}

} // namespace

// ---- views and strips ----

void TZNTQEForm::buildEditorViews()
{
    // Both views start on this one empty document and return to it whenever they have nothing else
    // to show. UpdateStatusBar therefore treats a view on it as having no document.
    MasterEditDocument = new EditDocument(this);
    auto makeView = [this](QWidget *panel, const char *name) {
        // The first view's table of measured pieces is made once the window
        // is up (PrepareSystemImagesAndWelcome); the second strip's panel is
        // hidden until the window is split.
        auto *view = new EditView(panel, panel->isHidden() ? EditView::MeasuredPieces::WhenShown
                                                           : EditView::MeasuredPieces::WhenAsked);
        view->setObjectName(QString::fromLatin1(name));
        static_cast<QVBoxLayout *>(panel->layout())->addWidget(view, 1);
        view->setEditDocument(MasterEditDocument);
        // The lexer is set while the view shows the empty master document:
        // setting a lexer restyles the whole text at once. Later documents
        // re-point it (setViewDocument). Its text source reads whatever
        // document the view shows.
        auto &source = viewSources_[view == LMDEdit1 || !LMDEdit1 ? 0 : 1];
        // viewSources_ owns the source while the lexer gets a bare pointer to it, so the source
        // has to stay in place for as long as the lexer reads text.
        source = std::make_unique<vandrel::SciTextSource>(view);
        auto *lexer = new vandrel::SchemeLexer(&DocumentSchemes::of(*MasterEditDocument).parser().parser(),
                                               source.get(), view);
        view->setLexer(lexer);
        view->installEventFilter(this);
        // Both views are connected, but the status bar has one caret position, so moves in the
        // inactive view are dropped. Flag 0x10 refreshes the position alone, which keeps the work
        // for a caret move small.
        connect(view, &QsciScintilla::cursorPositionChanged, this, [this, view](int, int) {
            if (view == ActiveEditView)
                UpdateStatusBar(0x10, false, false);
        });
        return view;
    };
    LMDEdit1 = makeView(LMDTabPanel1, "LMDEdit1");
    LMDEdit2 = makeView(LMDTabPanel2, "LMDEdit2");
    ActiveEditView = LMDEdit1;
}

void TZNTQEForm::setUpTabStrips()
{
    // Both deleter hooks are static and are filled in when still empty, so building the strips
    // again leaves the hooks already in place.
    if (!PointerArrayDeleter<tabinfoclass>::hook)
        PointerArrayDeleter<tabinfoclass>::hook = [](tabinfoclass *info) { delete info; };
    if (!PointerArrayDeleter<fileinfoclass>::hook)
        PointerArrayDeleter<fileinfoclass>::hook = [](fileinfoclass *document) { delete document; };
    for (auto [strip, view] : {std::pair{LMDTabControl1, LMDEdit1}, std::pair{LMDTabControl2, LMDEdit2}}) {
        auto *info = new tabinfoclass();
        // Both records point to the same document list. What differs between the two strips is the
        // view and the tab control.
        info->filearray = vol().filearray;
        info->editView = view;
        info->tabControl = strip;
        attachTabInfo(strip, info);
        vol().tabinfoarray->addPointer(info);
        ApplyTabControlStyle(strip, 0x1);
        // A window that never finished its constructor still takes its
        // strips' records with it.
        connect(strip, &QObject::destroyed, [gone = static_cast<QObject *>(strip)] {
            // By the time destroyed is emitted the strip is no more than a QObject, so the
            // captured pointer is compared as an address and not used as a strip. The lambda also
            // leaves the window alone and reaches the records through prgptr, which may itself be
            // gone by then.
            if (!prgptr || !prgptr->vol || !prgptr->vol->tabinfoarray)
                return;
            PointerArrayManagerT<tabinfoclass> *strips = prgptr->vol->tabinfoarray;
            for (uint32_t i = strips->extent(); i-- > 0;)
                if (strips->at(i) && static_cast<QObject *>(strips->at(i)->tabControl) == gone) {
                    // Cleared before the removal, so that nothing run by removeAt can reach the
                    // dead strip through the record.
                    strips->at(i)->tabControl = nullptr;
                    strips->removeAt(i);
                }
        });
    }
    installDocumentCommands();
    // The hooks from here on let the document code reach the window without knowing it. They look
    // up ZNTQEForm at call time and do nothing for the window when there is none.
    DocumentHost::currentDocument = [] { return ZNTQEForm ? ZNTQEForm->getCurrentFileInfo() : nullptr; };
    DocumentHost::updateTabName = [](fileinfoclass *document, int flags) {
        if (!ZNTQEForm || !prgptr || !prgptr->vol || !document || !document->filearray)
            return;
        tabinfoclass::UpdateTabName(prgptr->vol->tabinfoarray, document, document->filearray, 0);
        // With 0x1 the document is also selected again in a strip where it is already current,
        // which refreshes the caption and status. The 0x1 given to selectTab is a separate flag:
        // it makes the disk check tell of a change without asking.
        if (flags & 0x1)
            for (DocumentTabStrip *strip : {ZNTQEForm->LMDTabControl1, ZNTQEForm->LMDTabControl2})
                if (findTabIndex(strip, document) >= 0 && findTabIndex(strip, document) == strip->currentIndex())
                    ZNTQEForm->selectTab(strip, document, nullptr, 0x1);
    };
    DocumentHost::documentStatusChanged = [](fileinfoclass *document) {
        if (ZNTQEForm)
            ZNTQEForm->documentStatusChanged(document);
    };
    DocumentHost::documentReplaced = [](fileinfoclass *old, fileinfoclass *newer) {
        if (ZNTQEForm && old && newer)
            ZNTQEForm->replaceDocumentInViews(old, newer);
    };
    DocumentHost::beforeLoad = [](EditDocument *document) {
        // Flashes are removed ahead of the load because they belong to lines of the text about to
        // be replaced. The place in the view is noted here and put back by afterLoad.
        if (FlashLineList *flashes = flashLineList())
            removeFlashLinesOfDocument(*flashes, document);
        if (ZNTQEForm)
            ZNTQEForm->rememberViewPlace(document, true);
    };
    DocumentHost::afterLoad = [](EditDocument *document) {
        if (ZNTQEForm)
            ZNTQEForm->rememberViewPlace(document, false);
    };
    DocumentHost::setStatusText = [](const char16_t *text, int flags) {
        if (ZNTQEForm && text)
            ZNTQEForm->SetStatusMessage(text, flags);
    };
    DocumentHost::disposeEditDocument = [](EditDocument *document) {
        if (ZNTQEForm)
            for (EditView *view : {ZNTQEForm->LMDEdit1, ZNTQEForm->LMDEdit2})
                if (view && view->editDocument() == document)
                    ZNTQEForm->setViewDocument(view, ZNTQEForm->MasterEditDocument);
        document->deleteLater();
    };
}

// Flag 0x1 does the one-time setup and implies 0x2. Flag 0x2 by itself rereads the multi-line
// option and can be repeated, whereas a second 0x1 would connect currentChanged again and handle a
// tab change twice.
void TZNTQEForm::ApplyTabControlStyle(DocumentTabStrip *strip, int flags)
{
    if (!strip)
        return;
    if (flags & 0x1) {
        // Each tab painted in its document's colour; the strip takes no
        // focus; a change of tab selects the document, a middle click
        // closes it (eventFilter).
        auto *style = new TabStripStyle();
        style->setParent(strip);
        strip->setStyle(style);
        strip->setFocusPolicy(Qt::NoFocus);
        strip->installEventFilter(this);
        connect(strip, &DocumentTabStrip::currentChanged, this, [this, strip](int) { TabControlChange(strip); });
        flags |= 0x2;
    }
    if ((flags & 0x2) && prgptr && prgptr->iface)
        strip->setMultiLine(prgptr->iface->Flags5 & 0x4000);
}

void TZNTQEForm::releaseTabStrips()
{
    // The hooks are cleared first, so that document code running during the rest of the teardown
    // no longer calls into this window.
    DocumentHost::currentDocument = nullptr;
    DocumentHost::updateTabName = nullptr;
    DocumentHost::disposeEditDocument = nullptr;
    DocumentHost::documentReplaced = nullptr;
    DocumentHost::documentStatusChanged = nullptr;
    DocumentHost::beforeLoad = nullptr;
    DocumentHost::afterLoad = nullptr;
    DocumentHost::setStatusText = nullptr;
    // The views' text sources go while the views still exist, each view
    // back on the master document whose line index they took.
    for (EditView *view : {LMDEdit1, LMDEdit2})
        setViewDocument(view, MasterEditDocument);
    for (auto &source : viewSources_)
        source.reset();
    if (!prgptr || !prgptr->vol || !prgptr->vol->tabinfoarray)
        return;
    PointerArrayManagerT<tabinfoclass> *strips = prgptr->vol->tabinfoarray;
    // Counts down so that removing a record does not shift the ones still to be visited. The test
    // on the two strips leaves records of other strips in the array.
    for (uint32_t i = strips->extent(); i-- > 0;) {
        tabinfoclass *info = strips->at(i);
        if (info && (info->tabControl == LMDTabControl1 || info->tabControl == LMDTabControl2))
            strips->removeAt(i);
    }
}

void TZNTQEForm::replaceDocumentInViews(fileinfoclass *old, fileinfoclass *newer)
{
    // The tabs hold the new version (the list's slot already does); views
    // that showed the old text show the new one at the same place.
    tabinfoclass::UpdateForFileInfoChange(vol().tabinfoarray, newer, old, newer->filearray ? newer->filearray
                                                                                          : vol().filearray,
                                          0x8 | 0x4);
    for (EditView *view : {LMDEdit1, LMDEdit2}) {
        // A view showing some other document is left alone, so the swap can touch neither, one or
        // both views.
        if (!view || !old->document || view->editDocument() != old->document)
            continue;
        // Both values are read before the switch, since afterwards the view reports the place in
        // the new text. The top line is restored last, so that it decides what is in view.
        const int top = view->topLine();
        const int caret = view->caretPosition();
        setViewDocument(view, newer->document);
        view->setCaretPosition(caret);
        view->setTopLine(top);
    }
    UpdateCaption(nullptr, nullptr);
}

// Called in pairs around a load, with before true and then false, and there is a single remembered
// place. The second call does nothing if the active view no longer shows the document; a view that
// is not active is not restored.
void TZNTQEForm::rememberViewPlace(EditDocument *document, bool before)
{
    if (!ActiveEditView || !document || ActiveEditView->editDocument() != document)
        return;
    if (before) {
        placeBeforeLoad_ = {ActiveEditView->topLine(), ActiveEditView->caretPosition()};
        return;
    }
    // The new text may be shorter, so both values are limited to it. A top line of 400 in a text
    // reloaded with 120 lines becomes 119, and the inner max keeps the limit from falling below 0.
    ActiveEditView->setCaretPosition(std::min(placeBeforeLoad_.second, document->length()));
    ActiveEditView->setTopLine(std::min(placeBeforeLoad_.first, std::max(0, document->lineCount() - 1)));
}

// Returns null for a view that is neither of the two, and for null itself, which is how callers
// notice that no strip is current. It reports nothing, unlike getCurrentTabControl.
DocumentTabStrip *TZNTQEForm::stripOfView(const EditView *view) const
{
    if (view && view == LMDEdit1)
        return LMDTabControl1;
    if (view && view == LMDEdit2)
        return LMDTabControl2;
    return nullptr;
}

// The one way to change what a view shows after setup, because parser, flashes, scroll bars,
// options and line number bar have to follow the text. A null document means the master document.
// Asking for the document already shown returns at once, so it cannot be used to apply changed
// options.
void TZNTQEForm::setViewDocument(EditView *view, EditDocument *document)
{
    if (!view)
        return;
    if (!document)
        document = MasterEditDocument;
    if (view->editDocument() == document)
        return;
    // The view's lexer colours through the shown document's parser.
    if (auto *lexer = qobject_cast<vandrel::SchemeLexer *>(view->lexer()))
        lexer->setParser(&DocumentSchemes::of(*document).parser().parser());
    // The flashes of the text shown so far go with it.
    if (FlashLineList *flashes = flashLineList())
        removeFlashLinesOfView(*flashes, view);
    // Painting is held back until the options and the line number bar fit the new text, so the
    // half-changed state is not drawn. The last two steps take just the view and therefore have to
    // come after setEditDocument.
    view->setUpdatesEnabled(false);
    applyPreciseScrollBars(view, document);
    view->setEditDocument(document);
    vandrel::mainwindow::applyDocumentOptions(view);
    vandrel::mainwindow::fitLineNumberBar(view);
    view->setUpdatesEnabled(true);
    if (insertion_)
        insertion_->forgetTypedChars();
    ForgetDynamicHelpPosition();
}

// Moves the views off the text and leaves the tabs as they are. Both views are checked because the
// same document can be shown in both.
void TZNTQEForm::documentClosing(fileinfoclass *document)
{
    if (!document)
        return;
    for (EditView *view : {LMDEdit1, LMDEdit2})
        if (view && document->document && view->editDocument() == document->document)
            setViewDocument(view, MasterEditDocument);
}

DocumentTabStrip *TZNTQEForm::getCurrentTabControl() const
{
    DocumentTabStrip *strip = stripOfView(ActiveEditView);
    if (!strip)
        ReportFunctionError(0, u"getCurrentTabControl", u"retval is NULL");
    return strip;
}

fileinfoclass *TZNTQEForm::getCurrentFileInfo() const
{
    DocumentTabStrip *strip = stripOfView(ActiveEditView);
    if (!strip || strip->count() == 0)
        return nullptr;
    // Despite being const, this can move the strip to its first tab when none is current. That may
    // emit currentChanged and so run TabControlChange.
    if (strip->currentIndex() < 0)
        strip->setCurrentIndex(0);
    return getFileInfoOfTab(strip, strip->currentIndex());
}

// ---- selection ----

int TZNTQEForm::selectTabWithIndex(DocumentTabStrip *strip, int index, uint32_t *outFlags, uint32_t flags)
{
    if (!TabSelectionEnabled)
        return 6;
    if (!strip)
        strip = stripOfView(ActiveEditView);
    if (!strip)
        return ZNTError(-5, u"selectTabWithIndex", 1);
    if (strip->count() == 0)
        return 4;
    index = clampTabIndex(index, strip->count(), strip->currentIndex());
    return selectTab(strip, getFileInfoOfTab(strip, index), outFlags, flags);
}

// Guards selectTabWork against running inside itself. Moving the strip there emits currentChanged,
// which leads through TabControlChange back to here; that inner call finds the depth above 0 and
// returns 5. Flag 0x8000 lets a deliberate nested selection through.
int TZNTQEForm::selectTab(DocumentTabStrip *strip, fileinfoclass *document, uint32_t *outFlags, uint32_t flags)
{
    if (!TabSelectionEnabled)
        return 6;
    if (selectDepth_ > 0 && !(flags & 0x8000))
        return 5;
    ++selectDepth_;
    // A destructor lowers the depth again, so every way out of selectTabWork restores it. A count
    // left too high would block later selections.
    struct Depth {
        int &depth;
        ~Depth() { --depth; }
    } depth{selectDepth_};
    return selectTabWork(strip, document, outFlags, flags);
}

// Returns 0 when done, 1 when the disk check answers 1, 2 when the document was already shown, 3
// while shutting down, 4 for a strip without tabs and 6 while selection is disabled; errors are
// negative. The numbers matter to callers: CloseFileTab reads 1 as changed on disk and 0 as looked
// at and unchanged.
int TZNTQEForm::selectTabWork(DocumentTabStrip *strip, fileinfoclass *document, uint32_t *outFlags, uint32_t flags)
{
    if (programShuttingDown() || shuttingDown())
        return 3;
    if (!TabSelectionEnabled)
        return 6;
    if (!document)
        return ReportFunctionError(-2, u"selectTabWork", u"ficptr is NULL");
    // 0x4000 hides the tab instead of showing it, so the focus must stay where it is.
    if (flags & 0x4000)
        flags |= 0x40;
    DocumentTabStrip *current = stripOfView(ActiveEditView);
    if (!strip)
        strip = current;
    if (!strip)
        return ZNTError(-5, u"selectTabWork", 1);
    // An empty strip has nothing to select. If neither strip has a tab they are filled first, yet
    // this call still returns 4 and leaves the document unselected.
    if (strip->count() == 0) {
        bool anyTabs = false;
        for (DocumentTabStrip *s : {LMDTabControl1, LMDTabControl2})
            anyTabs = anyTabs || s->count() > 0;
        if (!anyTabs && UpdateTabControls() < 0)
            return -1;
        return 4;
    }
    bool changed = flags & 0x10000;
    // A document without a tab here gives -1 and falls back to the current tab, or to tab 0 if
    // there is none. As the strip is known to hold a tab, the calls below get a valid index.
    int index = findTabIndex(strip, document);
    if (index >= strip->count())
        index = strip->count() - 1;
    if (index == -1)
        index = strip->currentIndex();
    if (index < 0)
        index = 0;
    tabinfoclass *info = tabInfoOf(strip);
    if (!info)
        return ReportFunctionError(-3, u"selectTabWork", u"tabinfo is NULL");
    if (!info->filearray)
        return ReportFunctionError(-4, u"selectTabWork", u"filearray is NULL");
    // With 0x2 a selection that would change nothing ends here, before the disk check. The view's
    // text is compared as well as the index, because a strip can already be on the tab while its
    // view still shows another document.
    if ((flags & 0x2) && index == strip->currentIndex() && info->editView &&
        info->editView->editDocument() == document->document)
        return 2;
    // The view keeps the place of the document it leaves and brings back
    // the place it had in the one it shows.
    if (!(flags & 0x4000) && info->editView && info->editView->editDocument() != document->document)
        setViewDocument(info->editView, document->document);
    // 0x2000 means the strip has already moved, as when the user clicked a tab, so it is left
    // alone. Such a caller passes 0x10000 to have the change counted all the same.
    if (!(flags & 0x2000)) {
        if (!(flags & 0x4000)) {
            strip->setTabVisible(index, true);
            if (strip->currentIndex() != index)
                strip->setCurrentIndex(index);
            changed = true;
        } else {
            strip->setTabVisible(index, false);
        }
        if (strip == current)
            UpdateFirstLastButtons(strip);
    }
    // 0x1C is 0x4, 0x8 and 0x10 together: the changed state, the insert mode and the caret
    // position. The bar describes the active view, so a selection in the other strip does not
    // touch it.
    if (changed && !(flags & 0x1000) && strip == current && document->document)
        UpdateStatusBar(0x1C, !document->document->isModified(), document->document->isReadOnly());
    document->checkSavedState();
    if (!(flags & 0x40) && strip == current && ActiveEditView && ActiveEditView->isVisible() &&
        ActiveEditView->isEnabled() && FocusAfterOpen)
        ActiveEditView->setFocus();
    if (strip == current && changed) {
        UpdateCaption(strip, document);
        RefreshDocumentResults(document, 0, 0);
        if (!(flags & 0x1000) && DocumentHost::updateMessageCountStatus)
            DocumentHost::updateMessageCountStatus();
    }
    if (flags & 0x4000)
        return 0;
    // A document shown is checked for changes on disk: 0x1 only tells, and
    // the selection's 0x40000 to 0x400000 become the check's 0x2 to 0x20
    // (which answers the question offers).
    uint32_t answers = outFlags && (*outFlags & 0x1) ? 0x1 : 0;
    // Shifting right by 17 turns 0x40000 into 0x2 and 0x400000 into 0x20. The 0x492000 that
    // TabControlChange passes gives 0x24, as its 0x10000 and 0x2000 fall off the end.
    const int checked = CheckForFileTimeChange((flags & 0x1) | ((flags >> 17) & 0x3E), &answers);
    // Bits 0x1, 0x4 and 0x8 are replaced by the new answers, while 0x10 is added and stays set
    // once it is there. A caller can thus pass the same variable to several selections and see
    // 0x10 from an earlier one.
    if (outFlags)
        *outFlags = (*outFlags & ~0xDu) | (answers & 0x1D);
    return checked == 1 ? 1 : 0;
}

// The buttons go to the first and last tab wholly in view, so they are compared with those. If
// tabs 2 to 6 are in view, both work on tab 4, the first is disabled on tab 2 and the last on tab
// 6.
void TZNTQEForm::UpdateFirstLastButtons(DocumentTabStrip *strip)
{
    if (!strip)
        strip = stripOfView(ActiveEditView);
    if (!strip)
        return;
    // The buttons are the window's own actions, as every named action is:
    // one look over its children finds both, where a search of the whole
    // window (menus, toolbars, views) for each took most of a tab change.
    QAction *first = nullptr;
    QAction *last = nullptr;
    for (QObject *child : children()) {
        auto *action = qobject_cast<QAction *>(child);
        if (!action)
            continue;
        const QString name = action->objectName();
        if (!first && name == u"FirstTabBtn")
            first = action;
        else if (!last && name == u"LastTabBtn")
            last = action;
    }
    const int current = strip->currentIndex();
    if (first)
        first->setEnabled(current > 0 && current > firstVisibleTab(strip));
    if (last)
        last->setEnabled(strip->count() >= 2 && current < lastVisibleTab(strip));
}

namespace {

// Which tabs the strip shows whole at the moment (not under its scroll
// buttons).
std::vector<bool> visibleTabs(const DocumentTabStrip *strip)
{
    std::vector<bool> visible(std::size_t(std::max(0, strip->count())), false);
    const QRect area = strip->tabArea();
    for (int i = 0; i < strip->count(); ++i)
        visible[std::size_t(i)] = strip->isTabVisible(i) && area.contains(strip->tabRect(i));
    return visible;
}

} // namespace

int TZNTQEForm::firstVisibleTab(DocumentTabStrip *strip) const
{
    return strip ? firstVisibleIndex(visibleTabs(strip)) : 0;
}

int TZNTQEForm::lastVisibleTab(DocumentTabStrip *strip) const
{
    return strip ? lastVisibleIndex(visibleTabs(strip)) : 0;
}

// A null strip stands for the first one. The strip serves to find the document list; the rename
// itself is given the array of all records.
int TZNTQEForm::UpdateTab(DocumentTabStrip *strip, fileinfoclass *document)
{
    tabinfoclass *info = tabInfoOf(strip ? strip : LMDTabControl1);
    if (!info)
        return ReportFunctionError(-3, u"UpdateTab", u"tabinfo is NULL");
    if (tabinfoclass::UpdateTabName(vol().tabinfoarray, document, info->filearray, 0) < 0)
        return ReportFunctionError(-2, u"UpdateTab", u"UpdateTabName() failed");
    return 0;
}

// Gives every strip that has no tabs a blank document, so that its view has something to show.
// Strips with tabs are passed over, which makes repeated calls harmless. It stops at the first
// AddNewFileTab result other than 0 and returns that, leaving later strips unfilled.
int TZNTQEForm::UpdateTabControls(uint32_t openFlags)
{
    if (programShuttingDown() || shuttingDown())
        return 1;
    if (!vol().tabinfoarray || vol().tabinfoarray->extent() == 0)
        return ReportFunctionError(-1, u"UpdateTabControls", u"no tabs in tabinfoarray");
    bool filled = false;
    for (uint32_t i = 0; i < vol().tabinfoarray->extent(); ++i) {
        tabinfoclass *info = vol().tabinfoarray->at(i);
        if (!info || !info->tabControl || info->tabControl->count() > 0 || vol().exiting)
            continue;
        // ReplaceableBlank marks the tab as a filler. The caller's openFlags are added to these
        // flags and do not replace them.
        AddNewFileTabParmClass parms(nullptr, -1, OpenFlag::SelectFlag4 | OpenFlag::ReplaceableBlank | openFlags);
        parms.tabControl = info->tabControl;
        const int result = AddNewFileTab(parms);
        if (result != 0)
            return result;
        filled = true;
        if (vol().ready && info->editView && info->editView->isVisible())
            info->editView->setFocus();
    }
    if (filled)
        UpdateCaption(nullptr, nullptr);
    return 0;
}

void TZNTQEForm::UpdateCaption(DocumentTabStrip *strip, fileinfoclass *document)
{
    std::optional<std::u16string> caption;
    if (shuttingDown()) {
        caption = BuildCaption(true, true, nullptr);
    } else {
        if (!strip)
            strip = stripOfView(ActiveEditView);
        // The caption is built from the strip's current tab, not from the document passed in. That
        // argument is just compared with it, and BuildCaption is told whether they match; null
        // counts as a match, so UpdateCaption(nullptr, nullptr) refreshes whatever is current.
        fileinfoclass *current = strip ? getFileInfoOfTab(strip, strip->currentIndex()) : nullptr;
        CaptionDocument shown;
        if (current) {
            StrStoreW name;
            shown.name = std::u16string(current->getName(name, 0x200).view());
            shown.modified = current->document && current->document->isModified();
            shown.readOnly = current->document && current->document->isReadOnly();
        }
        caption = BuildCaption(false, !document || document == current, current ? &shown : nullptr);
    }
    // No caption means the title should stay as it is, which differs from an empty caption.
    if (!caption)
        return;
    CaptionText = *caption;
    setWindowTitle(qs(CaptionText));
}

// ---- closing ----

int TZNTQEForm::CloseFileTab(DocumentTabStrip *strip, fileinfoclass *document, uint32_t flags)
{
    if (programShuttingDown() || shuttingDown())
        return 2;
    if (!strip)
        return ZNTError(-1, u"CloseFileTab", 1);
    if (!document)
        return ReportFunctionError(-2, u"CloseFileTab", u"ficptr is NULL");
    const int index = findTabIndex(strip, document);
    if (index < 0)
        return ReportFunctionError(-7, u"CloseFileTab", u"tabindextoclose<0");
    // Noted before the tab is deleted, as the strip's current index may be different afterwards.
    const bool wasCurrent = index == strip->currentIndex();
    int result = 0;
    if (document->document && document->document->isModified() && !(flags & 0x2)) {
        int answer = vandrel::taskbox::FirstCustom; // "&Save" without asking with 0x4000
        bool changedOnDisk = false;
        if (!(flags & 0x4000)) {
            // The selection tells of a change on disk (only telling: the
            // question below says it); a tab that was already current, or
            // that no selection looked at, is looked at here.
            const int selected = selectTab(strip, document, nullptr, (flags & 0x10) ? 0x1 : 0x3);
            // If the tab was already current, selectTab returns 2 without looking at the disk, so
            // the check is made here. A result of 0 means the selection has looked and found
            // nothing, and the second check is skipped.
            changedOnDisk = selected == 1 || (selected != 0 && document == getCurrentFileInfo() &&
                                              CheckForFileTimeChange(0x1, nullptr) == 1);
            StrStoreW name;
            std::u16string instruction =
                u"Save changes to \"" + std::u16string(document->getName(name, 1).view()) + u"\"?";
            QVTDInfo info(this);
            info.addButton(u"&Save");
            info.addButton(u"Do&n't Save");
            if (flags & 0x8000)
                info.addButton(u"Save &All");
            info.displayFlags |= vandrel::taskbox::RemoveOk;
            if (flags & 0x1)
                info.displayFlags |= vandrel::taskbox::AddCancel;
            if (changedOnDisk) {
                constexpr char16_t kAlsoChanged[] =
                    u"This file has also changed on disk. If you save, then the changes on disk will be lost.";
                instruction += u"\n\n";
                instruction += kAlsoChanged;
                info.setFooterWarning(kAlsoChanged, 0);
            } else {
                addChangesLostWarning(&info, 1);
            }
            answer = vandrel::showTaskMessage(this, u"", u"Vandrel: Save Changes?", 0x10020, instruction.c_str(),
                                              &info);
        }
        // The buttons are numbered in the order they were added: FirstCustom is Save, +1 is Don't
        // Save and +2 is Save All. A further button has to go after these or the numbers here
        // change meaning.
        if (answer == vandrel::taskbox::FirstCustom || answer == vandrel::taskbox::FirstCustom + 2) {
            // An untitled document is saved through Save As; a save that
            // fails leaves it where it was. The user who chose to save over
            // changes on disk was told so just now and is not asked again.
            const int saved = SaveFileTab(strip, document, changedOnDisk ? 0x4 : 0, nullptr);
            if (saved == 1)
                return 1;
            if (saved != 0)
                return -3;
            if (answer == vandrel::taskbox::FirstCustom + 2)
                result = 3;
        } else if (answer != vandrel::taskbox::FirstCustom + 1) {
            return 1;
        }
    }
    // 0x10000 asks and saves but keeps the tab, for a caller that wants the answers before it
    // closes anything.
    if (flags & 0x10000)
        return result;
    // The name is copied now because the document may no longer exist after DeleteTab, and the
    // status message still needs it.
    StrStoreW fileName;
    document->getName(fileName, 1);
    uint32_t deleteFlags = 0x1;
    if (flags & 0x10)
        deleteFlags |= 0x2;
    if (flags & 0x20)
        deleteFlags |= 0x4;
    deleteFlags |= flags & 0x1000;
    tabinfoclass::DeleteTab(vol().tabinfoarray, document, tabInfoOf(strip)->filearray, deleteFlags);
    if (!(flags & 0x10) && wasCurrent && strip->count() > 0) {
        uint32_t selectFlags = 0x10000 | (flags & 0x1000) | ((flags & 0x20) ? 0x4 : 0) | ((flags & 0x2000) ? 0x40 : 0);
        // The same index is now the tab that followed the closed one. Closing tab 1 of 5 selects
        // the new tab 1; closing tab 4, the last, leaves four tabs and gives min(4, 3) = 3.
        selectTabWithIndex(strip, std::min(index, strip->count() - 1), nullptr, selectFlags);
    }
    if (!(flags & 0x1000) && !(flags & 0x4))
        SetStatusMessage(u"Closed \"" + std::u16string(fileName.view()) + u"\".", StatusSuccess);
    // Runs after the selection above, so it adds a blank tab when the last document has gone. A
    // caller passing 0x40 takes on keeping the strip filled.
    if (!(flags & 0x40))
        UpdateTabControls();
    UpdateInterface(0x10);
    UpdateCaption(nullptr, nullptr);
    return result;
}

// ---- commands and events ----

void TZNTQEForm::FirstTabBtnClick(QObject *)
{
    if (shuttingDown())
        return;
    DocumentTabStrip *strip = stripOfView(ActiveEditView);
    if (strip)
        selectTabWithIndex(strip, firstVisibleTab(strip), nullptr, 0);
}

void TZNTQEForm::LastTabBtnClick(QObject *)
{
    if (shuttingDown())
        return;
    DocumentTabStrip *strip = stripOfView(ActiveEditView);
    if (strip)
        selectTabWithIndex(strip, lastVisibleTab(strip), nullptr, 0);
}

void TZNTQEForm::FileCloseClick(QObject *)
{
    if (shuttingDown())
        return;
    DocumentTabStrip *strip = stripOfView(ActiveEditView);
    // getCurrentFileInfo also covers a strip without tabs by returning null. The 0x1 adds a Cancel
    // button to the save question.
    if (fileinfoclass *document = getCurrentFileInfo())
        CloseFileTab(strip, document, 0x1);
}

void TZNTQEForm::ViewNextDocumentClick(QObject *)
{
    if (shuttingDown() || !vol().ready)
        return;
    DocumentTabStrip *strip = stripOfView(ActiveEditView);
    // 0x2 makes this a no-op when the neighbour turns out to be the tab already shown.
    if (strip && strip->count() > 0)
        selectTabWithIndex(strip, neighbourTabIndex(strip->currentIndex(), strip->count(), true), nullptr, 0x2);
}

void TZNTQEForm::ViewPreviousDocumentClick(QObject *)
{
    if (shuttingDown() || !vol().ready)
        return;
    DocumentTabStrip *strip = stripOfView(ActiveEditView);
    if (strip && strip->count() > 0)
        selectTabWithIndex(strip, neighbourTabIndex(strip->currentIndex(), strip->count(), false), nullptr, 0x2);
}

void TZNTQEForm::TabControlChange(DocumentTabStrip *strip)
{
    // A tab that is being added has no document yet.
    if (shuttingDown() || !strip || !getFileInfoOfTab(strip, strip->currentIndex()))
        return;
    // Held during the focus change below. setFocus reaches LMDEditEnter through eventFilter, which
    // would otherwise select the same tab a second time and repeat the disk check.
    tabChangeGuard_ = true;
    selectTabWithIndex(strip, strip->currentIndex(), nullptr, 0x492000);
    tabinfoclass *info = tabInfoOf(strip);
    // A depth above 0 means selectTabWork moved the strip itself and decides about the focus. For
    // a user's click the focus change also makes this view the active one and updates the caption,
    // when the click was in the other strip.
    if (FocusAfterOpen && info && info->editView && info->editView->isVisible() && selectDepth_ == 0)
        info->editView->setFocus();
    tabChangeGuard_ = false;
}

void TZNTQEForm::LMDEditEnter(EditView *view)
{
    if (shuttingDown() || !view)
        return;
    if (view != ActiveEditView) {
        // Set before the selection below, whose null strip is resolved through ActiveEditView and
        // so means the strip of the view just entered.
        ActiveEditView = view;
        UpdateCaption(nullptr, nullptr);
    }
    if (!tabChangeGuard_)
        selectTabWithIndex(nullptr, -1, nullptr, 0);
}

bool TZNTQEForm::eventFilter(QObject *watched, QEvent *event)
{
    // The focus event is not consumed: after the bookkeeping it goes on to the view, which needs
    // it itself.
    if (event->type() == QEvent::FocusIn && (watched == LMDEdit1 || watched == LMDEdit2))
        LMDEditEnter(static_cast<EditView *>(watched));
    if (event->type() == QEvent::MouseButtonPress && (watched == LMDTabControl1 || watched == LMDTabControl2)) {
        auto *strip = static_cast<DocumentTabStrip *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::MiddleButton && strip->count() > 0) {
            // A click past the tabs finds none and closes the last one. Returning true keeps the
            // press from the strip, so a middle click does not also select a tab.
            int index = strip->tabAt(mouse->position().toPoint());
            if (index < 0)
                index = strip->count() - 1;
            if (fileinfoclass *document = getFileInfoOfTab(strip, index))
                CloseFileTab(strip, document, 0x1);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- status bar ----

int TZNTQEForm::UpdateStatusBar(int flags, bool saved, bool readOnly)
{
    if (shuttingDown() || !prgptr->vol->ready)
        return 0;
    // Remembers the state on show as a bit and skips setting the same text again. 0x80 resets it
    // to 0, which matches no state, so the next call writes the label.
    auto setState = [this](int bit, const char *text) {
        if (statusStateShown_ == bit)
            return;
        statusStateShown_ = bit;
        DocModifiedStatusBarLabel->setText(QString::fromLatin1(text));
    };
    // Takes the state from the current document and overwrites the caller's saved and readOnly.
    // Without a document the label is cleared through 0x80.
    if (flags & 0x40) {
        fileinfoclass *document = getCurrentFileInfo();
        if (document && document->document) {
            flags |= 0x4;
            saved = !document->document->isModified();
            readOnly = document->document->isReadOnly();
        } else {
            flags |= 0x80;
        }
    }
    if (flags & 0x1)
        setState(0x2, "CHANGED");
    if (flags & 0x2)
        setState(0x4, "UNCHANGED");
    if (flags & 0x20)
        setState(0x1, "READ ONLY");
    if (flags & 0x4) {
        // Read only is tested first, so a read-only document is shown as such whether or not it is
        // modified.
        if (readOnly)
            setState(0x1, "READ ONLY");
        else if (saved)
            setState(0x4, "UNCHANGED");
        else
            setState(0x2, "CHANGED");
    }
    if ((flags & 0x8) && ActiveEditView)
        EditorStatusBarInsOvrLabel->setText(ActiveEditView->overwriteMode() ? QStringLiteral("OVR")
                                                                           : QStringLiteral("INS"));
    if (flags & 0x10) {
        EditDocument *text = ActiveEditView ? ActiveEditView->editDocument() : nullptr;
        if (!text || text == MasterEditDocument) {
            DocLocationStatusBarLabel->clear();
        } else {
            const int caret = ActiveEditView->caretPosition();
            const int line = text->lineFromPosition(caret);
            const int column = caret - text->lineStart(line);
            DocLocationStatusBarLabel->setText(QString::number(line + 1) + QStringLiteral(": ") +
                                               QString::number(column + 1));
        }
    }
    if (flags & 0x80) {
        statusStateShown_ = 0;
        DocModifiedStatusBarLabel->clear();
    }
    return 0;
}
