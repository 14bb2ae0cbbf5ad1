#pragma once
// The console's page 「運行」: the trips of the route on the board, the speed, start / pause / stop,
// the trip's stops with their times (the board's row highlighted; a click moves the board there)
// and a countdown to the next event; what moves the run (the timetable, gpsd, a recorded track, a
// simulated drive) and, for a run by position, the fix, the distance to the next stop and a strip
// of the route's stops with the bus between them. It only shows and asks; the run model does the
// work.

#include "run/RunModel.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace fb::console {

class RunPage : public QWidget {
    Q_OBJECT
public:
    struct TripLine {
        QString id;
        QString departure;   // HH:MM of the first departure
        QString headsign;    // where it goes (the last stop when the feed names none)
        QString service;     // the days its services run
        bool today = false;  // runs on the date of the page
        bool next = false;
    };
    struct StopLine {
        QString name;
        QString arrival;
        QString departure;
    };

    // What the page shows of a run by position.
    struct PositionView {
        bool shown = false;   // a position moves the run
        QString source;       // 「GPS (gpsd 127.0.0.1:2947)」「記録 ride.nmea」
        QString fix;          // 「精度 12 m・時速 31 km・2 秒前」, or that none has come
        QString toNext;       // 「次の停留所 東町 まで 420 m」
        QString warning;      // far from the route, no fix, a source that cannot give fixes
        QStringList stops;    // the route's stops by row
        int row = 0;          // the board's row: the bus heads for its stop
        double progress = 0;  // 0..1 of the way from the stop before
    };

    explicit RunPage(QWidget* parent = nullptr);

    // 「系統 12 工大 → 東町ターミナル」, or why there is nothing to run.
    void showRoute(const QString& title);
    // The date whose trips are listed (today unless one is chosen), and whether it is today.
    void showDate(QDate date, bool today);
    QDate date() const;
    // The feed's validity for that date; problem: the date is outside it.
    void showValidity(const QString& text, bool problem);
    // The trips in list order and the one chosen (-1 none). Fixed: the route has no times, and the
    // run goes one stop every `seconds`.
    void showTrips(const std::vector<TripLine>& trips, int chosen);
    void showFixedInterval(bool fixed, int seconds);
    void showStops(const std::vector<StopLine>& stops);
    void showSpeed(int speed);
    // The run's state; nowMs is the run clock's monotonic time, for the countdown.
    void showStatus(const run::RunStatus& status, qint64 nowMs);
    // The times file's problems (lines skipped, trips refused), shown below the list.
    void showProblems(const QStringList& problems);
    // The source as run/source keeps it (run/SourceChoice.h).
    void showSource(const QString& source);
    void showPosition(const PositionView& view);

    int chosenTrip() const;

signals:
    void tripChosen(int index);
    // A date chosen on the page; a null date goes back to today.
    void dateChosen(QDate date);
    void speedChosen(int speed);
    void intervalChosen(int seconds);
    void startRequested();
    void pauseRequested();
    void stopRequested();
    // A stop of the list clicked: the board is to go to that row (1-based).
    void stopClicked(int row);
    // Another source chosen, as run/source keeps it.
    void sourceChosen(const QString& source);

private:
    QLabel* route_;
    QDateEdit* date_;
    QPushButton* today_;
    QLabel* validity_;
    QTreeWidget* trips_;
    QComboBox* speed_;
    QSpinBox* interval_;
    QLabel* intervalLabel_;
    QPushButton* start_;
    QPushButton* pause_;
    QPushButton* stop_;
    QLabel* state_;
    QLabel* countdown_;
    QLabel* late_;
    QLabel* note_;
    QTreeWidget* stops_;
    QPlainTextEdit* problems_;
    QComboBox* source_;
    QLineEdit* gpsd_;
    QPushButton* file_;
    QLabel* fileName_;
    QString filePath_;
    QWidget* position_;
    QLabel* positionSource_;
    QLabel* fix_;
    QLabel* toNext_;
    QLabel* warning_;
    class RouteStrip* strip_;
    void emitSource();
    int highlighted_ = 0;
    bool fixed_ = false;
    int shownSpeed_ = 1;
};

// 「1:05」「12:00:30」: a countdown of milliseconds, rounded up to the second.
QString countdownText(qint64 ms);
// 「2分10秒遅れ」「30秒早い」「定刻」.
QString latenessText(qint64 lateMs);

}  // namespace fb::console
