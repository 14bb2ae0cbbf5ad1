#pragma once
// The work behind the page 「路線」: reads the library and imports feeds off the user-interface
// thread, shows their progress and outcome on the page, and hands a chosen route on.

#include "library/LibraryImport.h"
#include "library/RouteFilter.h"
#include "library/RouteLibrary.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace fb::console {

class RoutePage;

class RouteLibraryController : public QObject {
    Q_OBJECT
public:
    using Importer = std::function<library::ImportOutcome(const QString& feedPath, const QString& root,
                                                          const library::ImportProgress&, const std::atomic<bool>&)>;

    RouteLibraryController(RoutePage& page, QString root, QObject* parent = nullptr);
    ~RouteLibraryController() override;

    // Rereads the library in the background; the page shows it when done.
    void rescan();
    void startImport(const QString& feedPath);
    void cancelImport();
    bool importRunning() const { return running_ != nullptr; }
    // Not empty: why no import may start now (a feed folder being rewritten); the page says it.
    void holdImports(const QString& reason) { hold_ = reason; }

    const QString& root() const { return root_; }
    // The library as last read, searchable; null before the first reading is done.
    std::shared_ptr<const library::SearchableLibrary> library() const { return library_; }
    // Replaceable for tests; by default the feed importer.
    Importer importer = library::importIntoLibrary;

signals:
    void routeChosen(const fb::library::LibraryRoute& route);
    void scanned();
    void importStarted();
    void importEnded(const fb::library::ImportOutcome& outcome);

private:
    struct Running;
    void finishImport(const library::ImportOutcome& outcome);

    RoutePage& page_;
    QString root_;
    QString hold_;
    std::shared_ptr<Running> running_;
    std::shared_ptr<std::atomic<int>> scanGeneration_;
    // Scans still running; joined at the end so that none outlives the controller.
    std::vector<QThread*> scans_;
    std::shared_ptr<const library::SearchableLibrary> library_;
};

}  // namespace fb::console
