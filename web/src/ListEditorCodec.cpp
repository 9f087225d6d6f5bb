/*
 * Converts a list between its single stored text and the lines a user edits. Both directions work
 * item by item, and in pair mode they treat name and value separately, so that the "=" between
 * them is never encoded. shown and stored undo each other, so a change to one needs its
 * counterpart in the other.
 */
#include "web/ListEditorCodec.h"

#include "foundation/StrStoreW.h"
#include "foundation/StringArrayStoreW.h"

namespace vandrel::web {

namespace {

StrStoreW u(const QString &text)
{
    return StrStoreW(text.toStdU16String().c_str());
}

// Decoded, then shown with backslash escapes ("/" and quotes stay as they are).
QString shown(const QString &encoded)
{
    StrStoreW text = u(encoded);
    text.urlDecode(0);
    text.escapeControlChars(1);
    return text.toQString();
}

// Escapes undone, then percent-encoded (a blank as %20).
QString stored(const QString &line)
{
    // The steps of shown in reverse order: the backslash escapes went on last, so they come off
    // first, before the percent-encoding.
    StrStoreW text = u(line);
    text.unescapeBackslashes(false);
    StrStoreW encoded;
    encoded.urlEncode(text.text(), 1);
    return encoded.toQString();
}

} // namespace

char16_t listSeparator(ListMode mode)
{
    return mode == ListMode::NameValue ? u'&' : u';';
}

QStringList listEditorLines(const QString &text, ListMode mode)
{
    QStringList lines;
    if (text == QLatin1String("(none)"))
        return lines;
    StringArrayStoreW parts;
    // Splitting comes before decoding, so a "%26" inside a value does not break the item in two.
    parts.addSplit(text.toStdU16String().c_str(), listSeparator(mode), 1 | 2);
    for (uint32_t i = 0; i < parts.extent(); ++i) {
        const QString part = parts.at(i)->text.toQString();
        if (mode == ListMode::Plain) {
            lines << part;
            continue;
        }
        // Only the first "=" divides: "a=b%3Dc" is shown as "a=b=c", and collecting it splits at
        // the same place.
        const qsizetype equals = part.indexOf(u'=');
        lines << (equals < 0 ? shown(part) : shown(part.left(equals)) + u'=' + shown(part.mid(equals + 1)));
    }
    return lines;
}

QString collectListEditorLines(const QStringList &lines, ListMode mode)
{
    QStringList items;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (mode == ListMode::Plain) {
            items << line;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        const QString item =
            equals < 0 ? stored(line) : stored(line.left(equals)) + u'=' + stored(line.mid(equals + 1));
        if (!item.isEmpty())
            items << item;
    }
    return items.join(QChar(listSeparator(mode)));
}

} // namespace vandrel::web
