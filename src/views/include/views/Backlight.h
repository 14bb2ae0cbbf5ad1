#pragma once
// The backlight of the board: the three buttons OFF, ON1 and ON2 of the control panel switch the
// board's panel picture and the colour of its ticket-number captions (Option4_Click). The choice
// is read from the options at the moment of the switch.

#include "settings/SettingsRecord.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace fb::base {
class MessageSink;
}  // namespace fb::base

namespace fb::views {

class BoardView;
class PanelView;

// True when path names an existing file; an empty path names none.
bool FileExists(const QString& path);

// The message for a failure code of a panel picture.
QString backlightErrorText(int code);

// What a backlight state (0 OFF, 1 ON1, 2 ON2) asks of the board, read from the settings now.
struct BacklightChoice {
    base::Colour captionColour = 0;
    bool userPicture = false;  // else the built-in picture imgRes(index)
    QString picturePath;
};
BacklightChoice backlightChoice(const settings::SettingsRecord& s, int index);

class Backlight {
public:
    Backlight(const settings::SettingsRecord& settings, BoardView& board, const PanelView& panel,
              base::MessageSink& messages);

    // The pressed button, as Option4_Click takes it: 0 for OFF, else 1 for ON1, else 2.
    int pressedState() const;
    // The button the panel shows pressed: 0..2, -1 when none is.
    int pressedButton() const;

    // Option4_Click: the state's picture (a user picture file that does not exist is skipped, one
    // that cannot be shown is reported and the board keeps its picture), then the caption colour.
    void apply(int state);
    void applyPressed() { apply(pressedState()); }

    // Runs steps as one operation: a picture whose failure was reported inside it is not reported
    // again inside it.
    void asOneOperation(const std::function<void()>& steps);

private:
    const settings::SettingsRecord& settings_;
    BoardView& board_;
    const PanelView& panel_;
    base::MessageSink& messages_;
    std::optional<QStringList> reported_;
};

}  // namespace fb::views
