// The system's own text for an error number.
#pragma once

#include <QString>

#include <cstring>

namespace vandrel::instance {

inline QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace vandrel::instance
