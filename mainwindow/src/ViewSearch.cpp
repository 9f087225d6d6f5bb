/*
 * Finds and replaces text in an editor view, with the matching done by TextSearch on a copy of the
 * document's text. findFirst and findNext pick a start offset and a scope; findFrom runs the
 * search and shows the match. replaceNext changes the selection when it is exactly a match and
 * goes on through findNext, so the selection carries the state from one call to the next.
 * replaceAll collects its edits before it changes the document. Searches with a progress box let
 * other events run, so their results are checked against the current text before use.
 */
#include "mainwindow/ViewSearch.h"

#include "SearchProgress.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/EditViewEditing.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace vandrel::mainwindow {

using editing::SearchMatch;
using editing::SearchStatus;
using editing::TextSearch;

namespace {

// Offsets into the text; a match may end exactly at end but not beyond it.
struct Scope {
    int start = 0;
    int end = 0;
};

// A request for the selection falls back to the whole text when nothing is selected.
Scope scopeOf(const EditView &view, const SearchArguments &args, int size)
{
    if (args.selectedOnly && view.hasSelectedText())
        return {editview::selectionStart(view), editview::selectionEnd(view)};
    return {0, size};
}

bool prepare(TextSearch &search, const SearchArguments &args, std::u16string &error)
{
    if (search.compile(args.text, args.flags))
        return true;
    error = search.error();
    return false;
}

// NotFound is left out: it is an ordinary outcome and carries no error text.
bool isFailure(SearchStatus status)
{
    return status == SearchStatus::TooComplex || status == SearchStatus::BadExpression ||
           status == SearchStatus::Stopped || status == SearchStatus::Cancelled;
}

// While a long search ran, other events did too: its results hold only when
// the view still shows the same, unchanged text.
bool stillTheSame(const EditView &view, const QPointer<EditDocument> &document, const std::u16string &text,
                  const SearchProgress &progress)
{
    // Without events nothing else could touch the document, which spares comparing the whole text.
    // Otherwise the QPointer is tested first, as it turns null when the document is destroyed.
    if (!progress.eventsRan())
        return true;
    return document && view.editDocument() == document && document->text() == text;
}

// Searches from one offset and shows the match if it lies in the scope. skipEmptyAt names an
// offset where an empty match does not count; the default -1 equals no offset and so turns this
// off.
ViewSearchResult findFrom(EditView &view, const SearchArguments &args, int from, const Scope &scope,
                          std::u16string &error, int skipEmptyAt = -1)
{
    EditDocument *document = view.editDocument();
    if (!document)
        return ViewSearchResult::NotFound;
    TextSearch search;
    if (!prepare(search, args, error))
        return ViewSearchResult::Failed;
    const std::u16string text = document->text();
    SearchMatch m;
    SearchStatus status;
    if (args.backward) {
        // Backwards means every match from the text's start on: bound, with
        // its progress box.
        const QPointer<EditDocument> watched(document);
        SearchProgress progress(&view, QStringLiteral("Searching..."));
        status = search.findBackward(text, from, m, &progress.bound());
        // Steps one back from the empty match to get past it. At offset 0 there is nothing before
        // it, so the search ends.
        if (status == SearchStatus::Found && m.length == 0 && m.start == skipEmptyAt)
            status = m.start > 0 ? search.findBackward(text, m.start - 1, m, &progress.bound()) : SearchStatus::NotFound;
        if (status == SearchStatus::Found && m.start < scope.start)
            status = SearchStatus::NotFound;
        // Checked before the status is used, since the offsets in m belong to the copied text and
        // may mean nothing in a changed document.
        if (!stillTheSame(view, watched, text, progress)) {
            error = u"The document changed while the search ran.";
            return ViewSearchResult::Failed;
        }
    } else {
        status = search.findForward(text, from, m);
        // An expression that can match nothing would otherwise be found at the caret again and
        // again; starting one further lets repeated searches advance.
        if (status == SearchStatus::Found && m.length == 0 && m.start == skipEmptyAt)
            status = search.findForward(text, m.start + 1, m);
        // The search itself knows nothing of the scope's end. With a scope of 10 to 20, a match
        // from 18 to 22 counts as not found.
        if (status == SearchStatus::Found && m.end() > scope.end)
            status = SearchStatus::NotFound;
    }
    if (isFailure(status)) {
        error = search.error();
        return ViewSearchResult::Failed;
    }
    if (status != SearchStatus::Found)
        return ViewSearchResult::NotFound;
    editview::showRange(view, m.start, m.end());
    return ViewSearchResult::Found;
}

// Asks through ViewSearch::confirm when that is set, and otherwise with a message box.
ConfirmAnswer askAbout(EditView &view, const std::u16string &text)
{
    if (ViewSearch::confirm)
        return ViewSearch::confirm(view, text);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Vandrel: Confirm Replace"),
                    QStringLiteral("Replace this occurrence of \"%1\"?")
                        .arg(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()))),
                    QMessageBox::NoButton, &view);
    // The text comes from the document, so something like <b> must appear as typed and not be
    // taken for rich text.
    box.setTextFormat(Qt::PlainText);
    QPushButton *yes = box.addButton(QMessageBox::Yes);
    QPushButton *no = box.addButton(QMessageBox::No);
    QPushButton *all = box.addButton(QStringLiteral("&All"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == yes)
        return ConfirmAnswer::Yes;
    if (box.clickedButton() == no)
        return ConfirmAnswer::No;
    if (box.clickedButton() == all)
        return ConfirmAnswer::All;
    // Closing the box without one of the other buttons counts as Cancel too.
    return ConfirmAnswer::Cancel;
}

} // namespace

