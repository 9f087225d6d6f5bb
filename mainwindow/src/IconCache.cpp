/*
 * Keeps the answers of icon lookups, images included, in one file between runs, and reuses them
 * only while the theme files they depend on are unchanged. Loading decodes the file, compares its
 * key and checks a stamp for each recorded path; if anything differs, the run starts without
 * stored answers and stamps the themes as they are. Lookups and additions first take over the
 * result of a pending load. Saving works on a snapshot, so a worker thread never touches the live
 * members, and it is given up when the themes no longer match the stamps known from loading.
 */
#include "mainwindow/IconCache.h"

#include "platform/GuardedFileRead.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace vandrel::mainwindow {

namespace {

constexpr char kMagic[8] = {'V', 'N', 'D', 'L', 'I', 'C', 'O', 'N'};
// A file with another number is dropped whole, so this has to change whenever the layout written
// by encodeIconCache does.
constexpr quint32 kFormat = 1;
// More than any icon theme holds: a lookup that would read this much is
// left to the toolkit every time.
constexpr std::size_t kMostStamps = 20000;
// A theme's own folder has depth 0. Reaching depth 9 gives up the whole collection instead of
// leaving out a branch, since stamps with gaps could miss a change.
constexpr int kDeepestFolder = 8;
constexpr int kLargestImage = 4096;
// Screens scale by less than this; a stored scale outside (0, this] is damage.
constexpr qreal kLargestRatio = 16;
// Far more than the images of every toolbar take; a larger file is not read.
constexpr qint64 kLargestFile = qint64(256) << 20;

// A check of the file's bytes, eight at a time.
quint64 checksum(const QByteArray &bytes)
{
    // The size goes into the start value so that payloads differing only in zero bytes at the end,
    // which fill the last word alike, still start from different values.
    quint64 hash = 0x243F6A8885A308D3ull ^ quint64(bytes.size());
    const char *data = bytes.constData();
    qsizetype at = 0;
    const auto mix = [&hash](quint64 word) {
        hash ^= word;
        hash *= 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    };
    for (; at + 8 <= bytes.size(); at += 8) {
        quint64 word;
        // Copied because the data need not be aligned for a quint64. Words are in the machine's
        // byte order, so the sum holds only on machines with the same order.
        std::memcpy(&word, data + at, 8);
        mix(word);
    }
    quint64 last = 0;
    // Takes the 0 to 7 bytes left over, the rest of the word staying zero: of 19 bytes, two words
    // are mixed above and 3 bytes here.
    std::memcpy(&last, data + at, size_t(bytes.size() - at));
    mix(last);
    return hash;
}

// The themes in the order a lookup searches them: each theme, then the
// themes it inherits (each with its own), "hicolor" behind every theme.
class ThemeChain {
public:
    explicit ThemeChain(const QStringList &searchPaths) : searchPaths_(searchPaths) {}

    // Goes depth first, each theme keeping the place of its first visit. With no fallback theme, a
    // theme that inherits only A, which names no parents, gives theme, A, hicolor.
    void add(const QString &theme, const QString &fallbackTheme)
    {
        // Marked as visited before its parents are followed, which ends the recursion when themes
        // inherit from each other.
        if (theme.isEmpty() || !visited_.insert(theme).second)
            return;
        order_.push_back(theme);
        QStringList parents = inheritsOf(theme);
        if (parents.isEmpty() && !fallbackTheme.isEmpty())
            parents.append(fallbackTheme);
        if (!parents.contains(QStringLiteral("hicolor")))
            parents.append(QStringLiteral("hicolor"));
        for (const QString &parent : parents)
            add(parent.trimmed(), fallbackTheme);
    }
    const QStringList &order() const { return order_; }

private:
    // The first index.theme of the theme along the search paths names the
    // themes it inherits.
    QStringList inheritsOf(const QString &theme) const
    {
        for (const QString &path : searchPaths_) {
            QFile index(path + QLatin1Char('/') + theme + QStringLiteral("/index.theme"));
            if (!index.open(QIODevice::ReadOnly))
                continue;
            while (!index.atEnd()) {
                const QByteArray line = index.readLine().trimmed();
                if (line.startsWith("Inherits")) {
                    const qsizetype equals = line.indexOf('=');
                    // The whole key is compared because startsWith also lets longer keys through
                    // that merely begin the same way.
                    if (equals > 0 && line.left(equals).trimmed() == "Inherits")
                        return QString::fromUtf8(line.mid(equals + 1)).split(QLatin1Char(','), Qt::SkipEmptyParts);
                }
            }
            return {};
        }
        return {};
    }

