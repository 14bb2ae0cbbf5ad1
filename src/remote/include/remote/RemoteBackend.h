#pragma once
// What a remote control reaches of the program: the controls it may press, what the board shows,
// and the board's picture. The server knows nothing else of the windows; the program implements
// this over the panel's door and the board, the tests over a fake.

#include <QImage>
#include <QLatin1StringView>
#include <QObject>
#include <QRegion>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace fb::remote {

// The controls a remote may press, each the same door as the panel's own button.
enum class Control : std::uint8_t {
    Forward,    // 「データ送り」
    Back,       // 「データ戻し」
    TapeNext,   // the tape's 「送り」
    TapeBack,   // the tape's 「戻し」
    TapeStop,   // the tape's 「■」
    Clear,      // 「表示消去」
    LateNight,  // 「深夜料金」
    RunStart,   // the timetable run: start or go on
    RunPause,   // the timetable run: pause
    Route,      // route and section entered, then 「リセット」
    Choose,     // a route of the library onto the board, as the console's 「路線」 chooses it
    Trip,       // a trip of the route's timetable chosen for the run
};
inline constexpr int kControlCount = 12;

// The control's name in the socket API ("forward", "tape_next", ...).
QLatin1StringView controlName(Control control);
std::optional<Control> controlFromName(QStringView name);
// The label the panel (or the page) gives it, for messages.
QString controlLabel(Control control);

inline constexpr int kMaxRouteDigits = 5;
inline constexpr int kMaxSectionDigits = 3;
inline constexpr int kCellCount = 50;

struct Command {
    Control control = Control::Forward;
    // Clear and LateNight: the state asked for; none switches it over, as a click does.
    std::optional<bool> on;
    QString route;    // Route, Choose: 1 to 5 ASCII digits
    QString section;  // Route: 1 to 3 ASCII digits
    QString feed{};   // Choose: the feed's folder name in the library; empty when the number is enough
    QString trip{};   // Trip: the trip's id
    bool operator==(const Command&) const = default;
};

// What became of a command. A refusal carries a short code for programs and a sentence for people.
struct Outcome {
    bool accepted = true;
    QString reason;   // "disabled", "unavailable", ... (empty when accepted)
    QString message;  // Japanese, for the page

    static Outcome ok() { return {}; }
    static Outcome refused(QString reason, QString message) { return {false, std::move(reason), std::move(message)}; }
    bool operator==(const Outcome&) const = default;
};

// What the board shows and which controls can be pressed now.
struct BoardState {
    QString route;  // as the panel shows it; empty before the first route
    QString section;
    int row = 0;                            // the current data row, from 1; 0 before the first route
    int rows = 0;                           // rows of the route
    QString stopName;                       // the name on the stop-name display; empty when blank
    bool nextShown = false;                 // 「次は」 stands in front of the name
    QString language;                       // the language the name is shown in now; empty when blank
    QString shown;                          // the text shown now, prefix included; empty when blank
    std::array<QString, kCellCount> cells;  // fare cells 1..50 as shown; empty when blank
    bool displayCleared = false;            // 「表示消去」 is set
    bool lateNight = false;                 // 「深夜料金」 is set
    bool runActive = false;                 // a timetable run is going
    int tape = 0;                           // the announcement tape's line now, from 1; 0 before the first
    QString saying;                         // the text being said now (or its chime sounding); empty when silent
    std::uint32_t enabledMask = 0;          // one bit per Control

    bool enabled(Control c) const { return (enabledMask >> static_cast<int>(c)) & 1u; }
    void setEnabled(Control c, bool on) {
        const std::uint32_t bit = 1u << static_cast<int>(c);
        enabledMask = on ? (enabledMask | bit) : (enabledMask & ~bit);
    }
    bool operator==(const BoardState&) const = default;
};

inline constexpr int kMaxQueryChars = 64;   // a search text
inline constexpr int kMaxNameChars = 255;   // a feed's name, a trip's id
inline constexpr int kMaxFoundRoutes = 30;  // routes listed for one search

// A route of the library as a search finds it.
struct FoundRoute {
    QString feed;
    int number = 0;
    QString name;
    QString headsign;
    QString firstStop;
    QString lastStop;
    QString agency;
    int stops = 0;
    bool operator==(const FoundRoute&) const = default;
};

struct RouteSearch {
    bool available = false;  // false: the program has no library to search
    QString why;             // when not available, in Japanese
    int total = 0;           // routes that match, of which the first few are listed
    std::vector<FoundRoute> routes;
};

// The trips of the route on the board, as the run page lists them.
struct TripItem {
    QString id;
    QString departure;  // HH:MM
    QString headsign;
    QString service;
    bool today = false;
    bool next = false;    // the next one from now
    bool chosen = false;  // the one the run follows
};

struct TripList {
    bool available = false;      // false: the program has no run
    QString route;               // the route as the run page names it
    bool fixedInterval = false;  // the route has no timetable: the run goes at a fixed interval
    std::vector<TripItem> trips;
};

class RemoteBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Presses a control as the panel's button would. Refused, doing nothing, when that control
    // cannot be pressed now; a press put off by one of the program's waits counts as accepted.
    virtual Outcome perform(const Command& command) = 0;
    virtual BoardState state() const = 0;

    // The board window's size in pixels.
    virtual QSize boardSize() const = 0;
    // Paints the board as its window shows it, scroll included, into target (boardSize, ARGB32
    // premultiplied) inside region, leaving the rest of target as it was. Pixels outside the
    // window's shape are transparent.
    virtual void renderBoard(QImage& target, const QRegion& region) = 0;

    // The library's routes that match what a user typed (the console's filter), at most limit of
    // them; by default there is no library.
    virtual RouteSearch findRoutes(const QString& query, int limit);
    // The trips the run can follow; by default there is no run.
    virtual TripList trips() const;

    // The whole board, as renderBoard paints it.
    QImage boardPicture();

signals:
    void stateChanged();
    // Part of the board was painted anew (window pixels).
    void boardChanged(const QRegion& region);
};

}  // namespace fb::remote
