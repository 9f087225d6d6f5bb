// The script parser: SpiderMonkey's compiler, used for its syntax check
// only. A script is compiled and the compiled form thrown away; nothing of
// it ever runs (no global object is given anything to call, and no
// compiled script is executed).
//
// The compiler is bound to the thread that made its context, so one worker
// thread of this library owns it; checks from any thread are handed to it
// and waited for.
#include "JsBridge.h"

#include <js/CompilationAndEvaluation.h>
#include <js/CompileOptions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Modules.h>
#include <js/SourceText.h>
#include <jsapi.h>

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The worker's stack, and how much of it the compiler may use before it
// reports deep nesting as an error instead of running off the end.
constexpr size_t kWorkerStackBytes = size_t(256) * 1024 * 1024;
constexpr size_t kCompilerStackQuota = size_t(200) * 1024 * 1024;

JSClass globalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

struct Request {
    const char16_t *text = nullptr;
    size_t length = 0;
    int32_t goal = ZNT_JS_SCRIPT;
    ZntJsProblem *problem = nullptr;
    int32_t status = -1;
};

void copyMessage(ZntJsProblem *problem, const std::u16string &text)
{
    const size_t n = std::min(text.size(), sizeof(problem->message) / sizeof(char16_t) - 1);
    std::copy_n(text.data(), n, problem->message);
    problem->message[n] = 0;
}

