// The validator engine's binary interface: what the program binds with dlsym
// and what the engine library exports, nothing else.
//
// - C linkage, no calling-convention decoration. Texts are NUL-terminated
//   UTF-16 (char16_t). Handles, identifiers and values are int32_t, masks
//   uint32_t. A negative handle or result means failure.
// - A text returned by the engine belongs to the engine and stays valid until
//   the next engine call; copy it at once. It may be null.
// - Every entry point accepts handle -1 and unknown handles: it then returns a
//   negative number, 0 or null, never crashes.
// - Callbacks are called only on the thread that called into the engine,
//   synchronously inside that call.
#pragma once

#include <cstdint>

extern "C" {

typedef char16_t ZNTChar;
// An owner window (a QWidget*), may be null.
typedef void *ZNTWindow;

// Returned by ZNTGetCookies, released with ZNTFreeObject.
struct ZNTCookieObject {
    int32_t reserved;
    const ZNTChar *text; // the value of a Cookie request header
};

// Spelling service of the program (registered with ZNTSetPointer 30002, 30003).
typedef intptr_t (*ZNTSpellCheckCallback)(const ZNTChar *text, int32_t op);
typedef const ZNTChar *(*ZNTSpellDictionaryNameCallback)(int32_t kind, int32_t index);

// Function-pointer types of the 58 entry points, in bind order.
typedef int32_t (*PfnZNTFreeHandle)(int32_t handle, int32_t zero);
typedef int32_t (*PfnZNTFreeObject)(ZNTCookieObject *object);
typedef int32_t (*PfnZNTHandle)(int32_t, int32_t);
typedef int32_t (*PfnZNTDisplayHelpW)(ZNTWindow owner, int32_t action, const ZNTChar *target, int32_t flags);
typedef int32_t (*PfnZNTDisplayMessage)(ZNTWindow owner, int32_t dialogId, int32_t flags);
typedef int32_t (*PfnZNTDisplayHelp)(ZNTWindow owner, int32_t action, const char *target, int32_t flags);
typedef ZNTCookieObject *(*PfnZNTGetCookies)(const ZNTChar *url);
typedef int32_t (*PfnZNTGetFlag)(int32_t handle, int32_t id, uint32_t mask);
typedef int32_t (*PfnZNTGetFlag2)(int32_t id, uint32_t mask);
typedef int32_t (*PfnZNTGetInteger4W)(int32_t handle, int32_t id, const ZNTChar *name, int32_t *out);
typedef int32_t (*PfnZNTGetInteger4EZW)(int32_t handle, int32_t id, const ZNTChar *name);
typedef int32_t (*PfnZNTGetInteger5W)(int32_t id, const ZNTChar *text, int32_t *out);
typedef int32_t (*PfnZNTGetInteger5EZW)(int32_t id, const ZNTChar *text);
typedef int32_t (*PfnZNTGetInteger)(int32_t handle, int32_t id, int32_t *out);
typedef int32_t (*PfnZNTGetIntegerEZ)(int32_t handle, int32_t id);
typedef int32_t (*PfnZNTGetInteger2)(int32_t handle, int32_t id, int32_t index, int32_t *out);
typedef int32_t (*PfnZNTGetInteger2EZ)(int32_t handle, int32_t id, int32_t index);
typedef int32_t (*PfnZNTGetInteger3)(int32_t id, int32_t *out);
typedef int32_t (*PfnZNTGetInteger3EZ)(int32_t id);
typedef int32_t (*PfnZNTGetInteger6)(int32_t handle, int32_t id, int32_t *out);
typedef int32_t (*PfnZNTGetInteger6EZ)(int32_t handle, int32_t id);
typedef int32_t (*PfnZNTGetInteger7)(int32_t handle, int32_t id, int32_t *out);
typedef int32_t (*PfnZNTGetInteger7EZ)(int32_t handle, int32_t id);
typedef int32_t (*PfnZNTGetNewHandle)(int32_t kind);
typedef int32_t (*PfnZNTGetNumberOfHandles)(void);
typedef const ZNTChar *(*PfnZNTGetStringW)(int32_t handle, int32_t id);
typedef const ZNTChar *(*PfnZNTGetString2W)(int32_t handle, int32_t id, int32_t index);
typedef const ZNTChar *(*PfnZNTGetString3W)(int32_t id);
typedef const ZNTChar *(*PfnZNTGetString4W)(int32_t handle, int32_t id, int32_t index, int32_t zero);
typedef const ZNTChar *(*PfnZNTGetString5W)(int32_t id, const ZNTChar *key);
typedef const ZNTChar *(*PfnZNTGetString6W)(int32_t id, int32_t code);
typedef const ZNTChar *(*PfnZNTGetString8W)(int32_t handle, int32_t id);
typedef int32_t (*PfnZNTHTMLConfiguration)(ZNTWindow owner, int32_t config, int32_t flags);
typedef int32_t (*PfnZNTOpenConfigurationEditor)(ZNTWindow owner, int32_t config, int32_t flags);
typedef int32_t (*PfnZNTOpenValidatorOptions)(ZNTWindow owner, int32_t config, int32_t page);
typedef int32_t (*PfnZNTReadFromRegistry)(int32_t config, int32_t zero);
typedef int32_t (*PfnZNTRunJob)(ZNTWindow owner, int32_t config, int32_t job, int32_t zero);
typedef int32_t (*PfnZNTSetCookie)(const ZNTChar *setCookieValue, const ZNTChar *url);
typedef int32_t (*PfnZNTSetFlag)(int32_t handle, int32_t id, uint32_t mask, int32_t on);
typedef int32_t (*PfnZNTSetFlag2)(int32_t id, uint32_t mask, int32_t on);
typedef int32_t (*PfnZNTSetFlag6)(int32_t handle, int32_t id, uint32_t mask, int32_t on);
typedef int32_t (*PfnZNTSetInteger)(int32_t handle, int32_t id, int32_t value);
typedef int32_t (*PfnZNTSetInteger2)(int32_t handle, int32_t id, int32_t index, int32_t value);
typedef int32_t (*PfnZNTSetInteger3)(int32_t id, int32_t value);
typedef int32_t (*PfnZNTSetInteger4W)(int32_t handle, int32_t id, const ZNTChar *name, int32_t value);
typedef int32_t (*PfnZNTSetInteger6)(int32_t handle, int32_t id, int32_t value);
typedef int32_t (*PfnZNTSetPointer)(int32_t id, void *function);
typedef int32_t (*PfnZNTSetStringW)(int32_t handle, int32_t id, const ZNTChar *text);
typedef int32_t (*PfnZNTSetString2W)(int32_t handle, int32_t id, int32_t index, const ZNTChar *text);
typedef int32_t (*PfnZNTSetString3W)(int32_t id, const ZNTChar *text);
typedef int32_t (*PfnZNTSetString7W)(int32_t handle, int32_t id, const ZNTChar *text);
typedef int32_t (*PfnZNTSetString8W)(int32_t handle, int32_t id, const ZNTChar *text);
typedef int32_t (*PfnZNTSpellCheck)(ZNTWindow owner, int32_t config, int32_t flags);
typedef int32_t (*PfnZNTSpellCheck2)(ZNTWindow owner, int32_t config, int32_t flags);
typedef int32_t (*PfnZNTSpellCheckW)(ZNTWindow owner, int32_t config, int32_t flags);
typedef int32_t (*PfnZNTSpellCheck2W)(ZNTWindow owner, int32_t config, int32_t flags);
typedef int32_t (*PfnZNTSpellCheck3W)(ZNTWindow owner, int32_t config, int32_t flags);
typedef int32_t (*PfnZNTWriteToRegistry)(ZNTWindow owner, int32_t config, int32_t zero);

} // extern "C"

