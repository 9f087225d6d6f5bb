#include "platform/EditView.h"

#include "platform/EditDocument.h"
#include "platform/MessageLineColors.h"
#include "platform/ImmediateStyling.h"

#include "KeyFirst.h"
#include "ViewAccessibility.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexer.h>

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

EditView::EditView(QWidget *parent, MeasuredPieces table) : QsciScintilla(parent), measuredPiecesWhen_(table) {
    useUtf8();
    // Only fold-level changes are told (the fold margin follows them): a
    // view told of every insertion and deletion would count the characters
    // from the start of the text to each one. The document tells of text
    // changes (EditDocument::textChanging).
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(SC_MOD_CHANGEFOLD));
    // Scintilla lays a line out whole again after every change to it, and
    // remembers the widths of short pieces of text it measured (1,024 of
    // them unless told otherwise). A line of megabytes (a minified script)
    // holds tens of thousands of different pieces: with room for them, a
    // keystroke on it finds nearly every width remembered instead of having
    // Qt measure megabytes again. A prime size spreads the pieces over the
    // table's two places for each better than a power of two.
    if (table == MeasuredPieces::Now)
        makeMeasuredPiecesRoom();
    editview::useQuietAccessibility();
    // No annotations are shown under lines. Shown, they make a wrapping
    // view lay out every changed line again as soon as it changes, before
    // its styles are set, and again once they are: twice the work per
    // keystroke on a line of megabytes.
    setAnnotationDisplay(AnnotationHidden);
    // QsciScintilla works out the caret's column at every caret move and
    // repaint, for cursorPositionChanged, by walking its line from the
    // start: tens of milliseconds a time on a line of megabytes. The view
    // gives the caret's line and its offset in UTF-16 units from the line's
    // start instead. (QsciScintilla's brace matching, which the program does
    // not use, went with it.)
    disconnect(this, SIGNAL(SCN_UPDATEUI(int)), this, SLOT(handleUpdateUI(int)));
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &EditView::followCaret);
    // After QsciScintilla's own handler, which indents the new line.
    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, &EditView::dropTrailingBlanksOfLineLeft);
    defineLineKindMarkers(this);
    defineMessageLineLook();
    // The text of a message line takes its kind's colour; the document lays
    // the indicator over those lines only while views show message lines
    // (EditDocument::setLineKindTextColoured).
    for (int kind = 1; kind <= 3; ++kind) {
        const unsigned long indicator = static_cast<unsigned long>(EditDocument::kLineKindIndicatorBase + kind - 1);
        SendScintilla(SCI_INDICSETSTYLE, indicator, static_cast<long>(INDIC_TEXTFORE));
        SendScintilla(SCI_INDICSETFORE, indicator, messageLineColors(kind).text);
    }
    // The caret line is a frame for good; the colour under the text is the
    // caret marker's (see showCaretLine).
    SendScintilla(SCI_SETCARETLINEFRAME, static_cast<unsigned long>(kCaretLineFrameWidth));
    // Views take the flash slots in turn: the two views of a window never
    // share one.
    static int nextFlashSlot = 0;
    flashSlot_ = nextFlashSlot;
    nextFlashSlot = (nextFlashSlot + 1) % kFlashSlots;
    defineFlashMarkers();
    // A flash's text is white unless told otherwise: set now, so that the
    // first flash changes nothing of how the view draws.
    flashText_ = QColor(Qt::white);
    SendScintilla(SCI_INDICSETFORE, static_cast<unsigned long>(flashIndicator()), flashText_);
}

EditView::~EditView() {
    // The caret marker is in the document, which other views may show later.
    dropCaretLineMark();
}

// How the message lines look: the background from the line's marker, the
// text colour from the indicator the document lays over its text. Hidden,
// the markers draw nothing and the document takes its indicators away, so
// the text keeps its own colours. (Markers can change how they look without
// the text being laid out again; indicators cannot.)
void EditView::defineMessageLineLook() {
    for (int kind = 1; kind <= 3; ++kind) {
        const int marker = EditDocument::kLineKindMarkerBase + kind - 1;
        if (!messageLinesShown_) {
            markerDefine(QsciScintilla::Invisible, marker);
            continue;
        }
        markerDefine(QsciScintilla::Background, marker);
        setMarkerBack(marker, messageLineColors(kind).background);
    }
}

