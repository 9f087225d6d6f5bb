#include "mainwindow/EditingCommands.h"

#include "mainwindow/Caption.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/ResultsWindow.h"
#include "mainwindow/StatusLine.h"
#include "mainwindow/TZNTQEForm.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "editing/BlockIndent.h"
#include "editing/EngineSpellService.h"
#include "editing/SpellWordWalker.h"
#include "engine/SpellCallbacks.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/EditViewEditing.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QStandardPaths>

#include <exception>

namespace vandrel::mainwindow {

namespace {

struct SubmenuCaption {
    const char *key;
    const char *caption;
};
constexpr SubmenuCaption kSubmenus[] = {
    {"ChangeCase", "Ch&ange Case"},
    {"EncloseLines", "&Enclose Lines"},
    {"Remove", "&Remove"},
    {"SortLines", "Sort Lines"},
};

// HTML (with XHTML), PHP, XML and documents of no known type yet are pages;
// the rest (CSS, JavaScript, text...) are checked word by word.
bool isMarkupType(const fileinfoclass *document)
{
    if (!document)
        return true;
    const int type = document->fileType;
    return type == 1 || type == 33 || type == 22 || type == 7 || type == 0;
}

// The file types whose documents get live spelling: HTML and text.
bool hasLiveSpelling(const fileinfoclass *document)
{
    if (!document)
        return false;
    const int type = document->fileType;
    return type == 1 || type == 8 || type == 7 || type == 0;
}

// The mouse's extra buttons, pressed anywhere in the program while the focus
// is in the editor sheet or the results window: back goes to the next
// message, or with Ctrl to the previous document; forward to the previous
// message, or with Ctrl to the next document.
class ExtraMouseButtons final : public QObject {
public:
    explicit ExtraMouseButtons(TZNTQEForm &form) : QObject(&form), form_(form) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool back = mouse->button() == Qt::BackButton;
        if (!back && mouse->button() != Qt::ForwardButton)
            return false;
        QWidget *focus = QApplication::focusWidget();
        auto *sheet = form_.findChild<QWidget *>(QStringLiteral("BothLMDEditsPanel"));
        QWidget *results = form_.resultsWindow();
        if (!focus || !((sheet && sheet->isAncestorOf(focus)) || (results && results->isAncestorOf(focus))))
            return false;
        const bool ctrl = mouse->modifiers() & Qt::ControlModifier;
        if (back && ctrl)
            form_.ViewPreviousDocumentClick(nullptr);
        else if (back)
            form_.ViewNextMessageClick(nullptr);
        else if (ctrl)
            form_.ViewNextDocumentClick(nullptr);
        else
            form_.ViewPreviousMessageClick(nullptr);
        return true;
    }

private:
    TZNTQEForm &form_;
};

} // namespace

EditingCommands::EditingCommands(TZNTQEForm &form) : QObject(&form), form_(form)
{
    setObjectName(QStringLiteral("EditingCommands"));
    wait = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    liveTimer_.setSingleShot(true);
    liveTimer_.setInterval(400);
    connect(&liveTimer_, &QTimer::timeout, this, [this] { refreshLiveSpelling(false); });
}

EditingCommands::~EditingCommands()
{
    if (speller_ && editing::EngineSpellService::instance().checker() == speller_.get()) {
        editing::EngineSpellService::instance().setChecker(nullptr);
        SpellService::checkHandler = nullptr;
        SpellService::dictionaryNameHandler = nullptr;
    }
}

void EditingCommands::install()
{
    buildSelectionMenu();
    buildBookmarkMenus();
    if (QMenu *edit = form_.commands().menu("Edit1"))
        connect(edit, &QMenu::aboutToShow, &form_, [this] { form_.Edit1Popup(); });
    for (EditView *view : {form_.LMDEdit1, form_.LMDEdit2})
        if (view)
            watchView(view);
    QCoreApplication::instance()->installEventFilter(new ExtraMouseButtons(form_));
    // The engine's spelling callbacks are answered by the editor's checker.
    auto &service = editing::EngineSpellService::instance();
    service.setChecker(&speller());
    service.showOptions = [this] { showSpellOptions(); };
    service.configurationChanged = [this] { saveSpellConfiguration(); };
    SpellService::checkHandler = &editing::EngineSpellService::callback;
    SpellService::dictionaryNameHandler = &editing::EngineSpellService::nameCallback;
    // Live spelling needs the dictionary from the start; a missing one is
    // told about when a check is asked for. It is opened on a thread once
    // the window is up (startLiveSpellingDictionaries), not beside the
    // window's own start: the first check waits for what is left of that.
    liveDictionaryDue_ = speller().options.liveSpelling;
}

