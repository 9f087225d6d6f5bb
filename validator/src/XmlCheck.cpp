/*
 * Parses a document as XML with libxml2 and turns what the parser reports into entries of a
 * Result. checkXml converts the text to UTF-8, registers collectXmlError with a pointer to an
 * XmlRun on its own stack, and parses; the handler then runs inside the parse, once for each
 * report. The tree is thrown away, since only the reports matter. The handlers must be removed
 * before checkXml returns, or libxml2 would keep a pointer to a dead XmlRun.
 */
#include "Checks.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <mutex>

namespace zntengine {
namespace {

struct XmlRun {
    const Source *source;
    Result *result;
    XmlCheckOptions options;
    size_t count = 0;
};

// libxml2 writes generic messages to stderr unless it is given a handler, so this one swallows
// them.
void ignoreGenericError(void *, const char *, ...) {}

void collectXmlError(void *context, xmlErrorPtr error)
{
    auto *run = static_cast<XmlRun *>(context);
    if (!run || !error)
        return;
    ++run->count;
    // For an undeclared entity, str1 holds its name. With xhtmlEntities set, &nbsp; is dropped
    // here, while a name HTML does not know is still reported.
    if (run->options.xhtmlEntities &&
        (error->code == XML_ERR_UNDECLARED_ENTITY || error->code == XML_WAR_UNDECLARED_ENTITY) && error->str1 &&
        htmlEntityLookup(reinterpret_cast<const xmlChar *>(error->str1)))
        return; // declared by the XHTML DTD, which is not read
    // libxml2 ends its messages with a line break, which the loop below trims.
    std::u16string text = fromUtf8(error->message ? error->message : "XML error");
    while (!text.empty() && isSpace(text.back()))
        text.pop_back();
    const int32_t type = error->level == XML_ERR_WARNING || run->options.asWarnings ? 2 : 1;
    const int32_t line = error->line;
    const Source &source = *run->source;
    // A report without a usable line keeps its text and gets position 0, so source.line() is never
    // asked for a line out of range.
    if (line < 1 || line > source.lineCount()) {
        run->result->add(type, 0, 0, 0, std::move(text));
        return;
    }
    // libxml2 points just past the token it complains about; a tag is
    // flagged from its "<".
    const std::u16string_view lineText = source.line(line);
    // The column is converted to UTF-16 units, and the floor of 1 keeps the index character - 1
    // from going below zero.
    int32_t character = std::max<int32_t>(1, source.utf16Column(line, error->int2));
    int32_t length = 0;
    // For "<p></q>" and character 8, index 6 is ">", and the search back finds "<" at 3: length 8
    // - 1 - 3 = 4 and character 4, which covers "</q>".
    if (character >= 2 && size_t(character - 2) < lineText.size() && lineText[size_t(character - 2)] == u'>') {
        const size_t open = lineText.rfind(u'<', size_t(character - 2));
        if (open != std::u16string_view::npos) {
            length = character - 1 - int32_t(open);
            character = int32_t(open) + 1;
        }
    }
    if (length == 0)
        length = tokenLengthAt(lineText, size_t(character - 1));
    run->result->add(type, line, character, length, std::move(text));
}

} // namespace

void checkXml(const Source &source, Result &result, const XmlCheckOptions &options)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    const std::string utf8 = toUtf8(source.text());
    // xmlReadMemory takes its size as an int, so a longer text is refused before the cast.
    if (utf8.size() > size_t(INT32_MAX)) {
        result.add(1, 0, 0, 0, u"The document is too large to check as XML.");
        return;
    }
    XmlRun run{&source, &result, options};
    xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
    xmlSetStructuredErrorFunc(&run, collectXmlError);
    // No network, no DTD loading, no entity substitution: a document cannot
    // make the engine fetch or expand anything.
    xmlDocPtr doc = xmlReadMemory(utf8.data(), int(utf8.size()), "document.xml", "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_RECOVER);
    // With XML_PARSE_RECOVER even a malformed document can yield a tree, so it is freed whatever
    // was reported.
    if (doc)
        xmlFreeDoc(doc);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSetGenericErrorFunc(nullptr, nullptr);
}

} // namespace zntengine
