#pragma once
// The console's page 「表示」 wired to the board: the factor and full screen both ways (the board's
// keys and the page show the same thing), the screen full screen uses, and the factor and that
// screen kept in the console's settings for the next start.

#include "base/UserSettings.h"

#include <QObject>

namespace fb {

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

private:
    void listScreens();

    platform::UserSettings& settings_;
    board::BoardWindow& board_;
    console::DisplayPage* page_;
};

}  // namespace fb
