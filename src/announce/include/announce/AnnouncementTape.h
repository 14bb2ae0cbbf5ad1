#pragma once
// The announcement tape: the rows of the route's announcement file, a position in them, and the
// four tape buttons of the control panel. Widget-free; the panel mirrors groupState() into its
// group box and buttons and calls the click handlers.

#include "announce/SpeechEngine.h"
#include "route/AnnouncementFile.h"
#include "settings/SettingsRecord.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace fb {

// Sound playback as the tape uses it (channels "S2" and "S3").
class TapeSoundPlayer {
public:
    virtual ~TapeSoundPlayer() = default;
    // False only when playing failed in a way that should end the announcement; a missing or empty
    // file is skipped silently by the player and is no failure.
    virtual bool PlaySnd(const QString& path, const QString& channel, bool synchronous) = 0;
};

enum class TapeStep { Back = 0, Forward = 1 };  // the index of the stepping button

struct TapeGroupState {
    QString caption = QStringLiteral("音合使用不可");
    bool groupEnabled = false;    // grpM_Tape
    bool buttonsEnabled = false;  // cmdTapeNext, cmdTapeBack, cmdTapeStop, cmdTapeSet
    bool operator==(const TapeGroupState&) const = default;
};

class AnnouncementTape : public QObject {
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<SpeechEngine>()>;

    struct Deps {
        const SettingsRecord* settings = nullptr;  // read at every press
        TapeSoundPlayer* sound = nullptr;
        std::function<void(TapeStep)> step;        // the fare-data stepping handler
        EngineFactory createEngine;                // null or returning null: no speech
        std::function<QString()> osName;           // the platform's name, when it is known
    };

    explicit AnnouncementTape(Deps deps, QObject* parent = nullptr);
    ~AnnouncementTape() override;

    // Creates the engine and sets up the group; once, when the control panel loads.
    void InitTape();
    // Loads Folder + RouteNumber + "tp.csv" whenever a route is set.
    void LoadTapeData(const QString& folder, const QString& routeNumber);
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

    // The tape buttons.
    void cmdTapeNextClick();
    void cmdTapeBackClick();
    void cmdTapeStopClick() { StopTape(); }
    void cmdTapeSetClick(QWidget* owner) { ShowTapeAdjust(owner); }

    TapeGroupState groupState() const { return group_; }
    // The display-clear switch locks the group and, on release, unlocks it only with speech.
    void setGroupEnabled(bool enabled);

    SpeechEngine* engine() const { return engine_.get(); }

signals:
    void groupStateChanged();

private:
    bool onVista() const;
    void setGroup(const TapeGroupState& s);

    Deps deps_;
    std::unique_ptr<SpeechEngine> engine_;
    std::vector<TapeRow> rows_;  // rows_[0] is row 1
    std::int32_t tapePos_ = 0;
    bool available_ = false;
    TapeGroupState group_;
};

}  // namespace fb
