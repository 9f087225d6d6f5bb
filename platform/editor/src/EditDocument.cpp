#include "platform/EditDocument.h"

#include "ViewAccessibility.h"

#include <Qsci/qscidocument.h>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {

std::u16string fromUtf8(const char *bytes, long count) {
    if (count <= 0)
        return {};
    const QString s = QString::fromUtf8(bytes, count);
    return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), static_cast<size_t>(s.size()));
}

QByteArray toUtf8(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar *>(text.data()), static_cast<qsizetype>(text.size())).toUtf8();
}

constexpr unsigned long kUtf16Index = QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16;

// What the host widget tells of: text changes before they happen. A widget
// told of an insertion or deletion after it happened first counts the
// characters from the start of the text to the change (for the
// accessibility interface): milliseconds per keystroke on a big page, paid
// again by every widget that hears of it.
constexpr unsigned long kBeforeChange = QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;
constexpr unsigned long kAfterChange = QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT;

// The room for insertions a loaded text is given, at least and at most
// beyond it (see loadUtf8).
constexpr unsigned long kTypingRoom = 4096;
constexpr unsigned long kMostTypingRoom = 1024 * 1024;

} // namespace

EditDocument::EditDocument(QObject *owner) : QObject(owner) {
    editview::useQuietAccessibility();
    host_ = new QsciScintilla();
    host_->setUtf8(true);
    host_->hide();
    doc_ = new QsciDocument(host_->document());
    send(QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX, kUtf16Index);
    for (int kind = 0; kind < 3; ++kind)
        host_->markerDefine(QsciScintilla::Background, kLineKindMarkerBase + kind);
    // The host is a watcher of the text like any view and hears of every
    // fold-level change. A view redraws the part of its margin from the
    // changed line down, finding the line's place on the screen first (a
    // search through the line starts): a third of the cost of setting fold
    // levels on a big page, paid again by the host, which shows nothing.
    // With the fold block highlighted, the whole margin is redrawn instead,
    // which costs a hidden widget nothing.
    send(QsciScintillaBase::SCI_MARKERENABLEHIGHLIGHT, 1);
    send(QsciScintillaBase::SCI_SETMODEVENTMASK, kBeforeChange);
    connect(host_, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int, int, int, int, int, int) {
                onModified(position, type, length);
            });
    connect(host_, &QsciScintilla::modificationChanged, this, [this](bool) { reportModified(); });
    applyLineBreakTo(host_);
}

void EditDocument::setLineBreak(std::u16string_view lineBreak) {
    lineBreak_ = lineBreak == u"\r\n" || lineBreak == u"\r" ? std::u16string(lineBreak) : std::u16string(u"\n");
    applyLineBreakTo(host_);
}

void EditDocument::applyLineBreakTo(QsciScintilla *view) const {
    if (!view)
        return;
    const auto mode = lineBreak_ == u"\r\n" ? QsciScintilla::EolWindows
                      : lineBreak_ == u"\r"  ? QsciScintilla::EolMac
                                              : QsciScintilla::EolUnix;
    view->setEolMode(mode);
}

EditDocument::~EditDocument() {
    delete doc_;
    delete host_;
}

long EditDocument::send(unsigned msg, unsigned long wParam, long lParam) const {
    return host_->SendScintilla(msg, wParam, lParam);
}

