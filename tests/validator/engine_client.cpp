/*
 * Binds an engine library at run time and turns one job into a plain JobOutcome that holds no
 * engine memory. The constructor resolves the entry points and prepares one configuration handle,
 * which the jobs of a client then share. Each run method fills a new job handle and passes it to
 * finish, which runs it, copies the results and frees the handles. The run methods do not check
 * that loading succeeded, so loaded() must be true before a job is run.
 */
#include "engine_client.h"

#include "test_env.h"

#include <QString>

#include <dlfcn.h>

namespace vandrel::test {

std::filesystem::path engineLibraryPath()
{
    return programDir() / ZNT_ENGINE_FILE_NAME;
}

std::u16string u16of(const std::string &utf8)
{
    const QString s = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    // The size counts UTF-16 units, so a character outside the basic plane, stored as a surrogate
    // pair, adds two.
    return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size()));
}

std::string utf8of(const std::u16string &text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString();
}

void PrintTo(const EngineMessage &m, std::ostream *os)
{
    *os << "{" << m.type << ", " << m.line << ", " << m.character << ", " << m.length << ", " << m.category
        << ", \"" << utf8of(m.text) << "\"}";
}

std::vector<std::u16string> linesOf(const std::string &utf8)
{
    std::vector<std::u16string> lines;
    size_t start = 0;
    // Because start may equal the size, empty text still gives one empty line, and a final line
    // feed gives an empty last line: "a\r\nb\n" becomes "a", "b" and "". When no line feed is
    // left, end is the size, so start moves past it and the loop stops.
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string::npos)
            end = utf8.size();
        std::string line = utf8.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(u16of(line));
        start = end + 1;
    }
    return lines;
}

EngineClient::EngineClient(const std::filesystem::path &library)
{
    // RTLD_NOW makes unresolved symbols fail here and not at a later call; RTLD_LOCAL keeps the
    // library's symbols out of later lookups by other libraries.
    module_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_) {
        const char *e = dlerror();
        error_ = e ? e : "dlopen failed";
        return;
    }
// Missing names are collected and not reported one at a time, so a single failed load lists them
// together, separated by commas.
#define ZNT_BIND(name)                                                                                     \
    name = reinterpret_cast<Pfn##name>(dlsym(module_, #name));                                             \
    if (!name)                                                                                             \
        error_ += std::string(error_.empty() ? "" : ", ") + #name;
    ZNT_ENGINE_ENTRY_POINTS(ZNT_BIND)
#undef ZNT_BIND
    if (!error_.empty()) {
        error_ = "missing: " + error_;
        // With module_ null again, loaded() is false and the destructor neither calls an entry
        // point nor closes the library a second time.
        dlclose(module_);
        module_ = nullptr;
        return;
    }
    config_ = ZNTGetNewHandle(ENGINE_HANDLE_CONFIGURATION);
    ZNTSetStringW(config_, ENGINE_CFG_STR_CLIENT_NAME, u"ZNTEditor");
    ZNTReadFromRegistry(config_, 0);
    ZNTHTMLConfiguration(nullptr, config_, 1);
}

EngineClient::~EngineClient()
{
    if (module_) {
        // The handle goes first, since the code that frees it is unmapped once the library is
        // closed.
        ZNTFreeHandle(config_, 0);
        dlclose(module_);
    }
}

JobOutcome EngineClient::run(int32_t type, const std::vector<std::u16string> &lines, const std::u16string &name,
                             const std::u16string &contentType)
{
    const int32_t job = ZNTGetNewHandle(ENGINE_HANDLE_JOB);
    ZNTSetInteger(job, ENGINE_JOB_INT_TYPE, type);
    ZNTSetInteger(job, ENGINE_JOB_INT_TEXT_RESET, 0);
    // Each line is sent by its own call under the same identifier, so the order of the vector is
    // the order of the document.
    for (const auto &line : lines)
        ZNTSetStringW(job, ENGINE_JOB_STR_TEXT_LINE, line.c_str());
    ZNTSetFlag(job, 2000, 0x2000, 1);
    ZNTSetFlag(job, 2000, 0x4000, 1);
    ZNTSetFlag(job, 2000, 0x8000, 1);
    ZNTSetStringW(job, ENGINE_JOB_STR_DOCUMENT_NAME, name.c_str());
    if (!contentType.empty())
        ZNTSetStringW(job, ENGINE_JOB_STR_CONTENT_TYPE, contentType.c_str());
    return finish(job);
}

