/*
 * Registers the program as an editor for web file types on a freedesktop desktop, and undoes it
 * again. addAssociations turns the extension table into MIME types, writes a MIME package for
 * those the system does not know, and merges the desktop id into mimeapps.list. The desktop entry
 * holds, besides the command, a record of what was changed. A later addAssociations extends that
 * record, and removeAssociations reads it to take back only those changes. The record is therefore
 * written before the list it describes.
 */
#include "core/FileAssociations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace vandrel::associations {

namespace {

constexpr ExtensionRow kRows[] = {
    {u".htm", u"htmlfile", u"Hypertext Document", true, true, u"htm/html"},
    {u".html", u"htmlfile", u"Hypertext Document", true, true, u"htm/html"},
    {u".xht", u"htmlfile", u"Hypertext Document", true, true, u"xht/xhtml"},
    {u".xhtml", u"htmlfile", u"Hypertext Document", true, true, u"xht/xhtml"},
    {u".css", u"cssfile", u"Cascading Style Sheet", false, true, u"css"},
    {u".smi", u"smilfile", u"SMIL Document", true, true, u"smi"},
    {u".wml", u"wmlfile", u"WML Document", true, true, u"wml"},
    {u".smil", u"smilfile", u"SMIL Document", true, true, u"smil"},
    {u".rt", u"rtfile", u"RealText Clip", true, true, u"rt"},
    {u".txt", u"txtfile", u"Text Document", false, true, u"txt"},
    {u".htaccess", u"htaccessfile", u"Web Server Config File", false, true, u"txt"},
    {u".asp", u"aspfile", u"Active Server Document", true, true, u"asp"},
    {u".php4", u"phpfile", u"PHP Hypertext Processor Document", true, true, u"php"},
    {u".php3", u"phpfile", u"PHP Hypertext Processor Document", true, true, u"php"},
    {u".php", u"phpfile", u"PHP Hypertext Processor Document", true, true, u"php"},
    {u".cfm", u"cfmlfile", u"Cold Fusion Document", false, true, u"cfm"},
    {u".cfml", u"cfmlfile", u"Cold Fusion Document", false, true, u"cfml"},
    {u".shtml", u"shtmlfile", u"Server Parsed Hypertext Document", true, true, u"shtml"},
    {u".shtm", u"shtmlfile", u"Server Parsed Hypertext Document", true, true, u"shtm"},
};

constexpr char16_t kGroupName[] = u"Added Associations";
// What the desktop entry remembers of the additions, so that removal takes
// away exactly those.
constexpr char kAddedTo[] = "X-Vandrel-Added-To";
constexpr char kCreatedKeys[] = "X-Vandrel-Created-Keys";
constexpr char kCreatedGroup[] = "X-Vandrel-Created-Group";
constexpr char kAddedNewline[] = "X-Vandrel-Added-Newline";
constexpr char kCreatedFile[] = "X-Vandrel-Created-List";
constexpr char kWrotePackage[] = "X-Vandrel-Package";

QString text(const char16_t *value)
{
    return QString::fromUtf16(value);
}

// A relative value in the variable is ignored, as the XDG base directory rules require, so
// XDG_DATA_HOME="data" still gives ~/.local/share.
QString homeBased(const char *variable, const char *fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback));
}

bool isGroupHeader(const QString &line, QString *name = nullptr)
{
    // Blanks around the brackets are accepted, so " [Added Associations] " is a header; blanks
    // inside them stay part of the name. Callers that need only the yes or no leave name null.
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return false;
    if (name)
        *name = trimmed.mid(1, trimmed.size() - 2);
    return true;
}

// The key of a "key=value" line, or an empty string for comments, blanks and
// other lines.
QString lineKey(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
        return {};
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : line.left(equals).trimmed();
}

// Whole lines; the flag tells whether the text ended with a line break.
QStringList splitLines(const QString &text, bool &finalNewline)
{
    // Splitting "a\nb\n" gives a third, empty item that is no line of its own, so it is removed
    // and remembered in the flag. joinLines puts it back, and text passed through both comes out
    // unchanged.
    finalNewline = text.endsWith(QLatin1Char('\n'));
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (finalNewline)
        lines.removeLast();
    return lines;
}

