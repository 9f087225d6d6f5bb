// The images of the menu items and toolbar buttons: the desktop's icon theme
// where it has a fitting one (Breeze when the desktop names none), and a few
// drawn here for what no theme shows (validation, line numbers, special
// symbols) or when the theme lacks an image. Drawn images are painted at
// whatever size is asked, so every button has an image at every scale.
#include "mainwindow/TZNTQEForm.h"

#include <QAction>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace {

// A letter or sign on a rounded tile, painted at any size.
class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(QString glyph, QColor colour) : glyph_(std::move(glyph)), colour_(colour) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF tile = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = tile.width() / 6;
        QColor fill = mode == QIcon::Disabled ? QColor(0xBD, 0xBD, 0xBD) : colour_;
        painter->setPen(QPen(fill.darker(130), qMax<qreal>(1.0, tile.width() / 24)));
        painter->setBrush(fill);
        painter->drawRoundedRect(tile, radius, radius);
        QFont font = painter->font();
        font.setBold(true);
        font.setPixelSize(qMax(6, int(tile.height() * (glyph_.size() > 1 ? 0.5 : 0.72))));
        painter->setFont(font);
        painter->setPen(Qt::white);
        painter->drawText(tile, Qt::AlignCenter, glyph_);
        painter->restore();
    }
    QIconEngine *clone() const override { return new GlyphIconEngine(glyph_, colour_); }

private:
    QString glyph_;
    QColor colour_;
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

QIcon drawn(const char *glyph, bool own)
{
    // Our own images in the validator's green, stand-ins in slate.
    return QIcon(new GlyphIconEngine(QString::fromUtf8(glyph), own ? QColor(0x2E, 0x7D, 0x32) : QColor(0x54, 0x6E, 0x7A)));
}

} // namespace

void TZNTQEForm::installCommandIcons()
{
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze"));
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    for (const IconRow &row : kIcons) {
        QAction *action = commands_->action(row.command);
        if (!action)
            continue;
        QIcon icon;
        if (row.themeName)
            icon = QIcon::fromTheme(QString::fromLatin1(row.themeName));
        if (icon.isNull())
            icon = drawn(row.glyph, !row.themeName);
        action->setIcon(icon);
    }
}
