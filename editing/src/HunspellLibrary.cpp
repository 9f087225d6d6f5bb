/*
 * Loads the Hunspell library at run time and hands out its calls as a table of function pointers.
 * hunspellLibrary looks up the current file name in the shared state and calls open only when that
 * file has no table yet; setLibraryFile merely changes the name. Both hold the state's mutex, so a
 * change of name cannot fall in the middle of a load.
 */
#include "HunspellLibrary.h"

#include "editing/SpellChecker.h"
#include "platform/LateLibrary.h"

#include <QLibrary>

#include <map>
#include <memory>
#include <mutex>

namespace vandrel::editing {

namespace {

struct LibraryState {
    QString fileName = QStringLiteral("libhunspell-1.7.so.0");
    // Every file opened keeps its calls: dictionaries opened from it may
    // still be in use when the file is changed, and it is never unloaded.
    std::map<QString, std::unique_ptr<HunspellApi>> bound;
    std::mutex mutex;
};

LibraryState &libraryState()
{
    static LibraryState state;
    return state;
}

std::unique_ptr<HunspellApi> open(const QString &fileName, QString &error)
{
    // QLibrary's destructor does not unload the library, so the pointers bound here outlive this
    // local object.
    QLibrary library(fileName);
    if (!library.load()) {
        error = QStringLiteral("The spelling library could not be loaded (%1).").arg(library.errorString());
        return nullptr;
    }
    auto api = std::make_unique<HunspellApi>();
    QString missing;
    bindLibraryCall(library, "Hunspell_create", api->create, missing);
    bindLibraryCall(library, "Hunspell_destroy", api->destroy, missing);
    bindLibraryCall(library, "Hunspell_get_dic_encoding", api->get_dic_encoding, missing);
    bindLibraryCall(library, "Hunspell_spell", api->spell, missing);
    bindLibraryCall(library, "Hunspell_suggest", api->suggest, missing);
    bindLibraryCall(library, "Hunspell_free_list", api->free_list, missing);
    bindLibraryCall(library, "Hunspell_add", api->add, missing);
    // Tested once after all the binds, because a table with even one call absent is not handed
    // out.
    if (!missing.isEmpty()) {
        error = QStringLiteral("The spelling library %1 has no %2.").arg(fileName, missing);
        return nullptr;
    }
    return api;
}

} // namespace

const HunspellApi *hunspellLibrary(QString &error)
{
    LibraryState &state = libraryState();
    std::lock_guard lock(state.mutex);
    if (auto found = state.bound.find(state.fileName); found != state.bound.end())
        return found->second.get();
    std::unique_ptr<HunspellApi> api = open(state.fileName, error);
    // A failure is not stored, so the next call tries the same file again.
    if (!api)
        return nullptr;
    return state.bound.emplace(state.fileName, std::move(api)).first->second.get();
}

// Loads nothing itself: the new name counts from the next hunspellLibrary call, and pointers
// handed out earlier stay valid.
void SpellChecker::setLibraryFile(const std::string &fileName)
{
    LibraryState &state = libraryState();
    std::lock_guard lock(state.mutex);
    state.fileName = QString::fromStdString(fileName);
}

} // namespace vandrel::editing
