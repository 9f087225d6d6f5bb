// The source-viewer setting in the local-machine store: which program the
// browser's View Source runs, with the viewer of before kept in
// "ZNTOldDefaultValue" so that it can be put back.
#pragma once

#include <QString>

namespace vandrel::sourceviewer {

inline constexpr char16_t kEditorNameKey[] =
    u"SOFTWARE\\Microsoft\\Internet Explorer\\View Source Editor\\Editor Name";
inline constexpr char16_t kViewSourceKey[] = u"SOFTWARE\\Microsoft\\Internet Explorer\\View Source Editor";
inline constexpr char16_t kWowEditorNameKey[] =
    u"SOFTWARE\\Wow6432Node\\Microsoft\\Internet Explorer\\View Source Editor\\Editor Name";
inline constexpr char16_t kWowViewSourceKey[] =
    u"SOFTWARE\\Wow6432Node\\Microsoft\\Internet Explorer\\View Source Editor";
inline constexpr char16_t kSavedValue[] = u"ZNTOldDefaultValue";

// Makes viewer the default value of the editor-name key (and of its
// Wow6432Node twin when that branch exists); the first viewer found is kept
// in the saved value. False when a key could not be written.
bool setViewer(const QString &viewer);
// Puts the saved viewer back. restored is false when nothing was saved
// under the first key.
bool restoreViewer(bool &restored);

} // namespace vandrel::sourceviewer

// What MakeSourceViewer made the viewer.
enum class SourceViewerChoice { None, Editor, Validator };
// With the question and the reports (owner: the options dialog). None when
// cancelled or when the change failed; Validator is "Use Notepad".
SourceViewerChoice MakeSourceViewer(void *form);
// 1 done (0 only when the store could not be opened).
int RestoreSourceViewer(void *owner, bool quiet);
