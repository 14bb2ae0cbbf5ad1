#include "gtfs/OutputFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

namespace fb::gtfs {

namespace {

namespace fs = std::filesystem;

fs::path native(const QString& p) { return fs::path(p.toStdU16String()); }

QString why(const std::error_code& ec) { return QString::fromLocal8Bit(ec.message().c_str()); }

}  // namespace

OutputFolder::OutputFolder(QString outDir) : outDir_(QDir::cleanPath(QDir(outDir).absolutePath())) {}

OutputFolder::~OutputFolder() { discard(); }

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
    for (QString p = parent; !QFileInfo::exists(p) && !QDir(p).isRoot(); p = QFileInfo(p).absolutePath()) missing.prepend(p);
    for (const QString& p : missing) {
        if (!QDir().mkdir(p)) {
            discard();
            return fail(QStringLiteral("%1: フォルダーを作れません").arg(p));
        }
        createdParents_.prepend(p);
    }
    // Beside the folder, so that nothing inside it changes before the files are complete; inside it
    // when its parent cannot be written.
    const QString name = QFileInfo(outDir_).fileName();
    stage_ = std::make_unique<QTemporaryDir>(QDir(parent).filePath(QStringLiteral(".%1.import-XXXXXX").arg(name)));
    if (!stage_->isValid() && out.isDir())
        stage_ = std::make_unique<QTemporaryDir>(QDir(outDir_).filePath(QStringLiteral(".import-XXXXXX")));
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
    if (!stage_ || !error_.isEmpty()) return false;
    QFile file(QDir(stage_->path()).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return fail(QStringLiteral("%1: 書き込めません (%2)").arg(QDir(outDir_).filePath(name), file.errorString()));
    file.close();
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("%1: 書き込めません (%2)").arg(QDir(outDir_).filePath(name), file.errorString()));
    if (!named_.contains(name)) {
        named_.insert(name);
        names_ << name;
    }
    return true;
}

bool OutputFolder::commit() {
    if (!stage_ || !error_.isEmpty()) return false;
    std::error_code ec;
    const QString stage = stage_->path();
    // A folder that is not there yet is the staging folder itself, moved in one step.
    if (!QFileInfo::exists(outDir_) && !stage.startsWith(outDir_ + QLatin1Char('/'))) {
        fs::rename(native(stage), native(outDir_), ec);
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
    const QDir out(outDir_), staged(stage);
    const QString backup = staged.filePath(QStringLiteral(".replaced"));
    if (!QDir().mkdir(backup)) {
        discard();
        return fail(QStringLiteral("%1: 作業用のフォルダーを作れません").arg(outDir_));
    }
    struct Done {
        QString name;
        bool replaced;
    };
    std::vector<Done> done;
    const auto undo = [&] {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            std::error_code ignored;
            if (it->replaced)
                fs::rename(native(QDir(backup).filePath(it->name)), native(out.filePath(it->name)), ignored);
            else
                fs::remove(native(out.filePath(it->name)), ignored);
        }
    };
    for (const QString& name : names_) {
        const fs::path target = native(out.filePath(name));
        const fs::file_status st = fs::symlink_status(target, ec);
        const bool exists = fs::exists(st);
        if (exists) {
            if (fs::is_directory(st)) {
                undo();
                discard();
                return fail(QStringLiteral("%1: 同じ名前のフォルダーがあるため置けません").arg(out.filePath(name)));
            }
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
                return fail(QStringLiteral("%1: 古いファイルを取っておけないため置けません (%2)").arg(out.filePath(name), e));
            }
        }
        fs::rename(native(staged.filePath(name)), target, ec);
        if (ec) {
            const QString e = why(ec);
            undo();
            discard();
            return fail(QStringLiteral("%1: 置けません (%2)").arg(out.filePath(name), e));
        }
        done.push_back({name, exists});
    }
    stage_.reset();  // removes what is left: the older files kept aside
    createdParents_.clear();
    return true;
}

void OutputFolder::discard() {
    stage_.reset();
    for (const QString& p : createdParents_) QDir().rmdir(p);
    createdParents_.clear();
}

}  // namespace fb::gtfs