// QsciScintilla::setMarkerBackgroundColor sets the marker's transparency
// too, and any such change makes Scintilla lay the whole text out again;
// the colour alone does not.
void EditView::setMarkerBack(int marker, const QColor &colour) {
    SendScintilla(SCI_MARKERSETBACK, static_cast<unsigned long>(marker), colour);
}

void EditView::setMessageLinesShown(bool shown) {
    if (shown == messageLinesShown_)
        return;
    messageLinesShown_ = shown;
    defineMessageLineLook();
    if (document_)
        document_->setLineKindTextColoured(shown);
    viewport()->update();
}

// This view's flash and caret markers paint a background; the other views'
// flash and caret markers and flash indicators, which the same document may
// carry, show nothing here.
void EditView::defineFlashMarkers() {
    for (int slot = 0; slot < kFlashSlots; ++slot) {
        const bool own = slot == flashSlot_;
        markerDefine(own ? QsciScintilla::Background : QsciScintilla::Invisible, kFlashMarkerBase + slot);
        markerDefine(own ? QsciScintilla::Background : QsciScintilla::Invisible, kCaretMarkerBase + slot);
        SendScintilla(SCI_INDICSETSTYLE, static_cast<unsigned long>(kFlashIndicatorBase + slot),
                      static_cast<long>(own ? INDIC_TEXTFORE : INDIC_HIDDEN));
    }
    if (caretLineColour_.isValid())
        setMarkerBack(caretMarker(), caretLineColour_);
}

void EditView::clearFlashLines() {
    if (flashLines_.empty())
        return;
    SendScintilla(SCI_MARKERDELETEALL, static_cast<unsigned long>(flashMarker()));
    SendScintilla(SCI_SETINDICATORCURRENT, static_cast<unsigned long>(flashIndicator()));
    SendScintilla(SCI_INDICATORCLEARRANGE, 0UL, SendScintilla(SCI_GETLENGTH));
    flashLines_.clear();
}

void EditView::setFlashLines(const std::vector<int> &lines, const QColor &background, const QColor &text) {
    clearFlashLines();
    const long lineCount = SendScintilla(SCI_GETLINECOUNT);
    // The colours come from an option: they are set when they change, not
    // at every flash (see showCaretLine).
    if (background != flashBackground_) {
        flashBackground_ = background;
        setMarkerBack(flashMarker(), background);
    }
    if (text != flashText_) {
        flashText_ = text;
        SendScintilla(SCI_INDICSETFORE, static_cast<unsigned long>(flashIndicator()), text);
    }
    SendScintilla(SCI_SETINDICATORCURRENT, static_cast<unsigned long>(flashIndicator()));
    for (int line : lines) {
        if (line < 0 || line >= lineCount)
            continue;
        SendScintilla(SCI_MARKERADD, static_cast<unsigned long>(line), static_cast<long>(flashMarker()));
        const long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        SendScintilla(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
        flashLines_.push_back(line);
    }
    viewport()->update();
}

void EditView::defineLineKindMarkers(QsciScintilla *widget) {
    for (int kind = 0; kind < 3; ++kind)
        widget->markerDefine(QsciScintilla::Background, EditDocument::kLineKindMarkerBase + kind);
}

void EditView::setEditDocument(EditDocument *document) {
    if (document == document_)
        return;
    if (document_)
        rememberPlace();
    // The flash lines and the caret line's marker belong to the text shown
    // so far.
    clearFlashLines();
    dropCaretLineMark();
    document_ = document;
    caretBytes_ = -1;
    // The view's textChanged follows the document (the view itself is told
    // of no text changes).
    disconnect(changed_);
    if (document)
        changed_ = connect(document, &EditDocument::textChanged, this, [this] {
            // The caret may stay on the same byte while the text before it
            // changes (joined lines of the same length): its line and column
            // are worked out again.
            caretBytes_ = -1;
            followCaret();
            emit textChanged();
        });
    if (document)
        setDocument(document->sciDocument());
    else
        setDocument(QsciDocument());
    // Enter, paste and the line breaks put in write the document's own.
    if (document)
        document->applyLineBreakTo(this);
    useUtf8();
    defineLineKindMarkers(this);
    defineMessageLineLook();
    defineFlashMarkers();
    if (document)
        document->setLineKindTextColoured(messageLinesShown_);
    restorePlace();
    followCaretLine();
    makeMeasuredPiecesRoomForLargeText();
}

// Scintilla draws a byte that is not part of valid UTF-8 as a badge ("xE4"),
// and to find such bytes it looks up every character starting with one of
// them in its table of badges as it lays a line out: every character of
// Chinese, Greek or accented text, a map search each. The text a view
// holds comes in as UTF-16 and is converted, so it is always valid UTF-8
// and those badges never show: they are dropped (the badges of control
// characters stay). Scintilla sets them again whenever the view takes
// another document or code page.
void EditView::useUtf8() {
    setUtf8(true);
    dropStrayByteBadges(*this);
}

void EditView::dropStrayByteBadges(QsciScintillaBase &view) {
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const char alone[2] = {static_cast<char>(byte), 0};
        view.SendScintilla(SCI_CLEARREPRESENTATION, alone, static_cast<const char *>(nullptr));
    }
}

