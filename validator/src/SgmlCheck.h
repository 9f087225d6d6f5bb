// Validation against the document type definition its doctype names (HTML
// 4.01, XHTML 1.0 and 1.1), with OpenSP and the local W3C DTDs.
#pragma once

#include "Engine.h"
#include "Source.h"

#include <string_view>

namespace zntengine {

// True when the text starts with a doctype whose DTD is known here.
bool hasDtdDoctype(std::u16string_view text);
// Adds the parser's messages; does nothing for other documents.
void checkSgml(const Source &source, Result &result);

} // namespace zntengine
