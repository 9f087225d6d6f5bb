// The images of the menu items and toolbar buttons: the desktop's icon theme
// where it has a fitting one (Breeze when the desktop names none), and a few
// drawn here for what no theme shows (validation, line numbers, special
// symbols) or when the theme lacks an image. Drawn images are painted at
// whatever size is asked, so every button has an image at every scale.
//
// A theme's image is looked up and rendered when a button or an item first
// shows it, and kept on disk (IconCache) for the next start, which then
// draws the toolbars without reading the theme at all.
#include "mainwindow/TZNTQEForm.h"

#include "mainwindow/IconCache.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QIconEngine>
#include <QLibraryInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <future>
#include <map>

namespace {

// A letter or sign on a rounded tile, painted at any size.
void paintGlyphTile(QPainter *painter, const QRect &rect, QIcon::Mode mode, const QString &glyph, QColor colour)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF tile = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = tile.width() / 6;
    QColor fill = mode == QIcon::Disabled ? QColor(0xBD, 0xBD, 0xBD) : colour;
    painter->setPen(QPen(fill.darker(130), qMax<qreal>(1.0, tile.width() / 24)));
    painter->setBrush(fill);
    painter->drawRoundedRect(tile, radius, radius);
    QFont font = painter->font();
    font.setBold(true);
    font.setPixelSize(qMax(6, int(tile.height() * (glyph.size() > 1 ? 0.5 : 0.72))));
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(tile, Qt::AlignCenter, glyph);
    painter->restore();
}

// The tile alone on a clear image (a new image starts from whatever memory
// it was given). The same on any thread.
QImage glyphTileImage(const QString &glyph, QColor colour, const QSize &size, QIcon::Mode mode)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintGlyphTile(&painter, QRect(QPoint(0, 0), size), mode, glyph, colour);
    return image;
}

// Images of tiles drawn ahead on a thread, at the size the toolbars will
// ask for first, enabled and disabled.
struct GlyphImagesAhead {
    QSize size;
    std::shared_future<std::map<std::pair<QString, int>, QImage>> images; // by glyph and mode

    const QImage *find(const QString &glyph, const QSize &asked, QIcon::Mode mode) const
    {
        if (asked != size || !images.valid())
            return nullptr;
        const auto &made = images.get();
        const auto found = made.find({glyph, int(mode)});
        return found == made.end() ? nullptr : &found->second;
    }
};

class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(QString glyph, QColor colour, std::shared_ptr<const GlyphImagesAhead> ahead = {})
        : glyph_(std::move(glyph)), colour_(colour), ahead_(std::move(ahead))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        paintGlyphTile(painter, rect, mode, glyph_, colour_);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        if (ahead_)
            if (const QImage *image = ahead_->find(glyph_, size, mode))
                return QPixmap::fromImage(*image);
        return QPixmap::fromImage(glyphTileImage(glyph_, colour_, size, mode));
    }
    QIconEngine *clone() const override { return new GlyphIconEngine(glyph_, colour_, ahead_); }

private:
    QString glyph_;
    QColor colour_;
    std::shared_ptr<const GlyphImagesAhead> ahead_;
};

struct IconRow {
    const char *command;
    const char *themeName; // nullptr: always drawn
    const char *glyph;     // drawn when the theme has no image
};

// One row per command that shows on a toolbar, and the menu items beside them.
constexpr IconRow kIcons[] = {
    {"FileNew", "document-new", "N"},
    {"FileOpen", "document-open", "O"},
    {"FileOpenFromTheWeb", "document-open-remote", "W"},
    {"FileClose", "document-close", "\u00D7"},
    {"FileReload", "view-refresh", "R"},
    {"FileSave", "document-save", "S"},
    {"FileSaveAs", "document-save-as", "S"},
    {"FileSaveAll", "document-save-all", "S"},
    {"FilePrint", "document-print", "P"},
    {"FilePrintPreview", "document-print-preview", "P"},
    {"FileExit", "application-exit", "X"},
    {"HelpContents", "help-contents", "?"},
    {"ValidateMenuItem", nullptr, "\u2713"},
    {"EditUndo", "edit-undo", "\u21B6"},
    {"EditRedo", "edit-redo", "\u21B7"},
    {"EditCut", "edit-cut", "X"},
    {"EditCopy", "edit-copy", "C"},
    {"EditPaste", "edit-paste", "V"},
    {"EditSelectAll", "edit-select-all", "A"},
    {"SearchFind", "edit-find", "F"},
    {"SearchReplace", "edit-find-replace", "R"},
    {"ToolsSpellCheck", "tools-check-spelling", "abc"},
    {"ViewExternalViewer", "view-preview", "B"},
    {"ViewLineNumbers", nullptr, "12"},
    {"ViewWordWrap", "text-wrap", "\u21B5"},
    {"ViewLineHighlighting", "draw-highlight", "H"},
    {"ViewSpecialSymbols", nullptr, "\u00B6"},
    {"ViewSplitView", "view-split-left-right", "\u2016"},
    {"ViewHorzSplit", "view-split-top-bottom", "="},
    {"EditIndentBlock", "format-indent-more", "\u2192"},
    {"EditUnindentBlock", "format-indent-less", "\u2190"},
    {"ViewFullScreen", "view-fullscreen", "\u25A1"},
    {"ViewPreviousMessage", "go-up", "\u2191"},
    {"ViewNextMessage", "go-down", "\u2193"},
};

