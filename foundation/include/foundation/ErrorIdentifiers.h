// Dated error identifiers and the re-raise convention.
//
// A member that can fail runs its body under withErrorIdentifier(id, ...):
// an Exception (or a derived one) raised inside reaches the caller as a new
// Exception whose text is "<id>: <ClassName>: <message>", so the message a
// user sees names the failing operation. Exceptions of other kinds pass
// unchanged. Identifiers are a date (year, month, day) and a short serial.
#pragma once

#include "foundation/Exception.h"

#include <cstdint>
#include <utility>

class StrStoreW;

namespace ErrorId {
constexpr int64_t PointerArrayDeleteAll = 20120817121;
constexpr int64_t PointerArrayRemoveItemsFrom = 20120817122;
constexpr int64_t PointerArrayFindInsertPosition = 20120817123;
constexpr int64_t PointerArrayUpdateArrayLength = 20120817124;
constexpr int64_t PointerArrayCopyFrom = 20120817126;
constexpr int64_t PointerArrayRemoveAt = 20120817127;
constexpr int64_t PointerArrayFindSorted = 20120817128;
constexpr int64_t PointerArrayReplacePointer = 20120817129;
constexpr int64_t PointerArraySetPointer = 2012082000;
constexpr int64_t PointerArrayRemovePointerAt = 2012082200;
constexpr int64_t StrStoreIsInListNoCase = 2011041293;
constexpr int64_t StrStoreIsEqualNoCase = 2011041295;
constexpr int64_t StrStoreExGetLine = 20110411118;
} // namespace ErrorId

// Appends the exception's class name, ": " and its message; returns out.
StrStoreW &appendExceptionText(StrStoreW &out, const Exception *e);

// Raises Exception "<identifier>: <ClassName>: <message>" for e.
[[noreturn]] void raiseWithIdentifier(int64_t identifier, const Exception &e);

// Runs body(); an Exception raised by it is re-raised with the identifier.
template <typename Body>
decltype(auto) withErrorIdentifier(int64_t identifier, Body &&body)
{
    try {
        return std::forward<Body>(body)();
    } catch (const Exception &e) {
        raiseWithIdentifier(identifier, e);
    }
}
