// The rendered-icon file kept between runs: what it holds comes back whole,
// a damaged file is refused, and a change to any theme file, folder or
// search path the images came from makes it stale.
#include "mainwindow/IconCache.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <limits>

#include <sys/stat.h>

using namespace vandrel::mainwindow;

namespace {

// Draws a one-pixel transparent border around diagonal stripes: where x + y divides by 3 the pixel
// is half-transparent black, elsewhere it is the colour. So (1, 1), sum 2, takes the colour and
// (1, 2), sum 3, the black. Clear, partly clear and opaque pixels together show up lost alpha or
// shifted rows, which a plain square would hide.
QImage sampleImage(int side, QRgb colour)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size and format starts with undefined pixels. Without this fill the
    // border would be random, and two images built from the same arguments could compare unequal.
    image.fill(Qt::transparent);
    for (int y = 1; y < side - 1; ++y)
        for (int x = 1; x < side - 1; ++x)
            image.setPixel(x, y, (x + y) % 3 ? colour : qRgba(0, 0, 0, 0x80));
    return image;
}

// Fills in only the part of each answer that suits its request: an image and ratio for Image and
// ScaledImage, a size for ActualSize, a flag for Found. The other parts stay empty, so the round
// trip also covers null images and empty sizes.
IconCacheContents sampleContents()
{
    IconCacheContents contents;
    contents.key = QStringLiteral("toolkit 6\ntheme\nstyle");
    contents.stamps.push_back({"/a/folder", true, true, 7, 4096, 1000, 2000});
    // A path that was not there is stamped too, with zeros for its numbers, and has to come back
    // as its own entry.
    contents.stamps.push_back({"/a/missing", false, false, 0, 0, 0, 0});
    contents.answers[{QStringLiteral("document-new"), IconRequest::Image, QSize(22, 22), 0, 1, 1.0}] =
        IconAnswer{sampleImage(22, qRgb(200, 0, 0)), 1.0, {}, false};
    // Differs from the request above only in the fourth field, 1 in place of 0. If writing dropped
    // that field, the two would fall together and five answers would come back where six went in.
    contents.answers[{QStringLiteral("document-new"), IconRequest::Image, QSize(22, 22), 1, 1, 1.0}] =
        IconAnswer{sampleImage(22, qRgb(128, 128, 128)), 1.0, {}, false};
    contents.answers[{QStringLiteral("document-new"), IconRequest::ScaledImage, QSize(44, 44), 0, 1, 2.0}] =
        IconAnswer{sampleImage(44, qRgb(0, 0, 200)), 2.0, {}, false};
    // The size answered, 22, is not the size asked for, 24, so mixing up the two shows.
    contents.answers[{QStringLiteral("document-new"), IconRequest::ActualSize, QSize(24, 24), 0, 1, 1.0}] =
        IconAnswer{{}, 1.0, QSize(22, 22), false};
    contents.answers[{QStringLiteral("document-new"), IconRequest::Found, {}, 0, 1, 1.0}] =
        IconAnswer{{}, 1.0, {}, true};
    // A "no" is an answer as well: an entry whose flag is false, not an absent entry.
    contents.answers[{QStringLiteral("text-wrap"), IconRequest::Found, {}, 0, 1, 1.0}] =
        IconAnswer{{}, 1.0, {}, false};
    return contents;
}

// An ASSERT here returns from this helper only; the calling test runs on with the failure
// recorded.
void expectSameContents(const IconCacheContents &read, const IconCacheContents &written)
{
    EXPECT_EQ(read.key, written.key);
    EXPECT_EQ(read.stamps, written.stamps);
    // With equal counts, finding each written request in what was read also proves that nothing
    // extra came back.
    ASSERT_EQ(read.answers.size(), written.answers.size());
    for (const auto &[request, answer] : written.answers) {
        SCOPED_TRACE(request.name.toStdString() + " kind " + std::to_string(request.kind));
        const auto found = read.answers.find(request);
        ASSERT_NE(found, read.answers.end());
        EXPECT_EQ(found->second.image, answer.image);
        EXPECT_EQ(found->second.image.format(), answer.image.format());
        EXPECT_EQ(found->second.ratio, answer.ratio);
        EXPECT_EQ(found->second.size, answer.size);
        EXPECT_EQ(found->second.found, answer.found);
    }
}

