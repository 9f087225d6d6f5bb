// Running a job: gathering the document (lines sent by the program or a file
// on disk), choosing the checker by the document's language, and the text
// tools.
#include "Checks.h"
#include "Engine.h"
#include "MarkupTools.h"
#include "PhpLint.h"
#include "RegularFile.h"
#include "ScriptGoal.h"
#include "Source.h"
#include "validator/ZntValidatorApi.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zntengine {
namespace {

constexpr int64_t kMaxFileBytes = int64_t(512) * 1024 * 1024;

constexpr uint32_t kJobFileInput = 0x10;

enum class Language { Html, Xhtml, Xml, Css, JavaScript };

struct Input {
    Source document;
    std::u16string name; // path, URL or "Not Available"
    // File mode: how the file was stored, so that a tool can write it back.
    std::string originalBytes;
    bool fromFile = false;
    int32_t codePage = -1; // how the bytes were read (65001 UTF-8); -1 unknown
};

std::u16string extensionOf(std::u16string_view name)
{
    const size_t slash = name.find_last_of(u"/\\");
    const std::u16string_view base = slash == std::u16string_view::npos ? name : name.substr(slash + 1);
    const size_t dot = base.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return {};
    std::u16string_view ext = base.substr(dot + 1);
    ext = ext.substr(0, ext.find_first_of(u"?#"));
    return asciiLower(ext);
}

bool isOneOf(std::u16string_view value, std::initializer_list<std::u16string_view> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

bool readFile(const std::u16string &path, std::string &bytes, std::u16string &error)
{
    switch (readRegularFile(toUtf8(path), kMaxFileBytes, bytes)) {
    case FileRead::Read:
        return true;
    case FileRead::NotOpened:
        error = u"The file \"" + path + u"\" could not be opened.";
        return false;
    case FileRead::NotRegular:
        error = u"\"" + path + u"\" is not a regular file.";
        return false;
    case FileRead::TooLarge:
        error = u"The file \"" + path + u"\" is too large to check.";
        return false;
    }
    return false;
}

// Writes a file through a temporary file beside it, so the old contents stay
// whole until the new ones are on disk; the file keeps its permissions.
bool writeFileSafely(const std::u16string &path, const std::string &bytes, std::u16string &error)
{
    const std::string native = toUtf8(path);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = u"\"" + path + u"\" is not a regular file.";
        return false;
    }
    std::string temp = native + ".zntXXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = u"The file \"" + path + u"\" could not be written (no temporary file).";
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += size_t(n);
    }
    ok = ok && ::fchmod(fd, st.st_mode & 07777) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temp.c_str(), native.c_str()) != 0) {
        ::unlink(temp.c_str());
        error = u"The file \"" + path + u"\" could not be written.";
        return false;
    }
    return true;
}

bool gatherInput(Object &job, Input &input, std::u16string &error)
{
    const std::u16string *name = job.string(ENGINE_JOB_STR_DOCUMENT_NAME);
    const std::u16string *url = job.string(ENGINE_JOB_STR_DOCUMENT_URL);
    input.name = name ? *name : (url ? *url : std::u16string());
    if (job.flagWord(2000) & kJobFileInput) {
        if (!name || name->empty()) {
            error = u"No file was named for the job.";
            return false;
        }
        if (!readFile(*name, input.originalBytes, error))
            return false;
        input.fromFile = true;
        const std::string_view bytes = input.originalBytes;
        const bool utf8 = bytes.starts_with("\xEF\xBB\xBF") || isValidUtf8(bytes);
        const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
        input.codePage = utf16 ? 1200 : (utf8 ? 65001 : 1252);
        input.document = Source::fromText(decodeBytes(input.originalBytes));
        return true;
    }
    input.document = std::move(job.document);
    job.document = Source();
    input.codePage = job.intValue(ENGINE_JOB_INT_CODE_PAGE, -1);
    return true;
}

bool startsLikeXml(const std::u16string &text)
{
    size_t i = 0;
    while (i < text.size() && (isSpace(text[i]) || text[i] == 0xFEFF))
        ++i;
    return std::u16string_view(text).substr(i).starts_with(u"<?xml");
}

bool looksLikeXhtml(std::u16string_view head)
{
    const std::u16string lower = asciiLower(head);
    return lower.find(u"<!doctype html public \"-//w3c//dtd xhtml") != std::u16string::npos ||
           lower.find(u"http://www.w3.org/1999/xhtml") != std::u16string::npos;
}

// The charset the HTTP header gave a page from the web: the program's own
// value, else the Content-Type's parameter.
std::u16string httpCharset(const Object &job)
{
    if (const std::u16string *charset = job.string(ENGINE_JOB_STR_CHARSET); charset && !charset->empty())
        return *charset;
    const std::u16string *contentType = job.string(ENGINE_JOB_STR_CONTENT_TYPE);
    if (!contentType)
        return {};
    const std::u16string lower = asciiLower(*contentType);
    const size_t parameters = lower.find(u';');
    const size_t at = parameters == std::u16string::npos ? parameters : lower.find(u"charset=", parameters);
    if (at == std::u16string::npos)
        return {};
    std::u16string value = lower.substr(at + 8, lower.find(u';', at) - (at + 8));
    std::erase_if(value, [](char16_t c) { return c == u'"' || c == u'\'' || isSpace(c); });
    return value;
}

