#pragma once
// The console's page 「表示」 wired to the board: the factor and full screen both ways (the board's
// keys and the page show the same thing), the screen full screen uses, and the factor and that
// screen kept in the console's settings for the next start; the languages the stop name turns
// through, kept per user and given to the board at once, with the stop's names in them from the
// route's stop model.

#include "base/UserSettings.h"
#include "controls/stopname/LanguageTurn.h"
#include "stops/RouteStops.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>

namespace fb::board {
class BoardWindow;
}  // namespace fb::board

namespace fb::console {
class ConsoleWindow;
class DisplayPage;
}  // namespace fb::console

namespace fb::route {
class FareTable;
class RouteController;
}  // namespace fb::route

namespace fb::settings {
struct SettingsRecord;
}  // namespace fb::settings

namespace fb::app {

class DisplayWiring : public QObject {
    Q_OBJECT
public:
    DisplayWiring(base::UserSettings& settings, board::BoardWindow& board, console::ConsoleWindow& console,
                  QObject* parent = nullptr);

    // The stored factor and screen onto the board, before the settings file places it (so that a
    // place that leaves the larger board out of reach is brought back).
    void restore();

    console::DisplayPage& page() { return *page_; }

    // The captions follow the route on the board: an imported route's (its folder has the import's
    // routes.csv) number them as the page says; any other gives them back to the options.
    void followRoute(const route::RouteController& route, const route::FareTable& fares,
                     const settings::SettingsRecord& options);

    // The names in other languages of the stop on the board's current row, when the board names
    // that row (boardName); nothing for any other name (「系統選別中」, a hand-made route).
    std::vector<controls::chimei::LanguageTurn::Line> stopNamesOf(const QString& boardName);

private:
    void listScreens();
    void showRouteCaptions();
    void applyLanguages();

    const route::RouteController* route_ = nullptr;
    const route::FareTable* fares_ = nullptr;
    const settings::SettingsRecord* options_ = nullptr;
    QSet<QString> toldFonts_;  // missing fonts already said
    // The stops file last read, kept while the file and the route's names stay as they were, so
    // that a name shown costs a look at the file, not a read.
    struct ReadStops {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        QStringList boardNames;
        stops::RouteStops stops;
    };
    ReadStops readStops_;

    base::UserSettings& settings_;
    board::BoardWindow& board_;
    console::DisplayPage* page_;
};

}  // namespace fb::app
