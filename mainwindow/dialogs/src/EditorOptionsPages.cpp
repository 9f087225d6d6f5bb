// The options dialog's pages: check boxes, number edits and radio groups
// from the option tables, and the pages with buttons of their own (fonts and
// colours with the preview, file types, associations, source viewer,
// spelling, results window).
#include "dialogs/EditorOptionsForm.h"

#include "dialogs/EditParserForm.h"

#include "WrappingCheckBox.h"

#include "core/Colors.h"
#include "core/FileAssociations.h"
#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/SourceViewer.h"
#include "core/TaskBoxModel.h"
#include "core/prgclass.h"
#include "documents/DocumentSchemes.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/SchemeLexer.h"
#include "platform/SciTextSource.h"
#include "schemes/parserclass.h"

#include <QButtonGroup>
#include <QEvent>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace vandrel::options;
using vandrel::colorFromBgr;
using vandrel::bgrFromColor;

namespace {

QString qs(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The buddy is what makes an & in the text a mnemonic; without one, QLabel shows the character as
// it stands.
QLabel *plainLabel(const QString &text, QWidget *buddy = nullptr)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// A caption beside its field, wrapping when the page is narrow; the field
// keeps its own width.
QLabel *addLabelledField(QGridLayout *grid, const QString &caption, QWidget *field)
{
    auto *label = new QLabel(caption);
    label->setWordWrap(true);
    label->setBuddy(field);
    // A new QGridLayout already reports one row, so the first field goes into row 1 and each later
    // one into the next. Row 0 stays empty and takes no height.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1, Qt::AlignTop);
    // The caption column gets the spare width, which leaves the wrapping to the caption and the
    // field at its own size.
    grid->setColumnStretch(0, 1);
    return label;
}

QPushButton *button(const char *name, const char16_t *caption)
{
    auto *made = new QPushButton(qs(caption));
    made->setObjectName(QLatin1String(name));
    // Maximum keeps a button at the width of its caption when a vertical layout would otherwise
    // stretch it across the page.
    made->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return made;
}

constexpr uint32_t kCurrentLine = 0x100000; // Flags4
constexpr uint32_t kFocusLine = 0x400000;   // Flags4

// The one-time hint after the validator became the source viewer (TipFlags).
constexpr uint32_t kViewSourceHintBit = 0x800;
constexpr char16_t kViewSourceHint[] =
    u"'Validate Only' is recorded as the source viewer's choice. Whether the validator opens a source in the editor "
    u"after all is its option 'Open in editor instead' on the Validation page of the Validator Engine Options.";

} // namespace

// Builds a page from the option tables by picking the rows whose page name matches. Check boxes
// come first, then the disabled ones, the number fields, the radio groups and last the caller's
// extra widget. Along the way it fills checks_, numbers_ and radios_, through which fillControls,
// accept and runSynchronised reach the controls later.
QWidget *TEditorOptionsForm::checkPage(const char16_t *page, QWidget *extra)
{
    auto *widget = new QWidget;
    auto *layout = new QVBoxLayout(widget);
    // Keyed by the group's text, not its pointer, so rows from different tables that name the same
    // group share one box.
    std::map<std::u16string, QVBoxLayout *> groups;
    const auto place = [&](const char16_t *group) -> QVBoxLayout * {
        // A row without a group goes straight onto the page. A group box is made at its first row
        // and stays at that position: rows in groups A, none, A give box A with two entries,
        // followed by the loose one.
        if (!group)
            return layout;
        auto found = groups.find(group);
        if (found != groups.end())
            return found->second;
        auto *box = new QGroupBox(qs(group));
        auto *inner = new QVBoxLayout(box);
        layout->addWidget(box);
        return groups[group] = inner;
    };
    for (const CheckRow &row : checkRows()) {
        if (qs(row.page) != qs(page))
            continue;
        auto *box = new WrappingCheckBox(qs(row.caption));
        box->setObjectName(QLatin1String(row.control));
        place(row.group)->addWidget(box);
        // The row's address is the key, and the handler below also keeps a reference to the row.
        // The table must therefore stay in place for as long as the dialog exists.
        checks_[&row] = box;
        // Live spelling is the one check box that acts at once, through the spell checker. The
        // others change the working copy and wait for OK.
        const bool live = row.word == Word::Flags3 && row.bit == 0x80;
        connect(box, &QCheckBox::toggled, this, [this, &row, live](bool on) {
            // fillControls and runSynchronised set boxes with filling_ on; those changes are
            // already in the working copy.
            if (filling_)
                return;
            if (live)
                toggleLiveSpelling(on);
            else
                working.set(row, on);
        });
    }
    for (const DisabledRow &row : disabledRows()) {
        if (qs(row.page) != qs(page))
            continue;
        // These boxes are not entered in checks_, so filling the controls leaves them unchecked
        // and nothing is written back from them.
        auto *box = new WrappingCheckBox(qs(row.caption));
        box->setObjectName(QLatin1String(row.control));
        box->setChecked(false);
        box->setEnabled(false);
        place(row.group)->addWidget(box);
    }
    auto *numbers = new QGridLayout;
    for (const NumberRow &row : numberRows()) {
        if (qs(row.page) != qs(page))
            continue;
        auto *edit = new QLineEdit;
        edit->setObjectName(QLatin1String(row.control));
        edit->setFixedWidth(edit->fontMetrics().averageCharWidth() * 12);
        // Indexed by the row's field, which is how fillControls and accept find the edit again.
        // Both go through all number rows, so each row's page has to be one that is built.
        numbers_[int(row.field)] = edit;
        addLabelledField(numbers, qs(row.caption), edit);
    }
    // A layout that was never added to another has no owner, so the unused grid is deleted here.
    if (numbers->count() > 0)
        layout->addLayout(numbers);
    else
        delete numbers;
    // Counts all radio rows, including those of other pages, so that radios_[n] belongs to
    // radioRows()[n] whichever page is built first. If the matching rows alone were counted, a
    // second page would overwrite the first page's group.
    int group = 0;
    for (const RadioRow &row : radioRows()) {
        if (qs(row.page) == qs(page)) {
            auto *box = new QGroupBox(qs(row.caption));
            box->setObjectName(QLatin1String(row.control));
            auto *inner = new QVBoxLayout(box);
            radios_[group] = new QButtonGroup(box);
            for (int item = 0; item < row.itemCount(); ++item) {
                auto *radio = new QRadioButton(qs(row.items[item]));
                inner->addWidget(radio);
                // The item's index serves as the button's id. fillControls looks a button up by
                // it, and accept gets it back from checkedId().
                radios_[group]->addButton(radio, item);
            }
            layout->addWidget(box);
        }
        ++group;
    }
    if (extra)
        layout->addWidget(extra);
    // The stretch takes the leftover height, so the controls stay together at the top of a tall
    // page.
    layout->addStretch();
    return widget;
}

// The table-driven spelling options with two buttons below them. Each button is enabled according
// to its hook when the page is built, so the click handlers call the hooks without testing them.
QWidget *TEditorOptionsForm::spellingPage()
{
    auto *extra = new QWidget;
    auto *layout = new QVBoxLayout(extra);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plainLabel(QStringLiteral(
        "The validator's spelling options decide how the validator checks spelling when it validates a document. "
        "The other spelling options decide how the editor checks spelling (the dictionary and live spelling).")));
    auto *engine = button("VEOSpellingOptionsButton", u"&Validator Spelling Options...");
    engine->setEnabled(bool(hooks.engineOptions));
    connect(engine, &QPushButton::clicked, this, [this] { hooks.engineOptions(this, 0x400); });
    auto *more = button("MoreSpellingOptionsButton", u"&More Spelling Options...");
    more->setEnabled(bool(hooks.spellOptions));
    // The spelling dialog can switch live spelling itself. runSynchronised brings the flag and
    // this page's check box into line when it closes.
    connect(more, &QPushButton::clicked, this, [this] { runSynchronised([this] { hooks.spellOptions(this); }); });
    layout->addWidget(engine);
    layout->addWidget(more);
    return checkPage(kSpellChecking, extra);
}

