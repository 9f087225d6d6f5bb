// The subtags of IANA's language subtag registry, in lower case and sorted:
// the generated tables (LanguageSubtags.cpp, made by
// validator/tools/gen_language_subtags.js). Private-use ranges are not
// listed.
#pragma once

#include <string_view>

namespace zntengine {

extern const std::string_view kLanguageSubtags[8267];
extern const std::string_view kExtlangSubtags[256];
extern const std::string_view kScriptSubtags[224];
extern const std::string_view kRegionSubtags[303];
extern const std::string_view kVariantSubtags[134];
extern const std::string_view kGrandfatheredTags[26];

} // namespace zntengine
