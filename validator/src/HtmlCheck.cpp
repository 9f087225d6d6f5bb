#include "Checks.h"
#include "KeptForLife.h"

#include "HtmlConformance.h"
#include "SgmlCheck.h"
#include "TagScanner.h"
#include "TidyMemory.h"

#include <pthread.h>
#include <sys/mman.h>

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <future>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

namespace zntengine {
namespace {

constexpr size_t kLargeStackBytes = size_t(512) * 1024 * 1024;
// Below this many UTF-16 units tidy runs on the caller's thread when its
// stack has room, and the engine's own checks after it; above, side by side.
constexpr size_t kBesideTidyUnits = size_t(256) * 1024;
// The stack tidy may need: a generous amount per level of nesting (it
// uses a few hundred bytes), above a fixed reserve.
constexpr size_t kStackPerLevel = size_t(16) * 1024;
constexpr size_t kStackReserve = size_t(512) * 1024;

// True when the calling thread's stack has room for tidy on a document
// nested that deep.
bool stackRoomFor(size_t depth)
{
    // The lowest address of this thread's stack, found once per thread.
    thread_local const char *lowest = [] {
        const char *low = nullptr;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            void *address = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attributes, &address, &size) == 0)
                low = static_cast<const char *>(address);
            pthread_attr_destroy(&attributes);
        }
        return low;
    }();
    if (!lowest || depth > kLargeStackBytes / kStackPerLevel)
        return false;
    const char *top = static_cast<const char *>(__builtin_frame_address(0));
    return top > lowest && size_t(top - lowest) > kStackReserve + depth * kStackPerLevel;
}

struct RawMessage {
    TidyReportLevel level;
    int line;
    int column;
    std::string text;
    uint code;
};

struct TidyRun {
    std::vector<RawMessage> messages;
};

Bool TIDY_CALL collectMessage(TidyMessage message)
{
    auto *run = static_cast<TidyRun *>(tidyGetAppData(tidyGetMessageDoc(message)));
    const TidyReportLevel level = tidyGetMessageLevel(message);
    if (run && level != TidyConfig && level < TidyDialogueSummary) {
        const char *text = tidyGetMessage(message);
        run->messages.push_back(RawMessage{level, tidyGetMessageLine(message), tidyGetMessageColumn(message),
                                           text ? text : "", tidyGetMessageCode(message)});
    }
    return no; // nothing goes to tidy's own error output
}

// A tidy document set up the engine's way: UTF-8 in, tab size 1 so that a
// column counts characters, every message reported.
class TidyDocument {
public:
    TidyDocument(TidyRun &run, bool accessibility)
    {
        doc_ = tidyCreateWithAllocator(memory_.allocator());
        tidyBufInit(&errors_);
        tidySetErrorBuffer(doc_, &errors_);
        tidySetAppData(doc_, &run);
        tidySetMessageCallback(doc_, collectMessage);
        tidySetInCharEncoding(doc_, "utf8");
        tidySetOutCharEncoding(doc_, "utf8");
        tidyOptSetInt(doc_, TidyTabSize, 1);
        tidyOptSetInt(doc_, TidyShowErrors, 1000000);
        tidyOptSetBool(doc_, TidyShowWarnings, yes);
        tidyOptSetBool(doc_, TidyShowInfo, yes);
        tidyOptSetBool(doc_, TidyQuiet, yes);
        tidyOptSetBool(doc_, TidyMark, no);
        tidyOptSetInt(doc_, TidyWrapLen, 0);
        tidyOptSetInt(doc_, TidyAccessibilityCheckLevel, accessibility ? 1 : 0);
        // Autonomous custom elements ("<my-widget>") are HTML, not unknown tags.
        tidyOptSetInt(doc_, TidyUseCustomTags, TidyCustomBlocklevel);
    }
    ~TidyDocument()
    {
        // Everything the document holds came from memory_ and goes with it
        // at once: tidy is not asked to free its tree node by node (and after
        // a failed request its structures may be half made).
        tidyBufFree(&errors_);
    }
    TidyDocument(const TidyDocument &) = delete;
    TidyDocument &operator=(const TidyDocument &) = delete;

    TidyDoc doc() const { return doc_; }