std::u16string EditDocument::text() const {
    const long bytes = send(QsciScintillaBase::SCI_GETLENGTH);
    const auto *data = reinterpret_cast<const char *>(send(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return fromUtf8(data, bytes);
}

std::u16string EditDocument::text(int from, int to) const {
    const long a = toBytePosition(from);
    const long b = std::max(a, toBytePosition(to));
    const auto *data = reinterpret_cast<const char *>(
        send(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(a), b - a));
    return fromUtf8(data, b - a);
}

// Scintilla's UTF-16 line index goes wrong where a change puts a CR and an
// LF together or takes them apart (a CR before the change, an LF at its
// start or after it): the lines after it start at the wrong units, so
// positions would land on the wrong characters. Such changes are rare
// (typing never makes one), and the index is worked out afresh after each.
// Asked before a change, of the text as it is: whether a deletion of
// `length` bytes (0: an insertion, whose text is not known yet) may do so.
// Asked after an insertion (`inserted`), of the `length` bytes it put in:
// whether it did.
bool EditDocument::splitsOrJoinsCrLf(long position, long length, bool inserted) const {
    auto at = [this](long p) { return static_cast<char>(send(QsciScintillaBase::SCI_GETCHARAT, static_cast<unsigned long>(p))); };
    if (position <= 0 || at(position - 1) != '\r')
        return false;
    if (!inserted && length == 0)
        return true;
    return at(position) == '\n' || at(position + length) == '\n';
}

void EditDocument::rebuildUnitIndex() {
    // The index is shared by every user of the text and counted: it is
    // worked out again when it comes back after the last has let it go.
    int users = 0;
    while ((send(QsciScintillaBase::SCI_GETLINECHARACTERINDEX) & static_cast<long>(kUtf16Index)) && users < 1000) {
        send(QsciScintillaBase::SCI_RELEASELINECHARACTERINDEX, kUtf16Index);
        ++users;
    }
    for (int i = 0; i < users; ++i)
        send(QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX, kUtf16Index);
    mark_ = {};
}

int EditDocument::length() const {
    // The UTF-16 line index knows where the line after the last would start:
    // no count over the whole text (positions are converted all the time).
    const long total = send(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(lineCount()),
                            static_cast<long>(kUtf16Index));
    if (total >= 0)
        return static_cast<int>(total);
    return static_cast<int>(send(QsciScintillaBase::SCI_COUNTCODEUNITS, 0, send(QsciScintillaBase::SCI_GETLENGTH)));
}

int EditDocument::lineCount() const {
    return static_cast<int>(send(QsciScintillaBase::SCI_GETLINECOUNT));
}

std::u16string EditDocument::lineText(int line) const {
    if (line < 0 || line >= lineCount())
        return {};
    const long start = send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = send(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    const auto *data = reinterpret_cast<const char *>(
        send(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    return fromUtf8(data, end - start);
}

int EditDocument::lineLength(int line) const {
    if (line < 0 || line >= lineCount())
        return 0;
    const long start = send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = send(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    return static_cast<int>(send(QsciScintillaBase::SCI_COUNTCODEUNITS, static_cast<unsigned long>(start), end));
}

int EditDocument::lineStart(int line) const {
    if (line < 0 || line >= lineCount())
        return -1;
    return static_cast<int>(send(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                                 static_cast<long>(kUtf16Index)));
}

int EditDocument::lineFromPosition(int position) const {
    position = std::clamp(position, 0, length());
    return static_cast<int>(send(QsciScintillaBase::SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(position),
                                 static_cast<long>(kUtf16Index)));
}

bool EditDocument::isBlank() const {
    if (blank_ >= 0)
        return blank_ == 1;
    const bool blank = scanBlank();
    // Asked from a change notice, the text is still the old one: answer, but
    // keep nothing, so the first question after the change looks again.
    if (!inChange_)
        blank_ = blank ? 1 : 0;
    return blank;
}

// Walks the bytes until the first that is not white space: a page that is not
// blank answers at its first character. Characters of several bytes (rare
// white space such as U+00A0 or U+3000) are decoded one by one.
bool EditDocument::scanBlank() const {
    const long total = send(QsciScintillaBase::SCI_GETLENGTH);
    constexpr long kPiece = 1 << 16;
    long at = 0;
    while (at < total) {
        const long n = std::min(kPiece, total - at);
        const auto *p = reinterpret_cast<const unsigned char *>(
            send(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(at), n));
        long i = 0;
        while (i < n && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r')))
            ++i;
        at += i;
        if (i == n)
            continue;
        if (p[i] < 0x80)
            return false;
        const long next = send(QsciScintillaBase::SCI_POSITIONAFTER, static_cast<unsigned long>(at));
        const auto *c = reinterpret_cast<const char *>(
            send(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(at), next - at));
        const QString character = QString::fromUtf8(c, next - at);
        if (character.isEmpty())
            return false;
        for (const QChar unit : character)
            if (!unit.isSpace())
                return false;
        at = next;
    }
    return true;
}

// Converting between bytes and UTF-16 units counts the characters between
// the position and a place where both are known: the start of its line, the
// start of the next line, or where the last conversion landed, whichever is
// nearest. On a line of megabytes the caret is converted at every move, and
// it is usually near the end of the line or near where it was. A line of
// ASCII alone (as many bytes as units) needs no count.
EditDocument::UnitAnchors EditDocument::anchorsOfLine(long line) const {
    UnitAnchors a;
    a.lineByte = send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    a.lineUnit = static_cast<int>(send(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                                       static_cast<long>(kUtf16Index)));
    const long next = line + 1;
    if (next < lineCount()) {
        a.nextByte = send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(next));
        a.nextUnit = static_cast<int>(send(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(next),
                                           static_cast<long>(kUtf16Index)));
    } else {
        a.nextByte = send(QsciScintillaBase::SCI_GETLENGTH);
        a.nextUnit = length();
    }
    return a;
}

// Of the places on a line where both positions are known, the one nearest
// to a position given in units (byUnit) or in bytes.
EditDocument::UnitMark EditDocument::nearestAnchor(const UnitAnchors &a, long at, bool byUnit) const {
    const UnitMark places[] = {{a.lineByte, a.lineUnit}, {a.nextByte, a.nextUnit}, mark_};
    auto distance = [&](const UnitMark &m) { return std::abs(at - (byUnit ? m.unit : m.byte)); };
    UnitMark nearest = places[0];
    for (const UnitMark &m : places)
        if (m.byte >= a.lineByte && m.byte <= a.nextByte && distance(m) < distance(nearest))
            nearest = m;
    return nearest;
}

long EditDocument::toBytePosition(int position) const {
    position = std::clamp(position, 0, length());
    const int line = lineFromPosition(position);
    const UnitAnchors a = anchorsOfLine(line);
    const int offset = position - a.lineUnit;
    if (offset == 0)
        return a.lineByte;
    if (a.nextByte - a.lineByte == a.nextUnit - a.lineUnit)
        return a.lineByte + offset;
    const UnitMark from = nearestAnchor(a, position, true);
    const long byte = from.unit == position
                          ? from.byte
                          : send(QsciScintillaBase::SCI_POSITIONRELATIVECODEUNITS, static_cast<unsigned long>(from.byte),
                                 position - from.unit);
    if (byte >= 0)
        mark_ = {byte, position};
    return byte;
}

int EditDocument::fromBytePosition(long bytePosition) const {
    bytePosition = std::clamp(bytePosition, 0L, send(QsciScintillaBase::SCI_GETLENGTH));
    const long line = send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(bytePosition));
    const UnitAnchors a = anchorsOfLine(line);
    if (bytePosition == a.lineByte)
        return a.lineUnit;
    if (a.nextByte - a.lineByte == a.nextUnit - a.lineUnit)
        return a.lineUnit + static_cast<int>(bytePosition - a.lineByte);
    const UnitMark from = nearestAnchor(a, bytePosition, false);
    const long lo = std::min(from.byte, bytePosition), hi = std::max(from.byte, bytePosition);
    const int between = static_cast<int>(send(QsciScintillaBase::SCI_COUNTCODEUNITS, static_cast<unsigned long>(lo), hi));
    const int unit = bytePosition >= from.byte ? from.unit + between : from.unit - between;
    mark_ = {bytePosition, unit};
    return unit;
}

void EditDocument::loadText(std::u16string_view text) {
    const QByteArray bytes = toUtf8(text);
    loadUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void EditDocument::loadUtf8(std::string_view bytes) {
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    clearMarkers(0);
    clearMarkers(1);
    clearLineKinds();
    // The undo history is emptied afterwards: it keeps no copy of the old
    // text or the new one meanwhile.
    send(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0);
    send(QsciScintillaBase::SCI_CLEARALL);
    // Room for what is typed next, made now with the text: the editor keeps
    // a gap in its text and its styles for insertions, and a gap used up
    // makes the next insertion copy both into new memory a sixth larger
    // (tens of milliseconds on the first key of a big page, most of it in
    // faulting in the fresh pages). The room is what that first insertion
    // would have made, up to a mebibyte: a big page that is only read keeps
    // little memory unused, and typing takes long to fill a mebibyte.
    const unsigned long room =
        std::min(static_cast<unsigned long>(bytes.size()) / 6, kMostTypingRoom) + kTypingRoom;
    send(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(bytes.size()) + room);
    host_->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.data());
    send(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1);
    send(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    send(QsciScintillaBase::SCI_SETSAVEPOINT);
    setReadOnly(readOnly);
    forcedModified_ = false;
    reportModified();
}

void EditDocument::insertText(int position, std::u16string_view text) {
    const QByteArray bytes = toUtf8(text);
    const long at = toBytePosition(position);
    host_->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(at), at);
    host_->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()),
                         bytes.constData());
}

void EditDocument::deleteText(int position, int count) {
    const long from = toBytePosition(position);
    const long to = toBytePosition(position + count);
    if (to > from)
        send(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(from), to - from);
}

void EditDocument::replaceAll(std::u16string_view text) {
    const QByteArray bytes = toUtf8(text);
    host_->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, 0UL, send(QsciScintillaBase::SCI_GETLENGTH));
    host_->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()),
                         bytes.constData());
}

