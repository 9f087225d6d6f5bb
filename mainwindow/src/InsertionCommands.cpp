/*
 * Inserts tags, colours, dates and end tags into the focused editor, builds the Tags menu that
 * offers them, and remembers the last command for repeating. Menu clicks pass through
 * InsertCommandText, which inserts and then records the sender; inserter items record themselves
 * through recordRepeat and use the same InsertAroundSelection. Typing is watched as well: the
 * event filter and charTyped share TypedChars to recognise "</" and to add an end tag after ">".
 * install() must run once before the menu exists and the editors are watched.
 */
#include "InsertionCommands.h"

#include "InserterToolbars.h"
#include "TagsMenuTable.h"
#include "TipsWindow.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "editing/DateTimeItems.h"
#include "editing/TagCommands.h"
#include "engine/EngineBinding.h"
#include "engine/EngineJobs.h"
#include "mainwindow/Caption.h"
#include "mainwindow/MenuLayout.h"
#include "mainwindow/StatusLine.h"
#include "mainwindow/TZNTQEForm.h"
#include "mainwindow/ViewHelpers.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/EditViewInsertion.h"

#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace vandrel::mainwindow {

namespace {

QString qs(const char *text) { return QString::fromUtf8(text); }

// A null pointer gives an empty string; the tag table leaves out texts an entry does not need.
std::u16string u16(const char16_t *text) { return text ? std::u16string(text) : std::u16string(); }

constexpr uint32_t kRepeatHintBit = 0x4000000;   // TipFlags: the F4 hint
constexpr uint32_t kTimeDateHintBit = 0x8;       // TipFlags: the time and date formats hint
constexpr uint32_t kCompleteEndTag = 0x10000000; // Flags4: complete "</"
// The same value as kUpperCaseTags, but this one is tested in the interface's Flags3 and that one
// in the configuration's Flags40.
constexpr uint32_t kTypeEndTag = 0x400;          // Flags3: type the end tag after ">"
constexpr uint32_t kUpperCaseTags = 0x400;       // options: insert tags in upper case

bool upperCaseOption() { return prgptr && prgptr->config && (prgptr->config->Flags40 & kUpperCaseTags); }

bool ready() { return prgptr && prgptr->vol && prgptr->vol->ready; }

// The engine's answer for lookup 21003: does the element take an end tag? A
// failed lookup counts as "no end tag".
bool engineTakesEndTag(std::u16string_view name)
{
    const int handle = engineConfigHandle();
    if (handle < 0 || !pfnZNTGetInteger4EZW)
        return false;
    // The engine wants a null-terminated string, which a string_view does not promise.
    const std::u16string text(name);
    return pfnZNTGetInteger4EZW(handle, 21003, text.c_str()) > 0;
}

// Returns a copy of an engine string, or an empty one when there is no engine handle, no function
// or no text.
std::u16string enginePicture(int id)
{
    const int handle = engineConfigHandle();
    if (handle < 0 || !pfnZNTGetStringW)
        return {};
    const char16_t *text = pfnZNTGetStringW(handle, id);
    return text ? std::u16string(text) : std::u16string();
}

} // namespace

// The toolbars get a reference to this object while it is still being built; their constructor
// only stores it. They have no QObject parent, so the unique_ptr is their one owner.
InsertionCommands::InsertionCommands(TZNTQEForm &form)
    : QObject(&form), form_(form), inserters_(std::make_unique<InserterToolbars>(form, *this))
{
    // Kept in a function member, so the dialog can be replaced. On cancel the colour is invalid
    // and the three values stay as they were.
    chooseColor = [](QWidget *owner, int &red, int &green, int &blue) {
        const QColor colour = QColorDialog::getColor(QColor(red, green, blue), owner, QString(),
                                                     QColorDialog::DontUseNativeDialog);
        if (!colour.isValid())
            return false;
        red = colour.red();
        green = colour.green();
        blue = colour.blue();
        return true;
    };
    // Asks for the keyboard's present state, not the state at the last event handled.
    shiftDown = [] { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; };
}

InsertionCommands::~InsertionCommands() = default;

// Call once, after the form has its editors and its menu bar; a missing editor is skipped.
void InsertionCommands::install()
{
    buildTagsMenu();
    for (EditView *view : {form_.LMDEdit1, form_.LMDEdit2})
        watchView(view);
}