void EditingCommands::startLiveSpellingDictionaries()
{
    if (!liveDictionaryDue_)
        return;
    liveDictionaryDue_ = false;
    if (spellerLoaded_)
        return;
    spellerLoaded_ = true;
    speller_->loadDictionariesInBackground();
}

EditView *EditingCommands::focusedView() const
{
    auto *view = qobject_cast<EditView *>(form_.focusWidget());
    if (view && form_.isAncestorOf(view))
        return view;
    return nullptr;
}

EditingCommands::ViewSearchState &EditingCommands::searchState(EditView *view) { return search_[view]; }

bool EditingCommands::withClipboardRetries(const std::function<bool()> &operation)
{
    for (int attempt = 0; attempt <= 10; ++attempt) {
        if (attempt > 0 && wait)
            wait(100);
        try {
            if (clipboardBusy && clipboardBusy())
                continue;
            if (operation())
                return true;
        } catch (const std::exception &) {
        }
    }
    form_.ShowMessageBox(u"Failed. The clipboard may be locked or temporarily unavailable. Please try again later.",
                         u"Error", nullptr, u"There's a problem with the clipboard.", MessageBoxError);
    return false;
}

void EditingCommands::buildSelectionMenu()
{
    selectionMenu_ = new QMenu(QStringLiteral("&Selection"), &form_);
    selectionMenu_->setObjectName(QStringLiteral("EditorPopupSelection"));
    std::map<std::string, QMenu *> submenus;
    for (const SubmenuCaption &s : kSubmenus) {
        QMenu *menu = selectionMenu_->addMenu(QString::fromLatin1(s.caption));
        menu->setObjectName(QStringLiteral("EditPopup") + QString::fromLatin1(s.key));
        submenus[s.key] = menu;
    }
    // The case items of the Edit commands sit with the two tools of their kind.
    QMenu *caseMenu = submenus["ChangeCase"];
    QAction *lower = caseMenu->addAction(QStringLiteral("Change to &Lowercase"));
    lower->setObjectName(QStringLiteral("EditorPopupLowercase"));
    connect(lower, &QAction::triggered, &form_, [this, lower] { form_.EditorPopupLowercaseClick(lower); });
    QAction *upper = caseMenu->addAction(QStringLiteral("Change to &Uppercase"));
    upper->setObjectName(QStringLiteral("EditorPopupUppercase"));
    connect(upper, &QAction::triggered, &form_, [this, upper] { form_.EditorPopupUppercaseClick(upper); });
    for (const editing::TextToolItem &item : editing::textToolItems()) {
        if (item.tool == editing::TextTool::Help) {
            QAction *spell = selectionMenu_->addAction(QStringLiteral("S&pell Check"));
            spell->setObjectName(QStringLiteral("EditorPopupSpellCheck"));
            connect(spell, &QAction::triggered, &form_, [this, spell] { form_.EditorPopupSpellCheckClick(spell); });
            QAction *open = selectionMenu_->addAction(QStringLiteral("&Open File"));
            open->setObjectName(QStringLiteral("EditorPopupOpenFile"));
            connect(open, &QAction::triggered, &form_, [this, open] { form_.EditorPopupOpenFileClick(open); });
            selectionMenu_->addSeparator();
        }
        QMenu *parent = item.submenu ? submenus[item.submenu] : selectionMenu_;
        QAction *action = parent->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        const editing::TextTool tool = item.tool;
        connect(action, &QAction::triggered, this, [this, action, tool] { runTextTool(action, tool); });
    }
    if (QAction *holder = form_.commands().action("EditSelection"))
        holder->setMenu(selectionMenu_);
}