    // Parses UTF-8 text in place (tidy reads the bytes, it does not copy
    // them; a NUL character does not end the text).
    int parse(const std::string &utf8)
    {
        if (utf8.size() > std::numeric_limits<uint>::max())
            return -1;
        TidyBuffer input;
        tidyBufInit(&input);
        tidyBufAttach(&input, reinterpret_cast<byte *>(const_cast<char *>(utf8.data())), uint(utf8.size()));
        const int status = tidyParseBuffer(doc_, &input);
        tidyBufDetach(&input);
        return status;
    }

private:
    TidyMemory memory_; // made first, gone last
    TidyDoc doc_;
    TidyBuffer errors_;
};

int32_t typeOfLevel(TidyReportLevel level, int32_t &category)
{
    category = 0;
    switch (level) {
    case TidyInfo: return 4;
    case TidyWarning: return 2;
    case TidyAccess:
        category = 2;
        return 2;
    case TidyError:
    case TidyBadDocument:
    case TidyFatal: return 1;
    default: return 0;
    }
}

// Tidy's messages that the engine's own checks give better (content models,
// attributes, end tags, the doctype), that the HTML parser reports as the
// HTML standard's parse errors (misnested and stray tags, character
// references, comments, malformed tags), or that flag valid markup
// ("trimming empty <p>", "inserting implicit <p>", an unquoted attribute
// value, "&" before a word that names no reference): left out, so that each
// fault is reported once and valid markup not at all. Sorted, for a binary
// search.
constexpr const char *kTidyMessagesLeftOut[] = {
    "ANCHOR_DUPLICATED",
    "ANCHOR_NOT_UNIQUE",
    "ATTRIBUTE_IS_NOT_ALLOWED",
    "ATTRIBUTE_VALUE_REPLACED",
    "BAD_ATTRIBUTE_VALUE",
    "BAD_ATTRIBUTE_VALUE_REPLACED",
    "CANT_BE_NESTED",
    "COERCE_TO_ENDTAG",
    "CONTENT_AFTER_BODY",
    "DISCARDING_UNEXPECTED",
    "DOCTYPE_AFTER_TAGS",
    "DUPLICATE_FRAMESET",
    "ILLEGAL_NESTING",
    "INSERTING_TAG",
    "INVALID_NCR",
    "JOINING_ATTRIBUTE",
    "MALFORMED_COMMENT",
    "MALFORMED_COMMENT_DROPPING",
    "MALFORMED_COMMENT_EOS",
    "MALFORMED_COMMENT_WARN",
    "MALFORMED_DOCTYPE",
    "MISMATCHED_ATTRIBUTE_ERROR",
    "MISMATCHED_ATTRIBUTE_WARN",
    "MISSING_ATTRIBUTE",
    "MISSING_DOCTYPE",
    "MISSING_ENDTAG_BEFORE",
    "MISSING_ENDTAG_FOR",
    "MISSING_QUOTEMARK_OPEN",
    "MISSING_SEMICOLON",
    "MISSING_SEMICOLON_NCR",
    "MISSING_STARTTAG",
    "MISSING_TITLE_ELEMENT",
    "NON_MATCHING_ENDTAG",
    "OBSOLETE_ELEMENT",
    "PROPRIETARY_ATTRIBUTE",
    "PROPRIETARY_ATTR_VALUE",
    "PROPRIETARY_ELEMENT",
    "REMOVED_HTML5",
    "REPEATED_ATTRIBUTE",
    "REPLACING_ELEMENT",
    "REPLACING_UNEX_ELEMENT",
    "TAG_NOT_ALLOWED_IN",
    "TOO_MANY_ELEMENTS",
    "TOO_MANY_ELEMENTS_IN",
    "TRIM_EMPTY_ELEMENT",
    "UNESCAPED_AMPERSAND",
    "UNEXPECTED_ENDTAG",
    "UNEXPECTED_ENDTAG_ERR",
    "UNEXPECTED_ENDTAG_IN",
    "UNEXPECTED_END_OF_FILE",
    "UNEXPECTED_END_OF_FILE_ATTR",
    "UNEXPECTED_EQUALSIGN",
    "UNEXPECTED_GT",
    "UNEXPECTED_QUOTEMARK",
    "UNKNOWN_ENTITY",
    "XML_DECLARATION_DETECTED",
};