// The 58 names in bind order: ZNT_ENGINE_ENTRY_POINTS(X) expands X(name) for
// each, so a binder can declare `PfnNAME pfnNAME` and look up #NAME.
#define ZNT_ENGINE_ENTRY_POINTS(X)                                                                 \
    X(ZNTFreeHandle) X(ZNTFreeObject) X(ZNTHandle) X(ZNTDisplayHelpW) X(ZNTDisplayMessage)         \
    X(ZNTDisplayHelp) X(ZNTGetCookies) X(ZNTGetFlag) X(ZNTGetFlag2) X(ZNTGetInteger4W)             \
    X(ZNTGetInteger4EZW) X(ZNTGetInteger5W) X(ZNTGetInteger5EZW) X(ZNTGetInteger)                  \
    X(ZNTGetIntegerEZ) X(ZNTGetInteger2) X(ZNTGetInteger2EZ) X(ZNTGetInteger3)                     \
    X(ZNTGetInteger3EZ) X(ZNTGetInteger6) X(ZNTGetInteger6EZ) X(ZNTGetInteger7)                    \
    X(ZNTGetInteger7EZ) X(ZNTGetNewHandle) X(ZNTGetNumberOfHandles) X(ZNTGetStringW)               \
    X(ZNTGetString2W) X(ZNTGetString3W) X(ZNTGetString4W) X(ZNTGetString5W) X(ZNTGetString6W)     \
    X(ZNTGetString8W) X(ZNTHTMLConfiguration) X(ZNTOpenConfigurationEditor)                        \
    X(ZNTOpenValidatorOptions) X(ZNTReadFromRegistry) X(ZNTRunJob) X(ZNTSetCookie) X(ZNTSetFlag)   \
    X(ZNTSetFlag2) X(ZNTSetFlag6) X(ZNTSetInteger) X(ZNTSetInteger2) X(ZNTSetInteger3)             \
    X(ZNTSetInteger4W) X(ZNTSetInteger6) X(ZNTSetPointer) X(ZNTSetStringW) X(ZNTSetString2W)       \
    X(ZNTSetString3W) X(ZNTSetString7W) X(ZNTSetString8W) X(ZNTSpellCheck) X(ZNTSpellCheck2)       \
    X(ZNTSpellCheckW) X(ZNTSpellCheck2W) X(ZNTSpellCheck3W) X(ZNTWriteToRegistry)