QWidget *TEditorOptionsForm::resultsPage()
{
    auto *extra = new QWidget;
    auto *layout = new QVBoxLayout(extra);
    layout->setContentsMargins(0, 0, 0, 0);
    resultsFont_ = new QFontComboBox;
    resultsFont_->setObjectName(QStringLiteral("ResultsFontComboBox"));
    // Restricts the list to scalable fonts, which can be drawn at any size.
    resultsFont_->setFontFilters(QFontComboBox::ScalableFonts);
    // A name the screen lacks shows as its substitute: only a choice of the
    // user replaces the stored name.
    connect(resultsFont_, &QFontComboBox::currentFontChanged, this, [this](const QFont &font) {
        // The choice goes into the working copy straight away, and accept() takes it from there
        // instead of reading the combo box.
        if (!filling_)
            working.resultsFont = font.family();
    });
    auto *label = new QLabel(QStringLiteral("&Font to use in Results Window (default: the desktop's sans-serif font)"));
    label->setWordWrap(true);
    label->setBuddy(resultsFont_);
    layout->addWidget(label);
    layout->addWidget(resultsFont_);
    return checkPage(kResultsWindow, extra);
}

QWidget *TEditorOptionsForm::otherEditorPage()
{
    auto *extra = new QWidget;
    auto *layout = new QVBoxLayout(extra);
    layout->setContentsMargins(0, 0, 0, 0);
    // There is no change handler: the text is filled from the hook at each showing and read again
    // when OK is pressed.
    outsideEditor_ = new QLineEdit;
    outsideEditor_->setObjectName(QStringLiteral("OutsideEditorEdit"));
    outsideEditor_->setPlaceholderText(QStringLiteral("/usr/bin/gedit"));
    auto *label = new QLabel(QStringLiteral("Outside &editor for Tools > Edit with Outside Editor (the full path of a "
                                            "program that opens the file it is given; default: none)"));
    label->setWordWrap(true);
    label->setBuddy(outsideEditor_);
    layout->addWidget(label);
    layout->addWidget(outsideEditor_);
    return checkPage(kOtherEditor, extra);
}

