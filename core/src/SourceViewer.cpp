/*
 * Changes the program recorded as source viewer in the settings store and puts the earlier one
 * back on request. MakeSourceViewer asks the user, works out a program path and hands it to
 * setViewer; RestoreSourceViewer confirms and calls restoreViewer. Both pairs work on one
 * editor-name key and, where the Wow6432Node branch exists, on its twin. The earlier viewer is
 * kept under kSavedValue inside the same key, and that value is what links a change to a later
 * restore.
 */
#include "core/SourceViewer.h"

#include "core/FileAssociations.h"
#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/prgclass.h"
#include "foundation/QVRegistryExW.h"
#include "foundation/StrStoreW.h"

namespace vandrel::sourceviewer {

namespace {

constexpr char16_t kDefault[] = u"";

// Puts viewer into one editor-name key. fallback is the default value to
// keep when the key has none of its own (the twin key takes the first key's
// former viewer).
bool setOne(QVRegistryExW &registry, const char16_t *key, const QString &viewer, StrStoreW &former,
            const StrStoreW *fallback)
{
    if (!registry.openKey(key, true))
        return false;
    StrStoreW current;
    const bool had = registry.valueExists(kDefault);
    if (had)
        registry.readString(kDefault, current, 0);
    else if (fallback && !fallback->isEmpty()) {
        // The fallback is written out before the rename below, so that the twin key has a value to
        // move and a later restore gives it the first key's old viewer.
        current = *fallback;
        if (!registry.writeString(kDefault, current))
            return false;
    }
    former = current;
    // Only the first change saves the old viewer. With A in place, setting B stores A under
    // kSavedValue; setting C then finds a saved value and leaves it alone, so a restore brings
    // back A and not B.
    if (!registry.valueExists(kSavedValue) && !current.isEmpty())
        registry.renameValue(kDefault, kSavedValue);
    const bool ok = registry.writeString(kDefault, viewer) != 0;
    registry.closeKey();
    return ok;
}

// True when the key was handled; saved is false when it held no saved value.
bool restoreOne(QVRegistryExW &registry, const char16_t *key, const char16_t *parent, bool &saved)
{
    saved = false;
    bool ok = true;
    // A key that cannot be opened counts as nothing to restore rather than as a failure: ok stays
    // true and saved stays false.
    if (registry.openKey(key, false)) {
        if (registry.valueExists(kSavedValue)) {
            saved = true;
            StrStoreW value;
            registry.readString(kSavedValue, value, 0);
            // The current viewer is removed first, which frees its name for the rename. If the
            // saved value is empty, both values are deleted and the key is left with no viewer.
            registry.deleteValue(kDefault);
            if (!value.isEmpty())
                registry.renameValue(kSavedValue, kDefault);
            else
                ok = registry.deleteValue(kSavedValue) != 0;
        }
        registry.closeKey();
    }
    // The child key goes before its parent, since the parent can only become empty once the child
    // is gone. Both calls run after closeKey and also when no saved value was found.
    registry.deleteKeyIfEmpty(key);
    registry.deleteKeyIfEmpty(parent);
    return ok;
}

} // namespace

bool setViewer(const QString &viewer)
{
    QVRegistryExW registry(false);
    registry.registry->setRootKey(HKEY_LOCAL_MACHINE);
    StrStoreW former;
    bool ok = setOne(registry, kEditorNameKey, viewer, former, nullptr);
    // The twin is written only after the first key succeeded, because it may need the viewer that
    // setOne handed back in former.
    if (ok && registry.keyExists(u"SOFTWARE\\Wow6432Node")) {
        StrStoreW twinFormer;
        ok = setOne(registry, kWowEditorNameKey, viewer, twinFormer, &former);
    }
    // close stands first in the condition so that it runs even when a write failed; a negative
    // result from it also makes the whole call fail.
    return registry.close() >= 0 && ok;
}

// Sets restored from the first key alone; what the twin held is read into twinSaved and dropped.
bool restoreViewer(bool &restored)
{
    QVRegistryExW registry(false);
    registry.registry->setRootKey(HKEY_LOCAL_MACHINE);
    bool ok = restoreOne(registry, kEditorNameKey, kViewSourceKey, restored);
    if (registry.keyExists(u"SOFTWARE\\Wow6432Node")) {
        bool twinSaved = false;
        // restoreOne stands to the left of the && so that the twin is still restored when the
        // first key failed.
        ok = restoreOne(registry, kWowEditorNameKey, kWowViewSourceKey, twinSaved) && ok;
    }
    return registry.close() >= 0 && ok;
}

} // namespace vandrel::sourceviewer

