// The recent lists, the open-documents list and the search histories as they
// are kept in the registry store.
#include "documents/DocumentLists.h"
#include "foundation/QVRegistryExW.h"
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <QString>

#include <optional>
#include <string>
#include <vector>

using documents::OpenDocumentEntry;
using vandrel::RegistryStore;
using vandrel::RegistryValue;

namespace {

// Each of the three keys is written by one test only, so no test finds values that another has
// left.
constexpr char16_t kReopen[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\Reopen";
constexpr char16_t kLastOpen[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\LastOpenFiles";
constexpr char16_t kSearch[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\SearchStrings";

// Reads the store directly instead of through QVRegistryExW, so the tests see the raw stored text.
// Any result but Ok gives nullopt, which keeps a missing value apart from one that is stored but
// empty.
std::optional<QString> storedText(const char16_t *key, const char16_t *name)
{
    RegistryValue value;
    if (RegistryStore::forRoot(HKEY_CURRENT_USER)->readValue(QStringView(key), QStringView(name), value) !=
        RegistryStore::Result::Ok)
        return std::nullopt;
    return value.toText();
}

// Copies the texts alone, in list order. Code pages do not show here and need their own checks.
std::vector<std::u16string> texts(const StringArrayStoreW &list)
{
    std::vector<std::u16string> out;
    for (uint32_t i = 0; i < list.count; ++i)
        out.emplace_back(list.at(i)->text.view());
    return out;
}

} // namespace

TEST(RecentLists, FilesGoOnTopWithTheirCodePageAndFoldersFollow)
{
    StringArrayStoreW files(documents::kRecentListLength);
    StringArrayStoreW folders(documents::kRecentListLength);
    struct Step {
        std::u16string path;
        int codePage;
    };
    const std::vector<Step> steps = {
        {u"/site/a.html", 65001}, {u"/site/b.css", 0}, {u"/other/c.js", -1},
        {u"/site/a.html", 1252},  // again, with another code page
        {u"/site/A.html", 0},     // another file: names compare with case
        {u"", 65001},             // nothing
    };
    // Only the empty path is turned down. A path already in the list still returns true, as it
    // moves to the top.
    for (const Step &step : steps)
        EXPECT_EQ(documents::addToRecentLists(files, folders, step.path, step.codePage), !step.path.empty());
    // Six steps leave four entries: the second /site/a.html replaces the first and moves up,
    // /site/A.html goes above it, and the empty path adds nothing.
    EXPECT_EQ(texts(files), (std::vector<std::u16string>{u"/site/A.html", u"/site/a.html", u"/other/c.js", u"/site/b.css"}));
    // Given code pages of 0 and -1 both read as -1. For /site/a.html the later 1252 has replaced
    // 65001.
    const std::vector<int> codePages = {-1, 1252, -1, -1};
    for (unsigned i = 0; i < codePages.size(); ++i)
        EXPECT_EQ(documents::recentFileCodePage(files, i), codePages[i]) << i;
    // /other was on top after the third step; adding /site/a.html again brought /site back above
    // it, without a second entry.
    EXPECT_EQ(texts(folders), (std::vector<std::u16string>{u"/site", u"/other"}));

    // Fifteen entries at most: the oldest fall off the end.
    for (int i = 0; i < 20; ++i)
        documents::addToRecentLists(files, folders, u"/many/f" + std::u16string(1, char16_t(u'a' + i)) + u".html", 0);
    // Four entries plus twenty make 24, cut to 15. The last one added ends in 't' (i = 19) and is
    // on top; index 14 is fourteen additions older, i = 5, which is 'f'.
    EXPECT_EQ(files.count, 15u);
    EXPECT_EQ(std::u16string(files.at(0)->text.view()), u"/many/ft.html");
    EXPECT_EQ(std::u16string(files.at(14)->text.view()), u"/many/ff.html");
}

TEST(RecentLists, StoredLayoutKeepsTheCodePageOnlyAboveZeroAndReadsBack)
{
    StringArrayStoreW files(documents::kRecentListLength);
    StringArrayStoreW folders(documents::kRecentListLength);
    documents::addToRecentLists(files, folders, u"/w/plain.html", 0);
    documents::addToRecentLists(files, folders, u"/w/latin.html", 28591);
    documents::addToRecentLists(files, folders, u"/w/utf8.html", 65001);
    {
        QVRegistryExW registry(false);
        ASSERT_TRUE(files.saveToRegistry(&registry, HKEY_CURRENT_USER, kReopen, 15, 3));
        registry.close();
    }
    // The last file added is String0. A code page is kept in a prefix closed by a second ::,
    // directly before the path; a file added with 0 is stored as the bare path.
    EXPECT_EQ(storedText(kReopen, u"String0"), QString::fromUtf16(u"::1,65001::/w/utf8.html"));
    EXPECT_EQ(storedText(kReopen, u"String1"), QString::fromUtf16(u"::1,28591::/w/latin.html"));
    EXPECT_EQ(storedText(kReopen, u"String2"), QString::fromUtf16(u"/w/plain.html"));

    // Loaded into a new list, so whatever it holds can only have come from the store.
    StringArrayStoreW again(documents::kRecentListLength);
    QVRegistryExW registry(false);
    ASSERT_TRUE(again.loadFromRegistry(&registry, HKEY_CURRENT_USER, kReopen, 15, 0));
    registry.close();
    EXPECT_EQ(texts(again), texts(files));
    EXPECT_EQ(documents::recentFileCodePage(again, 0), 65001);
    EXPECT_EQ(documents::recentFileCodePage(again, 1), 28591);
    // With no prefix stored, the code page reads as -1, the same as before saving.
    EXPECT_EQ(documents::recentFileCodePage(again, 2), -1);
}

TEST(OpenDocumentList, ListsLocalFilesWithCodePagesAndWritesOnlyWhenChanged)
{
    // The web page and the untitled document both carry false in the last field and must be left
    // out of the list.
    const std::vector<OpenDocumentEntry> open = {
        {u"/w/index.html", 65001, true},
        {u"http://127.0.0.1/page.html", 65001, false}, // from the web
        {u"", -1, false},                              // untitled
        {u"/w/style.css", 0, true},
    };
    StringArrayStoreW list;
    documents::buildOpenDocumentList(list, open);
    // Unlike the recent lists, this one keeps the order of the open documents: the first stays
    // first.
    ASSERT_EQ(texts(list), (std::vector<std::u16string>{u"/w/index.html", u"/w/style.css"}));

    documents::OpenDocumentListStore store;
    QVRegistryExW registry(false);
    // A new store object has saved nothing yet, so its first save writes and returns true.
    EXPECT_TRUE(store.save(list, &registry, kLastOpen, false));
    EXPECT_EQ(storedText(kLastOpen, u"String0"), QString::fromUtf16(u"::1,65001::/w/index.html"));
    EXPECT_EQ(storedText(kLastOpen, u"String1"), QString::fromUtf16(u"/w/style.css"));

    // The same list again is not written: a value changed behind the store's
    // back stays as it is.
    ASSERT_EQ(RegistryStore::forRoot(HKEY_CURRENT_USER)->writeValue(QStringView(kLastOpen), u"String1", RegistryValue::fromText(u"x")),
              RegistryStore::Result::Ok);
    StringArrayStoreW same;
    documents::buildOpenDocumentList(same, open);
    EXPECT_FALSE(store.save(same, &registry, kLastOpen, false));
    EXPECT_EQ(storedText(kLastOpen, u"String1"), QString::fromUtf16(u"x"));

    // Only a code page changed (Save with Encoding): written again.
    std::vector<OpenDocumentEntry> changed = open;
    // Entry 3 is /w/style.css, whose code page 0 gave a bare path before. With 1252 the paths are
    // all the same as in the last save, so the comparison must take in code pages too.
    changed[3].codePage = 1252;
    StringArrayStoreW recoded;
    documents::buildOpenDocumentList(recoded, changed);
    EXPECT_TRUE(store.save(recoded, &registry, kLastOpen, false));
    EXPECT_EQ(storedText(kLastOpen, u"String1"), QString::fromUtf16(u"::1,1252::/w/style.css"));

    // And the next start reads the paths with their code pages.
    StringArrayStoreW reopened;
    reopened.loadFromRegistry(&registry, HKEY_CURRENT_USER, kLastOpen, -2, 0);
    registry.close();
    EXPECT_EQ(texts(reopened), texts(recoded));
    EXPECT_EQ(reopened.getItemValue(0, 0), 65001);
    EXPECT_EQ(reopened.getItemValue(1, 0), 1252);
}

TEST(SearchHistory, KeepsTheFirstHundredTextsInOrder)
{
    std::vector<std::u16string> history;
    // One character from 0x4E00 upwards makes each of the 150 texts different and puts them
    // outside ASCII, so a lost, swapped or badly converted text would show.
    for (int i = 0; i < 150; ++i)
        history.push_back(u"find " + std::u16string(1, char16_t(0x4E00 + i)));
    // Starts with the same :: that opens a code page prefix in the other lists. It must come back
    // whole as text, not be taken apart as values.
    history[1] = u"::looks like values::";
    QVRegistryExW registry(false);
    ASSERT_TRUE(documents::saveHistory(&registry, kSearch, history));
    registry.close();
    const std::vector<std::u16string> read = documents::loadHistory(&registry, kSearch);
    registry.close();
    // The cut is at the end: entries 0 to 99 survive and the last fifty are dropped. The earliest
    // entries are therefore the ones to keep.
    EXPECT_EQ(read, std::vector<std::u16string>(history.begin(), history.begin() + 100));
    // A key that does not exist gives an empty history, not a failure.
    EXPECT_TRUE(documents::loadHistory(&registry, u"Software\\Orvane\\Vandrel Lite v6\\Editor\\Missing").empty());
    registry.close();
}

TEST(RecentLists, MenusShowTheFirstEntriesWithoutEmptySlotsAndFoldersSorted)
{
    StringArrayStoreW files;
    StringArrayStoreW folders;
    // Appended in order, empty texts kept, nothing cut: a list as a damaged
    // or foreign store may hold it.
    constexpr int kAppendAll = 0x20 | 0x40 | 0x200 | 0x4;
    for (int i = 0; i < 20; ++i) {
        const std::u16string path = i == 2 || i == 5 ? u"" : u"/site/page" + QString::number(i).toStdU16String() + u".html";
        files.addStringEx2(path.c_str(), StringArrayStoreW::WideText, nullptr, kAppendAll);
    }
    const std::vector<documents::RecentFileItem> items = documents::recentFileMenuItems(files);
    std::vector<unsigned> indices;
    for (const auto &item : items) {
        // The index is the slot in the stored list, not the line in the menu. Past an empty slot
        // the two differ: the third menu item has index 3.
        indices.push_back(item.index);
        EXPECT_EQ(item.path, std::u16string(files.at(item.index)->text.view()));
    }
    // Slots 0 to 14 are looked at and the empty 2 and 5 skipped, which leaves thirteen items. The
    // gaps are not filled from slot 15 onwards.
    EXPECT_EQ(indices, (std::vector<unsigned>{0, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_TRUE(documents::recentFileMenuItems(StringArrayStoreW()).empty());

    for (const char16_t *folder : {u"/srv/www", u"/home/b", u"", u"/home/A", u"/Home/c"})
        folders.addStringEx2(folder, StringArrayStoreW::WideText, nullptr, kAppendAll);
    // Sorted without regard to case; otherwise /Home/c would come before /home/A, as capitals have
    // lower codes. The empty folder is dropped.
    EXPECT_EQ(documents::recentFolderMenuItems(folders),
              (std::vector<std::u16string>{u"/home/A", u"/home/b", u"/Home/c", u"/srv/www"}));
    for (int i = 0; i < 20; ++i) {
        // Starting at 100 gives every number three digits, so text order and number order agree.
        const std::u16string folder = u"/f" + QString::number(100 + i).toStdU16String();
        folders.addStringEx2(folder.c_str(), StringArrayStoreW::WideText, nullptr, kAppendAll);
    }
    const std::vector<std::u16string> shown = documents::recentFolderMenuItems(folders);
    ASSERT_EQ(shown.size(), size_t(documents::kRecentListLength));
    EXPECT_EQ(shown.front(), u"/f100");
    // The list is sorted before it is cut. The store holds /srv/www and the /home folders first,
    // yet the menu ends at /f114; cutting first would have kept those four and only /f100 to
    // /f109.
    EXPECT_EQ(shown.back(), u"/f114");
}