TEST(IconCacheFile, GivesBackEveryAnswerItWasWritten)
{
    const IconCacheContents written = sampleContents();
    const std::optional<IconCacheContents> read = decodeIconCache(encodeIconCache(written));
    ASSERT_TRUE(read.has_value());
    expectSameContents(*read, written);
}

TEST(IconCacheFile, RefusesAFileDamagedAnywhere)
{
    const QByteArray good = encodeIconCache(sampleContents());
    // Without this, a decoder that refused everything would pass the rest of the test.
    ASSERT_TRUE(decodeIconCache(good).has_value());
    struct Damage {
        const char *what;
        // Takes the bytes by value, so each damage works on its own copy and the good bytes stay
        // whole for the next one.
        std::function<QByteArray(QByteArray)> apply;
    };
    const Damage damages[] = {
        {"empty", [](QByteArray) { return QByteArray(); }},
        {"cut after the first byte", [](QByteArray b) { return b.left(1); }},
        {"cut in the middle", [](QByteArray b) { return b.left(b.size() / 2); }},
        {"last byte missing", [](QByteArray b) { return b.left(b.size() - 1); }},
        {"a byte more", [](QByteArray b) { return b + 'x'; }},
        {"another file's start", [](QByteArray b) { return b.replace(0, 4, "\x89PNG"); }},
        {"an older format", [](QByteArray b) {
             b[11] = char(b[11] + 1); // the format number follows the eight-byte mark
             return b;
         }},
    };
    for (const Damage &damage : damages)
        EXPECT_FALSE(decodeIconCache(damage.apply(good)).has_value()) << damage.what;
    // One byte changed, wherever it is: in the marks, the stamps, the names,
    // the pixels or the check itself.
    for (qsizetype at = 0; at < good.size(); at += 61) {
        // The step of 61 keeps the number of decodes low. As 61 leaves 1 when divided by 4, four
        // samples in a row (0, 61, 122, 183) fall on all four positions within a 32-bit word, not
        // on the same one each time.
        QByteArray bad = good;
        // Flipping a bit changes the byte whatever it held, where writing a fixed value could
        // happen to match it.
        bad[at] = char(bad[at] ^ 0x10);
        EXPECT_FALSE(decodeIconCache(bad).has_value()) << "byte " << at;
    }
}

// NaN is in the list because it compares false with everything: a range test that only asks "too
// small or too large" would let it through.
TEST(IconCacheFile, RefusesAnImageWhoseScaleCannotBeDrawn)
{
    // A file written with a scale no screen has (by hand, or by another
    // program) passes its check: the scale itself is refused.
    for (const qreal ratio : {0.0, -1.0, 1000.0, std::numeric_limits<qreal>::quiet_NaN(),
                              std::numeric_limits<qreal>::infinity()}) {
        // Starts afresh each round, so the one bad ratio is the only thing wrong with the file.
        IconCacheContents contents = sampleContents();
        // Looks for an entry with an image, since the ActualSize and Found answers carry a null
        // one and have nothing to draw at the ratio.
        const auto image = std::find_if(contents.answers.begin(), contents.answers.end(),
                                        [](const auto &entry) { return !entry.second.image.isNull(); });
        ASSERT_NE(image, contents.answers.end());
        image->second.ratio = ratio;
        EXPECT_FALSE(decodeIconCache(encodeIconCache(contents)).has_value()) << ratio;
    }
    // The other side of the rule: 3.0 is accepted on all the answers, so refusing whatever is not
    // 1.0 or 2.0 would fail here.
    IconCacheContents contents = sampleContents();
    for (auto &[request, answer] : contents.answers)
        answer.ratio = 3.0;
    EXPECT_TRUE(decodeIconCache(encodeIconCache(contents)).has_value());
}

