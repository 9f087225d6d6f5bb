// Validation and tool jobs: one engine job each, made, filled, run once and
// freed on every path. Runners never throw; failures are reported by the
// checked calls and returned as codes.
#pragma once

#include "engine/EngineDocument.h"

#include <cstdint>
#include <vector>

// Flags of ValidateDocument.
namespace ValidateFlag {
inline constexpr int Quiet = 0x2;
inline constexpr int FileMode = 0x4;
inline constexpr int NoCountStatus = 0x8;
inline constexpr int ValidateAll = 0x20;
inline constexpr int MainWindowCommand = 0x40;
inline constexpr int ManyDocuments = 0x80;
} // namespace ValidateFlag

// Flags of RunToolOnDocument.
namespace ToolFlag {
inline constexpr int ApplyOutput = 0x1;
inline constexpr int Quiet = 0x2;
inline constexpr int FileMode = 0x4;
} // namespace ToolFlag

// 0 done, -1 no job handle, -2 type or mode not accepted, -3 the run failed,
// -6 another setting failed, -7 no document without file mode.
// mode -1 sends no validation mode.
int ValidateDocument(EngineDocument *document, int mode, int flags);

// 0 done, 1 the user declined the Tidy confirmation, -1 no job handle, -2
// type not accepted, -3 the run failed, -5 no current document, -6 another
// setting failed, -7 the tool reported an error.
int RunToolOnDocument(EngineDocument *current, void *owner, int type, int flags);

// Replaces the editor text with a tool's output; true when every line came.
bool ApplyJobOutput(EngineEditorText *text, EngineDocument *owning, int resultHandle);

// Sends the lines (and, with a document, the line-break format) to a job.
void feedDocumentToJob(const EngineEditorText &text, int jobHandle, const EngineDocument *document);

// Code page, Unicode flag and web origin of a document onto a job.
void setJobProperties(const EngineDocument &document, int jobHandle);

// 0 started, 1 nothing to revalidate.
int RevalidateLastDocument();

// The engine's options window at page; true when accepted.
bool OpenValidatorOptions(void *owner, int page);

// One message of a validation result.
struct EngineMessage {
    int type = 0;      // 1 error, 2 warning, 3 comment, 4 message
    int line = 0;      // 1-based; below 1 the message is about the whole document
    int character = 0; // 1-based, UTF-16 units
    int length = 0;
    int category = 0;
    StrStoreW text;
    StrStoreW typeName;
};

struct EngineResultCounts {
    int errors = 0;
    int warnings = 0;
    int messages = 0;
    int messageKind = 0; // type 4
    int comments = 0;    // type 3
};

EngineResultCounts readResultCounts(int resultHandle);
std::vector<EngineMessage> readEngineMessages(int resultHandle);