// These two buttons do their work at the click. Nothing goes through the working copies, so OK and
// Cancel make no difference to it.
QWidget *TEditorOptionsForm::fileAssociationsPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(plainLabel(QStringLiteral(
        "File associations let you open web documents in Vandrel Lite from the file manager (right-click a "
        "document and choose to open it with Vandrel Lite). They are made for your user only.")));
    auto *add = button("FAAddBtn", u"&Add File Associations");
    auto *remove = button("FARemoveBtn", u"&Remove File Associations");
    connect(add, &QPushButton::clicked, this, [this] { AddFileAssociations(this, false, true); });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveFileAssociations(this, true); });
    layout->addWidget(add);
    layout->addWidget(remove);
    layout->addStretch();
    return page;
}

// Like the file associations, these buttons act at the click and not on OK.
QWidget *TEditorOptionsForm::internetExplorerPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(plainLabel(QStringLiteral(
        "Vandrel keeps the program that a browser's 'View Source' should run in its settings store (the "
        "machine-wide part, which needs no administrator rights here). Browsers on Linux do not read this "
        "setting, so the buttons below change only what Vandrel records. To work on a page's source, open its "
        "address with File > Open from the Web, or save the page from the browser and open the file. Press Help "
        "for more information.")));
    auto *make = button("IEMakeSourceViewerBtn", u"&Make Vandrel the Source Viewer");
    auto *restore = button("IERestoreSourceViewerBtn", u"&Restore the Previous Source Viewer");
    connect(make, &QPushButton::clicked, this, [this] {
        // The two steps that follow belong to the validator alone; with any other outcome the
        // handler ends here.
        if (MakeSourceViewer(this) != SourceViewerChoice::Validator)
            return;
        // The validator's own follow-up runs before the hint, which tells the user about the
        // choice just recorded.
        if (hooks.validatorViewerChosen)
            hooks.validatorViewerChosen(this);
        if (hooks.showHint)
            hooks.showHint(kViewSourceHintBit, kViewSourceHint);
    });
    connect(restore, &QPushButton::clicked, this, [this] { RestoreSourceViewer(this, false); });
    layout->addWidget(make);
    layout->addWidget(restore);
    layout->addStretch();
    return page;
}