void EditingCommands::buildBookmarkMenus()
{
    struct Which {
        const char *holder;
        bool toggle;
    };
    for (const Which w : {Which{"EditGotoBookmark", false}, Which{"EditToggleBookmark", true}}) {
        QAction *holder = form_.commands().action(w.holder);
        if (!holder)
            continue;
        auto *menu = new QMenu(&form_);
        menu->setObjectName(QString::fromLatin1(w.holder) + QStringLiteral("Menu"));
        for (int n = 0; n <= 9; ++n) {
            QAction *item = menu->addAction(QStringLiteral("Bookmark &%1").arg(n));
            item->setData(n);
            item->setCheckable(true);
            item->setShortcut(QKeySequence(QStringLiteral("%1Ctrl+%2").arg(w.toggle ? "Shift+" : "").arg(n)));
            item->setShortcutContext(Qt::WindowShortcut);
            form_.addAction(item); // the keys work while the menu is closed
            connect(item, &QAction::triggered, &form_, [this, item, w] {
                if (w.toggle)
                    form_.SetBookmark(item);
                else
                    form_.GoToBookmark(item);
            });
        }
        connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
            // Checked: the bookmark is set in the document of the active view.
            for (QAction *item : menu->actions())
                item->setChecked(form_.ActiveEditView && editview::hasBookmark(*form_.ActiveEditView,
                                                                              item->data().toInt()));
        });
        holder->setMenu(menu);
    }
}

bool EditingCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // A taller or wider view shows more of the text.
        auto *owner = qobject_cast<EditView *>(watched->parent());
        if (owner && owner->viewport() == watched)
            scheduleLiveSpellingForSight();
        return false;
    }
    auto *view = qobject_cast<EditView *>(watched);
    if (!view || event->type() != QEvent::KeyPress || !view->hasSelectedText())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    editing::EditCommand command = editing::EditCommand::Other;
    if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        command = editing::EditCommand::Tab;
    else if (key->key() == Qt::Key_Backtab)
        command = editing::EditCommand::Unindent;
    if (command == editing::EditCommand::Other)
        return false;
    const bool smart = prgptr && prgptr->iface && (prgptr->iface->Flags4 & 0x4000000);
    const editing::EditCommand becomes =
        editing::commandOnSelection(command, smart, key->modifiers() & Qt::ShiftModifier);
    if (becomes == editing::EditCommand::Unindent || becomes == editing::EditCommand::UnindentToPrevious)
        form_.UnindentBtnClick(view);
    else
        form_.IndentBtnClick(view);
    return true;
}

void EditingCommands::watchView(EditView *view)
{
    editview::defineSpellingLook(*view);
    view->installEventFilter(this);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &at) { showEditorPopup(view, at); });
    connect(view, &QsciScintilla::textChanged, this, [this] { scheduleLiveSpelling(); });
    connect(view, &QsciScintilla::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & (QsciScintillaBase::SC_UPDATE_V_SCROLL | QsciScintillaBase::SC_UPDATE_H_SCROLL))
            scheduleLiveSpelling();
    });
    // Folding and unfolding move lines into and out of sight with no scroll
    // and no notice of their own: after each paint the lines on screen are
    // compared with those of the paint before (a few calls, so the caret's
    // blinking costs nothing), and a change asks for a refresh.
    view->viewport()->installEventFilter(this);
    connect(view, &QsciScintillaBase::SCN_PAINTED, this, [this, view, shown = std::pair{-1, -1}]() mutable {
        if (!speller_ || !speller_->options.liveSpelling)
            return;
        std::pair<int, int> now;
        editview::visibleLines(*view, now.first, now.second);
        if (now != shown) {
            shown = now;
            scheduleLiveSpellingForSight();
        }
    });
}

void EditingCommands::showEditorPopup(EditView *view, const QPoint &at)
{
    QMenu *menu = form_.buildEditorPopup(view);
    menu->exec(view->mapToGlobal(at));
    delete menu;
}

