// An editor view: a QScintilla widget that shows an EditDocument.
// Caret and scroll positions are in UTF-16 units of the document.
//
// A view remembers, for every document it has shown, where it was in it:
// the selection (anchor and caret), the first visible line and the
// horizontal scroll. Showing the document again brings that place back; a
// document shown for the first time starts at its top.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QPointer>

#include <unordered_map>
#include <vector>

class EditDocument;

class EditView : public QsciScintilla {
    Q_OBJECT
    QMetaObject::Connection changed_; // to the shown document's textChanged

public:
    // A view is told of no insertions or deletions (no SCN_MODIFIED for
    // them, no linesChanged): EditDocument::textChanging tells of them before
    // they happen. textChanged comes once the event loop runs again after
    // changes to the document shown.
    //
    // cursorPositionChanged gives the caret's line and its offset in UTF-16
    // units from the line's start.
    //
    // The view's table of measured pieces (kMeasuredPieces; megabytes,
    // cleared page by page: a few milliseconds) is made when the view is
    // made, unless the window that builds the view says to make it later:
    // when the view is first shown (a view hidden until the window is
    // split), or when makeMeasuredPiecesRoom is called (once the window is
    // up). Either way a view that waits makes it at once when it is given,
    // or paints, a text of kLargeText bytes or more.
    enum class MeasuredPieces { Now, WhenShown, WhenAsked };
    explicit EditView(QWidget *parent = nullptr, MeasuredPieces table = MeasuredPieces::Now);
    ~EditView() override;

    void setEditDocument(EditDocument *document);
    EditDocument *editDocument() const { return document_; }

    int caretPosition() const;              // UTF-16 offset
    void setCaretPosition(int position);    // clamped; no selection
    void selectRange(int start, int end);   // UTF-16 offsets
    int selectionAnchor() const;            // UTF-16 offset; the caret when nothing is selected
    int topLine() const;
    void setTopLine(int line);

    // The shown document's schemes changed: its styles are worked out again
    // as the text comes into view (EditDocument::restyle), starting now.
    void restyle();

    // Defines the line-kind markers on any widget of a document.
    static void defineLineKindMarkers(QsciScintilla *widget);

    // Lines painted in flash colours (a background and a text colour) in
    // this view alone: another view of the same document does not show
    // them. An empty list clears them. Each view has a marker and an
    // indicator of its own for this (numbers above the line kinds', so a
    // flash wins over a message line's colours).
    static constexpr int kFlashMarkerBase = 20;
    static constexpr int kFlashIndicatorBase = 25;
    static constexpr int kFlashSlots = 5;
    void setFlashLines(const std::vector<int> &lines, const QColor &background, const QColor &text);
    const std::vector<int> &flashLines() const { return flashLines_; }
    int flashMarker() const { return kFlashMarkerBase + flashSlot_; }
    int flashIndicator() const { return kFlashIndicatorBase + flashSlot_; }

    // Whether the lines that carry messages show their colours in this view
    // (the document keeps its line kinds either way).
    void setMessageLinesShown(bool shown);
    bool messageLinesShown() const { return messageLinesShown_; }

    // The wrap mode asked for. A view hidden or too narrow to show text
    // does not wrap meanwhile: wrapping a line of megabytes a few characters
    // a row takes minutes.
    void setWrapMode(WrapMode mode) override;
    WrapMode wrapMode() const { return wrapMode_; }
    static constexpr int kMinWrapWidth = 200; // pixels of text area

