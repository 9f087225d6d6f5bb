// The rules of the tab strips and of opening documents that need no widget:
// which tab becomes current after a close or a move, how the opening flags
// become selection flags, which names are refused or questioned, and the
// texts of the opening messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vandrel::mainwindow {

// Flags of AddNewFileTabParmClass.
namespace OpenFlag {
inline constexpr uint32_t AsUntitled = 0x1;
inline constexpr uint32_t ForceHtml = 0x2;
inline constexpr uint32_t TakePendingRequest = 0x4;
inline constexpr uint32_t NoTypeQuestions = 0x8;
inline constexpr uint32_t FetchHttpNames = 0x10;
inline constexpr uint32_t NameIsRequest = 0x20;
inline constexpr uint32_t NoValidation = 0x40;
inline constexpr uint32_t SelectQuietly = 0x80;
inline constexpr uint32_t SelectFlag4 = 0x100;
inline constexpr uint32_t DoNotSelect = 0x200;
inline constexpr uint32_t NoRecentLists = 0x400;
inline constexpr uint32_t StartUnmodified = 0x800;
inline constexpr uint32_t NoStatusMessage = 0x1000;
inline constexpr uint32_t ReplaceableBlank = 0x2000;
inline constexpr uint32_t KeepFocus = 0x4000;
inline constexpr uint32_t FromRecentList = 0x8000;
inline constexpr uint32_t OneOfSeveral = 0x10000;
inline constexpr uint32_t ForceJavaScript = 0x20000;
// A blank document's syntax scheme is loaded on the next idle pass.
inline constexpr uint32_t SchemeWhenIdle = 0x40000;
} // namespace OpenFlag

// The selection flags an opening passes on: 0x4 from 0x100, 0x1000 from
// 0x1000 and 0x40 from 0x80.
uint32_t selectionFlagsForOpen(uint32_t openFlags);

// The index to select on a strip after the tab at `deleted` went: the
// remembered current index when the deleted tab was at or after it, else one
// less; past the new end, the new last tab. -1 when no tab is left.
int indexAfterClose(int current, int deleted, int countAfter);

// selectTabWithIndex's clamp: past the end the last tab; negative, the
// current tab or else 0.
int clampTabIndex(int index, int count, int current);

// Next or previous tab with wrap-around; -1 for an empty strip.
int neighbourTabIndex(int current, int count, bool forward);

// firstVisibleTab / lastVisibleTab over the visibility of each tab.
int firstVisibleIndex(const std::vector<bool> &visible);
int lastVisibleIndex(const std::vector<bool> &visible);

// A path of one of the program's own temporary files ("/~znt_" in any case).
bool isProgramTemporaryFile(std::u16string_view name);
// A browser cache copy: "temporary internet files" in any case, ending in "]".
bool isBrowserCacheCopy(std::u16string_view name);
// Extensions the editor refuses outright (binary files).
bool isRefusedExtension(std::u16string_view extension);
// The text after the last "." of the file name; empty when there is none.
std::u16string fileExtension(std::u16string_view name);
// The file name of a path (after the last "/").
std::u16string fileNameOf(std::u16string_view path);

// A name shown inside a message box: a backslash before the letter n is
// doubled, so that the box does not read it as a line break.
std::u16string boxSafeName(std::u16string_view name);

// The text of the box shown when a document cannot be loaded.
std::u16string openErrorText(std::u16string_view name, std::u16string_view errorText);
// The instruction of that box.
std::u16string openErrorInstruction(bool offerRemoveFromList);
// The text of the "does not exist, create it?" question of File > Open.
std::u16string createFileQuestionText(std::u16string_view name);
// The "Open in editor?" question's text for a file without a known type.
std::u16string unknownTypeQuestionText(std::u16string_view fileName);
// The temporary-file question's text.
std::u16string temporaryFileQuestionText(std::u16string_view name);

// "[3<>7] name": which of several dropped files is being opened.
std::u16string dropProgressText(int number, int total, std::u16string_view fileName);

} // namespace vandrel::mainwindow