inline constexpr int ZNT_ENGINE_ENTRY_POINT_COUNT = 58;

// File names in the program folder, tried in this order.
inline constexpr const char *ZNT_ENGINE_FILE_NAME = "zntvalidatorliteV150.so";
inline constexpr const char *ZNT_ENGINE_FALLBACK_FILE_NAME = "zntvalidator.so";

// A flag identifier with its mask (ZNTGetFlag / ZNTSetFlag take both). Where
// a name covers several bits the program sets them one at a time.
struct ZNTFlagId {
    int32_t id;
    uint32_t mask;
};

// ---------------------------------------------------------------------------
// Engine value identifiers. Scope: C configuration handle, J job handle,
// R result handle, G global (no handle).
// ---------------------------------------------------------------------------
// Flag words                                                         scope
inline constexpr ZNTFlagId ENGINE_OPT_OPEN_IN_EDITOR{1001, 0x08000000};      // C
inline constexpr ZNTFlagId ENGINE_OPT_NO_DROP_PAUSE{1003, 0x1};              // C
inline constexpr ZNTFlagId ENGINE_OPT_OFFLINE_MODE{1004, 0x20000};           // C
inline constexpr ZNTFlagId ENGINE_OPT_LOGGING{1006, 0x8};                    // C
inline constexpr ZNTFlagId ENGINE_OPT_ACCESSIBILITY_CHECKING{1021, 0x100000}; // C
inline constexpr ZNTFlagId ENGINE_OPT_CSS_CHECKING{1022, 0x1};               // C
inline constexpr ZNTFlagId ENGINE_OPT_HTML_TIDY{1029, 0x1};                  // C
inline constexpr ZNTFlagId ENGINE_OPT_NSGMLS{1030, 0x1};                     // C
inline constexpr ZNTFlagId ENGINE_OPT_PHP_CHECKING{1031, 0x1};               // C
inline constexpr ZNTFlagId ENGINE_OPT_JAVASCRIPT_CHECKING{1032, 0x10000};    // C
inline constexpr ZNTFlagId ENGINE_OPT_JSLINT{1037, 0x1};                     // C
inline constexpr ZNTFlagId ENGINE_JOB_FLAGS_FILE_INPUT{2000, 0x2 | 0x10 | 0x800}; // J
inline constexpr ZNTFlagId ENGINE_JOB_FLAG_TEXT_INPUT{2000, 0x2000};         // J
inline constexpr ZNTFlagId ENGINE_JOB_FLAGS_EDITOR{2000, 0x4000 | 0x8000};   // J
inline constexpr ZNTFlagId ENGINE_JOB_FLAG_40000{2000, 0x40000};             // J
inline constexpr ZNTFlagId ENGINE_JOB_FLAG_UNICODE{2000, 0x800000};          // J
inline constexpr ZNTFlagId ENGINE_JOB_FLAG_MANY_DOCUMENTS{2000, 0x40000000}; // J
inline constexpr ZNTFlagId ENGINE_JOB_FLAG2_EDITOR_COMMAND{2002, 0x20};      // J
inline constexpr ZNTFlagId ENGINE_RESULT_FLAG_NO_OUTPUT{3000, 0x1};          // R
inline constexpr ZNTFlagId ENGINE_RESULT_FLAG_UNCHANGED{3000, 0x10};         // R
inline constexpr ZNTFlagId ENGINE_RESULT_FLAG_ERROR{3001, 0x2};              // R
inline constexpr ZNTFlagId ENGINE_RESULT_INFO_FLAGS{3002, 0};                // R, whole word
inline constexpr uint32_t ENGINE_RESULT_INFO_PHP_HINT = 0x20;                // bit of 3002
inline constexpr ZNTFlagId ENGINE_GLOBAL_FLAG_26000{26000, 0x4};             // G (ZNTSetFlag2)
// Integers
inline constexpr int32_t ENGINE_CFG_INT_PROXY_MODE = 4003;             // C  bit 4 system proxy, bit 1 own
inline constexpr int32_t ENGINE_JOB_INT_TYPE = 5001;                   // J
inline constexpr int32_t ENGINE_JOB_INT_TEXT_RESET = 5003;             // J  0 empties the lines
inline constexpr int32_t ENGINE_JOB_INT_VALIDATION_MODE = 5004;        // J  0 = Full
inline constexpr int32_t ENGINE_JOB_INT_CODE_PAGE = 5008;              // J  -1 none
inline constexpr int32_t ENGINE_JOB_INT_LINE_BREAKS = 5011;            // J  1 CR, 2 LF, 3 CRLF
inline constexpr int32_t ENGINE_RESULT_INT_ERRORS = 6000;              // R  messages of type 1
inline constexpr int32_t ENGINE_RESULT_INT_WARNINGS = 6001;            // R  type 2
inline constexpr int32_t ENGINE_RESULT_INT_OUTPUT_LINES = 6002;        // R
inline constexpr int32_t ENGINE_RESULT_INT_MESSAGES = 6003;            // R
inline constexpr int32_t ENGINE_RESULT_INT_MESSAGE_KIND = 6007;        // R  type 4 ("message")
inline constexpr int32_t ENGINE_RESULT_INT_COMMENTS = 6008;            // R  type 3 ("comment")
inline constexpr int32_t ENGINE_RESULT_INT_OUTPUT_CODE_PAGE = 6023;    // R  -1 keep the document's
inline constexpr int32_t ENGINE_RESULT_INT_OUTPUT_SIGNATURE = 6024;    // R
inline constexpr int32_t ENGINE_MSG_INT_TYPE = 15000;                  // R, index 1..n
inline constexpr int32_t ENGINE_MSG_INT_LINE = 15001;                  // R, 1-based; < 1 document-level
inline constexpr int32_t ENGINE_MSG_INT_CHAR = 15002;                  // R, 1-based UTF-16 unit
inline constexpr int32_t ENGINE_MSG_INT_LENGTH = 15003;                // R, UTF-16 units
inline constexpr int32_t ENGINE_RESULT_NAMED_INT = 15008;              // R
inline constexpr int32_t ENGINE_MSG_INT_CATEGORY = 15013;              // R, bits 1 and 2
inline constexpr int32_t ENGINE_RESULT_INT_QUOTED_COUNT = 15016;       // R, index 0
inline constexpr int32_t ENGINE_GLOBAL_INT_VERSION = 16000;            // G
inline constexpr int32_t ENGINE_GLOBAL_INT_VALIDATE_ALL_DONE = 16006;  // G
inline constexpr int32_t ENGINE_GLOBAL_INT_APP_WINDOW = 16008;         // G
inline constexpr int32_t ENGINE_GLOBAL_INT_HTMLHELP_COOKIE = 16010;    // G
inline constexpr int32_t ENGINE_GLOBAL_INT_UPDATE_CHECK_STATUS = 16017; // G
inline constexpr int32_t ENGINE_GLOBAL_INT_QUICK_CHECK_DONE = 16026;   // G
inline constexpr int32_t ENGINE_GLOBAL_INT_LAST_UPDATE_CHECK_DAY = 16027; // G
inline constexpr int32_t ENGINE_LOOKUP_END_TAG = 21003;                // C
inline constexpr int32_t ENGINE_LOOKUP_WORD_BEFORE_COLON = 21006;      // C
inline constexpr int32_t ENGINE_LOOKUP_TAG_NAME = 21007;               // C
inline constexpr int32_t ENGINE_LOOKUP_WORD_BEFORE_COLON_ALT = 21008;  // C
inline constexpr int32_t ENGINE_LOOKUP_FUNCTION_NAME = 21010;          // C
inline constexpr int32_t ENGINE_RESULT_NAMED_INDEX = 23000;            // R
inline constexpr int32_t ENGINE_TEST_BINARY_MEDIA_TYPE = 25013;        // G
// Texts
inline constexpr int32_t ENGINE_CFG_STR_FILE_NAME = 7000;              // C
inline constexpr int32_t ENGINE_CFG_STR_VERSION = 7001;                // C
inline constexpr int32_t ENGINE_CFG_STR_PROXY_HOST = 7002;             // C
inline constexpr int32_t ENGINE_CFG_STR_PROXY_PORT = 7003;             // C
inline constexpr int32_t ENGINE_CFG_STR_PROXY_USER = 7006;             // C
inline constexpr int32_t ENGINE_CFG_STR_PROXY_PASSWORD = 7007;         // C
inline constexpr int32_t ENGINE_CFG_STR_LOG_FILE = 7008;               // C
inline constexpr int32_t ENGINE_CFG_STR_TIME_FORMAT = 7013;            // C
inline constexpr int32_t ENGINE_CFG_STR_DATE_FORMAT = 7014;            // C
inline constexpr int32_t ENGINE_CFG_STR_CLIENT_NAME = 7091;            // C
inline constexpr int32_t ENGINE_JOB_STR_DOCUMENT_NAME = 8000;          // J  "Not Available" when unsaved
inline constexpr int32_t ENGINE_JOB_STR_TEXT_LINE = 8002;              // J  appends one line
inline constexpr int32_t ENGINE_JOB_STR_DOCUMENT_URL = 8004;           // J
inline constexpr int32_t ENGINE_JOB_STR_CHARSET = 8006;                // J
inline constexpr int32_t ENGINE_JOB_STR_ERROR_TEXT = 8007;             // J  after a failed run
inline constexpr int32_t ENGINE_JOB_STR_CONTENT_TYPE = 8008;           // J
inline constexpr int32_t ENGINE_JOB_STR_HEADER_LINE = 8009;            // J  appends one line
inline constexpr int32_t ENGINE_RESULT_STR_OUTPUT_LINE = 12000;        // R, index 0..6002-1
inline constexpr int32_t ENGINE_MSG_STR_TEXT = 12001;                  // R, index 1..6003
inline constexpr int32_t ENGINE_GLOBAL_STR_DLL_VERSION = 17000;        // G
inline constexpr int32_t ENGINE_GLOBAL_STR_EDITOR_VERSION = 17006;     // G
inline constexpr int32_t ENGINE_GLOBAL_STR_EDITION = 17007;            // G
inline constexpr int32_t ENGINE_GLOBAL_STR_TEMPLATE_HINT = 17013;      // G
inline constexpr int32_t ENGINE_RESULT_NAMED_STR = 20000;              // R
inline constexpr int32_t ENGINE_HELP_TEXT_KIND1 = 24008;               // G
inline constexpr int32_t ENGINE_HELP_TEXT_TAG = 24009;                 // G
inline constexpr int32_t ENGINE_HELP_TEXT_FUNCTION = 24011;            // G
// The address of a word's help page (MDN Web Docs): kinds 1 and 4, 2, 5.
inline constexpr int32_t ENGINE_HELP_PAGE_KIND1 = 24108;               // G
inline constexpr int32_t ENGINE_HELP_PAGE_TAG = 24109;                 // G
inline constexpr int32_t ENGINE_HELP_PAGE_FUNCTION = 24111;            // G
inline constexpr int32_t ENGINE_NAME_MESSAGE_TYPE = 27000;             // G, code = message type
inline constexpr int32_t ENGINE_NAME_JOB_TYPE = 27002;                 // G, code = job type
// Other identifiers
inline constexpr int32_t ENGINE_HANDLE_CONFIGURATION = 1;
inline constexpr int32_t ENGINE_HANDLE_JOB = 2;
inline constexpr int32_t ENGINE_CALLBACK_SPELL_CHECK = 30002;
inline constexpr int32_t ENGINE_CALLBACK_DICTIONARY_NAME = 30003;
inline constexpr int32_t ENGINE_DIALOG_QUICK_HELP = 34000;
inline constexpr int32_t ENGINE_DIALOG_ABOUT = 34001;
inline constexpr int32_t ENGINE_DIALOG_TIDY_CONFIRM = 34003;
inline constexpr int32_t ENGINE_HELP_OPEN_URL = 35001;
inline constexpr int32_t ENGINE_HELP_OPEN_TOPIC = 35002;
// Job types (value of 5001)
inline constexpr int32_t ENGINE_JOB_LOWERCASE_TAGS = 1;
inline constexpr int32_t ENGINE_JOB_UPPERCASE_TAGS = 2;
inline constexpr int32_t ENGINE_JOB_STRIP_TAGS = 3;
inline constexpr int32_t ENGINE_JOB_TEMPLATE = 4;
inline constexpr int32_t ENGINE_JOB_CONVERT_FORMAT = 5;
inline constexpr int32_t ENGINE_JOB_VALIDATE = 6;
inline constexpr int32_t ENGINE_JOB_VALIDATE_CSS = 10;
inline constexpr int32_t ENGINE_JOB_QUOTE_ATTRIBUTES = 11;
inline constexpr int32_t ENGINE_JOB_TIDY_DIALOG = 12;
inline constexpr int32_t ENGINE_JOB_TIDY = 13;
inline constexpr int32_t ENGINE_JOB_VALIDATE_JAVASCRIPT = 14;
// Message types (15000)
inline constexpr int32_t ENGINE_MESSAGE_ERROR = 1;
inline constexpr int32_t ENGINE_MESSAGE_WARNING = 2;
inline constexpr int32_t ENGINE_MESSAGE_COMMENT = 3;
inline constexpr int32_t ENGINE_MESSAGE_MESSAGE = 4;
// Failure bits of the program's engine-failure report
inline constexpr uint32_t ENGINE_FAILURE_CONFIG_FILE = 0x1;
inline constexpr uint32_t ENGINE_FAILURE_GET_NEW_HANDLE = 0x4;
inline constexpr uint32_t ENGINE_FAILURE_SET_INTEGER = 0x8;
inline constexpr uint32_t ENGINE_FAILURE_RUN_JOB = 0x10;
inline constexpr uint32_t ENGINE_FAILURE_FREE_HANDLE = 0x20;
inline constexpr uint32_t ENGINE_FAILURE_SET_STRING = 0x40;
inline constexpr uint32_t ENGINE_FAILURE_GET_FLAG = 0x80;
inline constexpr uint32_t ENGINE_FAILURE_SET_FLAG = 0x100;
// Results of ZNTRunJob that the program passes on without a report
inline constexpr int32_t ENGINE_RUN_CANCELLED = -10;   // the job's dialog was cancelled
inline constexpr int32_t ENGINE_RUN_NOTHING_TO_DO = -20;
// This engine's version (16000)
inline constexpr int32_t ENGINE_VERSION_NUMBER = 150600;
