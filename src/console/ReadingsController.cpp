/*
 * Runs the slow work behind the readings page on worker threads: reading a feed, and rewriting its
 * files when a reading changes. A worker hands its result back as a queued call on the
 * controller's thread, where the page and the fields are used. loading_ marks the newest read, so
 * an overtaken one is dropped when it arrives, and change_ lets one change run at a time. A
 * successful change ends in load, which brings the new readings to the page. Listening needs no
 * thread here; a timer watches for the voice to fall silent.
 */
#include "console/ReadingsController.h"

#include "console/ReadingListModel.h"
#include "console/ReadingsPage.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace fb::console {

namespace {

// Makes two spellings of one folder compare equal, through links or "..". The canonical path is
// empty when the path does not exist, hence the cleaned absolute one as a fallback.
QString samePath(const QString& path) {
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

}  // namespace

// An empty reading stands for a revert. before is the stop as it was ahead of the change, and may
// be null; its feed reading decides between the two revert texts. The closing note on the board
// needs the same folder and the route's own file: for route 12, "12tp.csv" among the rewritten
// ones.
QString changeMessage(const QString& stopName, const QString& reading, const gtfs::ReadingChange& change,
                      const library::StopReading* before, const BoardRoute& board, const QString& feedFolder) {
    QString text;
    if (!reading.isEmpty())
        text = QStringLiteral("「%1」を「%2」と読むようにしました。").arg(stopName, reading);
    else if (before && !before->row.feedReading.isEmpty())
        text = QStringLiteral("「%1」をフィードの読み「%2」に戻しました。").arg(stopName, before->row.feedReading);
    else
        text = QStringLiteral("「%1」の読みをやめました。停留所名を辞書 (MeCab) の読みで読み上げます。").arg(stopName);
    if (change.rewritten.isEmpty()) {
        text += QStringLiteral("書き直す放送用データはありませんでした。");
    } else {
        // Eight files give six names and "…", while the count still says 8; six or fewer are
        // listed in full.
        QStringList names = change.rewritten.mid(0, 6);
        if (change.rewritten.size() > names.size()) names << QStringLiteral("…");
        text += QStringLiteral("放送用データ %1 ファイル(%2)を書き直しました。")
                    .arg(change.rewritten.size())
                    .arg(names.join(QStringLiteral("、")));
    }
    // The tape reads its file when a route is set and keeps its place in it; a reload in the
    // middle of a route would put it back before the first announcement.
    if (board.number > 0 && samePath(board.folder) == samePath(feedFolder) &&
        change.rewritten.contains(QStringLiteral("%1tp.csv").arg(board.number)))
        text += QStringLiteral("いま設定している系統 %1 の放送は、次に系統を設定したときから新しい読みになります。")
                    .arg(board.number);
    return text;
}

// Shared by controller and worker, so the flag lives until both let go. The object's address also
// tells one read from another in the loading_ != run tests.
struct ReadingsController::Load {
    std::atomic<bool> cancel{false};
};

ReadingsController::ReadingsController(ReadingsPage& page, QString root, ReadingVoice voice, QObject* parent)
    : QObject(parent), page_(page), root_(std::move(root)), voice_(std::move(voice)), listenPoll_(new QTimer(this)) {
    listenPoll_->setInterval(250);
    connect(listenPoll_, &QTimer::timeout, this, [this] {
        // Checked four times a second while a trial plays. Without a speaking callback the first
        // tick ends the listening state.
        if (voice_.speaking && voice_.speaking()) return;
        listening_ = false;
        listenPoll_->stop();
    });
    connect(&page_, &ReadingsPage::feedChosen, this, &ReadingsController::chooseFeed);
    connect(&page_, &ReadingsPage::changeRequested, this, &ReadingsController::changeReading);
    connect(&page_, &ReadingsPage::revertRequested, this, &ReadingsController::revertReading);
    connect(&page_, &ReadingsPage::listenRequested, this, &ReadingsController::listen);
}

// The threads are waited for because their code still uses this object. Results queued but not yet
// delivered are discarded by Qt along with the receiver.
ReadingsController::~ReadingsController() {
    if (loading_) loading_->cancel = true;
    // A change is a few files at most; it is let finish so that the folder is whole.
    for (QThread* t : threads_) {
        t->wait();
        delete t;
    }
}

// finished is emitted by the thread shortly before it really ends, so it is joined before the
// delete. Removing it from threads_ first keeps the destructor from deleting it again.
void ReadingsController::reap(QThread* thread) {
    const auto it = std::find(threads_.begin(), threads_.end(), thread);
    if (it == threads_.end()) return;
    threads_.erase(it);
    thread->wait();
    delete thread;  // joined: nothing of it runs any more
}

// The feed wanted is the one named, else the one on the page, else preferredFeed. If the library
// lacks it the first feed is taken, and with no feeds at all the page gets an empty list and null
// readings.
void ReadingsController::refresh(const QString& feedName) {
    if (loading_) loading_->cancel = true;
    auto run = std::make_shared<Load>();
    loading_ = run;
    const QString want = !feedName.isEmpty()                  ? feedName
                         : page_.currentFeed().name.isEmpty() ? preferredFeed
                                                              : page_.currentFeed().name;
    // root and the dictionary are captured as copies, so the worker reads no fields of the
    // controller.
    QThread* t = QThread::create([this, run, want, root = root_, dictionary = voice_.dictionary] {
        std::vector<library::LibraryFeed> feeds = library::feedsWithReadings(root);
        auto chosen =
            std::find_if(feeds.begin(), feeds.end(), [&](const library::LibraryFeed& f) { return f.name == want; });
        if (chosen == feeds.end() && !feeds.empty()) chosen = feeds.begin();
        std::shared_ptr<const library::FeedReadings> readings;
        if (chosen != feeds.end())
            readings = std::make_shared<const library::FeedReadings>(
                library::loadFeedReadings(*chosen, dictionary, [run] { return run->cancel.load(); }));
        QMetaObject::invokeMethod(
            this,
            [this, run, feeds, readings] {
                if (loading_ != run) return;  // a newer read is under way
                loading_.reset();
                // setFeeds goes first: with feeds present it clears the page's last state message,
                // and would wipe out an error that setReadings had just shown.
                page_.setFeeds(feeds, readings ? readings->feed.name : QString());
                page_.setReadings(readings);
                if (readings) emit feedShown(readings->feed.name);
                emit readingsShown();
            },
            Qt::QueuedConnection);
    });
    // Listed and connected before the start, so that even a thread that ends at once is reaped.
    threads_.push_back(t);
    connect(t, &QThread::finished, this, [this, t] { reap(t); });
    t->start(QThread::LowPriority);
}

void ReadingsController::chooseFeed(const library::LibraryFeed& feed) { load(feed); }

// Like refresh, but for a feed already known: the library is not searched and the feed box stays
// as it is. A readings object is made in any case, so the result needs no null test.
void ReadingsController::load(const library::LibraryFeed& feed) {
    if (loading_) loading_->cancel = true;
    auto run = std::make_shared<Load>();
    loading_ = run;
    QThread* t = QThread::create([this, run, feed, dictionary = voice_.dictionary] {
        auto readings = std::make_shared<const library::FeedReadings>(
            library::loadFeedReadings(feed, dictionary, [run] { return run->cancel.load(); }));
        QMetaObject::invokeMethod(
            this,
            [this, run, readings] {
                if (loading_ != run) return;
                loading_.reset();
                page_.setReadings(readings);
                emit feedShown(readings->feed.name);
                emit readingsShown();
            },
            Qt::QueuedConnection);
    });
    threads_.push_back(t);
    connect(t, &QThread::finished, this, [this, t] { reap(t); });
    t->start(QThread::LowPriority);
}

// Further down an empty reading means a revert, so a blank one must not pass as a change.
void ReadingsController::changeReading(const QString& stopName, const QString& reading) {
    if (reading.trimmed().isEmpty()) return;  // emptying is 「元に戻す」
    startChange(stopName, reading);
}

void ReadingsController::revertReading(const QString& stopName) { startChange(stopName, QString()); }

// Changes are refused, not queued, while another change or an import runs. An empty reading
// reverts the stop.
void ReadingsController::startChange(const QString& stopName, const QString& reading) {
    const library::FeedReadings* shown = page_.model().readings();
    if (!shown) return;
    if (change_) {
        page_.showMessage(QStringLiteral("書き直しが終わってからもう一度どうぞ。"), true);
        return;
    }
    if (importRunning_) {
        page_.showMessage(QStringLiteral("フィードの読み込みが終わってからもう一度どうぞ。"), true);
        return;
    }
    // Copied for the worker, since the readings behind shown may be replaced while it runs.
    const QString folder = shown->feed.folder;
    page_.showBusy(true);
    emit changeRunningChanged(true);
    QThread* t = QThread::create([this, folder, stopName, reading] {
        const gtfs::ReadingChange c = gtfs::changeReading(folder, stopName, reading);
        QMetaObject::invokeMethod(
            this, [this, stopName, reading, c] { finishChange(stopName, reading, c); }, Qt::QueuedConnection);
    });
    change_ = t;
    threads_.push_back(t);
    connect(t, &QThread::finished, this, [this, t] { reap(t); });
    t->start();
}

// Back on the controller's thread. The busy state is lifted before the early returns, so each way
// out leaves the page usable. On an error nothing is reloaded and the shown readings stay.
void ReadingsController::finishChange(const QString& stopName, const QString& reading,
                                      const gtfs::ReadingChange& change) {
    change_ = nullptr;
    page_.showBusy(false);
    emit changeRunningChanged(false);
    const library::FeedReadings* shown = page_.model().readings();
    if (!shown) return;
    if (!change.error.isEmpty()) {
        page_.showMessage(QStringLiteral("「%1」の読みを変えられませんでした。放送用データは前のままです: %2")
                              .arg(stopName, change.error),
                          true);
        return;
    }
    // Copied because a receiver of readingChanged could replace the readings. The message is built
    // before load, while the page still holds the old reading that changeMessage looks up.
    const library::LibraryFeed feed = shown->feed;
    page_.showMessage(changeMessage(stopName, reading, change, shown->find(stopName),
                                    boardRoute ? boardRoute() : BoardRoute{}, feed.folder));
    emit readingChanged(feed.folder, change.rewritten);
    load(feed);
}

// Works as a toggle: while a trial is speaking, a press stops it, whichever stop the press was
// for.
void ReadingsController::listen(const QString& stopName) {
    if (listening_ && voice_.speaking && voice_.speaking()) {
        if (voice_.stop) voice_.stop();
        listening_ = false;
        listenPoll_->stop();
        return;
    }
    const library::FeedReadings* shown = page_.model().readings();
    const library::StopReading* s = shown ? shown->find(stopName) : nullptr;
    if (!s) return;
    QString text = gtfs::announcementOf(shown->feed.folder, s->row);
    // When no announcement is found for the stop, its spoken name is put in a stock "next stop"
    // sentence.
    if (text.isEmpty()) text = QStringLiteral("次は、%1です。").arg(gtfs::spokenName(s->row));
    if (!voice_.speak || !voice_.speak(text)) {
        page_.showMessage(QStringLiteral("音声合成が使えないため、試聴できません。"), true);
        return;
    }
    listening_ = true;
    listenPoll_->start();
    page_.showMessage(QStringLiteral("試聴: %1").arg(text));
}

// The flag stops startChange, and the text locks the page's editing; an empty text unlocks it.
void ReadingsController::setImportRunning(bool running) {
    importRunning_ = running;
    page_.lockEdits(running ? QStringLiteral("フィードを読み込んでいるあいだは読みを変えられません"
                                             "(読み込みが終わると、直した読みはそのまま引き継がれます)。")
                            : QString());
}

}  // namespace fb::console