    QStringList searchPaths_;
    QStringList order_;
    std::set<QString> visited_;
};

// The names a lookup of a name tries: "a-b-c", then "a-b", then "a".
std::set<QString> namesLookedUp(const QStringList &names)
{
    std::set<QString> all;
    for (QString name : names) {
        while (!name.isEmpty()) {
            all.insert(name);
            const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
            if (dash < 0)
                break;
            name.truncate(dash);
        }
    }
    return all;
}

// Cuts four characters, which fits all three suffixes: "folder-open.png" gives "folder-open".
// Other files give an empty name, which the walk passes over.
QString iconNameOfFile(const QString &fileName)
{
    for (const char *suffix : {".svg", ".png", ".xpm"})
        if (fileName.endsWith(QLatin1String(suffix)))
            return fileName.left(fileName.size() - 4);
    return {};
}

// Collects over several calls of walk: the stamps and the folders already read are kept between
// roots, so a folder reached again through a link is not read twice. The set of names is held by
// reference and must outlive the walk.
class StampWalk {
public:
    explicit StampWalk(const std::set<QString> &names) : names_(names) {}

    // Every folder under root, and the files named after a name; false when
    // there are too many.
    bool walk(const QByteArray &root, int depth, std::set<QString> &found)
    {
        if (stamps.size() > kMostStamps || depth > kDeepestFolder)
            return false;
        struct stat info {};
        // A missing root is no failure, as a theme need not exist under every search path. The
        // caller has already stamped it as absent.
        if (::stat(root.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return true;
        // A folder linked from inside itself is read once.
        if (!folders_.insert({quint64(info.st_dev), quint64(info.st_ino)}).second)
            return true;
        DIR *dir = ::opendir(root.constData());
        if (!dir)
            return true;
        // Names are gathered and the folder closed before going deeper, so only one folder is open
        // at a time however deep the tree is.
        std::vector<QByteArray> children;
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                children.push_back(name);
        }
        ::closedir(dir);
        // readdir promises no order. Sorting makes two walks over unchanged files give equal
        // lists, which write() relies on when it compares them.
        std::sort(children.begin(), children.end());
        for (const QByteArray &child : children) {
            const QByteArray path = root + '/' + child;
            FileStamp stamp = stampOf(path);
            if (stamp.folder) {
                // Folders are stamped whatever their name, because adding or removing a file
                // changes the folder's times. That reveals a new icon for which no file stamp
                // exists yet.
                stamps.push_back(stamp);
                if (!walk(path, depth + 1, found))
                    return false;
                continue;
            }
            const QString iconName = iconNameOfFile(QFile::decodeName(child));
            if (!iconName.isEmpty() && names_.count(iconName)) {
                found.insert(iconName);
                stamps.push_back(std::move(stamp));
            }
        }
        return stamps.size() <= kMostStamps;
    }

    std::vector<FileStamp> stamps;

private:
    const std::set<QString> &names_;
    std::set<std::pair<quint64, quint64>> folders_;
};

// With "folder-open" asked for, finding just "folder" is enough.
bool allFound(const QStringList &names, const std::set<QString> &found)
{
    // A name counts as found when it, or a shorter name it falls back to, is.
    for (const QString &name : names) {
        bool any = false;
        for (const QString &tried : namesLookedUp({name}))
            any = any || found.count(tried);
        if (!any)
            return false;
    }
    return true;
}

// The stream holds no field names, so the order here and in readStamp must stay the same.
void writeStamp(QDataStream &out, const FileStamp &stamp)
{
    out << stamp.path << stamp.exists << stamp.folder << stamp.inode << stamp.size << stamp.modifiedNs
        << stamp.changedNs;
}

void readStamp(QDataStream &in, FileStamp &stamp)
{
    in >> stamp.path >> stamp.exists >> stamp.folder >> stamp.inode >> stamp.size >> stamp.modifiedNs >>
        stamp.changedNs;
}

// Kinds whose answer is stored as pixels. Anything else is false, including an unknown value read
// from a file.
bool hasImage(qint8 kind)
{
    return kind == IconRequest::Image || kind == IconRequest::ScaledImage;
}

} // namespace

// Images whose pixels are all in their bits: no colour table to keep.
bool storableImage(const QImage &image)
{
    return !image.isNull() && image.colorCount() == 0 && image.format() != QImage::Format_Mono &&
           image.format() != QImage::Format_MonoLSB && image.format() != QImage::Format_Indexed8 &&
           image.format() != QImage::Format_Alpha8 && image.format() != QImage::Format_Grayscale8 &&
           image.format() != QImage::Format_Grayscale16;
}

// A path that cannot be read still gives a usable stamp, with only the path filled in. It stops
// matching once something appears there.
FileStamp stampOf(const QByteArray &path)
{
    FileStamp stamp;
    stamp.path = path;
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.folder = S_ISDIR(info.st_mode);
    stamp.inode = info.st_ino;
    stamp.size = quint64(info.st_size);
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    // Kept beside the modification time because a copied or unpacked file can carry an old
    // modification time, while the system sets the change time itself.
    stamp.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

// Stamps whatever could change the answers for the queried names, in lookup order. It gives
// nothing when there is too much to stamp, and the caller then has to do without a cache file.
std::optional<std::vector<FileStamp>> collectThemeStamps(const IconThemeQuery &query)
{
    ThemeChain chain(query.searchPaths);
    chain.add(query.theme, query.fallbackTheme);
    // These two only matter if the chain has not reached them yet; a theme already visited is
    // passed over.
    chain.add(query.fallbackTheme, query.fallbackTheme);
    chain.add(QStringLiteral("hicolor"), query.fallbackTheme);
    const std::set<QString> names = namesLookedUp(query.names);
    StampWalk walk(names);
    std::set<QString> found;
    for (const QString &theme : chain.order()) {
        for (const QString &path : query.searchPaths) {
            const QByteArray root = QFile::encodeName(path + QLatin1Char('/') + theme);
            // These three are stamped even where they do not exist, so that a theme installed
            // later under an earlier search path makes the stored answers invalid.
            walk.stamps.push_back(stampOf(root));
            walk.stamps.push_back(stampOf(root + "/index.theme"));
            walk.stamps.push_back(stampOf(root + "/icon-theme.cache"));
            if (!walk.walk(root, 0, found))
                return std::nullopt;
        }
        // Checked only after all search paths of this theme are stamped. Themes further down the
        // chain cannot change an answer once each name is found, so they are left out.
        if (allFound(query.names, found))
            return std::move(walk.stamps);
    }
    // Names no theme holds are looked for in the plain folders.
    for (const QString &path : query.fallbackSearchPaths) {
        const QByteArray folder = QFile::encodeName(path);
        walk.stamps.push_back(stampOf(folder));
        // Ten names give 30 file stamps here, plus the one for the folder. Missing files are
        // included, since their later appearance would change the answer.
        for (const QString &name : names)
            for (const char *suffix : {".svg", ".png", ".xpm"})
                walk.stamps.push_back(stampOf(folder + '/' + QFile::encodeName(name) + suffix));
    }
    // The plain folders are added without a check of the limit, so it is tested once more.
    if (walk.stamps.size() > kMostStamps)
        return std::nullopt;
    return std::move(walk.stamps);
}

// Stops at the first difference. This costs one stat for each stamp, with no folder read.
bool stampsStillHold(const std::vector<FileStamp> &stamps)
{
    for (const FileStamp &stamp : stamps)
        if (!(stampOf(stamp.path) == stamp))
            return false;
    return true;
}

// The file is the magic bytes, the format number, the payload with its length, and the checksum of
// the payload. decodeIconCache reads the same fields in the same order, so both must change
// together.
QByteArray encodeIconCache(const IconCacheContents &contents)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        // Fixed on both sides, so that the encoding of the Qt types does not depend on the Qt
        // version in use.
        out.setVersion(QDataStream::Qt_6_0);
        out << contents.key << quint32(contents.stamps.size());
        for (const FileStamp &stamp : contents.stamps)
            writeStamp(out, stamp);
        out << quint32(contents.answers.size());
        for (const auto &[request, answer] : contents.answers) {
            out << request.name << request.kind << request.size << request.mode << request.state << request.scale;
            if (hasImage(request.kind)) {
                // The image must be one that storableImage accepts: the decoder drops the whole
                // file when it meets another kind. The byte count lets the decoder confirm that
                // its own image has the same row layout before it copies the bits.
                out << answer.image.size() << qint32(answer.image.format()) << answer.ratio
                    << qint64(answer.image.sizeInBytes());
                out.writeRawData(reinterpret_cast<const char *>(answer.image.constBits()),
                                 int(answer.image.sizeInBytes()));
            } else if (request.kind == IconRequest::ActualSize) {
                out << answer.size;
            } else {
                out << answer.found;
            }
        }
    }
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out.writeRawData(kMagic, sizeof kMagic);
    out << kFormat << payload << checksum(payload);
    return file;
}

