// Whether a script file is a module or CommonJS, decided as node decides it.
#pragma once

#include "JsBridge.h"

#include <string_view>

namespace zntengine {

// What a package.json's "type" says its .js files are.
enum class PackageType {
    Unnamed, // no "type", another value, or a text that is not JSON
    Module,
    CommonJs,
};

// The top-level "type" of a package.json's text. Any text is safe to give.
PackageType packageTypeOf(std::string_view json);

// How to read a script document: ".mjs" is a module and ".cjs" CommonJS;
// any other local file is what the nearest package.json above it says (the
// search stops at a node_modules folder, as node's does). Where nothing
// says (no package.json, no "type" in it, a document with no name or from
// the web) the script is CommonJS, or a module where only a module could
// hold it, as node reads a .js file outside any typed package.
// extension: the name's extension in lower case, without the dot.
ZntJsGoal scriptGoalOf(std::u16string_view documentName, std::u16string_view extension);

} // namespace zntengine
