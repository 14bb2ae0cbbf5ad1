#pragma once
// The files of a GTFS-JP feed, from its folder, its .zip or memory, read as streams: no file is
// ever held whole, so memory follows what the importer keeps and not how big the files are.
// Only regular files are read, each within its limit, and a zip within its own.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace fb::gtfs {

// Bounds that keep a damaged or hostile feed harmless. The defaults are far above any real
// operator's feed (a region of 2 million stop times is about 100 MB of stop_times.txt).
struct FeedLimits {
    qint64 zipBytes = 1LL << 30;   // the .zip itself
    qint64 fileBytes = 2LL << 30;  // one file, unpacked
    qint64 feedBytes = 4LL << 30;  // every file read, unpacked, together
    qint64 lineBytes = 1LL << 20;  // one line (a record, quoted line breaks included)
    int fields = 1000;             // columns of one line
    // Rows of each table. Memory grows with the rows kept, so these bound it.
    qint64 stopRows = 1'000'000;
    qint64 routeRows = 1'000'000;
    qint64 tripRows = 5'000'000;
    qint64 stopTimeRows = 16'000'000;
    qint64 fareRuleRows = 20'000'000;
    qint64 optionalRows = 2'000'000;  // agency, calendar, calendar_dates, fare_attributes, translations
};

// The file names the importer reads; anything else in a feed is left alone.
const QStringList& feedFileNames();

// One file of a feed, read front to back.
class FeedStream {
public:
    virtual ~FeedStream() = default;
    // Up to max bytes into buf: the count, 0 at the end, -1 on a fault (error() says what).
    virtual qint64 read(char* buf, qint64 max) = 0;
    const QString& error() const { return error_; }

protected:
    QString error_;
};

class Feed {
public:
    Feed();  // no files
    // A feed folder or a .zip, its files at the top or in one sub-folder. Messages do not repeat the
    // path: the caller names the feed.
    static Feed open(const QString& path, const FeedLimits& limits = {});
    static Feed fromZip(const QByteArray& zipBytes, const FeedLimits& limits = {});
    // piece: at most this many bytes a read, as a slow source hands them out (0: as many as asked).
    static Feed fromFiles(const QHash<QString, QByteArray>& files, const FeedLimits& limits = {}, qint64 piece = 0);

    // Set when the feed itself could not be read; the files are then none.
    const QString& error() const;
    bool has(const QString& name) const;
    // Unpacked size as the folder or the zip declares it (progress only; reading checks the bytes).
    qint64 size(const QString& name) const;
    const FeedLimits& limits() const;
    // Whether two of its files may be read at once from two threads, with the same outcome as one
    // after the other: a folder or files in memory (an archive's files share one reader) whose
    // declared sizes together are within the feed's limit, so no order of reading can reach it.
    bool readsFilesTogether() const;

    // A stream of one file; null with *error set when it cannot be opened. Reading past a limit
    // fails with a message naming the file.
    std::unique_ptr<FeedStream> openFile(const QString& name, QString* error) const;

private:
    struct Impl;
    std::shared_ptr<Impl> d_;
};

inline Feed readFeed(const QString& path) { return Feed::open(path); }

}  // namespace fb::gtfs
