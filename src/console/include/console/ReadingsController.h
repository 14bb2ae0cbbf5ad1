#pragma once
// The work behind the page 「読み」: reads the library's feeds and a feed's readings off the
// user-interface thread, writes a changed reading into the feed's announcement files (all or
// nothing, off the UI thread too), and speaks a stop's announcement through the program's speech.
// The speech and the dictionary are injected: this layer knows no speech library.

#include "library/FeedReadings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QThread;
class QTimer;

namespace fb::console {

class ReadingsPage;

// What the page asks of the program's speech.
struct ReadingVoice {
    library::DictionaryReading dictionary;           // off the UI thread; null: names as written
    std::function<bool(const QString& text)> speak;  // cuts off what is being said; false: no speech
    std::function<void()> stop;
    std::function<bool()> speaking;
};

// The route the board has now: the folder of its announcement files and its number (0: none).
struct BoardRoute {
    QString folder;
    int number = 0;
};

class ReadingsController : public QObject {
    Q_OBJECT
public:
    ReadingsController(ReadingsPage& page, QString root, ReadingVoice voice, QObject* parent = nullptr);
    // Waits for a change being written; a feed being read is cancelled.
    ~ReadingsController() override;

    // Rereads the list of feeds and shows the feed named, else the one shown (after an import, or
    // when the page is first shown).
    void refresh(const QString& feedName = {});
    void chooseFeed(const library::LibraryFeed& feed);
    void changeReading(const QString& stopName, const QString& reading);
    void revertReading(const QString& stopName);
    // Speaks the announcement that says the stop; while that is being said, stops it instead.
    void listen(const QString& stopName);

    // While an import may replace a feed folder, readings are not changed (the import would put
    // the folder back as it found it).
    void setImportRunning(bool running);
    bool changeRunning() const { return change_ != nullptr; }

    // The feed to show first when the list is read (the one shown at the last exit).
    QString preferredFeed;
    std::function<BoardRoute()> boardRoute;

signals:
    void feedShown(const QString& feedName);
    void readingsShown();
    void changeRunningChanged(bool running);
    // A change was written: the library's own view of the readings is out of date.
    void readingChanged(const QString& feedFolder, const QStringList& rewritten);

private:
    struct Load;
    void load(const library::LibraryFeed& feed);
    void startChange(const QString& stopName, const QString& reading);
    void finishChange(const QString& stopName, const QString& reading, const gtfs::ReadingChange& change);
    void reap(QThread* thread);

    ReadingsPage& page_;
    QString root_;
    ReadingVoice voice_;
    std::shared_ptr<Load> loading_;
    QThread* change_ = nullptr;
    std::vector<QThread*> threads_;
    bool importRunning_ = false;
    bool listening_ = false;
    QTimer* listenPoll_;
};

// The page's outcome line for a change.
QString changeMessage(const QString& stopName, const QString& reading, const gtfs::ReadingChange& change,
                      const library::StopReading* now, const BoardRoute& board, const QString& feedFolder);

}  // namespace fb::console