bool EditDocument::undo() {
    if (!send(QsciScintillaBase::SCI_CANUNDO))
        return false;
    send(QsciScintillaBase::SCI_UNDO);
    return true;
}

void EditDocument::emptyUndoHistory() { send(QsciScintillaBase::SCI_EMPTYUNDOBUFFER); }
void EditDocument::beginUndoAction() { send(QsciScintillaBase::SCI_BEGINUNDOACTION); }
void EditDocument::endUndoAction() { send(QsciScintillaBase::SCI_ENDUNDOACTION); }

bool EditDocument::isReadOnly() const { return send(QsciScintillaBase::SCI_GETREADONLY) != 0; }
void EditDocument::setReadOnly(bool readOnly) { send(QsciScintillaBase::SCI_SETREADONLY, readOnly ? 1 : 0); }

bool EditDocument::isModified() const {
    return forcedModified_ || send(QsciScintillaBase::SCI_GETMODIFY) != 0;
}

void EditDocument::setModified(bool modified) {
    if (modified) {
        forcedModified_ = true;
    } else {
        forcedModified_ = false;
        send(QsciScintillaBase::SCI_SETSAVEPOINT);
    }
    reportModified();
}

void EditDocument::reportModified() {
    const bool now = isModified();
    if (now != lastReported_) {
        lastReported_ = now;
        emit modifiedChanged(now);
    }
}

