// Hunspell is opened the first time a dictionary is, on the thread that
// opens it, not when the program starts: the dynamic loader then has one
// library fewer to load and search before the main window can be built.
#pragma once

#include <QString>

#include <hunspell/hunspell.h>

namespace vandrel::editing {

// The calls of the library's C interface that the checker makes.
struct HunspellApi {
    decltype(&Hunspell_create) create = nullptr;
    decltype(&Hunspell_destroy) destroy = nullptr;
    decltype(&Hunspell_get_dic_encoding) get_dic_encoding = nullptr;
    decltype(&Hunspell_spell) spell = nullptr;
    decltype(&Hunspell_suggest) suggest = nullptr;
    decltype(&Hunspell_free_list) free_list = nullptr;
    decltype(&Hunspell_add) add = nullptr;
};

// The library's calls, opened from the file named last (once per file);
// null with error set when it cannot be opened or lacks a call.
const HunspellApi *hunspellLibrary(QString &error);

} // namespace vandrel::editing
