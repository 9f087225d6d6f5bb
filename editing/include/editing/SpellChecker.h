// The spelling checker: Hunspell dictionaries, the words ignored for the
// rest of the run, the personal dictionary kept across runs, and the spell
// options. One checker serves the editor's spelling commands, live spelling
// and the engine's spelling callbacks.
#pragma once

#include <future>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vandrel::editing {

struct SpellOptions {
    bool liveSpelling = true;
    bool dualCaps = true; // "THe": two capitals then small letters is an error
};

class SpellChecker {
public:
    SpellChecker();
    ~SpellChecker();
    SpellChecker(const SpellChecker &) = delete;
    SpellChecker &operator=(const SpellChecker &) = delete;

    // Where dictionaries (name.aff with name.dic) are looked for, in order:
    // VANDREL_DICTIONARY_DIR when set, then the system's Hunspell folders.
    static std::vector<std::string> dictionaryFolders();
    static constexpr char16_t kDefaultDictionary[] = u"en_US";
    // The Hunspell library file dictionaries are opened with (by default
    // "libhunspell-1.7.so.0", found as the dynamic loader finds libraries);
    // it is opened with the first dictionary opened after this.
    static void setLibraryFile(const std::string &fileName);

    // The main dictionary list by name ("en_US"). loadDictionaries opens
    // them; a missing or unreadable one gives error() and is left out.
    std::vector<std::u16string> mainDictionaries{std::u16string(kDefaultDictionary)};
    bool loadDictionaries();
    // Opens them on a thread of their own (tens of milliseconds for a large
    // dictionary) and returns at once: whatever asks the checker anything
    // later waits for the rest of the opening first, and finds everything
    // as loadDictionaries would have left it.
    void loadDictionariesInBackground();
    bool hasDictionary() const;
    const std::u16string &error() const;

    // The personal dictionary: a UTF-8 file of one word a line. A missing
    // file is an empty dictionary; one that cannot be read gives false.
    bool openPersonalDictionary(const std::string &path);
    const std::string &personalPath() const { return personalPath_; }
    const std::set<std::u16string> &personalWords() const { return personal_; }
    // Adds the word and writes the file atomically (the old file stays
    // whole when the write fails: false and error()).
    bool addToPersonal(std::u16string_view word);

    void ignoreAll(std::u16string_view word);
    void clearIgnored();

    SpellOptions options;

    // Whether the word passes: the dictionaries, the personal dictionary
    // and the ignored words. Without any dictionary every word passes.
    bool isAcceptable(std::u16string_view word) const;
    // Whether the word was ignored with Ignore All this run.
    bool isIgnored(std::u16string_view word) const;
    std::vector<std::u16string> suggest(std::u16string_view word) const;

private:
    struct Dictionary;
    struct Loaded;
    static std::unique_ptr<Loaded> load(const std::vector<std::u16string> &names,
                                        const std::set<std::u16string> &personal);
    // Takes over what an opening on its thread made, once it is done.
    void finishLoading() const;
    bool dictionaryAccepts(std::u16string_view word) const;
    // Set from an opening on its thread when the checker is next asked.
    mutable std::vector<std::unique_ptr<Dictionary>> dictionaries_;
    mutable std::u16string error_;
    mutable std::future<std::unique_ptr<Loaded>> loading_;
    std::set<std::u16string> personal_;
    std::set<std::u16string> ignored_;
    std::string personalPath_;
};

} // namespace vandrel::editing