bool leftOut(uint code)
{
    const char *key = tidyErrorCodeAsKey(code);
    if (!key)
        return false;
    return std::binary_search(std::begin(kTidyMessagesLeftOut), std::end(kTidyMessagesLeftOut), key,
                              [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
}

// A validation leaves out the messages above; the Tidy tool keeps them all,
// since they say what it changed.
void addTidyMessages(const TidyRun &run, const Source &source, Result &result, bool validation)
{
    for (const RawMessage &m : run.messages) {
        int32_t category = 0;
        const int32_t type = typeOfLevel(m.level, category);
        if (type == 0 || (validation && m.level != TidyAccess && leftOut(m.code)))
            continue;
        addCodePointMessage(result, source, type, m.line, m.column, fromUtf8(m.text), category);
    }
}

// The text of <style> and <script> elements, checked by the engine's own
// checkers when the configuration asks for it.
void checkEmbedded(const Source &source, const HtmlCheckOptions &options, Result &result)
{
    const std::u16string &text = source.text();
    TagScanner scanner(text);
    MarkupToken t;
    int kind = 0; // 1 style, 2 script
    while (scanner.next(t)) {
        if (t.kind == TokenKind::StartTag) {
            const std::u16string_view name = std::u16string_view(text).substr(t.nameBegin, t.nameEnd - t.nameBegin);
            kind = 0;
            if (equalsIgnoreCase(name, "style"))
                kind = 1;
            else if (equalsIgnoreCase(name, "script")) {
                kind = 2;
                for (const MarkupAttribute &a : t.attributes) {
                    const std::u16string_view an = std::u16string_view(text).substr(a.nameBegin, a.nameEnd - a.nameBegin);
                    if (equalsIgnoreCase(an, "src"))
                        kind = 0; // an external script: its element holds no code
                    if (equalsIgnoreCase(an, "type") && a.hasValue) {
                        const std::u16string value =
                            asciiLower(std::u16string_view(text).substr(a.valueBegin, a.valueEnd - a.valueBegin));
                        if (value.find(u"javascript") == std::u16string::npos && value != u"module" && !value.empty())
                            kind = 0; // templates, JSON and other data
                    }
                }
            }
            continue;
        }
        if (t.kind == TokenKind::Text && kind == 1 && options.checkStyleSheets)
            checkCss(source, t.begin, t.end, result);
        else if (t.kind == TokenKind::Text && kind == 2 && options.checkScripts)
            checkJavaScript(source, t.begin, t.end, result);
        kind = 0;
    }
}

} // namespace

namespace {

// One large stack kept for the process and lent to one run at a time: a
// stack mapped and unmapped per run costs more than a small page's whole
// check. Its lowest pages are a guard; after a run the pages below the top
// megabyte go back to the system, so a deep document leaves none behind.
class KeptStack {
public:
    static constexpr size_t kGuardBytes = size_t(64) * 1024;
    static constexpr size_t kWarmBytes = size_t(1024) * 1024;

    // The stack, or null when another run has it or it cannot be mapped.
    void *borrow()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (busy_)
            return nullptr;
        if (!base_) {
            void *mapped = ::mmap(nullptr, kLargeStackBytes, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
            if (mapped == MAP_FAILED)
                return nullptr;
            if (::mprotect(mapped, kGuardBytes, PROT_NONE) != 0) {
                ::munmap(mapped, kLargeStackBytes);
                return nullptr;
            }
            base_ = mapped;
        }
        busy_ = true;
        return base_;
    }

    void giveBack()
    {
        ::madvise(static_cast<char *>(base_) + kGuardBytes, kLargeStackBytes - kGuardBytes - kWarmBytes,
                  MADV_DONTNEED);
        std::lock_guard<std::mutex> lock(mutex_);
        busy_ = false;
    }

private:
    std::mutex mutex_;
    void *base_ = nullptr;
    bool busy_ = false;
};

KeptStack &keptStack()
{
    static KeptStack *stack = keptForLife(new KeptStack); // never destroyed: a run may end during exit
    return *stack;
}

} // namespace

LargeStackThread::~LargeStackThread()
{
    if (running_) {
        pthread_join(thread_, nullptr);
        finish();
    }
}

bool LargeStackThread::start(std::function<void()> work)
{
    if (running_)
        return false;
    work_ = std::move(work);
    error_ = nullptr;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    // The kept stack when it is free; a stack of the thread's own otherwise.
    stack_ = keptStack().borrow();
    if (stack_)
        pthread_attr_setstack(&attributes, stack_, kLargeStackBytes);
    else
        pthread_attr_setstacksize(&attributes, kLargeStackBytes);
    const int rc = pthread_create(&thread_, &attributes, &LargeStackThread::entry, this);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        finish();
        return false;
    }
    running_ = true;
    return true;
}