// An XHTML document that browsers read as XML: by its extension or media type.
bool readAsXml(const Object &job, const Input &input)
{
    if (isOneOf(extensionOf(input.name), {u"xhtml", u"xht"}))
        return true;
    const std::u16string *contentType = job.string(ENGINE_JOB_STR_CONTENT_TYPE);
    return contentType && asciiLower(*contentType).find(u"xhtml+xml") != std::u16string::npos;
}

Language languageOf(const Object &job, const Input &input, const Source &source, int32_t type)
{
    if (type == ENGINE_JOB_VALIDATE_CSS)
        return Language::Css;
    if (type == ENGINE_JOB_VALIDATE_JAVASCRIPT)
        return Language::JavaScript;
    const std::u16string ext = extensionOf(input.name);
    if (ext == u"css")
        return Language::Css;
    if (isOneOf(ext, {u"js", u"mjs", u"cjs"}))
        return Language::JavaScript;
    if (isOneOf(ext, {u"xhtml", u"xht"}))
        return Language::Xhtml;
    if (isOneOf(ext, {u"xml", u"svg", u"rss", u"xsl", u"xslt", u"atom", u"xsd", u"rdf", u"wsdl", u"kml", u"gpx"}))
        return Language::Xml;
    const std::u16string contentType =
        job.string(ENGINE_JOB_STR_CONTENT_TYPE) ? asciiLower(*job.string(ENGINE_JOB_STR_CONTENT_TYPE)) : u"";
    const std::u16string_view mediaType = std::u16string_view(contentType).substr(0, contentType.find(u';'));
    if (mediaType.find(u"xhtml+xml") != std::u16string_view::npos)
        return Language::Xhtml;
    if (mediaType.find(u"text/css") != std::u16string_view::npos)
        return Language::Css;
    if (mediaType.find(u"javascript") != std::u16string_view::npos)
        return Language::JavaScript;
    const std::u16string_view head = std::u16string_view(source.text()).substr(0, 4096);
    if (looksLikeXhtml(head))
        return Language::Xhtml;
    if (mediaType == u"application/xml" || mediaType == u"text/xml" || mediaType.ends_with(u"+xml"))
        return Language::Xml;
    if (startsLikeXml(source.text()) && asciiLower(head).find(u"<!doctype html") == std::u16string::npos &&
        asciiLower(head).find(u"<html") == std::u16string::npos)
        return Language::Xml;
    return Language::Html;
}

// A NUL character is no text: it is reported once and checked as U+FFFD.
// A carriage return inside a line is no line break here: the parsers would
// count it as one and move every later message.
void replaceNulAndCarriageReturns(Source &source, Result &result)
{
    const size_t nul = source.replaceNulAndCarriageReturns();
    if (nul == std::u16string::npos)
        return;
    result.add(1, source.lineOf(nul), source.characterOf(nul), 1,
               u"The document contains NUL characters, first here: it may be a binary file rather than text.");
}

void sortMessages(Result &result)
{
    std::stable_sort(result.messages.begin(), result.messages.end(), [](const Message &a, const Message &b) {
        if (a.line != b.line)
            return a.line < b.line;
        return a.character < b.character;
    });
}

int32_t validate(const Object &config, const Object &job, Input &input, int32_t type, Result &result)
{
    result.flags3000 |= 0x1; // a validation has no output text
    // A file's own bytes are only needed by the tools that write it back.
    std::string().swap(input.originalBytes);
    if (input.document.isBlank()) {
        result.add(2, 0, 0, 0, u"The document is empty: there is nothing to check.");
        return 0;
    }
    replaceNulAndCarriageReturns(input.document, result);
    Source &source = input.document;
    const Language language = languageOf(job, input, source, type);
    switch (language) {
    case Language::Css:
        checkCss(source, 0, source.text().size(), result);
        break;
    case Language::JavaScript:
        checkJavaScript(source, 0, source.text().size(), result, scriptGoalOf(input.name, extensionOf(input.name)));
        break;
    case Language::Xml:
        checkXml(source, result);
        break;
    case Language::Html:
    case Language::Xhtml: {
        HtmlCheckOptions options;
        options.xhtml = language == Language::Xhtml;
        options.accessibility = (config.flagWord(1021) & 0x100000) != 0;
        options.checkStyleSheets = (config.flagWord(1022) & 0x1) != 0;
        options.checkScripts = (config.flagWord(1032) & 0x10000) != 0;
        options.phpShortTags = isOneOf(extensionOf(input.name), {u"php", u"php3", u"php4", u"php5", u"phtml"});
        options.xmlSyntax = readAsXml(job, input);
        options.codePage = input.codePage;
        options.httpCharset = httpCharset(job);
        options.sgml = (config.flagWord(1030) & 0x1) != 0;
        checkHtml(source, options, result);
        checkEmbeddedAttributes(source, options, result);
        // PHP blocks were found: with PHP checking on and php at hand, php
        // checks them and the hint about PHP checking is not needed.
        if ((result.flags3002 & 0x20) && (config.flagWord(1031) & 0x1) &&
            lintPhp(findPhpProgram(), source, options.phpShortTags, result) == PhpLintStatus::Checked)
            result.flags3002 &= ~uint32_t(0x20);
        break;
    }
    }
    sortMessages(result);
    return 0;
}

