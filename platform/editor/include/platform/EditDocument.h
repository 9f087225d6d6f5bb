// One editor document: the text of an open document, held in Scintilla.
//
// The program counts every position, length and character in UTF-16 units;
// Scintilla counts UTF-8 bytes. This class and EditView are the only places
// that talk to QScintilla, and every conversion between the two units
// happens here. A hidden host widget attached to the document gives text
// access and sees every change, whichever view made it.
//
// The document keeps its own "modified" flag beside Scintilla's (Scintilla
// can clear its flag but not set it). Code page and byte-order mark are
// plain fields: loading and saving are the caller's. The line break is the
// document's own: every view of the text writes it when Enter is pressed,
// text is pasted or a break is put in.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QsciDocument;
class QsciScintilla;

class EditDocument : public QObject {
    Q_OBJECT
public:
    // Marker numbers of the line kinds (1 error, 2 warning, 3 other message).
    static constexpr int kLineKindMarkerBase = 10;
    // Indicator numbers that colour the text of those lines, one per kind.
    static constexpr int kLineKindIndicatorBase = 20;

    explicit EditDocument(QObject *owner = nullptr);
    ~EditDocument() override;
    EditDocument(const EditDocument &) = delete;
    EditDocument &operator=(const EditDocument &) = delete;

    // The shared Scintilla document, for views (EditView::setEditDocument).
    const QsciDocument &sciDocument() const { return *doc_; }
    // Whatever the owner wants to find again (the program's document object).
    void *tag = nullptr;

    // Fields kept for loading and saving.
    int codePage = 0;
    bool preamble = false;

    // The line break of the text ("\r\n", "\n" or "\r"; a new document's is
    // LF). Setting it changes no text: it is what views write from then on.
    const std::u16string &lineBreak() const { return lineBreak_; }
    void setLineBreak(std::u16string_view lineBreak);
    // Gives a view showing this text the document's line break (Scintilla
    // keeps it with the text, but attaching a view may overwrite it).
    void applyLineBreakTo(QsciScintilla *view) const;

    // Text, all in UTF-16 units.
    std::u16string text() const;
    std::u16string text(int from, int to) const; // the units between two positions
    int length() const;
    int lineCount() const;
    std::u16string lineText(int line) const;     // without its line break
    int lineLength(int line) const;              // without its line break
    int lineStart(int line) const;               // -1 for a line that does not exist
    int lineFromPosition(int position) const;
    // True when the text holds nothing but white space (or nothing). The
    // answer is kept until the text changes, so asking again is free.
    bool isBlank() const;
    // Replaces the whole text, taking every unit (U+0000 included); the undo
    // history is emptied and the document is not modified afterwards.
    void loadText(std::u16string_view text);
    // The same from text already in UTF-8 (valid UTF-8: it is taken as it
    // stands), without a round trip through UTF-16.
    void loadUtf8(std::string_view bytes);
    // Edits that the user could undo.
    void insertText(int position, std::u16string_view text);
    void deleteText(int position, int count);
    void replaceAll(std::u16string_view text);
    bool undo();
    void emptyUndoHistory();
    void beginUndoAction();
    void endUndoAction();

    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

    // Modified: Scintilla's flag or our own forced one.
    bool isModified() const;
    void setModified(bool modified);

    // Unit conversions (clamped to the text).
    long toBytePosition(int position) const;
    int fromBytePosition(long bytePosition) const;

    // Named position markers with data, in two sets. They follow edits: text
    // inserted before a marker moves it on, text deleted around it moves it
    // to the start of the deletion.
    bool addMarker(int set, const std::u16string &name, int position, std::intptr_t data);
    // The marker's position, -1 when there is no such marker.
    int markerPosition(int set, const std::u16string &name) const;
    int markerLine(int set, const std::u16string &name) const;
    std::intptr_t markerData(int set, const std::u16string &name) const;
    bool removeMarker(int set, const std::u16string &name);
    void clearMarkers(int set);
    int markerCount(int set) const;

    // The colours of the text are out of date (its schemes changed): the
    // styles are worked out again from the top as views show the text.
    void restyle();

    // Line kinds (1..3) held as Scintilla markers, so that they move with the
    // lines; the line's text carries the kind's indicator as well (views
    // paint the background from the marker, the text from the indicator).
    // 0 clears the line.
    bool setLineKind(int line, int kind);
    int lineKind(int line) const;
    void clearLineKinds();
    // Whether the text of those lines carries its kind's indicator (the
    // views that show it follow their message-line setting). Without it the
    // lines keep their kinds and the text its own colours.
    void setLineKindTextColoured(bool coloured);
    bool lineKindTextColoured() const { return lineKindTextColoured_; }

    // For EditView and this layer only.
    QsciScintilla *host() const { return host_; }

signals:
    void modifiedChanged(bool modified);
    // Before each insertion or deletion (undo, redo and loading included),
    // with the first line it touches. The document's views tell of no text
    // changes; this is where to hear of them.
    void textChanging(int firstLine);
    // Once the event loop runs again after one or more changes.
    void textChanged();

private:
    struct Marker {
        long bytePosition;
        std::intptr_t data;
    };
    struct MarkerSet {
        std::unordered_map<std::u16string, Marker> byName;
    };
    long send(unsigned msg, unsigned long wParam = 0, long lParam = 0) const;
    // A place in the text where both its byte position and its UTF-16
    // position are known.
    struct UnitMark {
        long byte = -1;
        int unit = 0;
    };
    struct UnitAnchors {
        long lineByte = 0, nextByte = 0; // a line's start and the next line's
        int lineUnit = 0, nextUnit = 0;
    };
    UnitAnchors anchorsOfLine(long line) const;
    UnitMark nearestAnchor(const UnitAnchors &anchors, long at, bool byUnit) const;
    bool scanBlank() const;
    void onModified(int position, int type, int length);
    bool splitsOrJoinsCrLf(long position, long length, bool inserted) const;
    void rebuildUnitIndex();
    void onHostModification(bool);
    void reportModified();
    void paintLineKind(int line);
    void followLineKinds(long position, long change);
    void repaintLineKinds();

    QsciDocument *doc_;
    QsciScintilla *host_;
    std::u16string lineBreak_ = u"\n";
    bool forcedModified_ = false;
    mutable int blank_ = -1; // isBlank's answer; -1 until asked after a change
    bool inChange_ = false;  // inside a change notice, before the text changes
    bool changedPosted_ = false; // textChanged is on its way
    bool lastReported_ = false;
    MarkerSet sets_[2];
    bool lineKindsSet_ = false; // a line kind was set since the last clearLineKinds
    bool lineKindTextColoured_ = true;
    long kindsFrom_ = -1, kindsTo_ = -1; // bytes whose lines take their kinds' indicator again
    mutable UnitMark mark_; // where the last conversion landed; dropped by a change before it
    bool rebuildIndex_ = false; // the change under way leaves the UTF-16 line index wrong
};
