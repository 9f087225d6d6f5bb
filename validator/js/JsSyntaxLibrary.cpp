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
    static bool compileAs(JSContext *cx, const Request &request, int32_t goal)
    {
        JS::CompileOptions options(cx);
        options.setFileAndLine("document", 1);
        JS::SourceText<char16_t> source;
        if (!source.init(cx, request.text, request.length, JS::SourceOwnership::Borrowed))
            return false;
        if (goal == ZNT_JS_MODULE) {
            JS::RootedObject module(cx, JS::CompileModule(cx, options, source));
            return module != nullptr;
        }
        if (goal == ZNT_JS_HANDLER) {
            JS::RootedObjectVector scope(cx);
            const char *arguments[] = {"event"};
            JS::RootedFunction handler(cx, JS::CompileFunction(cx, scope, options, "handler", 1, arguments, source));
            return handler != nullptr;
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

    static bool needsModule(const ZntJsProblem &problem)
    {
        const std::u16string_view text(problem.message);
        return text.find(u"may only appear at top level of a module") != std::u16string_view::npos ||
               text.find(u"import.meta may only appear in a module") != std::u16string_view::npos ||
               text.find(u"await is only valid in async functions") != std::u16string_view::npos;
    }

    static int32_t compile(JSContext *cx, Request &request)
    {
        if (compileAs(cx, request, request.goal))
            return 0;
        if (!takeError(cx, request.problem, request.goal == ZNT_JS_HANDLER))
            return -1;
        if (request.goal == ZNT_JS_SCRIPT && needsModule(*request.problem)) {
            ZntJsProblem asModule{};
            if (compileAs(cx, request, ZNT_JS_MODULE))
                return 0;
            // The module's own error is the better one once module syntax
            // was what the script needed.
            if (takeError(cx, &asModule))
                *request.problem = asModule;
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
