/*
 * Decides whether words are spelled right, and suggests others, with Hunspell dictionaries and the
 * user's personal and ignored words. load builds the dictionaries apart from the checker, on the
 * caller's thread or on one of its own; finishLoading then moves them in, so methods that use
 * dictionaries_ or error_ call it first. Words travel as UTF-16 and are turned into each
 * dictionary's own code page just before Hunspell sees them. A new personal word is saved, if
 * there is a path, before it is taken into memory.
 */
#include "editing/SpellChecker.h"

#include "HunspellLibrary.h"

#include <QChar>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <unicode/ucnv.h>

#include <cstdlib>
#include <filesystem>

namespace vandrel::editing {

namespace {

QString qs(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
std::u16string u16(const QString &s) { return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), s.size()); }

bool isUpper(char16_t c) { return QChar(c).isUpper(); }
bool isLower(char16_t c) { return QChar(c).isLower(); }

} // namespace

// One Hunspell dictionary with the code page its files are written in.
struct SpellChecker::Dictionary {
    const HunspellApi *api = nullptr;
    Hunhandle *hunspell = nullptr;
    UConverter *converter = nullptr; // null: UTF-8

    Dictionary(const HunspellApi &calls, const std::string &aff, const std::string &dic)
        : api(&calls), hunspell(calls.create(aff.c_str(), dic.c_str()))
    {
    }
    ~Dictionary()
    {
        if (hunspell)
            api->destroy(hunspell);
        if (converter)
            ucnv_close(converter);
    }
    // A copy would destroy the same handle and converter twice.
    Dictionary(const Dictionary &) = delete;
    Dictionary &operator=(const Dictionary &) = delete;

    // The bytes given to add, spell and suggest must come from encode, in this dictionary's code
    // page.
    void add(const std::string &bytes) const { api->add(hunspell, bytes.c_str()); }
    bool spell(const std::string &bytes) const { return api->spell(hunspell, bytes.c_str()) != 0; }
    std::vector<std::string> suggest(const std::string &bytes) const
    {
        char **list = nullptr;
        const int count = api->suggest(hunspell, &list, bytes.c_str());
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i)
            out.emplace_back(list[i]);
        // Hunspell allocated the list, so it is given back to Hunspell, after the words were
        // copied into out.
        if (list)
            api->free_list(hunspell, &list, count);
        return out;
    }
    // False when the word cannot be written in the dictionary's code page.
    bool encode(std::u16string_view word, std::string &out) const
    {
        if (!converter) {
            out = qs(word).toUtf8().toStdString();
            return true;
        }
        UErrorCode status = U_ZERO_ERROR;
        // By default ICU writes a substitute for a character the code page lacks; stopping instead
        // makes that an error, so no altered word gets checked in place of the real one.
        ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        // Room for four bytes a unit and four over: a word of 5 units gets 24, cut below to the n
        // written.
        out.assign(word.size() * 4 + 4, '\0');
        status = U_ZERO_ERROR;
        const int32_t n = ucnv_fromUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                          reinterpret_cast<const UChar *>(word.data()),
                                          static_cast<int32_t>(word.size()), &status);
        if (U_FAILURE(status))
            return false;
        out.resize(static_cast<size_t>(n));
        return true;
    }
    std::u16string decode(const std::string &bytes) const
    {
        if (!converter)
            return u16(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
        std::u16string out(bytes.size() * 2 + 2, u'\0');
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(converter, reinterpret_cast<UChar *>(out.data()),
                                        static_cast<int32_t>(out.size()), bytes.data(),
                                        static_cast<int32_t>(bytes.size()), &status);
        if (U_FAILURE(status))
            return {};
        out.resize(static_cast<size_t>(n));
        return out;
    }
};

SpellChecker::SpellChecker() = default;
// A load still running is waited for before the members go.
SpellChecker::~SpellChecker() { finishLoading(); }

std::vector<std::string> SpellChecker::dictionaryFolders()
{
    // Order matters: load takes the first folder that has both files, so the environment
    // variable's folder goes before the system ones.
    std::vector<std::string> folders;
    if (const char *dir = std::getenv("VANDREL_DICTIONARY_DIR"); dir && *dir)
        folders.emplace_back(dir);
    folders.emplace_back("/usr/share/hunspell");
    folders.emplace_back("/usr/share/myspell/dicts");
    return folders;
}

// What an opening of the main dictionaries makes.
struct SpellChecker::Loaded {
    std::vector<std::unique_ptr<Dictionary>> dictionaries;
    std::u16string error;
};

