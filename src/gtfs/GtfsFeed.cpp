/*
 * Opens a transit feed held as byte arrays in memory, as a folder or as a zip, and hands out its
 * known text files as streams. Opening picks the wanted names, checks declared sizes against the
 * limits, and leaves either filled tables or an error text with empty tables. openFile() looks a
 * name up in those tables and wraps the matching stream in a counter, which adds up the bytes
 * really read, for the file and for the whole feed. That counter points into the feed's own state,
 * so the feed must outlive its streams. Calls into libzip go through pointers loaded once per
 * process, and need a non-null zipLib() first.
 */
#include "gtfs/GtfsFeed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <zip.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fb::gtfs {

namespace {

// libzip is opened with the first zip feed rather than linked, so that the program's start does not
// load it and the libraries it brings (libcrypto among them).
struct ZipLib {
    // Each pointer takes its type from the libzip header, so a call through it is type-checked
    // like a direct one. A function added here also needs its line in zipLib(), or its pointer
    // stays null.
    decltype(&zip_discard) discard;
    decltype(&zip_fclose) fclose;
    decltype(&zip_fread) fread;
    decltype(&zip_file_strerror) file_strerror;
    decltype(&zip_get_num_entries) get_num_entries;
    decltype(&zip_get_name) get_name;
    decltype(&zip_stat_init) stat_init;
    decltype(&zip_stat_index) stat_index;
    decltype(&zip_error_init) error_init;
    decltype(&zip_open_from_source) open_from_source;
    decltype(&zip_source_free) source_free;
    decltype(&zip_error_code_zip) error_code_zip;
    decltype(&zip_error_strerror) error_strerror;
    decltype(&zip_error_fini) error_fini;
    decltype(&zip_source_buffer_create) source_buffer_create;
    decltype(&zip_source_filep_create) source_filep_create;
    decltype(&zip_fopen_index) fopen_index;
    decltype(&zip_strerror) strerror;
};

// F is deduced from the field passed in, so the untyped address is cast to exactly the signature
// that field declares. A false return means the library lacks the symbol.
template <typename F>
bool resolve(QLibrary& lib, const char* name, F& f) {
    f = reinterpret_cast<F>(lib.resolve(name));
    return f != nullptr;
}

// Null when libzip is not installed.
const ZipLib* zipLib() {
    // A function-local static runs its initialiser once, even when several threads arrive
    // together. A failed load is remembered as well: installing libzip while the program runs
    // changes nothing until the next start.
    static const std::optional<ZipLib> loaded = []() -> std::optional<ZipLib> {
        // Destroying a QLibrary does not unload what it loaded, so the pointers stay valid after
        // this local object is gone.
        QLibrary lib(QStringLiteral("zip"), 4);  // never unloaded
        if (!lib.load()) return std::nullopt;
        ZipLib z{};
        // The chain stops at the first missing symbol and the whole table is then refused, so
        // callers never have to test a single pointer.
        const bool all =
            resolve(lib, "zip_discard", z.discard) && resolve(lib, "zip_fclose", z.fclose) &&
            resolve(lib, "zip_fread", z.fread) && resolve(lib, "zip_file_strerror", z.file_strerror) &&
            resolve(lib, "zip_get_num_entries", z.get_num_entries) && resolve(lib, "zip_get_name", z.get_name) &&
            resolve(lib, "zip_stat_init", z.stat_init) && resolve(lib, "zip_stat_index", z.stat_index) &&
            resolve(lib, "zip_error_init", z.error_init) && resolve(lib, "zip_open_from_source", z.open_from_source) &&
            resolve(lib, "zip_source_free", z.source_free) && resolve(lib, "zip_error_code_zip", z.error_code_zip) &&
            resolve(lib, "zip_error_strerror", z.error_strerror) && resolve(lib, "zip_error_fini", z.error_fini) &&
            resolve(lib, "zip_source_buffer_create", z.source_buffer_create) &&
            resolve(lib, "zip_source_filep_create", z.source_filep_create) &&
            resolve(lib, "zip_fopen_index", z.fopen_index) && resolve(lib, "zip_strerror", z.strerror);
        if (!all) return std::nullopt;
        return z;
    }();
    return loaded ? &*loaded : nullptr;
}

// Only once zipLib() has been had: every path that opens an archive asks for it first.
const ZipLib& zl() { return *zipLib(); }

QString noZipLibrary() { return QStringLiteral("zip を読むライブラリー libzip が入っていないため、zip を読めません"); }

// Gives a size in the largest unit that fits, rounded down by the shifts. GiB is used only for
// whole multiples: 2 GiB prints as 2 GiB, but 1.5 GiB prints as 1536 MiB rather than losing its
// half. Below that 1536 bytes prints as 1 KiB.
QString sizeText(qint64 bytes) {
    if (bytes >= (1LL << 30) && bytes % (1LL << 30) == 0) return QStringLiteral("%1 GiB").arg(bytes >> 30);
    if (bytes >= (1LL << 20)) return QStringLiteral("%1 MiB").arg(bytes >> 20);
    if (bytes >= (1LL << 10)) return QStringLiteral("%1 KiB").arg(bytes >> 10);
    return QStringLiteral("%1 バイト").arg(bytes);
}

// A zip begins with the header of its first entry and ends with its table of contents: one that
// begins as a zip but has no table was cut short (a download or a copy that stopped).
constexpr char kEntryHeader[] = {'P', 'K', 3, 4};

// Turns a libzip error code into the text shown to the user. beginsAsZip matters for ZIP_ER_NOZIP
// alone, where it separates a truncated archive from a file of another kind; detail is used only
// for codes without a text of their own.
QString zipErrorText(int code, const QString& detail, bool beginsAsZip) {
    switch (code) {
    case ZIP_ER_NOZIP:
        return beginsAsZip ? QStringLiteral("zip が途中で切れています") : QStringLiteral("zip ではありません");
    case ZIP_ER_INCONS: return QStringLiteral("zip が壊れています (途中で切れているかもしれません)");
    case ZIP_ER_EOF: return QStringLiteral("zip が途中で切れています");
    case ZIP_ER_MEMORY: return QStringLiteral("zip を読むためのメモリが足りません");
    default: return QStringLiteral("zip を読めません (%1)").arg(detail);
    }
}

// A zip entry name that could point outside a folder if it were ever unpacked.
bool unsafeName(const QString& name) {
    // Refuses absolute paths and drive prefixes such as C:. Backslashes must already have been
    // turned into slashes, as takeEntries() does before it calls this.
    if (name.startsWith(QLatin1Char('/')) || (name.size() > 1 && name.at(1) == QLatin1Char(':'))) return true;
    // Whole path parts are compared, so a/../b is refused while a..b/stops.txt passes.
    for (const QString& part : name.split(QLatin1Char('/')))
        if (part == QLatin1String("..")) return true;
    return false;
}

// Discarding closes the archive without writing anything back. unique_ptr calls this only for a
// non-null archive, which exists only once libzip is loaded, so zl() has a table to refer to.
struct ZipCloser {
    void operator()(zip_t* z) const { zl().discard(z); }
};

// Serves a byte array in pieces. With 6 bytes, a piece of 4 and a max of 10, the reads return 4, 2
// and then 0 for the end; a piece of 0 or less leaves max as the only bound.
class MemoryStream : public FeedStream {
public:
    MemoryStream(QByteArray bytes, qint64 piece) : bytes_(std::move(bytes)), piece_(piece) {}
    qint64 read(char* buf, qint64 max) override {
        const qint64 n = std::min<qint64>(piece_ > 0 ? std::min(max, piece_) : max, bytes_.size() - pos_);
        std::memcpy(buf, bytes_.constData() + pos_, static_cast<size_t>(n));
        pos_ += n;
        return n;
    }

private:
    QByteArray bytes_;
    qint64 piece_;
    qint64 pos_ = 0;
};

// Owns the open zip entry and closes it on destruction. The entry reads through the feed's
// archive, so it must be closed while that archive is still open.
class ZipStream : public FeedStream {
public:
    ZipStream(zip_file_t* f, QString name) : f_(f), name_(std::move(name)) {}
    ~ZipStream() override { zl().fclose(f_); }
    qint64 read(char* buf, qint64 max) override {
        const zip_int64_t got = zl().fread(f_, buf, static_cast<zip_uint64_t>(max));
        // The error text is taken from the entry itself, which keeps the state of its own last
        // failure. It is copied into error_ because the entry is closed with the stream.
        if (got < 0) {
            error_ = QStringLiteral("%1: zip の中のファイルが壊れています (%2)")
                         .arg(name_, QString::fromUtf8(zl().file_strerror(f_)));
            return -1;
        }
        return got;
    }

private:
    zip_file_t* f_;
    QString name_;
};

#if defined(Q_OS_UNIX)
// Opens a regular file only: O_NONBLOCK keeps a FIFO from blocking the open, and the type is checked
// on the open descriptor, so nothing can be swapped in between. Messages start with what follows
// the file's name.
int openRegular(const QString& path, qint64 limit, QString* error, qint64* size = nullptr) {
    const QByteArray native = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor out of child processes, and O_NOCTTY keeps a terminal device
    // from becoming the controlling terminal before the type check turns it away.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = QStringLiteral("開けません (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = QStringLiteral("普通のファイルではないため読みません");
        return -1;
    }
    // A file of exactly limit bytes is accepted. The size holds for this moment only; growth after
    // it is caught for folder files by the counting in CappedStream.
    if (st.st_size > limit) {
        ::close(fd);
        *error = QStringLiteral("大きすぎます (上限 %1)").arg(sizeText(limit));
        return -1;
    }
    // The flag was wanted for the open alone, so it is taken off before the descriptor is handed
    // on. The caller owns the returned descriptor and must close it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size) *size = st.st_size;
    return fd;
}

