// The script parser lives in a companion library beside the engine
// (zntvalidatorjs.so), loaded at the first script check and kept loaded for
// the life of the process: the JavaScript compiler it wraps is started once
// per process and cannot be started again. This is the plain C table the
// two libraries share.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

enum ZntJsGoal : int32_t {
    ZNT_JS_SCRIPT = 0,   // a classic script; module syntax is tried when only a module could hold it
    ZNT_JS_MODULE = 1,   // a module
    ZNT_JS_HANDLER = 2,  // the body of an event handler (a function with the argument "event")
    ZNT_JS_COMMONJS = 3, // a CommonJS file as node reads it: the body of a function of exports, require,
                         // module, __filename and __dirname
    ZNT_JS_COMMONJS_OR_MODULE = 4, // a file no package type names: CommonJS, or a module where only
                                   // a module could hold it (node's detection of module syntax)
};

struct ZntJsProblem {
    int32_t line;   // 1-based, in the checked text
    int32_t column; // 0-based, in code points
    char16_t message[400];
};

struct ZntJsFunctions {
    int32_t version;
    // Compiles the text without running any of it. 0: no syntax error;
    // 1: the first error is in problem; -1: the compiler could not run.
    int32_t (*check)(const char16_t *text, size_t length, int32_t goal, ZntJsProblem *problem);
};

typedef const ZntJsFunctions *(*ZntJsEntry)(void);
}

namespace zntengine {
inline constexpr int32_t kJsVersion = 2;
inline constexpr const char *kJsLibraryName = "zntvalidatorjs.so";
inline constexpr const char *kJsEntryName = "zntValidatorJsFunctions";
} // namespace zntengine
