// The list editor's text in and out, without its window: a list kept in one
// text (";"-separated in plain mode, "&"-joined name=value pairs in pair
// mode) becomes one line per item for editing, and the edited lines become
// the text again. In pair mode the lines show names and values decoded and
// with backslash escapes, and the text holds them percent-encoded, so that
// every character comes back as it went in.
#pragma once

#include <QString>
#include <QStringList>

namespace vandrel::web {

enum class ListMode { Plain = 0, NameValue = 1 };

char16_t listSeparator(ListMode mode);
// The lines the editor shows for a text ("(none)" counts as empty).
QStringList listEditorLines(const QString &text, ListMode mode);
// The text of edited lines (each trimmed; empty ones dropped).
QString collectListEditorLines(const QStringList &lines, ListMode mode);

} // namespace vandrel::web