// A folder holding icon themes, built file by file.
class ThemeFolder {
public:
    ThemeFolder() { QDir(dir_.path()).mkpath(QStringLiteral("first")), QDir(dir_.path()).mkpath(QStringLiteral("second")); }

    QString searchPath(const char *which) const { return dir_.path() + QLatin1Char('/') + QLatin1String(which); }

    // Makes the parent folders first and replaces what the file held. The file is closed when the
    // function returns, so a stamp taken afterwards sees the new bytes.
    void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(dir_.path() + QLatin1Char('/') + path).absolutePath());
        QFile file(dir_.path() + QLatin1Char('/') + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    IconThemeQuery query(QStringList names) const
    {
        // The order of the search paths matters: "first" comes before "second", so a theme placed
        // there later takes precedence over the one in "second".
        return {QStringLiteral("plain"), QString(), {searchPath("first"), searchPath("second")}, {}, std::move(names)};
    }

private:
    QTemporaryDir dir_;
};

// "plain" in the second search path inherits "base"; "document-new" is
// plain's own, "edit-copy" comes from base, "go-up" from hicolor.
void buildThemes(ThemeFolder &themes)
{
    // Only actions/22 is listed here. Cases below add files in actions/32 and actions/16, and
    // those must make the stamps stale all the same.
    themes.write("second/plain/index.theme", "[Icon Theme]\nName=Plain\nInherits=base\nDirectories=actions/22\n");
    themes.write("second/plain/actions/22/document-new.svg", "<svg/>");
    themes.write("second/plain/actions/22/document-open.svg", "<svg/>");
    themes.write("second/base/index.theme", "[Icon Theme]\nName=Base\nDirectories=actions/22\n");
    themes.write("second/base/actions/22/edit-copy.svg", "<svg/>");
    themes.write("second/hicolor/index.theme", "[Icon Theme]\nName=Hicolor\nDirectories=22x22/actions\n");
    themes.write("second/hicolor/22x22/actions/go-up.png", "png");
    // No theme inherits this one, so it stands for a theme that lookups do not reach.
    themes.write("second/other/index.theme", "[Icon Theme]\nName=Other\n");
}