JobOutcome EngineClient::runFromWeb(int32_t type, const std::vector<std::u16string> &lines, const std::u16string &url,
                                    int32_t codePage, const std::u16string &contentType,
                                    const std::u16string &charset)
{
    const int32_t job = ZNTGetNewHandle(ENGINE_HANDLE_JOB);
    ZNTSetInteger(job, ENGINE_JOB_INT_TYPE, type);
    ZNTSetInteger(job, ENGINE_JOB_INT_CODE_PAGE, codePage);
    if (!charset.empty())
        ZNTSetStringW(job, ENGINE_JOB_STR_CHARSET, charset.c_str());
    if (!contentType.empty())
        ZNTSetStringW(job, ENGINE_JOB_STR_CONTENT_TYPE, contentType.c_str());
    for (const auto &line : lines)
        ZNTSetStringW(job, ENGINE_JOB_STR_TEXT_LINE, line.c_str());
    ZNTSetFlag(job, 2000, 0x2000, 1);
    ZNTSetStringW(job, ENGINE_JOB_STR_DOCUMENT_NAME, url.c_str());
    return finish(job);
}

JobOutcome EngineClient::runFile(int32_t type, const std::filesystem::path &file)
{
    const int32_t job = ZNTGetNewHandle(ENGINE_HANDLE_JOB);
    ZNTSetInteger(job, ENGINE_JOB_INT_TYPE, type);
    // No text lines are sent in this mode; the path, converted as UTF-8, is what tells the engine
    // which document to read.
    ZNTSetStringW(job, ENGINE_JOB_STR_DOCUMENT_NAME, u16of(file.string()).c_str());
    ZNTSetFlag(job, 2000, 0x10, 1);
    ZNTSetFlag(job, 2000, 0x800, 1);
    ZNTSetFlag(job, 2000, 0x2, 1);
    return finish(job);
}

JobOutcome EngineClient::finish(int32_t job)
{
    JobOutcome o;
    o.runResult = ZNTRunJob(nullptr, config_, job, 0);
    // A failed run gives no result handle. Its error text belongs to the job, so it is copied
    // before the job is freed.
    if (o.runResult < 0) {
        if (const ZNTChar *e = ZNTGetStringW(job, ENGINE_JOB_STR_ERROR_TEXT))
            o.errorText = e;
        ZNTFreeHandle(job, 0);
        return o;
    }
    const int32_t r = o.runResult;
    o.errors = ZNTGetIntegerEZ(r, ENGINE_RESULT_INT_ERRORS);
    o.warnings = ZNTGetIntegerEZ(r, ENGINE_RESULT_INT_WARNINGS);
    o.messageKind = ZNTGetIntegerEZ(r, ENGINE_RESULT_INT_MESSAGE_KIND);
    o.comments = ZNTGetIntegerEZ(r, ENGINE_RESULT_INT_COMMENTS);
    o.count = ZNTGetIntegerEZ(r, ENGINE_RESULT_INT_MESSAGES);
    // Messages are numbered from 1 up to and including the count, while the output lines below are
    // numbered from 0.
    for (int32_t i = 1; i <= o.count; ++i) {
        EngineMessage m{ZNTGetInteger2EZ(r, ENGINE_MSG_INT_TYPE, i), ZNTGetInteger2EZ(r, ENGINE_MSG_INT_LINE, i),
                        ZNTGetInteger2EZ(r, ENGINE_MSG_INT_CHAR, i), ZNTGetInteger2EZ(r, ENGINE_MSG_INT_LENGTH, i),
                        ZNTGetInteger2EZ(r, ENGINE_MSG_INT_CATEGORY, i), {}};
        if (const ZNTChar *t = ZNTGetString2W(r, ENGINE_MSG_STR_TEXT, i))
            m.text = t;
        o.messages.push_back(m);
    }
    o.outputLines = ZNTGetIntegerEZ(r, ENGINE_RESULT_INT_OUTPUT_LINES);
    for (int32_t i = 0; i < o.outputLines; ++i) {
        const ZNTChar *line = ZNTGetString2W(r, ENGINE_RESULT_STR_OUTPUT_LINE, i);
        // A null line is stored as a visible marker, so a test can tell it from an empty line.
        o.output.push_back(line ? line : u"<null>");
    }
    o.quoted = ZNTGetInteger2EZ(r, ENGINE_RESULT_INT_QUOTED_COUNT, 0);
    // A failed flag query is negative, so comparing with 0 makes it count as not set.
    o.noOutput = ZNTGetFlag(r, 3000, 0x1) > 0;
    o.unchanged = ZNTGetFlag(r, 3000, 0x10) > 0;
    o.toolError = ZNTGetFlag(r, 3001, 0x2) > 0;
    // A mask of 0 asks for the whole flag word, not for a single bit.
    o.infoFlags = ZNTGetFlag(r, 3002, 0);
    ZNTFreeHandle(r, 0);
    ZNTFreeHandle(job, 0);
    return o;
}

} // namespace vandrel::test