std::u16string fromUtf8(const char *s)
{
    // The compiler's messages are ASCII with the odd quoted character.
    std::u16string out;
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    while (*p) {
        uint32_t cp = *p;
        int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        if (extra)
            cp &= 0x3F >> extra;
        ++p;
        while (extra-- > 0 && (*p & 0xC0) == 0x80)
            cp = (cp << 6) | (*p++ & 0x3F);
        if (cp > 0xFFFF) {
            out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

// Goals compiled as the body of a function.
bool isFunctionBody(int32_t goal)
{
    return goal == ZNT_JS_HANDLER || goal == ZNT_JS_COMMONJS;
}

// The offset of a line (1-based) and column (0-based, in code points).
size_t offsetAt(std::u16string_view text, int32_t line, int32_t column)
{
    size_t at = 0;
    for (int32_t l = 1; l < line && at < text.size(); ++at)
        if (text[at] == u'\n')
            ++l;
    for (int32_t c = 0; c < column && at < text.size(); ++c)
        at += (at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF) ? 2 : 1;
    return at;
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' || c == 0xA0 ||
           c == 0xFEFF;
}

// A "}" with nothing open closes a function body early, and the compiler
// reports what follows it as garbage after the function: the error is the
// "}" itself, the last one before that place.
void pointAtStrayBrace(std::u16string_view text, ZntJsProblem &problem)
{
    if (!std::u16string_view(problem.message).starts_with(u"Unexpected garbage after function body"))
        return;
    const size_t brace = text.substr(0, offsetAt(text, problem.line, problem.column)).rfind(u'}');
    if (brace == std::u16string_view::npos)
        return;
    problem.line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < brace; ++i)
        if (text[i] == u'\n') {
            ++problem.line;
            lineStart = i + 1;
        }
    problem.column = 0;
    for (size_t i = lineStart; i < brace; ++i)
        problem.column += (text[i] >= 0xDC00 && text[i] <= 0xDFFF && i > lineStart) ? 0 : 1;
    copyMessage(&problem, u"Unexpected '}': nothing is open here.");
}

// "with" at the offset opens import attributes: a module name's closing
// quote before it, "{" after it.
bool isAttributesKeyword(std::u16string_view text, size_t at)
{
    if (at == 0 || text.substr(at, 4) != u"with")
        return false;
    size_t after = at + 4;
    while (after < text.size() && isBlank(text[after]))
        ++after;
    size_t before = at;
    while (before > 0 && isBlank(text[before - 1]))
        --before;
    return after < text.size() && text[after] == u'{' && before > 0 &&
           (text[before - 1] == u'"' || text[before - 1] == u'\'');
}

// Where the text given to the compiler differs from the document's: the
// span [begin, end) of the compiler's text replaced a "with", and a column
// after end on end's line is shift more in the document.
struct Rewrite {
    size_t begin, end;
    int32_t shift;
};

// The text with the first limit import attributes' "with" read as "assert".
// That keyword must stand on the module name's line, so a line break before
// "with" moves to after "assert".
std::u16string withAssertions(std::u16string_view text, size_t limit, std::vector<Rewrite> &rewrites)
{
    std::u16string out;
    out.reserve(text.size() + 64);
    size_t done = 0;
    for (size_t at = text.find(u"with"); at != std::u16string_view::npos && rewrites.size() < limit;
         at = text.find(u"with", at + 4)) {
        if (!isAttributesKeyword(text, at))
            continue;
        size_t from = at;
        while (isBlank(text[from - 1]))
            --from; // stops at the quote
        const size_t lastBreak = text.substr(from, at - from).rfind(u'\n');
        if (lastBreak == std::u16string_view::npos)
            from = at; // all on one line: only the word changes
        out.append(text.substr(done, from - done));
        Rewrite r{out.size(), 0, -2};
        if (lastBreak == std::u16string_view::npos) {
            out += u"assert";
        } else {
            out += u" assert";
            for (size_t i = from; i < at; ++i)
                if (text[i] == u'\n' || text[i] == u'\r')
                    out += text[i];
            r.shift = int32_t(at + 4 - (from + lastBreak + 1));
        }
        r.end = out.size();
        rewrites.push_back(r);
        done = at + 4;
    }
    out.append(text.substr(done));
    return out;
}

class Compiler {
public:
    static Compiler &instance()
    {
        static Compiler *compiler = new Compiler(); // never destroyed: its thread lives with the process
        return *compiler;
    }

    int32_t check(Request &request)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!started_)
            return -1;
        idle_.wait(lock, [&] { return current_ == nullptr; });
        current_ = &request;
        done_ = false;
        wake_.notify_all();
        finished_.wait(lock, [&] { return done_; });
        current_ = nullptr;
        idle_.notify_all();
        return request.status;
    }

private:
    // At exit the compiler is shut down before the library's own static
    // objects go, while its helper threads can still be stopped.
    static void shutDownAtExit()
    {
        Compiler &c = instance();
        std::unique_lock<std::mutex> lock(c.mutex_);
        if (!c.started_)
            return;
        c.idle_.wait(lock, [&] { return c.current_ == nullptr; });
        c.quit_ = true;
        c.wake_.notify_all();
        c.finished_.wait(lock, [&] { return !c.started_; });
    }

    Compiler()
    {
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0)
            return;
        pthread_attr_setstacksize(&attributes, kWorkerStackBytes);
        pthread_t thread;
        std::unique_lock<std::mutex> lock(mutex_);
        if (pthread_create(&thread, &attributes, &Compiler::threadMain, this) == 0) {
            pthread_detach(thread);
            ready_.wait(lock, [&] { return initialised_; });
        }
        pthread_attr_destroy(&attributes);
    }

    static void *threadMain(void *self)
    {
        static_cast<Compiler *>(self)->run();
        return nullptr;
    }

    void run()
    {
        JSContext *cx = nullptr;
        if (JS_Init()) {
            cx = JS_NewContext(JS::DefaultHeapMaxBytes);
            if (cx && !JS::InitSelfHostedCode(cx)) {
                JS_DestroyContext(cx);
                cx = nullptr;
            }
        }
        if (cx)
            JS_SetNativeStackQuota(cx, kCompilerStackQuota);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            started_ = cx != nullptr;
            initialised_ = true;
            ready_.notify_all();
        }
        if (!cx)
            return;
        {
            JS::RealmOptions options;
            JS::RootedObject global(cx,
                                    JS_NewGlobalObject(cx, &globalClass, nullptr, JS::FireOnNewGlobalHook, options));
            if (global)
                serve(cx, global);
        }
        shutDown(cx);
    }

    void serve(JSContext *cx, JS::HandleObject global)
    {
        JSAutoRealm realm(cx, global);
        std::atexit(&Compiler::shutDownAtExit);
        while (true) {
            Request *request = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return quit_ || (current_ != nullptr && !done_); });
                if (quit_)
                    break;
                request = current_;
            }
            request->status = compile(cx, *request);
            JS_GC(cx); // what the compiler made is garbage now
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
            finished_.notify_all();
        }
    }

    void shutDown(JSContext *cx)
    {
        JS_DestroyContext(cx);
        JS_ShutDown();
        std::lock_guard<std::mutex> lock(mutex_);
        started_ = false;
        done_ = true; // a request still waiting gets its -1
        finished_.notify_all();
    }

    // One compile for a goal; true when it succeeded. On failure the
    // exception stays pending.
    static bool compileAs(JSContext *cx, std::u16string_view text, int32_t goal)
    {
        JS::CompileOptions options(cx);
        options.setFileAndLine("document", 1);
        options.importAssertions = true; // "assert {type: 'json'}" after a module name
        JS::SourceText<char16_t> source;
        if (!source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed))
            return false;
        if (goal == ZNT_JS_MODULE) {
            JS::RootedObject module(cx, JS::CompileModule(cx, options, source));
            return module != nullptr;
        }
        if (isFunctionBody(goal)) {
            JS::RootedObjectVector scope(cx);
            // node runs a CommonJS file as the body of a function of these.
            static const char *const commonJs[] = {"exports", "require", "module", "__filename", "__dirname"};
            static const char *const handler[] = {"event"};
            const bool cjs = goal != ZNT_JS_HANDLER;
            JS::RootedFunction function(cx, JS::CompileFunction(cx, scope, options, cjs ? "module" : "handler",
                                                                cjs ? 5 : 1, cjs ? commonJs : handler, source));
            return function != nullptr;
        }
        JS::RootedScript script(cx, JS::Compile(cx, options, source));
        return script != nullptr;
    }

    // Takes the pending error into the problem; false when there is none.
    static bool takeError(JSContext *cx, ZntJsProblem *problem, bool handler = false)
    {
        if (!JS_IsExceptionPending(cx)) {
            problem->line = 0;
            problem->column = 0;
            copyMessage(problem, u"The script could not be compiled (out of memory).");
            return false;
        }
        JS::ExceptionStack stack(cx);
        if (!JS::StealPendingExceptionStack(cx, &stack))
            return false;
        JS::ErrorReportBuilder builder(cx);
        if (!builder.init(cx, stack, JS::ErrorReportBuilder::NoSideEffects) || !builder.report()) {
            JS_ClearPendingException(cx);
            return false;
        }
        const JSErrorReport *report = builder.report();
        problem->line = int32_t(report->lineno);
        problem->column = int32_t(report->column);
        if (handler) // the compiler counts the "function (event) {" line it puts before a body
            problem->line = std::max(1, problem->line - 1);
        std::u16string text = report->message() ? fromUtf8(report->message().c_str()) : u"syntax error";
        // The compiler names a literal by its quotes ("\"\" string literal").
        for (const auto &[quoted, plain] : {std::pair<std::u16string_view, std::u16string_view>{u"\"\" string literal", u"string literal"},
                                           {u"'' string literal", u"string literal"},
                                           {u"`` literal", u"template literal"}})
            if (text.starts_with(quoted))
                text = std::u16string(plain) + text.substr(quoted.size());
        if (!text.empty() && text[0] >= u'a' && text[0] <= u'z')
            text[0] = char16_t(text[0] - 32);
        if (!text.empty() && text.back() != u'.')
            text += u'.';
        copyMessage(problem, text);
        JS_ClearPendingException(cx);
        return true;
    }

    // The script failed for module syntax that only a module may hold:
    // import and export declarations, import.meta.
    static bool hasModuleSyntax(const ZntJsProblem &problem)
    {
        const std::u16string_view text(problem.message);
        return text.find(u"may only appear at top level of a module") != std::u16string_view::npos ||
               text.find(u"mport.meta may only appear in a module") != std::u16string_view::npos;
    }

    // The script failed where a module would not: an await at its top level,
    // or (CommonJS) a name node gives the file's function declared again.
    static bool failsOnlyOutsideModules(const ZntJsProblem &problem)
    {
        const std::u16string_view text(problem.message);
        if (text.find(u"wait is only valid in async functions") != std::u16string_view::npos ||
            text.find(u"await (... of ...) is only valid in async functions") != std::u16string_view::npos)
            return true;
        if (!text.starts_with(u"Redeclaration of formal parameter "))
            return false;
        const std::u16string_view name = text.substr(34, text.find_last_not_of(u'.') - 33);
        for (std::u16string_view own : {u"exports", u"require", u"module", u"__filename", u"__dirname"})
            if (name == own)
                return true;
        return false;
    }

    // Compiles for the request's goal, trying a module where the goal says
    // a module may be meant. 0: compiled; 1: the error is in problem; -1 the
    // compiler failed.
    static int32_t compileForGoal(JSContext *cx, std::u16string_view text, int32_t goal, ZntJsProblem &problem)
    {
        const int32_t first = goal == ZNT_JS_COMMONJS_OR_MODULE ? ZNT_JS_COMMONJS : goal;
        if (compileAs(cx, text, first))
            return 0;
        if (!takeError(cx, &problem, isFunctionBody(first)))
            return -1;
        if (isFunctionBody(first))
            pointAtStrayBrace(text, problem);
        if (goal != ZNT_JS_SCRIPT && goal != ZNT_JS_COMMONJS_OR_MODULE)
            return 1;
        const bool moduleSyntax = hasModuleSyntax(problem);
        if (!moduleSyntax && !failsOnlyOutsideModules(problem))
            return 1;
        if (compileAs(cx, text, ZNT_JS_MODULE))
            return 0;
        // The module's own error is the better one once module syntax was
        // what the script needed; otherwise the script's stands.
        ZntJsProblem asModule{};
        if (takeError(cx, &asModule) && moduleSyntax)
            problem = asModule;
        return 1;
    }

    static int32_t compile(JSContext *cx, Request &request)
    {
        std::u16string_view text(request.text, request.length);
        // A "#!" line is a comment to node; a function body knows none.
        std::u16string withoutHashbang;
        if ((request.goal == ZNT_JS_COMMONJS || request.goal == ZNT_JS_COMMONJS_OR_MODULE) &&
            text.starts_with(u"#!")) {
            withoutHashbang = text;
            withoutHashbang[0] = withoutHashbang[1] = u'/';
            text = withoutHashbang;
        }
        ZntJsProblem &problem = *request.problem;
        const int32_t status = compileForGoal(cx, text, request.goal, problem);
        if (status != 1 || !isAttributesKeyword(text, offsetAt(text, problem.line, problem.column)))
            return status;
        // Import attributes ("with {type: 'json'}") are newer than this
        // compiler, which reads the same clause after "assert": read every
        // clause that way. Should the compiler then stumble on one of them,
        // the clauses before it are read so, and it is left as written for
        // an error in the document's own words.
        size_t limit = std::u16string::npos;
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<Rewrite> rewrites;
            const std::u16string asAssertions = withAssertions(text, limit, rewrites);
            ZntJsProblem again{};
            const int32_t retried = compileForGoal(cx, asAssertions, request.goal, again);
            if (retried != 1)
                return retried;
            const size_t at = offsetAt(asAssertions, again.line, again.column);
            const auto inside = std::find_if(rewrites.begin(), rewrites.end(),
                                             [&](const Rewrite &r) { return at >= r.begin && at < r.end; });
            if (inside != rewrites.end() && pass == 0) {
                limit = size_t(inside - rewrites.begin());
                continue;
            }
            if (inside != rewrites.end())
                return 1; // the first error stands
            for (const Rewrite &r : rewrites)
                if (r.end <= at && asAssertions.find(u'\n', r.end) >= at)
                    again.column += r.shift;
            problem = again;
            return 1;
        }
        return 1;
    }

    std::mutex mutex_;
    std::condition_variable ready_, wake_, finished_, idle_;
    bool initialised_ = false;
    bool started_ = false;
    bool done_ = false;
    bool quit_ = false;
    Request *current_ = nullptr;
};

int32_t checkScript(const char16_t *text, size_t length, int32_t goal, ZntJsProblem *problem)
{
    if (!problem || (!text && length > 0))
        return -1;
    Request request;
    request.text = text ? text : u"";
    request.length = length;
    request.goal = goal;
    request.problem = problem;
    return Compiler::instance().check(request);
}

const ZntJsFunctions functions = {zntengine::kJsVersion, &checkScript};

} // namespace

extern "C" __attribute__((visibility("default"))) const ZntJsFunctions *zntValidatorJsFunctions()
{
    return &functions;
}