void EditDocument::onModified(int position, int type, int length) {
    if ((type & kAfterChange) && rebuildIndex_) {
        rebuildIndex_ = false;
        // an insertion is known only now
        if (!(type & QsciScintillaBase::SC_MOD_INSERTTEXT) || splitsOrJoinsCrLf(position, length, true))
            rebuildUnitIndex();
        return;
    }
    const bool inserting = (type & QsciScintillaBase::SC_MOD_BEFOREINSERT) != 0;
    const bool deleting = (type & QsciScintillaBase::SC_MOD_BEFOREDELETE) != 0;
    if (!inserting && !deleting)
        return;
    rebuildIndex_ = splitsOrJoinsCrLf(position, inserting ? 0 : length, false);
    // The host hears of this change after it too when the index is to be
    // worked out again (before any view hears of it).
    send(QsciScintillaBase::SCI_SETMODEVENTMASK, kBeforeChange | (rebuildIndex_ ? kAfterChange : 0));
    if (lineKindsSet_)
        followLineKinds(position, inserting ? length : -length);
    blank_ = -1;
    // The text before the change stays as it is. A short deletion before
    // the last conversion's place (Backspace) moves that place back by what
    // it takes away, counted now, while the text is still there: the next
    // conversion near it (the caret's, after the key) then needs no count
    // from the line's start, megabytes away on a long line. After an
    // insertion before it the place is dropped: what goes in is not known
    // yet.
    if (mark_.byte > position) {
        constexpr long kShortDeletion = 4096;
        if (deleting && length <= kShortDeletion) {
            // what goes before the place (a deletion that reaches past it
            // leaves the place where it starts)
            const long gone = std::min(mark_.byte, static_cast<long>(position) + length) - position;
            const long units =
                send(QsciScintillaBase::SCI_COUNTCODEUNITS, static_cast<unsigned long>(position), position + gone);
            mark_ = {mark_.byte - gone, mark_.unit - static_cast<int>(units)};
        } else {
            mark_ = {};
        }
    }
    for (MarkerSet &set : sets_) {
        for (auto &entry : set.byName) {
            long &at = entry.second.bytePosition;
            if (inserting) {
                if (at >= position)
                    at += length;
            } else if (at >= position + length) {
                at -= length;
            } else if (at > position) {
                at = position;
            }
        }
    }
    inChange_ = true;
    emit textChanging(static_cast<int>(send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position))));
    inChange_ = false;
    if (!changedPosted_) {
        changedPosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                changedPosted_ = false;
                repaintLineKinds();
                emit textChanged();
            },
            Qt::QueuedConnection);
    }
}