// Owns the descriptor from construction on, so openFile() must not close it after handing it over.
class FileStream : public FeedStream {
public:
    FileStream(int fd, QString name) : fd_(fd), name_(std::move(name)) {}
    ~FileStream() override { ::close(fd_); }
    qint64 read(char* buf, qint64 max) override {
        for (;;) {
            const ssize_t got = ::read(fd_, buf, static_cast<size_t>(max));
            if (got >= 0) return got;
            // A signal that arrives before any byte was read is no failure, so the same read is
            // tried again.
            if (errno == EINTR) continue;
            error_ = QStringLiteral("%1: 読めません (%2)").arg(name_, QString::fromLocal8Bit(std::strerror(errno)));
            return -1;
        }
    }

private:
    int fd_;
    QString name_;
};
#else
// Elsewhere the QFile does the reading and closes itself when the stream is destroyed; the error
// text has the same form as on Unix.
class FileStream : public FeedStream {
public:
    FileStream(std::unique_ptr<QFile> f, QString name) : f_(std::move(f)), name_(std::move(name)) {}
    qint64 read(char* buf, qint64 max) override {
        const qint64 got = f_->read(buf, max);
        if (got < 0) error_ = QStringLiteral("%1: 読めません (%2)").arg(name_, f_->errorString());
        return got;
    }

private:
    std::unique_ptr<QFile> f_;
    QString name_;
};
#endif

}  // namespace

