// Rendered images of the window's icons kept on disk between runs, so that a
// returning user's start draws its toolbars from ready images instead of
// looking up and rendering the icon theme's files again.
//
// The file holds, beside the images, a stamp (inode, size, change times) of
// every file and folder of the icon themes the images were made from, and a
// key of everything else they depend on (toolkit version, theme names and
// search paths, style, palette). Any difference, or any damage to the file,
// and the file is not used: the images are made afresh and the file is
// written again.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace vandrel::mainwindow {

// Where the icons of a set of names are looked up.
struct IconThemeQuery {
    QString theme;
    QString fallbackTheme;
    QStringList searchPaths;
    QStringList fallbackSearchPaths;
    QStringList names;
};

// What a file or folder looked like: a changed, replaced, added or removed
// file gives another stamp.
struct FileStamp {
    QByteArray path;
    bool exists = false;
    bool folder = false;
    quint64 inode = 0;
    quint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const QByteArray &path);

// The stamps of every folder and file an icon lookup of the query's names
// depends on: each theme in the order the toolkit searches them (the theme,
// the themes it inherits, the fallback theme, "hicolor") up to the last one
// holding a name, every folder of those themes and every file named after
// one of the names (or the shorter names a lookup falls back to). Nothing
// when the themes hold more folders than a lookup could reasonably read.
std::optional<std::vector<FileStamp>> collectThemeStamps(const IconThemeQuery &query);

bool stampsStillHold(const std::vector<FileStamp> &stamps);

// One thing asked of an icon: an image at a size (at a scale), the size it
// would give, or whether the theme has it at all.
struct IconRequest {
    enum Kind : qint8 { Image = 1, ScaledImage = 2, ActualSize = 3, Found = 4 };
    QString name;
    qint8 kind = Image;
    QSize size;
    qint8 mode = 0;
    qint8 state = 0;
    double scale = 1.0;
    bool operator<(const IconRequest &other) const
    {
        if (name != other.name)
            return name < other.name;
        return std::make_tuple(kind, size.width(), size.height(), mode, state, scale) <
               std::make_tuple(other.kind, other.size.width(), other.size.height(), other.mode, other.state,
                               other.scale);
    }
};

struct IconAnswer {
    QImage image;       // Image, ScaledImage
    double ratio = 1.0; // the image's device pixel ratio
    QSize size;         // ActualSize
    bool found = false; // Found
};

using IconAnswers = std::map<IconRequest, IconAnswer>;

struct IconCacheContents {
    QString key;
    std::vector<FileStamp> stamps;
    IconAnswers answers;
};

// Images kept whole by their bits (no colour table).
bool storableImage(const QImage &image);

QByteArray encodeIconCache(const IconCacheContents &contents);
// Nothing for a file that is damaged, cut short or of another format.
std::optional<IconCacheContents> decodeIconCache(const QByteArray &bytes);

// The answers of one run: those read from the file, and those added since.
class IconCache {
public:
    IconCache(QString filePath, QString key, IconThemeQuery query);
    ~IconCache();
    IconCache(const IconCache &) = delete;
    IconCache &operator=(const IconCache &) = delete;

    // Reads the file. A file of another key, one whose stamps no longer
    // hold, or a damaged one gives no answers (and is written again).
    void load();
    // The same on a thread; the first question waits for it.
    void loadInBackground();
    bool loadedFromFile();

    const IconAnswer *find(const IconRequest &request);
    void add(const IconRequest &request, IconAnswer answer);
    bool changed() const { return changed_; }
    // Called once, on the first answer added after loading or saving.
    void setFirstChangeHandler(std::function<void()> handler) { firstChange_ = std::move(handler); }

    // Writes the answers when any were added: now, or on a thread (the
    // themes' folders are read there). The file is replaced whole; nothing
    // is written when a theme changed since the file was read.
    bool save();
    void saveInBackground();

private:
    struct Snapshot;
    struct Loaded {
        std::optional<IconAnswers> answers;
        // The themes the images of this run are made from.
        std::optional<std::vector<FileStamp>> themeAtStart;
    };
    static Loaded readFile(const QString &filePath, const QString &key, const IconThemeQuery &query);
    void ensureLoaded();
    std::optional<Snapshot> takeSnapshot();
    static bool write(const Snapshot &snapshot);
    void waitForBackgroundSave();

    QString filePath_;
    QString key_;
    IconThemeQuery query_;
    IconAnswers answers_;
    bool loaded_ = false;
    bool changed_ = false;
    std::function<void()> firstChange_;
    std::future<Loaded> loading_;
    std::optional<std::vector<FileStamp>> themeAtStart_;
    bool themeAtStartKnown_ = false;
    std::future<bool> backgroundSave_;
};

} // namespace vandrel::mainwindow
