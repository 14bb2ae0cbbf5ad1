#pragma once
// The console's page 「表示」 wired to the board: the factor and full screen both ways (the board's
// keys and the page show the same thing), the screen full screen uses, and the factor and that
// screen kept in the console's settings for the next start.

#include "base/UserSettings.h"

#include <QObject>
#include <QStringList>

namespace fb {

class FareTable;
class RouteController;
struct SettingsRecord;

namespace board {
class BoardWindow;
}
namespace console {
class ConsoleWindow;
class DisplayPage;
}  // namespace console

class DisplayWiring : public QObject {
    Q_OBJECT
public:
    DisplayWiring(platform::UserSettings& settings, board::BoardWindow& board, console::ConsoleWindow& console,
                  QObject* parent = nullptr);

    // The stored factor and screen onto the board, before the settings file places it (so that a
    // place that leaves the larger board out of reach is brought back).
    void restore();

    console::DisplayPage& page() { return *page_; }

    // The captions follow the route on the board: an imported route's (its folder has the import's
    // routes.csv) number them as the page says; any other gives them back to the options.
    void followRoute(const RouteController& route, const FareTable& fares, const SettingsRecord& options);

private:
    void listScreens();
    void showRouteCaptions();

    const RouteController* route_ = nullptr;
    const FareTable* fares_ = nullptr;
    const SettingsRecord* options_ = nullptr;

    platform::UserSettings& settings_;
    board::BoardWindow& board_;
    console::DisplayPage* page_;
};

}  // namespace fb