void EditView::rememberPlace() {
    const auto [entry, added] = places_.try_emplace(document_);
    if (added) {
        // The entry goes with the document (a later document may be made at
        // the same address).
        connect(document_, &QObject::destroyed, this, [this, gone = document_] { places_.erase(gone); });
    }
    Place &place = entry->second;
    place.anchor = selectionAnchor();
    place.caret = caretPosition();
    place.topLine = static_cast<int>(
        SendScintilla(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(SendScintilla(SCI_GETFIRSTVISIBLELINE))));
    place.xOffset = static_cast<int>(SendScintilla(SCI_GETXOFFSET));
}

void EditView::restorePlace() {
    Place place;
    if (const auto found = places_.find(document_); found != places_.end())
        place = found->second;
    if (document_) {
        // The text may have changed meanwhile (in another view, or a reload):
        // the place is kept within it.
        const int length = document_->length();
        SendScintilla(SCI_SETSEL, static_cast<unsigned long>(document_->toBytePosition(std::min(place.anchor, length))),
                      document_->toBytePosition(std::min(place.caret, length)));
        place.topLine = std::min(place.topLine, std::max(0, document_->lineCount() - 1));
    }
    SendScintilla(SCI_SETFIRSTVISIBLELINE,
                  static_cast<unsigned long>(SendScintilla(SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(place.topLine))));
    SendScintilla(SCI_SETXOFFSET, static_cast<unsigned long>(std::max(0, place.xOffset)));
}

void EditView::followCaret() {
    followCaretLine();
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    if (caret == caretBytes_)
        return;
    caretBytes_ = caret;
    const int line = static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret)));
    const int column = document_ ? caretPosition() - document_->lineStart(line)
                                 : static_cast<int>(caret - SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
    emit cursorPositionChanged(line, column);
}

int EditView::caretPosition() const {
    if (!document_)
        return 0;
    return document_->fromBytePosition(SendScintilla(SCI_GETCURRENTPOS));
}

int EditView::selectionAnchor() const {
    if (!document_)
        return 0;
    return document_->fromBytePosition(SendScintilla(SCI_GETANCHOR));
}

void EditView::setCaretPosition(int position) {
    if (!document_)
        return;
    SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(document_->toBytePosition(position)));
}

void EditView::selectRange(int start, int end) {
    if (!document_)
        return;
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(document_->toBytePosition(start)),
                  document_->toBytePosition(end));
}

