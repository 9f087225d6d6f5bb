#include "platform/RegistryStore.h"

#include "platform/GuardedFileRead.h"
#include "platform/RegistryFile.h"

#include <QHash>
#include <QStringDecoder>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vandrel {

// What reading a defaults file gave: nothing (it is missing), a refusal and
// why, or its bytes. Equal reads give equal stores.
struct RegistryStore::DefaultsFileRead {
    enum class Kind { Missing, Refused, Read };
    Kind kind = Kind::Missing;
    QString why;
    QByteArray bytes;
    bool operator==(const DefaultsFileRead &) const = default;
};

namespace {

// "VREG" in the database header marks a store of ours.
constexpr int kApplicationId = 0x56524547;
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 15000;
constexpr qint64 kMaxDefaultsFileSize = 16 * 1024 * 1024;

const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS keys ("
    "  id INTEGER PRIMARY KEY,"
    "  parent INTEGER NOT NULL,"
    "  name BLOB NOT NULL,"
    "  fold BLOB NOT NULL,"
    "  UNIQUE (parent, fold));"
    "CREATE TABLE IF NOT EXISTS vals ("
    "  key INTEGER NOT NULL,"
    "  name BLOB NOT NULL,"
    "  fold BLOB NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY (key, fold)) WITHOUT ROWID;";

// Raised inside the store by a failing SQLite call; turned into Failed and
// error() at the public boundary.
struct StoreFailure {
    QString message;
};

QString fromUtf8(const char *text)
{
    return QString::fromUtf8(text ? text : "");
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QStringList splitPath(QStringView path)
{
    QStringList parts;
    for (QStringView part : path.split(u'\\', Qt::SkipEmptyParts))
        parts.append(part.toString());
    return parts;
}

// Makes the missing folders of dir, each with mode 0700.
bool makeFolders(const QString &dir, QString *error)
{
    const QByteArray native = dir.toUtf8();
    for (qsizetype i = 1; i <= native.size(); ++i) {
        if (i != native.size() && native[i] != '/')
            continue;
        const QByteArray prefix = native.left(i);
        if (::mkdir(prefix.constData(), 0700) != 0 && errno != EEXIST) {
            *error = QStringLiteral("cannot make the folder %1: %2")
                         .arg(QString::fromUtf8(prefix), errnoText(errno));
            return false;
        }
    }
    return true;
}

// The burst of reads this thread is in (0: none), and how deep.
thread_local std::uint64_t t_burst = 0;
thread_local int t_burstDepth = 0;
// The shared stores this thread asked for during its burst, held open until
// it ends: one connection serves the burst's reads (and its one state of the
// store) instead of one per settings key opened and closed.
thread_local std::vector<std::shared_ptr<RegistryStore>> t_burstStores;
std::atomic<std::uint64_t> g_lastBurst{0};

using DefaultsFileRead = RegistryStore::DefaultsFileRead;

// The stores forRoot shares, by trust and file: a settings database while
// anyone uses it, the store made from a defaults file while the file reads
// the same (it is only ever read, so nothing is lost by keeping it).
struct SharedStore {
    std::weak_ptr<RegistryStore> store;
    std::shared_ptr<RegistryStore> kept;
    std::optional<DefaultsFileRead> defaults;
};
std::mutex g_sharedStoresMutex;
std::map<QString, SharedStore> g_sharedStores;

QString parentFolder(const QString &file)
{
    const qsizetype cut = file.lastIndexOf(u'/');
    return cut <= 0 ? QStringLiteral("/") : file.left(cut);
}

} // namespace

struct RegistryStore::Impl {
    std::mutex mutex;
    sqlite3 *db = nullptr;
    QString location;
    QString error;
    bool usable = false;
    bool readOnly = false;
    std::map<const char *, sqlite3_stmt *> statements;
    // The ids of keys looked up or made, by parent id and folded name: most
    // reads walk the same few paths. Dropped whenever another connection
    // changed the file (its data version moved), a key was deleted, or a
    // transaction was rolled back.
    std::map<std::pair<sqlite3_int64, QString>, sqlite3_int64> keyIds;
    // The same ids by the whole path as it was asked for, so that reading
    // many values of a few keys does not walk each path again. Dropped with
    // keyIds.
    QHash<QString, sqlite3_int64> pathIds;
    sqlite3_int64 keyIdsVersion = -1;
    // The read transaction a burst of reads keeps open, and that burst.
    bool burstOpen = false;
    std::uint64_t burst = 0;

    ~Impl() { closeDatabase(); }

    // A store of defaults made from no file holds nothing and has no
    // database: only its root key exists, and it takes no writes (it is
    // read-only). Set when it is made, never changed.
    bool emptyWithoutDatabase() const { return usable && !db; }

    void closeDatabase()
    {
        closeBurst();
        for (auto &[sql, statement] : statements)
            sqlite3_finalize(statement);
        statements.clear();
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }

    [[noreturn]] void fail(const char *what)
    {
        throw StoreFailure{QStringLiteral("%1: %2").arg(QString::fromUtf8(what), fromUtf8(sqlite3_errmsg(db)))};
    }

    void exec(const char *sql)
    {
        char *message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            StoreFailure failure{fromUtf8(message ? message : sqlite3_errmsg(db))};
            sqlite3_free(message);
            throw failure;
        }
    }

    // A prepared statement, kept for the life of the store and reset after use.
    class Statement {
    public:
        Statement(Impl &impl, const char *sql) : impl_(impl)
        {
            auto found = impl.statements.find(sql);
            if (found != impl.statements.end()) {
                statement_ = found->second;
            } else {
                if (sqlite3_prepare_v3(impl.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr)
                    != SQLITE_OK)
                    impl.fail("prepare");
                impl.statements.emplace(sql, statement_);
            }
        }
        ~Statement()
        {
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
        }
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;

        Statement &bind(int index, sqlite3_int64 number)
        {
            check(sqlite3_bind_int64(statement_, index, number));
            return *this;
        }
        // Names are stored as their UTF-16 units, so every unit round-trips.
        Statement &bind(int index, QStringView text)
        {
            if (text.isEmpty())
                check(sqlite3_bind_zeroblob(statement_, index, 0));
            else
                check(sqlite3_bind_blob64(statement_, index, text.utf16(),
                                          static_cast<sqlite3_uint64>(text.size()) * 2, SQLITE_TRANSIENT));
            return *this;
        }
        Statement &bind(int index, const QByteArray &bytes)
        {
            if (bytes.isEmpty())
                check(sqlite3_bind_zeroblob(statement_, index, 0));
            else
                check(sqlite3_bind_blob64(statement_, index, bytes.constData(),
                                          static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT));
            return *this;
        }
        // True while a row is there.
        bool step()
        {
            const int rc = sqlite3_step(statement_);
            if (rc == SQLITE_ROW)
                return true;
            if (rc != SQLITE_DONE)
                impl_.fail("step");
            return false;
        }
        sqlite3_int64 integer(int column) { return sqlite3_column_int64(statement_, column); }
        QByteArray bytes(int column)
        {
            const void *data = sqlite3_column_blob(statement_, column);
            const int size = sqlite3_column_bytes(statement_, column);
            return data ? QByteArray(static_cast<const char *>(data), size) : QByteArray();
        }
        QString text16(int column)
        {
            const QByteArray raw = bytes(column);
            QString text(raw.size() / 2, Qt::Uninitialized);
            std::memcpy(text.data(), raw.constData(), static_cast<size_t>(text.size()) * 2);
            return text;
        }
        QString utf8(int column)
        {
            return fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement_, column)));
        }

    private:
        void check(int rc)
        {
            if (rc != SQLITE_OK)
                impl_.fail("bind");
        }
        Impl &impl_;
        sqlite3_stmt *statement_ = nullptr;
    };

    // One transaction; rolled back unless committed.
    class Transaction {
    public:
        Transaction(Impl &impl, bool write) : impl_(impl)
        {
            impl.exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
        }
        ~Transaction()
        {
            if (!done_)
                sqlite3_exec(impl_.db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        void commit()
        {
            impl_.exec("COMMIT");
            done_ = true;
        }

    private:
        Impl &impl_;
        bool done_ = false;
    };

    void forgetKeyIds()
    {
        keyIds.clear();
        pathIds.clear();
    }

    // Inside a transaction, before the first key is looked up.
    void checkKeyIds()
    {
        Statement version(*this, "PRAGMA data_version");
        const sqlite3_int64 now = version.step() ? version.integer(0) : -1;
        if (now != keyIdsVersion || now < 0)
            forgetKeyIds();
        keyIdsVersion = now;
    }

    std::optional<sqlite3_int64> childKey(sqlite3_int64 parent, const QString &name)
    {
        std::pair<sqlite3_int64, QString> slot(parent, foldRegistryName(name));
        if (const auto known = keyIds.find(slot); known != keyIds.end())
            return known->second;
        Statement find(*this, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
        find.bind(1, parent).bind(2, slot.second);
        if (!find.step())
            return std::nullopt;
        const sqlite3_int64 id = find.integer(0);
        keyIds.emplace(std::move(slot), id);
        return id;
    }

    // The id of the key (0 for the root), or nothing when it is missing.
    std::optional<sqlite3_int64> findKey(QStringView path)
    {
        if (const auto known = pathIds.constFind(path.toString()); known != pathIds.cend())
            return *known;
        sqlite3_int64 id = 0;
        for (const QString &name : splitPath(path)) {
            const auto child = childKey(id, name);
            if (!child)
                return std::nullopt;
            id = *child;
        }
        pathIds.insert(path.toString(), id);
        return id;
    }

    sqlite3_int64 makeKey(QStringView path)
    {
        if (const auto known = pathIds.constFind(path.toString()); known != pathIds.cend())
            return *known;
        sqlite3_int64 id = 0;
        for (const QString &name : splitPath(path)) {
            if (const auto child = childKey(id, name)) {
                id = *child;
                continue;
            }
            Statement insert(*this, "INSERT INTO keys (parent, name, fold) VALUES (?1, ?2, ?3)");
            insert.bind(1, id).bind(2, name).bind(3, foldRegistryName(name));
            insert.step();
            const sqlite3_int64 parent = id;
            id = sqlite3_last_insert_rowid(db);
            keyIds.emplace(std::pair(parent, foldRegistryName(name)), id);
        }
        pathIds.insert(path.toString(), id);
        return id;
    }

    void putValue(sqlite3_int64 key, QStringView name, const RegistryValue &value)
    {
        Statement update(*this, "UPDATE vals SET type = ?3, data = ?4 WHERE key = ?1 AND fold = ?2");
        update.bind(1, key).bind(2, foldRegistryName(name)).bind(3, static_cast<sqlite3_int64>(value.type)).bind(4, value.data);
        update.step();
        if (sqlite3_changes(db) > 0)
            return;
        Statement insert(*this, "INSERT INTO vals (key, name, fold, type, data) VALUES (?1, ?2, ?3, ?4, ?5)");
        insert.bind(1, key).bind(2, name).bind(3, foldRegistryName(name))
            .bind(4, static_cast<sqlite3_int64>(value.type)).bind(5, value.data);
        insert.step();
    }

    // Ends the read transaction of a burst; it changed nothing.
    void closeBurst()
    {
        if (!burstOpen)
            return;
        burstOpen = false;
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    // Runs body under the store's lock, turning failures into Failed. A
    // read in a burst runs in the burst's read transaction, begun by its
    // first read; anything else ends that transaction first.
    template <typename Body>
    Result guarded(bool write, Body body)
    {
        std::lock_guard lock(mutex);
        if (!usable)
            return Result::Failed;
        if (write && readOnly) {
            error = QStringLiteral("the store %1 is read-only").arg(location);
            return Result::Failed;
        }
        const bool inBurst = !write && t_burst != 0;
        if (burstOpen && !(inBurst && burst == t_burst))
            closeBurst();
        try {
            if (inBurst) {
                if (!burstOpen) {
                    exec("BEGIN");
                    burstOpen = true;
                    burst = t_burst;
                    checkKeyIds();
                }
                return body();
            }
            Transaction transaction(*this, write);
            checkKeyIds();
            const Result result = body();
            transaction.commit();
            return result;
        } catch (const StoreFailure &failure) {
            closeBurst();
            forgetKeyIds();
            keyIdsVersion = -1;
            error = QStringLiteral("settings store %1: %2").arg(location, failure.message);
            return Result::Failed;
        }
    }

    // The names a query lists for the key at path (its one parameter is the
    // key's id); nothing when the key is missing or the store failed.
    std::optional<QStringList> listNames(QStringView path, const char *query)
    {
        QStringList names;
        if (emptyWithoutDatabase())
            return splitPath(path).isEmpty() ? std::optional(names) : std::nullopt;
        const Result result = guarded(false, [&] {
            const auto id = findKey(path);
            if (!id)
                return Result::Missing;
            Statement list(*this, query);
            list.bind(1, *id);
            while (list.step())
                names.append(list.text16(0));
            return Result::Ok;
        });
        if (result != Result::Ok)
            return std::nullopt;
        return names;
    }

    void createSchema()
    {
        Transaction transaction(*this, true);
        exec(kSchema);
        exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
        exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
        transaction.commit();
    }

    sqlite3_int64 pragmaNumber(const char *sql)
    {
        Statement pragma(*this, sql);
        return pragma.step() ? pragma.integer(0) : 0;
    }
};

RegistryStore::RegistryStore(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
RegistryStore::~RegistryStore() = default;

RegistryLocations RegistryStore::locations()
{
    RegistryLocations where;
    const QString moved = qEnvironmentVariable("VANDREL_REGISTRY_DIR");
    if (!moved.isEmpty()) {
        where.moved = true;
        where.userStore = moved + QStringLiteral("/registry.sqlite");
        where.machineStore = moved + QStringLiteral("/machine.sqlite");
        where.defaultUserFile = moved + QStringLiteral("/default-user.reg");
        return where;
    }
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.startsWith(u'/'))
        config = qEnvironmentVariable("HOME") + QStringLiteral("/.config");
    where.userStore = config + QStringLiteral("/vandrel/registry.sqlite");
    where.machineStore = config + QStringLiteral("/vandrel/machine.sqlite");
    where.defaultUserFile = QStringLiteral("/etc/xdg/vandrel/default-user.reg");
    return where;
}

std::shared_ptr<RegistryStore> RegistryStore::openDatabase(const QString &file)
{
    auto impl = std::make_unique<Impl>();
    impl->location = file;
    auto refuse = [&](const QString &why) {
        impl->error = QStringLiteral("The settings store %1 cannot be used: %2. It has been left as it is.")
                          .arg(file, why);
        impl->usable = false;
        impl->closeDatabase();
        return std::shared_ptr<RegistryStore>(new RegistryStore(std::move(impl)));
    };

    QString problem;
    if (!makeFolders(parentFolder(file), &problem))
        return refuse(problem);
    const QByteArray native = file.toUtf8();
    // Made here, not by SQLite, so that it is 0600 from the first moment; its
    // journal files take the same mode.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    } else if (errno != EEXIST) {
        return refuse(QStringLiteral("cannot create it (%1)").arg(errnoText(errno)));
    }
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return refuse(QStringLiteral("cannot read it (%1)").arg(errnoText(errno)));
    if (!S_ISREG(info.st_mode))
        return refuse(QStringLiteral("it is not a regular file"));

    if (sqlite3_open_v2(native.constData(), &impl->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr)
        != SQLITE_OK)
        return refuse(fromUtf8(impl->db ? sqlite3_errmsg(impl->db) : "out of memory"));
    sqlite3_extended_result_codes(impl->db, 1);
    sqlite3_busy_timeout(impl->db, kBusyTimeoutMs);

    try {
        // Nothing is written before the file has shown itself to be ours
        // and sound, so a foreign or damaged file stays byte for byte.
        const auto applicationId = impl->pragmaNumber("PRAGMA application_id");
        const auto version = impl->pragmaNumber("PRAGMA user_version");
        const auto tables = impl->pragmaNumber("SELECT count(*) FROM sqlite_master");
        const bool fresh = applicationId == 0 && version == 0 && tables == 0;
        if (!fresh && applicationId != kApplicationId)
            return refuse(QStringLiteral("it is not a settings store of this program"));
        if (version > kSchemaVersion)
            return refuse(QStringLiteral("it was written by a newer version of this program"));
        QString verdict;
        {
            Impl::Statement check(*impl, "PRAGMA quick_check(1)");
            verdict = check.step() ? check.utf8(0) : QString();
        }
        if (verdict != QLatin1String("ok"))
            return refuse(QStringLiteral("it is damaged (%1)").arg(verdict));
        QString mode;
        {
            Impl::Statement journal(*impl, "PRAGMA journal_mode = WAL");
            mode = journal.step() ? journal.utf8(0) : QString();
        }
        if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            return refuse(QStringLiteral("cannot switch it to the WAL journal (%1)").arg(mode));
        impl->exec("PRAGMA synchronous = NORMAL");
        if (fresh)
            impl->createSchema();
    } catch (const StoreFailure &failure) {
        return refuse(failure.message);
    }
    impl->usable = true;
    return std::shared_ptr<RegistryStore>(new RegistryStore(std::move(impl)));
}

namespace {

DefaultsFileRead readDefaultsFile(const QString &file, bool acceptOwnUser)
{
    // Only root, or this user where allowed, may have written the defaults.
    const GuardedFileRead got = readGuardedFile(file, kMaxDefaultsFileSize, [acceptOwnUser](const struct stat &info) {
        const bool ownerTrusted = info.st_uid == 0 || (acceptOwnUser && info.st_uid == ::geteuid());
        return ownerTrusted && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    });
    DefaultsFileRead read;
    read.kind = DefaultsFileRead::Kind::Refused;
    switch (got.outcome) {
    case GuardedFileRead::Outcome::Read:
        read.kind = DefaultsFileRead::Kind::Read;
        read.bytes = got.bytes;
        break;
    case GuardedFileRead::Outcome::Missing: read.kind = DefaultsFileRead::Kind::Missing; break;
    case GuardedFileRead::Outcome::Unreadable:
        read.why = QStringLiteral("it cannot be read (%1)").arg(errnoText(got.error));
        break;
    case GuardedFileRead::Outcome::NotRegular: read.why = QStringLiteral("it is not a regular file"); break;
    case GuardedFileRead::Outcome::Refused:
        read.why = acceptOwnUser
            ? QStringLiteral("it must belong to root or to this user and be writable by nobody else")
            : QStringLiteral("it must belong to root and be writable by nobody else");
        break;
    case GuardedFileRead::Outcome::TooLarge: read.why = QStringLiteral("it is larger than 16 MiB"); break;
    }
    return read;
}

} // namespace

std::shared_ptr<RegistryStore> RegistryStore::openDefaultsFile(const QString &file, bool acceptOwnUser)
{
    return fromDefaultsFile(file, readDefaultsFile(file, acceptOwnUser));
}

std::shared_ptr<RegistryStore> RegistryStore::fromDefaultsFile(const QString &file, const DefaultsFileRead &read)
{
    auto impl = std::make_unique<Impl>();
    impl->location = file;
    impl->readOnly = true;
    auto result = [&impl] { return std::shared_ptr<RegistryStore>(new RegistryStore(std::move(impl))); };
    auto ignore = [&](const QString &why) {
        impl->error = QStringLiteral("The default settings file %1 is not used: %2.").arg(file, why);
        return result();
    };
    // No file, or one that is not trusted, gives the empty store without a
    // database (the usual case: most systems have no defaults file).
    if (read.kind != DefaultsFileRead::Kind::Read) {
        impl->usable = true;
        return read.kind == DefaultsFileRead::Kind::Missing ? result() : ignore(read.why);
    }
    if (sqlite3_open_v2(":memory:", &impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        impl->error = QStringLiteral("cannot make an in-memory store");
        return result();
    }
    try {
        impl->exec(kSchema);
    } catch (const StoreFailure &failure) {
        impl->error = failure.message;
        return result();
    }
    impl->usable = true;

    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(read.bytes);
    if (decoder.hasError())
        return ignore(QStringLiteral("it is not UTF-8 text"));
    QString problem;
    const auto keys = parseRegistryFile(text, &problem);
    if (!keys)
        return ignore(problem);
    try {
        Impl::Transaction transaction(*impl, true);
        for (const RegistryFileKey &key : *keys) {
            if (key.root != HKEY_USERS)
                throw StoreFailure{QStringLiteral("it holds a key outside HKEY_USERS")};
            const auto id = impl->makeKey(key.path);
            for (const auto &[name, value] : key.values)
                impl->putValue(id, name, value);
        }
        transaction.commit();
    } catch (const StoreFailure &failure) {
        impl->forgetKeyIds();
        return ignore(failure.message); // the transaction has put the store back to empty
    }
    return result();
}

std::shared_ptr<RegistryStore> RegistryStore::forRoot(HKEY root)
{
    const RegistryLocations where = locations();
    QString file;
    switch (root) {
    case HKEY_CURRENT_USER: file = where.userStore; break;
    case HKEY_LOCAL_MACHINE: file = where.machineStore; break;
    case HKEY_USERS: file = where.defaultUserFile; break;
    }
    // The same file may be trusted differently with and without the move.
    const QString cacheKey = (where.moved ? QStringLiteral("moved:") : QStringLiteral("fixed:")) + file;
    if (file.isEmpty()) {
        auto store = std::shared_ptr<RegistryStore>(new RegistryStore(std::make_unique<Impl>()));
        store->d->error = QStringLiteral("unknown root key");
        return store;
    }
    std::optional<DefaultsFileRead> defaults;
    if (root == HKEY_USERS)
        defaults = readDefaultsFile(file, where.moved);

    std::shared_ptr<RegistryStore> store = sharedStore(cacheKey, file, std::move(defaults));
    if (t_burst != 0 && store->isUsable()
        && std::find(t_burstStores.begin(), t_burstStores.end(), store) == t_burstStores.end())
        t_burstStores.push_back(store);
    return store;
}

std::shared_ptr<RegistryStore> RegistryStore::sharedStore(const QString &cacheKey, const QString &file,
                                                          std::optional<DefaultsFileRead> defaults)
{
    std::lock_guard lock(g_sharedStoresMutex);
    SharedStore &shared = g_sharedStores[cacheKey];
    if (defaults) {
        if (shared.kept && shared.defaults == defaults)
            return shared.kept;
    } else if (auto cached = shared.store.lock()) {
        return cached;
    }
    auto store = defaults ? fromDefaultsFile(file, *defaults) : openDatabase(file);
    shared = SharedStore{};
    // An unusable store is tried afresh next time rather than remembered.
    if (store->isUsable()) {
        shared.store = store;
        if (defaults) {
            shared.kept = store;
            shared.defaults = std::move(defaults);
        }
    }
    return store;
}

bool RegistryStore::isUsable() const
{
    return d->usable;
}

bool RegistryStore::isReadOnly() const
{
    return d->readOnly;
}

QString RegistryStore::location() const
{
    return d->location;
}

QString RegistryStore::error() const
{
    std::lock_guard lock(d->mutex);
    return d->error;
}

bool RegistryStore::keyExists(QStringView path)
{
    if (d->emptyWithoutDatabase())
        return splitPath(path).isEmpty();
    return d->guarded(false, [&] { return d->findKey(path) ? Result::Ok : Result::Missing; }) == Result::Ok;
}

RegistryStore::Result RegistryStore::createKey(QStringView path)
{
    // A key that is there already needs no write: the store is not locked
    // for writing, and a burst of reads keeps its state of the store.
    if (!d->readOnly && !d->emptyWithoutDatabase() && keyExists(path))
        return Result::Ok;
    return d->guarded(true, [&] {
        d->makeKey(path);
        return Result::Ok;
    });
}

RegistryStore::Result RegistryStore::deleteKey(QStringView path)
{
    if (splitPath(path).isEmpty()) {
        std::lock_guard lock(d->mutex);
        d->error = QStringLiteral("a root key cannot be deleted");
        return Result::Failed;
    }
    return d->guarded(true, [&] {
        const auto id = d->findKey(path);
        if (!id)
            return Result::Missing;
        {
            Impl::Statement values(*d,
                "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT keys.id FROM keys JOIN sub ON keys.parent = sub.id) "
                "DELETE FROM vals WHERE key IN (SELECT id FROM sub)");
            values.bind(1, *id).step();
        }
        Impl::Statement keys(*d,
            "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT keys.id FROM keys JOIN sub ON keys.parent = sub.id) "
            "DELETE FROM keys WHERE id IN (SELECT id FROM sub)");
        keys.bind(1, *id).step();
        d->forgetKeyIds();
        return Result::Ok;
    });
}

std::optional<QStringList> RegistryStore::subkeyNames(QStringView path)
{
    return d->listNames(path, "SELECT name FROM keys WHERE parent = ?1 ORDER BY id");
}

std::optional<QStringList> RegistryStore::valueNames(QStringView path)
{
    return d->listNames(path, "SELECT name FROM vals WHERE key = ?1 ORDER BY fold");
}

RegistryStore::Result RegistryStore::readValue(QStringView path, QStringView name, RegistryValue &out)
{
    if (d->emptyWithoutDatabase())
        return Result::Missing;
    return d->guarded(false, [&] {
        const auto id = d->findKey(path);
        if (!id)
            return Result::Missing;
        Impl::Statement read(*d, "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2");
        read.bind(1, *id).bind(2, foldRegistryName(name));
        if (!read.step())
            return Result::Missing;
        out.type = static_cast<std::uint32_t>(read.integer(0));
        out.data = read.bytes(1);
        return Result::Ok;
    });
}

RegistryStore::Result RegistryStore::writeValue(QStringView path, QStringView name, const RegistryValue &value)
{
    return d->guarded(true, [&] {
        d->putValue(d->makeKey(path), name, value);
        return Result::Ok;
    });
}

RegistryStore::Result RegistryStore::deleteValue(QStringView path, QStringView name)
{
    return d->guarded(true, [&] {
        const auto id = d->findKey(path);
        if (!id)
            return Result::Missing;
        Impl::Statement remove(*d, "DELETE FROM vals WHERE key = ?1 AND fold = ?2");
        remove.bind(1, *id).bind(2, foldRegistryName(name)).step();
        return sqlite3_changes(d->db) > 0 ? Result::Ok : Result::Missing;
    });
}

RegistryStore::Result RegistryStore::renameValue(QStringView path, QStringView oldName, QStringView newName)
{
    return d->guarded(true, [&] {
        const auto id = d->findKey(path);
        if (!id)
            return Result::Missing;
        RegistryValue value;
        {
            Impl::Statement read(*d, "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2");
            read.bind(1, *id).bind(2, foldRegistryName(oldName));
            if (!read.step())
                return Result::Missing;
            value.type = static_cast<std::uint32_t>(read.integer(0));
            value.data = read.bytes(1);
        }
        {
            Impl::Statement remove(*d, "DELETE FROM vals WHERE key = ?1 AND fold IN (?2, ?3)");
            remove.bind(1, *id).bind(2, foldRegistryName(oldName)).bind(3, foldRegistryName(newName)).step();
        }
        d->putValue(*id, newName, value);
        return Result::Ok;
    });
}

RegistryReadBurst::RegistryReadBurst()
{
    if (t_burstDepth++ == 0)
        t_burst = ++g_lastBurst;
}

RegistryReadBurst::~RegistryReadBurst()
{
    if (--t_burstDepth > 0)
        return;
    const std::uint64_t ended = t_burst;
    t_burst = 0;
    const std::vector<std::shared_ptr<RegistryStore>> held = std::move(t_burstStores);
    t_burstStores.clear();
    // The shared stores let go of the burst's transaction now; any other
    // store does at its next use.
    std::vector<std::shared_ptr<RegistryStore>> stores;
    {
        std::lock_guard lock(g_sharedStoresMutex);
        for (const auto &[file, shared] : g_sharedStores)
            if (auto store = shared.store.lock())
                stores.push_back(std::move(store));
    }
    for (const auto &store : stores) {
        std::lock_guard lock(store->d->mutex);
        if (store->d->burst == ended)
            store->d->closeBurst();
    }
}

} // namespace vandrel