// State behind a Feed. A successful open fills just one of memory, paths and entries, and has()
// and openFile() go by those tables rather than by kind. Members are destroyed in reverse order of
// declaration, so zip, declared after zipBytes, is closed while the bytes it reads from still
// exist; keep that order.
struct Feed::Impl {
    enum class Kind { Memory, Folder, Zip } kind = Kind::Memory;
    FeedLimits limits;
    QString error;
    QHash<QString, QByteArray> memory;      // Memory
    QHash<QString, QString> paths;          // Folder: name -> path
    QByteArray zipBytes;                    // Zip from memory: the archive reads from here
    std::unique_ptr<zip_t, ZipCloser> zip;  // Zip
    QHash<QString, zip_uint64_t> entries;   // Zip: name -> index
    // A zip entry that declares no size is stored as -1, the same answer size() gives for a name
    // that is absent; has() tells the two apart.
    QHash<QString, qint64> sizes;           // declared unpacked sizes
    std::atomic<qint64> readTotal = 0;      // bytes handed out over every file
    qint64 piece = 0;                       // Memory: bytes a read

    // Leaves the feed with an error and nothing to read: has() is then false for every name and
    // openFile() finds none. Callers must return at once, since this also closes the archive.
    void fail(const QString& e) {
        error = e;
        memory.clear();
        paths.clear();
        entries.clear();
        sizes.clear();
        zip.reset();
    }

