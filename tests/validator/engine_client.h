// Loads the engine library the way the program does (dlopen by absolute path
// from the program folder, every entry point by name) and runs jobs through
// the entry points.
#pragma once

#include "validator/ZntValidatorApi.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace vandrel::test {

struct EngineMessage {
    int32_t type, line, character, length, category;
    std::u16string text;
    bool operator==(const EngineMessage &) const = default;
};
// Readable failure output in GoogleTest.
void PrintTo(const EngineMessage &m, std::ostream *os);

struct JobOutcome {
    int32_t runResult = 0; // result handle or the negative failure
    std::u16string errorText;
    std::vector<EngineMessage> messages;
    int32_t errors = 0, warnings = 0, messageKind = 0, comments = 0, count = 0;
    std::vector<std::u16string> output;
    int32_t outputLines = 0, quoted = 0;
    bool noOutput = false, unchanged = false, toolError = false;
    int32_t infoFlags = 0;
};

class EngineClient {
public:
    explicit EngineClient(const std::filesystem::path &library);
    ~EngineClient();
    EngineClient(const EngineClient &) = delete;
    EngineClient &operator=(const EngineClient &) = delete;

    bool loaded() const { return module_ != nullptr; }
    const std::string &loadError() const { return error_; }

#define ZNT_DECLARE_POINTER(name) Pfn##name name = nullptr;
    ZNT_ENGINE_ENTRY_POINTS(ZNT_DECLARE_POINTER)
#undef ZNT_DECLARE_POINTER

    int32_t config() const { return config_; }

    // One job from start to end, as the program runs a validation or a
    // tool on a document's lines: new handle, type, lines, name, run, read
    // every result value, free both handles.
    JobOutcome run(int32_t type, const std::vector<std::u16string> &lines,
                   const std::u16string &name = u"Not Available", const std::u16string &contentType = {});
    // The same for a page from the web, as the program sends one: its URL,
    // the code page its text was read in, and the HTTP header's Content-Type
    // and charset (empty: not sent).
    JobOutcome runFromWeb(int32_t type, const std::vector<std::u16string> &lines, const std::u16string &url,
                          int32_t codePage, const std::u16string &contentType, const std::u16string &charset);
    // The same on a file on disk (file mode).
    JobOutcome runFile(int32_t type, const std::filesystem::path &file);

private:
    JobOutcome finish(int32_t job);

    void *module_ = nullptr;
    std::string error_;
    int32_t config_ = -1;
};

std::filesystem::path engineLibraryPath();
// Lines of a UTF-8 text split at "\n" (a "\r" before it is dropped).
std::vector<std::u16string> linesOf(const std::string &utf8);
std::u16string u16of(const std::string &utf8);
std::string utf8of(const std::u16string &text);

} // namespace vandrel::test