int EditView::topLine() const { return static_cast<int>(SendScintilla(SCI_GETFIRSTVISIBLELINE)); }

void EditView::setTopLine(int line) {
    SendScintilla(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(0, line)));
}

void EditView::setWrapMode(WrapMode mode) {
    wrapMode_ = mode;
    applyWrapMode();
}

void EditView::resizeEvent(QResizeEvent *event) {
    QsciScintilla::resizeEvent(event);
    applyWrapMode();
}

void EditView::makeMeasuredPiecesRoom() {
    if (measuredPiecesRoom_)
        return;
    SendScintilla(SCI_SETPOSITIONCACHE, kMeasuredPieces);
    measuredPiecesRoom_ = true;
}

void EditView::makeMeasuredPiecesRoomForLargeText() {
    if (!measuredPiecesRoom_ && SendScintilla(SCI_GETLENGTH) >= kLargeText)
        makeMeasuredPiecesRoom();
}

void EditView::showEvent(QShowEvent *event) {
    if (measuredPiecesWhen_ == MeasuredPieces::WhenShown)
        makeMeasuredPiecesRoom();
    QsciScintilla::showEvent(event);
    applyWrapMode();
}

void EditView::paintEvent(QPaintEvent *event) {
    // The caret may have moved since the last paint (moves that tell of no
    // update as well): its line's marker follows before the lines are drawn.
    followCaretLine();
    makeMeasuredPiecesRoomForLargeText();
    QsciScintilla::paintEvent(event);
    editview::keyShown();
}

namespace {

bool carriesFiles(const QMimeData *data) {
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

// Ignored, a drag of files goes on to the widgets that hold the view.
template <class Event, class Handler>
void unlessFiles(Event *event, Handler handler) {
    if (carriesFiles(event->mimeData()))
        event->ignore();
    else
        handler(event);
}

} // namespace

void EditView::dragEnterEvent(QDragEnterEvent *event) {
    unlessFiles(event, [this](QDragEnterEvent *e) { QsciScintilla::dragEnterEvent(e); });
}

void EditView::dragMoveEvent(QDragMoveEvent *event) {
    unlessFiles(event, [this](QDragMoveEvent *e) { QsciScintilla::dragMoveEvent(e); });
}

void EditView::dropEvent(QDropEvent *event) {
    unlessFiles(event, [this](QDropEvent *e) { QsciScintilla::dropEvent(e); });
}

void EditView::focusInEvent(QFocusEvent *event) {
    QsciScintilla::focusInEvent(event);
    followCaretLine();
}

void EditView::focusOutEvent(QFocusEvent *event) {
    QsciScintilla::focusOutEvent(event);
    followCaretLine();
}

void EditView::showCaretLine(bool shown) {
    if (shown == caretLineShown_)
        return;
    caretLineShown_ = shown;
    setCaretLineVisible(shown); // the frame
    followCaretLine();
}

void EditView::setCaretLineColour(const QColor &colour) {
    if (colour == caretLineColour_)
        return;
    caretLineColour_ = colour;
    setCaretLineBackgroundColor(colour); // the frame's colour
    setMarkerBack(caretMarker(), colour);
}

// Puts the caret marker on the caret's line while the caret line shows (as
// Scintilla shows its frame: with the focus), and takes it away otherwise.
// A marker moves with its line as the text is edited; the lines it leaves
// and reaches are painted again.
void EditView::followCaretLine() {
    long line = -1;
    if (caretLineShown_ && document_ && hasFocus())
        line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(SendScintilla(SCI_GETCURRENTPOS)));
    const long marked =
        caretMark_ < 0 ? -1 : SendScintilla(SCI_MARKERLINEFROMHANDLE, static_cast<unsigned long>(caretMark_));
    if (marked == line)
        return;
    dropCaretLineMark();
    if (line >= 0)
        caretMark_ = static_cast<int>(
            SendScintilla(SCI_MARKERADD, static_cast<unsigned long>(line), static_cast<long>(caretMarker())));
}

