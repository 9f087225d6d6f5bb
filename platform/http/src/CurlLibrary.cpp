/*
 * Opens the libcurl file on demand, binds its functions into a table and hands the same table to
 * later callers. The state lives in one Loaded object, and the functions that reach it from
 * outside take its mutex. setCurlLibraryFile only records a name and clears current; the next
 * curlApi call does the opening, so a bad name shows up there.
 */
#include "http/CurlLibrary.h"

#include "CurlApi.h"
#include "platform/LateLibrary.h"

#include <QLibrary>

#include <memory>
#include <mutex>

namespace vandrel::http {

namespace {

struct Loaded {
    QString fileName = QStringLiteral("libcurl.so.4");
    // Every set of calls ever bound stays: a transfer may still use one
    // when the file is changed, and the library is never unloaded.
    std::vector<std::unique_ptr<CurlApi>> bound;
    // Points into bound and owns nothing; null means that the next curlApi call opens the library.
    const CurlApi *current = nullptr;
    std::mutex mutex;
};

Loaded &loaded()
{
    static Loaded state;
    return state;
}

// Succeeds only as a whole: when a function is missing or the global set-up fails, the table is
// dropped and error says why.
std::unique_ptr<CurlApi> open(const QString &fileName, QString &error)
{
    QLibrary library(fileName);
    if (!library.load()) {
        error = QStringLiteral("The HTTP library could not be loaded (%1).").arg(library.errorString());
        return nullptr;
    }
    auto api = std::make_unique<CurlApi>();
    QString missing;
    bindLibraryCall(library, "curl_global_init", api->global_init, missing);
    bindLibraryCall(library, "curl_easy_init", api->easy_init, missing);
    bindLibraryCall(library, "curl_easy_setopt", api->easy_setopt, missing);
    bindLibraryCall(library, "curl_easy_getinfo", api->easy_getinfo, missing);
    bindLibraryCall(library, "curl_easy_strerror", api->easy_strerror, missing);
    bindLibraryCall(library, "curl_easy_cleanup", api->easy_cleanup, missing);
    bindLibraryCall(library, "curl_multi_init", api->multi_init, missing);
    bindLibraryCall(library, "curl_multi_setopt", api->multi_setopt, missing);
    bindLibraryCall(library, "curl_multi_add_handle", api->multi_add_handle, missing);
    bindLibraryCall(library, "curl_multi_remove_handle", api->multi_remove_handle, missing);
    bindLibraryCall(library, "curl_multi_socket_action", api->multi_socket_action, missing);
    bindLibraryCall(library, "curl_multi_info_read", api->multi_info_read, missing);
    bindLibraryCall(library, "curl_multi_cleanup", api->multi_cleanup, missing);
    bindLibraryCall(library, "curl_slist_append", api->slist_append, missing);
    bindLibraryCall(library, "curl_slist_free_all", api->slist_free_all, missing);
    if (!missing.isEmpty()) {
        error = QStringLiteral("The HTTP library %1 has no %2.").arg(fileName, missing);
        return nullptr;
    }
    if (api->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = QStringLiteral("The HTTP library could not be set up.");
        return nullptr;
    }
    return api;
}

} // namespace

void setCurlLibraryFile(const QString &fileName)
{
    Loaded &state = loaded();
    const std::lock_guard lock(state.mutex);
    state.fileName = fileName;
    state.current = nullptr;
}

QString curlLibraryFile()
{
    Loaded &state = loaded();
    const std::lock_guard lock(state.mutex);
    return state.fileName;
}

// The mutex is held through open, so threads that arrive together wait and share one table. A
// failure is not remembered: current stays null and the next call tries again. The error text is
// written only on failure.
const CurlApi *curlApi(QString *error)
{
    Loaded &state = loaded();
    const std::lock_guard lock(state.mutex);
    if (!state.current) {
        QString why;
        std::unique_ptr<CurlApi> api = open(state.fileName, why);
        if (!api) {
            if (error)
                *error = why;
            return nullptr;
        }
        state.current = api.get();
        // Growing the vector moves the owning pointers, not the tables, so addresses handed out
        // earlier stay valid.
        state.bound.push_back(std::move(api));
    }
    return state.current;
}

} // namespace vandrel::http