    // Takes the wanted files of an open archive: at the top or all in one folder, that of the first
    // stops.txt found, or of the first wanted file when there is none.
    void takeEntries() {
        const zip_int64_t n = zl().get_num_entries(zip.get(), 0);
        QString prefix;
        bool havePrefix = false;
        std::vector<std::pair<QString, zip_uint64_t>> all;
        for (zip_int64_t i = 0; i < n; ++i) {
            const char* nm = zl().get_name(zip.get(), static_cast<zip_uint64_t>(i), 0);
            // An entry whose name cannot be had is passed over; the others are still taken.
            if (!nm) continue;
            // Some Windows archivers write the folder separator as a backslash.
            const QString name = QString::fromUtf8(nm).replace(QLatin1Char('\\'), QLatin1Char('/'));
            // One such name refuses the whole archive, even when the entry is not among the wanted
            // files.
            if (unsafeName(name)) {
                fail(QStringLiteral("zip の中に、フォルダーの外を指す名前「%1」があるため読みません").arg(name));
                return;
            }
            all.emplace_back(name, static_cast<zip_uint64_t>(i));
            const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
            if (!havePrefix && name.mid(slash + 1) == QLatin1String("stops.txt")) {
                prefix = name.left(slash + 1);
                havePrefix = true;
            }
        }
        // With no stops.txt the first known name in archive order decides the folder. If there is
        // none, the prefix stays empty and the feed opens without files and without an error.
        if (!havePrefix)
            for (const auto& [name, idx] : all) {
                const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
                if (feedFileNames().contains(name.mid(slash + 1))) {
                    prefix = name.left(slash + 1);
                    break;
                }
            }
        qint64 total = 0;
        for (const auto& [name, idx] : all) {
            if (!name.startsWith(prefix)) continue;
            const QString base = name.mid(prefix.size());
            // After the prefix is cut off, the rest must be a bare known name. With an empty
            // prefix, old/trips.txt is therefore skipped. When an archive holds the same name
            // twice, the first entry is kept.
            if (!feedFileNames().contains(base) || entries.contains(base)) continue;
            zip_stat_t st;
            zl().stat_init(&st);
            if (zl().stat_index(zip.get(), idx, 0, &st) != 0) {
                fail(QStringLiteral("%1: zip の中のファイルを読めません").arg(base));
                return;
            }
            // The unsigned size is capped at 2^62 before the cast, so a huge declared value stays
            // positive and fails the limit instead of turning negative. An undeclared size becomes
            // -1, passes these checks and is counted only when the file is read.
            const qint64 size =
                (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(std::min<zip_uint64_t>(st.size, 1ULL << 62)) : -1;
            if (size > limits.fileBytes) {
                fail(QStringLiteral("%1 は展開すると大きすぎます (上限 %2)").arg(base, sizeText(limits.fileBytes)));
                return;
            }
            // Unknown sizes add nothing. Each known size was already held to fileBytes, and the
            // sum is checked after each addition. With a feed limit of 100, files of 60 and 40
            // pass and 60 and 41 fail.
            total += std::max<qint64>(size, 0);
            if (total > limits.feedBytes) {
                fail(QStringLiteral("zip の中のファイルは展開すると合わせて大きすぎます (上限 %1)")
                         .arg(sizeText(limits.feedBytes)));
                return;
            }
            entries.insert(base, idx);
            sizes.insert(base, size);
        }
    }

    // Must be set before openZipFromSource(), which passes it to zipErrorText().
    bool beginsAsZip = false;
    // Takes over src in either case: an opened archive owns its source, and on failure the source
    // is freed here. Callers must not touch src afterwards.
    void openZipFromSource(zip_source_t* src) {
        zip_error_t ze;
        zl().error_init(&ze);
        zip.reset(zl().open_from_source(src, ZIP_RDONLY, &ze));
        if (!zip) {
            zl().source_free(src);
            const int code = zl().error_code_zip(&ze);
            // The message belongs to the error object, so it is copied into a QString before
            // error_fini() releases it.
            const QString detail = QString::fromUtf8(zl().error_strerror(&ze));
            zl().error_fini(&ze);
            fail(zipErrorText(code, detail, beginsAsZip));
            return;
        }
        zl().error_fini(&ze);
        takeEntries();
    }
};

// Counts what a file hands out against its own limit and the feed's.
class CappedStream : public FeedStream {
public:
    CappedStream(std::unique_ptr<FeedStream> inner, QString name, const FeedLimits& limits, std::atomic<qint64>* total)
        : inner_(std::move(inner)), name_(std::move(name)), limits_(limits), total_(total) {}
    // Checks after the inner read, since only then is the real number of bytes known. When a limit
    // is passed the result is -1, and what already lies in buf must be ignored. A file of exactly
    // fileBytes bytes still reads through to its end.
    qint64 read(char* buf, qint64 max) override {
        const qint64 got = inner_->read(buf, max);
        if (got < 0) {
            error_ = inner_->error();
            return -1;
        }
        mine_ += got;
        // fetch_add returns the value before the addition, so got is added again for the total
        // that includes this read. Relaxed order is enough, because the counter guards no other
        // data. The total never goes down: reading a file twice counts it twice.
        const qint64 total = total_->fetch_add(got, std::memory_order_relaxed) + got;
        if (mine_ > limits_.fileBytes) {
            error_ = QStringLiteral("%1 が大きすぎます (上限 %2)").arg(name_, sizeText(limits_.fileBytes));
            return -1;
        }
        if (total > limits_.feedBytes) {
            error_ = QStringLiteral("フィードのファイルが合わせて大きすぎます (上限 %1、%2 まで読みました)")
                         .arg(sizeText(limits_.feedBytes), name_);
            return -1;
        }
        return got;
    }

private:
    std::unique_ptr<FeedStream> inner_;
    QString name_;
    FeedLimits limits_;
    std::atomic<qint64>* total_;
    qint64 mine_ = 0;
};

// The names a feed may offer. Every way of opening filters by this list, and other files are left
// out without a message, so a new table must be added here before it can be read.
const QStringList& feedFileNames() {
    static const QStringList names{
        QStringLiteral("agency.txt"),         QStringLiteral("stops.txt"),           QStringLiteral("routes.txt"),
        QStringLiteral("trips.txt"),          QStringLiteral("stop_times.txt"),      QStringLiteral("calendar.txt"),
        QStringLiteral("calendar_dates.txt"), QStringLiteral("fare_attributes.txt"), QStringLiteral("fare_rules.txt"),
        QStringLiteral("translations.txt"),   QStringLiteral("feed_info.txt"),       QStringLiteral("shapes.txt"),
    };
    return names;
}

// Starts as an empty memory feed: no error and no files.
Feed::Feed() : d_(std::make_shared<Impl>()) {}

// Sizes are recorded but not checked here; a file over the limit shows up as a read error from
// CappedStream.
Feed Feed::fromFiles(const QHash<QString, QByteArray>& files, const FeedLimits& limits, qint64 piece) {
    Feed f;
    f.d_->limits = limits;
    f.d_->piece = piece;
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!feedFileNames().contains(it.key())) continue;
        f.d_->memory.insert(it.key(), it.value());
        f.d_->sizes.insert(it.key(), it.value().size());
    }
    return f;
}