ViewSearchResult ViewSearch::findFirst(EditView &view, const SearchArguments &args, std::u16string &error)
{
    if (!view.editDocument())
        return ViewSearchResult::NotFound;
    const Scope scope = scopeOf(view, args, view.editDocument()->length());
    // Forward searches begin at the scope's start and backward ones at its end. The caret replaces
    // that edge unless a selection is being searched, where the whole selection counts.
    int from = args.backward ? scope.end : scope.start;
    if (args.fromCaret && !(args.selectedOnly && view.hasSelectedText()))
        from = view.caretPosition();
    return findFrom(view, args, from, scope, error);
}

ViewSearchResult ViewSearch::findNext(EditView &view, const SearchArguments &args, std::u16string &error)
{
    if (!view.editDocument())
        return ViewSearchResult::NotFound;
    // The selection is normally the previous match, so it cannot limit this search; selectedOnly
    // is ignored here. With 10 to 14 selected, a forward search goes on from 14 and a backward one
    // from 10.
    const Scope scope{0, view.editDocument()->length()};
    const int start = editview::selectionStart(view);
    const int end = editview::selectionEnd(view);
    // An empty match at the caret is not found again.
    return findFrom(view, args, args.backward ? start : end, scope, error, start == end ? start : -1);
}

// The result tells whether a next match was found, not whether something was replaced. When the
// selection is not a match, the call just finds the next one.
ViewSearchResult ViewSearch::replaceNext(EditView &view, const SearchArguments &args, std::u16string &error)
{
    EditDocument *document = view.editDocument();
    if (!document)
        return ViewSearchResult::NotFound;
    TextSearch search;
    if (!prepare(search, args, error))
        return ViewSearchResult::Failed;
    const int start = editview::selectionStart(view);
    const int end = editview::selectionEnd(view);
    const std::u16string text = document->text();
    SearchMatch m;
    // Searching the full text from the selection's start, and not the selected text alone, lets an
    // expression see what surrounds the match.
    const SearchStatus status = search.findForward(text, start, m);
    if (isFailure(status)) {
        error = search.error();
        return ViewSearchResult::Failed;
    }
    if (status == SearchStatus::Found && m.start == start && m.end() == end && !document->isReadOnly()) {
        const std::u16string with = search.replacementFor(text, m, args.replacement);
        editview::replaceRange(view, m.start, m.length, with);
        // Leaves the caret behind the new text, so the search that follows does not find a match
        // inside it: three characters at 10 replaced by five put the caret at 15. Going backwards,
        // the caret belongs in front for the same reason.
        view.setCaretPosition(m.start + static_cast<int>(with.size()));
        if (args.backward)
            view.setCaretPosition(m.start);
    }
    return findNext(view, args, error);
}

