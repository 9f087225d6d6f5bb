// The 58 entry points of the engine library. Each one takes the engine lock,
// finds its handle (any unknown handle gives a negative result, 0 or null)
// and never lets an exception out.
#include "validator/ZntValidatorApi.h"

#include "Cookies.h"
#include "Dialogs.h"
#include "Engine.h"
#include "Lookups.h"
#include "Settings.h"
#include "Text.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <type_traits>
#include <unordered_map>

// C linkage keeps the plain function name, so a program can look an entry point up by that name at
// run time. The default visibility exports it even when the library is built with its symbols
// hidden.
#define ZNT_EXPORT extern "C" __attribute__((visibility("default")))

namespace zntengine {
namespace {

// What the entry points share, one set for the whole process. It owns every object behind a
// handle, and the global values that belong to no handle. Code reaches it through state() and must
// hold the mutex while using it, which guarded() sees to.
struct EngineState {
    // Recursive because a thread may take it twice: ZNTOpenValidatorOptions holds it while the
    // options window is opened, and the window's setting callbacks come back through
    // findConfiguration(), which locks again. A plain mutex would not allow that.
    std::recursive_mutex mutex;
    std::unordered_map<int32_t, std::unique_ptr<Object>> objects;
    // Handles count up from 1 and are not used again after being freed, so an old handle stays
    // unknown instead of reaching a newer object. 0 and negative numbers are left for "nothing"
    // and failure.
    int32_t nextHandle = 1;
    std::map<int32_t, int32_t> globalInts;
    std::map<int32_t, std::u16string> globalStrings;
    std::map<int32_t, uint32_t> globalFlags;
    ZNTSpellCheckCallback spellCheck = nullptr;
    ZNTSpellDictionaryNameCallback dictionaryName = nullptr;
    std::u16string scratch;
    CookieJar cookies;
    // The settings key of the configuration last read or stored, where the
    // day of an update check is kept as soon as it is recorded.
    std::u16string settingsKey;
};

// Built on the first call, with initialization the language makes thread-safe, so it does not
// depend on the order in which static objects of other files are set up.
EngineState &state()
{
    static EngineState s;
    return s;
}

Object *find(int32_t handle)
{
    auto &objects = state().objects;
    auto it = objects.find(handle);
    return it == objects.end() ? nullptr : it->second.get();
}

// A live handle of another kind counts as unknown: a job's handle given where a configuration is
// wanted yields null.
Object *find(int32_t handle, ObjectKind kind)
{
    Object *o = find(handle);
    return o && o->kind == kind ? o : nullptr;
}

// Takes ownership and returns the new handle. The last handle given out is INT32_MAX - 1; after
// that the counter stays put instead of overflowing, the object is destroyed on return and the
// caller gets -1.
int32_t addObject(std::unique_ptr<Object> object)
{
    auto &s = state();
    if (s.nextHandle == INT32_MAX)
        return -1;
    const int32_t handle = s.nextHandle++;
    s.objects.emplace(handle, std::move(object));
    return handle;
}

// Keeps a text built for one call alive after the call returns. There is a single buffer, so the
// pointer holds only until the next text goes through here, from whichever entry point; callers
// copy it before asking for another.
const ZNTChar *scratch(std::u16string text)
{
    state().scratch = std::move(text);
    return state().scratch.c_str();
}

// An empty text means the lookup found nothing to tell, and becomes null without touching the
// buffer.
const ZNTChar *scratchAscii(std::string_view text)
{
    return text.empty() ? nullptr : scratch(fromUtf8(text));
}

// Null counts as an empty text, so the entry points need no null test of their own. Other texts
// must end in a zero unit, as the length is found by searching for it.
std::u16string_view view(const ZNTChar *text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

// Runs body under the engine lock; any exception gives fallback.
template <typename R, typename F>
R guarded(R fallback, F &&body)
{
    // The lock is taken inside the try block, so a failure to lock also ends in the fallback.
    // Nothing may be thrown past this point, because the callers come in through a C interface.
    // The mutex is released after body has produced its value.
    try {
        std::lock_guard lock(state().mutex);
        return body();
    } catch (...) {
        return fallback;
    }
}

int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Day number of today as the update check counts days.
int32_t todayDayNumber()
{
    const std::time_t t = std::time(nullptr);
    std::tm tmValue{};
    // Local time, so the day changes at local midnight; localtime_r fills our own struct instead
    // of a buffer shared by the process.
    localtime_r(&t, &tmValue);
    // Uses average year and month lengths, so the number is only meaningful against others made by
    // this formula. With tm_year 100, tm_mon 0 and tm_mday 1 it is 730480 + 30.44 + 1 + 0.5 =
    // 730511.94, cut to 730511.
    const double d = (tmValue.tm_year + 1900) * 365.24 + (tmValue.tm_mon + 1) * 30.44 + tmValue.tm_mday + 0.5;
    return int32_t(d);
}

int32_t resultInteger(const Result &r, int32_t id)
{
    // The counts are taken from the list at each call, so the note added by Result::finish() is
    // part of 6003 and 6007. An identifier not listed gives 0, not a failure.
    switch (id) {
    case 6000: return r.count(1);
    case 6001: return r.count(2);
    case 6002: return r.hasOutput ? int32_t(r.output.size()) : 0;
    case 6003: return int32_t(r.messages.size());
    case 6007: return r.count(4);
    case 6008: return r.count(3);
    case 6023: return r.outputCodePage;
    case 6024: return r.outputSignature;
    default: return 0;
    }
}

uint32_t resultFlags(const Result &r, int32_t id)
{
    switch (id) {
    case 3000: return r.flags3000;
    case 3001: return r.flags3001;
    case 3002: return r.flags3002;
    default: return 0;
    }
}

const Message *message(const Object *o, int32_t index)
{
    // Messages are numbered from 1. The test for less than 1 comes before the conversion to
    // size_t, where a negative index would turn into a huge one. Objects without a result, such as
    // configurations, give null.
    if (!o || !o->result || index < 1 || size_t(index) > o->result->messages.size())
        return nullptr;
    return &o->result->messages[size_t(index) - 1];
}

} // namespace

// The options window's callbacks come in here rather than through an entry point, so it locks for
// itself. The lock covers the lookup only: the pointer lasts until the handle is freed, so it is
// looked up for each use and not kept.
Object *findConfiguration(int32_t handle)
{
    std::lock_guard lock(state().mutex);
    return find(handle, ObjectKind::Configuration);
}

} // namespace zntengine

using namespace zntengine;

ZNT_EXPORT int32_t ZNTFreeHandle(int32_t handle, int32_t)
{
    // erase() returns how many entries it removed, so freeing a handle twice gives -1 the second
    // time. The object goes with its texts, messages and output lines, and pointers handed out to
    // them end here.
    return guarded<int32_t>(-1, [&] { return state().objects.erase(handle) ? 0 : -1; });
}

ZNT_EXPORT int32_t ZNTFreeObject(ZNTCookieObject *object)
{
    // Releases what ZNTGetCookies returned. It needs no lock, as the object belongs to the caller
    // alone. The text goes first because its pointer is read from the object, and with delete[]
    // because it was allocated as an array.
    if (!object)
        return -1;
    delete[] object->text;
    delete object;
    return 0;
}

// A fixed answer that reads no shared state, so it takes no lock. The other one-line entry points
// below do the same with -1 or null.
ZNT_EXPORT int32_t ZNTHandle(int32_t, int32_t) { return -1; }

ZNT_EXPORT int32_t ZNTDisplayHelpW(ZNTWindow owner, int32_t action, const ZNTChar *target, int32_t flags)
{
    // A null target becomes an empty text, which displayHelp() answers with -1 for every action.
    return guarded<int32_t>(-1, [&] { return displayHelp(owner, action, std::u16string(view(target)), flags); });
}

ZNT_EXPORT int32_t ZNTDisplayMessage(ZNTWindow owner, int32_t dialogId, int32_t flags)
{
    // The lock is held until displayMessage() returns, so calls from other threads wait until
    // then.
    return guarded<int32_t>(-1, [&] { return displayMessage(owner, dialogId, flags); });
}

ZNT_EXPORT int32_t ZNTDisplayHelp(ZNTWindow owner, int32_t action, const char *target, int32_t flags)
{
    return guarded<int32_t>(-1, [&] {
        // The narrow form takes its target as UTF-8 and then follows the same path as the wide
        // one.
        return displayHelp(owner, action, fromUtf8(target ? std::string_view(target) : std::string_view()), flags);
    });
}

ZNT_EXPORT ZNTCookieObject *ZNTGetCookies(const ZNTChar *url)
{
    return guarded<ZNTCookieObject *>(nullptr, [&]() -> ZNTCookieObject * {
        const std::u16string header = state().cookies.headerFor(view(url), nowSeconds());
        if (header.empty())
            return nullptr;
        // The caller gets a copy of its own, since the header text ends with this call. One unit
        // more is needed for the closing zero: a header of 3 units takes 4. ZNTFreeObject releases
        // both allocations.
        auto *text = new ZNTChar[header.size() + 1];
        std::copy(header.begin(), header.end(), text);
        text[header.size()] = 0;
        return new ZNTCookieObject{0, text};
    });
}

ZNT_EXPORT int32_t ZNTGetFlag(int32_t handle, int32_t id, uint32_t mask)
{
    return guarded<int32_t>(-1, [&]() -> int32_t {
        const Object *o = find(handle);
        if (!o)
            return -1;
        // Results refuse ZNTSetFlag, so a result's bits come from its own flag words, while a
        // configuration's come from the words set on it.
        const uint32_t word = (o->result ? resultFlags(*o->result, id) : 0) | o->flagWord(id);
        // A mask of 0 asks for the whole word; the top bit is left out so that the answer cannot
        // be negative and pass for a failure. With another mask one common bit is enough: word 6
        // gives 1 for mask 4 or 12, and 0 for mask 1.
        if (mask == 0)
            return int32_t(word & 0x7FFFFFFFu);
        return (word & mask) ? 1 : 0;
    });
}

ZNT_EXPORT int32_t ZNTGetFlag2(int32_t id, uint32_t mask)
{
    return guarded<int32_t>(-1, [&]() -> int32_t {
        // Looked up with find(), because operator[] would add an entry for each identifier merely
        // asked about.
        auto it = state().globalFlags.find(id);
        const uint32_t word = it == state().globalFlags.end() ? 0 : it->second;
        return mask == 0 ? int32_t(word & 0x7FFFFFFFu) : ((word & mask) ? 1 : 0);
    });
}

// Gives -1 and leaves the caller's output pointer unwritten; the EZ form below returns its value
// directly. The other pairs of this kind work alike.
ZNT_EXPORT int32_t ZNTGetInteger4W(int32_t, int32_t, const ZNTChar *, int32_t *) { return -1; }

ZNT_EXPORT int32_t ZNTGetInteger4EZW(int32_t handle, int32_t id, const ZNTChar *name)
{
    return guarded<int32_t>(-1, [&]() -> int32_t {
        // The handle only has to be live, of whatever kind: the answers below depend on the name
        // alone.
        const Object *o = find(handle);
        if (!o)
            return -1;
        const std::u16string_view n = view(name);
        switch (id) {
        case 21003: return elementTakesEndTag(n) ? 1 : 0;
        case 21006:
        case 21008: return isKnownCssProperty(n) ? 1 : 0;
        case 21007: return isKnownElement(n) ? 1 : 0;
        case 21010: return isKnownFunction(n) ? 1 : 0;
        case 23000: return -1; // no named items (links) in results
        default: return -1;
        }
    });
}

ZNT_EXPORT int32_t ZNTGetInteger5W(int32_t, const ZNTChar *, int32_t *) { return -1; }

ZNT_EXPORT int32_t ZNTGetInteger5EZW(int32_t id, const ZNTChar *text)
{
    return guarded<int32_t>(-1, [&]() -> int32_t {
        if (id == 25013)
            return isBinaryMediaType(view(text)) ? 1 : 0;
        return -1;
    });
}

ZNT_EXPORT int32_t ZNTGetInteger(int32_t, int32_t, int32_t *) { return -1; }

ZNT_EXPORT int32_t ZNTGetIntegerEZ(int32_t handle, int32_t id)
{
    return guarded<int32_t>(-1, [&]() -> int32_t {
        const Object *o = find(handle);
        if (!o)
            return -1;
        // For a result, identifiers 6000 to 6999 are worked out from its contents. Others come
        // from the stored integers, where one never set reads as 0, so that -1 still means an
        // unknown handle.
        if (o->result && id >= 6000 && id < 7000)
            return resultInteger(*o->result, id);
        return o->intValue(id, 0);
    });
}

ZNT_EXPORT int32_t ZNTGetInteger2(int32_t, int32_t, int32_t, int32_t *) { return -1; }

ZNT_EXPORT int32_t ZNTGetInteger2EZ(int32_t handle, int32_t id, int32_t index)
{
    return guarded<int32_t>(-1, [&]() -> int32_t {
        // Result objects are made only in ZNTRunJob, which gives them their result, so o->result
        // can be used here without a test.
        const Object *o = find(handle, ObjectKind::Result);
        if (!o)
            return -1;
        // This count belongs to the result as a whole, so it is answered under index 0 before the
        // message lookup, which starts at 1.
        if (id == 15016)
            return index == 0 ? o->result->quotedCount : -1;
        const Message *m = message(o, index);
        if (!m)
            return -1;
        switch (id) {
        case 15000: return m->type;
        case 15001: return m->line;
        case 15002: return m->character;
        case 15003: return m->length;
        case 15013: return m->category;
        default: return -1;
        }
    });
}

ZNT_EXPORT int32_t ZNTGetInteger3(int32_t, int32_t *) { return -1; }

ZNT_EXPORT int32_t ZNTGetInteger3EZ(int32_t id)
{
    return guarded<int32_t>(-1, [&]() -> int32_t {
        // Answered before the stored values, so a value set under this identifier cannot replace
        // the version.
        if (id == 16000)
            return ENGINE_VERSION_NUMBER;
        auto it = state().globalInts.find(id);
        return it == state().globalInts.end() ? 0 : it->second;
    });
}

ZNT_EXPORT int32_t ZNTGetInteger6(int32_t, int32_t, int32_t *) { return -1; }
ZNT_EXPORT int32_t ZNTGetInteger6EZ(int32_t, int32_t) { return -1; }
ZNT_EXPORT int32_t ZNTGetInteger7(int32_t, int32_t, int32_t *) { return -1; }
ZNT_EXPORT int32_t ZNTGetInteger7EZ(int32_t, int32_t) { return -1; }

ZNT_EXPORT int32_t ZNTGetNewHandle(int32_t kind)
{
    return guarded<int32_t>(-1, [&]() -> int32_t {
        if (kind == ENGINE_HANDLE_CONFIGURATION)
            return addObject(std::make_unique<Object>(ObjectKind::Configuration));
        if (kind == ENGINE_HANDLE_JOB)
            return addObject(std::make_unique<Object>(ObjectKind::Job));
        // Results cannot be asked for here; their handles come from ZNTRunJob.
        return -1;
    });
}

ZNT_EXPORT int32_t ZNTGetNumberOfHandles(void)
{
    return guarded<int32_t>(-1, [] { return int32_t(state().objects.size()); });
}

ZNT_EXPORT const ZNTChar *ZNTGetStringW(int32_t handle, int32_t id)
{
    return guarded<const ZNTChar *>(nullptr, [&]() -> const ZNTChar * {
        const Object *o = find(handle);
        // Works for jobs too, which is how a caller reads the error text of a failed run. The
        // pointer leads to the stored text itself and lasts until that text is set again or the
        // handle is freed.
        const std::u16string *s = o ? configurationString(*o, id) : nullptr;
        return s ? s->c_str() : nullptr;
    });
}

ZNT_EXPORT const ZNTChar *ZNTGetString2W(int32_t handle, int32_t id, int32_t index)
{
    return guarded<const ZNTChar *>(nullptr, [&]() -> const ZNTChar * {
        const Object *o = find(handle, ObjectKind::Result);
        if (!o)
            return nullptr;
        // Output lines are numbered from 0 but messages from 1: index 0 is the first output line
        // here, and null under 12001.
        if (id == 12000) {
            const Result &r = *o->result;
            if (!r.hasOutput || index < 0 || size_t(index) >= r.output.size())
                return nullptr;
            return r.output[size_t(index)].c_str();
        }
        if (id == 12001) {
            const Message *m = message(o, index);
            return m ? m->text.c_str() : nullptr;
        }
        return nullptr;
    });
}

ZNT_EXPORT const ZNTChar *ZNTGetString3W(int32_t id)
{
    return guarded<const ZNTChar *>(nullptr, [&]() -> const ZNTChar * {
        switch (id) {
        case 17000: return u"Vandrel validator engine 15.0600 (libtidy and libxml2)";
        case 17013:
            return u"The new document was made from a template. Replace the placeholder texts and save "
                   u"it under a name of your own.";
        default: break;
        }
        // The pointer leads into the stored text and lasts until ZNTSetString3W sets the same
        // identifier again. The fixed texts above come first and cannot be replaced that way.
        auto it = state().globalStrings.find(id);
        return it == state().globalStrings.end() ? nullptr : it->second.c_str();
    });
}

ZNT_EXPORT const ZNTChar *ZNTGetString4W(int32_t, int32_t, int32_t, int32_t) { return nullptr; }

ZNT_EXPORT const ZNTChar *ZNTGetString5W(int32_t id, const ZNTChar *key)
{
    return guarded<const ZNTChar *>(nullptr, [&]() -> const ZNTChar * {
        // These answers share the scratch buffer: a description must be copied before the page for
        // the same key is asked for.
        switch (id) {
        case 24008: return scratchAscii(cssPropertyDescription(view(key)));
        case 24009: return scratchAscii(elementDescription(view(key)));
        case 24011: return scratchAscii(functionDescription(view(key)));
        case 24108: return scratchAscii(cssPropertyPage(view(key)));
        case 24109: return scratchAscii(elementPage(view(key)));
        case 24111: return scratchAscii(functionPage(view(key)));
        default: return nullptr;
        }
    });
}

ZNT_EXPORT const ZNTChar *ZNTGetString6W(int32_t id, int32_t code)
{
    return guarded<const ZNTChar *>(nullptr, [&]() -> const ZNTChar * {
        std::u16string name;
        if (id == 27000)
            name = messageTypeLabel(code);
        else if (id == 27002)
            name = jobTypeName(code);
        // An unknown code and an identifier not handled above both leave the name empty, and both
        // give null.
        return name.empty() ? nullptr : scratch(std::move(name));
    });
}

ZNT_EXPORT const ZNTChar *ZNTGetString8W(int32_t, int32_t) { return nullptr; }

ZNT_EXPORT int32_t ZNTHTMLConfiguration(ZNTWindow, int32_t config, int32_t)
{
    // One built-in configuration: loading it or "choosing" one always succeeds.
    return guarded<int32_t>(-1, [&] { return find(config, ObjectKind::Configuration) ? 0 : -1; });
}

ZNT_EXPORT int32_t ZNTOpenConfigurationEditor(ZNTWindow, int32_t, int32_t) { return -1; }

ZNT_EXPORT int32_t ZNTOpenValidatorOptions(ZNTWindow owner, int32_t config, int32_t page)
{
    return guarded<int32_t>(-1, [&]() -> int32_t {
        // The handle is tested first, so a wrong one gives -1 even where no window can be shown; a
        // good one gives 0 there.
        return find(config, ObjectKind::Configuration) ? openValidatorOptions(owner, config, page) : -1;
    });
}

ZNT_EXPORT int32_t ZNTReadFromRegistry(int32_t config, int32_t)
{
    return guarded<int32_t>(-1, [&]() -> int32_t {
        Object *o = find(config, ObjectKind::Configuration);
        if (!o)
            return -1;
        // Stays empty when the settings hold no day; the day already in globalInts is then left as
        // it is.
        std::optional<int32_t> lastUpdateDay;
        const int32_t read = readSettings(*o, lastUpdateDay);
        // A failed read returns before the shared day and the settings key are touched.
        if (read < 0)
            return read;
        if (lastUpdateDay)
            state().globalInts[ENGINE_GLOBAL_INT_LAST_UPDATE_CHECK_DAY] = *lastUpdateDay;
        state().settingsKey = settingsKey(*o->string(ENGINE_CFG_STR_CLIENT_NAME));
        return 0;
    });
}

ZNT_EXPORT int32_t ZNTRunJob(ZNTWindow, int32_t config, int32_t job, int32_t)
{
    return guarded<int32_t>(-1, [&]() -> int32_t {
        Object *j = find(job, ObjectKind::Job);
        // The job is looked up before the configuration, because the message about a bad
        // configuration is stored on the job.
        if (!j)
            return -1;
        // Dropped before anything can fail, so an error text found afterwards belongs to this run
        // and not to an earlier one.
        j->strings.erase(ENGINE_JOB_STR_ERROR_TEXT);
        const Object *c = find(config, ObjectKind::Configuration);
        if (!c) {
            j->strings[ENGINE_JOB_STR_ERROR_TEXT] = u"The validator configuration handle is not valid.";
            return -1;
        }
        auto result = std::make_unique<Result>();
        std::u16string error;
        int32_t code = -1;
        // Running out of memory is caught here to leave a text on the job. Other exceptions pass
        // on to guarded(), which gives -1 without a text.
        try {
            code = runJob(*c, *j, *result, error);
            // Must come after the last message and before the result is handed out, so that
            // callers see the note about left-out messages.
            result->finish();
        } catch (const std::bad_alloc &) {
            code = -1;
            error = u"There was not enough memory to process the document.";
        }
        // The partial result is thrown away on failure, and the negative code reaches the caller
        // unchanged.
        if (code < 0) {
            if (!error.empty())
                j->strings[ENGINE_JOB_STR_ERROR_TEXT] = error;
            return code;
        }
        // The result gets an object and handle of its own, independent of the job: freeing the job
        // leaves it alive, and the caller has to free it separately. Handles are positive, so they
        // cannot be mistaken for error codes.
        auto object = std::make_unique<Object>(ObjectKind::Result);
        object->result = std::move(result);
        return addObject(std::move(object));
    });
}

ZNT_EXPORT int32_t ZNTSetCookie(const ZNTChar *setCookieValue, const ZNTChar *url)
{
    return guarded<int32_t>(-1, [&] {
        return state().cookies.set(view(setCookieValue), view(url), nowSeconds()) ? 0 : -1;
    });
}

ZNT_EXPORT int32_t ZNTSetFlag(int32_t handle, int32_t id, uint32_t mask, int32_t on)
{
    return guarded<int32_t>(-1, [&]() -> int32_t {
        Object *o = find(handle);
        // Results are read-only here, as in ZNTSetInteger and ZNTSetStringW.
        if (!o || o->kind == ObjectKind::Result)
            return -1;
        // A word not set before starts at 0. Only the bits in the mask change: word 5 becomes 7
        // with mask 2 on, and 1 with mask 4 off.
        uint32_t &word = o->flags[id];
        word = on ? (word | mask) : (word & ~mask);
        word &= 0x7FFFFFFFu;
        return 0;
    });
}

ZNT_EXPORT int32_t ZNTSetFlag2(int32_t id, uint32_t mask, int32_t on)
{
    return guarded<int32_t>(-1, [&] {
        // The top bit is stored here as given; ZNTGetFlag2 leaves it out when it returns the whole
        // word.
        uint32_t &word = state().globalFlags[id];
        word = on ? (word | mask) : (word & ~mask);
        return 0;
    });
}

ZNT_EXPORT int32_t ZNTSetFlag6(int32_t, int32_t, uint32_t, int32_t) { return -1; }

ZNT_EXPORT int32_t ZNTSetInteger(int32_t handle, int32_t id, int32_t value)
{
    return guarded<int32_t>(-1, [&]() -> int32_t {
        Object *o = find(handle);
        if (!o || o->kind == ObjectKind::Result)
            return -1;
        // Values are checked before they are stored, so a refused one leaves the earlier setting
        // in place. Identifiers without a case are stored unchecked.
        if (o->kind == ObjectKind::Job) {
            switch (id) {
            case ENGINE_JOB_INT_TYPE:
                // A type is valid when it has a name: 10 is accepted, 7 is refused.
                if (jobTypeName(value).empty())
                    return -1;
                break;
            case ENGINE_JOB_INT_TEXT_RESET:
                // Acts at once, whatever the value: the lines gathered so far are dropped and the
                // next ones start a new document.
                o->document = Source();
                break;
            case ENGINE_JOB_INT_VALIDATION_MODE:
                if (value < 0)
                    return -1;
                break;
            case ENGINE_JOB_INT_LINE_BREAKS:
                if (value < 1 || value > 3)
                    return -1;
                break;
            default: break;
            }
        }
        o->ints[id] = value;
        return 0;
    });
}

ZNT_EXPORT int32_t ZNTSetInteger2(int32_t handle, int32_t id, int32_t index, int32_t value)
{
    return guarded<int32_t>(-1, [&]() -> int32_t {
        Object *o = find(handle, ObjectKind::Result);
        // A message's line is the one thing that can be changed in a result. message() has checked
        // the index, so the subtraction below stays in range.
        if (!o || id != ENGINE_MSG_INT_LINE || !message(o, index))
            return -1;
        o->result->messages[size_t(index) - 1].line = value;
        return 0;
    });
}

ZNT_EXPORT int32_t ZNTSetInteger3(int32_t id, int32_t value)
{
    return guarded<int32_t>(-1, [&] {
        state().globalInts[id] = value;
        if (id == ENGINE_GLOBAL_INT_UPDATE_CHECK_STATUS && value == 16) {
            // Read once, so that the number in memory and the one written out agree even around
            // midnight.
            const int32_t today = todayDayNumber();
            state().globalInts[ENGINE_GLOBAL_INT_LAST_UPDATE_CHECK_DAY] = today;
            // Kept at once, so a run that ends without storing the settings
            // does not find the check due again at the next start.
            writeLastUpdateDay(state().settingsKey, today);
        }
        return 0;
    });
}

ZNT_EXPORT int32_t ZNTSetInteger4W(int32_t, int32_t, const ZNTChar *, int32_t) { return -1; }
ZNT_EXPORT int32_t ZNTSetInteger6(int32_t, int32_t, int32_t) { return -1; }

ZNT_EXPORT int32_t ZNTSetPointer(int32_t id, void *function)
{
    return guarded<int32_t>(-1, [&]() -> int32_t {
        // The identifier alone decides which function type the pointer is taken as, so the caller
        // must pass a function of that type. Null puts back the initial state.
        if (id == ENGINE_CALLBACK_SPELL_CHECK)
            state().spellCheck = reinterpret_cast<ZNTSpellCheckCallback>(function);
        else if (id == ENGINE_CALLBACK_DICTIONARY_NAME)
            state().dictionaryName = reinterpret_cast<ZNTSpellDictionaryNameCallback>(function);
        else
            return -1;
        return 0;
    });
}

ZNT_EXPORT int32_t ZNTSetStringW(int32_t handle, int32_t id, const ZNTChar *text)
{
    return guarded<int32_t>(-1, [&]() -> int32_t {
        Object *o = find(handle);
        if (!o || o->kind == ObjectKind::Result)
            return -1;
        // These two identifiers add a line at each call instead of replacing a value, so lines
        // must be sent in document order. They are not kept in strings, and ZNTGetStringW does not
        // return them for a job.
        if (o->kind == ObjectKind::Job && id == ENGINE_JOB_STR_TEXT_LINE)
            o->document.appendLine(view(text));
        else if (o->kind == ObjectKind::Job && id == ENGINE_JOB_STR_HEADER_LINE)
            o->headerLines.emplace_back(view(text));
        else
            o->strings[id] = std::u16string(view(text));
        return 0;
    });
}

ZNT_EXPORT int32_t ZNTSetString2W(int32_t, int32_t, int32_t, const ZNTChar *) { return -1; }

ZNT_EXPORT int32_t ZNTSetString3W(int32_t id, const ZNTChar *text)
{
    return guarded<int32_t>(-1, [&] {
        // Null is stored as an empty text, so ZNTGetString3W then returns an empty text and not
        // null.
        state().globalStrings[id] = std::u16string(view(text));
        return 0;
    });
}

ZNT_EXPORT int32_t ZNTSetString7W(int32_t, int32_t, const ZNTChar *) { return -1; }
ZNT_EXPORT int32_t ZNTSetString8W(int32_t, int32_t, const ZNTChar *) { return -1; }
ZNT_EXPORT int32_t ZNTSpellCheck(ZNTWindow, int32_t, int32_t) { return -1; }
ZNT_EXPORT int32_t ZNTSpellCheck2(ZNTWindow, int32_t, int32_t) { return -1; }
ZNT_EXPORT int32_t ZNTSpellCheckW(ZNTWindow, int32_t, int32_t) { return -1; }
ZNT_EXPORT int32_t ZNTSpellCheck2W(ZNTWindow, int32_t, int32_t) { return -1; }
ZNT_EXPORT int32_t ZNTSpellCheck3W(ZNTWindow, int32_t, int32_t) { return -1; }

ZNT_EXPORT int32_t ZNTWriteToRegistry(ZNTWindow, int32_t config, int32_t)
{
    return guarded<int32_t>(-1, [&]() -> int32_t {
        const Object *o = find(config, ObjectKind::Configuration);
        if (!o)
            return -1;
        std::optional<int32_t> lastUpdateDay;
        // find() keeps an unknown day unknown; operator[] would create a day 0 and have it
        // written.
        if (auto it = state().globalInts.find(ENGINE_GLOBAL_INT_LAST_UPDATE_CHECK_DAY); it != state().globalInts.end())
            lastUpdateDay = it->second;
        const int32_t written = writeSettings(*o, lastUpdateDay);
        // The key changes only after a successful write, so after a failed one the update day
        // still goes to the configuration used before.
        if (written == 0)
            state().settingsKey = settingsKey(*o->string(ENGINE_CFG_STR_CLIENT_NAME));
        return written;
    });
}

// Every entry point matches the type the program binds it with.
#define ZNT_CHECK_TYPE(name) static_assert(std::is_same_v<decltype(&name), Pfn##name>, #name);
// Makes one compile-time check for each listed name. C linkage carries no parameter types, so
// without it a signature changed on one side would still bind and go wrong only when called.
ZNT_ENGINE_ENTRY_POINTS(ZNT_CHECK_TYPE)
#undef ZNT_CHECK_TYPE