// All or nothing: any mismatch gives no contents at all, never a part of them.
std::optional<IconCacheContents> decodeIconCache(const QByteArray &bytes)
{
    if (!bytes.startsWith(QByteArray(kMagic, sizeof kMagic)))
        return std::nullopt;
    QDataStream file(bytes.mid(sizeof kMagic));
    file.setVersion(QDataStream::Qt_6_0);
    quint32 format = 0;
    QByteArray payload;
    quint64 check = 0;
    file >> format >> payload >> check;
    // Bytes after the checksum are refused too. The payload is not interpreted until its checksum
    // agrees.
    if (file.status() != QDataStream::Ok || !file.atEnd() || format != kFormat || check != checksum(payload))
        return std::nullopt;

    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    IconCacheContents contents;
    quint32 count = 0;
    in >> contents.key >> count;
    // The count comes from the file, so the stream's status is tested in each round: the loop ends
    // soon after the data runs out, however large the count.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i)
        readStamp(in, contents.stamps.emplace_back());
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        IconRequest request;
        IconAnswer answer;
        in >> request.name >> request.kind >> request.size >> request.mode >> request.state >> request.scale;
        if (hasImage(request.kind)) {
            QSize size;
            qint32 format = 0;
            qint64 length = 0;
            in >> size >> format >> answer.ratio >> length;
            // Checked before the image is made, because its memory is sized from these values. The
            // ratio test is a negated range so that a value that is not a number fails as well.
            if (size.width() <= 0 || size.height() <= 0 || size.width() > kLargestImage ||
                size.height() > kLargestImage || format <= QImage::Format_Invalid || format >= QImage::NImageFormats ||
                !(answer.ratio > 0 && answer.ratio <= kLargestRatio))
                return std::nullopt;
            QImage image(size, QImage::Format(format));
            // storableImage also refuses the null image that QImage gives when it cannot get
            // memory. The length has to match before the read, which would otherwise run past the
            // image's bits or leave some unset.
            if (!storableImage(image) || qint64(image.sizeInBytes()) != length ||
                in.readRawData(reinterpret_cast<char *>(image.bits()), int(length)) != length)
                return std::nullopt;
            answer.image = std::move(image);
        } else if (request.kind == IconRequest::ActualSize) {
            in >> answer.size;
        } else if (request.kind == IconRequest::Found) {
            in >> answer.found;
        } else {
            // The length of an unknown kind's answer is not known, so nothing behind it could be
            // read either.
            return std::nullopt;
        }
        contents.answers.emplace(std::move(request), std::move(answer));
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return contents;
}

