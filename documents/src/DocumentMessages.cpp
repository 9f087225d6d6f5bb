/*
 * Carries validator messages from a result reader into a document's list and ties them to the text
 * with editor markers. Loading fills the list, then sets one marker per placeable message, then
 * colours the lines; later the markers tell which line a message is in after edits, and changed
 * numbers go back to the reader. The rest formats, exports and sorts the messages. Message lines
 * and characters count from 1, editor lines from 0.
 */
#include "documents/DocumentMessages.h"

#include "DocumentSettings.h"
#include "documents/fileinfoclass.h"
#include "platform/EditDocument.h"

#include <QCollator>
#include <QString>

namespace documents {
namespace {

using settings::decimal;

std::u16string markName(int n) { return u"mark" + decimal(n); }

// Types 3 and 4 are crossed on purpose of the mapping: type 3 takes image 3 and type 4 image 2.
int imageIndexOf(int type) {
    switch (type) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 3;
    case 4: return 2;
    default: return -1;
    }
}

// Ranks by the shown label, ignoring case, from 1 for "Error" to 4 for "Comment". An unknown label
// gets -1 and so sorts before errors in ascending order.
int typeRank(const std::u16string &label) {
    const QStringView s(label.data(), static_cast<qsizetype>(label.size()));
    static const char16_t *const names[] = {u"Error", u"Warning", u"Message", u"Comment"};
    for (int i = 0; i < 4; ++i)
        if (s.compare(QStringView(names[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return -1;
}

// Reads the leading digits, so "12a" gives 12. An empty text gets a huge value, which puts
// messages without a line after the others in ascending order.
int lineValue(const std::u16string &text) {
    if (text.empty())
        return 999999999;
    int value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

// Returns 3 if the list was already loaded, 4 if the document has no result, and 0 after a real
// load. To force a reload, clear list.loaded first.
int loadMessages(fileinfoclass &doc, MessageList &list, ResultReader &reader, uint32_t flags40) {
    if (list.loaded)
        return 3;
    list.items.clear();
    list.counters.assign(1, 0);
    doc.selectedMessage = nullptr; // the records it pointed at are gone
    if (doc.resultHandle < 0) {
        list.loaded = true;
        return 4;
    }
    const int n = std::max(0, reader.messageCount(doc.resultHandle));
    int errors = 0, warnings = 0;
    list.items.reserve(static_cast<size_t>(n));
    // The reader numbers messages from 1, and m->number keeps that number for writing lines back
    // later.
    for (int i = 1; i <= n; ++i) {
        auto m = std::make_unique<msginfoclass>();
        m->number = i;
        m->owner = &doc;
        m->type = reader.messageInteger(doc.resultHandle, 15000, i);
        m->line = reader.messageInteger(doc.resultHandle, 15001, i);
        m->character = reader.messageInteger(doc.resultHandle, 15002, i);
        m->length = reader.messageInteger(doc.resultHandle, 15003, i);
        m->category = reader.messageInteger(doc.resultHandle, 15013, i);
        m->text = reader.messageText(doc.resultHandle, i);
        m->typeLabel = reader.typeLabel(doc.resultHandle, m->type);
        m->loaded = true;
        m->imageIndex = imageIndexOf(m->type);
        m->lineText = m->line > 0 ? decimal(m->line) : std::u16string();
        errors += m->type == 1;
        warnings += m->type == 2;
        list.items.push_back(std::move(m));
    }
    list.counters = {n, errors, warnings};
    list.loaded = true;
    // Marks are set only after the list is complete. They hold raw pointers to the records, which
    // stay valid while the list owns them, since each record has its own heap allocation.
    setMessageMarks(doc, list);
    applyLineMarks(doc, list, flags40);
    return 0;
}

int setMessageMarks(fileinfoclass &doc, MessageList &list) {
    if (!doc.document)
        return -8;
    EditDocument &ed = *doc.document;
    ed.clearMarkers(0);
    int counter = 0;
    for (auto &m : list.items) {
        m->markNumber = -1;
        // A message without a line keeps mark number -1, which the lookups below take as "no
        // marker".
        if (m->line < 1 || counter > 0x8000)
            continue;
        const int lineIndex = m->line - 1;
        const int start = ed.lineStart(lineIndex);
        if (start < 0)
            continue;
        int position = start;
        // Characters count from 1 and are held to the line's length: character 9 in a line of
        // length 4 lands at start + 4, not in a later line.
        if (m->character >= 1)
            position += std::min(m->character - 1, ed.lineLength(lineIndex));
        m->markNumber = counter;
        if (ed.addMarker(0, markName(counter), position, reinterpret_cast<std::intptr_t>(m.get())))
            ++counter;
    }
    return 0;
}

// Rebuilds the line colours from scratch, so it can be called again after lines or flags change.
// With highlighting off, the old colours are still cleared.
int applyLineMarks(fileinfoclass &doc, const MessageList &list, uint32_t flags40) {
    if (!doc.document)
        return 0;
    EditDocument &ed = *doc.document;
    ed.clearLineKinds();
    if (!list.loaded)
        return 3;
    if (!(flags40 & kLineHighlighting))
        return 0;
    const int total = list.counters.empty() ? 0 : list.counters[0];
    for (int i = 0; i < total && i < static_cast<int>(list.items.size()); ++i) {
        const msginfoclass &m = *list.items[static_cast<size_t>(i)];
        const int lineIndex = m.line - 1;
        if (lineIndex < 0 || lineIndex >= ed.lineCount())
            continue;
        // The strongest kind wins whatever the message order: 1 for errors, then 2 for warnings,
        // then 3 for type 4. A line that meets types 4, 2 and 1 goes 3, 2, 1; in the reverse order
        // it stays at 1.
        const int current = ed.lineKind(lineIndex);
        int kind = current;
        if (m.type == 1 && (flags40 & kErrorLines))
            kind = 1;
        else if (m.type == 2 && (flags40 & kWarningLines) && current != 1)
            kind = 2;
        else if (m.type == 4 && (flags40 & kMessageLines) && current != 1 && current != 2)
            kind = 3;
        if (kind != current)
            ed.setLineKind(lineIndex, kind);
    }
    return 0;
}

// Gives the marker's present line counted from 1, or -1 if there is no document or no such marker.
int getMarkLine(const fileinfoclass &doc, int markNumber) {
    if (!doc.document || markNumber < 0)
        return -1;
    const int line = doc.document->markerLine(0, markName(markNumber));
    return line < 0 ? -1 : line + 1;
}

int messagePosition(const fileinfoclass &doc, const msginfoclass &message) {
    if (!doc.document || message.markNumber < 0)
        return -1;
    return doc.document->markerPosition(0, markName(message.markNumber));
}

bool updateMessageLines(fileinfoclass &doc, MessageList &list, ResultReader &reader, uint32_t flags40) {
    if (doc.resultHandle < 0)
        return false;
    // Returns at once if the list is loaded, so records and markers normally survive this call.
    loadMessages(doc, list, reader, flags40);
    bool changed = false;
    for (auto &m : list.items) {
        if (m->markNumber < 0)
            continue;
        const int line = getMarkLine(doc, m->markNumber);
        // A marker that cannot be found gives -1, and the message then keeps its last known line.
        if (line >= 1 && line != m->line) {
            m->line = line;
            m->lineText = decimal(line);
            reader.setMessageLine(doc.resultHandle, m->number, line);
            changed = true;
        }
    }
    // The colours are drawn from m->line, so they must follow the corrected numbers.
    if (changed)
        applyLineMarks(doc, list, flags40);
    return changed;
}

std::u16string formatMessageLine(const msginfoclass *m, int index) {
    if (!m)
        return {};
    std::u16string out = index >= 0 ? decimal(index + 1) + u". " + m->typeLabel : m->typeLabel;
    if (m->line >= 1)
        out += u" in line " + decimal(m->line);
    if (m->character >= 1)
        out += u" at character " + decimal(m->character);
    out += u": " + m->text;
    out += index < 0 ? u"\n" : u"\n\n";
    return out;
}

std::u16string exportMessages(const fileinfoclass &doc, const MessageList &list, const std::u16string &homePage) {
    StrStoreW name;
    doc.getName(name, 10);
    std::u16string text = u"\nValidator message export for \"" + std::u16string(name.buffer, name.length) +
                          u"\":\nGenerated by Vandrel Lite v15.06 (" + homePage + u")\n\n";
    const int total = list.counters.empty() ? 0 : list.counters[0];
    for (int i = 0; i < total && i < static_cast<int>(list.items.size()); ++i)
        text += formatMessageLine(list.items[static_cast<size_t>(i)].get(), i);
    // Lines joined with CR LF, ending in one CR LF.
    std::u16string out;
    size_t start = 0;
    while (start < text.size()) {
        const size_t lf = text.find(u'\n', start);
        const size_t end = lf == std::u16string::npos ? text.size() : lf;
        out.append(text, start, end - start);
        out += u"\r\n";
        // Steps over the line feed, so a final one ends the loop without adding another empty
        // line.
        start = end + 1;
    }
    return out;
}

int nextSortOrder(int order, int column) {
    static const int bit[] = {0x2, 0x8, 0x10};
    if (column < 0 || column > 2)
        return order;
    // Choosing the current column again flips the direction in bit 0x1; another column starts
    // ascending. From 0x7, column 0 gives 0x6 and column 1 gives 0xD.
    if (order & bit[column])
        order ^= 0x1;
    else
        order = bit[column] | 0x1;
    return order | 0x4;
}

// Negative puts a first, as a sort expects. Messages of equal type compare as 0, while equal texts
// are settled by line in the same direction.
int compareMessages(const msginfoclass &a, const msginfoclass &b, int order) {
    const bool ascending = order & 0x1;
    auto byLine = [&]() {
        const int l1 = lineValue(a.lineText), l2 = lineValue(b.lineText);
        return ascending ? l1 - l2 : l2 - l1;
    };
    if (order & 0x2) {
        const int r1 = typeRank(a.typeLabel), r2 = typeRank(b.typeLabel);
        return ascending ? r1 - r2 : r2 - r1;
    }
    if (order & 0x10) {
        // One collator for every comparison of a sort (making one is costly).
        thread_local const QCollator collator = [] {
            QCollator made;
            made.setCaseSensitivity(Qt::CaseInsensitive);
            return made;
        }();
        const int c = collator.compare(QString::fromStdU16String(a.text), QString::fromStdU16String(b.text));
        if (c != 0)
            return ascending ? c : -c;
        return byLine();
    }
    if (order & 0x8)
        return byLine();
    return 0;
}

} // namespace documents