// Opens the dictionaries by name, each with the personal words added. Reads
// nothing of the checker: it may run on a thread of its own.
std::unique_ptr<SpellChecker::Loaded> SpellChecker::load(const std::vector<std::u16string> &names,
                                                         const std::set<std::u16string> &personal)
{
    auto loaded = std::make_unique<Loaded>();
    std::u16string &error = loaded->error;
    const HunspellApi *api = nullptr;
    // Each name stands alone: a failed one is passed over and the others still load. error keeps
    // only the last failure's message.
    for (const std::u16string &name : names) {
        const std::string base = qs(name).toStdString();
        // A name is a file name in a dictionary folder, never a path.
        if (base.empty() || base.find('/') != std::string::npos || base.find("..") != std::string::npos) {
            error = u"\"" + name + u"\" is not a dictionary name.";
            continue;
        }
        std::string aff, dic;
        for (const std::string &folder : dictionaryFolders()) {
            // With ec, a folder that cannot be read counts as one without the files instead of
            // throwing.
            std::error_code ec;
            if (std::filesystem::is_regular_file(folder + "/" + base + ".aff", ec) &&
                std::filesystem::is_regular_file(folder + "/" + base + ".dic", ec)) {
                aff = folder + "/" + base + ".aff";
                dic = folder + "/" + base + ".dic";
                break;
            }
        }
        if (aff.empty()) {
            QString folders;
            for (const std::string &folder : dictionaryFolders())
                folders += (folders.isEmpty() ? "" : ", ") + QString::fromStdString(folder);
            error = u16(QStringLiteral("The spelling dictionary \"%1\" was not found (looked in %2). Install its "
                                       "Hunspell dictionary package, for example hunspell-en-us.")
                            .arg(qs(name), folders));
            continue;
        }
        QString libraryError;
        // The library is asked for only once a dictionary's files are found, and its api is then
        // shared by the names that follow.
        if (!api && !(api = hunspellLibrary(libraryError))) {
            error = u16(libraryError);
            continue;
        }
        auto d = std::make_unique<Dictionary>(*api, aff, dic);
        const char *dictEncoding = api->get_dic_encoding(d->hunspell);
        const std::string encoding = dictEncoding ? dictEncoding : "";
        // No encoding, an empty one or UTF-8 in any letter case leaves converter null, which
        // encode and decode take as UTF-8.
        if (!encoding.empty() && QString::fromStdString(encoding).compare("UTF-8", Qt::CaseInsensitive) != 0) {
            UErrorCode status = U_ZERO_ERROR;
            d->converter = ucnv_open(encoding.c_str(), &status);
            if (U_FAILURE(status)) {
                error = u"The spelling dictionary \"" + name + u"\" uses a code page this program cannot read (" +
                        u16(QString::fromStdString(encoding)) + u").";
                continue;
            }
        }
        for (const std::u16string &word : personal) {
            std::string bytes;
            // A word that the code page cannot hold is left out here; isAcceptable still finds it
            // in personal_.
            if (d->encode(word, bytes))
                d->add(bytes);
        }
        loaded->dictionaries.push_back(std::move(d));
    }
    return loaded;
}

bool SpellChecker::loadDictionaries()
{
    // An older background result is taken in first; left pending, it would later replace what is
    // loaded now.
    finishLoading();
    dictionaries_.clear();
    std::unique_ptr<Loaded> loaded = load(mainDictionaries, personal_);
    dictionaries_ = std::move(loaded->dictionaries);
    error_ = std::move(loaded->error);
    // With one of two names failing, this is false though the other dictionary is ready for use.
    return error_.empty() && !dictionaries_.empty();
}

void SpellChecker::loadDictionariesInBackground()
{
    finishLoading();
    dictionaries_.clear();
    error_.clear();
    // The thread gets copies of the names and words, so the checker's own may change meanwhile
    // without a data race.
    loading_ = std::async(std::launch::async, [names = mainDictionaries, personal = personal_] {
        return load(names, personal);
    });
}

void SpellChecker::finishLoading() const
{
    // get() leaves the future invalid, so a load is taken in once and later calls return here at
    // once. The first call may block until the load ends.
    if (!loading_.valid())
        return;
    std::unique_ptr<Loaded> loaded = loading_.get();
    dictionaries_ = std::move(loaded->dictionaries);
    error_ = std::move(loaded->error);
}