void EditingCommands::runTextTool(QObject *sender, editing::TextTool tool)
{
    if (tool == editing::TextTool::Help) {
        form_.openHelpTopic(&form_, u"selected_text_processing.htm");
        return;
    }
    EditView *view = form_.ActiveEditView;
    if (!view || !view->editDocument())
        return;
    const std::u16string selected = editview::selectedText(*view);
    if (selected.empty())
        return;
    for (const editing::TextToolItem &item : editing::textToolItems())
        if (item.tool == tool && item.repeatable && recordRepeat)
            recordRepeat(sender);
    editing::TextToolContext context;
    context.xhtml = isXhtmlDoctype(view->editDocument());
    {
        const EditDocument *document = view->editDocument();
        const int end = editview::selectionEnd(*view);
        const int line = document->lineFromPosition(end);
        context.endsAtLineEnd = end == document->lineStart(line) + document->lineLength(line) ||
                                end == document->lineStart(line);
    }
    if (tool == editing::TextTool::EncloseInCustom) {
        std::u16string element = lastElement;
        bool ok;
        if (askElement) {
            ok = askElement(element);
        } else {
            const QString answer = QInputDialog::getText(
                &form_, QStringLiteral("Vandrel: Specify Element Name"),
                QStringLiteral("What element do you want to enclose each line in?\n\nPlease enter the element name. "
                               "Each selected line will be enclosed with this element's start and end tags.\n\n"
                               "Do not enter the '<' and '>' characters. For example, for the \"span\" element, "
                               "enter only \"span\" without the quotes.\n"),
                QLineEdit::Normal, QString::fromStdU16String(element), &ok);
            element = answer.toStdU16String();
        }
        if (!ok) {
            form_.SetStatusMessage(u"Cancelled.", StatusSuccess);
            return;
        }
        context.element = element;
        lastElement = element;
    }
    // The tools see CR LF line breaks; the document gets its own back.
    const std::u16string lineBreak = editview::lineBreak(*view);
    const editing::TextToolResult result =
        editing::runTextTool(tool, editing::withLineBreaks(selected, u"\r\n"), context);
    putBack(*view, result, lineBreak);
}

void EditingCommands::putBack(EditView &view, const editing::TextToolResult &result, std::u16string_view lineBreak)
{
    // A read-only document keeps its text, and the report does not claim
    // a change that was not made.
    if (result.changed && (view.isReadOnly() || view.editDocument()->isReadOnly())) {
        form_.SetStatusMessage(u"Cannot do this with a read-only document or view.", StatusError | StatusBeep);
        return;
    }
    if (result.changed)
        editview::replaceSelection(view, lineBreak.empty() ? result.text : editing::withLineBreaks(result.text, lineBreak));
    form_.SetStatusMessage(result.report, StatusSuccess);
}

// ---- Spelling ----

editing::SpellChecker &EditingCommands::speller()
{
    if (!speller_) {
        speller_ = std::make_unique<editing::SpellChecker>();
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                               QStringLiteral("/vandrel");
        speller_->openPersonalDictionary((folder + QStringLiteral("/personal.dic")).toStdString());
        speller_->options.liveSpelling = prgptr && prgptr->iface ? (prgptr->iface->Flags3 & 0x80) != 0 : true;
    }
    return *speller_;
}

bool EditingCommands::spellerReady()
{
    editing::SpellChecker &checker = speller();
    if (!spellerLoaded_) {
        spellerLoaded_ = true;
        checker.loadDictionaries();
    }
    if (checker.hasDictionary())
        return true;
    form_.ShowMessageBox(checker.error(), u"Vandrel: Spelling Dictionary Missing", nullptr,
                         u"No spelling dictionary.", MessageBoxError);
    return false;
}

void EditingCommands::saveSpellConfiguration()
{
    // The personal dictionary is written as each word is added; the live
    // spelling option lives in the interface flags.
    if (speller_ && prgptr && prgptr->iface) {
        if (speller_->options.liveSpelling)
            prgptr->iface->Flags3 |= 0x80;
        else
            prgptr->iface->Flags3 &= ~0x80u;
    }
    ++checkerVersion_; // the personal dictionary or the options may be new
    scheduleLiveSpelling();
}

void EditingCommands::scheduleLiveSpelling()
{
    if (speller_ && speller_->options.liveSpelling)
        liveTimer_.start();
    else if (speller_)
        refreshLiveSpelling(false); // clears what was marked
}