// Lines of a tool's output: every "\n" ends a line, so a final line break
// gives a final empty line as in the editor.
Lines outputLines(const std::u16string &text)
{
    Lines lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n') {
            lines.emplace_back(text, start, i - start);
            start = i + 1;
        }
    }
    return lines;
}

// The line break a file uses (its first one), LF when it has none.
std::string lineBreakOf(const std::string &bytes)
{
    const size_t p = bytes.find_first_of("\r\n");
    if (p == std::string::npos || bytes[p] == '\n')
        return "\n";
    return (p + 1 < bytes.size() && bytes[p + 1] == '\n') ? "\r\n" : "\r";
}

std::string encodeLines(const Lines &lines, const std::string &lineBreak, bool bom)
{
    std::string out = bom ? "\xEF\xBB\xBF" : "";
    for (size_t i = 0; i < lines.size(); ++i) {
        appendUtf8(out, lines[i]);
        if (i + 1 < lines.size())
            out += lineBreak;
    }
    return out;
}

// File mode: the tool's output replaces the file on disk. Only UTF-8 files
// are rewritten, so that no character is lost in a conversion.
int32_t writeBack(const Input &input, Result &result, std::u16string &error)
{
    const std::string &bytes = input.originalBytes;
    const bool bom = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (!isValidUtf8(bom ? std::string_view(bytes).substr(3) : std::string_view(bytes))) {
        error = u"\"" + input.name + u"\" is not a UTF-8 file; convert it first.";
        return -1;
    }
    const std::string out = encodeLines(result.output, lineBreakOf(bytes), bom);
    if (out == bytes) {
        result.flags3000 |= 0x10;
        return 0;
    }
    return writeFileSafely(input.name, out, error) ? 0 : -1;
}

int32_t runTool(Input &input, int32_t type, Result &result, std::u16string &error)
{
    const bool noLines = input.document.givenLines() == 0;
    const Source &source = input.document;
    const std::u16string &text = source.text();
    ToolOutput out;
    switch (type) {
    case ENGINE_JOB_LOWERCASE_TAGS: out = changeTagCase(text, false); break;
    case ENGINE_JOB_UPPERCASE_TAGS: out = changeTagCase(text, true); break;
    case ENGINE_JOB_STRIP_TAGS: out = stripTags(text); break;
    case ENGINE_JOB_QUOTE_ATTRIBUTES: out = quoteAttributeValues(text); break;
    case ENGINE_JOB_TEMPLATE: out = wrapInTemplate(text); break;
    case ENGINE_JOB_TIDY:
    case ENGINE_JOB_TIDY_DIALOG: {
        std::u16string tidyError;
        if (!tidyDocument(source, out.text, result, tidyError)) {
            if (!tidyError.empty())
                result.add(1, 0, 0, 0, tidyError);
            result.flags3001 |= 0x2;
            result.flags3000 |= 0x1;
            sortMessages(result);
            return 0;
        }
        sortMessages(result);
        out.changed = out.text != text;
        break;
    }
    default:
        error = u"This job type is not available.";
        return -1;
    }
    result.quotedCount = out.count;
    result.hasOutput = true;
    result.output = noLines && out.text.empty() ? Lines() : outputLines(out.text);
    if (!out.changed)
        result.flags3000 |= 0x10;
    if (input.fromFile && out.changed)
        return writeBack(input, result, error);
    return 0;
}

// Converts a text file to UTF-8 with LF line breaks, whatever it was before.
int32_t convertFile(const Input &input, Result &result, std::u16string &error)
{
    if (!input.fromFile) {
        error = u"Converting a text file needs a file.";
        return -1;
    }
    result.flags3000 |= 0x1;
    // The document's lines are already joined by "\n".
    const std::string out = toUtf8(input.document.text());
    if (out == input.originalBytes) {
        result.flags3000 |= 0x10;
        return 0;
    }
    return writeFileSafely(input.name, out, error) ? 0 : -1;
}

} // namespace

int32_t runJob(const Object &config, Object &job, Result &result, std::u16string &error)
{
    const int32_t type = job.intValue(ENGINE_JOB_INT_TYPE, 0);
    if (jobTypeName(type).empty()) {
        error = u"The job has no valid type.";
        return -1;
    }
    Input input;
    if (!gatherInput(job, input, error))
        return -1;
    switch (type) {
    case ENGINE_JOB_VALIDATE:
    case ENGINE_JOB_VALIDATE_CSS:
    case ENGINE_JOB_VALIDATE_JAVASCRIPT:
        return validate(config, job, input, type, result);
    case ENGINE_JOB_CONVERT_FORMAT:
        return convertFile(input, result, error);
    default:
        return runTool(input, type, result, error);
    }
}

} // namespace zntengine
