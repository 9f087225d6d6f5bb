// Results read through the validator engine's entry points.
#include "documents/DocumentMessages.h"

#include "engine/EngineBinding.h"
#include "engine/EngineCalls.h"
#include "validator/ZntValidatorApi.h"

namespace {

// Forwards each query to an engine entry point through a pointer that is null while the engine is
// not bound; the query then answers with 0, -1 or empty text instead of making the call.
class EngineReader final : public ResultReader {
public:
    int messageCount(int handle) override { return resultInteger(handle, ENGINE_RESULT_INT_MESSAGES); }
    int messageInteger(int handle, int id, int number) override {
        return pfnZNTGetInteger2EZ ? pfnZNTGetInteger2EZ(handle, id, number) : 0;
    }
    std::u16string messageText(int handle, int number) override {
        const char16_t *text = pfnZNTGetString2W ? pfnZNTGetString2W(handle, ENGINE_MSG_STR_TEXT, number) : nullptr;
        // The engine's text is copied into a string, so callers hold no pointer into the engine; a
        // null becomes an empty string.
        return text ? std::u16string(text) : std::u16string();
    }
    std::u16string typeLabel(int, int type) override {
        const char16_t *text = pfnZNTGetString6W ? pfnZNTGetString6W(ENGINE_NAME_MESSAGE_TYPE, type) : nullptr;
        return text ? std::u16string(text) : std::u16string();
    }
    void setMessageLine(int handle, int number, int line) override {
        if (pfnZNTSetInteger2)
            pfnZNTSetInteger2(handle, ENGINE_MSG_INT_LINE, number, line);
    }
    int resultInteger(int handle, int id) override {
        // The fallback is -1 and not 0, so an unbound engine differs from a count of zero.
        // messageCount passes it on, so its callers can see a negative count.
        return pfnZNTGetIntegerEZ ? pfnZNTGetIntegerEZ(handle, id) : -1;
    }
    uint32_t resultFlags(int handle) override {
        return pfnZNTGetFlag ? static_cast<uint32_t>(pfnZNTGetFlag(handle, 3002, 0)) : 0;
    }
    void freeHandle(int handle) override {
        if (pfnZNTFreeHandle) // nothing was handed out while the engine is not bound
            EngineFreeHandle(handle);
    }
};

} // namespace

ResultReader &engineResultReader() {
    // One reader serves all callers; it has no fields, and the handle comes with the call.
    static EngineReader reader;
    return reader;
}
