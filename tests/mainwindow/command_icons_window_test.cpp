// The toolbar images across starts: a returning start draws them from the
// images kept on disk exactly as the icon theme draws them, and a theme
// image changed since, or a damaged file of kept images, still gives the
// theme's image of the day.
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/IconCache.h"
#include "mainwindow/TZNTQEForm.h"

#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QTest>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

#include <map>

namespace {

// The colour goes into the markup as it stands, so it has to be something an SVG fill accepts,
// such as #d02020. The square fills the drawing to its edges. The half-transparent circle adds
// blended pixels, so that an image which lost some of its alpha or its smooth edges on the way
// through the kept file would differ from the first one.
QByteArray squareSvg(const char *colour)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"22\" height=\"22\">"
                      "<rect x=\"0\" y=\"0\" width=\"22\" height=\"22\" fill=\"") +
           colour + "\"/><circle cx=\"11\" cy=\"11\" r=\"5\" fill=\"#ffffff\" fill-opacity=\"0.5\"/></svg>";
}

// The buttons whose images the test theme has: one enabled at start, one
// disabled (nothing to save yet), one the theme lacks (drawn).
constexpr const char *kButtons[] = {"FileNewBtn", "FileSaveBtn", "EditCutBtn"};

// Each test gets a theme folder of its own, while the file of kept images lies in the cache
// location the tests share. A test that needs kept images therefore makes a first start itself and
// does not count on what an earlier test left.
class CommandIconsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("command_icons_window_test"); }

    void SetUp() override
    {
        ASSERT_TRUE(themes_.isValid());
        writeImage("document-new", "#d02020");
        writeImage("document-save", "#2050d0");
        // Without index.theme the folder is no theme to the toolkit, and an image folder counts
        // only when Directories names it. The section name has to match that entry and the path
        // writeImage uses, here actions/22.
        writeFile("cachetest/index.theme", "[Icon Theme]\nName=Cache test\nDirectories=actions/22\n\n"
                                           "[actions/22]\nSize=22\nContext=Actions\nType=Fixed\n");
        // The search paths and the theme name belong to the whole process, so both are saved
        // before the change and put back in TearDown.
        searchPaths_ = QIcon::themeSearchPaths();
        themeName_ = QIcon::themeName();
        QIcon::setThemeName(QStringLiteral("cachetest"));
        restartToolkitIcons();
    }

    void TearDown() override
    {
        QIcon::setThemeName(themeName_);
        QIcon::setThemeSearchPaths(searchPaths_);
        // Images rendered from this test's theme must not serve the next test, which may use the
        // same image names with other colours.
        QPixmapCache::clear();
    }

    void writeFile(const QString &path, const QByteArray &bytes)
    {
        const QString full = themes_.path() + QLatin1Char('/') + path;
        // Opening a file for writing does not create its folders, so they are made first.
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        // In a helper an ASSERT leaves only the helper: the failure is recorded, but the test that
        // called it goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void writeImage(const char *name, const char *colour)
    {
        writeFile(QStringLiteral("cachetest/actions/22/%1.svg").arg(QLatin1String(name)), squareSvg(colour));
    }

    // What a new process would start with: the toolkit's own memory of the
    // theme and of rendered images gone.
    void restartToolkitIcons()
    {
        // Setting the paths makes the toolkit forget the themes it has read, even when the paths
        // are the same as before. The rendered images are remembered separately, so the second
        // call is needed as well.
        QIcon::setThemeSearchPaths({themes_.path()});
        QPixmapCache::clear();
    }

    static QString cacheFile()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
               QStringLiteral("/vandrel/command-icons.cache");
    }

    // Each button as it is drawn in a window started now, then the window
    // closed (which writes the kept images).
    std::map<std::string, QImage> drawButtonsOfANewStart()
    {
        restartToolkitIcons();
        TZNTQEForm *form = vandrel::test::startReadyWindow();
        std::map<std::string, QImage> drawn;
        for (const char *name : kButtons) {
            auto *button = form->findChild<QToolButton *>(QLatin1String(name));
            // A missing button gets no entry in the map, so the tests' at(name) throws for it
            // instead of comparing an empty image.
            if (!button)
                ADD_FAILURE() << name << " missing";
            else
                drawn[name] = button->grab().toImage();
        }
        // The images are already copied out of the widgets here, so they outlive the window. A
        // caller may read the kept file as soon as this method returns.
        vandrel::test::closeWindowAndProgram();
        return drawn;
    }

    static QRgb middle(const QImage &image) { return image.pixel(image.width() / 2, image.height() / 2); }

    QTemporaryDir themes_;
    QStringList searchPaths_;
    QString themeName_;
};

TEST_F(CommandIconsWindowTest, AReturningStartDrawsTheSameButtonsFromTheKeptImages)
{
    const auto first = drawButtonsOfANewStart();
    ASSERT_TRUE(QFile::exists(cacheFile()));
    QFile kept(cacheFile());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const std::optional<vandrel::mainwindow::IconCacheContents> contents =
        vandrel::mainwindow::decodeIconCache(kept.readAll());
    ASSERT_TRUE(contents.has_value());
    // Without this check the comparison below could pass with nothing kept, simply because both
    // starts had read the theme.
    EXPECT_FALSE(contents->answers.empty());

    const auto second = drawButtonsOfANewStart();
    for (const char *name : kButtons) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(first.at(name).isNull());
        EXPECT_EQ(second.at(name), first.at(name));
    }
    // The theme's red #d02020 has a red part of 208, so the limit of 150 leaves room for the
    // blending in the middle.
    EXPECT_EQ(qRed(middle(first.at("FileNewBtn"))) > 150, true) << "the theme's red image";
}