// Our own images in the validator's green, stand-ins in slate.
QColor glyphColour(bool own)
{
    return own ? QColor(0x2E, 0x7D, 0x32) : QColor(0x54, 0x6E, 0x7A);
}

QIcon drawn(const char *glyph, bool own)
{
    return QIcon(new GlyphIconEngine(QString::fromUtf8(glyph), glyphColour(own)));
}

// The toolbar images of our own tiles, drawn on a thread while the window
// is built.
std::shared_ptr<const GlyphImagesAhead> drawAhead(const QStringList &glyphs, const QSize &size)
{
    auto ahead = std::make_shared<GlyphImagesAhead>();
    ahead->size = size;
    ahead->images = std::async(std::launch::async, [glyphs, size] {
                        std::map<std::pair<QString, int>, QImage> made;
                        for (const QString &glyph : glyphs)
                            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                                made[{glyph, int(mode)}] = glyphTileImage(glyph, glyphColour(true), size, mode);
                        return made;
                    }).share();
    return ahead;
}

using vandrel::mainwindow::IconAnswer;
using vandrel::mainwindow::IconCache;
using vandrel::mainwindow::IconRequest;

// The engine behind an icon. QIcon keeps it as the first member of its
// shared private part, in every Qt 6 release; asking it directly answers
// each request exactly as the icon itself would.
QIconEngine *engineOf(QIcon &icon)
{
    QIcon::DataPtr &data = icon.data_ptr();
    return data ? *reinterpret_cast<QIconEngine **>(data) : nullptr;
}

// Where an image comes from: the toolkit's icon (from the theme), else
// one drawn here.
struct IconSource {
    QString name; // of its answers in the cache
    QString themeName; // the name the icon goes by, when it is the theme's
    std::function<QIcon()> toolkit;
    std::function<QIcon()> drawn;
};

// An image made by the toolkit when first asked for, its answers kept in
// the cache. Drawn ones are never kept: they follow the fonts.
class ThemeIconEngine final : public QIconEngine {
public:
    ThemeIconEngine(std::shared_ptr<IconCache> cache, IconSource source)
        : cache_(std::move(cache)), source_(std::make_shared<const IconSource>(std::move(source)))
    {
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const IconRequest request = ask(IconRequest::ActualSize, size, mode, state, 1.0);
        if (found())
            if (const IconAnswer *answer = cache_->find(request))
                return answer->size;
        const QSize size2 = real()->actualSize(size, mode, state);
        if (found())
            cache_->add(request, IconAnswer{{}, 1.0, size2, false});
        return size2;
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return image(ask(IconRequest::Image, size, mode, state, 1.0),
                     [&] { return real()->pixmap(size, mode, state); });
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return image(ask(IconRequest::ScaledImage, size, mode, state, scale),
                     [&] { return real()->scaledPixmap(size, mode, state, scale); });
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        real()->paint(painter, rect, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return real()->availableSizes(mode, state);
    }
    QString iconName() override
    {
        if (source_->themeName.isEmpty())
            return real()->iconName();
        return found() ? source_->themeName : QString();
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("VandrelThemeIcon"); }
    QIconEngine *clone() const override { return new ThemeIconEngine(*this); }
    void virtual_hook(int id, void *data) override
    {
        if (id == QIconEngine::ScaledPixmapHook) {
            auto &argument = *static_cast<QIconEngine::ScaledPixmapArgument *>(data);
            argument.pixmap = scaledPixmap(argument.size, argument.mode, argument.state, argument.scale);
        } else if (id == QIconEngine::IsNullHook) {
            *static_cast<bool *>(data) = false;
        } else {
            QIconEngine::virtual_hook(id, data);
        }
    }

private:
    ThemeIconEngine(const ThemeIconEngine &other) = default;

    IconRequest ask(qint8 kind, const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) const
    {
        return IconRequest{source_->name, kind, size, qint8(mode), qint8(state), scale};
    }

    // Whether the theme has the name: from the cache, else by looking.
    bool found()
    {
        if (!found_) {
            if (const IconAnswer *answer = cache_->find(ask(IconRequest::Found, {}, QIcon::Normal, QIcon::Off, 1.0)))
                found_ = answer->found;
            else
                real();
        }
        return *found_;
    }

    QIconEngine *real()
    {
        if (!realEngine_) {
            QIcon icon;
            if (!found_ || *found_)
                icon = source_->toolkit();
            if (!found_) {
                found_ = !icon.isNull();
                cache_->add(ask(IconRequest::Found, {}, QIcon::Normal, QIcon::Off, 1.0),
                            IconAnswer{{}, 1.0, {}, *found_});
            }
            if (icon.isNull())
                icon = source_->drawn();
            realIcon_ = icon;
            realEngine_ = engineOf(realIcon_);
        }
        return realEngine_;
    }

    template <typename Make>
    QPixmap image(const IconRequest &request, Make make)
    {
        if (!found())
            return make();
        if (const IconAnswer *answer = cache_->find(request)) {
            QPixmap pixmap = QPixmap::fromImage(answer->image, Qt::NoFormatConversion);
            pixmap.setDevicePixelRatio(answer->ratio);
            return pixmap;
        }
        QPixmap pixmap = make();
        QImage kept = pixmap.toImage();
        if (vandrel::mainwindow::storableImage(kept))
            cache_->add(request, IconAnswer{std::move(kept), pixmap.devicePixelRatio(), {}, false});
        return pixmap;
    }

    std::shared_ptr<IconCache> cache_;
    std::shared_ptr<const IconSource> source_;
    std::optional<bool> found_;
    QIcon realIcon_;
    QIconEngine *realEngine_ = nullptr;
};

QString stampText(const QString &path)
{
    const vandrel::mainwindow::FileStamp stamp = vandrel::mainwindow::stampOf(QFile::encodeName(path));
    return QStringLiteral("%1 %2 %3 %4 %5").arg(path).arg(stamp.inode).arg(stamp.size).arg(stamp.modifiedNs).arg(stamp.changedNs);
}

// Everything besides the theme's files that the images depend on.
QString iconCacheKey()
{
    QStringList key{QString::fromLatin1(qVersion()),
                    QIcon::themeName(),
                    QIcon::fallbackThemeName(),
                    QIcon::themeSearchPaths().join(QLatin1Char(':')),
                    QIcon::fallbackSearchPaths().join(QLatin1Char(':')),
                    QApplication::style()->name(),
                    stampText(QCoreApplication::applicationFilePath())};
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    for (const char *folder : {"/iconengines", "/imageformats"})
        key << stampText(plugins + QLatin1String(folder));
    // Images of disabled and selected buttons are made from the palette.
    const QPalette palette = QGuiApplication::palette();
    QString colours;
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            colours += QString::number(palette.color(QPalette::ColorGroup(group), QPalette::ColorRole(role)).rgba(), 16) +
                       QLatin1Char(' ');
    key << colours;
    return key.join(QLatin1Char('\n'));
}

constexpr int kIconCacheSaveDelayMs = 2000;

QIcon styleSaveIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton);
}

} // namespace