void LargeStackThread::join()
{
    if (!running_)
        return;
    pthread_join(thread_, nullptr);
    running_ = false;
    finish();
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
}

void *LargeStackThread::entry(void *self)
{
    auto *thread = static_cast<LargeStackThread *>(self);
    try {
        thread->work_();
    } catch (...) {
        thread->error_ = std::current_exception();
    }
    return nullptr;
}

void LargeStackThread::finish()
{
    running_ = false;
    if (stack_)
        keptStack().giveBack();
    stack_ = nullptr;
}

bool runWithLargeStack(const std::function<void()> &work)
{
    LargeStackThread thread;
    if (!thread.start(work))
        return false;
    thread.join();
    return true;
}

int32_t tokenLengthAt(std::u16string_view line, size_t index)
{
    if (index >= line.size())
        return 0;
    // A message marks at most this much: on a line of megabytes with a
    // message at each "<", looking for each one's ">" took minutes.
    constexpr size_t kMaxMarked = 1000;
    line = line.substr(0, std::min(line.size(), index + kMaxMarked));
    if (line[index] == u'<') {
        const size_t close = line.find(u'>', index);
        return int32_t((close == std::u16string_view::npos ? line.size() : close + 1) - index);
    }
    auto isWordChar = [](char16_t c) { return isAsciiAlpha(c) || isAsciiDigit(c) || c == u'-' || c == u'_' || c >= 0x80; };
    if (!isWordChar(line[index]))
        return 1;
    size_t end = index;
    while (end < line.size() && isWordChar(line[end]))
        ++end;
    return int32_t(end - index);
}

void addCodePointMessage(Result &result, const Source &source, int32_t type, int32_t line, int32_t column,
                         std::u16string text, int32_t category)
{
    if (line < 1 || line > source.lineCount() || result.perType[(type >= 1 && type <= 4) ? type : 0] >= Result::kMaxMessages) {
        result.add(type, 0, 0, 0, std::move(text), category); // no place, or only counted as lost
        return;
    }
    const std::u16string_view lineText = source.line(line);
    const int32_t character = std::max<int32_t>(1, source.utf16Column(line, column));
    result.add(type, line, character, tokenLengthAt(lineText, size_t(character - 1)), std::move(text), category);
}