// The checks run from cheap to costly, and libzip is loaded only for bytes that are neither too
// many nor empty.
Feed Feed::fromZip(const QByteArray& zipBytes, const FeedLimits& limits) {
    Feed f;
    Impl& d = *f.d_;
    d.kind = Impl::Kind::Zip;
    d.limits = limits;
    if (zipBytes.size() > limits.zipBytes) {
        d.fail(QStringLiteral("zip が大きすぎます (上限 %1)").arg(sizeText(limits.zipBytes)));
        return f;
    }
    if (zipBytes.isEmpty()) {
        d.fail(QStringLiteral("zip ではありません"));
        return f;
    }
    if (!zipLib()) {
        d.fail(noZipLibrary());
        return f;
    }
    // The feed keeps its own QByteArray, and the source below is built on that member rather than
    // on the parameter, which may be gone before the feed is.
    d.zipBytes = zipBytes;
    d.beginsAsZip = zipBytes.startsWith(QByteArrayView(kEntryHeader, sizeof kEntryHeader));
    zip_error_t ze;
    zl().error_init(&ze);
    // The buffer source does not copy: the bytes live as long as the feed.
    zip_source_t* src =
        zl().source_buffer_create(d.zipBytes.constData(), static_cast<zip_uint64_t>(d.zipBytes.size()), 0, &ze);
    zl().error_fini(&ze);
    if (!src) {
        d.fail(QStringLiteral("zip を読めません"));
        return f;
    }
    d.openZipFromSource(src);
    return f;
}

