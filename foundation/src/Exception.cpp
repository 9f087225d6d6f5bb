/*
 * Holds the message as UTF-16 and as a UTF-8 copy made at construction, so what() only hands out a
 * pointer, valid while the exception lives; a null message becomes empty.
 */
#include "foundation/Exception.h"

#include <QString>

Exception::Exception(std::u16string message) : message_(std::move(message))
{
    utf8_ = QString::fromStdU16String(message_).toStdString();
}

Exception::Exception(const char16_t *message)
    : Exception(std::u16string(message ? message : u""))
{
}

Exception::~Exception() = default;

const char16_t *Exception::className() const
{
    return u"Exception";
}

const char *Exception::what() const noexcept
{
    return utf8_.c_str();
}

const char16_t *EOutOfMemoryError::className() const
{
    return u"EOutOfMemoryError";
}