// Returns the number of replacements, 0 when there is nothing to do or the document is read-only,
// and -1 with error set on failure. After a Cancel among the questions, cancelled is true and the
// count covers the matches already agreed to.
int ViewSearch::replaceAll(EditView &view, const SearchArguments &args, std::u16string &error, bool &cancelled)
{
    cancelled = false;
    EditDocument *document = view.editDocument();
    if (!document || document->isReadOnly())
        return 0;
    TextSearch search;
    if (!prepare(search, args, error))
        return -1;
    const std::u16string text = document->text();
    Scope scope = scopeOf(view, args, static_cast<int>(text.size()));
    // From the caret means from there to the end, or from the start up to the caret when going
    // backwards.
    if (args.fromCaret && !(args.selectedOnly && view.hasSelectedText())) {
        if (args.backward)
            scope.end = view.caretPosition();
        else
            scope.start = view.caretPosition();
    }
    // Every match is found first, within the bound, on a copy of the text:
    // a stop or a cancel leaves the document as it was.
    TextSearch::ReplaceAllResult result;
    {
        // The block ends the progress box before the questions or the edits begin.
        const QPointer<EditDocument> watched(document);
        SearchProgress progress(&view, QStringLiteral("Replacing..."));
        result = search.replaceAll(text, args.replacement, scope.start, scope.end, &progress.bound());
        if (isFailure(result.status)) {
            error = search.error();
            cancelled = result.status == SearchStatus::Cancelled;
            return -1;
        }
        if (!stillTheSame(view, watched, text, progress)) {
            error = u"The document changed while the replace ran. Nothing was replaced.";
            return -1;
        }
    }
    std::vector<TextSearch::Edit> edits = std::move(result.edits);
    if (args.confirm) {
        // Ask about each in turn; the text does not move before the asked
        // one because the replacements are made from the last one back.
        std::vector<TextSearch::Edit> chosen;
        bool all = false;
        for (const TextSearch::Edit &e : edits) {
            if (!all) {
                editview::showRange(view, e.start, e.start + e.length);
                const ConfirmAnswer answer = askAbout(view, text.substr(static_cast<size_t>(e.start),
                                                                        static_cast<size_t>(e.length)));
                // Stops the asking, but matches accepted earlier stay chosen and are still
                // replaced.
                if (answer == ConfirmAnswer::Cancel) {
                    cancelled = true;
                    break;
                }
                if (answer == ConfirmAnswer::No)
                    continue;
                // All covers this match as well, which is added below, and the later ones are
                // added without a question.
                all = answer == ConfirmAnswer::All;
            }
            chosen.push_back(e);
        }
        edits = std::move(chosen);
    }
    if (edits.empty())
        return 0;
    const ManyEdits many(*document);
    // Groups the edits so that a single undo takes them all back.
    document->beginUndoAction();
    // With edits at 5 and 20, changing 20 first leaves offset 5 valid; the other order would shift
    // the second place by the difference in length.
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        // An empty match has nothing to delete and an empty replacement nothing to insert, so each
        // half is skipped on its own.
        if (it->length > 0)
            document->deleteText(it->start, it->length);
        if (!it->replacement.empty())
            document->insertText(it->start, it->replacement);
    }
    document->endUndoAction();
    return static_cast<int>(edits.size());
}

} // namespace vandrel::mainwindow
