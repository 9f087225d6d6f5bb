// The MDN Web Docs page of each word of the dynamic-help tables, as a path
// under https://developer.mozilla.org/docs/; written by
// validator/tools/gen_help_pages.js into HelpPages.cpp. Each table is sorted
// by name (byte order), as HelpTables.cpp; a word without a row has no page
// of its own.
#pragma once

#include <cstddef>
#include <string_view>

namespace zntengine {

struct HelpPage {
    std::string_view name;
    std::string_view path; // "Web/HTML/Reference/Elements/table"
};

extern const HelpPage kElementPages[];
extern const std::size_t kElementPageCount;
extern const HelpPage kDeclarationPages[]; // "!doctype"
extern const std::size_t kDeclarationPageCount;
extern const HelpPage kCssPropertyPages[];
extern const std::size_t kCssPropertyPageCount;
extern const HelpPage kFunctionPages[];
extern const std::size_t kFunctionPageCount;

} // namespace zntengine