    // The caret's line, while the view has the focus, is painted under the
    // text in its colour, except on a line that shows a message's or a
    // flash's colours: there it is only a frame, so that line keeps its
    // background and readable text.
    //
    // Any change to how a view draws (the caret line's frame, colour or
    // visibility, an indicator's look) makes Scintilla lay every line of the
    // text out again, wrapped: seconds of a busy processor for megabytes.
    // So none of them changes as the caret moves. The frame is Scintilla's
    // caret line, framed for good; the colour under the text is a marker of
    // this view that follows the caret's line, numbered below the coloured
    // lines' markers so that they win over it. Both setters below change
    // the view's look only when the value changes.
    static constexpr int kCaretLineFrameWidth = 2;
    static constexpr int kCaretMarkerBase = 3; // one per view slot (3 to 7)
    void showCaretLine(bool shown);
    bool caretLineShown() const { return caretLineShown_; }
    void setCaretLineColour(const QColor &colour);
    // True while the caret's line shows only the frame (it is coloured).
    bool caretLineFramed() const;

    // ENTER leaves the blanks (spaces and tabs) at the end of the line it
    // breaks (on at first). Off, the line left behind loses its trailing
    // blanks, in the same undo step as the line break.
    void setKeepTrailingBlanks(bool keep) { keepTrailingBlanks_ = keep; }
    bool keepTrailingBlanks() const { return keepTrailingBlanks_; }

    // How many measured pieces of text the view remembers (16 bytes each in
    // the table, plus the widths of those it holds).
    static constexpr unsigned long kMeasuredPieces = 262139;
    // A text from which the pieces' table is worth its making at once.
    static constexpr long kLargeText = 64 * 1024;
    // Makes the table of measured pieces, unless it is made.
    void makeMeasuredPiecesRoom();
    // Drops the badges a view in UTF-8 mode keeps for stray bytes (see
    // useUtf8); the badges of control characters stay.
    static void dropStrayByteBadges(QsciScintillaBase &view);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Files dragged over the text are not text to insert: the view lets them
    // pass to the window that holds it, which opens them. Text dragged in
    // is the view's own business, as ever.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void makeMeasuredPiecesRoomForLargeText();
    struct Place {
        int anchor = 0;
        int caret = 0;
        int topLine = 0; // a line of the document, not a display line
        int xOffset = 0;
    };
    void rememberPlace();
    void restorePlace();
    void defineFlashMarkers();
    void clearFlashLines();
    void defineMessageLineLook();
    void applyWrapMode();
    void followCaretLine();
    void setMarkerBack(int marker, const QColor &colour);
    int caretMarker() const { return kCaretMarkerBase + flashSlot_; }
    void dropCaretLineMark();
    void followCaret();
    bool editLongLine(QKeyEvent *event);
    void showCaretNow();
    void useUtf8();
    void dropTrailingBlanksOfLineLeft(int character);

    EditDocument *document_ = nullptr;
    std::unordered_map<const EditDocument *, Place> places_;
    int flashSlot_ = 0;
    std::vector<int> flashLines_;
    QColor flashBackground_, flashText_; // the colours the flash marker and indicator have
    bool caretLineShown_ = false;
    QColor caretLineColour_;
    int caretMark_ = -1; // the handle of the caret line's marker in the shown document
    bool messageLinesShown_ = true;
    bool keepTrailingBlanks_ = true;
    MeasuredPieces measuredPiecesWhen_ = MeasuredPieces::Now;
    bool measuredPiecesRoom_ = false; // the table of kMeasuredPieces is made
    bool breakingLine_ = false; // a key that breaks the line is being handled
    WrapMode wrapMode_ = WrapNone;
    long caretBytes_ = -1; // where cursorPositionChanged last put the caret (-1: tell it again)
};

// Many changes to a document in a row (a Replace All, or undoing one): while
// this lives, the views that show the document keep the caret's line laid
// out only, and afterwards they keep what they kept before. A wrapping view
// keeps every line laid out, and each change marks each of them for layout
// again: tens of thousands of replacements in a long text took seconds for
// that alone, and as long again to undo.
class ManyEdits {
public:
    explicit ManyEdits(const EditDocument &document);
    ~ManyEdits();
    ManyEdits(const ManyEdits &) = delete;
    ManyEdits &operator=(const ManyEdits &) = delete;

private:
    std::vector<std::pair<QPointer<EditView>, long>> kept_; // each view and its layout cache
};
