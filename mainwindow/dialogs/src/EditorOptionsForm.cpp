// The options dialog's frame: the page tree, showing a page, filling the
// controls from the working copies at each showing, and OK.
#include "dialogs/EditorOptionsForm.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/ui/FormPlacement.h"
#include "core/ui/WindowHelpers.h"
#include "documents/DocumentSchemes.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/SciTextSource.h"
#include "schemes/parserclass.h"

#include <QApplication>
#include <QGuiApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace vandrel::options;
using vandrel::getDefaultWindowSize;
using vandrel::restoreFormPlacement;
using vandrel::saveFormPlacement;

// Set to null by the destructor when it points at the form being destroyed, so a null here means
// there is no dialog to reach through it.
TEditorOptionsForm *EditorOptionsForm = nullptr;

namespace {

// One tree entry: its text, the text of the entry it hangs under (null for a top-level entry) and
// the help topic handed to the help hook. buildPages walks these rows in order, and addPage finds
// a parent by its text, so a parent's row has to come before the rows of its children.
struct NodeRow {
    const char16_t *node;
    const char16_t *parent;
    const char16_t *topic;
};

// The page tree in display order. "Editor" and "Files" show the blank page.
constexpr NodeRow kNodes[] = {
    {u"Editor", nullptr, u"editor_options.htm"},
    {kDocumentTabs, u"Editor", u"editor_document_tabs_node.htm"},
    {kFontsAndColors, u"Editor", u"editor_fonts_and_colors_node.htm"},
    {kHtmlAutotype, u"Editor", u"editor_html_node.htm"},
    {kLineHighlighting, u"Editor", u"editor_line_highlighting_node.htm"},
    {kOtherEditor, u"Editor", u"editor_other_editor_node.htm"},
    {kSpellChecking, u"Editor", u"editor_spelling_node.htm"},
    {u"Files", nullptr, u"editor_options.htm"},
    {kFileAssociations, u"Files", u"editor_file_associations_node.htm"},
    {kFileOptions, u"Files", u"editor_file_options_node.htm"},
    {kFileTypes, u"Files", u"editor_file_types_node.htm"},
    {kSourceViewerPage, nullptr, u"editor_ie_node.htm"},
    {kMiscellaneous, nullptr, u"editor_miscellaneous_node.htm"},
    {kResultsWindow, nullptr, u"editor_results_window_node.htm"},
    {kStartup, nullptr, u"editor_startup_node.htm"},
};

QString qs(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

TEditorOptionsForm::TEditorOptionsForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("EditorOptionsForm"));
    setWindowTitle(QStringLiteral("Vandrel Editor Options"));
    setMinimumSize(744, 414);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("EditorOptionsTreeView"));
    tree_->setHeaderHidden(true);
    tree_->setMaximumWidth(200);
    stack_ = new QStackedWidget(this);
    topLabel_ = new QLabel(this);
    topLabel_->setObjectName(QStringLiteral("EOTopLabel"));
    topLabel_->setTextFormat(Qt::PlainText);
    QFont bold = topLabel_->font();
    bold.setBold(true);
    topLabel_->setFont(bold);

    blankPage_ = new QWidget;
    auto *blankLayout = new QVBoxLayout(blankPage_);
    auto *blankText = new QLabel(QStringLiteral("Please select a page that contains options to configure."));
    blankText->setTextFormat(Qt::PlainText);
    blankText->setWordWrap(true);
    blankLayout->addWidget(blankText);
    blankLayout->addStretch();
    stack_->addWidget(blankPage_);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("HelpBtn"));
    auto *engine = new QPushButton(QStringLiteral("Validator Engine Options"), this);
    engine->setObjectName(QStringLiteral("VEOButton"));
    // Decided once, while the form is being built: without the hook the button stays disabled,
    // which is why its click handler can call the hook untested.
    engine->setEnabled(bool(hooks.engineOptions));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        // An absent current item is not a key in pages_, so Help does nothing then.
        const auto found = pages_.find(tree_->currentItem());
        if (found != pages_.end() && hooks.helpTopic)
            hooks.helpTopic(this, found->second.second.c_str());
    });
    // The call is wrapped in runSynchronised because the engine options may change live spelling.
    // The wrapper hands the dialog's state over first and takes the result back afterwards.
    connect(engine, &QPushButton::clicked, this,
            [this] { runSynchronised([this] { hooks.engineOptions(this, 4); }); });

    auto *right = new QVBoxLayout;
    right->addWidget(topLabel_);
    right->addWidget(stack_, 1);
    auto *top = new QHBoxLayout;
    top->addWidget(tree_);
    top->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(engine);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // The pages are built before currentItemChanged is connected, so adding tree items does not
    // call showPage. They hold no settings yet; showEvent loads the working copies and fills the
    // controls.
    buildPages();
    // Expanding comes before measuring, because a tree view's column size hint takes in the rows
    // that are laid out, and collapsed children are not among them.
    tree_->expandAll();
    // The pages beside it would squeeze the tree: it keeps room for its
    // longest page name.
    const int names = static_cast<const QAbstractItemView *>(tree_)->sizeHintForColumn(0);
    // The minimum is the widest name plus both frame edges and a scroll bar, capped at the maximum
    // of 200. With a frame of 1 and a scroll bar of 16, a name of 150 gives 168, while a name of
    // 190 would give 208 and is held at 200.
    tree_->setMinimumWidth(std::min(tree_->maximumWidth(), names + 2 * tree_->frameWidth() +
                                                               tree_->style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
    // Connected before the first selection, so that selecting "Editor" puts up the blank page and
    // its heading. That page needs no working copy, which does not exist until the dialog is
    // shown.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) { showPage(node); });
    selectTreeNodeByText(tree_, u"Editor");
    SetVistaFonts(this);

    // The stored placement, or a default one centred over the owner.
    if (prgptr && prgptr->iface) {
        StrStoreExW &placement = prgptr->iface->EditorOptionsFormPosition;
        if (placement.isEmpty()) {
            int width = 0;
            int height = 0;
            getDefaultWindowSize(width, height);
            // The default size may be smaller than the form's minimum. Raising it here first makes
            // the centring and clamping below work with the size the window will really have.
            width = std::max(width, minimumWidth());
            height = std::max(height, minimumHeight());
            QPoint at(50, 50);
            if (owner)
                at = owner->geometry().center() - QPoint(width / 2, height / 2);
            // Whole on the screen when it fits there (a main window taller
            // than a small screen would push it off).
            if (const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
                const QRect desk = screen->availableGeometry();
                // QRect::right() is the last pixel inside, hence the + 1. On a desktop from 0 to
                // 1919 a dialog 800 wide may start at 1920 - 800 = 1120 at most. When the dialog
                // is wider than the desktop that limit turns negative, and the outer max keeps the
                // left edge on the screen.
                at.setX(std::max(desk.left(), std::min(at.x(), desk.right() + 1 - width)));
                at.setY(std::max(desk.top(), std::min(at.y(), desk.bottom() + 1 - height)));
            }
            resize(width, height);
            move(at);
            // The default is stored at once, so the next form built finds a placement and takes
            // the restoring branch.
            saveFormPlacement(placement, this, 0);
        } else {
            restoreFormPlacement(placement, this);
        }
    }
}

TEditorOptionsForm::~TEditorOptionsForm()
{
    // Covers a form that is destroyed without passing through done().
    if (prgptr && prgptr->iface)
        saveFormPlacement(prgptr->iface->EditorOptionsFormPosition, this, 0);
    // The global may already point at another form, so it is cleared just when it still names this
    // one.
    if (EditorOptionsForm == this)
        EditorOptionsForm = nullptr;
}

// QDialog's accept and reject both end in done, so OK, Cancel and closing the window all pass
// here.
void TEditorOptionsForm::done(int result)
{
    // The placement is kept at each closing too: the settings are saved at
    // exit before the windows go.
    if (prgptr && prgptr->iface)
        saveFormPlacement(prgptr->iface->EditorOptionsFormPosition, this, 0);
    QDialog::done(result);
}

// Adds one tree entry and, if there is a page, its scroll area in the stack. The topic is recorded
// for Help even when page is null. The parent entry must already be in the tree.
void TEditorOptionsForm::addPage(const char16_t *node, const char16_t *parent, QWidget *page,
                                 const char16_t *helpTopic)
{
    QTreeWidgetItem *item = nullptr;
    if (parent) {
        QTreeWidgetItem *above = findTreeNodeByText(tree_, parent);
        item = new QTreeWidgetItem(above, QStringList(qs(node)));
    } else {
        item = new QTreeWidgetItem(tree_, QStringList(qs(node)));
    }
    // Each page scrolls when it is taller than the dialog; its texts wrap to
    // the page's width.
    QScrollArea *scroll = nullptr;
    if (page) {
        scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->setWidget(page);
        stack_->addWidget(scroll);
    }
    // The scroll area is stored, not the page inside it, since that is the widget the stack can
    // switch to. A null one marks an entry that shows the blank page.
    pages_[item] = {scroll, helpTopic};
}

void TEditorOptionsForm::buildPages()
{
    // Pages with buttons or fields of their own have a builder each. The remaining child entries,
    // with Miscellaneous and Startup, come wholly from the option tables through checkPage.
    // "Editor" and "Files" match no branch, so their page stays null.
    for (const NodeRow &row : kNodes) {
        QWidget *page = nullptr;
        const QString node = qs(row.node);
        if (node == qs(kFontsAndColors))
            page = fontsAndColorsPage();
        else if (node == qs(kFileTypes))
            page = fileTypesPage();
        else if (node == qs(kFileAssociations))
            page = fileAssociationsPage();
        else if (node == qs(kSourceViewerPage))
            page = internetExplorerPage();
        else if (node == qs(kSpellChecking))
            page = spellingPage();
        else if (node == qs(kResultsWindow))
            page = resultsPage();
        else if (node == qs(kOtherEditor))
            page = otherEditorPage();
        else if (row.parent || node == qs(kMiscellaneous) || node == qs(kStartup))
            page = checkPage(row.node);
        addPage(row.node, row.parent, page, row.topic);
    }
}

// Null is the answer both for an unknown node and for a node without a page; showPage treats the
// two alike.
QWidget *TEditorOptionsForm::pageFor(QTreeWidgetItem *node) const
{
    const auto found = pages_.find(node);
    return found == pages_.end() ? nullptr : found->second.first;
}

// Switches the stack and the heading to a node. "Editor" gets a prompt, a node without a page its
// own name, and the others their path in the tree. The file types and the font preview are filled
// on their first showing; later calls to the prepare methods return at once.
void TEditorOptionsForm::showPage(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString text = node->text(0);
    QWidget *page = pageFor(node);
    if (text == QLatin1String("Editor")) {
        topLabel_->setText(QStringLiteral("Please select an options page"));
        page = blankPage_;
    } else if (!page) {
        topLabel_->setText(text);
        page = blankPage_;
    } else {
        StrStoreW path;
        getTreeNodePath(path, node);
        topLabel_->setText(path.toQString());
    }
    stack_->setCurrentWidget(page);
    if (text == qs(kFileTypes))
        prepareFileTypes();
    else if (text == qs(kFontsAndColors))
        prepareFontsAndColors();
}

QString TEditorOptionsForm::header() const
{
    return topLabel_->text();
}

void TEditorOptionsForm::selectPage(const QString &nodeText)
{
    const std::u16string text = nodeText.toStdU16String();
    selectTreeNodeByText(tree_, text.c_str());
}

void TEditorOptionsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Reloading then would throw away the user's unsaved changes.
    if (event->spontaneous() || !prgptr)
        return;
    // Every showing starts from a fresh copy of the program's settings, so edits abandoned with
    // Cancel do not come back. It must precede fillControls and the page selection, as both read
    // from working.
    working = Working::fromProgram(*prgptr);
    fillControls();
    if (startPage == 1)
        selectPage(qs(kFileTypes));
    else if (startPage == 2)
        selectPage(qs(kResultsWindow));
    // The requested page holds for one showing. After that the dialog reopens on the page that was
    // current last.
    startPage = -1;
    // Called directly because currentItemChanged is silent when the selection stays the same, and
    // a page may need preparing from the new working copy.
    showPage(tree_->currentItem());
    tree_->setFocus();
}

