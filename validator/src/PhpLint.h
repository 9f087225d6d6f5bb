// PHP checking through the PHP command-line program's own syntax check
// ("php -l"), which compiles the code and runs none of it.
#pragma once

#include "Engine.h"
#include "Source.h"

#include <string>

namespace zntengine {

enum class PhpLintStatus {
    Checked,    // php ran; its messages are in the result
    NotFound,   // no php program on the search path
    Failed,     // php could not be run, or took too long (a message says so)
};

// The full path of an executable "php" on PATH; empty when there is none.
std::string findPhpProgram();

// Lints the whole document with the program; messages go to the result at
// the document's lines. shortTags: "<?" opens PHP too.
PhpLintStatus lintPhp(const std::string &program, const Source &source, bool shortTags, Result &result);

} // namespace zntengine
