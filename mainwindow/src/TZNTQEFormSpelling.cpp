// Spell checking: the current document (F7), every document of the current
// tab strip (Shift+F7), the selection, and the spelling options.
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/EditingCommands.h"
#include "mainwindow/SpellCheckDialog.h"
#include "mainwindow/TZNTQEForm.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "editing/SpellCheckSession.h"
#include "mainwindow/Caption.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/EditViewEditing.h"

#include <QApplication>

using namespace vandrel::mainwindow;

namespace {

bool mayRun()
{
    return prgptr && prgptr->vol && prgptr->vol->ready && !prgptr->vol->exiting && !QCoreApplication::closingDown();
}

// The view a check works on: the focused editor view when it is writable
// and not the active one, else the active editor view.
EditView *spellTargetView(TZNTQEForm &form, int flags)
{
    if (!(flags & 0x1))
        return nullptr;
    EditView *focused = form.editing().focusedView();
    if (!focused || focused == form.ActiveEditView || !focused->editDocument() ||
        focused->editDocument()->isReadOnly())
        return form.ActiveEditView;
    return focused;
}

// Whether the view may be checked; reason 0x1 blank, 0x2 read only.
bool canSpellCheck(const EditView *view, int &reason)
{
    reason = 0;
    const EditDocument *document = view ? view->editDocument() : nullptr;
    if (!document || isDocumentBlank(document))
        reason |= 0x1;
    if (document && document->isReadOnly())
        reason |= 0x2;
    return reason == 0;
}

bool isPage(const fileinfoclass *document)
{
    if (!document)
        return true;
    const int type = document->fileType;
    return type == 1 || type == 33 || type == 22 || type == 7 || type == 0;
}

// Dual capitals are not checked during a check; the setting comes back
// however the check ends.
class DualCapsOff {
public:
    explicit DualCapsOff(vandrel::editing::SpellChecker &checker) : checker_(checker), saved_(checker.options.dualCaps)
    {
        checker_.options.dualCaps = false;
    }
    ~DualCapsOff() { checker_.options.dualCaps = saved_; }
    DualCapsOff(const DualCapsOff &) = delete;
    DualCapsOff &operator=(const DualCapsOff &) = delete;

private:
    vandrel::editing::SpellChecker &checker_;
    bool saved_;
};

} // namespace

int TZNTQEForm::QVSpellCheckInForm(QObject *sender, int mode)
{
    if (!mayRun())
        return 2;
    EditingCommands &ed = editing();
    DualCapsOff dualCaps(ed.speller());
    if (mode & 0x2) {
        DocumentTabStrip *strip = getCurrentTabControl();
        if (!strip)
            return -3;
        const int tabs = strip->count();
        for (int i = 0; i < tabs; ++i) {
            selectTabWithIndex(strip, i, nullptr, 0x2);
            const bool last = i + 1 == tabs;
            // A tab that is not checked (blank, read only) was not cancelled
            // either: the question is about this tab's check alone.
            ed.cancelled = false;
            QVSpellCheckInForm(sender, last ? 0x1 : 0x5);
            if (!last && ed.cancelled &&
                vandrel::showTaskMessage(this, u"Cancel all remaining spell checks?",
                                         u"Vandrel: Cancel Remaining Spell Checks?", 0x10024, u"Cancel spell checks?",
                                         nullptr) == vandrel::taskbox::Yes)
                break;
        }
        return 0;
    }
    if (!(mode & 0x1))
        return 0;
    EditView *view = spellTargetView(*this, 0x1);
    // Without a view there is nothing to call empty.
    if (!view)
        return -4;
    int reason = 0;
    if (!canSpellCheck(view, reason)) {
        const char16_t *text = (reason & 0x1)   ? u"Can't spell check an empty document."
                               : (reason & 0x2) ? u"Can't spell check a read only document."
                                                : u"Can't spell check this document.";
        ShowMessageBox(text, u"Vandrel: Cannot Spell Check", nullptr, text, MessageBoxError);
        return 0;
    }
    if (!ed.spellerReady())
        return 0;
    EditDocument *document = view->editDocument();
    const auto walk = isPage(static_cast<fileinfoclass *>(document->tag)) ? vandrel::editing::WalkMode::Markup
                                                                          : vandrel::editing::WalkMode::PlainText;
    int start = 0, end = -1, origin = view->caretPosition();
    if (mode & 0x8) {
        SetStatusMessage(u"Beginning spell check for selected text only...", StatusSuccess);
        start = editview::selectionStart(*view);
        end = editview::selectionEnd(*view);
        origin = start;
    } else {
        SetStatusMessage(u"Beginning smart spell check...", StatusSuccess);
    }
    vandrel::editing::SpellCheckSession session(ed.speller(), document->text(), walk, start, end, origin);
    session.onEdit = [view](int at, int length, const std::u16string &replacement) {
        editview::replaceRange(*view, at, length, replacement);
    };
    ed.checking = true;
    ed.cancelled = false;
    {
        SpellCheckDialog dialog(this, session);
        dialog.showWord = [view](const vandrel::editing::WordSpan &word) {
            editview::showRange(*view, word.start, word.end());
        };
        dialog.run();
    }
    ed.checking = false;
    ed.cancelled = session.cancelled();
    // After every check: the configuration is kept, the squiggles follow.
    ed.saveSpellConfiguration();
    if (!(mode & 0x4))
        ShowMessageBox(session.endMessage(), u"Vandrel: Spell Check", nullptr,
                       session.cancelled() ? u"Spell check cancelled." : u"Spell check complete.",
                       MessageBoxInformation | MessageBoxNoEcho);
    return 0;
}

void TZNTQEForm::ToolsSpellCheckClick(QObject *sender) { QVSpellCheckInForm(sender, 0x1); }
void TZNTQEForm::ToolsSpellCheckAllClick(QObject *sender) { QVSpellCheckInForm(sender, 0x2); }
void TZNTQEForm::EditorPopupSpellCheckClick(QObject *sender) { QVSpellCheckInForm(sender, 0x9); }

void TZNTQEForm::OptionsSpellCheckerClick(QObject *)
{
    if (!mayRun())
        return;
    EditingCommands &ed = editing();
    ed.speller().options.liveSpelling = prgptr->iface->Flags3 & 0x80;
    // The options dialog and the save, as the engine asks for them too.
    ed.showSpellOptions();
    ed.saveSpellConfiguration();
}