// The editor that commands act on, or null. The form's focus widget is used because it still names
// the editor while a menu is open. With the focus in another kind of widget, insertions do
// nothing.
EditView *InsertionCommands::targetView() const
{
    auto *view = qobject_cast<EditView *>(form_.focusWidget());
    if (!view || !view->editDocument() || !form_.isAncestorOf(view))
        return nullptr;
    return view;
}

// Only the question 1 is answered; any other value gives false, as does having no current
// document.
bool InsertionCommands::isXHTMLDocument(int what) const
{
    if (what != 1)
        return false;
    fileinfoclass *document = form_.getCurrentFileInfo();
    return document && (document->getInfo(1) & 0x1);
}

// The one way into the document for menu commands and inserter items. Without a target editor it
// returns silently; for a read-only document it tells the user.
void InsertionCommands::InsertAroundSelection(std::u16string_view start, std::u16string_view end, uint8_t flags,
                                              const ticlass *item)
{
    EditView *view = targetView();
    if (!view)
        return;
    EditViewInsertion target(*view);
    if (editing::InsertAroundSelection(target, start, end, flags, item, upperCaseOption()) ==
        editing::InsertionResult::ReadOnly)
        form_.ShowMessageBox(u"Document is read only. Cannot insert text.", u"Vandrel: Read Only", nullptr,
                             u"Can't insert text.", MessageBoxError);
}

// Inserts first and records afterwards. The command is recorded even if no editor had the focus,
// so it can be repeated once one has.
void InsertionCommands::InsertCommandText(QObject *sender, std::u16string_view start, std::u16string_view end,
                                          uint8_t flags)
{
    InsertAroundSelection(start, end, flags, nullptr);
    recordRepeat(sender, 1);
}

// Kind 0 is an inserter item and 1 a command of this class; forgetInserterRepeat uses -1 for
// nothing to repeat. The same sender twice running brings up the F4 hint.
void InsertionCommands::recordRepeat(QObject *sender, int kind)
{
    // Commands from the editor views themselves are not repeated.
    if (!sender || sender == form_.LMDEdit1 || sender == form_.LMDEdit2)
        return;
    if (sender == RepeatSender)
        ShowRepeatLastTip();
    RepeatKind = kind;
    RepeatSender = sender;
}

// Called before an inserter's actions are destroyed. Only kind 0 is dropped, so a Tags command
// recorded last can still be repeated after an inserter reload.
void InsertionCommands::forgetInserterRepeat()
{
    if (RepeatKind == 0) {
        RepeatKind = -1;
        RepeatSender = nullptr;
    }
}

void InsertionCommands::ShowRepeatLastTip()
{
    static bool repeatTipShown = false;
    if (repeatTipShown || !prgptr || !prgptr->iface)
        return;
    // Set only once the settings are there, so a call that came too early does not use up the one
    // hint of this run.
    repeatTipShown = true;
    showHint(nullptr,
             u"Did you know? You could have used F4.\n\nUse F4 to repeat the last text insertion, text selection, or "
             u"text sort command.",
             &prgptr->iface->TipFlags, kRepeatHintBit, 0, ready());
}

// Repeats by running the recorded command again, not by inserting stored text, so a date is the
// current one and tags follow the present document's XHTML state.
void InsertionCommands::TagsRepeatLastClick()
{
    if (RepeatKind < 0 || !RepeatSender) {
        form_.SetStatusMessage(u"The repeat last text insertion command is not currently available.",
                               StatusInformation | StatusBeep);
        return;
    }
    // Must come before the repeat, which reaches recordRepeat with the same sender and would ask
    // for the very hint that teaches this command.
    if (prgptr && prgptr->iface)
        prgptr->iface->TipFlags &= ~kRepeatHintBit;
    auto *action = qobject_cast<QAction *>(RepeatSender.data());
    if (!action)
        return;
    if (RepeatKind == 0)
        inserters_->InsertInserterItem(action);
    else
        action->trigger();
}

// The dialog starts at black. Cancelling inserts nothing and leaves the command to be repeated
// unchanged.
void InsertionCommands::TagsColorClick(QObject *sender)
{
    int red = 0, green = 0, blue = 0;
    if (!chooseColor || !chooseColor(&form_, red, green, blue))
        return;
    InsertCommandText(sender, editing::colorInsertionText(red, green, blue), u"", 0);
}

