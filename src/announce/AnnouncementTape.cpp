/*
 * Steps through the rows of an announcement file and has each one spoken, after a chime if one is
 * chosen, in Japanese and then in the extra languages. LoadTapeData fills the table and puts the
 * position before the first row; TapeForward and TapeBackward move it, pick the chime and reach
 * SpeakTapeRow directly or through sayAfterSyncChime. When the chime still sounds, the row waits
 * in afterChimeRow_ until a timer finds the channel quiet. Rows count from 1, and 0 means no row.
 * Without an engine the position still moves and chimes are still requested, but nothing is
 * spoken.
 */
#include "announce/AnnouncementTape.h"

#include "base/SoundPlayer.h"
#include "route/TapeLanguageFile.h"
#include "ui/Dialogs.h"

#include <QFileInfo>

#include <QTimer>

#include <algorithm>

namespace fb::announce {
namespace {

const QString kCaptionAvailable = QStringLiteral("音合使用可");
const QString kCaptionUnavailable = QStringLiteral("音合使用不可");
const QString kAdjustTitle = QStringLiteral("音声の調節");
const QString kForwardChannel = QStringLiteral("S3");
// The step sound's channel: a fare step that follows a back press cuts the chime off.
const QString kBackChannel = QStringLiteral("S2");
// How often a chime that still sounds is looked at, and how long its row waits for it at most (a
// stalled device must not keep the row unsaid).
constexpr int kChimeLookMs = 5;
constexpr qint64 kChimeWaitMaxMs = 60000;
// The language of the announcement file's rows.
const QString kTapeLanguage = QStringLiteral("ja");

// The flag-chosen pre-announcement sound; false for a flag other than 1..3.
bool soundForFlag(const settings::SettingsRecord& s, std::int16_t flag, QString* path) {
    // On false the path is left untouched; TapeBackward relies on it staying empty to know that
    // there is no chime.
    switch (flag) {
    case 1: *path = s.PreAnnounceSound1; return true;
    case 2: *path = s.PreAnnounceSound2; return true;
    case 3: *path = s.PreAnnounceSound3; return true;
    default: return false;
    }
}

}  // namespace

AnnouncementTape::AnnouncementTape(const settings::SettingsRecord& settings, base::SoundPlayer& sound, QObject* parent)
    : QObject(parent), settings_(settings), sound_(sound) {
    chimeWatch_ = new QTimer(this);
    chimeWatch_->setInterval(kChimeLookMs);
    chimeWatch_->setTimerType(Qt::PreciseTimer);
    connect(chimeWatch_, &QTimer::timeout, this, [this] {
        if (sound_.isPlaying(chimeChannel_) && chimeSince_.elapsed() < kChimeWaitMaxMs) return;
        // The row is copied first because dropAfterChime sets afterChimeRow_ to 0.
        const std::int32_t row = afterChimeRow_;
        dropAfterChime();
        SpeakTapeRow(row);
    });
}

AnnouncementTape::~AnnouncementTape() = default;

bool AnnouncementTape::onVista() const {
    // The speech object of that system could not be used.
    return ui::GetOsInfo() == QStringLiteral("Windows Vista");
}

void AnnouncementTape::setGroup(const TapeGroupState& s) {
    // An unchanged state emits nothing, so callers may pass a full copy of the group whenever they
    // like.
    if (s == group_) return;
    group_ = s;
    emit groupStateChanged();
}

void AnnouncementTape::InitTape(std::unique_ptr<speech::SpeechEngine> engine) {
    TapeGroupState s = group_;
    // On Vista engine_ is not assigned, so the branch below reports the speech as unavailable. A
    // null engine passed in on another system ends the same way.
    if (!onVista()) engine_ = std::move(engine);
    if (engine_) {
        // The end of the speech ends what the tape is saying.
        connect(engine_.get(), &speech::SpeechEngine::idle, this, &AnnouncementTape::sayingChanged);
        available_ = true;
        s.caption = kCaptionAvailable;
        s.groupEnabled = true;
    } else {
        available_ = false;
        s.caption = kCaptionUnavailable;
        s.groupEnabled = false;
    }
    setGroup(s);
}

void AnnouncementTape::LoadTapeData(const QString& folder, const QString& routeNumber) {
    if (onVista()) return;
    // A row still waiting for its chime is a number into the old table; after the reload it would
    // name another text.
    dropAfterChime();
    route::tapefile::ReadResult r = route::tapefile::read(route::tapefile::pathFor(folder, routeNumber));
    TapeGroupState s = group_;
    if (!r.opened) {
        // Table, count and position stay as they were.
        s.groupEnabled = false;
        setGroup(s);
        return;
    }
    // The rows read are kept even when the read then proves faulty, so this comes before the test
    // of r.ok.
    rows_ = std::move(r.rows);
    // Needs the new rows_ in place: the language files are read against GetTapeCount().
    loadLanguages(folder, routeNumber);
    if (!r.ok) {
        // The position is parked at the end of the rows that were read, so a forward step finds no
        // further row to say.
        tapePos_ = static_cast<std::int32_t>(rows_.size());
        s.groupEnabled = false;
        setGroup(s);
        return;
    }
    if (available_) {
        s.groupEnabled = true;
        s.buttonsEnabled = true;
    }
    // Position 0 lies before the first row, so the first TapeForward says row 1.
    tapePos_ = 0;
    setGroup(s);
    prepareAhead();
}

// Gives the engine the Japanese texts in the order they are likely to be wanted: from the current
// row to the end, then backwards from the row before it. At position 3 of 5 that is 3, 4, 5, 2, 1;
// at position 0 it starts at row 1. The inner max keeps the clamp's bounds in order when the table
// is empty, and then no line is added.
void AnnouncementTape::prepareAhead() {
    if (!engine_ || !available_) return;
    std::vector<speech::Utterance> lines;
    lines.reserve(rows_.size());
    const std::int32_t count = GetTapeCount();
    // The row moved to is said after its chime: it comes first.
    const std::int32_t from = std::clamp(tapePos_, 1, std::max(count, 1));
    for (std::int32_t r = from; r <= count; ++r) lines.push_back(speech::Utterance{GetTapeText(r), kTapeLanguage, {}});
    for (std::int32_t r = from - 1; r >= 1; --r) lines.push_back(speech::Utterance{GetTapeText(r), kTapeLanguage, {}});
    engine_->prepare(lines);
}

// A language whose file is absent is passed over silently; one whose file cannot be parsed is
// recorded in problems_ and logged, and the other languages still load. Both end up with no entry
// in lines_, which GetTapeText answers with an empty string.
void AnnouncementTape::loadLanguages(const QString& folder, const QString& routeNumber) {
    lines_.clear();
    problems_.clear();
    for (const QString& language : route::tapelanguages::languages()) {
        const QString path = route::tapelanguages::pathFor(folder, routeNumber, language);
        route::tapelanguages::ReadResult r = route::tapelanguages::read(path, GetTapeCount());
        if (!r.present) continue;
        if (!r.parsed.ok()) {
            const QString text =
                QStringLiteral("%1 は読めないので、%2の放送はしません(%3)。")
                    .arg(QFileInfo(path).fileName(), route::tapelanguages::languageName(language), r.parsed.error);
            problems_ << text;
            qWarning("%s", qUtf8Printable(text));
            continue;
        }
        lines_[language] = std::move(r.parsed.lines);
    }
}

// Extras are kept in the order of languages(), not in the caller's, and that is the order
// SpeakTapeRow says them in.
void AnnouncementTape::setLanguages(const QStringList& extras) {
    extras_.clear();
    for (const QString& language : route::tapelanguages::languages())
        if (extras.contains(language, Qt::CaseInsensitive)) extras_ << language;
}

void AnnouncementTape::TapeForward() {
    const settings::SettingsRecord& s = settings_;
    ++tapePos_;
    // Past the last row the position is put back and nothing is played or said again.
    if (tapePos_ > GetTapeCount()) {
        tapePos_ = GetTapeCount();
        return;
    }
    prepareAhead();
    QString path;
    bool play = true;
    if (s.isSelected(settings::OptionButton::PreAnnounceAlways)) {
        path = s.PreAnnounceSound;
    } else {
        // A flag outside 1..3 only drops the chime; the row is still spoken.
        play = soundForFlag(s, GetTapeSoundFlag(tapePos_), &path);
    }
    const bool sync = s.isSelected(settings::OptionButton::PreAnnounceSync);
    // Only a synchronous chime with a sound and an engine needs the waiting path. In every other
    // case the row is spoken straight after the sound is requested.
    if (!play || !sync || path.isEmpty() || !engine_) {
        if (play) sound_.PlaySnd(path, kForwardChannel, sync);
        SpeakTapeRow(tapePos_);
        return;
    }
    sayAfterSyncChime(path, kForwardChannel);
}

void AnnouncementTape::TapeBackward() {
    const settings::SettingsRecord& s = settings_;
    --tapePos_;
    // A step back from the first row, or from before it, leaves the position at 1 and says
    // nothing.
    if (tapePos_ < 1) {
        tapePos_ = 1;
        return;
    }
    prepareAhead();
    // Back always goes by the row's flag, whichever choice the options hold.
    QString path;
    const bool sync = s.isSelected(settings::OptionButton::PreAnnounceSync);
    // soundForFlag must be the first operand: it fills path, which the later operands and the
    // PlaySnd line below read.
    if (!soundForFlag(s, GetTapeSoundFlag(tapePos_), &path) || !sync || path.isEmpty() || !engine_) {
        if (!path.isEmpty()) sound_.PlaySnd(path, kBackChannel, sync);
        SpeakTapeRow(tapePos_);
        return;
    }
    sayAfterSyncChime(path, kBackChannel);
}

// The row's words are "being said" from its chime on; the chime is waited for unless a run cuts it.
void AnnouncementTape::sayAfterSyncChime(const QString& path, const QString& channel) {
    // A row still waiting from an earlier press is dropped, so that the timer cannot say it during
    // the new chime.
    dropAfterChime();
    // chiming_ covers only the time spent inside PlaySnd. It is set, with its text, before the
    // signal so that listeners calling saying() already get the new row; afterwards afterChimeRow_
    // or the engine carries the state.
    chiming_ = true;
    chimingText_ = GetTapeText(tapePos_);
    emit sayingChanged();
    sound_.PlaySnd(path, channel, true);
    chiming_ = false;
    speakAfterChime(channel, tapePos_);
}

void AnnouncementTape::speakAfterChime(const QString& channel, std::int32_t row) {
    if (!sound_.isPlaying(channel)) {
        SpeakTapeRow(row);
        return;
    }
    // The old row is not said over the new row's chime.
    if (engine_) engine_->cut();
    // A value above 0 is what saying(), announcing() and StopTape take as a waiting row. The clock
    // restarts with it, so each chime gets the full kChimeWaitMaxMs.
    afterChimeRow_ = row;
    chimeChannel_ = channel;
    chimeSince_.start();
    chimeWatch_->start();
    emit sayingChanged();
}

// Forgets the waiting row but leaves the chime sounding; StopTape silences the channel itself.
void AnnouncementTape::dropAfterChime() {
    afterChimeRow_ = 0;
    chimeWatch_->stop();
}

// The order matters: during a chime the engine may still be speaking the previous row, whose text
// is in saidText_.
QString AnnouncementTape::saying() const {
    if (chiming_) return chimingText_;
    if (afterChimeRow_ > 0) return GetTapeText(afterChimeRow_);
    if (engine_ && engine_->speaking()) return saidText_;
    return {};
}

bool AnnouncementTape::announcing() const { return chiming_ || afterChimeRow_ > 0 || (engine_ && engine_->speaking()); }

void AnnouncementTape::SpeakTapeRow(std::int32_t row) {
    dropAfterChime();
    if (!engine_) return;
    // What is still being said is cut first, so the new row does not queue behind the old one.
    engine_->cut();
    saidText_ = GetTapeText(row);
    engine_->say(speech::Utterance{saidText_, kTapeLanguage, {}});
    for (const QString& language : extras_) {
        // A row without a line in this language is skipped, and the next language follows
        // directly.
        const QString line = GetTapeText(row, language);
        if (!line.isEmpty()) engine_->say(speech::Utterance{line, language, {}});
    }
    if (!engine_->speaking()) engine_->cut();
    emit sayingChanged();
}

void AnnouncementTape::StopTape() {
    // The chime is stopped only while a row waits for it; a sound started without that wait plays
    // on.
    if (afterChimeRow_ > 0) {
        dropAfterChime();
        sound_.stopChannel(chimeChannel_);
    }
    if (engine_) engine_->cut();
    emit sayingChanged();
}

void AnnouncementTape::ShowTapeAdjust(QWidget* owner) {
    if (engine_) engine_->showAdjustDialog(owner, kAdjustTitle);
}

// The waiting row is dropped before the engine goes. Afterwards SpeakTapeRow and prepareAhead stop
// at their null test, though available_ keeps its value.
void AnnouncementTape::ReleaseTape() {
    dropAfterChime();
    if (engine_) engine_->cut();
    engine_.reset();
}

// Row 1 is rows_[0]. Rows outside the table, position 0 included, give 0, which the click handlers
// read as no fare step.
std::int16_t AnnouncementTape::GetTapeStepFlag(std::int32_t row) const {
    if (row < 1 || row > GetTapeCount()) return 0;
    return rows_[static_cast<size_t>(row - 1)].StepFlag;
}

std::int16_t AnnouncementTape::GetTapeSoundFlag(std::int32_t row) const {
    if (row < 1 || row > GetTapeCount()) return 0;
    return rows_[static_cast<size_t>(row - 1)].SoundFlag;
}

QString AnnouncementTape::GetTapeText(std::int32_t row) const {
    if (row < 1 || row > GetTapeCount()) return {};
    return rows_[static_cast<size_t>(row - 1)].Text;
}

QString AnnouncementTape::GetTapeText(std::int32_t row, const QString& language) const {
    const auto lines = lines_.find(language);
    if (lines == lines_.end()) return {};
    const auto line = lines->second.find(row);
    return line == lines->second.end() ? QString() : line->second;
}

bool AnnouncementTape::cmdTapeNextClick() {
    TapeForward();
    // Tested whether or not the position moved.
    return GetTapeStepFlag(tapePos_) == 1;
}

bool AnnouncementTape::cmdTapeBackClick() {
    TapeBackward();
    return GetTapeStepFlag(tapePos_) == 1;
}

void AnnouncementTape::setGroupEnabled(bool enabled) {
    TapeGroupState s = group_;
    // The group cannot be enabled from outside while speech is unavailable.
    s.groupEnabled = enabled && available_;
    setGroup(s);
}

}  // namespace fb::announce
