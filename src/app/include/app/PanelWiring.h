#pragma once
// What the control panel's operating controls do: its route entry, keypad and digit lists,
// stepping, display clear, scroll bars and tape buttons wired onto route operation, the
// announcement tape and the board. The composition root makes one; tests make their own over
// windows and stand-ins.

#include <QObject>

namespace fb::board {
class BoardWindow;
}  // namespace fb::board

namespace fb::panel {
class ControlPanel;
}  // namespace fb::panel

namespace fb::announce {
class AnnouncementTape;
}  // namespace fb::announce

namespace fb::route {
class RouteController;
}  // namespace fb::route

namespace fb::app {

class PanelWiring : public QObject {
    Q_OBJECT
public:
    PanelWiring(panel::ControlPanel& panel, board::BoardWindow& board, route::RouteController& route,
                announce::AnnouncementTape& tape, QObject* parent = nullptr);

private:
    void showTapeGroup();

    panel::ControlPanel& panel_;
    announce::AnnouncementTape& tape_;
};

}  // namespace fb::app