void EditView::dropCaretLineMark() {
    if (caretMark_ >= 0)
        SendScintilla(SCI_MARKERDELETEHANDLE, static_cast<unsigned long>(caretMark_));
    caretMark_ = -1;
}

bool EditView::caretLineFramed() const {
    if (!caretLineShown_ || !document_)
        return false;
    unsigned long coloured = 1UL << flashMarker();
    if (messageLinesShown_)
        coloured |= 7UL << EditDocument::kLineKindMarkerBase;
    const long caretLine = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(SendScintilla(SCI_GETCURRENTPOS)));
    return (static_cast<unsigned long>(SendScintilla(SCI_MARKERGET, static_cast<unsigned long>(caretLine))) & coloured) != 0;
}

void EditView::applyWrapMode() {
    // a hidden view has no size of its own yet
    int textWidth = isVisible() ? viewport()->width() : 0;
    for (int margin = 0; margin < 5; ++margin)
        textWidth -= marginWidth(margin);
    const WrapMode mode = textWidth >= kMinWrapWidth ? wrapMode_ : WrapNone;
    if (SendScintilla(SCI_GETWRAPMODE) == static_cast<long>(mode))
        return;
    QsciScintilla::setWrapMode(mode);
    // QsciScintilla keeps the layout of every line of a wrapping view, and
    // Scintilla marks each kept layout for checking again at every change
    // of the text and every styling: once a page of 100,000 lines is
    // wrapped, a walk over 100,000 layouts (tens of megabytes) per
    // keystroke, milliseconds each time. The wrapping itself is kept apart
    // from the layouts; the view keeps those of the lines in sight and the
    // caret's.
    if (mode != WrapNone)
        SendScintilla(SCI_SETLAYOUTCACHE, static_cast<unsigned long>(SC_CACHE_PAGE));
}

void EditView::restyle() {
    // Painting asks the lexer for the lines it shows.
    if (document_)
        document_->restyle();
    viewport()->update();
}

void EditView::keyPressEvent(QKeyEvent *event) {
    editview::holdBackgroundWork();
    if (editLongLine(event))
        return;
    const QsciCommand *command = standardCommands()->boundTo(event->keyCombination().toCombined());
    // The editor's own undo and redo keys: one step may hold many changes.
    if (document_ && command && (command->command() == QsciCommand::Undo || command->command() == QsciCommand::Redo)) {
        const ManyEdits many(*document_);
        QsciScintilla::keyPressEvent(event);
        return;
    }
    breakingLine_ = !keepTrailingBlanks_ && command && command->command() == QsciCommand::Newline &&
                    !SendScintilla(SCI_GETREADONLY);
    if (!breakingLine_) {
        QsciScintilla::keyPressEvent(event);
        return;
    }
    // The line break, the new line's indentation and the blanks taken away
    // are undone together.
    SendScintilla(SCI_BEGINUNDOACTION);
    QsciScintilla::keyPressEvent(event);
    SendScintilla(SCI_ENDUNDOACTION);
    breakingLine_ = false;
}

// After the line break (and the new line's indentation): the line above the
// caret ends without blanks.
void EditView::dropTrailingBlanksOfLineLeft(int character) {
    if (!breakingLine_ || (character != '\n' && character != '\r'))
        return;
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(SendScintilla(SCI_GETCURRENTPOS)));
    if (line < 1)
        return;
    const long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line - 1));
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line - 1));
    long from = end;
    for (long c = 0; from > start; --from) {
        c = SendScintilla(SCI_GETCHARAT, static_cast<unsigned long>(from - 1));
        if (c != ' ' && c != '\t')
            break;
    }
    if (from < end)
        SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(from), end - from);
}

ManyEdits::ManyEdits(const EditDocument &document) {
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *view = qobject_cast<EditView *>(widget);
        if (!view || view->editDocument() != &document)
            continue;
        kept_.emplace_back(view, view->SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE));
        view->SendScintilla(QsciScintillaBase::SCI_SETLAYOUTCACHE, QsciScintillaBase::SC_CACHE_CARET);
    }
}