// Lays out the list and the two fields but leaves them empty. prepareFileTypes fills them the
// first time the page is shown, when the working copy has been loaded.
QWidget *TEditorOptionsForm::fileTypesPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    fileTypes_ = new QTreeWidget;
    fileTypes_->setObjectName(QStringLiteral("FileTypesListView"));
    fileTypes_->setColumnCount(3);
    fileTypes_->setHeaderLabels({QStringLiteral("File Type"), QStringLiteral("On/Off"), QStringLiteral("Extensions")});
    fileTypes_->setRootIsDecorated(false);
    fileTypes_->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileTypes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With sorting on, rows change places as they are added, edited or sorted by another column. A
    // row is therefore tied to its file type by the pointer stored in it, not by its position.
    fileTypes_->setSortingEnabled(true);
    fileTypes_->sortByColumn(0, Qt::AscendingOrder);
    connect(fileTypes_, &QTreeWidget::itemDoubleClicked, this, [this] { editFileTypeRow(); });
    auto *edit = button("EditRowBtn", u"&Edit Selected Row");
    connect(edit, &QPushButton::clicked, this, [this] { editFileTypeRow(); });
    layout->addWidget(fileTypes_, 1);
    layout->addWidget(edit);

    auto *other = new QGroupBox(QStringLiteral("Other File Type Options"));
    auto *fields = new QGridLayout(other);
    defaultExtension_ = new QLineEdit;
    defaultExtension_->setObjectName(QStringLiteral("DefaultExtEdit"));
    defaultExtension_->setFixedWidth(defaultExtension_->fontMetrics().averageCharWidth() * 12);
    noExtension_ = new QComboBox;
    noExtension_->setObjectName(QStringLiteral("NoExtensionFileTypeComboBox"));
    noExtension_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    addLabelledField(fields, QStringLiteral("&Default file extension"), defaultExtension_);
    addLabelledField(fields, QStringLiteral("If a file has no extension, &assume that it is of this type"),
                     noExtension_);
    layout->addWidget(other);
    return page;
}

// Fills the list, the combo box and the default extension once. Bit 0x1 of pagesPrepared records
// that, and accept() tests the same bit before it reads these fields.
void TEditorOptionsForm::prepareFileTypes()
{
    if (pagesPrepared & 0x1)
        return;
    pagesPrepared |= 0x1;
    using vandrel::schemes::parserclass;
    noExtension_->clear();
    // The first item is what stays selected when no type is stored or the stored one is not in the
    // table.
    noExtension_->addItem(QStringLiteral("Unrecognized"));
    const QString wanted = working.options.NoExtensionFileTypeID.toQString();
    // Without a table the list stays empty and the combo box offers "Unrecognized" alone.
    if (const auto *table = DocumentSchemes::fileTypeTable()) {
        for (const auto &entry : *table) {
            if (entry->isColorScheme())
                continue;
            // An entry with this flag gets no row in the list, but it can still be offered in the
            // combo box below.
            if (!(entry->flags & parserclass::NoExtensionLookup)) {
                auto *item = new QTreeWidgetItem(fileTypes_);
                // The row keeps a plain pointer to an entry that the table owns, so the entry must
                // stay alive for as long as the row can be edited.
                item->setData(0, Qt::UserRole, QVariant::fromValue<void *>(entry.get()));
                // The list's columns and the entry's text numbers differ: columns 0, 1 and 2 show
                // texts 2, 3 and 1.
                for (int column = 0; column < 3; ++column)
                    item->setText(column, entry->getListText(column == 0 ? 2 : column == 1 ? 3 : 1, -1));
            }
            if (entry->description.isEmpty())
                continue;
            noExtension_->addItem(entry->description);
            // The stored value is a type's name, matched without regard to case, while the combo
            // box shows descriptions. The item just added is the last one, hence count() - 1.
            if (!wanted.isEmpty() && entry->name.compare(wanted, Qt::CaseInsensitive) == 0)
                noExtension_->setCurrentIndex(noExtension_->count() - 1);
        }
    }
    defaultExtension_->setText(working.options.DefaultFileExtension.toQString());
}

