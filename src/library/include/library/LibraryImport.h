#pragma once
// A feed imported into the route library as one step. A feed is known by what it is (its operators
// and feed_info, or for a feed without either its stops and routes), not by the name of its file: a
// re-import of the same feed replaces its folder, another feed whose file has the same name gets a
// folder of its own beside it. The feed is made in a hidden staging folder of the library and swapped
// in whole once complete; a failed or cancelled import, a feed that yields no route, or a kill at any
// moment leaves the library holding the feed, old or new: recoverLibrary, run at start, finishes or
// undoes what an interrupted swap left and removes staging folders nobody uses any more. Safe to run
// off the user-interface thread (no widgets, no shared state).

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace fb::gtfs {
class Feed;
}

namespace fb::library {

inline const QString kIdentityFile = QStringLiteral("feed-id.txt");

struct ImportOutcome {
    bool ok = false;
    bool cancelled = false;
    bool replaced = false;  // the same feed was in the library and was replaced
    QString message;        // one line for the console: the summary, or what went wrong
    QStringList warnings;
    QString feedFolder;  // the feed's folder in the library, once imported
    int routes = 0;
};

using ImportProgress = std::function<void(double fraction, const QString& phase)>;

// For tests that stop an import at a given moment: at() is called at each named step, and
// noExchange makes the swap take its two-rename way.
struct ImportHooks {
    std::function<void(const char* step)> at;
    bool noExchange = false;
};

ImportOutcome importIntoLibrary(const QString& feedPath, const QString& root, const ImportProgress& progress,
                                const std::atomic<bool>& cancel);
ImportOutcome importIntoLibraryWithHooks(const QString& feedPath, const QString& root, const ImportProgress& progress,
                                         const std::atomic<bool>& cancel, const ImportHooks& hooks);

// Puts a complete folder in place of target (which may not exist): the two trade places in one step
// where the file system can, else the old one is moved aside first; the old one is removed once the
// new one stands. False, with target as it was, when a step fails.
bool replaceFolder(const QString& complete, const QString& target, QString* error);

// The key that tells one feed from another (empty with *error set when the feed cannot be read),
// and the names of its operators.
struct FeedIdentity {
    QString key;
    QStringList agencies;
};
FeedIdentity identifyFeed(const QString& feedPath, QString* error);
FeedIdentity identifyFeed(const gtfs::Feed& feed, QString* error);  // the reason without the feed's path

// When the running program started: staging folders of older versions made before it are nobody's.
QDateTime programStart();

// Finishes or undoes what an interrupted import left under root and removes its staging folders,
// except those an import that still runs holds. The lines say what was put back, for the console.
QStringList recoverLibrary(const QString& root, const QDateTime& startedAt = programStart());

}  // namespace fb::library