// Copies working into the controls. While filling_ is set, the change handlers of the check boxes
// and the results font return early, so setting a control is not mistaken for a choice by the
// user.
void TEditorOptionsForm::fillControls()
{
    filling_ = true;
    for (const auto &[row, box] : checks_)
        box->setChecked(working.isSet(*row));
    for (const NumberRow &row : numberRows())
        numbers_[int(row.field)]->setText(QString::number(working.number(row.field)));
    // The order must be that of radioRows(): row 0 is matched against the save format and row 1
    // against the document change action. accept() reads the groups back by the same index.
    const int stored[2] = {working.options.SaveFileFormat, working.options.DocChangeAction};
    for (int group = 0; group < 2; ++group) {
        const RadioRow &row = radioRows()[std::size_t(group)];
        // An exclusive group refuses to leave all its buttons unchecked, so exclusivity is lifted
        // while the old choice is cleared. A stored value that matches no item then leaves the
        // group empty, and checkedId() gives -1 on OK.
        radios_[group]->setExclusive(false);
        for (QAbstractButton *button : radios_[group]->buttons())
            button->setChecked(false);
        radios_[group]->setExclusive(true);
        for (int item = 0; item < row.itemCount(); ++item)
            if (row.values[item] == stored[group])
                radios_[group]->button(item)->setChecked(true);
    }
    // This text comes from the hook and not from working; accept() hands it back through the
    // matching hook.
    if (outsideEditor_)
        outsideEditor_->setText(hooks.outsideEditor ? hooks.outsideEditor() : QString());
    if (resultsFont_) {
        // The family the results list is drawn in: the stored name as the
        // desktop resolves it, or the desktop's own font when there is none.
        QFont used = QApplication::font();
        if (!working.resultsFont.isEmpty())
            used.setFamily(working.resultsFont);
        resultsFont_->setCurrentFont(QFont(QFontInfo(used).family()));
    }
    // Before the page's first showing the preview has no document or lexer; prepareFontsAndColors
    // does this painting then.
    if (pagesPrepared & 0x2) {
        updateFontLabel();
        paintPreview();
    }
    filling_ = false;
}