bool EditDocument::addMarker(int set, const std::u16string &name, int position, std::intptr_t data) {
    if (set < 0 || set > 1 || position < 0 || position > length())
        return false;
    sets_[set].byName[name] = Marker{toBytePosition(position), data};
    return true;
}

int EditDocument::markerPosition(int set, const std::u16string &name) const {
    if (set < 0 || set > 1)
        return -1;
    const auto found = sets_[set].byName.find(name);
    return found == sets_[set].byName.end() ? -1 : fromBytePosition(found->second.bytePosition);
}

int EditDocument::markerLine(int set, const std::u16string &name) const {
    if (set < 0 || set > 1)
        return -1;
    const auto found = sets_[set].byName.find(name);
    if (found == sets_[set].byName.end())
        return -1;
    return static_cast<int>(
        send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(found->second.bytePosition)));
}

std::intptr_t EditDocument::markerData(int set, const std::u16string &name) const {
    if (set < 0 || set > 1)
        return 0;
    const auto found = sets_[set].byName.find(name);
    return found == sets_[set].byName.end() ? 0 : found->second.data;
}

bool EditDocument::removeMarker(int set, const std::u16string &name) {
    return set >= 0 && set <= 1 && sets_[set].byName.erase(name) > 0;
}

void EditDocument::clearMarkers(int set) {
    if (set >= 0 && set <= 1)
        sets_[set].byName.clear();
}

int EditDocument::markerCount(int set) const {
    return set >= 0 && set <= 1 ? static_cast<int>(sets_[set].byName.size()) : 0;
}

void EditDocument::restyle() {
    // Clearing the styles instead would leave the text counted as styled,
    // all in the plain style.
    send(QsciScintillaBase::SCI_STARTSTYLING, 0UL, 0L);
}