// Lets autoEndTag work out the text from the caret's line and column. The menu calls it with flags
// 0; charTyped uses 0x1 after a typed "</" and passes the view as sender, which recordRepeat
// ignores.
void InsertionCommands::InsertAutoEndTag(QObject *sender, int flags)
{
    EditView *view = targetView();
    if (!view)
        return;
    const EditDocument &document = *view->editDocument();
    const int caret = view->caretPosition();
    const int line = document.lineFromPosition(caret);
    // A view of the document's lines for the search; it refers to the document, so it is used only
    // within this call.
    const EditDocumentLines lines(document);
    const editing::AutoEndTagResult result =
        editing::autoEndTag(lines, line, caret - document.lineStart(line), flags, engineTakesEndTag);
    // When no tag is to be inserted, the reason goes to the status bar and the last command stays
    // recorded.
    if (!result.insert) {
        form_.SetStatusMessage(result.status, result.statusFlags);
        return;
    }
    // Never upper-cased in an XHTML document, where names are lower case.
    InsertCommandText(sender, result.text, u"", isXHTMLDocument(1) ? editing::InsertNeverUpperCase : 0);
}

// Moves the caret to the partner of the tag at the caret. The search takes line and column: a
// caret at offset 120 on a line starting at 100 has column 20. The answer is turned back into an
// offset the same way, and a status message is set whether or not a match was found.
void InsertionCommands::SearchFindMatchingTagClick()
{
    EditView *view = targetView();
    if (!view)
        return;
    const EditDocument &document = *view->editDocument();
    const int caret = view->caretPosition();
    const int line = document.lineFromPosition(caret);
    const EditDocumentLines lines(document);
    const editing::MatchingTagResult result =
        editing::findMatchingTag(lines, line, caret - document.lineStart(line));
    if (result.found) {
        MoveCaretToOffset(view, document.lineStart(result.line) + result.column, kMoveFlash | kMoveCancelSelection);
        view->ensureCursorVisible();
    }
    form_.SetStatusMessage(result.status, result.statusFlags);
}

// Finds the table row by the action's object name, so the names in the table must be unique among
// the Insert rows.
void InsertionCommands::tagsItemClick(QAction *action)
{
    const std::string name = action->objectName().toStdString();
    for (const TagsMenuRow &row : tagsMenuRows()) {
        if (row.kind != TagsMenuRow::Insert || name != row.name)
            continue;
        const bool xhtml = isXHTMLDocument(1);
        // Start and end fall back to the plain text separately when a row has no XHTML form. The
        // flags have no such fallback: an XHTML document uses xhtmlFlags in any case.
        const std::u16string start = u16(xhtml && row.xhtmlStart ? row.xhtmlStart : row.start);
        const std::u16string end = u16(xhtml && row.xhtmlEnd ? row.xhtmlEnd : row.end);
        const uint8_t flags = xhtml ? row.xhtmlFlags : row.flags;
        InsertCommandText(action, start, end, flags);
        // The further texts go in one after the other behind the first. They bypass
        // InsertCommandText, as the command is already recorded, and a repeat runs this whole
        // method again.
        for (const char16_t *more : {row.second, row.third})
            if (more)
                InsertAroundSelection(more, u"", flags, nullptr);
        return;
    }
}