QString joinLines(const QStringList &lines, bool finalNewline)
{
    QString result = lines.join(QLatin1Char('\n'));
    // No lines give an empty string even with the flag set. removeAssociations relies on this to
    // recognise a list in which nothing is left.
    if (finalNewline && !lines.isEmpty())
        result += QLatin1Char('\n');
    return result;
}

// Desktop-entry string escapes (the Exec value is a string too).
QString escapeString(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

// Creates the missing folders, then writes through QSaveFile, which replaces the target only on
// commit. If a step fails the old file stays as it was.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Leaves out unchanged if the file cannot be opened, so a caller can tell an empty file from an
// unreadable one only by the result.
bool readWhole(const QString &path, QString &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    out = QString::fromUtf8(file.readAll());
    return true;
}

QString listValue(const QStringList &items)
{
    QString value;
    for (const QString &item : items)
        value += item + QLatin1Char(';');
    return value;
}

// Dropping empty parts undoes the closing semicolon of listValue: "a;b;" gives two items and an
// empty value gives none.
QStringList listItems(const QString &value)
{
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The values of the desktop entry's own group.
QMap<QString, QString> readDesktopEntry(const QString &textValue)
{
    QMap<QString, QString> values;
    bool finalNewline = false;
    for (const QString &line : splitLines(textValue, finalNewline)) {
        const QString key = lineKey(line);
        // The value is everything after the first '=', so later ones are kept. If a key occurs
        // twice the last value wins.
        if (!key.isEmpty())
            values.insert(key, line.mid(line.indexOf(QLatin1Char('=')) + 1));
    }
    return values;
}

// What must be known to undo the additions: the changes inside mimeapps.list, whether that file
// was created, and whether the MIME package was written. The flags start as false, so anything not
// recorded is left alone on removal.
struct AddedRecord {
    MergeRecord merge;
    bool createdFile = false;
    bool wrotePackage = false;
};

QByteArray desktopEntry(const QString &program, const QStringList &types, const AddedRecord &record)
{
    QString entry;
    entry += QLatin1String("[Desktop Entry]\n");
    entry += QLatin1String("Type=Application\n");
    entry += QLatin1String("Name=Edit with Vandrel Lite\n");
    // Keeps the entry out of the application menus while file managers can still offer it for the
    // listed types.
    entry += QLatin1String("NoDisplay=true\n");
    entry += QLatin1String("Exec=") + desktopExecValue(program) + QLatin1Char('\n');
    entry += QLatin1String("MimeType=") + listValue(types) + QLatin1Char('\n');
    const auto flag = [](bool on) { return on ? QLatin1String("true") : QLatin1String("false"); };
    // Keys that begin with "X-" are open to applications in the desktop entry format, so the
    // record can live in the entry itself and disappears with it.
    entry += QLatin1String(kAddedTo) + QLatin1Char('=') + listValue(record.merge.addedTo) + QLatin1Char('\n');
    entry += QLatin1String(kCreatedKeys) + QLatin1Char('=') + listValue(record.merge.createdKeys) + QLatin1Char('\n');
    entry += QLatin1String(kCreatedGroup) + QLatin1Char('=') + flag(record.merge.createdGroup) + QLatin1Char('\n');
    entry += QLatin1String(kAddedNewline) + QLatin1Char('=') + flag(record.merge.addedFinalNewline) + QLatin1Char('\n');
    entry += QLatin1String(kCreatedFile) + QLatin1Char('=') + flag(record.createdFile) + QLatin1Char('\n');
    entry += QLatin1String(kWrotePackage) + QLatin1Char('=') + flag(record.wrotePackage) + QLatin1Char('\n');
    return entry.toUtf8();
}

bool readRecord(const QString &desktopFile, AddedRecord &record)
{
    QString content;
    if (!readWhole(desktopFile, content))
        return false;
    const QMap<QString, QString> values = readDesktopEntry(content);
    // An entry without this key was not written with a record and is treated as if there were
    // none. The key with an empty value does count: it means that no type had to be changed.
    if (!values.contains(QLatin1String(kAddedTo)))
        return false;
    // Anything but the exact text "true", a missing key included, reads as false.
    const auto flag = [&](const char *key) { return values.value(QLatin1String(key)) == QLatin1String("true"); };
    record.merge.addedTo = listItems(values.value(QLatin1String(kAddedTo)));
    record.merge.createdKeys = listItems(values.value(QLatin1String(kCreatedKeys)));
    record.merge.createdGroup = flag(kCreatedGroup);
    record.merge.addedFinalNewline = flag(kAddedNewline);
    record.createdFile = flag(kCreatedFile);
    record.wrotePackage = flag(kWrotePackage);
    return true;
}

void appendUnique(QStringList &to, const QStringList &from)
{
    for (const QString &item : from)
        if (!to.contains(item))
            to << item;
}

QString escapeXml(const QString &value)
{
    return value.toHtmlEscaped();
}

// Writes one mime-type element per distinct type, with a pattern for each given row of the same
// progId. If .php4, .php3 and .php are all unknown to the system, they become one text/x-phpfile
// with three patterns; if only .php4 is, the others are not in rows and get no pattern.
QByteArray mimePackage(const std::vector<const ExtensionRow *> &rows)
{
    QString xml;
    xml += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    xml += QLatin1String("<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    QStringList done;
    for (const ExtensionRow *row : rows) {
        bool ours = false;
        const QString type = mimeTypeForExtension(*row, &ours);
        if (done.contains(type))
            continue;
        done << type;
        const QString progId = text(row->progId);
        xml += QLatin1String("  <mime-type type=\"") + escapeXml(type) + QLatin1String("\">\n");
        xml += QLatin1String("    <comment>") + escapeXml(text(row->description)) + QLatin1String("</comment>\n");
        // Naming a parent type lets programs that handle the parent open these files too.
        xml += QLatin1String("    <sub-class-of type=\"") +
               (progId == QLatin1String("shtmlfile") ? QLatin1String("text/html") : QLatin1String("text/plain")) +
               QLatin1String("\"/>\n");
        for (const ExtensionRow *same : rows) {
            if (text(same->progId) != progId)
                continue;
            const QString extension = text(same->extension);
            xml += QLatin1String("    <glob pattern=\"*") + escapeXml(extension) + QLatin1String("\"/>\n");
            // The file is usually called just ".htaccess", so the bare name is given as a pattern
            // of its own.
            if (extension == QLatin1String(".htaccess"))
                xml += QLatin1String("    <glob pattern=\".htaccess\"/>\n");
        }
        xml += QLatin1String("  </mime-type>\n");
    }
    xml += QLatin1String("</mime-info>\n");
    return xml.toUtf8();
}

// An empty runner skips the refresh. The results of the tools are ignored: the files are already
// in place, and a system without the tools does not make the addition fail.
void refreshDatabases(const Places &places, const ToolRunner &run, bool mime)
{
    if (!run)
        return;
    if (mime)
        run(QStringLiteral("update-mime-database"), {places.dataHome + QLatin1String("/mime")});
    run(QStringLiteral("update-desktop-database"), {places.dataHome + QLatin1String("/applications")});
}

} // namespace

std::span<const ExtensionRow> extensionTable()
{
    return kRows;
}

QStringList errorGroups()
{
    // Lists the groups in table order without repeats: the 19 rows give 14 names.
    // AddOutcome::nothingAdded compares against this count, so failedGroups must not hold
    // duplicates.
    QStringList groups;
    for (const ExtensionRow &row : kRows)
        if (!groups.contains(text(row.group)))
            groups << text(row.group);
    return groups;
}

Places Places::fromEnvironment()
{
    return {homeBased("XDG_DATA_HOME", ".local/share"), homeBased("XDG_CONFIG_HOME", ".config")};
}

QString Places::desktopFile() const
{
    return dataHome + QLatin1String("/applications/") + text(kDesktopId);
}

QString Places::mimePackage() const
{
    return dataHome + QLatin1String("/mime/packages/vandrel-lite.xml");
}

QString Places::mimeappsList() const
{
    return configHome + QLatin1String("/mimeapps.list");
}

// Succeeds only if the tool is found, ends normally within 60 seconds and returns 0. Its output is
// discarded, while its error messages go to this program's own error stream.
bool runInstalledTool(const QString &program, const QStringList &arguments)
{
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(found, arguments);
    if (!process.waitForFinished(60000)) {
        // The second wait collects the killed process, so that QProcess is not destroyed while it
        // is still running.
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Returns the type the system has for the extension, or "text/x-" plus the progId if it has none.
// ours tells the caller that the type must be defined by the program's own MIME package.
QString mimeTypeForExtension(const ExtensionRow &row, bool *ours)
{
    const QString extension = text(row.extension);
    const QString ownType = QLatin1String("text/x-") + text(row.progId);
    // Most extensions need a stem to look like a file name, so ".css" is looked up as "file.css";
    // ".htaccess" is a whole name already. The match goes by name alone, so no such file has to
    // exist.
    const QString name = extension == QLatin1String(".htaccess") ? extension : QLatin1String("file") + extension;
    const QMimeType found = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // Finding the fallback type means that an earlier package is installed. It still counts as
    // ours, or the next run would leave it out of the package it rewrites.
    const bool none = !found.isValid() || found.isDefault() || found.name() == ownType;
    if (ours)
        *ours = none;
    return none ? ownType : found.name();
}

// Two layers of escaping apply: first the quoting of the command line, then that of desktop entry
// strings. The path /opt/a$b becomes "/opt/a\$b" and then "/opt/a\\$b", with the quotes included.
// The order cannot be swapped, since the second layer has to double the backslashes of the first.
QString desktopExecValue(const QString &program)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // A percent sign starts a field code in Exec, so one in the path is doubled. The real code %F
    // is appended afterwards and stays single.
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    return escapeString(quoted) + QLatin1String(" %F");
}

// Returns the text with id added to each type in the group, and fills record with just the changes
// made. Other groups, comments and entries are kept as they are.
QString addToAddedAssociations(const QString &text, const QStringList &types, const QString &id, MergeRecord &record)
{
    record = {};
    bool finalNewline = false;
    QStringList lines = splitLines(text, finalNewline);
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        // The parameter text hides the helper of the same name in this function, so the group name
        // is converted directly.
        if (isGroupHeader(lines[i], &name) && name == QString::fromUtf16(kGroupName)) {
            start = i;
            break;
        }
    }
    // Noted before the line break is added below, so that removal can take it off again. An empty
    // text has no last line and needs no such note.
    record.addedFinalNewline = !lines.isEmpty() && !finalNewline;
    if (start < 0) {
        record.createdGroup = true;
        lines << QLatin1Char('[') + QString::fromUtf16(kGroupName) + QLatin1Char(']');
        start = lines.size() - 1;
    }
    finalNewline = true;
    for (const QString &type : types) {
        // The end of the group is found afresh for each type, because inserting an entry moves the
        // lines behind it.
        qsizetype end = start + 1;
        while (end < lines.size() && !isGroupHeader(lines[end]))
            ++end;
        qsizetype keyLine = -1;
        // The loop runs to the end of the group, so if a key occurs twice the last line is the one
        // extended.
        for (qsizetype i = start + 1; i < end; ++i)
            if (lineKey(lines[i]) == type)
                keyLine = i;
        if (keyLine < 0) {
            // After the group's last entry, before the blank lines that part
            // it from the next group.
            qsizetype at = end;
            while (at > start + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, type + QLatin1Char('=') + id + QLatin1Char(';'));
            record.createdKeys << type;
            record.addedTo << type;
            continue;
        }
        QString &line = lines[keyLine];
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString value = line.mid(equals + 1);
        // An id that is already listed is not recorded, so removal will leave an entry that was
        // there beforehand.
        if (value.split(QLatin1Char(';')).contains(id))
            continue;
        // The id goes last, behind programs already listed, and the line keeps its style: "t="
        // becomes "t=id;", "t=a;" becomes "t=a;id;" and "t=a" becomes "t=a;id". Removing the id
        // then gives the earlier text back.
        if (value.trimmed().isEmpty())
            line = line.left(equals + 1) + id + QLatin1Char(';');
        else if (value.endsWith(QLatin1Char(';')))
            line += id + QLatin1Char(';');
        else
            line += QLatin1Char(';') + id;
        record.addedTo << type;
    }
    return joinLines(lines, finalNewline);
}

// Reverses addToAddedAssociations by means of its record. found becomes false if a recorded type
// no longer lists the id; the others are still cleaned.
QString removeFromAddedAssociations(const QString &text, const QString &id, const MergeRecord &record, bool &found)
{
    found = true;
    bool finalNewline = false;
    QStringList lines = splitLines(text, finalNewline);
    QStringList seen;
    bool inGroup = false;
    qsizetype header = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        if (isGroupHeader(lines[i], &name)) {
            inGroup = name == QString::fromUtf16(kGroupName);
            // Keeps the first header of that name. Lines are removed only behind it, so the index
            // stays valid for the later check for an empty group.
            if (inGroup && header < 0)
                header = i;
            continue;
        }
        const QString key = lineKey(lines[i]);
        if (!inGroup || key.isEmpty() || !record.addedTo.contains(key))
            continue;
        const qsizetype equals = lines[i].indexOf(QLatin1Char('='));
        // Empty parts are kept on purpose, since they hold the closing semicolon: "a;id;" splits
        // into "a", "id" and "", and joins to "a;" once the id is gone.
        QStringList items = lines[i].mid(equals + 1).split(QLatin1Char(';'));
        if (items.removeAll(id) == 0)
            continue;
        seen << key;
        const QString value = items.join(QLatin1Char(';'));
        // The line goes only if the addition created it and nothing else has joined it since;
        // "id;b;" keeps its line as "b;".
        if (value.trimmed().isEmpty() && record.createdKeys.contains(key)) {
            // Stepping back makes the loop look at the line that moves up into this place.
            lines.removeAt(i--);
            continue;
        }
        // An entry that was empty before keeps its empty value.
        lines[i] = lines[i].left(equals + 1) + (items.size() == 1 && items.front().isEmpty() ? QString() : value);
    }
    for (const QString &type : record.addedTo)
        if (!seen.contains(type))
            found = false;
    // The header is taken away only if the addition created it and only blank lines are left under
    // it; those go with it. A comment or a foreign entry keeps the group.
    if (record.createdGroup && header >= 0) {
        qsizetype end = header + 1;
        bool empty = true;
        while (end < lines.size() && !isGroupHeader(lines[end])) {
            if (!lines[end].trimmed().isEmpty())
                empty = false;
            ++end;
        }
        if (empty)
            lines.erase(lines.begin() + header, lines.begin() + end);
    }
    if (record.addedFinalNewline)
        finalNewline = false;
    return joinLines(lines, finalNewline);
}

bool AddOutcome::nothingAdded() const
{
    return programMissing || failedGroups.size() == errorGroups().size();
}

// Works in a fixed order: MIME package, desktop entry with the record, then mimeapps.list. The
// package comes first because the record states whether it was written, and the list comes last so
// that its changes are already on record.
AddOutcome addAssociations(const Places &places, const QString &program, const ToolRunner &run)
{
    AddOutcome outcome;
    if (program.isEmpty() || !QFileInfo(program).isFile()) {
        outcome.programMissing = true;
        return outcome;
    }
    QStringList types;
    std::vector<const ExtensionRow *> ownRows;
    for (const ExtensionRow &row : kRows) {
        if (!row.edit)
            continue;
        bool ours = false;
        const QString type = mimeTypeForExtension(row, &ours);
        if (!types.contains(type))
            types << type;
        if (ours)
            ownRows.push_back(&row);
    }

    AddedRecord record;
    const bool hadRecord = readRecord(places.desktopFile(), record);
    const bool listExisted = QFileInfo::exists(places.mimeappsList());
    QString listText;
    // A missing list counts as empty text, but one that exists and cannot be read stops the
    // addition, so that it is not overwritten with a nearly empty one.
    const bool listRead = !listExisted || readWhole(places.mimeappsList(), listText);

    bool packageOk = true;
    if (!ownRows.empty()) {
        packageOk = writeWhole(places.mimePackage(), mimePackage(ownRows));
        // A package recorded by an earlier run stays recorded even if writing fails this time, so
        // removal still deletes it.
        record.wrotePackage = record.wrotePackage || packageOk;
    }
    bool allOk = listRead;
    MergeRecord merge;
    QString merged;
    if (allOk)
        merged = addToAddedAssociations(listText, types, QString::fromUtf16(kDesktopId), merge);
    if (allOk) {
        if (!hadRecord) {
            record.merge = merge;
            record.createdFile = !listExisted;
        } else {
            // A second run finds the id in place and reports few changes or none. Its record is
            // therefore merged into the old one, since replacing it would forget what the first
            // run added.
            appendUnique(record.merge.addedTo, merge.addedTo);
            appendUnique(record.merge.createdKeys, merge.createdKeys);
            record.merge.createdGroup = record.merge.createdGroup || merge.createdGroup;
            record.merge.addedFinalNewline = record.merge.addedFinalNewline || merge.addedFinalNewline;
        }
        allOk = writeWhole(places.desktopFile(), desktopEntry(program, types, record));
    }
    if (allOk && merged != listText)
        allOk = writeWhole(places.mimeappsList(), merged.toUtf8());

    if (!allOk) {
        // Nothing half done stays behind.
        if (!hadRecord) {
            QFile::remove(places.desktopFile());
            if (!ownRows.empty())
                QFile::remove(places.mimePackage());
        }
        outcome.failedGroups = errorGroups();
        return outcome;
    }
    // Without the package the types it should define are unknown to the system, so only their
    // groups are reported; the rest has been added.
    if (!packageOk) {
        for (const ExtensionRow *row : ownRows)
            if (!outcome.failedGroups.contains(text(row->group)))
                outcome.failedGroups << text(row->group);
    }
    refreshDatabases(places, run, !ownRows.empty() && packageOk);
    return outcome;
}

// Without a readable record nothing is touched and the result is false. Otherwise the remaining
// steps go on after a failure, and the result tells whether all of them succeeded.
bool removeAssociations(const Places &places, const ToolRunner &run)
{
    AddedRecord record;
    if (!readRecord(places.desktopFile(), record))
        return false;
    bool ok = true;
    QString listText;
    if (!readWhole(places.mimeappsList(), listText)) {
        // A list that cannot be read is no failure if the record says that no type was changed in
        // it.
        ok = record.merge.addedTo.isEmpty();
    } else {
        bool found = true;
        const QString cleaned =
            removeFromAddedAssociations(listText, QString::fromUtf16(kDesktopId), record.merge, found);
        ok = found;
        // The list is deleted only if the addition created it and nothing else remains. In a list
        // that was there before, even an empty result is written back as a file.
        if (cleaned.isEmpty() && record.createdFile)
            ok = QFile::remove(places.mimeappsList()) && ok;
        else if (cleaned != listText)
            ok = writeWhole(places.mimeappsList(), cleaned.toUtf8()) && ok;
    }
    // The removal stands left of && so that it runs even when ok is already false.
    ok = QFile::remove(places.desktopFile()) && ok;
    if (record.wrotePackage)
        ok = QFile::remove(places.mimePackage()) && ok;
    refreshDatabases(places, run, record.wrotePackage);
    return ok;
}

} // namespace vandrel::associations
