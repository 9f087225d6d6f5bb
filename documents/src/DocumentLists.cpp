/*
 * Keeps the lists of recent files, recent folders, open documents and typed history, and turns
 * them into menu items or stored registry values. A file's code page travels as value 0 of its
 * list entry. The open-document store remembers the last list it wrote and skips a write that
 * would change nothing.
 */
#include "documents/DocumentLists.h"

#include "foundation/QVRegistryExW.h"

#include <QString>

#include <algorithm>

namespace documents {

namespace {

// Insert at the top, remove every other equal entry (paths compare with
// case), cut to the list's length.
constexpr int kTopOfList = 0x2 | 0x4;

bool putOnTop(StringArrayStoreW &list, const std::u16string &text)
{
    return list.addStringEx2(text.c_str(), StringArrayStoreW::WideText, nullptr, kTopOfList) == 1;
}

// Clones the entries one by one, so the copy shares none with the source; empty slots are left
// out.
std::unique_ptr<StringArrayStoreW> copyOf(const StringArrayStoreW &list)
{
    auto copy = std::make_unique<StringArrayStoreW>();
    for (uint32_t i = 0; i < list.count; ++i)
        if (const StringArrayStoreObject *item = list.at(i))
            copy->addPointer(StringArrayStoreObject::clone(item));
    return copy;
}

} // namespace

// "/a/b.txt" gives "/a", "/b.txt" gives "/", and a bare "b.txt" gives an empty string.
std::u16string folderOf(std::u16string_view path)
{
    const size_t slash = path.rfind(u'/');
    if (slash == std::u16string_view::npos)
        return {};
    if (slash == 0)
        return u"/";
    return std::u16string(path.substr(0, slash));
}

// The result tells only whether a path was given, not whether either list took it.
bool addToRecentLists(StringArrayStoreW &files, StringArrayStoreW &folders, std::u16string_view path, int codePage)
{
    if (path.empty())
        return false;
    const std::u16string text(path);
    if (putOnTop(files, text)) {
        // The entry may have replaced one with a stored code page.
        if (StringArrayStoreObject *item = files.at(0); item && item->values) {
            delete item->values;
            item->values = nullptr;
        }
        // Without a positive code page the entry stays without values, so an old choice does not
        // return when the file is opened again.
        if (codePage > 0)
            files.setItemValue(0, 0, codePage);
    }
    const std::u16string folder = folderOf(path);
    // A path without a slash has no folder to remember.
    if (!folder.empty())
        putOnTop(folders, folder);
    return true;
}

int recentFileCodePage(const StringArrayStoreW &files, unsigned index)
{
    return files.getItemValue(index, 0);
}

// Each item carries its index in the list, not its place in the menu. Skipped entries can make the
// two differ, and recentFileCodePage needs the list index.
std::vector<RecentFileItem> recentFileMenuItems(const StringArrayStoreW &files)
{
    std::vector<RecentFileItem> items;
    for (unsigned i = 0; i < files.extent() && i < unsigned(kRecentListLength); ++i)
        if (const StringArrayStoreObject *item = files.at(i); item && item->text.length > 0)
            items.push_back({i, std::u16string(item->text.view())});
    return items;
}

std::vector<std::u16string> recentFolderMenuItems(const StringArrayStoreW &folders)
{
    std::vector<QString> sorted;
    for (unsigned i = 0; i < folders.extent(); ++i)
        if (const StringArrayStoreObject *item = folders.at(i); item && item->text.length > 0)
            sorted.push_back(item->text.toQString());
    // Folders that differ only in case count as equal here and keep their order from the list.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // Cutting after the sort keeps the alphabetically first folders, not the most recent ones.
    if (sorted.size() > size_t(kRecentListLength))
        sorted.resize(size_t(kRecentListLength));
    std::vector<std::u16string> items;
    for (const QString &folder : sorted)
        items.push_back(folder.toStdU16String());
    return items;
}

// Adds to whatever the list already holds, so pass an empty one for a fresh result. Documents that
// are not local files or have no path are left out.
void buildOpenDocumentList(StringArrayStoreW &out, std::span<const OpenDocumentEntry> documents)
{
    for (const OpenDocumentEntry &document : documents) {
        if (!document.localFile || document.path.empty())
            continue;
        int index = -1;
        // Appended, never merged with an equal entry, never cut.
        if (out.addStringEx2(document.path.c_str(), StringArrayStoreW::WideText, &index, 0x60) == 1 && index >= 0 &&
            document.codePage > 0)
            out.setItemValue(static_cast<unsigned>(index), 0, document.codePage);
    }
}

// False means either that nothing changed or that the write failed; callers cannot tell which.
bool OpenDocumentListStore::save(const StringArrayStoreW &list, QVRegistryExW *registry, const char16_t *keyPath,
                                 bool keepKeyOpen)
{
    if (last_ && last_->isEqual(list))
        return false;
    // The writer needs a list of its own; the copy is kept as the last one.
    auto copy = copyOf(list);
    if (!copy->saveToRegistry(registry, HKEY_CURRENT_USER, keyPath, -2, keepKeyOpen ? 3 : 1))
        return false;
    // Set only after a successful write, so a failed one is tried again at the next call, even
    // with the same list.
    last_ = std::move(copy);
    return true;
}

std::vector<std::u16string> loadHistory(QVRegistryExW *registry, const char16_t *keyPath)
{
    StringArrayStoreW list;
    list.loadFromRegistry(registry, HKEY_CURRENT_USER, keyPath, -2, 0);
    std::vector<std::u16string> texts;
    for (uint32_t i = 0; i < list.count; ++i)
        if (const StringArrayStoreObject *item = list.at(i))
            texts.emplace_back(item->text.view());
    return texts;
}

bool saveHistory(QVRegistryExW *registry, const char16_t *keyPath, const std::vector<std::u16string> &texts)
{
    StringArrayStoreW list(static_cast<int32_t>(kStoredHistoryLength));
    // Texts past the stored length are dropped from the end of the vector.
    for (size_t i = 0; i < texts.size() && i < kStoredHistoryLength; ++i)
        list.addStringEx2(texts[i].c_str(), StringArrayStoreW::WideText, nullptr, 0x20 | 0x40 | 0x200);
    return list.saveToRegistry(registry, HKEY_CURRENT_USER, keyPath, -2, 2);
}

} // namespace documents