// Copies of all that write() needs, so it can run on another thread while answers are still being
// added.
struct IconCache::Snapshot {
    QString filePath;
    QString key;
    IconThemeQuery query;
    IconAnswers answers;
    // Empty here only when no load has finished before; write() then has nothing to compare and
    // skips that test.
    std::optional<std::vector<FileStamp>> themeAtStart;
};

IconCache::IconCache(QString filePath, QString key, IconThemeQuery query)
    : filePath_(std::move(filePath)), key_(std::move(key)), query_(std::move(query))
{
}

IconCache::~IconCache()
{
    // Writes answers added since the last snapshot, after waiting for a load or save that is still
    // running.
    save();
}

// May run on a worker thread, so it works on its arguments alone and leaves the members to
// ensureLoaded.
IconCache::Loaded IconCache::readFile(const QString &filePath, const QString &key, const IconThemeQuery &query)
{
    std::optional<IconCacheContents> contents;
    // only a plain file of a size we write
    if (const GuardedFileRead read = readGuardedFile(filePath, kLargestFile);
        read.outcome == GuardedFileRead::Outcome::Read)
        contents = decodeIconCache(read.bytes);
    // The stored stamps were just found to hold, so they also serve as the state of the themes at
    // the start, without walking the folders.
    if (contents && contents->key == key && stampsStillHold(contents->stamps))
        return {std::move(contents->answers), std::move(contents->stamps)};
    // The images of this run are made from the themes as they are now.
    return {std::nullopt, collectThemeStamps(query)};
}