// Each case builds its own themes, takes stamps, makes one change and asks whether the stamps
// still hold. The cases that expect true guard against stamping too much, which would throw the
// kept images away for nothing.
TEST(IconThemeStamps, HoldUntilAFileOrFolderALookupReadsChanges)
{
    struct Case {
        const char *what;
        QStringList names;
        std::function<void(ThemeFolder &)> change;
        bool stillHold;
    };
    // The names decide how far the lookup goes. "document-new" is found in plain itself, so base
    // does not matter to it; adding "edit-copy" takes the lookup on into base.
    const QStringList own{QStringLiteral("document-new")};
    const QStringList inherited{QStringLiteral("document-new"), QStringLiteral("edit-copy")};
    const QStringList fromHicolor{QStringLiteral("go-up")};
    // Let every change land on a later clock tick than the stamps.
    const auto later = [](std::function<void(ThemeFolder &)> change) {
        // Captures the change by value, because the returned function runs long after this
        // parameter is gone.
        return [change](ThemeFolder &themes) {
            // Needed most by the same-length rewrites: "<svg/>" and "<SVG/>" are both six bytes,
            // so the size gives nothing away and the time has to differ.
            QThread::msleep(15);
            change(themes);
        };
    };
    const Case cases[] = {
        {"nothing changed", own, [](ThemeFolder &) {}, true},
        {"the image rewritten, same length", own,
         later([](ThemeFolder &t) { t.write("second/plain/actions/22/document-new.svg", "<SVG/>"); }), false},
        {"an image of another size added", own,
         later([](ThemeFolder &t) { t.write("second/plain/actions/32/document-new.svg", "<svg/>"); }), false},
        {"another file added beside it", own,
         later([](ThemeFolder &t) { t.write("second/plain/actions/22/zoom-in.svg", "<svg/>"); }), false},
        {"the index rewritten", own,
         later([](ThemeFolder &t) { t.write("second/plain/index.theme", "[Icon Theme]\nInherits=other\n"); }), false},
        {"the theme put in an earlier search path", own,
         later([](ThemeFolder &t) { t.write("first/plain/index.theme", "[Icon Theme]\n"); }), false},
        {"a gtk cache added", own,
         later([](ThemeFolder &t) { t.write("second/plain/icon-theme.cache", "cache"); }), false},
        {"an inherited theme changed, an image read from it", inherited,
         later([](ThemeFolder &t) { t.write("second/base/actions/22/edit-copy.svg", "<SVG/>"); }), false},
        {"an inherited theme changed, every image in the theme itself", own,
         later([](ThemeFolder &t) { t.write("second/base/actions/22/document-new.svg", "<svg/>"); }), true},
        {"a theme no lookup reaches changed", inherited,
         later([](ThemeFolder &t) { t.write("second/other/actions/22/edit-copy.svg", "<svg/>"); }), true},
        {"hicolor changed, an image read from it", fromHicolor,
         later([](ThemeFolder &t) { t.write("second/hicolor/22x22/actions/go-up.png", "PNG"); }), false},
        {"a shorter name a lookup falls back to added", {QStringLiteral("document-open-remote")},
         later([](ThemeFolder &t) { t.write("second/plain/actions/16/document.svg", "<svg/>"); }), false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        ThemeFolder themes;
        buildThemes(themes);
        const std::optional<std::vector<FileStamp>> stamps = collectThemeStamps(themes.query(test.names));
        ASSERT_TRUE(stamps.has_value());
        // Checked before the change too, so that a later "stale" can only come from the change.
        EXPECT_TRUE(stampsStillHold(*stamps));
        test.change(themes);
        EXPECT_EQ(stampsStillHold(*stamps), test.stillHold);
    }
}

// One run of the program after another, on one theme folder and one
// file of kept images (in a folder the first save makes).
class IconCacheRun : public ::testing::Test {
protected:
    void SetUp() override { buildThemes(themes); }

    // Each call makes a separate cache over the same file and themes, so answers can pass from one
    // run to the next only through the file.
    IconCache run(const char *key = "key") const
    {
        return IconCache(file, QString::fromLatin1(key), themes.query({QStringLiteral("document-new")}));
    }

    ThemeFolder themes;
    QTemporaryDir cacheDir;
    // Members are initialised in the order they are declared, so cacheDir has to stay above this
    // line.
    const QString file = cacheDir.path() + QStringLiteral("/sub/icons.cache");
    const IconRequest request{QStringLiteral("document-new"), IconRequest::Image, QSize(22, 22), 0, 1, 1.0};
};

TEST_F(IconCacheRun, AnswersComeBackInTheNextRunOnlyWhileTheKeyAndTheThemeHold)
{
    const QImage image = sampleImage(22, qRgb(0, 150, 0));
    {
        IconCache first = run();
        first.load();
        EXPECT_FALSE(first.loadedFromFile());
        int firstChanges = 0;
        first.setFirstChangeHandler([&] { ++firstChanges; });
        first.add(request, IconAnswer{image, 1.0, {}, false});
        first.add({QStringLiteral("document-new"), IconRequest::Found, {}, 0, 1, 1.0}, IconAnswer{{}, 1.0, {}, true});
        // Two answers were added, yet the handler is called once.
        EXPECT_EQ(firstChanges, 1) << "told once per batch";
        first.saveInBackground();
        // written when the run ends at the latest
    }
    {
        IconCache next = run();
        // The lookup follows at once with no wait in between, so find has to give the loaded
        // answer even if the background load has only just begun.
        next.loadInBackground();
        const IconAnswer *answer = next.find(request);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->image, image);
        EXPECT_TRUE(next.loadedFromFile());
        // Answers that came from the file do not count as changes.
        EXPECT_FALSE(next.changed());
    }
    {
        IconCache otherStyle = run("another key");
        otherStyle.load();
        EXPECT_FALSE(otherStyle.loadedFromFile());
        EXPECT_EQ(otherStyle.find(request), nullptr);
    }
    QThread::msleep(15);
    themes.write("second/plain/actions/22/document-new.svg", "<svg></svg>");
    IconCache afterThemeChange = run();
    afterThemeChange.load();
    EXPECT_FALSE(afterThemeChange.loadedFromFile());
}

