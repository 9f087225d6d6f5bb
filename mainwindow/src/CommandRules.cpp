#include "mainwindow/CommandRules.h"

#include "mainwindow/ViewToggles.h"

namespace vandrel::mainwindow::rules {

std::optional<bool> anyDocumentModified(const CommandState &s)
{
    return !s.allDocumentsUnmodified;
}

// Paste stays enabled for the first three pastes whatever the clipboard holds.
std::optional<bool> paste(const CommandState &s)
{
    return (s.clipboardHasText && s.writable) || !s.focusInEditor || s.pasteAttemptCount < 3;
}

std::optional<bool> cut(const CommandState &s)
{
    return (s.selection && s.writable) || !s.focusInEditor;
}

std::optional<bool> copy(const CommandState &s)
{
    return s.selection || !s.focusInEditor;
}

std::optional<bool> selectionWritable(const CommandState &s)
{
    return s.selection && s.writable;
}

std::optional<bool> selection(const CommandState &s)
{
    return s.selection;
}

std::optional<bool> writable(const CommandState &s)
{
    return s.writable;
}

std::optional<bool> notBlank(const CommandState &s)
{
    return s.notBlank;
}

std::optional<bool> selectAll(const CommandState &s)
{
    return s.notBlank || !s.focusInEditor;
}

std::optional<bool> notBlankInActiveView(const CommandState &s)
{
    if (!s.isActiveView)
        return std::nullopt;
    return s.notBlank;
}

std::optional<bool> notBlankWritable(const CommandState &s)
{
    return s.notBlank && s.writable;
}

std::optional<bool> documentNotBlank(const CommandState &s)
{
    return s.hasDocument && s.documentNotBlank;
}

std::optional<bool> spellCheck(const CommandState &s)
{
    return s.canSpellCheck;
}

std::optional<bool> undo(const CommandState &s)
{
    if (s.isActiveView)
        return s.viewCanUndo || (s.hasDocument && s.documentHasPreviousVersion);
    return s.standInCanUndo;
}

std::optional<bool> redo(const CommandState &s)
{
    if (s.isActiveView)
        return s.viewCanRedo || (s.hasDocument && s.documentHasNextVersion);
    return s.standInCanRedo;
}

std::optional<bool> documentCanReload(const CommandState &s)
{
    if (!s.hasDocument)
        return std::nullopt;
    return s.documentCanReload;
}

std::optional<bool> documentWritable(const CommandState &s)
{
    if (!s.hasDocument)
        return std::nullopt;
    return s.documentWritable;
}

std::optional<bool> anotherDocument(const CommandState &s)
{
    return documentNavigation(s.tabCount, s.tabIndex).next;
}

std::optional<bool> documentBefore(const CommandState &s)
{
    return documentNavigation(s.tabCount, s.tabIndex).first;
}

std::optional<bool> documentAfter(const CommandState &s)
{
    return documentNavigation(s.tabCount, s.tabIndex).last;
}

} // namespace vandrel::mainwindow::rules