void IconCache::load()
{
    // Deferred means that readFile runs inside the get() of ensureLoaded, on this thread, so both
    // ways of loading end in the same code.
    loading_ = std::async(std::launch::deferred, &IconCache::readFile, filePath_, key_, query_);
    ensureLoaded();
}

void IconCache::loadInBackground()
{
    loading_ = std::async(std::launch::async, &IconCache::readFile, filePath_, key_, query_);
}

void IconCache::ensureLoaded()
{
    if (!loading_.valid())
        return;
    // Waits for a background load to end. get() also leaves loading_ invalid, so each result is
    // taken over once and later calls return at once.
    Loaded loaded = loading_.get();
    themeAtStart_ = std::move(loaded.themeAtStart);
    // Tells "never loaded" from "loaded, but the themes were too large to stamp"; themeAtStart_ is
    // empty in both cases.
    themeAtStartKnown_ = true;
    if (!loaded.answers)
        return;
    // Answers added meanwhile stay.
    loaded.answers->merge(answers_);
    // The merge moves over only requests the file lacks, so where both hold an answer the stored
    // one wins.
    answers_ = std::move(*loaded.answers);
    loaded_ = true;
}

bool IconCache::loadedFromFile()
{
    ensureLoaded();
    return loaded_;
}

// Null means that no answer is stored, which is not the same as a stored answer saying the icon
// was not found. The pointer leads into the cache, and a later add for the same request overwrites
// what it shows.
const IconAnswer *IconCache::find(const IconRequest &request)
{
    ensureLoaded();
    const auto found = answers_.find(request);
    return found == answers_.end() ? nullptr : &found->second;
}

void IconCache::add(const IconRequest &request, IconAnswer answer)
{
    ensureLoaded();
    answers_.insert_or_assign(request, std::move(answer));
    // firstChange_ is called only on the step from unchanged to changed: ten additions in a row
    // make one call, and the next can come only after a snapshot has cleared the flag.
    if (changed_)
        return;
    changed_ = true;
    if (firstChange_)
        firstChange_();
}

std::optional<IconCache::Snapshot> IconCache::takeSnapshot()
{
    ensureLoaded();
    if (!changed_ || filePath_.isEmpty())
        return std::nullopt;
    // Cleared when the copy is taken, not when it is written, so additions made during a
    // background save mark the cache as changed again. A write that fails is not repeated until
    // another answer is added.
    changed_ = false;
    if (themeAtStartKnown_ && !themeAtStart_)
        return std::nullopt; // themes too large to stamp
    return Snapshot{filePath_, key_, query_, answers_, themeAtStart_};
}

// Uses only the snapshot, which is what allows it on a worker thread.
bool IconCache::write(const Snapshot &snapshot)
{
    std::optional<std::vector<FileStamp>> stamps = collectThemeStamps(snapshot.query);
    // A theme changed while this run made its images: they may be of either.
    if (!stamps || (snapshot.themeAtStart && *snapshot.themeAtStart != *stamps))
        return false;
    IconCacheContents contents{snapshot.key, std::move(*stamps), snapshot.answers};
    QDir().mkpath(QFileInfo(snapshot.filePath).absolutePath());
    // QSaveFile writes beside the target and replaces it in commit(), so an interrupted save
    // leaves the earlier file whole. commit() also fails after a failed write, which is why that
    // result is not looked at.
    QSaveFile file(snapshot.filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(encodeIconCache(contents));
    return file.commit();
}

// Allows one background writer at a time. get() empties the future, so a second call returns at
// once.
void IconCache::waitForBackgroundSave()
{
    if (backgroundSave_.valid())
        backgroundSave_.get();
}

// False both when there was nothing to save and when writing failed.
bool IconCache::save()
{
    waitForBackgroundSave();
    std::optional<Snapshot> snapshot = takeSnapshot();
    return snapshot && write(*snapshot);
}

void IconCache::saveInBackground()
{
    waitForBackgroundSave();
    // Taken on the calling thread before the worker starts; the worker then owns its copy and
    // needs no lock.
    std::optional<Snapshot> snapshot = takeSnapshot();
    if (snapshot)
        backgroundSave_ = std::async(std::launch::async, [s = std::move(*snapshot)] { return write(s); });
}

} // namespace vandrel::mainwindow
