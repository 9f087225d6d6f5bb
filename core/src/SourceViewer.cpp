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
        current = *fallback;
        if (!registry.writeString(kDefault, current))
            return false;
    }
    former = current;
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
    if (registry.openKey(key, false)) {
        if (registry.valueExists(kSavedValue)) {
            saved = true;
            StrStoreW value;
            registry.readString(kSavedValue, value, 0);
            registry.deleteValue(kDefault);
            if (!value.isEmpty())
                registry.renameValue(kSavedValue, kDefault);
            else
                ok = registry.deleteValue(kSavedValue) != 0;
        }
        registry.closeKey();
    }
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
    if (ok && registry.keyExists(u"SOFTWARE\\Wow6432Node")) {
        StrStoreW twinFormer;
        ok = setOne(registry, kWowEditorNameKey, viewer, twinFormer, &former);
    }
    return registry.close() >= 0 && ok;
}

bool restoreViewer(bool &restored)
{
    QVRegistryExW registry(false);
    registry.registry->setRootKey(HKEY_LOCAL_MACHINE);
    bool ok = restoreOne(registry, kEditorNameKey, kViewSourceKey, restored);
    if (registry.keyExists(u"SOFTWARE\\Wow6432Node")) {
        bool twinSaved = false;
        ok = restoreOne(registry, kWowEditorNameKey, kWowViewSourceKey, twinSaved) && ok;
    }
    return registry.close() >= 0 && ok;
}

} // namespace vandrel::sourceviewer

SourceViewerChoice MakeSourceViewer(void *form)
{
    using namespace vandrel;
    QVTDInfo question(static_cast<QWidget *>(form));
    question.ownerOverride = form != nullptr;
    question.addButton(u"Open in &Editor");
    question.addButton(u"Use &Notepad");
    question.displayFlags |= taskbox::RemoveOk | taskbox::AddCancel;
    question.setFooterInfo(u"Registry changes which may require administrator privileges will be made unless "
                           u"cancelled.",
                           0);
    const int answer = showTaskMessage(
        form,
        u"Select 'Open in Editor' to open the source in Vandrel's editor. Select 'Use Notepad' to validate the source "
        u"and display the results in Notepad (unless configured to use a different viewer).\n\nSelecting 'Use "
        u"Notepad' will result in using the older method that was used in Vandrel v8.0 and earlier.",
        u"Vandrel: What Would You Like Vandrel to Do?", taskbox::StyleQuestion,
        u"What would you like Vandrel to do when choosing 'View Source' in Internet Explorer?", &question);
    if (answer != taskbox::FirstCustom && answer != taskbox::FirstCustom + 1)
        return SourceViewerChoice::None;

    QString viewer;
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
        while (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        viewer = path + QLatin1Char('/') + validator.toQString();
    }
    ok = ok && sourceviewer::setViewer(viewer);
    QVTDInfo info(static_cast<QWidget *>(form));
    info.ownerOverride = form != nullptr;
    if (ok) {
        showTaskMessage(form, u"", u"Vandrel", taskbox::StyleInformation,
                        u"This change usually takes effect immediately. However, if it does not, then please try "
                        u"restarting Internet Explorer.",
                        &info);
        return answer == taskbox::FirstCustom ? SourceViewerChoice::Editor : SourceViewerChoice::Validator;
    }
    info.setFooterInfo(u"You may be able to run this program with administrator privileges by right-clicking on the "
                       u"program shortcut or EXE and choosing 'Run as administrator'.",
                       0);
    showTaskMessage(form, u"A problem occurred making the needed changes. Administrator privileges may be required.",
                    u"Vandrel: Problem", taskbox::StyleError, u"A problem occurred.", &info);
    return SourceViewerChoice::None;
}

int RestoreSourceViewer(void *owner, bool quiet)
{
    using namespace vandrel;
    if (!quiet) {
        QVTDInfo question(static_cast<QWidget *>(owner));
        question.ownerOverride = owner != nullptr;
        question.setFooterInfo(u"Making this registry change may require administrator privileges.", 0);
        if (showTaskMessage(owner, u"Would you like to restore the source viewer in Internet Explorer?",
                            u"Vandrel: Restore Source Viewer in Internet Explorer?", taskbox::StyleYesNoQuestion,
                            u"Restore source viewer?", &question) != taskbox::Yes)
            return 1;
    }
    bool restored = false;
    const bool ok = sourceviewer::restoreViewer(restored);
    if (quiet)
        return 1;
    QVTDInfo info(static_cast<QWidget *>(owner));
    info.ownerOverride = owner != nullptr;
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
                        u"This change usually takes effect immediately. However, if it does not, then please try "
                        u"restarting Internet Explorer.",
                        u"Vandrel: Source Viewer Restored", taskbox::StyleInformation,
                        u"A browser restart may be needed.", &info);
    } else {
        info.setFooterInfo(u"You may be able to run this program with administrator privileges by right-clicking on "
                           u"the program shortcut or EXE and choosing 'Run as administrator'.",
                           0);
        showTaskMessage(owner, u"A problem occurred making the needed changes. Administrator privileges may be required.",
                        u"Vandrel: Restore Source Viewer Failed", taskbox::StyleError, u"The restore failed.", &info);
    }
    return 1;
}
