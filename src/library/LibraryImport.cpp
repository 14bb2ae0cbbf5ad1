#include "library/LibraryImport.h"

#include "gtfs/FeedTable.h"
#include "gtfs/GtfsFeed.h"
#include "gtfs/ImportJob.h"
#include "gtfs/OutputFolder.h"
#include "library/RouteLibrary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace fb::library {

namespace {

// Taken when the library is loaded, which is when the program starts.
const QDateTime kProgramStart = QDateTime::currentDateTimeUtc();

const QString kStagingPrefix = QStringLiteral(".staging-");
const QString kLockFile = QStringLiteral("lock");
const QString kTargetFile = QStringLiteral("target");  // the feed folder a swap is about to change
const QString kStagedFeed = QStringLiteral("feed");
const QString kAside = QStringLiteral("old");

// An exclusive lock on a file or folder, held until destroyed; the system lets it go when the
// process dies, so a lock nobody holds marks work that nobody is doing.
class Lock {
public:
    Lock() = default;
    Lock(const QString& path, bool create, bool wait) {
#if defined(Q_OS_UNIX)
        const QByteArray p = QFile::encodeName(path);
        fd_ = ::open(p.constData(), (create ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        int r;
        do r = ::flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB));
        while (r != 0 && errno == EINTR);
        if (r != 0) {
            ::close(fd_);
            fd_ = -1;
        }
#else
        (void)path;
        (void)create;
        (void)wait;
        fd_ = 0;
#endif
    }
    ~Lock() { release(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    Lock(Lock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Lock& operator=(Lock&& o) noexcept {
        if (this != &o) {
            release();
            std::swap(fd_, o.fd_);
        }
        return *this;
    }
    bool held() const { return fd_ >= 0; }
    void release() {
#if defined(Q_OS_UNIX)
        if (fd_ >= 0) ::close(fd_);
#endif
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// The library folder itself is locked while an import picks its folder and swaps it in, and while
// start-up puts back what a kill left, so that two programs never pick the same new folder.
Lock lockLibrary(const QString& root) { return Lock(root, false, true); }

int exchange(const QString& a, const QString& b) {
    return gtfs::exchangePaths(QFile::encodeName(a).constData(), QFile::encodeName(b).constData());
}

bool renamePath(const QString& from, const QString& to) {
#if defined(Q_OS_UNIX)
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#else
    return QDir().rename(from, to);
#endif
}

enum class Swapped { Failed, Moved, Exchanged, Aside };

// Puts complete where target is. Exchanged: complete now holds the old folder; Aside: aside does.
Swapped swapIn(const QString& complete, const QString& target, const QString& aside, const ImportHooks& hooks,
               QString* error) {
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return Swapped::Failed;
    };
    if (!QFileInfo(complete).isDir()) return fail(QStringLiteral("%1 がありません").arg(complete));
    if (!QFileInfo::exists(target)) {
        if (!renamePath(complete, target))
            return fail(
                QStringLiteral("%1 を置けません (%2)").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
        return Swapped::Moved;
    }
    if (!hooks.noExchange && exchange(complete, target) == 0) return Swapped::Exchanged;
    // A file system without the exchange: two renames, the old folder first.
    if (!renamePath(target, aside))
        return fail(
            QStringLiteral("%1 を置き換えられません (%2)").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    if (hooks.at) hooks.at("between-renames");
    if (!renamePath(complete, target)) {
        const QString e = QString::fromLocal8Bit(std::strerror(errno));
        renamePath(aside, target);
        return fail(QStringLiteral("%1 を置けません (%2)").arg(target, e));
    }
    return Swapped::Aside;
}

QString readSmall(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > 4096) return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.read(4096)).trimmed();
}

// 0, or the errno of the write that failed.
int writeSmall(const QString& path, const QString& text) {
    return gtfs::writeWhole(path, (text + QLatin1Char('\n')).toUtf8());
}

// What a failed write of the library's own means, naming the feed rather than a hidden file.
QString writeFailure(const QString& feedPath, int e) {
#ifdef EDQUOT
    if (e == EDQUOT) e = ENOSPC;
#endif
    if (e == ENOSPC)
        return QStringLiteral("%1: ディスクがいっぱいのため取り込めません。空きを作ってから取り込み直してください")
            .arg(feedPath);
    return QStringLiteral("%1: 路線ライブラリーに書き込めないため取り込めません (%2)")
        .arg(feedPath, QString::fromLocal8Bit(std::strerror(e)));
}

// A feed folder's name as the library may hold it: one visible folder right under root.
bool plainFolderName(const QString& name) {
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\'));
}

// A folder imported before feeds had an identity file is the same feed when it bears the feed's
// file name and its routes name one of the feed's operators (or none at all).
bool legacySameFeed(const QString& folder, const FeedIdentity& id) {
    std::vector<LibraryRoute> routes;
    if (!scanFeed(folder, routes, nullptr)) return true;
    QSet<QString> theirs;
    for (const LibraryRoute& r : routes)
        if (!r.agency.isEmpty()) theirs.insert(r.agency);
    if (theirs.isEmpty()) return true;
    return std::any_of(id.agencies.begin(), id.agencies.end(), [&](const QString& a) { return theirs.contains(a); });
}

struct Choice {
    QString name;
    bool replacing = false;
    QString sameName;  // set when a folder of the file's name holds another feed
};

Choice chooseFolder(const QString& root, const QString& base, const FeedIdentity& id) {
    const QDir dir(root);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (readSmall(QDir(dir.filePath(name)).filePath(kIdentityFile)) == id.key) return {name, true, {}};
    const QString same = dir.filePath(base);
    if (QFileInfo(same).isDir() && !QFileInfo::exists(QDir(same).filePath(kIdentityFile)) && legacySameFeed(same, id))
        return {base, true, {}};
    if (!QFileInfo::exists(same)) return {base, false, {}};
    for (int n = 2;; ++n) {
        const QString name = QStringLiteral("%1-%2").arg(base).arg(n);
        if (!QFileInfo::exists(dir.filePath(name))) return {name, false, base};
    }
}

// A staging folder of the library, locked for as long as the import runs and removed after.
struct Staging {
    QString path;
    Lock lock;
    ~Staging() {
        if (!path.isEmpty()) QDir(path).removeRecursively();
    }
};

QString feedLine(const std::vector<std::string_view>& fields) {
    QStringList parts;
    for (const std::string_view f : fields) parts << QString::fromUtf8(f.data(), static_cast<qsizetype>(f.size()));
    return parts.join(QChar(0x1F));
}

}  // namespace

QDateTime programStart() { return kProgramStart; }

FeedIdentity identifyFeed(const QString& feedPath, QString* error) {
    const gtfs::Feed feed = gtfs::Feed::open(feedPath);
    QString why = feed.error();
    const FeedIdentity id = why.isEmpty() ? identifyFeed(feed, &why) : FeedIdentity{};
    if (!why.isEmpty() && error) *error = QStringLiteral("%1: %2").arg(feedPath, why);
    return id;
}

FeedIdentity identifyFeed(const gtfs::Feed& feed, QString* error) {
    FeedIdentity id;
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return FeedIdentity{};
    };
    if (!feed.error().isEmpty()) return fail(feed.error());
    QStringList lines;
    QString tableError;
    const auto readTable = [&](const QString& file, const std::vector<const char*>& columns, const char* nameColumn) {
        gtfs::TableReader t(feed, file, feed.limits().optionalRows);
        const gtfs::TableReader::Opened o = t.open();
        if (o == gtfs::TableReader::Opened::Failed) {
            tableError = t.error();
            return false;
        }
        if (o != gtfs::TableReader::Opened::Ok) return true;
        std::vector<int> cols;
        for (const char* c : columns) cols.push_back(t.column(c));
        const int nameCol = nameColumn ? t.column(nameColumn) : -1;
        while (t.next()) {
            std::vector<std::string_view> fields;
            for (const int c : cols) fields.push_back(t.field(c));
            lines << file + QChar(0x1F) + feedLine(fields);
            if (nameCol >= 0 && !t.text(nameCol).isEmpty()) id.agencies << t.text(nameCol);
        }
        tableError = t.error();
        return t.error().isEmpty();
    };
    if (!readTable(QStringLiteral("agency.txt"), {"agency_id", "agency_name", "agency_url"}, "agency_name"))
        return fail(tableError);
    if (!readTable(QStringLiteral("feed_info.txt"), {"feed_publisher_name", "feed_publisher_url"}, nullptr))
        return fail(tableError);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (lines.isEmpty()) {
        // Neither operator nor publisher: the feed is what its stops and routes are.
        for (const QString& file : {QStringLiteral("stops.txt"), QStringLiteral("routes.txt")}) {
            QString e;
            std::unique_ptr<gtfs::FeedStream> s = feed.openFile(file, &e);
            if (!s) continue;
            std::vector<char> buf(1 << 16);
            for (qint64 n; (n = s->read(buf.data(), static_cast<qint64>(buf.size()))) > 0;)
                hash.addData(QByteArrayView(buf.data(), n));
            if (!s->error().isEmpty()) return fail(s->error());
        }
        id.key = QStringLiteral("contents:") + QString::fromLatin1(hash.result().toHex());
    } else {
        lines.sort();
        lines.removeDuplicates();
        hash.addData(lines.join(QLatin1Char('\n')).toUtf8());
        id.key = QStringLiteral("operator:") + QString::fromLatin1(hash.result().toHex());
    }
    id.agencies.removeDuplicates();
    return id;
}

bool replaceFolder(const QString& complete, const QString& target, QString* error) {
    const QDir parent = QFileInfo(target).absoluteDir();
    const QString name = QFileInfo(target).fileName();
    QString aside;
    for (int i = 0; aside.isEmpty() || QFileInfo::exists(aside); ++i)
        aside = parent.filePath(QStringLiteral(".%1.old%2").arg(name).arg(i));
    switch (swapIn(complete, target, aside, {}, error)) {
    case Swapped::Failed: return false;
    case Swapped::Moved: return true;
    case Swapped::Exchanged: QDir(complete).removeRecursively(); return true;
    case Swapped::Aside: QDir(aside).removeRecursively(); return true;
    }
    return false;
}

QStringList recoverLibrary(const QString& root, const QDateTime& startedAt) {
    QStringList notes;
    const QDir dir(root);
    if (!dir.exists()) return notes;
    const Lock library = lockLibrary(root);
    static const QRegularExpression oldCopy(QStringLiteral("^\\.(.+)\\.old\\d+$"));
    static const QRegularExpression oldStaging(QStringLiteral("^\\..*\\.(new|import)-[A-Za-z0-9]{6}$"));
    const auto restore = [&](const QString& from, const QString& name, const QString& what) {
        if (plainFolderName(name) && !QFileInfo::exists(dir.filePath(name)) && renamePath(from, dir.filePath(name)))
            notes << what.arg(name);
    };
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!name.startsWith(QLatin1Char('.'))) continue;
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        if (name.startsWith(kStagingPrefix)) {
            const QString lockPath = QDir(path).filePath(kLockFile);
            Lock owner;
            if (QFileInfo::exists(lockPath)) {
                owner = Lock(lockPath, false, false);
                if (!owner.held()) continue;  // an import that still runs
            } else if (info.lastModified() >= startedAt) {
                continue;  // just made by an import that has not locked it yet
            }
            // The import was killed. Where it had taken the old folder away, the old one comes back;
            // a new feed that stood complete is put in place.
            const QString target = readSmall(QDir(path).filePath(kTargetFile));
            const QString aside = QDir(path).filePath(kAside);
            const QString staged = QDir(path).filePath(kStagedFeed);
            if (QFileInfo(aside).isDir())
                restore(aside, target,
                        QStringLiteral("「%1」: 取り込みが途中で止まったため、前のフィードに戻しました"));
            else if (QFileInfo(staged).isDir())
                restore(staged, target, QStringLiteral("「%1」: 途中で止まった取り込みを終えました"));
            QDir(path).removeRecursively();
            continue;
        }
        // What an older version of the program left.
        if (const QRegularExpressionMatch m = oldCopy.match(name); m.hasMatch()) {
            restore(path, m.captured(1),
                    QStringLiteral("「%1」: 取り込みが途中で止まったため、前のフィードに戻しました"));
            if (QFileInfo::exists(path) && info.lastModified() < startedAt) QDir(path).removeRecursively();
        } else if (oldStaging.match(name).hasMatch() && info.lastModified() < startedAt) {
            QDir(path).removeRecursively();
        }
    }
    return notes;
}

ImportOutcome importIntoLibrary(const QString& feedPath, const QString& root, const ImportProgress& progress,
                                const std::atomic<bool>& cancel) {
    return importIntoLibraryWithHooks(feedPath, root, progress, cancel, {});
}

ImportOutcome importIntoLibraryWithHooks(const QString& feedPath, const QString& root, const ImportProgress& progress,
                                         const std::atomic<bool>& cancel, const ImportHooks& hooks) {
    ImportOutcome out;
    const auto say = [&](double f, const QString& phase) {
        if (progress) progress(f, phase);
    };
    const auto at = [&](const char* step) {
        if (hooks.at) hooks.at(step);
    };
    const auto stopped = [&] {
        out.cancelled = true;
        out.message = QStringLiteral("読み込みを中止しました。路線の一覧は前のままです。");
        return out;
    };
    const auto failed = [&](const QString& why) {
        out.message = why;
        return out;
    };
    if (cancel.load()) return stopped();
    say(0.0, QStringLiteral("フィードを読んでいます"));
    if (!QDir().mkpath(root)) return failed(QStringLiteral("%1: フォルダーを作れません").arg(root));
    // What an earlier import left takes room the new one may need.
    recoverLibrary(root);

    QString error;
    const FeedIdentity id = identifyFeed(feedPath, &error);
    if (id.key.isEmpty()) return failed(error);
    const QString base = feedFolderName(feedPath);
    Choice choice;
    {
        const Lock library = lockLibrary(root);
        choice = chooseFolder(root, base, id);
    }

    // The feed is made in a staging folder of its own and then swapped in whole, so that files of an
    // older import the new one no longer has do not stay; the user's readings are carried over.
    Staging stage;
    {
        QTemporaryDir made(QDir(root).filePath(kStagingPrefix + QStringLiteral("XXXXXX")));
        if (!made.isValid()) {
            const int e = errno;
            return failed(e == ENOSPC ? writeFailure(feedPath, e)
                                      : QStringLiteral("%1: 作業用のフォルダーを %2 に作れません (%3)")
                                            .arg(feedPath, root, made.errorString()));
        }
        made.setAutoRemove(false);
        stage.path = made.path();
        stage.lock = Lock(QDir(stage.path).filePath(kLockFile), true, false);
        if (!stage.lock.held()) {
            const int e = errno;
            return failed(writeFailure(feedPath, e ? e : EIO));
        }
    }
    at("staged");
    const QString staged = QDir(stage.path).filePath(kStagedFeed);
    gtfs::ImportRequest request;
    request.feedPath = feedPath;
    request.outDir = staged;
    request.readingsFrom = choice.replacing ? QDir(root).filePath(choice.name) : staged;
    request.shownOutDir = QDir(root).filePath(choice.name);
    const gtfs::ImportResult result = gtfs::runImport(
        request,
        [&](const gtfs::ImportProgress& p) {
            say(0.95 * p.fraction, p.phase);
            if (p.fraction >= 0.5) at("importing");
        },
        &cancel);
    if (result.cancelled || cancel.load()) return stopped();
    if (!result.error.isEmpty()) {
        out.warnings = result.warnings;
        return failed(result.error);
    }
    at("imported");
    if (const int e = writeSmall(QDir(staged).filePath(kIdentityFile), id.key))
        return failed(writeFailure(feedPath, e));

    {
        const Lock library = lockLibrary(root);
        // Another program may have added a folder meanwhile.
        const Choice now = chooseFolder(root, base, id);
        if (now.name != choice.name) choice = now;
        const QString target = QDir(root).filePath(choice.name);
        if (const int e = writeSmall(QDir(stage.path).filePath(kTargetFile), choice.name))
            return failed(writeFailure(feedPath, e));
        at("swapping");
        if (swapIn(staged, target, QDir(stage.path).filePath(kAside), hooks, &error) == Swapped::Failed)
            return failed(error);
        at("swapped");
        out.feedFolder = target;
    }
    out.ok = true;
    out.replaced = choice.replacing;
    out.routes = static_cast<int>(result.routes.size());
    out.warnings = result.warnings;
    QString what;
    if (choice.replacing)
        what = QStringLiteral("フィード「%1」を新しく読み込んだものに置き換えました").arg(choice.name);
    else if (!choice.sameName.isEmpty())
        what = QStringLiteral("「%1」とは別のフィードのため、「%2」として加えました").arg(choice.sameName, choice.name);
    else
        what = QStringLiteral("フィード「%1」として加えました").arg(choice.name);
    out.message = out.warnings.isEmpty() ? QStringLiteral("%1 系統を読み込みました。%2。").arg(out.routes).arg(what)
                                         : QStringLiteral("%1 系統を読み込みました(警告 %2 件)。%3。")
                                               .arg(out.routes)
                                               .arg(out.warnings.size())
                                               .arg(what);
    say(1.0, QStringLiteral("できました"));
    return out;
}

}  // namespace fb::library
