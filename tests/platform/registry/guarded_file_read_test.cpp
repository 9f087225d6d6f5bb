// A bounded read of a plain file that may have been replaced by anything.
#include "platform/GuardedFileRead.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using vandrel::GuardedFileRead;
using Outcome = GuardedFileRead::Outcome;

// Each case names a path, a bound and a check, and the outcome and bytes they must give. The cases
// that end in anything but Read expect no bytes at all, so a partial read must not leak out.
TEST(GuardedFileRead, ReadsOnlyARegularFileTheCheckAcceptsWithinTheBound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Returns the full path so that the table below can create its files while it is being filled.
    auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QByteArray ten("0123456789");
    const auto never = [](const struct stat &) { return false; };
    const struct Case {
        const char *what;
        QString path;
        // The bound is inclusive: ten bytes pass with 10 and are TooLarge with 9.
        qint64 bound;
        // An empty function means that no check is made.
        std::function<bool(const struct stat &)> accept;
        Outcome outcome;
        QByteArray bytes;
    } cases[] = {
        {"a file within the bound", write("ten", ten), 10, {}, Outcome::Read, ten},
        {"an empty file", write("empty", {}), 10, {}, Outcome::Read, {}},
        {"a file one past the bound", write("ten2", ten), 9, {}, Outcome::TooLarge, {}},
        {"a file the check refuses", write("ten3", ten), 10, never, Outcome::Refused, {}},
        {"no file", dir.filePath(QStringLiteral("none")), 10, {}, Outcome::Missing, {}},
        {"a folder", dir.path(), 10, {}, Outcome::NotRegular, {}},
        {"a named pipe",
         [&] {
             // A plain open of a pipe for reading waits for a writer, and none ever comes here, so
             // a reader that did that would hang.
             const QString pipe = dir.filePath(QStringLiteral("pipe"));
             EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
             return pipe;
         }(),
         10, {}, Outcome::NotRegular, {}},
        // a file whose size says nothing of what it holds is read to its end,
        // or refused once it passes the bound
        {"a file longer than its size", QStringLiteral("/proc/self/status"), 1 << 20, {}, Outcome::Read, {}},
        {"the same past the bound", QStringLiteral("/proc/self/status"), 100, {}, Outcome::TooLarge, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const GuardedFileRead read = vandrel::readGuardedFile(c.path, c.bound, c.accept);
        EXPECT_EQ(read.outcome, c.outcome);
        // The text under /proc differs from run to run, so one known line stands for it. The line
        // feed in front keeps PPid and TracerPid from matching.
        if (c.path.startsWith(QLatin1String("/proc")) && read.outcome == Outcome::Read)
            EXPECT_TRUE(read.bytes.contains("\nPid:\t")) << read.bytes.size();
        else
            EXPECT_EQ(read.bytes, c.bytes);
    }
}
