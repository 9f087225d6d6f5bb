// The window's editing state and helpers behind the Search, Edit and
// spelling commands: each view's search arguments, the clipboard with its
// retries, the selected-text tools menu, the spell checker with its dialog
// and live spelling. The command handlers of TZNTQEForm stay thin and call
// in here.
#pragma once

#include "editing/SelectedTextTools.h"
#include "editing/SpellChecker.h"
#include "editing/SpellWordWalker.h"
#include "mainwindow/ViewSearch.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class EditDocument;
class EditView;
class QMenu;
class TZNTQEForm;

namespace vandrel::mainwindow {

class EditingCommands final : public QObject {
public:
    explicit EditingCommands(TZNTQEForm &form);
    ~EditingCommands() override;

    // Menus made at run time (bookmarks, the Selection submenu, the editor
    // pop-up menu) and the views' watchers.
    void install();

    // The editor view with the focus in this window, or null.
    EditView *focusedView() const;

    // ---- Search: each view's arguments and what it did last ----
    struct ViewSearchState {
        SearchArguments args;
        int state = 0; // 0 nothing yet, 1 a search, 2 a replace
    };
    ViewSearchState &searchState(EditView *view);

    // ---- Clipboard ----
    // Runs the operation; when it throws or reports failure it is tried
    // again after 100 ms, up to 10 retries, then the box is shown. True
    // when it worked.
    bool withClipboardRetries(const std::function<bool()> &operation);
    // Waits between tries (tests make it instant).
    std::function<void(int milliseconds)> wait;
    // Tests make the clipboard busy: an attempt fails while this throws or
    // returns true.
    std::function<bool()> clipboardBusy;

    // ---- Selected-text tools ----
    QMenu *selectionMenu() const { return selectionMenu_; }
    void runTextTool(QObject *sender, editing::TextTool tool);
    // Puts a tool's new text in place of the view's selection (with the
    // document's own line breaks when given) and reports it; a read-only
    // document or view is left as it is and says so.
    void putBack(EditView &view, const editing::TextToolResult &result, std::u16string_view lineBreak = {});
    // Records a tool or command for Repeat Last (the window's insertion
    // commands install it).
    std::function<void(QObject *sender)> recordRepeat;
    // The custom element's prompt (tests give their own): false on cancel.
    std::function<bool(std::u16string &element)> askElement;
    std::u16string lastElement; // shown by the next prompt

    // ---- Spelling ----
    editing::SpellChecker &speller();
    // Opens on a thread the dictionary that live spelling, on when the
    // window was built, needs; once. A live refresh before it does it too.
    void startLiveSpellingDictionaries();
    bool spellerReady();          // the dictionary is there (else the user was told)
    void saveSpellConfiguration(); // after each check and the options dialog
    // Marks the misspelled words in sight; unless asked to, a document
    // whose text, sight and checker are unchanged is left as it is.
    void refreshLiveSpelling(bool evenIfUnchanged = true);
    void scheduleLiveSpelling();
    void showSpellOptions();
    bool checking = false;
    bool cancelled = false;

protected:
    // Tab and Shift+Tab on a selection indent and unindent its lines; a
    // view's text area that changes size asks for a live spelling refresh.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSelectionMenu();
    void buildBookmarkMenus();
    void watchView(EditView *view);
    void showEditorPopup(EditView *view, const QPoint &at);
    // Asks for a live spelling refresh when other lines may be in sight.
    void scheduleLiveSpellingForSight();

    // What a document's live spelling marks were made from.
    struct LiveSpellingState {
        std::vector<editing::ByteSpan> ranges; // in sight, in bytes
        unsigned long textVersion = 0;
        unsigned long checkerVersion = 0;
        bool markup = false;
        bool operator==(const LiveSpellingState &) const = default;
    };
    unsigned long textVersion(EditDocument *document);

    TZNTQEForm &form_;
    std::map<const EditView *, ViewSearchState> search_;
    QMenu *selectionMenu_ = nullptr;
    std::unique_ptr<editing::SpellChecker> speller_;
    bool spellerLoaded_ = false;
    // Live spelling was on when the window was built; its dictionary is
    // yet to be opened.
    bool liveDictionaryDue_ = false;
    QTimer liveTimer_;
    std::map<const EditDocument *, unsigned long> textVersions_;
    std::map<const EditDocument *, LiveSpellingState> marked_;
    unsigned long checkerVersion_ = 0;
};

} // namespace vandrel::mainwindow