bool EditDocument::setLineKind(int line, int kind) {
    if (line < 0 || line >= lineCount() || kind < 0 || kind > 3)
        return false;
    for (int k = 0; k < 3; ++k)
        host_->markerDelete(line, kLineKindMarkerBase + k);
    const bool added = kind == 0 || host_->markerAdd(line, kLineKindMarkerBase + kind - 1) >= 0;
    lineKindsSet_ = lineKindsSet_ || kind != 0;
    paintLineKind(line);
    return added;
}

void EditDocument::paintLineKind(int line) {
    const int kind = lineKindTextColoured_ ? lineKind(line) : 0;
    const long start = send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = send(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    for (int k = 0; k < 3; ++k) {
        send(QsciScintillaBase::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(kLineKindIndicatorBase + k));
        if (k == kind - 1)
            send(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
        else
            send(QsciScintillaBase::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(start), end - start);
    }
}

// The markers move with their lines, but the text's indicator moves with the
// text: a line split or joined, or text typed at a marked line's end, would
// leave text coloured for a line kind on a line without one (white text on
// the plain background). The lines the changes touched take their kind's
// indicator again once the event loop runs, before the window paints: the
// host hears of changes before they happen, and hearing of them after would
// make QScintilla count the characters from the start of the text to each.
// Told before a change of `change` bytes at `position` (negative: taken
// out), the span of bytes to go over is widened to hold the change and
// shifted as the text after it moves.
void EditDocument::followLineKinds(long position, long change) {
    if (change >= 0) {
        if (kindsTo_ >= position)
            kindsTo_ += change;
        kindsTo_ = std::max(kindsTo_, position + change);
    } else if (kindsTo_ > position) {
        const long removed = -change;
        kindsTo_ = kindsTo_ >= position + removed ? kindsTo_ - removed : position;
    }
    kindsFrom_ = kindsFrom_ < 0 ? position : std::min(kindsFrom_, position);
    kindsTo_ = std::max(kindsTo_, position);
}

void EditDocument::repaintLineKinds() {
    if (kindsFrom_ < 0)
        return;
    const long total = send(QsciScintillaBase::SCI_GETLENGTH);
    const int first = static_cast<int>(send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(std::min(kindsFrom_, total))));
    const int last = static_cast<int>(send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(std::min(kindsTo_, total))));
    kindsFrom_ = kindsTo_ = -1;
    if (!lineKindsSet_)
        return;
    for (int line = first; line <= last; ++line)
        paintLineKind(line);
}

void EditDocument::setLineKindTextColoured(bool coloured) {
    if (coloured == lineKindTextColoured_)
        return;
    lineKindTextColoured_ = coloured;
    if (!coloured) {
        const long total = send(QsciScintillaBase::SCI_GETLENGTH);
        for (int k = 0; k < 3; ++k) {
            send(QsciScintillaBase::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(kLineKindIndicatorBase + k));
            send(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, total);
        }
        return;
    }
    // The lines that have a kind, one after another.
    const long mask = 7L << kLineKindMarkerBase;
    for (long line = send(QsciScintillaBase::SCI_MARKERNEXT, 0UL, mask); line >= 0;
         line = send(QsciScintillaBase::SCI_MARKERNEXT, static_cast<unsigned long>(line + 1), mask))
        paintLineKind(static_cast<int>(line));
}

int EditDocument::lineKind(int line) const {
    if (line < 0 || line >= lineCount())
        return 0;
    const unsigned mask = host_->markersAtLine(line);
    for (int k = 0; k < 3; ++k)
        if (mask & (1u << (kLineKindMarkerBase + k)))
            return k + 1;
    return 0;
}

void EditDocument::clearLineKinds() {
    lineKindsSet_ = false;
    kindsFrom_ = kindsTo_ = -1;
    const long total = send(QsciScintillaBase::SCI_GETLENGTH);
    for (int k = 0; k < 3; ++k) {
        host_->markerDeleteAll(kLineKindMarkerBase + k);
        send(QsciScintillaBase::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(kLineKindIndicatorBase + k));
        send(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, total);
    }
}