// Opens the parser dialog on the selected row's entry, from the button or a double click. After OK
// there, the row's three texts are read from the entry again.
void TEditorOptionsForm::editFileTypeRow()
{
    QTreeWidgetItem *row = fileTypes_->currentItem();
    // A tree can have a current item that is not selected, so both are checked before a row counts
    // as chosen.
    if (!row || !row->isSelected()) {
        QVTDInfo info(this);
        vandrel::showTaskMessage(this, u"Please select a row to edit.", u"Vandrel: Select Row",
                                 vandrel::taskbox::StyleInformation, nullptr, &info);
        return;
    }
    auto *entry = static_cast<vandrel::schemes::parserclass *>(row->data(0, Qt::UserRole).value<void *>());
    TEditParserForm dialog(this);
    // The entry has to be set before LoadParserEntry, which takes no argument and fills the dialog
    // from it.
    dialog.parserEntry = entry;
    dialog.LoadParserEntry();
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Setting the text may move the row in the sorted list. The item itself stays the same, so the
    // pointer remains good for the next two lines.
    row->setText(0, entry->description);
    row->setText(1, entry->getListText(3, -1));
    row->setText(2, entry->getListText(1, -1));
}

QWidget *TEditorOptionsForm::fontsAndColorsPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    fontLabel_ = new QLabel;
    fontLabel_->setObjectName(QStringLiteral("FontLabel"));
    fontLabel_->setTextFormat(Qt::PlainText);
    fontLabel_->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter watches the label for the mouse release and
    // opens the font choice.
    fontLabel_->installEventFilter(this);
    layout->addWidget(fontLabel_);
    auto *grid = new QGridLayout;
    const struct {
        const char *name;
        const char16_t *caption;
    } buttons[] = {
        {"ChangeFontBtn", u"Choose &Font..."},        {"ChangeColorBtn", u"Font &Color..."},
        {"BackgroundColorBtn", u"&Background Color..."}, {"LineNumberColorBtn", u"&Line Number Color..."},
        {"HighlightColorBtn", u"&Highlight Color..."},   {"FocusColorBtn", u"Focu&s Color..."},
    };
    int index = 0;
    for (const auto &made : buttons) {
        QPushButton *pushed = button(made.name, made.caption);
        // The handler keeps its own copy of the name, which tells chooseColor which of the five
        // colours to change.
        const QString name = QLatin1String(made.name);
        if (name == QLatin1String("ChangeFontBtn"))
            connect(pushed, &QPushButton::clicked, this, [this] { chooseFont(); });
        else
            connect(pushed, &QPushButton::clicked, this, [this, name] { chooseColor(name); });
        // Three buttons to a row: the fourth, with index 3, goes to row 1, column 0.
        grid->addWidget(pushed, index / 3, index % 3);
        ++index;
    }
    layout->addLayout(grid);
    // Document and view are made here but not joined; prepareFontsAndColors does that on the first
    // showing.
    previewDocument_ = new EditDocument(this);
    preview_ = new EditView;
    preview_->setObjectName(QStringLiteral("LMDEditView1"));
    layout->addWidget(preview_, 1);
    return page;
}