TEST_F(IconCacheRun, ImagesMadeWhileAThemeChangedAreNotKept)
{
    {
        IconCache during = run();
        during.load();
        during.add(request, IconAnswer{sampleImage(22, qRgb(9, 9, 9)), 1.0, {}, false});
        QThread::msleep(15);
        themes.write("second/plain/actions/22/document-new.svg", "<svg>new</svg>");
        EXPECT_FALSE(during.save()) << "made from the old image or the new one";
    }
    // Checked after the block, so ending the run must not write the refused images either.
    EXPECT_FALSE(QFile::exists(file));
    // A new run starts from the theme as it is now, so the earlier change no longer stands in the
    // way.
    IconCache next = run();
    next.load();
    next.add(request, IconAnswer{sampleImage(22, qRgb(9, 9, 9)), 1.0, {}, false});
    EXPECT_TRUE(next.save()) << "the theme held still this time";
}

TEST_F(IconCacheRun, ADamagedFileIsNotUsedAndIsWrittenAgain)
{
    {
        IconCache first = run();
        first.add(request, IconAnswer{sampleImage(22, qRgb(1, 2, 3)), 1.0, {}, false});
        ASSERT_TRUE(first.save());
    }
    QFile damaged(file);
    // ReadWrite keeps the contents; WriteOnly alone would empty the file first. The seven bytes
    // then overwrite the middle, so the damage is not at either end of the file.
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.seek(damaged.size() / 2);
    damaged.write("garbage");
    damaged.close();
    {
        IconCache next = run();
        next.load();
        EXPECT_FALSE(next.loadedFromFile());
        // Nothing calls save here: the end of the block ends the run, and that has to write the
        // file.
        next.add(request, IconAnswer{sampleImage(22, qRgb(4, 5, 6)), 1.0, {}, false});
    }
    IconCache last = run();
    last.load();
    EXPECT_TRUE(last.loadedFromFile());
    ASSERT_NE(last.find(request), nullptr);
    // The colour tells the runs apart: 4, 5, 6 is from the second, 1, 2, 3 would be left from the
    // first.
    EXPECT_EQ(last.find(request)->image, sampleImage(22, qRgb(4, 5, 6)));
}

// Opening a pipe for reading normally blocks until something opens it for writing, and nothing
// here does. A cache that simply opened the path would hang instead of failing an expectation.
TEST_F(IconCacheRun, APipeOrDeviceInPlaceOfTheFileIsPassedByAndReplaced)
{
    struct Case {
        const char *what;
        std::function<bool(const QString &path)> make;
    };
    const Case cases[] = {
        {"a named pipe", [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"a link to a named pipe",
         [this](const QString &path) {
             const QString pipe = cacheDir.path() + QStringLiteral("/pipe");
             return ::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0 && QFile::link(pipe, path);
         }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        // Clears what the case before left behind, since mkfifo fails on a path that already
        // exists. This removes the folder itself as well, so the next line makes it again along
        // with "sub".
        QDir(cacheDir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        ASSERT_TRUE(test.make(file));
        {
            IconCache first = run();
            first.loadInBackground();
            EXPECT_EQ(first.find(request), nullptr);
            EXPECT_FALSE(first.loadedFromFile());
            first.add(request, IconAnswer{sampleImage(22, qRgb(7, 8, 9)), 1.0, {}, false});
            EXPECT_TRUE(first.save());
        }
        // Loading in a second run proves that save put a readable file where the pipe or link was,
        // and did not write into the pipe.
        IconCache next = run();
        next.load();
        EXPECT_TRUE(next.loadedFromFile());
        ASSERT_NE(next.find(request), nullptr);
        EXPECT_EQ(next.find(request)->image, sampleImage(22, qRgb(7, 8, 9)));
    }
}

} // namespace
