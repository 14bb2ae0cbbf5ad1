#include "console/RouteLibraryController.h"

#include "console/RouteListModel.h"
#include "console/RoutePage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <chrono>

namespace fb::console {

// Shared by the controller and the import thread's lambda, so the flag outlives whichever lets go
// first. The thread pointer is not owned by this struct: finishImport() or the destructor joins
// and deletes it.
struct RouteLibraryController::Running {
    std::atomic<bool> cancel{false};
    QThread* thread = nullptr;
};

RouteLibraryController::RouteLibraryController(RoutePage& page, QString root, QObject* parent)
    : QObject(parent), page_(page), root_(std::move(root)), scanGeneration_(std::make_shared<std::atomic<int>>(0)) {
    connect(&page_, &RoutePage::importRequested, this, &RouteLibraryController::startImport);
    connect(&page_, &RoutePage::cancelRequested, this, &RouteLibraryController::cancelImport);
    connect(&page_, &RoutePage::routeChosen, this, &RouteLibraryController::routeChosen);
}

RouteLibraryController::~RouteLibraryController() {
    // A quitting program does not wait for an import: it is cancelled and its thread joined, which
    // takes no longer than the importer's next look at the flag.
    if (running_) {
        running_->cancel = true;
        running_->thread->wait();
        delete running_->thread;
    }
    // A scan reads a few small files per route; its result is dropped, the thread is waited for.
    ++*scanGeneration_;
    for (QThread* t : scans_) {
        t->wait();
        delete t;
    }
}

void RouteLibraryController::rescan() {
    const int generation = ++*scanGeneration_;
    QPointer<RouteLibraryController> self(this);
    auto* thread = QThread::create([self, root = root_, generation, gen = scanGeneration_] {
        // What a kill in the middle of an import left is finished or undone before the list is read.
        const QStringList recovered = library::recoverLibrary(root);
        library::ScanResult result = library::scan(root);
        if (gen->load() != generation) return;  // a newer scan is under way
        groupDirections(result.routes);
        auto searchable = std::make_shared<const library::SearchableLibrary>(std::move(result.routes));
        QMetaObject::invokeMethod(
            qApp,
            [self, searchable, recovered, problems = result.problems, generation, gen] {
                if (!self || gen->load() != generation) return;
                self->library_ = searchable;
                self->page_.setLibrary(searchable);
                const QStringList lines = recovered + problems;
                if (!lines.isEmpty()) self->page_.showMessage(lines.join(QLatin1Char('\n')), !problems.isEmpty());
                emit self->scanned();
            },
            Qt::QueuedConnection);
    });
    scans_.push_back(thread);
    connect(thread, &QThread::finished, this, [this, thread] {
        const auto it = std::find(scans_.begin(), scans_.end(), thread);
        if (it == scans_.end()) return;
        scans_.erase(it);
        thread->wait();
        delete thread;  // joined: nothing of it runs any more
    });
    thread->start(QThread::LowPriority);
}

void RouteLibraryController::startImport(const QString& feedPath) {
    if (running_) return;
    if (!hold_.isEmpty()) {
        page_.showMessage(hold_, true);
        return;
    }
    running_ = std::make_shared<Running>();
    page_.showImportRunning(true);
    emit importStarted();
    QPointer<RouteLibraryController> self(this);
    std::shared_ptr<Running> run = running_;
    Importer work = importer;
    run->thread = QThread::create([self, run, work, feedPath, root = root_] {
        // Progress is posted at most every 50 ms, so a fast importer cannot flood the event loop.
        auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
        const library::ImportProgress progress = [&](double fraction, const QString& phase) {
            const auto now = std::chrono::steady_clock::now();
            if (now - last < std::chrono::milliseconds(50)) return;
            last = now;
            QMetaObject::invokeMethod(
                qApp,
                [self, fraction, phase] {
                    if (self) self->page_.showImportProgress(fraction, phase);
                },
                Qt::QueuedConnection);
        };
        library::ImportOutcome outcome = work(feedPath, root, progress, run->cancel);
        QMetaObject::invokeMethod(
            qApp,
            [self, outcome] {
                if (self) self->finishImport(outcome);
            },
            Qt::QueuedConnection);
    });
    run->thread->start();
}

void RouteLibraryController::cancelImport() {
    if (running_) running_->cancel = true;
}

void RouteLibraryController::finishImport(const library::ImportOutcome& outcome) {
    if (running_) {
        // The outcome is posted as the thread's last step, so this wait is short. Deleting a
        // QThread that still runs would abort the program.
        running_->thread->wait();
        delete running_->thread;
        running_.reset();
    }
    page_.showImportRunning(false);
    page_.showMessage(outcome.message, !outcome.ok && !outcome.cancelled, outcome.warnings);
    if (outcome.ok) {
        // Connected before the rescan and for one signal only, so later scans do not take the
        // focus.
        connect(this, &RouteLibraryController::scanned, &page_, &RoutePage::focusFilter, Qt::SingleShotConnection);
        rescan();
    }
    emit importEnded(outcome);
}

}  // namespace fb::console