void TZNTQEForm::installCommandIcons()
{
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze"));
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    vandrel::mainwindow::IconThemeQuery query{QIcon::themeName(), QIcon::fallbackThemeName(),
                                              QIcon::themeSearchPaths(), QIcon::fallbackSearchPaths(), {}};
    for (const IconRow &row : kIcons)
        if (row.themeName)
            query.names << QString::fromLatin1(row.themeName);
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                         QStringLiteral("/vandrel/command-icons.cache");
    auto cache = std::make_shared<IconCache>(file, iconCacheKey(), std::move(query));
    cache->loadInBackground();
    // What this run adds is written a little after it first shows, and at
    // the latest when the window goes.
    cache->setFirstChangeHandler([form = QPointer<TZNTQEForm>(this), weak = std::weak_ptr<IconCache>(cache)] {
        if (!form)
            return;
        QTimer::singleShot(kIconCacheSaveDelayMs, form, [weak] {
            if (const auto cache = weak.lock())
                cache->saveInBackground();
        });
    });
    // What a toolbar button asks of its image: its size in pixels.
    const QSize toolbarImageSize = FileToolbarSPX->iconSize() * qApp->devicePixelRatio();
    QStringList ownGlyphs;
    for (const IconRow &row : kIcons)
        if (!row.themeName)
            ownGlyphs << QString::fromUtf8(row.glyph);
    const auto ahead = drawAhead(ownGlyphs, toolbarImageSize);
    for (const IconRow &row : kIcons) {
        QAction *action = commands_->action(row.command);
        if (!action)
            continue;
        if (!row.themeName) {
            action->setIcon(QIcon(new GlyphIconEngine(QString::fromUtf8(row.glyph), glyphColour(true), ahead)));
            continue;
        }
        const QString name = QString::fromLatin1(row.themeName);
        action->setIcon(QIcon(new ThemeIconEngine(cache, {name, name, [name] { return QIcon::fromTheme(name); },
                                                          [glyph = row.glyph] { return drawn(glyph, false); }})));
    }
    // The mark of a changed document on its tab: the style's image.
    changedDocumentIcon_ =
        QIcon(new ThemeIconEngine(cache, {QStringLiteral("style:save"), QString(), styleSaveIcon, styleSaveIcon}));
}

QIcon TZNTQEForm::changedDocumentIcon() const
{
    return changedDocumentIcon_.isNull() ? styleSaveIcon() : changedDocumentIcon_;
}
