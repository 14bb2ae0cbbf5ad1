#pragma once
// A feed imported into the route library as one step: the new feed folder replaces the old one only
// once it is complete; a failed or cancelled import leaves the library exactly as it was. Safe to
// run off the user-interface thread (no widgets, no shared state).

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace fb::library {

struct ImportOutcome {
    bool ok = false;
    bool cancelled = false;
    QString message;      // one line for the console: the summary, or what went wrong
    QStringList warnings;
    QString feedFolder;   // the feed's folder in the library, once imported
    int routes = 0;
};

using ImportProgress = std::function<void(double fraction, const QString& phase)>;

ImportOutcome importIntoLibrary(const QString& feedPath, const QString& root, const ImportProgress& progress,
                                const std::atomic<bool>& cancel);

// Puts a complete folder in place of target (which may not exist): the old one is moved aside first
// and removed once the new one stands. False, with target as it was, when a step fails.
bool replaceFolder(const QString& complete, const QString& target, QString* error);

}  // namespace fb::library
