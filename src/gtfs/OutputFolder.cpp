#include "gtfs/OutputFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace fb::gtfs {

namespace {

namespace fs = std::filesystem;

fs::path native(const QString& p) { return fs::path(p.toStdU16String()); }

QString why(const std::error_code& ec) { return QString::fromLocal8Bit(ec.message().c_str()); }

// What a failed write means to a user; the faults a user can act on are said in words.
QString writeFault(int e) {
    switch (e) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("ディスクがいっぱいです");
    case EFBIG: return QStringLiteral("ファイルの大きさの上限を超えます");
    case EROFS: return QStringLiteral("読み取り専用のディスクです");
    case EACCES:
    case EPERM: return QStringLiteral("書き込む権限がありません");
    default: return QString::fromLocal8Bit(std::strerror(e));
    }
}

int exchange(const fs::path& a, const fs::path& b) { return exchangePaths(a.c_str(), b.c_str()); }

}  // namespace

// Writes the queued files on two threads (a second one nearly halves the time the system takes to
// make thousands of small files; more add nothing); after a fault it writes nothing more. A file's
// name decides its thread, so that a file put twice is written in the order it was put.
class OutputFolder::Writer {
public:
    Writer(QString stage, QString shown) : stage_(std::move(stage)), shown_(std::move(shown)) {
        for (int k = 0; k < kThreads; ++k) threads_.emplace_back([this, k] { run(k); });
    }
    ~Writer() {
        {
            const std::lock_guard lock(m_);
            quit_ = true;
            for (std::deque<Item>& q : queues_) q.clear();
        }
        cv_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    // Waits while too much is waiting to be written, so that memory stays bounded.
    void add(const QString& name, const QByteArray& bytes) {
        std::unique_lock lock(m_);
        room_.wait(lock, [&] { return pending_ < kMaxPending || !error_.isEmpty(); });
        if (!error_.isEmpty()) return;
        queues_[qHash(name) % kThreads].push_back({name, bytes});
        pending_ += bytes.size();
        cv_.notify_all();
    }
    // Waits for everything queued; the fault of a write, or empty.
    QString finish() {
        std::unique_lock lock(m_);
        room_.wait(lock, [&] { return (idle() && busy_ == 0) || !error_.isEmpty(); });
        return error_;
    }
    QString error() const {
        const std::lock_guard lock(m_);
        return error_;
    }

private:
    static constexpr qsizetype kMaxPending = 32 * 1024 * 1024;
    static constexpr int kThreads = 2;
    struct Item {
        QString name;
        QByteArray bytes;
    };
    bool idle() const {
        return std::all_of(queues_.begin(), queues_.end(), [](const std::deque<Item>& q) { return q.empty(); });
    }
    void run(int k) {
        std::deque<Item>& queue = queues_[static_cast<size_t>(k)];
        for (;;) {
            Item item;
            {
                std::unique_lock lock(m_);
                cv_.wait(lock, [&] { return quit_ || !queue.empty(); });
                if (quit_) return;
                item = std::move(queue.front());
                queue.pop_front();
                ++busy_;
            }
            int fault = 0;
            const QString e = write(item, fault);
            {
                const std::lock_guard lock(m_);
                --busy_;
                pending_ -= item.bytes.size();
                if (!e.isEmpty() && error_.isEmpty()) {
                    error_ = e;
                    errno_ = fault;
                    for (std::deque<Item>& q : queues_) q.clear();
                }
            }
            room_.notify_all();
        }
    }
    // fault: the errno of a failed write, 0 when unknown.
    QString write(const Item& item, int& fault) const {
        const QString shown = QDir(shown_).filePath(item.name);
#if defined(Q_OS_UNIX)
        // Written directly, so that the reason of a failed write is known (a full disk says so).
        if (const int e = writeWhole(QDir(stage_).filePath(item.name), item.bytes)) {
            fault = e;
            return QStringLiteral("%1: 書き込めません (%2)").arg(shown, writeFault(e));
        }
        return {};
#else
        QFile file(QDir(stage_).filePath(item.name));
        if (!file.open(QIODevice::WriteOnly) || file.write(item.bytes) != item.bytes.size() || !file.flush())
            return QStringLiteral("%1: 書き込めません (%2)").arg(shown, file.errorString());
        file.close();
        if (file.error() != QFileDevice::NoError)
            return QStringLiteral("%1: 書き込めません (%2)").arg(shown, file.errorString());
        return {};
#endif
    }

public:
    int errorNumber() const {
        const std::lock_guard lock(m_);
        return errno_;
    }

private:
    const QString stage_, shown_;
    mutable std::mutex m_;
    std::condition_variable cv_, room_;
    std::array<std::deque<Item>, kThreads> queues_;
    qsizetype pending_ = 0;
    int busy_ = 0;  // writes under way
    bool quit_ = false;
    QString error_;
    int errno_ = 0;                     // of the write that failed, 0 when unknown
    std::vector<std::thread> threads_;  // last: they start once the rest is ready
};

OutputFolder::OutputFolder(QString outDir, QString shown)
    : outDir_(QDir::cleanPath(QDir(outDir).absolutePath())), shown_(shown.isEmpty() ? outDir_ : std::move(shown)) {}

bool OutputFolder::diskFull() const {
    const int e = writer_ ? writer_->errorNumber() : writeErrno_;
#ifdef EDQUOT
    if (e == EDQUOT) return true;
#endif
    return e == ENOSPC;
}

OutputFolder::~OutputFolder() { discard(); }

QString OutputFolder::error() const {
    if (!error_.isEmpty() || !writer_) return error_;
    return writer_->error();
}

bool OutputFolder::fail(const QString& e) {
    if (error_.isEmpty()) error_ = e;
    return false;
}

bool OutputFolder::begin() {
    const QFileInfo out(outDir_);
    if (out.exists() && !out.isDir()) return fail(QStringLiteral("%1: フォルダーではありません").arg(outDir_));
    // The parents the folder needs are made now; those made are taken away again on failure.
    QString parent = QFileInfo(outDir_).absolutePath();
    QStringList missing;
    for (QString p = parent; !QFileInfo::exists(p) && !QDir(p).isRoot(); p = QFileInfo(p).absolutePath())
        missing.prepend(p);
    for (const QString& p : missing) {
        if (!QDir().mkdir(p)) {
            discard();
            return fail(QStringLiteral("%1: フォルダーを作れません").arg(p));
        }
        createdParents_.prepend(p);
    }
    // The files go where the folder really is (a link to a folder elsewhere is followed).
    target_ = out.isDir() ? out.canonicalFilePath() : outDir_;
    if (out.isDir()) parent = QFileInfo(target_).absolutePath();
    // Beside the folder, so that nothing inside it changes before the files are complete; inside it
    // when its parent cannot be written or lies on another file system (a folder that is a mount
    // point), since a file moves in one step only within one.
    bool beside = true;
#if defined(Q_OS_UNIX)
    struct stat a {
    }, b{};
    if (out.isDir() && ::stat(QFile::encodeName(target_).constData(), &a) == 0 &&
        ::stat(QFile::encodeName(parent).constData(), &b) == 0 && a.st_dev != b.st_dev)
        beside = false;
#endif
    const QString name = QFileInfo(target_).fileName();
    if (beside)
        stage_ = std::make_unique<QTemporaryDir>(QDir(parent).filePath(QStringLiteral(".%1.import-XXXXXX").arg(name)));
    if ((!beside || !stage_->isValid()) && out.isDir())
        stage_ = std::make_unique<QTemporaryDir>(QDir(target_).filePath(QStringLiteral(".import-XXXXXX")));
    if (!stage_->isValid()) {
        const QString e = stage_->errorString();
        discard();
        return fail(QStringLiteral("%1: 作業用のフォルダーを作れません (%2)").arg(outDir_, e));
    }
    QFile::setPermissions(stage_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther);
    return true;
}

bool OutputFolder::put(const QString& name, const QByteArray& bytes) {
    if (!stage_ || !error().isEmpty()) return false;
    if (!writer_) writer_ = std::make_unique<Writer>(stage_->path(), shown_);
    writer_->add(name, bytes);
    if (!named_.contains(name)) {
        named_.insert(name);
        names_ << name;
    }
    return true;
}

// A name given twice is found gone the second time.
void OutputFolder::removeAtCommit(const QString& name) { toRemove_ << name; }

bool OutputFolder::commit() {
    removed_.clear();
    if (!stage_ || !error_.isEmpty()) return false;
    if (writer_) {
        const QString e = writer_->finish();
        writeErrno_ = writer_->errorNumber();
        writer_.reset();
        if (!e.isEmpty()) {
            discard();
            return fail(e);
        }
    }
    std::error_code ec;
    const QString stage = stage_->path();
    // A folder that is not there yet is the staging folder itself, moved in one step.
    if (!QFileInfo::exists(target_) && !stage.startsWith(target_ + QLatin1Char('/'))) {
        fs::rename(native(stage), native(target_), ec);
        if (ec) {
            const QString e = why(ec);
            discard();
            return fail(QStringLiteral("%1: 置けません (%2)").arg(outDir_, e));
        }
        stage_->setAutoRemove(false);
        stage_.reset();
        createdParents_.clear();
        return true;
    }
    const QDir out(target_), staged(stage);
    const QString backup = staged.filePath(QStringLiteral(".replaced"));
    if (!QDir().mkdir(backup)) {
        discard();
        return fail(QStringLiteral("%1: 作業用のフォルダーを作れません").arg(outDir_));
    }
    // How each file was put in place, so that it can be taken back.
    enum class How { Added, Exchanged, Replaced, Removed };
    struct Done {
        QString name;
        How how;
    };
    std::vector<Done> done;
    const auto undo = [&] {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            std::error_code ignored;
            const fs::path target = native(out.filePath(it->name));
            switch (it->how) {
            case How::Exchanged: exchange(native(staged.filePath(it->name)), target); break;
            case How::Replaced: fs::rename(native(QDir(backup).filePath(it->name)), target, ignored); break;
            case How::Added: fs::remove(target, ignored); break;
            case How::Removed: fs::rename(native(QDir(backup).filePath(it->name)), target, ignored); break;
            }
        }
    };
    // Files to take out go first, kept aside until all is done; one that cannot be taken out fails
    // the whole, as a file that cannot be put does.
    for (const QString& name : std::as_const(toRemove_)) {
        if (named_.contains(name)) continue;
        const fs::path target = native(out.filePath(name));
        const fs::file_status st = fs::symlink_status(target, ec);
        if (ec && ec != std::errc::no_such_file_or_directory) {
            const QString e = why(ec);
            undo();
            discard();
            return fail(QStringLiteral("%1: 古いファイルを消せません (%2)").arg(out.filePath(name), e));
        }
        ec.clear();
        if (!fs::exists(st) || fs::is_directory(st)) continue;
        fs::rename(target, native(QDir(backup).filePath(name)), ec);
        if (ec) {
            const QString e = why(ec);
            undo();
            discard();
            return fail(QStringLiteral("%1: 古いファイルを消せません (%2)").arg(out.filePath(name), e));
        }
        done.push_back({name, How::Removed});
    }
    bool canExchange = true;
    for (const QString& name : names_) {
        const fs::path target = native(out.filePath(name));
        const fs::path from = native(staged.filePath(name));
        const fs::file_status st = fs::symlink_status(target, ec);
        const bool exists = fs::exists(st);
        if (exists && fs::is_directory(st)) {
            undo();
            discard();
            return fail(QStringLiteral("%1: 同じ名前のフォルダーがあるため置けません").arg(out.filePath(name)));
        }
        if (exists && canExchange) {
            // The new file and the older one trade places in one step; the older stays in the
            // staging folder until all is done.
            const int r = exchange(from, target);
            if (r == 0) {
                done.push_back({name, How::Exchanged});
                continue;
            }
            if (r != EINVAL && r != ENOSYS && r != EOPNOTSUPP) {
                const QString e = QString::fromLocal8Bit(std::strerror(r));
                undo();
                discard();
                return fail(QStringLiteral("%1: 置けません (%2)").arg(out.filePath(name), e));
            }
            canExchange = false;  // a file system without the exchange: keep the older aside instead
        }
        if (exists) {
            // The older file is kept aside (a second name for it, or a copy) until all is done.
            const fs::path kept = native(QDir(backup).filePath(name));
            fs::create_hard_link(target, kept, ec);
            if (ec) {
                ec.clear();
                fs::copy_file(target, kept, ec);
            }
            if (ec) {
                const QString e = why(ec);
                undo();
                discard();
                return fail(
                    QStringLiteral("%1: 古いファイルを取っておけないため置けません (%2)").arg(out.filePath(name), e));
            }
        }
        fs::rename(from, target, ec);
        if (ec) {
            const QString e = why(ec);
            undo();
            discard();
            return fail(QStringLiteral("%1: 置けません (%2)").arg(out.filePath(name), e));
        }
        done.push_back({name, exists ? How::Replaced : How::Added});
    }
    for (const Done& d : done)
        if (d.how == How::Removed) removed_ << d.name;
    stage_.reset();  // removes what is left: the older files
    createdParents_.clear();
    return true;
}

void OutputFolder::discard() {
    if (writer_) writeErrno_ = writer_->errorNumber();
    writer_.reset();
    stage_.reset();
    for (const QString& p : createdParents_) QDir().rmdir(p);
    createdParents_.clear();
}

int exchangePaths(const char* a, const char* b) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    if (::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) == 0) return 0;
    return errno;
#else
    (void)a;
    (void)b;
    return EINVAL;
#endif
}

int writeWhole(const QString& path, const QByteArray& bytes) {
#if defined(Q_OS_UNIX)
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = n < 0 ? errno : ENOSPC;  // a write of nothing: no room left
            ::close(fd);
            return e;
        }
        p += n;
        left -= n;
    }
    return ::close(fd) == 0 ? 0 : errno;
#else
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush() ? 0 : EIO;
#endif
}

}  // namespace fb::gtfs