// Sets up the preview once: document, lexer, schemes, sample text, view settings and then the
// colours from the working copy.
void TEditorOptionsForm::prepareFontsAndColors()
{
    if (pagesPrepared & 0x2)
        return;
    // Set before the work and not after it, because paintPreview at the end returns without
    // painting while this bit is missing.
    pagesPrepared |= 0x2;
    preview_->setEditDocument(previewDocument_);
    // Coloured as the main editor colours an HTML page: the colour scheme
    // "default" and the HTML type's syntax scheme (none without the schemes).
    previewSource_ = std::make_unique<vandrel::SciTextSource>(preview_);
    DocumentSchemes &schemes = DocumentSchemes::of(*previewDocument_);
    // The lexer gets the view as its parent and is deleted with it. It works on previewSource_,
    // which the form holds, so that source must not be replaced while the lexer is in use.
    preview_->setLexer(new vandrel::SchemeLexer(&schemes.parser().parser(), previewSource_.get(), preview_));
    if (const vandrel::schemes::parserclass *html = vandrel::schemes::findParser(
            DocumentSchemes::fileTypeTable(), vandrel::schemes::FindByName, 0, u"HTML")) {
        try {
            schemes.parser().setColorSchemeName(QStringLiteral("default"));
            schemes.parser().setSyntaxSchemeName(html->name);
        } catch (...) {
            // A scheme that cannot be loaded leaves the preview plain.
        }
    }
    const QString text = previewDocument();
    previewDocument_->loadText(text.toStdU16String());
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A kind of 0 means an ordinary line and is not set. Splitting at the newline gives the same
    // numbering as the document's lines, counted from 0.
    for (int line = 0; line < lines.size(); ++line)
        if (const int kind = previewLineKind(lines[line]))
            previewDocument_->setLineKind(line, kind);
    // Made read-only after the text has been loaded, so the user can move the caret in the sample
    // but not change it.
    preview_->setReadOnly(true);
    if (hooks.editorViewSettings) {
        hooks.editorViewSettings(preview_);
    } else {
        // Without the main editor's settings, the preview at least shows line numbers, in a margin
        // wide enough for four digits, so that their colour can be seen.
        preview_->setMarginLineNumbers(0, true);
        preview_->setMarginWidth(0, QStringLiteral("0000"));
    }
    // Switched on whatever the 'highlight current line' option says, so a chosen highlight colour
    // can be judged here.
    preview_->setCaretLineVisible(true);
    updateFontLabel();
    paintPreview();
}

void TEditorOptionsForm::updateFontLabel()
{
    const QFont &font = working.options.EditorFont;
    fontLabel_->setText(QStringLiteral("Font: %1, %2pt").arg(font.family()).arg(font.pointSize()));
}

// Carries the font and colours from the working copy to the preview. It is called after each
// change and each refill, and does nothing until the preview has been prepared. The focus line
// colour has no part in it.
void TEditorOptionsForm::paintPreview()
{
    if (!(pagesPrepared & 0x2))
        return;
    const prgconfigclass &options = working.options;
    const QColor paper = colorFromBgr(options.EditorBackgroundColor);
    const QColor text = colorFromBgr(options.EditorFontColor);
    // The lexer gets its base font and colours as well as the view, since it styles the text
    // itself. The cast gives null for another kind of lexer, and the view settings below still
    // apply.
    if (auto *lexer = qobject_cast<vandrel::SchemeLexer *>(preview_->lexer()))
        lexer->setBaseLook(options.EditorFont, text, paper);
    preview_->setFont(options.EditorFont);
    preview_->setMarginsFont(options.EditorFont);
    preview_->setPaper(paper);
    preview_->setColor(text);
    preview_->setMarginsForegroundColor(colorFromBgr(options.EditorLineNumberColor));
    preview_->setCaretLineBackgroundColor(colorFromBgr(options.EditorSelectedLineBgColor));
}

