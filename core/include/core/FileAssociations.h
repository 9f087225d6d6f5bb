// File associations for the current user, the desktop's way: one hidden
// desktop entry that opens files in the editor, a user MIME package for the
// extensions the desktop knows no type for, and our entry added to the
// "[Added Associations]" of the user's mimeapps.list. Removal takes away
// exactly what adding put there; everything else in mimeapps.list (other
// groups, other applications, comments, blank lines) stays as it was.
//
// The GUI-free steps are here; AddFileAssociations and RemoveFileAssociations
// wrap them with the questions and reports shown to the user.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <span>
#include <vector>

namespace vandrel::associations {

// One extension of the table, in the order the extensions are added.
struct ExtensionRow {
    const char16_t *extension; // with the dot: ".htm"
    const char16_t *progId;    // names the type made when the extension has none
    const char16_t *description;
    bool validate;
    bool edit;
    const char16_t *group; // reported when adding any extension of the group fails
};
std::span<const ExtensionRow> extensionTable();
// The error groups in table order.
QStringList errorGroups();

// Where the files live: $XDG_DATA_HOME and $XDG_CONFIG_HOME (their defaults
// under $HOME when unset or not absolute).
struct Places {
    QString dataHome;
    QString configHome;
    static Places fromEnvironment();

    QString desktopFile() const;   // dataHome/applications/vandrel-lite-edit.desktop
    QString mimePackage() const;   // dataHome/mime/packages/vandrel-lite.xml
    QString mimeappsList() const;  // configHome/mimeapps.list
};

inline constexpr char16_t kDesktopId[] = u"vandrel-lite-edit.desktop";

// Runs a helper program with an argument list; false when it is not
// installed, could not start or failed. The default looks the program up on
// PATH and skips it quietly when it is missing.
using ToolRunner = std::function<bool(const QString &program, const QStringList &arguments)>;
bool runInstalledTool(const QString &program, const QStringList &arguments);

// The MIME type of an extension (".htaccess" is a whole file name): the
// desktop's own type, else the one this program defines ("text/x-" + progId);
// ours is true for the latter.
QString mimeTypeForExtension(const ExtensionRow &row, bool *ours);

// The Exec value of the desktop entry: the program quoted as the Desktop Entry
// Specification asks, then "%F".
QString desktopExecValue(const QString &program);

// mimeapps.list edits on its text, keeping every other line as it stands.
// addToAddedAssociations puts id at the end of each type's list under
// "[Added Associations]" (making the group at the end of the file when it is
// missing); addedTo lists the types whose list gained the id, createdKeys the
// types that had no line before, createdGroup whether the group was made.
struct MergeRecord {
    QStringList addedTo;
    QStringList createdKeys;
    bool createdGroup = false;
    bool addedFinalNewline = false; // the text did not end with a line break
};
QString addToAddedAssociations(const QString &text, const QStringList &types, const QString &id, MergeRecord &record);
// Takes id out of the lists of record.addedTo; drops the lines of
// record.createdKeys left empty and the group when it was made and is empty
// again. found is false when an expected entry was missing.
QString removeFromAddedAssociations(const QString &text, const QString &id, const MergeRecord &record, bool &found);

// The outcome of adding: the groups that failed (in table order), or
// programMissing when the program to run does not exist.
struct AddOutcome {
    bool programMissing = false;
    QStringList failedGroups;
    bool nothingAdded() const;
};
AddOutcome addAssociations(const Places &places, const QString &program, const ToolRunner &run = runInstalledTool);
// True when everything that adding had put in place was found and removed.
bool removeAssociations(const Places &places, const ToolRunner &run = runInstalledTool);

} // namespace vandrel::associations

// The program the desktop entry runs: InstallDirV150 + "/" + EditorEXE of the
// product key when that file exists, else the running executable. False only
// when the product key cannot be opened (then the user is told).
bool GetPathFromRegistry(void *owner, QString &program);
// With the question and the reports to the user. fromCommand adds the hint
// that the associations can be added later; report shows the summary.
// False when nothing could be added.
bool AddFileAssociations(void *owner, bool fromCommand, bool report);
bool RemoveFileAssociations(void *owner, bool report);