void checkHtml(const Source &source, const HtmlCheckOptions &options, Result &result)
{
    // PHP blocks are blanked in a copy that tidy and the engine's own checks
    // read.
    std::u16string blanked;
    const bool mayHavePhp = source.text().find(u"<?") != std::u16string::npos;
    if (mayHavePhp) {
        blanked = source.text();
        if (blankPhpBlocks(blanked, options.phpShortTags) > 0)
            result.flags3002 |= 0x20; // PHP code itself is not checked: the program offers its hint
    }
    const std::u16string &checked = mayHavePhp ? blanked : source.text();
    ConformanceOptions conformance;
    conformance.xmlSyntax = options.xmlSyntax;
    conformance.codePage = options.codePage;
    conformance.httpCharset = options.httpCharset;
    // A page small enough for one thread has its nesting measured on the
    // pass of the engine's own checks, before tidy; a larger one first, while
    // tidy's thread makes its UTF-8 copy, so that tidy can parse as soon as
    // the depth allows and the engine's own checks run beside it.
    const bool small = checked.size() < kBesideTidyUnits;
    TidyRun run;
    auto diagnose = [&run, &options](const std::string &utf8) {
        TidyDocument tidy(run, options.accessibility);
        if (tidy.parse(utf8) >= 0)
            tidyRunDiagnostics(tidy.doc());
    };
    // Tidy's UTF-8 copy is made where tidy runs.
    auto runTidy = [&] { diagnose(toUtf8(checked)); };
    std::promise<bool> parse; // whether tidy's thread goes on to parse
    LargeStackThread tidyThread; // joined before what it reads goes
    if (!small) {
        const std::shared_future<bool> mayParse = parse.get_future().share();
        const bool started = tidyThread.start([&checked, &diagnose, mayParse] {
            const std::string utf8 = toUtf8(checked);
            if (mayParse.get())
                diagnose(utf8);
        });
        if (!started)
            throw std::bad_alloc();
    }
    // The thread waits for its answer however this function is left.
    struct Answer {
        std::promise<bool> &promise;
        bool given = false;
        void give(bool value)
        {
            if (!given)
                promise.set_value(value);
            given = true;
        }
        ~Answer() { give(false); }
    } answer{parse};
    Result own;
    conformance.maxDepth = kMaxNestingDepth;
    DepthReport depth =
        small ? checkHtmlConformance(source, checked, conformance, own) : measureNestingDepth(checked, kMaxNestingDepth);
    // The measure taken on the tokens as tidy reads them, where the tree
    // built for the own checks leaves something out: once, for all that
    // need it.
    std::optional<DepthReport> rawReport;
    auto rawDepth = [&]() -> const DepthReport & {
        if (!rawReport)
            rawReport = measureNestingDepth(checked, kMaxNestingDepth);
        return *rawReport;
    };
    if (small && depth.droppedAttributes > 0 && !depth.exceeded) {
        // The tree keeps one of each repeated attribute; tidy reads them all.
        const DepthReport &raw = rawDepth();
        depth.mostAttributes = raw.mostAttributes;
        depth.mostAttributesAt = raw.mostAttributesAt;
        depth.attributeSquares = raw.attributeSquares;
        depth.attributeNameSquares = raw.attributeNameSquares;
        depth.longestAttributeName = raw.longestAttributeName;
        depth.longestAttributeNameAt = raw.longestAttributeNameAt;
    }
    if (small && !depth.exceeded && mayHoldForeignContent(checked)) {
        // Inside svg and math tidy nests each element in the one before,
        // where the tree leaves the foreign element or closes a paragraph:
        // thousands of "<p>x" lines there are as deep for tidy as thousands
        // of unclosed divs, and keep it as busy.
        const DepthReport foreign = measureForeignNestingDepth(checked, kMaxNestingDepth);
        depth.maxDepth = std::max(depth.maxDepth, foreign.maxDepth);
        if (foreign.exceeded) {
            depth.exceeded = true;
            depth.offset = foreign.offset;
        }
        depth.nestingWork = foreign.nestingWork;
        depth.deepestAt = foreign.deepestAt;
    } else if (small && !depth.exceeded && depth.maxDepth >= kNestingWorkDepth) {
        // The tree built for the own checks does not count how deep each
        // start tag opens for tidy.
        const DepthReport &raw = rawDepth();
        depth.nestingWork = raw.nestingWork;
        depth.deepestAt = raw.deepestAt;
    }
    const bool tooManyAttributes =
        depth.mostAttributes > kMaxAttributesPerTag || depth.attributeSquares > kMaxAttributeSquares;
    const bool tooLongAttributeNames = depth.attributeNameSquares > kMaxAttributeNameSquares;
    const bool tooMuchNesting = tooMuchNestingWork(depth.nestingWork, checked.size());
    answer.give(!depth.exceeded && !tooManyAttributes && !tooLongAttributeNames && !tooMuchNesting);
    auto addOwnMessages = [&] {
        for (Message &m : own.messages)
            result.add(m.type, m.line, m.character, m.length, std::move(m.text), m.category);
        result.truncated = result.truncated || own.truncated;
    };
    auto tooDeep = [&](const DepthReport &report) {
        const int32_t line = source.lineOf(report.offset);
        const int32_t character = source.characterOf(report.offset);
        result.add(1, line, character, tokenLengthAt(source.line(line), size_t(character - 1)),
                   u"Elements are nested more than " + number(int64_t(kMaxNestingDepth)) +
                       u" levels deep here; the document was not checked further. Close the elements "
                       u"that are left open.");
    };
    if (depth.exceeded) {
        tooDeep(depth);
    } else if (tooManyAttributes || tooLongAttributeNames || tooMuchNesting) {
        // Tidy compares each attribute of a tag with every other one, and
        // reads an attribute name again for each of its characters: a tag
        // with tens of thousands of attributes, or a name as long, would keep
        // it busy for a long time; so would much of a page nested deep.
        const size_t at = tooManyAttributes       ? depth.mostAttributesAt
                          : tooLongAttributeNames ? depth.longestAttributeNameAt
                                                  : depth.deepestAt;
        const int32_t line = source.lineOf(at);
        const int32_t character = source.characterOf(at);
        result.add(1, line, character, 1,
                   (!tooManyAttributes && !tooLongAttributeNames
                        ? std::u16string(u"Much of the page is nested deep, the deepest elements here")
                    : !tooManyAttributes ? u"This tag has an attribute name of " +
                                             number(int64_t(depth.longestAttributeName)) + u" characters"
                    : depth.mostAttributes > kMaxAttributesPerTag
                        ? u"This tag has " + number(int64_t(depth.mostAttributes)) + u" attributes, more than " +
                              number(int64_t(kMaxAttributesPerTag))
                        : u"This tag has " + number(int64_t(depth.mostAttributes)) +
                              u" attributes, and other tags of the page have many too") +
                       u": the markup parser's checks were left out; the other checks ran.");
        if (small)
            addOwnMessages();
        else
            checkHtmlConformance(source, checked, conformance, result);
    } else {
        if (small && stackRoomFor(depth.maxDepth)) {
            // A small page: starting a thread would cost more than it saves.
            runTidy();
        } else if (small) {
            // Nested too deep for this thread's stack.
            if (!runWithLargeStack(runTidy))
                throw std::bad_alloc();
        } else {
            // Tidy parses its UTF-8 copy on its own thread while the
            // engine's own checks read the text on this one.
            const DepthReport ownDepth = checkHtmlConformance(source, checked, conformance, own);
            if (ownDepth.exceeded)
                tooDeep(ownDepth);
            tidyThread.join();
        }
        // Tidy's messages first, as they were found.
        addTidyMessages(run, source, result, true);
        addOwnMessages();
    }
    tidyThread.join(); // where tidy did not parse, its thread is done with the copy: the stack goes back
    if (options.sgml && hasDtdDoctype(source.text()))
        checkSgml(source, result);
    if (options.xhtml) {
        // XHTML read as XML must be well-formed; one served as HTML is
        // parsed as HTML, and well-formedness is advice there. The named
        // references of the XHTML DTDs are known either way.
        XmlCheckOptions xml;
        xml.xhtmlEntities = asciiLower(std::u16string_view(source.text()).substr(0, 4096))
                                .find(u"-//w3c//dtd xhtml") != std::u16string::npos;
        xml.asWarnings = !options.xmlSyntax;
        checkXml(source, result, xml);
    }
    if (options.checkStyleSheets || options.checkScripts)
        checkEmbedded(source, options, result);
}