// A folder is searched for known names, and anything else that exists is treated as a zip. A
// missing file in a folder is no error here; it just stays out of the tables.
Feed Feed::open(const QString& path, const FeedLimits& limits) {
    Feed f;
    Impl& d = *f.d_;
    d.limits = limits;
    const QFileInfo info(path);
    if (info.isDir()) {
        d.kind = Impl::Kind::Folder;
        QDir dir(path);
        // An unpacked zip often holds the feed one folder down, as the zip itself may.
        if (!QFileInfo::exists(dir.filePath(QStringLiteral("stops.txt")))) {
            QStringList inner;
            for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                if (QFileInfo::exists(QDir(dir.filePath(sub)).filePath(QStringLiteral("stops.txt")))) inner << sub;
            // Steps down only when exactly one subfolder has a stops.txt. With two or more there
            // is no telling which feed is meant, so the search stays at the top.
            if (inner.size() == 1) dir.setPath(dir.filePath(inner.front()));
        }
        for (const QString& name : feedFileNames()) {
            const QString p = dir.filePath(name);
            const QFileInfo fi(p);
            if (!fi.exists()) continue;
            // Only regular files: a FIFO would block and a device never ends.
            if (!fi.isFile()) {
                d.fail(QStringLiteral("%1: 普通のファイルではないため読みません").arg(name));
                return f;
            }
            if (fi.size() > limits.fileBytes) {
                d.fail(QStringLiteral("%1 が大きすぎます (上限 %2)").arg(name, sizeText(limits.fileBytes)));
                return f;
            }
            d.paths.insert(name, p);
            d.sizes.insert(name, fi.size());
        }
        return f;
    }
    // A link whose target is gone does not exist for QFileInfo, but it is let through so that a
    // later step can give a more exact reason.
    if (!info.exists() && !info.isSymLink()) {
        d.fail(QStringLiteral("ありません"));
        return f;
    }
    d.kind = Impl::Kind::Zip;
#if defined(Q_OS_UNIX)
    QString why;
    qint64 size = 0;
    const int fd = openRegular(path, limits.zipBytes, &why, &size);
    if (fd < 0) {
        // openRegular() leaves out the subject of its size message, so it is put in front here.
        // The test goes by the first word of that text, and the two must be changed together.
        d.fail(why.startsWith(QLatin1String("大きすぎます")) ? QStringLiteral("zip が") + why : why);
        return f;
    }
    if (size == 0) {
        ::close(fd);
        d.fail(QStringLiteral("zip ではありません"));
        return f;
    }
    char head[sizeof kEntryHeader] = {};
    // pread leaves the file position alone, so the later readers start from the beginning. A file
    // shorter than the header counts as not beginning like a zip.
    d.beginsAsZip = ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
                    std::memcmp(head, kEntryHeader, sizeof head) == 0;
    if (!zipLib()) {
        ::close(fd);
        d.fail(noZipLibrary());
        return f;
    }
    // Ownership moves step by step: the descriptor is closed by hand until fdopen succeeds, then
    // fclose closes it with fp, and once the source exists the source closes fp. Each failure
    // branch below releases just what is held at that point.
    FILE* fp = ::fdopen(fd, "rb");
    if (!fp) {
        ::close(fd);
        d.fail(QStringLiteral("開けません"));
        return f;
    }
    zip_error_t ze;
    zl().error_init(&ze);
    zip_source_t* src = zl().source_filep_create(fp, 0, -1, &ze);
    zl().error_fini(&ze);
    if (!src) {
        std::fclose(fp);
        d.fail(QStringLiteral("zip を読めません"));
        return f;
    }
    d.openZipFromSource(src);
#else
    QFile file(path);
    if (!info.isFile()) {
        d.fail(QStringLiteral("普通のファイルではないため読みません"));
        return f;
    }
    if (info.size() > limits.zipBytes) {
        d.fail(QStringLiteral("zip が大きすぎます (上限 %1)").arg(sizeText(limits.zipBytes)));
        return f;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        d.fail(QStringLiteral("開けません (%1)").arg(file.errorString()));
        return f;
    }
    // The whole archive is read into memory and fromZip() builds a new feed, with its own checks
    // for empty input and a missing library.
    return fromZip(file.readAll(), limits);
#endif
    return f;
}

