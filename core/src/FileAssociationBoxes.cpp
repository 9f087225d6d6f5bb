// The questions and reports around adding and removing the file
// associations (the steps themselves are in FileAssociations.cpp).
#include "core/FileAssociations.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/prgclass.h"
#include "foundation/QVRegistryExW.h"
#include "foundation/StrStoreW.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

using namespace vandrel;

// Footer for the boxes that report failed additions; it names the places a user should check for
// write permission.
constexpr char16_t kPrivilegesFooter[] = u"The associations are files of your own: a desktop entry in "
                                         u"~/.local/share/applications, a MIME package and ~/.config/mimeapps.list. "
                                         u"They need no administrator rights, only those folders to be writable.";

int box(void *owner, const QString &content, const char16_t *title, unsigned style, const char16_t *instruction,
        QVTDInfo *info)
{
    // The message function takes a pointer to null-terminated UTF-16, so this string has to stay
    // alive until the call returns.
    const std::u16string text = content.toStdU16String();
    return showTaskMessage(owner, text.c_str(), title, style, instruction, info);
}

} // namespace

// Finds the program that the associations should start. It returns false, after showing a box of
// its own, only if the settings key cannot be opened; program is then left unchanged. In other
// cases it returns true and sets a path, falling back to the running executable.
bool GetPathFromRegistry(void *owner, QString &program)
{
    QVRegistryExW registry(true);
    registry.registry->setRootKey(HKEY_CURRENT_USER);
    if (!registry.openKey(kProductKey, true)) {
        QVTDInfo info(static_cast<QWidget *>(owner));
        info.ownerOverride = owner != nullptr;
        showTaskMessage(owner,
                        u"GetPathFromRegistry() failed. The settings store is missing expected entries. Please try "
                        u"reinstalling Vandrel.",
                        u"Vandrel: GetPathFromRegistry() Failed", taskbox::StyleError, u"Failed!", &info);
        return false;
    }
    StrStoreW folder;
    StrStoreW editor;
    registry.readString(u"InstallDirV150", folder, 0);
    registry.readString(u"EditorEXE", editor, 0);
    registry.close();
    QString installed = QString::fromStdU16String(std::u16string(folder.view()));
    // Trailing slashes go so that exactly one separates folder and name: "/opt/app//" becomes
    // "/opt/app". A folder of "/" ends up empty and leads to the fallback below.
    while (installed.endsWith(QLatin1Char('/')))
        installed.chop(1);
    const QString editorName = QString::fromStdU16String(std::u16string(editor.view()));
    const QString candidate = installed + QLatin1Char('/') + editorName;
    // The stored names are used only if both are present and lead to an existing file, so a moved
    // or deleted installation does not end up in the desktop entry.
    if (!installed.isEmpty() && !editorName.isEmpty() && QFileInfo(candidate).isFile())
        program = candidate;
    else
        program = QCoreApplication::applicationFilePath();
    return true;
}

// Asks first, then adds, then reports. The result is true if the user declines or if at least part
// was added, and false only if nothing was. report controls the closing box; the question and the
// boxes for single groups appear without it.
bool AddFileAssociations(void *owner, bool fromCommand, bool report)
{
    QString content = QStringLiteral(
        "Would you like to add Vandrel Lite to your desktop's applications for web documents, so that you can "
        "right-click an HTML document in your file manager and open it with Vandrel Lite to edit and validate "
        "it?\n\n");
    if (fromCommand)
        content += QStringLiteral("If you decide not to do this now, you can do it later with 'Add File "
                                  "Associations' on the File Associations page of the Editor Options.\n\n");
    content += QStringLiteral("Answering 'Yes' is recommended.");
    {
        QVTDInfo question;
        // Any answer other than Yes, closing the box included, counts as a refusal and not as a
        // failure.
        if (box(owner, content, u"Vandrel: Add File Associations?", taskbox::StyleYesNoQuestion,
                u"Add file associations?", &question) != taskbox::Yes)
            return true;
    }

    QString program;
    associations::AddOutcome outcome;
    const bool pathsRead = GetPathFromRegistry(owner, program);
    if (pathsRead) {
        outcome = associations::addAssociations(associations::Places::fromEnvironment(), program);
        // With the program missing no group was tried, so there is nothing to list by group. When
        // a shared file cannot be written, all 14 groups fail and this loop shows 14 boxes in
        // turn.
        if (!outcome.programMissing) {
            for (const QString &group : outcome.failedGroups) {
                QVTDInfo info(static_cast<QWidget *>(owner));
                info.ownerOverride = owner != nullptr;
                info.setFooterInfo(kPrivilegesFooter, 0);
                box(owner,
                    QStringLiteral("An error occurred attempting to add the associations for ") + group +
                        QStringLiteral(" files."),
                    u"Vandrel: Error", taskbox::StyleError, u"Error adding file associations.", &info);
            }
        }
    }
    // Without a path outcome is still in its initial state and says nothing, so pathsRead has to
    // be tested first.
    const bool nothingAdded = !pathsRead || outcome.nothingAdded();
    // A failure to read the path is reported even when report is false, provided there is an owner
    // window.
    if (report || (!pathsRead && owner)) {
        QVTDInfo info(static_cast<QWidget *>(owner));
        info.ownerOverride = owner != nullptr;
        if (nothingAdded) {
            info.setFooterInfo(kPrivilegesFooter, 0);
            box(owner,
                QStringLiteral("The Vandrel file associations could not be added successfully to your desktop's "
                               "applications.\n\nIn some cases, reinstalling Vandrel may correct the problem."),
                u"Vandrel: Error", taskbox::StyleError, u"Error adding file associations.", &info);
        } else {
            QString done = QStringLiteral("The Vandrel file associations were successfully added to your desktop's applications.");
            // Reached only if some groups succeeded. One failure reads "1 error occurred", three
            // read "3 errors occurred".
            if (const auto failed = outcome.failedGroups.size())
                done += QStringLiteral("\n\nNOTE: %1 error%2 occurred so not all associations may have been "
                                       "added successfully.")
                            .arg(failed)
                            .arg(failed == 1 ? QString() : QStringLiteral("s"));
            box(owner, done, u"Vandrel: Success", taskbox::StyleInformation, u"Success!", &info);
        }
    }
    return !nothingAdded;
}

// What gets removed is decided by the record in the desktop entry, not by the program path read
// here. The result is true only if all recorded additions were found and the files could be
// changed.
bool RemoveFileAssociations(void *owner, bool report)
{
    QString program;
    GetPathFromRegistry(owner, program);
    const bool removed = associations::removeAssociations(associations::Places::fromEnvironment());
    if (report) {
        QVTDInfo info(static_cast<QWidget *>(owner));
        info.ownerOverride = owner != nullptr;
        // A false result also covers associations that were removed earlier or by other means, so
        // it is shown as information and not as an error.
        if (removed)
            showTaskMessage(owner,
                            u"The Vandrel Lite file associations were successfully removed from your desktop's "
                            u"applications.",
                            u"Vandrel: Success", taskbox::StyleInformation, u"Success!", &info);
        else
            showTaskMessage(owner,
                            u"Not all Vandrel Lite file associations were successfully removed from your desktop's "
                            u"applications.\n\nSome or all file associations may have already been removed, or the "
                            u"files that hold them (in ~/.local/share and ~/.config) could not be written.",
                            u"Vandrel: Status", taskbox::StyleInformation, u"Not all associations removed.", &info);
    }
    return removed;
}
