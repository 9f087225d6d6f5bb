#include "Engine.h"

namespace zntengine {

int32_t runJob(const Object &, const Object &, Result &, std::u16string &error)
{
    error = u"Not built yet.";
    return -1;
}

} // namespace zntengine
