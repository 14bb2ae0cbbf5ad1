#pragma once
// The announcement tape: the rows of the route's announcement file, a position in them, and the
// four tape buttons of the control panel. Widget-free; the panel shows groupState() in its group
// box and buttons, and its presses come to the click handlers.
//
// A synchronous chime is said before its row. Should its wait not be made (a timetable run's
// press) or be cut, the row is said once the chime has ended, or at once when it was cut; 「■」
// cuts the announcement, chime and all. A row is said in Japanese, read from its text, and then in
// each further language switched on (setLanguages) that has a line for the row in its file beside
// the announcement file (route/TapeLanguageFile.h), in the order of tapelanguages::languages(): all
// of them through the one engine, so that the announcement lasts until the last line is said and
// 「■」 cuts every line.
// Once the rows are loaded, and whenever the position moves, the engine is asked to prepare them
// in the order they are likely to be said.

#include "route/AnnouncementFile.h"
#include "route/TapeControl.h"
#include "settings/SettingsRecord.h"
#include "speech/SpeechEngine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QTimer;
class QWidget;

namespace fb::base {
class SoundPlayer;
}  // namespace fb::base

namespace fb::announce {

struct TapeGroupState {
    QString caption = QStringLiteral("音合使用不可");
    bool groupEnabled = false;    // grpM_Tape
    bool buttonsEnabled = false;  // cmdTapeNext, cmdTapeBack, cmdTapeStop, cmdTapeSet
    bool operator==(const TapeGroupState&) const = default;
};

class AnnouncementTape : public QObject, public route::TapeControl {
    Q_OBJECT
public:
    // The settings are read at every press; the sounds play on channels "S2" and "S3".
    AnnouncementTape(const settings::SettingsRecord& settings, base::SoundPlayer& sound, QObject* parent = nullptr);
    ~AnnouncementTape() override;

    // Takes the speech engine (null when none could be made) and sets up the group; once, when the
    // control panel loads.
    void InitTape(std::unique_ptr<speech::SpeechEngine> engine);
    // Loads Folder + RouteNumber + "tp.csv" whenever a route is set, and the lines in other
    // languages beside it: a missing file is a language without lines, a damaged one is left out
    // and said so on the log (languageProblems()).
    void LoadTapeData(const QString& folder, const QString& routeNumber) override;
    // The languages said after Japanese (of tapelanguages::languages(); others are not said), from
    // the next row said on.
    void setLanguages(const QStringList& extras);
    QStringList languages() const { return extras_; }
    // Why a file of the last route's lines in another language was left out, one text each.
    QStringList languageProblems() const { return problems_; }
    void TapeForward();
    void TapeBackward();
    void SpeakTapeRow(std::int32_t row);
    void StopTape();
    void ShowTapeAdjust(QWidget* owner);
    void ReleaseTape();

    std::int32_t GetTapePos() const { return tapePos_; }
    // The text of the announcement under way (its chime or its speech), empty when it is silent.
    QString saying() const;
    // Whether an announcement is under way: being said, or its synchronous chime still sounds.
    bool announcing() const;
    std::int32_t GetTapeCount() const { return static_cast<std::int32_t>(rows_.size()); }
    std::int16_t GetTapeStepFlag(std::int32_t row) const;
    std::int16_t GetTapeSoundFlag(std::int32_t row) const;
    QString GetTapeText(std::int32_t row) const;
    // The row's line in language, empty when it has none.
    QString GetTapeText(std::int32_t row, const QString& language) const;
    bool TapeAvailable() const { return available_; }

    // The tape buttons 「送り」 and 「戻し」: move, chime and speak, then tell whether the fares step
    // the same way (the row arrived on, or kept, has its step flag 1).
    bool cmdTapeNextClick();
    bool cmdTapeBackClick();

    TapeGroupState groupState() const { return group_; }
    // The display-clear switch locks the group and, on release, unlocks it only with speech.
    void setGroupEnabled(bool enabled) override;

    speech::SpeechEngine* engine() const { return engine_.get(); }

signals:
    void groupStateChanged();
    // saying() may have changed.
    void sayingChanged();

private:
    bool onVista() const;
    void loadLanguages(const QString& folder, const QString& routeNumber);
    // The row's chime has been played synchronously on channel: the row is said now, or once
    // the chime has ended when it still sounds.
    void sayAfterSyncChime(const QString& path, const QString& channel);
    void speakAfterChime(const QString& channel, std::int32_t row);
    void dropAfterChime();
    void setGroup(const TapeGroupState& s);
    // Hands the engine the rows to make ahead of need: the row at the position and those after it
    // first, then those behind it, nearest first.
    void prepareAhead();

    const settings::SettingsRecord& settings_;
    base::SoundPlayer& sound_;
    std::unique_ptr<speech::SpeechEngine> engine_;
    std::vector<route::TapeRow> rows_;  // rows_[0] is row 1
    // The rows' lines by language, by row.
    std::map<QString, std::map<std::int32_t, QString>> lines_;
    QStringList extras_;
    QStringList problems_;
    std::int32_t tapePos_ = 0;
    bool available_ = false;
    TapeGroupState group_;
    // A row whose chime still sounds, said when it ends (0: none).
    std::int32_t afterChimeRow_ = 0;
    QString chimeChannel_;
    QTimer* chimeWatch_ = nullptr;
    QElapsedTimer chimeSince_;
    QString saidText_;      // the text last given to the engine
    bool chiming_ = false;  // inside a synchronous chime's wait
    QString chimingText_;
};

}  // namespace fb::announce
