// The lists that follow documents across runs: the recent files (each with
// the code page it was last opened or saved with) and recent folders, the
// documents open at exit, and the find and replace histories. All of them
// are StringArrayStoreW lists in the registry store.
#pragma once

#include "foundation/StringArrayStoreW.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QVRegistryExW;

namespace documents {

inline constexpr int kRecentListLength = 15;
inline constexpr size_t kStoredHistoryLength = 100;

// Puts path at the top of the recent files (equal entries, ignoring case,
// removed; the list cut to its length) with codePage as its first value when
// it is above 0, and the path's folder at the top of the recent folders.
// False (nothing changes) for an empty path.
bool addToRecentLists(StringArrayStoreW &files, StringArrayStoreW &folders, std::u16string_view path, int codePage);

// The code page stored with a recent file; -1 when it has none.
int recentFileCodePage(const StringArrayStoreW &files, unsigned index);

// What the recent-files menu shows: the entries among the first
// kRecentListLength of the list that are not empty, each with its index.
struct RecentFileItem {
    unsigned index = 0;
    std::u16string path;
};
std::vector<RecentFileItem> recentFileMenuItems(const StringArrayStoreW &files);

// What a recent-folders menu shows: the folders sorted without regard to
// case, the first kRecentListLength of them, empty ones left out.
std::vector<std::u16string> recentFolderMenuItems(const StringArrayStoreW &folders);

// The folder of a path: everything before its last separator ("" for none).
std::u16string folderOf(std::u16string_view path);

// One document as the open-documents list sees it.
struct OpenDocumentEntry {
    std::u16string path;
    int codePage = -1;
    bool localFile = false;
};

// The open-documents list: local files only, in the given order, each with
// its code page as its first value when above 0; no length limit.
void buildOpenDocumentList(StringArrayStoreW &out, std::span<const OpenDocumentEntry> documents);

// Writes the open-documents list under its key only when it differs from the
// list written last (the first call always writes). True when written.
class OpenDocumentListStore {
public:
    bool save(const StringArrayStoreW &list, QVRegistryExW *registry, const char16_t *keyPath, bool keepKeyOpen);

private:
    std::unique_ptr<StringArrayStoreW> last_;
};

// A history of texts under a key: read with its stored count, written as its
// first kStoredHistoryLength texts without values.
std::vector<std::u16string> loadHistory(QVRegistryExW *registry, const char16_t *keyPath);
bool saveHistory(QVRegistryExW *registry, const char16_t *keyPath, const std::vector<std::u16string> &texts);

} // namespace documents