// Walks the table once, with current as the menu being filled. A Submenu row hangs a new menu
// under the Tags menu and EndSubmenu returns there, so submenus are one level deep. The continue
// statements go on to the next row; only rows that need an action get past the switch.
void InsertionCommands::buildTagsMenu()
{
    QMenuBar *bar = form_.menuBar();
    tagsMenu_ = new QMenu(QStringLiteral("T&ags"), &form_);
    tagsMenu_->setObjectName(QStringLiteral("TagsMenu"));
    QMenu *current = tagsMenu_;
    for (const TagsMenuRow &row : tagsMenuRows()) {
        switch (row.kind) {
        case TagsMenuRow::Separator:
            current->addSeparator();
            continue;
        case TagsMenuRow::Submenu:
            current = tagsMenu_->addMenu(qs(row.caption));
            current->setObjectName(qs(row.name));
            continue;
        case TagsMenuRow::EndSubmenu:
            current = tagsMenu_;
            continue;
        default:
            break;
        }
        // This row stands for a whole submenu and makes no action of its own.
        if (row.kind == TagsMenuRow::Command && std::string_view(row.name) == "TagsInsertTimeDateSubmenu") {
            QMenu *times = current->addMenu(qs(row.caption));
            times->setObjectName(qs(row.name));
            buildTimeDateMenu(times);
            continue;
        }
        auto *action = new QAction(qs(row.caption), &form_);
        action->setObjectName(qs(row.name));
        if (row.shortcut)
            action->setShortcut(QKeySequence(qs(row.shortcut), QKeySequence::PortableText));
        if (row.hint)
            action->setStatusTip(qs(row.hint));
        // Actions of the window, so that their keys work while the menu is
        // closed (and while it is hidden).
        form_.addAction(action);
        current->addAction(action);
        const std::string_view name(row.name);
        if (row.kind == TagsMenuRow::Insert)
            connect(action, &QAction::triggered, this, [this, action] { tagsItemClick(action); });
        else if (name == "TagsInsertAutoEndTag")
            connect(action, &QAction::triggered, this, [this, action] { InsertAutoEndTag(action, 0); });
        else if (name == "TagsColor")
            connect(action, &QAction::triggered, this, [this, action] { TagsColorClick(action); });
        else if (name == "TagsRepeatLast")
            connect(action, &QAction::triggered, this, [this] { TagsRepeatLastClick(); });
    }
    // The menu takes its place in the menu bar before the menus that follow
    // it in the layout.
    QAction *before = nullptr;
    // Set once the layout has passed TagsMenu. The first later menu that exists becomes the one to
    // insert before; if there is none, before stays null and the menu goes to the end of the bar.
    bool after = false;
    for (const MenuLayoutEntry &entry : menuLayout()) {
        if (std::string_view(entry.parent) != kMenuBar)
            continue;
        if (std::string_view(entry.name) == "TagsMenu") {
            after = true;
            continue;
        }
        if (!after)
            continue;
        if (QMenu *menu = form_.commands().menu(entry.name)) {
            before = menu->menuAction();
            break;
        }
    }
    bar->insertMenu(before, tagsMenu_);
    // Shown when its flag is set, or when there are no interface settings yet. Hiding the menu
    // does not disable its shortcuts, as the actions also belong to the window.
    tagsMenu_->menuAction()->setVisible(!prgptr || !prgptr->iface || (prgptr->iface->Flags4 & 0x8000000));
    // Looks the actions up by name in the form, so it must follow the loop that creates them.
    applyStrongEmKeys();
}

void InsertionCommands::applyStrongEmKeys()
{
    constexpr uint32_t kStrongEm = 0x4000000; // Flags3: Ctrl+B and Ctrl+I insert strong and em
    const bool strongEm = !prgptr || !prgptr->iface || (prgptr->iface->Flags3 & kStrongEm);
    const std::pair<const char *, const char *> pairs[] = {{"TagsBold", "TagsTextSTRONG"},
                                                           {"TagsItalic", "TagsTextEM"}};
    const char *keys[] = {"Ctrl+B", "Ctrl+I"};
    for (std::size_t i = 0; i < std::size(pairs); ++i) {
        auto *plain = form_.findChild<QAction *>(qs(pairs[i].first));
        auto *stronger = form_.findChild<QAction *>(qs(pairs[i].second));
        if (!plain || !stronger)
            continue;
        const QKeySequence key(qs(keys[i]), QKeySequence::PortableText);
        (strongEm ? plain : stronger)->setShortcut(QKeySequence());
        (strongEm ? stronger : plain)->setShortcut(key);
    }
}

// Builds an action for each date and time row, then arranges for the captions to be renewed at
// each opening.
void InsertionCommands::buildTimeDateMenu(QMenu *menu)
{
    const auto rows = editing::dateTimeItemRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const editing::DateTimeItemRow &row = rows[i];
        // The customise command and a separator go in before the fifth row, so rows 0 to 3 are the
        // "above formats" its text speaks of. Moving rows across this place would make the text
        // wrong.
        if (i == 4) {
            auto *customise = menu->addAction(QStringLiteral("Cu&stomize Time/Date Formats for Above Formats..."));
            customise->setObjectName(QStringLiteral("TagsDateTimeSetFormat"));
            customise->setStatusTip(QStringLiteral("Change the date and time formats of the items above."));
            connect(customise, &QAction::triggered, this, [this] {
                if (!ready() || !prgptr || !prgptr->iface)
                    return;
                showHint(
                    nullptr,
                    u"Some of the time and date formats can be changed by changing the default time and date format "
                    u"strings for the template tool. The appropriate options page will open after this tip is "
                    u"closed. See the help for more information about how to change these format picture "
                    u"strings.\n\nSome time and date formats are fixed and cannot be changed, like the formats "
                    u"below the \"Customize\" option.",
                    &prgptr->iface->TipFlags, kTimeDateHintBit, 0, ready());
                // Opened after the hint, in the order the hint's text announces.
                OpenValidatorOptions(&form_, 8);
            });
            menu->addSeparator();
        }
        auto *action = new QAction(QString::fromStdU16String(row.caption), &form_);
        action->setObjectName(qs(row.objectName));
        if (row.shortcut)
            action->setShortcut(QKeySequence(qs(row.shortcut), QKeySequence::PortableText));
        action->setStatusTip(qs(row.hint));
        form_.addAction(action);
        menu->addAction(action);
        // The handler keeps a copy of the item, since the reference to the row ends with the loop.
        const editing::DateTimeItem item = row.item;
        connect(action, &QAction::triggered, this, [this, action, item] {
            // Formats and time are fetched at the click, so changed formats apply without
            // rebuilding the menu.
            const editing::DateTimePictures pictures{enginePicture(7014), enginePicture(7013)};
            InsertCommandText(action, editing::dateTimeText(item, pictures, editing::currentSystemTime()), u"",
                              editing::InsertNeverUpperCase);
        });
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { timeDatePreviews(menu); });
}

