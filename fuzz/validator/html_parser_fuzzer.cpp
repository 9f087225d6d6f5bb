// Arbitrary text to the HTML parser, as a document or as a fragment in the
// context the first byte picks (with the scripting flag and the depth limit
// from it too); the tree it builds must hold together and every error must
// lie inside the text.
#include "HtmlParser.h"
#include "Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>

namespace {

struct Context {
    const char16_t *name;
    zntengine::HtmlNamespace ns;
};

constexpr Context kContexts[] = {
    {u"", zntengine::HtmlNamespace::Html},        {u"body", zntengine::HtmlNamespace::Html},
    {u"table", zntengine::HtmlNamespace::Html},   {u"tr", zntengine::HtmlNamespace::Html},
    {u"select", zntengine::HtmlNamespace::Html},  {u"template", zntengine::HtmlNamespace::Html},
    {u"textarea", zntengine::HtmlNamespace::Html}, {u"script", zntengine::HtmlNamespace::Html},
    {u"noscript", zntengine::HtmlNamespace::Html}, {u"plaintext", zntengine::HtmlNamespace::Html},
    {u"svg", zntengine::HtmlNamespace::Svg},      {u"foreignObject", zntengine::HtmlNamespace::Svg},
    {u"math", zntengine::HtmlNamespace::MathMl},  {u"mi", zntengine::HtmlNamespace::MathMl},
    {u"annotation-xml", zntengine::HtmlNamespace::MathMl}, {u"frameset", zntengine::HtmlNamespace::Html},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const std::u16string text =
        zntengine::fromUtf8(std::string_view(reinterpret_cast<const char *>(data + 1), size - 1));
    zntengine::HtmlParseOptions options;
    options.scripting = mode & 1;
    options.maxDepth = (mode & 2) ? 1000 : 0;
    const Context &context = kContexts[(mode >> 2) % std::size(kContexts)];
    options.fragmentContext = context.name;
    options.fragmentNamespace = context.ns;
    const zntengine::HtmlParse parse = zntengine::parseHtml(text, options);
    const std::string broken = parse.tree.firstBrokenLink(text.size());
    if (!broken.empty()) {
        std::fprintf(stderr, "the tree does not hold together: %s\n", broken.c_str());
        std::abort();
    }
    for (const zntengine::HtmlParseError &e : parse.errors)
        if (e.begin > e.end || e.end > text.size()) {
            std::fprintf(stderr, "an error lies outside the text\n");
            std::abort();
        }
    return 0;
}