// OK works in three steps: read and check the number fields, collect the other entries, then apply
// everything at once. A bad number returns before anything is applied and leaves the dialog open.
void TEditorOptionsForm::accept()
{
    Entries entries;
    for (const NumberRow &row : numberRows())
        entries.numbers[int(row.field)] = numbers_[int(row.field)]->text();
    if (const auto bad = badNumber(entries)) {
        for (const NumberRow &row : numberRows()) {
            QString caption = qs(row.caption);
            // The table's captions carry mnemonic marks, while badNumber's result is compared
            // without them: "&Width" has to match as "Width".
            caption.remove(QLatin1Char('&'));
            if (caption != *bad)
                continue;
            QLineEdit *edit = numbers_[int(row.field)];
            // The field may be on a page that is not showing. Making its node current brings the
            // page up through showPage, so that the focus set below lands on a visible field.
            for (auto &[node, page] : pages_)
                if (page.first && page.first->isAncestorOf(edit))
                    tree_->setCurrentItem(node);
            const std::u16string message = badNumberMessage(*bad, edit->text()).toStdU16String();
            QVTDInfo info(this);
            vandrel::showTaskMessage(this, message.c_str(), u"Vandrel: Not a Number", vandrel::taskbox::StyleError,
                                     u"Please enter a number.", &info);
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    // The button ids are item indexes given out by checkPage, not the stored option values.
    for (int group = 0; group < 2; ++group)
        entries.radio[group] = radios_[group]->checkedId();
    // Until the page has been opened its combo box and edit are empty. Their contents are
    // therefore read just when the page was prepared, and the flag goes along to tell empty
    // entries from real ones.
    entries.fileTypesPrepared = (pagesPrepared & 0x1) != 0;
    if (entries.fileTypesPrepared) {
        // The combo box lists descriptions, whereas the option holds a type's name, so the chosen
        // text is looked up in the file type table.
        const std::u16string description = noExtension_->currentText().toStdU16String();
        entries.noExtensionFileTypeId = vandrel::schemes::findParserNameByDescription(
            DocumentSchemes::fileTypeTable(), 1, description.c_str(), 0);
        entries.defaultExtension = defaultExtension_->text();
    }
    entries.resultsFont = working.resultsFont;
    applyToProgram(working, entries, *prgptr);
    // Compared after trimming, so spaces typed around an unchanged path do not count as a change
    // and the setter is not called.
    if (outsideEditor_ && hooks.setOutsideEditor && hooks.outsideEditor &&
        outsideEditor_->text().trimmed() != hooks.outsideEditor())
        hooks.setOutsideEditor(outsideEditor_->text().trimmed());
    // Tested on the program's own flags, after applyToProgram has run, and not on the working
    // copy.
    if ((prgptr->iface->Flags3 & 0x40) && hooks.deleteWebCredentials)
        hooks.deleteWebCredentials(this);
    QDialog::accept();
}

// Runs an action that may change live spelling outside the dialog. The dialog's state is passed to
// the spell checker first, then the action runs, and the checker's resulting state is taken back
// into the flags and the check box. Without the spellLive hook there is nothing to read back, and
// it ends after the action.
void TEditorOptionsForm::runSynchronised(const std::function<void()> &action)
{
    const uint32_t live = 0x80;
    if (hooks.setSpellLive)
        hooks.setSpellLive((working.flags[2] & live) != 0);
    action();
    if (!hooks.spellLive)
        return;
    const bool on = hooks.spellLive();
    // Both the working copy and the program are updated, so live spelling takes effect at once and
    // Cancel does not undo it. Other bits are kept: a word of 0x81 becomes 0x01 when live spelling
    // is off.
    for (uint32_t *word : {&working.flags[2], &prgptr->iface->Flags3})
        *word = on ? (*word | live) : (*word & ~live);
    for (const auto &[row, box] : checks_)
        if (row->word == Word::Flags3 && row->bit == live) {
            // Without this guard the box's toggled handler would call toggleLiveSpelling, which
            // comes back into this method.
            filling_ = true;
            box->setChecked(on);
            filling_ = false;
        }
}

// Handler for the live spelling check box. runSynchronised first passes on the state from before
// the click, then the action sets the new one. If the checker still reports the old state, the box
// is set back to it.
void TEditorOptionsForm::toggleLiveSpelling(bool on)
{
    runSynchronised([this, on] {
        working.flags[2] = on ? (working.flags[2] | 0x80) : (working.flags[2] & ~uint32_t(0x80));
        if (hooks.setSpellLive)
            hooks.setSpellLive(on);
    });
    if (!hooks.spellLive) {
        // Without a spell checker the live flag still follows at once.
        prgptr->iface->Flags3 = on ? (prgptr->iface->Flags3 | 0x80) : (prgptr->iface->Flags3 & ~uint32_t(0x80));
    }
}
