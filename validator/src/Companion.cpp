/*
 * Finds the folder of the library this code is linked into and resolves entries of other libraries
 * by absolute path there, testing the file before loading it.
 */
#include "Companion.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <string>

namespace zntengine {

std::string ownFolder()
{
    Dl_info info{};
    // The address of a function in this library makes dladdr name the library's own file.
    if (dladdr(reinterpret_cast<void *>(&ownFolder), &info) == 0 || !info.dli_fname)
        return {};
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void *companionEntry(const char *fileName, const char *entryName, int flags)
{
    const std::string folder = ownFolder();
    if (folder.empty() || folder[0] != '/')
        return nullptr;
    const std::string file = folder + "/" + fileName;
    struct stat info {};
    // stat follows symbolic links, so the tests apply to the target.
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & S_IWOTH))
        return nullptr;
    void *module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | flags);
    if (!module)
        return nullptr;
    void *entry = dlsym(module, entryName);
    if (!entry)
        dlclose(module);
    return entry; // the library stays loaded with its entry
}

} // namespace zntengine
