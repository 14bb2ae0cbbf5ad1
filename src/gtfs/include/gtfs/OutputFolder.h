#pragma once
// An output folder replaced all or nothing: files are first written into a staging folder beside
// it, and only when every one is complete are they moved in, each replacing an older file in one
// step; if any move fails, the ones made are undone. A failed or cancelled write leaves the folder
// exactly as it was and no staging folder behind. Files of the folder that are not written this
// time stay as they are, but for those named to be removed, taken out in the same all-or-nothing
// step. Files are written by a thread of their own while the caller makes the next
// ones; a fault of a write shows at a later put or at commit.

#include "gtfs/GtfsImport.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

namespace fb::gtfs {

class OutputFolder : public OutputSink {
public:
    // shown: how messages name the folder (outDir when empty), for a caller whose outDir is a
    // staging folder of its own.
    explicit OutputFolder(QString outDir, QString shown = {});
    ~OutputFolder() override;  // throws the staging folder away unless committed
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Makes the staging folder; false with error() set when it cannot.
    bool begin();
    bool put(const QString& name, const QByteArray& bytes) override;
    QString error() const override;
    // Whether name is among the files put.
    bool writes(const QString& name) const { return named_.contains(name); }
    // The file name of the folder is taken out at commit, undone with the rest when a step fails:
    // for a file an earlier write made that this one must not leave behind. A name also put, a name
    // with nothing there and a folder of that name are left alone.
    void removeAtCommit(const QString& name);

    // Moves every file into the folder (made when missing). False, with everything undone and
    // error() set, when some move fails.
    bool commit();
    void discard();
    // The write that failed found the disk (or the user's quota) full.
    bool diskFull() const;

    const QString& path() const { return outDir_; }
    const QStringList& files() const { return names_; }
    // The files the last commit took out.
    const QStringList& removed() const { return removed_; }

private:
    class Writer;
    bool fail(const QString& e);
    QString outDir_;  // as given, for messages
    QString shown_;   // the folder as messages name it
    QString target_;  // where the files go
    std::unique_ptr<Writer> writer_;
    std::unique_ptr<QTemporaryDir> stage_;
    QStringList names_;  // in the order written
    QSet<QString> named_;
    QStringList toRemove_, removed_;
    QStringList createdParents_;  // folders made for the output folder, removed again on failure
    QString error_;
    int writeErrno_ = 0;  // of the failed write, once the writer is gone
};

// Swaps two files or two folders in one step: 0, or the errno (EINVAL where the system or the file
// system cannot, so that the caller falls back to two renames).
int exchangePaths(const char* a, const char* b);

// Writes bytes as the whole of the file at path, created or truncated: 0, or the errno of the step
// that failed (ENOSPC for a write of nothing), so that a full disk can be said as such.
int writeWhole(const QString& path, const QByteArray& bytes);

}  // namespace fb::gtfs