bool tidyDocument(const Source &source, std::u16string &output, Result &result, std::u16string &error)
{
    const DepthReport depth = measureNestingDepth(source.text(), kMaxNestingDepth);
    if (depth.exceeded) {
        error = u"Elements are nested more than " + number(int64_t(kMaxNestingDepth)) +
                u" levels deep (line " + number(source.lineOf(depth.offset)) + u"); Tidy cannot process the document.";
        return false;
    }
    if (depth.mostAttributes > kMaxAttributesPerTag || depth.attributeSquares > kMaxAttributeSquares) {
        error = u"Tags have too many attributes (one on line " + number(source.lineOf(depth.mostAttributesAt)) +
                u" has " + number(int64_t(depth.mostAttributes)) + u"); Tidy cannot process the document.";
        return false;
    }
    if (tooMuchNestingWork(depth.nestingWork, source.text().size())) {
        error = u"Much of the page is nested deep (" + number(int64_t(depth.maxDepth)) + u" levels on line " +
                number(source.lineOf(depth.deepestAt)) + u"); Tidy cannot process the document.";
        return false;
    }
    if (depth.attributeNameSquares > kMaxAttributeNameSquares) {
        error = u"An attribute name is " + number(int64_t(depth.longestAttributeName)) + u" characters long (line " +
                number(source.lineOf(depth.longestAttributeNameAt)) + u"); Tidy cannot process the document.";
        return false;
    }
    TidyRun run;
    std::string cleaned;
    int status = -1;
    const bool started = runWithLargeStack([&] {
        TidyDocument tidy(run, false);
        tidyOptSetInt(tidy.doc(), TidyNewline, TidyLF);
        const std::string utf8 = toUtf8(source.text());
        status = tidy.parse(utf8);
        if (status >= 0)
            status = tidyCleanAndRepair(tidy.doc());
        if (status >= 0 && status < 2) {
            TidyBuffer out;
            tidyBufInit(&out);
            if (tidySaveBuffer(tidy.doc(), &out) >= 0 && out.bp)
                cleaned.assign(reinterpret_cast<const char *>(out.bp), out.size);
            tidyBufFree(&out);
        }
    });
    if (!started)
        throw std::bad_alloc();
    addTidyMessages(run, source, result, false);
    if (status < 0) {
        error = u"Tidy could not read the document.";
        return false;
    }
    output = fromUtf8(cleaned);
    return status < 2;
}

} // namespace zntengine