SourceViewerChoice MakeSourceViewer(void *form)
{
    using namespace vandrel;
    QVTDInfo question(static_cast<QWidget *>(form));
    // The owner is overridden only when there is a form, so a null form is accepted here.
    question.ownerOverride = form != nullptr;
    question.addButton(u"Open in &Editor");
    question.addButton(u"&Validate Only");
    question.displayFlags |= taskbox::RemoveOk | taskbox::AddCancel;
    question.setFooterInfo(u"The choice is written to Vandrel's settings store unless cancelled. Browsers on Linux "
                           u"do not read it.",
                           0);
    const int answer = showTaskMessage(
        form,
        u"Select 'Open in Editor' to open the source in Vandrel's editor. Select 'Validate Only' to validate the "
        u"source and show only the results.",
        u"Vandrel: What Would You Like Vandrel to Do?", taskbox::StyleQuestion,
        u"What would you like Vandrel to do with a page's source from a browser's 'View Source'?", &question);
    // The two added buttons are told apart by position: FirstCustom is the editor and FirstCustom
    // + 1 the validator. Any other answer, Cancel included, leaves before anything is written.
    if (answer != taskbox::FirstCustom && answer != taskbox::FirstCustom + 1)
        return SourceViewerChoice::None;

    QString viewer;
    // The path fetched here is the editor choice. It must succeed for the validator too, although
    // that branch then replaces the path.
    bool ok = GetPathFromRegistry(form, viewer);
    if (ok && answer == taskbox::FirstCustom + 1) {
        // The validator program of the product key.
        QVRegistryExW registry(true);
        registry.registry->setRootKey(HKEY_CURRENT_USER);
        StrStoreW folder;
        StrStoreW validator;
        ok = registry.openKey(kProductKey, true);
        registry.readString(u"InstallDirV150", folder, 0);
        registry.readString(u"ValidatorEXE", validator, 0);
        registry.close();
        QString path = folder.toQString();
        // Trailing slashes are cut so that exactly one separates folder and program: "/opt/app//"
        // and "check" give "/opt/app/check".
        while (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        viewer = path + QLatin1Char('/') + validator.toQString();
    }
    // setViewer is skipped when no path could be worked out; both kinds of failure end in the same
    // error box below.
    ok = ok && sourceviewer::setViewer(viewer);
    QVTDInfo info(static_cast<QWidget *>(form));
    info.ownerOverride = form != nullptr;
    if (ok) {
        showTaskMessage(form, u"", u"Vandrel", taskbox::StyleInformation,
                        u"The source viewer is recorded in Vandrel's settings store. Browsers on Linux do not read "
                        u"it, so their 'View Source' is unchanged.",
                        &info);
        return answer == taskbox::FirstCustom ? SourceViewerChoice::Editor : SourceViewerChoice::Validator;
    }
    showTaskMessage(form, u"A problem occurred making the needed changes: Vandrel's settings store could not be "
                    u"written.",
                    u"Vandrel: Problem", taskbox::StyleError, u"A problem occurred.", &info);
    return SourceViewerChoice::None;
}

// Returns 1 on every path, whether the user declined, nothing was saved or the restore failed, so
// the result tells a caller nothing about the outcome. With quiet set, neither the question nor a
// result box appears.
int RestoreSourceViewer(void *owner, bool quiet)
{
    using namespace vandrel;
    if (!quiet) {
        QVTDInfo question(static_cast<QWidget *>(owner));
        question.ownerOverride = owner != nullptr;
        question.setFooterInfo(u"The change is made in Vandrel's settings store.", 0);
        if (showTaskMessage(owner, u"Would you like to restore the previous source viewer?",
                            u"Vandrel: Restore Source Viewer?", taskbox::StyleYesNoQuestion,
                            u"Restore source viewer?", &question) != taskbox::Yes)
            return 1;
    }
    bool restored = false;
    const bool ok = sourceviewer::restoreViewer(restored);
    if (quiet)
        return 1;
    QVTDInfo info(static_cast<QWidget *>(owner));
    info.ownerOverride = owner != nullptr;
    // This test comes before ok, so a key without a saved value gets its own message even if
    // another step failed as well.
    if (!restored) {
        showTaskMessage(owner,
                        u"If there was a previously specified source viewer, then it could not be restored because "
                        u"it has already been restored or because it is unknown.",
                        u"Vandrel: Restore Source Viewer Failed", taskbox::StyleError, u"The restore may have failed.",
                        &info);
        return 1;
    }
    if (ok) {
        showTaskMessage(owner,
                        u"The previous source viewer is recorded again in Vandrel's settings store. Browsers on Linux "
                        u"do not read it.",
                        u"Vandrel: Source Viewer Restored", taskbox::StyleInformation,
                        u"Source viewer restored.", &info);
    } else {
        showTaskMessage(owner, u"A problem occurred making the needed changes: Vandrel's settings store could not be "
                               u"written.",
                        u"Vandrel: Restore Source Viewer Failed", taskbox::StyleError, u"The restore failed.", &info);
    }
    return 1;
}