const QString& Feed::error() const { return d_->error; }

bool Feed::has(const QString& name) const {
    return d_->memory.contains(name) || d_->paths.contains(name) || d_->entries.contains(name);
}

qint64 Feed::size(const QString& name) const { return d_->sizes.value(name, -1); }

// True when the files may be read at the same time. Zip entries share one archive handle, so a zip
// answers false. For the rest, known sizes within the feed's limit mean that unchanged files, each
// read once, cannot trip the shared counter halfway.
bool Feed::readsFilesTogether() const {
    if (d_->kind == Impl::Kind::Zip || !d_->error.isEmpty()) return false;
    qint64 total = 0;
    for (const QString& name : feedFileNames()) {
        if (!has(name)) continue;
        const qint64 n = size(name);
        if (n < 0) return false;
        total += n;
    }
    return total <= d_->limits.feedBytes;
}

const FeedLimits& Feed::limits() const { return d_->limits; }

// Returns null and writes *error on failure, so error must point to a string; on success it is
// left alone.
std::unique_ptr<FeedStream> Feed::openFile(const QString& name, QString* error) const {
    Impl& d = *d_;
    std::unique_ptr<FeedStream> s;
    if (const auto m = d.memory.constFind(name); m != d.memory.constEnd()) {
        s = std::make_unique<MemoryStream>(*m, d.piece);
    } else if (const auto p = d.paths.constFind(name); p != d.paths.constEnd()) {
#if defined(Q_OS_UNIX)
        QString why;
        // The type and size are checked anew, since the file may have been replaced since the
        // folder was opened.
        const int fd = openRegular(*p, d.limits.fileBytes, &why);
        if (fd < 0) {
            *error = QStringLiteral("%1: %2").arg(name, why);
            return nullptr;
        }
        s = std::make_unique<FileStream>(fd, name);
#else
        auto file = std::make_unique<QFile>(*p);
        if (!QFileInfo(*p).isFile() || !file->open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: 開けません (%2)").arg(name, file->errorString());
            return nullptr;
        }
        s = std::make_unique<FileStream>(std::move(file), name);
#endif
    } else if (const auto e = d.entries.constFind(name); e != d.entries.constEnd()) {
        zip_file_t* zf = zl().fopen_index(d.zip.get(), *e, 0);
        if (!zf) {
            *error = QStringLiteral("%1: zip の中のファイルを開けません (%2)")
                         .arg(name, QString::fromUtf8(zl().strerror(d.zip.get())));
            return nullptr;
        }
        s = std::make_unique<ZipStream>(zf, name);
    } else {
        *error = QStringLiteral("%1 がありません").arg(name);
        return nullptr;
    }
    // Every kind of stream is wrapped here, so the limits hold even where a declared size was
    // missing or wrong.
    return std::make_unique<CappedStream>(std::move(s), name, d.limits, &d.readTotal);
}

}  // namespace fb::gtfs