// Puts a sample of the current time into each caption. Entries are matched by object name, so the
// customise command and the separator keep theirs, and one time is used for all rows so that the
// samples agree.
void InsertionCommands::timeDatePreviews(QMenu *menu)
{
    const editing::DateTimePictures pictures{enginePicture(7014), enginePicture(7013)};
    const SystemTime now = editing::currentSystemTime();
    for (QAction *action : menu->actions())
        for (const editing::DateTimeItemRow &row : editing::dateTimeItemRows())
            if (action->objectName() == qs(row.objectName))
                action->setText(QString::fromStdU16String(editing::dateTimePreviewCaption(row, pictures, now)));
}

// The filter sees key presses and clicks before the editor does; the signal reports characters
// after they have been added. Together they keep TypedChars up to date.
void InsertionCommands::watchView(EditView *view)
{
    if (!view)
        return;
    view->installEventFilter(this);
    connect(view, &QsciScintillaBase::SCN_CHARADDED, this, [this, view](int character) { charTyped(view, character); });
}

// Keeps TypedChars equal to what was typed without a break just before the caret. Backspace takes
// the last character off; an arrow key, Enter or a mouse click may move the caret, so the record
// is cleared. Printable keys are left to charTyped. The event itself is passed on to the editor.
bool InsertionCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Backspace) {
            if (!TypedChars.empty())
                TypedChars.pop_back();
        } else if (key->text().isEmpty() || !key->text().at(0).isPrint()) {
            TypedChars.clear();
        }
    } else if (event->type() == QEvent::MouseButtonPress) {
        TypedChars.clear();
    }
    return QObject::eventFilter(watched, event);
}

// Reacts to "/" and ">" and then adds the character to the record. The record is extended last, so
// during the tests its back is the character before the one just typed: for "</" it is "<".
void InsertionCommands::charTyped(EditView *view, int character)
{
    // Line ends break the run, and characters above 0xFFFF do not fit into one char16_t.
    if (character == '\n' || character == '\r' || character <= 0 || character > 0xFFFF) {
        TypedChars.clear();
        return;
    }
    const interfaceclass *iface = prgptr ? prgptr->iface : nullptr;
    if (character == '/' && iface && (iface->Flags4 & kCompleteEndTag) && !TypedChars.empty() &&
        TypedChars.back() == u'<' && targetView() == view) {
        InsertAutoEndTag(view, 0x1);
    } else if (character == '>' && iface && (iface->Flags3 & kTypeEndTag) && view->editDocument()) {
        const EditDocument &document = *view->editDocument();
        const int caret = view->caretPosition();
        const int line = document.lineFromPosition(caret);
        const int column = caret - document.lineStart(line);
        // The caret already stands after the ">", so one column less leaves it out: for "<b>" the
        // caret is at column 3 and before is "<b". The max keeps the length from going negative at
        // column 0.
        const std::u16string before = document.lineText(line).substr(0, std::size_t(std::max(0, column - 1)));
        const std::u16string name = editing::endTagAfterGreaterThan(before, [](std::u16string_view n) {
            const std::u16string text(n);
            return prgptr && prgptr->vol && FindAutoEndTag(&prgptr->vol->autoEndTags, text.c_str()) != nullptr;
        });
        if (!name.empty()) {
            EditViewInsertion target(*view);
            target.replaceSelection(u"</" + name + u">");
            // Puts the caret back between the two tags: after "<b>" at column 3 the text reads
            // "<b></b>" and typing goes on at column 3.
            view->setCaretPosition(caret);
        }
    }
    TypedChars.push_back(char16_t(character));
}

} // namespace vandrel::mainwindow
