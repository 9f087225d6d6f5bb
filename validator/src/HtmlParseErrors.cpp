/*
 * Gives each error code its hyphenated text from an array filled in enum order, empty for values
 * out of range, and tells tokenizer errors by that same order.
 */
#include "HtmlParseErrors.h"

namespace zntengine {

std::string_view htmlErrorName(HtmlError error)
{
    static constexpr std::string_view kNames[] = {
#define ZNT_HTML_ERROR_NAME(name, text) text,
        ZNT_HTML_PARSE_ERRORS(ZNT_HTML_ERROR_NAME)
#undef ZNT_HTML_ERROR_NAME
    };
    return size_t(error) < size_t(HtmlError::Count) ? kNames[size_t(error)] : std::string_view();
}

bool isTokenizerError(HtmlError error)
{
    return error < HtmlError::NonVoidHtmlElementStartTagWithTrailingSolidus;
}

} // namespace zntengine
