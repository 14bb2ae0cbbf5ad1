#pragma once
// The console's page 「表示」 wired to the board: the factor and full screen both ways (the board's
// keys and the page show the same thing), the screen full screen uses, and the factor and that
// screen kept in the console's settings for the next start.

#include "base/UserSettings.h"

#include <QObject>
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

private:
    void listScreens();
    void showRouteCaptions();

    const route::RouteController* route_ = nullptr;
    const route::FareTable* fares_ = nullptr;
    const settings::SettingsRecord* options_ = nullptr;

    base::UserSettings& settings_;
    board::BoardWindow& board_;
    console::DisplayPage* page_;
};

}  // namespace fb::app
