#pragma once
// What the control panel's operating controls do: its route entry, keypad and digit lists,
// stepping, display clear, scroll bars and tape buttons wired onto route operation, the
// announcement tape and the board. The composition root makes one; tests make their own over
// windows and stand-ins.

#include <QObject>

namespace fb {

namespace board {
class BoardWindow;
}
namespace panel {
class ControlPanel;
}
class AnnouncementTape;
class RouteController;

class PanelWiring : public QObject {
    Q_OBJECT
public:
    PanelWiring(panel::ControlPanel& panel, board::BoardWindow& board, RouteController& route, AnnouncementTape& tape,
                QObject* parent = nullptr);

private:
    void showTapeGroup();

    panel::ControlPanel& panel_;
    AnnouncementTape& tape_;
};

}  // namespace fb