void EditingCommands::scheduleLiveSpellingForSight()
{
    // With live spelling off nothing is marked, whatever is in sight.
    if (speller_ && speller_->options.liveSpelling)
        liveTimer_.start();
}

void EditingCommands::refreshLiveSpelling(bool evenIfUnchanged)
{
    // Marks live in the document, so both views of one document share them:
    // each document is cleared once and marked over the text that any of
    // its views shows, or the second view would wipe what the first marked.
    // Only the words in sight are checked (of a line of megabytes, the part
    // on screen), and a document whose text, sight and checker are as they
    // were when it was last marked is left alone.
    struct Pass {
        EditView *view;
        bool on;
        LiveSpellingState state;
    };
    startLiveSpellingDictionaries();
    std::vector<Pass> passes;
    for (EditView *view : {form_.LMDEdit1, form_.LMDEdit2}) {
        if (!view || !view->editDocument())
            continue;
        EditDocument *document = view->editDocument();
        auto same = std::find_if(passes.begin(), passes.end(),
                                 [&](const Pass &p) { return p.view->editDocument() == document; });
        fileinfoclass *owner = static_cast<fileinfoclass *>(document->tag);
        const bool on =
            speller_ && speller_->options.liveSpelling && speller_->hasDictionary() && hasLiveSpelling(owner);
        if (same == passes.end())
            same = passes.insert(passes.end(), {view, on, {}});
        if (on)
            for (const auto &[from, to] : editview::visibleTextBytes(*view))
                same->state.ranges.push_back({from, to});
    }
    for (Pass &pass : passes) {
        EditDocument *document = pass.view->editDocument();
        const bool on = pass.on;
        LiveSpellingState &state = pass.state;
        std::sort(state.ranges.begin(), state.ranges.end(),
                  [](const editing::ByteSpan &x, const editing::ByteSpan &y) { return x.from < y.from; });
        state.textVersion = textVersion(document);
        state.checkerVersion = checkerVersion_;
        state.markup = isMarkupType(static_cast<fileinfoclass *>(document->tag));
        auto &last = marked_[document];
        if (last == state && !evenIfUnchanged)
            continue;
        last = state;
        editview::clearSpellingMarksBytes(*pass.view, 0, static_cast<long>(editview::documentBytes(*pass.view).size()));
        if (!on)
            continue;
        const auto mode = state.markup ? editing::WalkMode::Markup : editing::WalkMode::PlainText;
        editing::forEachWordInRanges(editview::documentBytes(*pass.view), state.ranges, mode,
                                     [&](std::u16string_view word, editing::ByteSpan bytes) {
                                         if (!speller_->isAcceptable(word))
                                             editview::markMisspelledBytes(*pass.view, bytes.from, bytes.to);
                                     });
    }
}

unsigned long EditingCommands::textVersion(EditDocument *document)
{
    // Counted from the document's change notices, heard from the first time
    // it is marked on; the count is dropped with the document.
    auto found = textVersions_.find(document);
    if (found == textVersions_.end()) {
        found = textVersions_.emplace(document, 0UL).first;
        connect(document, &EditDocument::textChanging, this, [this, document] { ++textVersions_[document]; });
        connect(document, &QObject::destroyed, this, [this, document] {
            textVersions_.erase(document);
            marked_.erase(document);
        });
    }
    return found->second;
}

void EditingCommands::showSpellOptions()
{
    editing::SpellChecker &checker = speller();
    QStringList items;
    items << QStringLiteral("Live spelling on (misspelled words are underlined as you type)")
          << QStringLiteral("Live spelling off");
    bool ok = false;
    const QString choice = QInputDialog::getItem(&form_, QStringLiteral("Vandrel: Spelling Options"),
                                                 QStringLiteral("Dictionary: %1\nPersonal dictionary: %2")
                                                     .arg(QString::fromStdU16String(checker.mainDictionaries.empty()
                                                                                        ? std::u16string(u"(none)")
                                                                                        : checker.mainDictionaries[0]),
                                                          QString::fromStdString(checker.personalPath())),
                                                 items, checker.options.liveSpelling ? 0 : 1, false, &ok);
    if (ok)
        checker.options.liveSpelling = choice == items.front();
}

} // namespace vandrel::mainwindow