// Asks for the font, through the hook if there is one and otherwise with Qt's dialog. The choice
// goes into the working copy, so the editor keeps its font until OK.
void TEditorOptionsForm::chooseFont()
{
    QFont font = working.options.EditorFont;
    bool chosen = false;
    if (hooks.chooseFont) {
        chosen = hooks.chooseFont(this, font);
    } else {
        font = QFontDialog::getFont(&chosen, font, this, QString(), QFontDialog::ScalableFonts);
    }
    if (!chosen)
        return;
    working.options.EditorFont = font;
    if (pagesPrepared & 0x2) {
        updateFontLabel();
        paintPreview();
    }
}

// Changes one colour in the working copy, repaints the preview and then deals with what the choice
// entails: a hint for the font colour, or an offer to turn on the option that the highlight or
// focus colour depends on.
void TEditorOptionsForm::chooseColor(const QString &name)
{
    prgconfigclass &options = working.options;
    // Points into the working copy. The last branch takes whatever name is left, which among the
    // five colour buttons is FocusColorBtn, so a new colour button needs a branch of its own
    // before it.
    uint32_t *value = name == QLatin1String("ChangeColorBtn")       ? &options.EditorFontColor
                      : name == QLatin1String("BackgroundColorBtn") ? &options.EditorBackgroundColor
                      : name == QLatin1String("LineNumberColorBtn") ? &options.EditorLineNumberColor
                      : name == QLatin1String("HighlightColorBtn")  ? &options.EditorSelectedLineBgColor
                                                                    : &options.EditorFocusLineBgColor;
    QColor color = colorFromBgr(*value);
    bool chosen = false;
    if (hooks.chooseColor) {
        chosen = hooks.chooseColor(this, color);
    } else {
        color = QColorDialog::getColor(color, this);
        // QColorDialog returns an invalid colour when it is cancelled; the stored one is then left
        // alone.
        chosen = color.isValid();
    }
    if (!chosen)
        return;
    *value = bgrFromColor(color);
    paintPreview();

    if (name == QLatin1String("ChangeColorBtn") && hooks.showHint) {
        hooks.showHint(0x80000, u"Please note that the font color setting has a different effect depending on whether "
                                u"or not syntax highlighting is being used. If syntax highlighting is not being used, "
                                u"then the entire document text will be the font color. If syntax highlighting is "
                                u"being used, then only certain portions of the document text may be affected by the "
                                u"font color setting.");
        return;
    }
    // The background and line number colours depend on no option, so they end here.
    const bool highlight = name == QLatin1String("HighlightColorBtn");
    if (!highlight && name != QLatin1String("FocusColorBtn"))
        return;
    const uint32_t bit = highlight ? kCurrentLine : kFocusLine;
    // flags counts from 0, so index 3 is the word the tables call Flags4. If the option is already
    // on, there is nothing to ask.
    if (working.flags[3] & bit)
        return;
    QVTDInfo info(this);
    const int answer = vandrel::showTaskMessage(
        this,
        highlight ? u"For highlighting to work, the 'highlight current line' option must be enabled. This option is "
                    u"currently disabled.\n\nDo you want to enable this option now?"
                  : u"For focus highlighting to work, the 'highlight focus line' option must be enabled. This option "
                    u"is currently disabled.\n\nDo you want to enable this option now?",
        highlight ? u"Vandrel: Enable Current Line Highlighting?" : u"Vandrel: Enable Focus Line Highlighting?",
        0x10044, nullptr, &info);
    if (answer != vandrel::taskbox::Yes)
        return;
    // The check box is set instead of the flag. filling_ is off here, so its toggled handler
    // records the option in the working copy, and the line highlighting page shows the same state.
    for (const auto &[row, box] : checks_)
        if (row->word == Word::Flags4 && row->bit == bit)
            box->setChecked(true);
}

// Treats a release of any mouse button on the font label as a click on it. The event is still
// passed on afterwards, so the label's own handling is unaffected.
bool TEditorOptionsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fontLabel_ && event->type() == QEvent::MouseButtonRelease)
        chooseFont();
    return QDialog::eventFilter(watched, event);
}