const std::u16string &SpellChecker::error() const
{
    finishLoading();
    return error_;
}

bool SpellChecker::hasDictionary() const
{
    finishLoading();
    return !dictionaries_.empty();
}

bool SpellChecker::openPersonalDictionary(const std::string &path)
{
    // Must come before the words are read: a running load holds the old words, and its
    // dictionaries would miss the new ones.
    finishLoading();
    personalPath_ = path;
    personal_.clear();
    QFile file(QString::fromStdString(path));
    // A missing file is an empty dictionary, not an error; addToPersonal creates it later.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = u"The personal dictionary " + u16(QString::fromStdString(path)) + u" could not be read: " +
                 u16(file.errorString()) + u".";
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString word = line.trimmed();
        if (!word.isEmpty())
            personal_.insert(u16(word));
    }
    for (const auto &d : dictionaries_)
        for (const std::u16string &word : personal_) {
            std::string bytes;
            if (d->encode(word, bytes))
                d->add(bytes);
        }
    return true;
}

bool SpellChecker::addToPersonal(std::u16string_view word)
{
    finishLoading();
    if (word.empty())
        return true;
    const std::u16string w(word);
    if (personal_.count(w))
        return true;
    // The change is tried on a copy, so a failed save leaves personal_ as it was.
    std::set<std::u16string> words = personal_;
    words.insert(w);
    if (!personalPath_.empty()) {
        const QString path = QString::fromStdString(personalPath_);
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(personalPath_).parent_path(), ec);
        // QSaveFile writes to a temporary file that replaces the old one only at commit. A folder
        // that could not be created shows up as a failed open.
        QSaveFile file(path);
        QByteArray bytes;
        for (const std::u16string &each : words)
            bytes += qs(each).toUtf8() + '\n';
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            error_ = u"The word was not added: the personal dictionary " + u16(path) + u" could not be written (" +
                     u16(file.errorString()) + u"). The file on disk was not changed.";
            return false;
        }
    }
    personal_ = std::move(words);
    for (const auto &d : dictionaries_) {
        std::string bytes;
        if (d->encode(w, bytes))
            d->add(bytes);
    }
    return true;
}

void SpellChecker::ignoreAll(std::u16string_view word) { ignored_.insert(std::u16string(word)); }
void SpellChecker::clearIgnored() { ignored_.clear(); }

bool SpellChecker::isIgnored(std::u16string_view word) const { return ignored_.count(std::u16string(word)) > 0; }

bool SpellChecker::dictionaryAccepts(std::u16string_view word) const
{
    finishLoading();
    // Without a dictionary every word passes; otherwise the whole text would be marked wrong.
    if (dictionaries_.empty())
        return true;
    for (const auto &d : dictionaries_) {
        std::string bytes;
        // One accepting dictionary is enough; one whose code page cannot hold the word is passed
        // over.
        if (d->encode(word, bytes) && d->spell(bytes))
            return true;
    }
    return false;
}

bool SpellChecker::isAcceptable(std::u16string_view word) const
{
    if (word.empty() || isIgnored(word))
        return true;
    // Two capitals followed by at least one small letter and no more capitals are refused even if
    // a dictionary or personal_ has the word: "THe" fails here, while "THE" and "THeM" go on to
    // the lookups. Only ignoring the word comes earlier.
    if (options.dualCaps && word.size() > 2 && isUpper(word[0]) && isUpper(word[1])) {
        bool restLower = true;
        for (size_t i = 2; i < word.size(); ++i)
            restLower = restLower && !isUpper(word[i]);
        bool anyLower = false;
        for (size_t i = 2; i < word.size(); ++i)
            anyLower = anyLower || isLower(word[i]);
        if (restLower && anyLower)
            return false;
    }
    if (personal_.count(std::u16string(word)))
        return true;
    return dictionaryAccepts(word);
}

std::vector<std::u16string> SpellChecker::suggest(std::u16string_view word) const
{
    finishLoading();
    std::vector<std::u16string> out;
    for (const auto &d : dictionaries_) {
        std::string bytes;
        if (!d->encode(word, bytes))
            continue;
        for (const std::string &s : d->suggest(bytes)) {
            std::u16string text = d->decode(s);
            // Suggestions keep the order of the dictionaries, and one already in the list is
            // dropped, as is one that decode could not read.
            if (!text.empty() && std::find(out.begin(), out.end(), text) == out.end())
                out.push_back(std::move(text));
        }
    }
    return out;
}

} // namespace vandrel::editing
