// A stand-in engine for the program-side tests: keeps handles and values,
// records every call the program makes, fails on request, and answers a run
// with messages made from the text it was given ("ERR" in a line gives an
// error at that place, "WARN" a warning) or, for tool jobs, the lines in
// upper case. Built in variants: FAKE_VERSION sets the reported version,
// FAKE_OMIT_SPELLCHECK3W leaves one entry point out.
#include "validator/ZntValidatorApi.h"

#include <map>
#include <string>
#include <vector>

// C linkage keeps the names unmangled, so dlsym finds them by plain name, and default visibility
// exports them even when the library is built with hidden symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef FAKE_VERSION
#define FAKE_VERSION 150600
#endif

namespace {

// One record serves all handles. Values go into maps by id without checking that the id suits the
// kind, so a wrong id is stored silently and shows up in the log instead.
struct Object {
    int kind = 0;
    std::map<int, int> ints;
    std::map<int, std::u16string> strings;
    std::map<int, uint32_t> flags;
    std::vector<std::u16string> lines;
    // Result values.
    struct Message {
        int type, line, character, length;
        std::u16string text;
    };
    std::vector<Message> messages;
    std::vector<std::u16string> output;
};

std::map<int, Object> g_objects;
// Handles count up from 1 and are not reused, so a freed handle stays unknown and tests can
// predict the numbers in the log.
int g_next = 1;
std::string g_log;
// One failure can be armed at a time: entry point, id and the value to return. Arming another
// replaces it.
std::string g_failEntry;
int g_failId = -1;
int g_failResult = -1;
int g_configurationResult = 0;
int g_confirmResult = 1;
// Keeps the tool name built by ZNTGetString6W alive after that call returns. The next such call
// overwrites it, so callers must copy the text first.
std::u16string g_scratch;

// Makes log text plain ASCII: each unit from 128 up becomes '?', so a character stored as a
// surrogate pair gives two. A null pointer gives an empty string.
std::string narrow(const ZNTChar *text)
{
    std::string out;
    for (; text && *text; ++text)
        out += *text < 128 ? char(*text) : '?';
    return out;
}

void record(const std::string &line)
{
    g_log += line;
    g_log += '\n';
}

// An empty entry name matches no entry point, which is how a test disarms a failure.
bool failing(const char *entry, int id)
{
    return g_failEntry == entry && (g_failId == -1 || g_failId == id);
}

// The pointer stays good while other objects are added, because std::map does not move its
// elements, but not after this handle is erased.
Object *find(int handle)
{
    auto it = g_objects.find(handle);
    return it == g_objects.end() ? nullptr : &it->second;
}

int makeObject(int kind)
{
    const int handle = g_next++;
    g_objects[handle].kind = kind;
    return handle;
}

// Shifts the ASCII letters a to z, for example 'a' 97 to 'A' 65, and leaves all other characters
// alone.
std::u16string upper(std::u16string text)
{
    for (char16_t &c : text)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
    return text;
}

// Builds a new result object from the job and returns its handle. The job is left in place, so the
// caller has two handles to free. Adding the result does not invalidate the job reference, since
// map elements stay put.
int runJob(Object &job)
{
    const int result = makeObject(3);
    Object &out = g_objects[result];
    // A job whose type was not set counts as 0 and so takes the tool branch below.
    const int type = job.ints.count(5001) ? job.ints[5001] : 0;
    int errors = 0, warnings = 0;
    if (type == 6 || type == 10 || type == 14) {
        for (size_t i = 0; i < job.lines.size(); ++i) {
            const std::u16string &line = job.lines[i];
            // Finds the first place of each word, so a line gives at most one error and one
            // warning, with the error first even when WARN stands further left.
            for (const auto &[word, kind] : {std::pair{u"ERR", 1}, std::pair{u"WARN", 2}}) {
                const auto at = line.find(word);
                if (at == std::u16string::npos)
                    continue;
                out.messages.push_back({kind, int(i + 1), int(at + 1), int(std::u16string(word).size()),
                                        kind == 1 ? u"Fake error" : u"Fake warning"});
                (kind == 1 ? errors : warnings)++;
            }
        }
    } else {
        // Counts changed lines, not changed letters: "<p>a</p>" and "<b>" give 2. With no line
        // changed, the flag below tells the program that the tool had nothing to do.
        int changed = 0;
        for (const std::u16string &line : job.lines) {
            out.output.push_back(upper(line));
            if (out.output.back() != line)
                ++changed;
        }
        if (changed == 0)
            out.flags[3000] |= 0x10;
        out.ints[15016] = changed;
    }
    out.ints[6000] = errors;
    out.ints[6001] = warnings;
    out.ints[6002] = int(out.output.size());
    out.ints[6003] = int(out.messages.size());
    out.ints[6007] = 0;
    out.ints[6008] = 0;
    out.ints[6023] = -1;
    return result;
}

} // namespace