TEST_F(CommandIconsWindowTest, DrawnImagesAreClearAroundTheirTile)
{
    // A drawn image is a rounded tile: its corners show the button under it,
    // whatever the memory the image was made in held before.
    TZNTQEForm *form = vandrel::test::startReadyWindow();
    for (const char *name : {"ValidateBigBtn", "EditCutBtn", "ViewLineNumbersBtn"}) {
        SCOPED_TRACE(name);
        auto *button = form->findChild<QToolButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        for (int side : {16, 22, 24, 32}) {
            // The magenta image is freed just before the icon is drawn, so its memory is likely to
            // be handed out again. An image that is not cleared first would then show opaque
            // corners, alpha 255 instead of 0.
            QPixmap garbage(side, side);
            garbage.fill(Qt::magenta); // memory a freed image leaves behind
            garbage = QPixmap();
            const QImage image = button->icon().pixmap(side, side).toImage();
            for (const QPoint corner : {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)})
                EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << side;
            // The centre has to be opaque, or an entirely empty image would pass the corner
            // checks.
            EXPECT_EQ(qAlpha(image.pixel(side / 2, side / 2)), 255) << side;
        }
    }
    vandrel::test::closeWindowAndProgram();
}

TEST_F(CommandIconsWindowTest, DrawnToolbarImagesMadeAheadOnAThreadAreTheImagesDrawnInTheWindow)
{
    TZNTQEForm *form = vandrel::test::startReadyWindow();
    for (const char *name : {"ValidateBigBtn", "ValidateBtn", "ViewLineNumbersBtn", "ViewSymbolsBtn"}) {
        SCOPED_TRACE(name);
        auto *button = form->findChild<QToolButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        const QIcon icon = button->icon();
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            const QImage made = icon.pixmap(button->iconSize(), mode).toImage();
            // The sizes must agree before the pixels are compared, since the second image is made
            // in the size of the first.
            ASSERT_EQ(made.size(), button->iconSize());
            QImage here(made.size(), QImage::Format_ARGB32_Premultiplied);
            here.fill(Qt::transparent);
            {
                // The inner block ends the painter before the image is read.
                QPainter painter(&here);
                icon.paint(&painter, here.rect(), Qt::AlignCenter, mode);
            }
            // Images of different formats compare as unequal whatever they show, so both sides are
            // brought to the same format first.
            EXPECT_EQ(made.convertToFormat(QImage::Format_ARGB32_Premultiplied), here) << mode;
        }
    }
    vandrel::test::closeWindowAndProgram();
}

TEST_F(CommandIconsWindowTest, AChangedDocumentsTabShowsTheStylesSaveImageInEveryStart)
{
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start == 1 ? "first start" : "returning start");
        restartToolkitIcons();
        TZNTQEForm *form = vandrel::test::startReadyWindow();
        auto *strip = form->findChild<DocumentTabStrip *>(QStringLiteral("LMDTabControl1"));
        ASSERT_NE(strip, nullptr);
        ASSERT_NE(form->ActiveEditView, nullptr);
        // A document without changes has no mark on its tab; the key typed next makes the change
        // that brings it.
        EXPECT_TRUE(strip->tabIcon(strip->currentIndex()).isNull());
        QTest::keyClick(form->ActiveEditView, Qt::Key_X);
        const QIcon mark = strip->tabIcon(strip->currentIndex());
        ASSERT_FALSE(mark.isNull());
        strip->grab(); // drawn as the user sees it
        const int side = strip->style()->pixelMetric(QStyle::PM_TabBarIconSize, nullptr, strip);
        const QIcon style = QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton);
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Selected})
            EXPECT_EQ(mark.pixmap(side, side, mode).toImage(), style.pixmap(side, side, mode).toImage()) << mode;
        vandrel::test::closeWindowAndProgram();
    }
}

TEST_F(CommandIconsWindowTest, AThemeImageChangedSinceIsDrawnAfresh)
{
    const auto before = drawButtonsOfANewStart();
    EXPECT_GT(qRed(middle(before.at("FileNewBtn"))), 150);
    // Both versions of the image are equally long, since only the colour digits differ, so the
    // file's time has to tell them apart.
    QThread::msleep(15); // past the file system's clock tick
    writeImage("document-new", "#20a020");
    const auto after = drawButtonsOfANewStart();
    const QRgb now = middle(after.at("FileNewBtn"));
    // The new colour #20a020 has 160 for green and 32 for red, the old one the reverse tendency
    // with 32 for green, so the two limits together exclude the old image.
    EXPECT_GT(qGreen(now), 120);
    EXPECT_LT(qRed(now), 100);
    EXPECT_EQ(after.at("FileSaveBtn"), before.at("FileSaveBtn"));
}

TEST_F(CommandIconsWindowTest, ADamagedFileOfKeptImagesGivesTheThemesImagesAndIsWrittenAgain)
{
    const auto first = drawButtonsOfANewStart();
    QFile kept(cacheFile());
    ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
    const qint64 size = kept.size();
    ASSERT_GT(size, 100);
    kept.seek(size - 60); // among the last image's pixels
    // The 40 bytes written start 60 before the end, so the last 20 stay and the file keeps its
    // length. Only its contents can show the damage. The check for more than 100 bytes keeps the
    // offset inside the file.
    kept.write(QByteArray(40, '\x7f'));
    kept.close();

    const auto second = drawButtonsOfANewStart();
    for (const char *name : kButtons)
        EXPECT_EQ(second.at(name), first.at(name)) << name;
    // The file is opened anew by its name, so this reads what the second start left there and not
    // the bytes damaged above.
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(vandrel::mainwindow::decodeIconCache(kept.readAll()).has_value());
}

} // namespace