ManyEdits::~ManyEdits() {
    for (const auto &[view, cache] : kept_)
        if (view)
            view->SendScintilla(QsciScintillaBase::SCI_SETLAYOUTCACHE, static_cast<unsigned long>(cache));
}

// A character typed into a line of megabytes, or one taken away with
// Backspace or Delete. The editor would tell the lexer of the change after
// making it, and QScintilla counts the characters from the start of the
// text to the change for every such notice (for its accessibility events,
// whether or not anyone listens): tens of milliseconds at the end of a long
// line, at every keystroke. So the view makes the change itself, has the
// lexer style the line right after it, and moves the caret as the editor
// does for the key; the editor then lays the line out once, with its final
// styles. Anything else about the key (another command bound to it, a
// selection, overtype, several carets, an open completion list or call
// tip, a read-only text, a line break to cross) takes the editor's own way.
bool EditView::editLongLine(QKeyEvent *event) {
    auto *lexer = dynamic_cast<ImmediateStyling *>(this->lexer());
    if (!lexer || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QString text = event->text();
    const bool typed = !text.isEmpty() && text.at(0).isPrint();
    const QList<uint> characters = typed ? text.toUcs4() : QList<uint>();
    const QsciCommand *command = standardCommands()->boundTo(event->keyCombination().toCombined());
    const bool back = !typed && event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Backspace &&
                      command && command->command() == QsciCommand::DeleteBack;
    const bool forward = !typed && event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Delete &&
                         command && command->command() == QsciCommand::Delete;
    if (typed ? characters.size() != 1 || command : !back && !forward)
        return false;
    if (SendScintilla(SCI_GETREADONLY) || SendScintilla(SCI_AUTOCACTIVE) || SendScintilla(SCI_CALLTIPACTIVE) ||
        SendScintilla(SCI_GETSELECTIONS) != 1 || !SendScintilla(SCI_GETSELECTIONEMPTY) ||
        SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL) != 0 || (typed && SendScintilla(SCI_GETOVERTYPE)))
        return false;
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    if (!lexer->stylesAtOnce(caret))
        return false;
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    // Backspace in a line's indentation may unindent it
    if (back && SendScintilla(SCI_GETBACKSPACEUNINDENTS) &&
        caret <= SendScintilla(SCI_GETLINEINDENTPOSITION, static_cast<unsigned long>(line)))
        return false;
    if (typed) {
        const QByteArray bytes = text.toUtf8();
        const long length = SendScintilla(SCI_GETLENGTH);
        lexer->insertAtOnce(caret, bytes);
        // over the new character, as typing moves: the line wrapped again
        // if need be, the caret in view and shown, its column remembered
        if (SendScintilla(SCI_GETLENGTH) == length + bytes.size())
            SendScintilla(SCI_CHARRIGHT);
        emit SCN_CHARADDED(static_cast<int>(characters.first()));
    } else {
        const long from = back ? SendScintilla(SCI_POSITIONBEFORE, static_cast<unsigned long>(caret)) : caret;
        const long to = back ? caret : SendScintilla(SCI_POSITIONAFTER, static_cast<unsigned long>(caret));
        if (back ? caret <= SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))
                 : caret >= SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)))
            return false;
        // the caret goes back with the text before it
        lexer->deleteAtOnce(from, to - from);
        if (forward || SendScintilla(SCI_GETCARETSTICKY) != SC_CARETSTICKY_ON)
            SendScintilla(SCI_CHOOSECARETX);
        SendScintilla(SCI_SCROLLCARET);
        showCaretNow();
    }
    event->accept();
    return true;
}

// The caret shown at once and its blinking started over, as the editor does
// after a key that changes the text. (Setting the blink period to another
// value does that; it is then set back.)
void EditView::showCaretNow() {
    const long period = SendScintilla(SCI_GETCARETPERIOD);
    SendScintilla(SCI_SETCARETPERIOD, static_cast<unsigned long>(period + 1));
    SendScintilla(SCI_SETCARETPERIOD, static_cast<unsigned long>(period));
}