// ---- control of the fake, found by the tests with dlsym ----
FAKE_EXPORT const char *FakeEngineLog()
{
    // The pointer is good until the log next grows or is cleared.
    return g_log.c_str();
}
FAKE_EXPORT void FakeEngineClearLog()
{
    g_log.clear();
}
// entry: the entry point's name; id -1 fails every call of it.
FAKE_EXPORT void FakeEngineFail(const char *entry, int id, int result)
{
    // Null is turned into an empty name, because a std::string cannot be assigned from a null
    // pointer.
    g_failEntry = entry ? entry : "";
    g_failId = id;
    g_failResult = result;
}
FAKE_EXPORT void FakeEngineSetConfigurationResult(int result)
{
    g_configurationResult = result;
}
FAKE_EXPORT void FakeEngineSetConfirmResult(int result)
{
    g_confirmResult = result;
}

// ---- the 58 entry points ----
FAKE_EXPORT int32_t ZNTFreeHandle(int32_t handle, int32_t)
{
    // Recording comes before the failure check, here and in the other setters, so a refused call
    // still appears in the log.
    record("FreeHandle " + std::to_string(handle));
    if (failing("ZNTFreeHandle", -1))
        return g_failResult;
    // Freeing an unknown or already freed handle gives -1. An armed failure returns earlier and
    // keeps the object, so it still counts as open.
    return g_objects.erase(handle) ? 0 : -1;
}
FAKE_EXPORT int32_t ZNTGetNewHandle(int32_t kind)
{
    record("GetNewHandle " + std::to_string(kind));
    // The kind stands in for the id, so a test can refuse handles of kind 2 while other kinds
    // still succeed.
    if (failing("ZNTGetNewHandle", kind))
        return g_failResult;
    return makeObject(kind);
}
FAKE_EXPORT int32_t ZNTGetNumberOfHandles(void)
{
    // Not recorded, so tests can count handles without disturbing the log they compare.
    return int32_t(g_objects.size());
}
FAKE_EXPORT int32_t ZNTSetInteger(int32_t handle, int32_t id, int32_t value)
{
    record("SetInteger " + std::to_string(id) + " " + std::to_string(value));
    if (failing("ZNTSetInteger", id))
        return g_failResult;
    Object *object = find(handle);
    if (!object)
        return -1;
    object->ints[id] = value;
    // Setting this id starts the text afresh. It has to come before the lines are sent, or those
    // already added are lost.
    if (id == 5003)
        object->lines.clear();
    return 0;
}
FAKE_EXPORT int32_t ZNTSetStringW(int32_t handle, int32_t id, const ZNTChar *text)
{
    record("SetStringW " + std::to_string(id) + " " + narrow(text));
    if (failing("ZNTSetStringW", id))
        return g_failResult;
    Object *object = find(handle);
    if (!object)
        return -1;
    // This id appends a line on each call, while other ids keep just the latest text. A string
    // sent twice under another id is therefore seen in full in the log alone.
    if (id == 8002)
        object->lines.push_back(text ? text : u"");
    else
        object->strings[id] = text ? text : u"";
    return 0;
}
FAKE_EXPORT int32_t ZNTSetFlag(int32_t handle, int32_t id, uint32_t mask, int32_t on)
{
    record("SetFlag " + std::to_string(id) + " " + std::to_string(mask) + " " + std::to_string(on));
    if (failing("ZNTSetFlag", id))
        return g_failResult;
    Object *object = find(handle);
    if (!object)
        return -1;
    // Changes the bits in the mask and leaves the rest of the word: turning on 16384 and then
    // 32768 leaves both set, 49152 together.
    if (on)
        object->flags[id] |= mask;
    else
        object->flags[id] &= ~mask;
    return 0;
}
FAKE_EXPORT int32_t ZNTGetFlag(int32_t handle, int32_t id, uint32_t mask)
{
    if (failing("ZNTGetFlag", id))
        return g_failResult;
    Object *object = find(handle);
    if (!object)
        return -1;
    const uint32_t word = object->flags[id];
    // A mask of 0 asks for the whole word. Otherwise the masked bits come back, so testing 0x10
    // gives 16 when set, not 1. A word that was never set reads as 0.
    return int32_t(mask ? (word & mask) : word);
}
FAKE_EXPORT int32_t ZNTRunJob(ZNTWindow, int32_t config, int32_t job, int32_t)
{
    record("RunJob " + std::to_string(config) + " " + std::to_string(job));
    Object *object = find(job);
    if (!object || !find(config))
        return -1;
    // The reason is stored on the job, so the caller has to read it before freeing that handle.
    // Unknown handles return -1 above without leaving any text.
    if (failing("ZNTRunJob", -1)) {
        object->strings[8007] = u"The fake engine was told to fail.";
        return g_failResult;
    }
    return runJob(*object);
}
FAKE_EXPORT int32_t ZNTGetIntegerEZ(int32_t handle, int32_t id)
{
    Object *object = find(handle);
    // A missing value and an unknown handle both answer -1, the same as a stored -1.
    return object && object->ints.count(id) ? object->ints[id] : -1;
}
FAKE_EXPORT int32_t ZNTGetInteger2EZ(int32_t handle, int32_t id, int32_t index)
{
    Object *object = find(handle);
    if (!object)
        return -1;
    // The count of changed lines belongs to the whole result, so the index is ignored.
    if (id == 15016)
        return object->ints[15016];
    // Messages are numbered from 1, hence the index - 1 below. With two messages, 0 and 3 are both
    // refused.
    if (index < 1 || index > int(object->messages.size()))
        return -1;
    const auto &message = object->messages[size_t(index - 1)];
    switch (id) {
    case 15000:
        return message.type;
    case 15001:
        return message.line;
    case 15002:
        return message.character;
    case 15003:
        return message.length;
    default:
        return 0;
    }
}
FAKE_EXPORT const ZNTChar *ZNTGetStringW(int32_t handle, int32_t id)
{
    Object *object = find(handle);
    if (!object)
        return nullptr;
    if (object->kind == 1 && id == 7000)
        return u"fake-configuration.cfg";
    if (object->kind == 1 && id == 7001)
        return u"1.2.3";
    auto it = object->strings.find(id);
    // Points into the stored string, so it goes stale when the value is replaced or the handle is
    // freed.
    return it == object->strings.end() ? nullptr : it->second.c_str();
}
FAKE_EXPORT const ZNTChar *ZNTGetString2W(int32_t handle, int32_t id, int32_t index)
{
    Object *object = find(handle);
    if (!object)
        return nullptr;
    // Output lines count from 0, unlike messages, which count from 1 in the next test.
    if (id == 12000 && index >= 0 && index < int(object->output.size()))
        return object->output[size_t(index)].c_str();
    if (id == 12001 && index >= 1 && index <= int(object->messages.size()))
        return object->messages[size_t(index - 1)].text.c_str();
    return nullptr;
}
FAKE_EXPORT const ZNTChar *ZNTGetString6W(int32_t id, int32_t code)
{
    if (id == 27000)
        return code == 1 ? u"Error" : code == 2 ? u"Warning" : u"Other";
    if (id == 27002) {
        // The last digit of the code makes the name, so codes 2 and 12 both give "Tool2".
        g_scratch = u"Tool" + std::u16string(1, char16_t(u'0' + code % 10));
        return g_scratch.c_str();
    }
    return nullptr;
}
FAKE_EXPORT int32_t ZNTGetInteger3EZ(int32_t id)
{
    return id == 16000 ? FAKE_VERSION : 0;
}
FAKE_EXPORT int32_t ZNTSetString3W(int32_t id, const ZNTChar *text)
{
    record("SetString3W " + std::to_string(id) + " " + narrow(text));
    return 0;
}
FAKE_EXPORT int32_t ZNTSetFlag2(int32_t id, uint32_t mask, int32_t on)
{
    record("SetFlag2 " + std::to_string(id) + " " + std::to_string(mask) + " " + std::to_string(on));
    return 0;
}
FAKE_EXPORT int32_t ZNTSetPointer(int32_t id, void *function)
{
    // Logs whether a function was given, not its address, which could differ from run to run.
    record("SetPointer " + std::to_string(id) + (function ? " set" : " null"));
    return 0;
}
FAKE_EXPORT int32_t ZNTReadFromRegistry(int32_t config, int32_t)
{
    record("ReadFromRegistry " + std::to_string(config));
    return 0;
}
FAKE_EXPORT int32_t ZNTHTMLConfiguration(ZNTWindow, int32_t config, int32_t flags)
{
    record("HTMLConfiguration " + std::to_string(config) + " " + std::to_string(flags));
    return g_configurationResult;
}
FAKE_EXPORT int32_t ZNTDisplayMessage(ZNTWindow, int32_t dialog, int32_t flags)
{
    record("DisplayMessage " + std::to_string(dialog) + " " + std::to_string(flags));
    // Answers with the value a test chose, 1 at first, so a refusal can be played without showing
    // a window.
    return g_confirmResult;
}
FAKE_EXPORT int32_t ZNTOpenValidatorOptions(ZNTWindow, int32_t config, int32_t page)
{
    record("OpenValidatorOptions " + std::to_string(config) + " " + std::to_string(page));
    return 1;
}

