/*
 * Puts an exception into words as class name, colon and message, either appended to a caller's
 * string or, behind a decimal identifier such as "42: ", as the message of a newly thrown
 * Exception.
 */
#include "foundation/ErrorIdentifiers.h"

#include "foundation/StrStoreW.h"

#include <charconv>

StrStoreW &appendExceptionText(StrStoreW &out, const Exception *e)
{
    if (!e)
        return out;
    out.append(e->className());
    out.append(u": ");
    out.append(e->message().c_str(), int(e->message().size()), false);
    return out;
}

[[noreturn]] void raiseWithIdentifier(int64_t identifier, const Exception &e)
{
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, identifier).ptr;
    std::u16string text(digits, end);
    text += u": ";
    text += e.className();
    text += u": ";
    text += e.message();
    throw Exception(std::move(text));
}
