// Received documents land in a private folder, each in a new file of its own.
#include "http/ReceiveFile.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vandrel::http;

TEST(ReceiveFile, UniqueFilesInAPrivateFolder)
{
    const QString temp = QDir::tempPath();
    QString first, second, error;
    // Both calls pass the same folder and name while the first file still exists, so the paths can
    // differ only if createReceiveFile makes each name unique. The descriptors come back open and
    // are the caller's to close.
    const int a = createReceiveFile(temp, "ZNTOpenFromWeb.txt", first, &error);
    const int b = createReceiveFile(temp, "ZNTOpenFromWeb.txt", second, &error);
    ASSERT_GE(a, 0) << error.toStdString();
    ASSERT_GE(b, 0) << error.toStdString();
    ::close(a);
    ::close(b);
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath());
    // The unique part goes between stem and suffix, so the received file keeps its .txt ending.
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith("ZNTOpenFromWeb-"));
    EXPECT_TRUE(first.endsWith(".txt"));

    struct stat folder {};
    // lstat does not follow links, so a symbolic link in the folder's place would fail the S_ISDIR
    // check.
    ASSERT_EQ(::lstat(QFileInfo(first).absolutePath().toLocal8Bit().constData(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    struct stat file {};
    ASSERT_EQ(::lstat(first.toLocal8Bit().constData(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    QFile::remove(first);
    QFile::remove(second);
}

TEST(ReceiveFile, AFolderThatWasReplacedIsNotUsed)
{
    const QString temp = QDir::tempPath();
    const QString folder = privateReceiveFolder(temp);
    ASSERT_FALSE(folder.isEmpty());
    // Someone loosens the folder: the next file goes to a new private one.
    ASSERT_EQ(::chmod(folder.toLocal8Bit().constData(), 0777), 0);
    QString path;
    const int descriptor = createReceiveFile(temp, "x.txt", path);
    ASSERT_GE(descriptor, 0);
    ::close(descriptor);
    // Only the mode changed, from private to 0777, and that alone must make createReceiveFile give
    // up a folder it had accepted before.
    EXPECT_NE(QFileInfo(path).absolutePath(), folder);
    QFile::remove(path);
    // rmdir removes only an empty folder, so files left there by others survive.
    QDir().rmdir(folder);
}