// Entry points these tests never reach: present, inert.
#define FAKE_STUB(name, ...)                                                                       \
    FAKE_EXPORT int32_t name(__VA_ARGS__) { return -1; }
FAKE_STUB(ZNTFreeObject, ZNTCookieObject *)
FAKE_STUB(ZNTHandle, int32_t, int32_t)
FAKE_STUB(ZNTDisplayHelpW, ZNTWindow, int32_t, const ZNTChar *, int32_t)
FAKE_STUB(ZNTDisplayHelp, ZNTWindow, int32_t, const char *, int32_t)
FAKE_EXPORT ZNTCookieObject *ZNTGetCookies(const ZNTChar *) { return nullptr; }
FAKE_STUB(ZNTGetFlag2, int32_t, uint32_t)
FAKE_STUB(ZNTGetInteger4W, int32_t, int32_t, const ZNTChar *, int32_t *)
FAKE_STUB(ZNTGetInteger4EZW, int32_t, int32_t, const ZNTChar *)
FAKE_STUB(ZNTGetInteger5W, int32_t, const ZNTChar *, int32_t *)
FAKE_STUB(ZNTGetInteger5EZW, int32_t, const ZNTChar *)
FAKE_STUB(ZNTGetInteger, int32_t, int32_t, int32_t *)
FAKE_STUB(ZNTGetInteger2, int32_t, int32_t, int32_t, int32_t *)
FAKE_STUB(ZNTGetInteger3, int32_t, int32_t *)
FAKE_STUB(ZNTGetInteger6, int32_t, int32_t, int32_t *)
FAKE_STUB(ZNTGetInteger6EZ, int32_t, int32_t)
FAKE_STUB(ZNTGetInteger7, int32_t, int32_t, int32_t *)
FAKE_STUB(ZNTGetInteger7EZ, int32_t, int32_t)
FAKE_EXPORT const ZNTChar *ZNTGetString3W(int32_t) { return nullptr; }
// Written out by hand because FAKE_STUB returns an integer, while these return a pointer and
// answer null for no text.
FAKE_EXPORT const ZNTChar *ZNTGetString4W(int32_t, int32_t, int32_t, int32_t) { return nullptr; }
FAKE_EXPORT const ZNTChar *ZNTGetString5W(int32_t, const ZNTChar *) { return nullptr; }
FAKE_EXPORT const ZNTChar *ZNTGetString8W(int32_t, int32_t) { return nullptr; }
FAKE_STUB(ZNTOpenConfigurationEditor, ZNTWindow, int32_t, int32_t)
FAKE_STUB(ZNTSetCookie, const ZNTChar *, const ZNTChar *)
FAKE_STUB(ZNTSetFlag6, int32_t, int32_t, uint32_t, int32_t)
FAKE_STUB(ZNTSetInteger2, int32_t, int32_t, int32_t, int32_t)
FAKE_STUB(ZNTSetInteger3, int32_t, int32_t)
FAKE_STUB(ZNTSetInteger4W, int32_t, int32_t, const ZNTChar *, int32_t)
FAKE_STUB(ZNTSetInteger6, int32_t, int32_t, int32_t)
FAKE_STUB(ZNTSetString2W, int32_t, int32_t, int32_t, const ZNTChar *)
FAKE_STUB(ZNTSetString7W, int32_t, int32_t, const ZNTChar *)
FAKE_STUB(ZNTSetString8W, int32_t, int32_t, const ZNTChar *)
FAKE_STUB(ZNTSpellCheck, ZNTWindow, int32_t, int32_t)
FAKE_STUB(ZNTSpellCheck2, ZNTWindow, int32_t, int32_t)
FAKE_STUB(ZNTSpellCheckW, ZNTWindow, int32_t, int32_t)
FAKE_STUB(ZNTSpellCheck2W, ZNTWindow, int32_t, int32_t)
#ifndef FAKE_OMIT_SPELLCHECK3W
FAKE_STUB(ZNTSpellCheck3W, ZNTWindow, int32_t, int32_t)
#endif
FAKE_STUB(ZNTWriteToRegistry, ZNTWindow, int32_t, int32_t)
