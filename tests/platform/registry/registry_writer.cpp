// Writes <count> values "<prefix><i>" = i under the key "Shared" of the
// store file given, after one byte (or the end) arrives on standard input,
// so that two writers can be started together. Exit code 0 when every write
// succeeded.
#include "platform/RegistryStore.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const QString file = QString::fromUtf8(argv[1]);
    const QString prefix = QString::fromUtf8(argv[2]);
    const int count = std::atoi(argv[3]);
    char go;
    if (::read(0, &go, 1) < 0)
        return 3;
    auto store = vandrel::RegistryStore::openDatabase(file);
    if (!store->isUsable()) {
        std::fputs(store->error().toUtf8().constData(), stderr);
        return 4;
    }
    for (int i = 0; i < count; ++i) {
        const auto value = vandrel::RegistryValue::fromNumber32(static_cast<std::uint32_t>(i));
        if (store->writeValue(u"Shared", prefix + QString::number(i), value)
            != vandrel::RegistryStore::Result::Ok) {
            std::fputs(store->error().toUtf8().constData(), stderr);
            return 5;
        }
    }
    return 0;
}
