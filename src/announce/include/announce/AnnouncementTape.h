#pragma once
// The announcement tape: the rows of the route's announcement file, a position in them, and the
// four tape buttons of the control panel. Widget-free; the panel shows groupState() in its group
// box and buttons, and its presses come to the click handlers.

#include "announce/SpeechEngine.h"
#include "route/AnnouncementFile.h"
#include "route/TapeControl.h"
#include "settings/SettingsRecord.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

namespace fb {

struct TapeGroupState {
    QString caption = QStringLiteral("音合使用不可");
    bool groupEnabled = false;    // grpM_Tape
    bool buttonsEnabled = false;  // cmdTapeNext, cmdTapeBack, cmdTapeStop, cmdTapeSet
    bool operator==(const TapeGroupState&) const = default;
};

class SoundPlayer;

class AnnouncementTape : public QObject, public TapeControl {
    Q_OBJECT
public:
    // The settings are read at every press; the sounds play on channels "S2" and "S3".
    AnnouncementTape(const SettingsRecord& settings, SoundPlayer& sound, QObject* parent = nullptr);
    ~AnnouncementTape() override;

    // Takes the speech engine (null when none could be made) and sets up the group; once, when the
    // control panel loads.
    void InitTape(std::unique_ptr<SpeechEngine> engine);
    // Loads Folder + RouteNumber + "tp.csv" whenever a route is set.
    void LoadTapeData(const QString& folder, const QString& routeNumber) override;
    void TapeForward();
    void TapeBackward();
    void SpeakTapeRow(std::int32_t row);
    void StopTape();
    void ShowTapeAdjust(QWidget* owner);
    void ReleaseTape();

    std::int32_t GetTapePos() const { return tapePos_; }
    std::int32_t GetTapeCount() const { return static_cast<std::int32_t>(rows_.size()); }
    std::int16_t GetTapeStepFlag(std::int32_t row) const;
    std::int16_t GetTapeSoundFlag(std::int32_t row) const;
    QString GetTapeText(std::int32_t row) const;
    bool TapeAvailable() const { return available_; }

    // The tape buttons 「送り」 and 「戻し」: move, chime and speak, then tell whether the fares step
    // the same way (the row arrived on, or kept, has its step flag 1).
    bool cmdTapeNextClick();
    bool cmdTapeBackClick();

    TapeGroupState groupState() const { return group_; }
    // The display-clear switch locks the group and, on release, unlocks it only with speech.
    void setGroupEnabled(bool enabled) override;

    SpeechEngine* engine() const { return engine_.get(); }

signals:
    void groupStateChanged();

private:
    bool onVista() const;
    void setGroup(const TapeGroupState& s);

    const SettingsRecord& settings_;
    SoundPlayer& sound_;
    std::unique_ptr<SpeechEngine> engine_;
    std::vector<TapeRow> rows_;  // rows_[0] is row 1
    std::int32_t tapePos_ = 0;
    bool available_ = false;
    TapeGroupState group_;
};

}  // namespace fb
