// The engine's objects: configuration, job and result, and the job runner.
#pragma once

#include "Source.h"
#include "Text.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zntengine {

struct Message {
    int32_t type = 1;      // 1 error, 2 warning, 3 comment, 4 message
    int32_t line = 0;      // 1-based; 0 = the whole document
    int32_t character = 0; // 1-based, UTF-16 units
    int32_t length = 0;    // UTF-16 units
    int32_t category = 0;  // bit 2: accessibility
    std::u16string text;
};

struct Result {
    std::vector<Message> messages;
    Lines output;
    bool hasOutput = false;
    int32_t outputCodePage = -1;
    int32_t outputSignature = 0;
    uint32_t flags3000 = 0;
    uint32_t flags3001 = 0;
    uint32_t flags3002 = 0;
    int32_t quotedCount = 0;
    bool truncated = false; // more messages of a type than kMaxMessages were found
    int32_t perType[5] = {};

    // Kept per message type, so a flood of notes never hides an error.
    static constexpr int32_t kMaxMessages = 10000;
    int32_t count(int32_t type) const;
    // Adds a message; beyond kMaxMessages messages are only counted as lost.
    void add(int32_t type, int32_t line, int32_t character, int32_t length, std::u16string text,
             int32_t category = 0);
    // Closes the list: a note at its end when messages were left out.
    void finish();
};

enum class ObjectKind { Configuration = 1, Job = 2, Result = 3 };

// One handle's object. Values are kept by identifier as they were set.
struct Object {
    ObjectKind kind;
    std::map<int32_t, int32_t> ints;
    std::map<int32_t, uint32_t> flags;
    std::map<int32_t, std::u16string> strings;
    Source document;   // job: the document's lines (8002), joined as they arrive
    Lines headerLines; // job: received header lines (8009)
    std::unique_ptr<Result> result;

    explicit Object(ObjectKind k) : kind(k) {}
    int32_t intValue(int32_t id, int32_t fallback) const;
    uint32_t flagWord(int32_t id) const;
    const std::u16string *string(int32_t id) const;
};

// A configuration's text: its own value, else the built-in default (the
// configuration name and version, the time and date pictures); null if none.
const std::u16string *configurationString(const Object &config, int32_t id);
// The live configuration object of a handle (null when there is none).
Object *findConfiguration(int32_t handle);

// Runs a job. Returns 0 and fills result, or a negative code with a text for
// the job's error text (8007). A job runs once: the document it was given is
// handed over to the run (the job keeps none afterwards).
int32_t runJob(const Object &config, Object &job, Result &result, std::u16string &error);

// Job-type name (27002) and message-type label (27000); empty when unknown.
std::u16string jobTypeName(int32_t type);
std::u16string messageTypeLabel(int32_t type);

} // namespace zntengine
