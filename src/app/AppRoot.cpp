#include "app/AppRoot.h"

#include "announce/AnnouncementTape.h"
#include "announce/EspeakSynthesizer.h"
#include "announce/FliteSynthesizer.h"
#include "announce/LazySpeech.h"
#include "announce/SynthesizedSpeech.h"
#include "announce/VoiceSettings.h"
#include "app/AnnounceWiring.h"
#include "app/ConsoleWiring.h"
#include "app/DisplayWiring.h"
#include "app/PanelRemoteBackend.h"
#include "app/PanelWiring.h"
#include "app/ProgramIcon.h"
#include "app/ReadingsWiring.h"
#include "app/RemoteWiring.h"
#include "app/RunWiring.h"
#include "app/VoiceWiring.h"
#include "base/Paths.h"
#include "base/Placement.h"
#include "board/BoardWindow.h"
#include "console/ConsoleSettings.h"
#include "console/ConsoleWindow.h"
#include "jtalk/OpenJTalk.h"
#include "jtalk/OpenJTalkSynthesizer.h"
#include "jtalk/VoiceChoice.h"
#include "library/RouteLibrary.h"
#include "options/OptionsDialog.h"
#include "panel/ControlPanel.h"
#include "panel/PanelDoor.h"
#include "route/RouteController.h"
#include "settings/SettingsSeed.h"
#include "sound/SoundSystem.h"
#include "speech/SpeechVoices.h"
#include "speech/SynthesisCache.h"
#include "speech/UserWords.h"
#include "ui/Dialogs.h"
#include "ui/WindowLock.h"
#include "ui/WindowPlace.h"
#include "views/Backlight.h"
#include "views/SettingsStore.h"

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <functional>

namespace fb::app {

namespace {

// Synchronous sounds wait through the gate, as the lamp test does, as waits a run may cut.
sound::SoundSystem::Options soundOptions(base::WaitGate& gate) {
    sound::SoundSystem::Options o;
    o.wait = [&gate](const std::function<bool()>& done, int maxMs) {
        gate.runSound(
            [&](const std::function<bool()>& cut) { base::waitUntil([&] { return cut() || done(); }, maxMs); });
    };
    return o;
}

// A window manager frames a window some time after it is shown, and only then is the frame known (a
// title bar that may stand above the screen, a border that may pass its edge): the window's place is
// checked again once it has a frame, and at every look until frame and place have stood still for a
// while, since a busy window manager may report its frame in steps and answer moves late (each check
// is computed from the place meant, not from what the window reports, so checking again moves
// nothing that has settled). Without a window manager no frame comes, and the check made before
// showing stands. settled runs at the end either way.
class SettleWhenFramed : public QObject {
public:
    SettleWhenFramed(QWidget& w, std::function<void()> check, std::function<void()> settled = {})
        : QObject(&w), w_(w), check_(std::move(check)), settled_(std::move(settled)) {
        timer_.setInterval(kPollMs);
        connect(&timer_, &QTimer::timeout, this, &SettleWhenFramed::poll);
        timer_.start();
    }

private:
    static constexpr int kPollMs = 20;
    static constexpr int kStillLooks = 10;
    static constexpr int kGiveUpMs = 10000;

    void poll() {
        waited_ += kPollMs;
        const bool framed = w_.isVisible() && w_.frameGeometry() != w_.geometry();
        if (framed) {
            check_();
            const QRect frame = w_.frameGeometry();
            still_ = frame == lastFrame_ ? still_ + 1 : 0;
            lastFrame_ = frame;
            if (still_ < kStillLooks && waited_ < kGiveUpMs) return;
        } else if (waited_ < kGiveUpMs) {
            return;
        }
        timer_.stop();
        if (settled_) settled_();
        deleteLater();
    }

    QWidget& w_;
    std::function<void()> check_;
    std::function<void()> settled_;
    QTimer timer_;
    QRect lastFrame_;
    int waited_ = 0;
    int still_ = 0;
};

// The synthesizer of the Japanese voice, made on a speech worker when it is first needed (null with
// the reason when it cannot be): the user's Open JTalk voice (chosen: the stored voice file, read on
// the user-interface thread), else espeak-ng, saying why.
announce::SynthesizedSpeech::Factory japaneseSynthesizer(QString chosen) {
    return [chosen](QString* error) -> std::shared_ptr<const speech::Synthesizer> {
        const jtalk::EngineChoice c = jtalk::chooseEngine(chosen);
        if (!c.note.isEmpty()) qWarning("%s", qUtf8Printable(c.note));
        if (c.voice) return std::make_shared<jtalk::OpenJTalkSynthesizer>(c.installation, *c.voice);
        return announce::EspeakSynthesizer::japanese(error);
    };
}

// Where a window's frame stands so that enough of it to take hold of is on one of the screens.
QPoint reachableCorner(const QRect& frame, base::Reach reach) {
    QList<QRect> screens;
    for (const QScreen* sc : QGuiApplication::screens()) screens << sc->availableGeometry();
    return base::reachablePosition(frame, screens, QSize(48, 24), reach);
}

}  // namespace

AppRoot::AppRoot() : AppRoot(base::currentLayout()) {}

AppRoot::AppRoot(base::InstallLayout layout)
    : layout_(std::move(layout)), sound_(std::make_unique<sound::SoundSystem>(soundOptions(waits_))),
      board_(std::make_unique<board::BoardWindow>()), panel_(std::make_unique<panel::ControlPanel>(waits_)),
      messages_(panel_.get()) {
    // Every window without an icon of its own shows the program's, and so does the tray.
    QGuiApplication::setWindowIcon(programIcon());
    backlight_ = std::make_unique<views::Backlight>(settings_, *board_, *panel_, messages_);
    tape_ = std::make_unique<announce::AnnouncementTape>(settings_, *sound_);
    route_ = std::make_unique<route::RouteController>(fares_, settings_, *board_, *panel_, *tape_, *sound_, waits_,
                                                      messages_);
    options_ = std::make_unique<options::OptionsDialog>(settings_, *board_, *panel_, *backlight_, panel_.get());
    ini_ = std::make_unique<views::SettingsStore>(*options_, *board_, *panel_, *backlight_, messages_);
    ini_->setFilePath(layout_.settingsPath);
    wiring_ = std::make_unique<PanelWiring>(*panel_, *board_, *route_, *tape_);
    door_ = std::make_unique<panel::PanelDoor>(*panel_, waits_);
    // The one store of the per-user settings: its interface goes to whoever reads a key.
    consoleSettings_ = std::make_unique<console::ConsoleSettings>();
    console_ =
        std::make_unique<ConsoleWiring>(*consoleSettings_, *options_, *panel_, *door_, *board_, library::defaultRoot());
    run_ = std::make_unique<RunWiring>(RunWiring::Parts{*consoleSettings_, console_->window(), *panel_, *door_, *board_,
                                                        fares_, settings_, *tape_, *route_, waits_, *sound_});
    readings_ = std::make_unique<ReadingsWiring>(*consoleSettings_, *console_, *tape_, *route_, settings_, fares_,
                                                 library::defaultRoot());
    remote_ = std::make_unique<RemoteWiring>(*consoleSettings_, console_->window(), *door_, *panel_, *board_, fares_,
                                             settings_, messages_);
    // The remote's 運行開始 / 一時停止 drive the timetable run, and its state follows the run.
    remote_->backend().setRun(run_.get());
    remote_->useLibrary(*console_);
    remote_->backend().setTape(tape_.get());
    connect(&run_->model(), &run::RunModel::stateChanged, &remote_->backend(), &PanelRemoteBackend::runChanged);
    display_ = std::make_unique<DisplayWiring>(*consoleSettings_, *board_, console_->window());
    display_->followRoute(*route_, fares_, settings_);
    announce_ = std::make_unique<AnnounceWiring>(*consoleSettings_, *tape_, display_->page());
    // 試聴 plays on the speech channel, as announcements do, so that ■ and the chimes treat it alike.
    VoiceWiring::Sound voiceSound;
    voiceSound.play = [this](speech::Pcm pcm) {
        sound_->playPcm(sound::SoundSystem::speechChannel(), std::move(pcm.samples), pcm.rate, pcm.channels);
    };
    voiceSound.stop = [this] { sound_->stopChannel(sound::SoundSystem::speechChannel()); };
    voices_ = std::make_unique<VoiceWiring>(*consoleSettings_, console_->window(), std::move(voiceSound));
    // 試聴 with the voice's 「調整」 values, as the announcements have them.
    voices_->tuning = [] { return announce::VoiceStore(announce::VoiceStore::Place{}).get(); };

    // What the panel asks of the board and of the program as a whole.
    panel::ControlPanel* p = panel_.get();
    connect(p, &panel::ControlPanel::backlightPressed, this, [this](int state) { backlight_->apply(state); });
    connect(p, &panel::ControlPanel::optionsRequested, this, &AppRoot::showOptions);
    connect(p, &panel::ControlPanel::versionRequested, this, &AppRoot::showVersion);
    connect(p, &panel::ControlPanel::exitConfirmed, this, &AppRoot::shutDown);
    connect(board_.get(), &board::BoardWindow::cellSettingsShown, this,
            [this](bool shown) { panel_->setEnabled(!shown); });
}

AppRoot::~AppRoot() = default;

AppRoot::LazySpeechFactory AppRoot::engineOf(announce::SynthesizedSpeech::Factory synthesizer,
                                             std::function<void(const QString&)> onFail, Words words) {
    return [this, synthesizer, onFail, words](QString*) -> std::unique_ptr<speech::SpeechEngine> {
        announce::PcmSink sink;
        sink.playPcm = [this](const QString& ch, std::vector<float> samples, int rate, int channels) {
            sound_->playPcm(ch, std::move(samples), rate, channels);
        };
        sink.stopChannel = [this](const QString& ch) { sound_->stopChannel(ch); };
        sink.isPlaying = [this](const QString& ch) { return sound_->isPlaying(ch); };
        // A long line plays from its first piece while the rest is made.
        sink.openStream = [this](const QString& ch, int rate, int channels) {
            const std::shared_ptr<sound::PcmStream> stream = sound_->openStream(ch, rate, channels);
            announce::PcmStreamWriter w;
            w.append = [stream](std::vector<float> samples) { return stream->append(std::move(samples)); };
            w.close = [stream] { stream->close(); };
            return w;
        };
        announce::SynthesizedSpeech::Options o;
        o.channel = sound::SoundSystem::speechChannel();
        o.cache = std::make_shared<speech::SynthesisCache>();
        o.userWords = words;
        auto engine = std::make_unique<announce::SynthesizedSpeech>(std::move(sink), synthesizer, o);
        connect(engine.get(), &announce::SynthesizedSpeech::unavailable, this, onFail);
        return engine;
    };
}

std::unique_ptr<speech::SpeechEngine> AppRoot::japaneseEngine(const QString& voicePath) {
    // A voice that cannot start after all leaves the tape as a program without speech has it.
    auto failed = [this](const QString& error) {
        qWarning("%s", qUtf8Printable(error));
        QTimer::singleShot(0, this, [this] { tape_->InitTape(nullptr); });
    };
    // The user's words of the page 「読み」 are read anew for every Japanese line.
    const Words words = [source = readings_->words().source()] {
        const std::shared_ptr<const std::vector<speech::Phrase>> now = source();
        return now ? *now : std::vector<speech::Phrase>{};
    };
    return std::make_unique<announce::LazySpeech>(engineOf(japaneseSynthesizer(voicePath), failed, words), failed);
}

std::unique_ptr<speech::SpeechEngine> AppRoot::createSpeech() {
    // Open JTalk, or else espeak-ng with MeCab; looked for only, neither is loaded at start.
    QString why, jtalkWhy;
    const bool jtalk = !jtalk::findInstallation(&jtalkWhy).program.isEmpty();
    if (!jtalk && !announce::EspeakSynthesizer::japanesePresent(&why)) {
        qWarning("%s", qUtf8Printable(jtalkWhy));
        qWarning("%s", qUtf8Printable(why));
        return nullptr;
    }
    // Each engine is made by its first announcement (or a little after a route is set), and its
    // synthesizer on a speech worker at its first need, so that a start loads no voice. All of them
    // play on the one speech channel: the voices say one line at a time.
    auto voices = std::make_unique<speech::SpeechVoices>();
    voices->add(QStringLiteral("ja"), japaneseEngine(consoleSettings_->get(jtalk::keys::kVoice)));
    // A voice chosen on the page 「声」 speaks from the next line on.
    speechVoices_ = voices.get();
    connect(voices_.get(), &VoiceWiring::voiceChanged, this, [this](const QString& path) {
        if (speechVoices_ && tape_->engine() == speechVoices_)
            speechVoices_->add(QStringLiteral("ja"), japaneseEngine(path));
    });
    // A voice of another language that cannot start leaves that language unsaid, the Japanese as it is.
    const auto logged = [](const QString& error) { qWarning("%s", qUtf8Printable(error)); };
    const auto espeak = [](QString voice, QString language) -> announce::SynthesizedSpeech::Factory {
        return [voice, language](QString* error) -> std::shared_ptr<const speech::Synthesizer> {
            return announce::EspeakSynthesizer::create(voice, language, nullptr, error);
        };
    };
    const announce::SynthesizedSpeech::Factory english =
        [](QString* error) -> std::shared_ptr<const speech::Synthesizer> {
        return announce::createEnglishSynthesizer(error);
    };
    voices->add(QStringLiteral("en"), std::make_unique<announce::LazySpeech>(engineOf(english, logged), logged));
    voices->add(QStringLiteral("ko"),
                std::make_unique<announce::LazySpeech>(
                    engineOf(espeak(QStringLiteral("ko"), QStringLiteral("ko")), logged), logged));
    // Mandarin reads both scripts; the traditional one is the Mandarin of Taiwan.
    for (const char* zh : {"zh-Hans", "zh-Hant"})
        voices->add(QString::fromLatin1(zh),
                    std::make_unique<announce::LazySpeech>(
                        engineOf(espeak(QStringLiteral("cmn"), QString::fromLatin1(zh)), logged), logged));
    return voices;
}

// Gives the settings their starting values and applies them. start() calls this before
// LoadSettingsFile, so that the values in the file win; a later call would overwrite them.
void AppRoot::ModelSetup() {
    settings_.AutoTicketNumbers = 0;
    settings_.TicketNumColorOff = 0x00FFFFFF;
    settings_.TicketNumColorOn1 = 0x00C0FFC0;
    settings_.TicketNumColorOn2 = 0x00C0FFC0;
    board_->ModelPictures();
    options_->SetProp();
}

void AppRoot::showOptions() {
    // A timetable run waits while the options are open.
    run_->model().hold(run::RunModel::Hold::Options);
    ui::lockWindow(board_.get(), true);
    ui::lockWindow(panel_.get(), true);
    ui::runDialog(*options_);
    ui::lockWindow(board_.get(), false);
    ui::lockWindow(panel_.get(), false);
    route_->showCurrentStop();
    run_->model().release(run::RunModel::Hold::Options);
}

void AppRoot::showVersion() {
    const QString text = panel::versionText(base::executableBaseName(), QDate::currentDate().year());
    run_->model().hold(run::RunModel::Hold::Options);
    ui::lockWindow(board_.get(), true);
    ui::Call_dlg110(panel_.get(), 1, text);
    ui::lockWindow(board_.get(), false);
    run_->model().release(run::RunModel::Hold::Options);
}

// The sound channels are closed before the tape gives up its engine. The settings are saved while
// the windows and the options dialog still exist, and finished() comes last, so its listeners run
// after the saving is done.
void AppRoot::shutDown() {
    board_->showStopName(QString());
    board_->DeleteRgn();
    sound_->CloseAllSnd();
    tape_->ReleaseTape();
    ini_->SaveSettingsFile();
    run_->model().stop();
    console_->remember();
    remote_->stop();
    emit finished();
}

void AppRoot::keepReachable(QWidget& w, base::Reach reach) {
    const QRect frame = w.frameGeometry();
    const QPoint to = reachableCorner(frame, reach);
    if (to != frame.topLeft()) ui::placeWindow(w, ui::windowPlace(w) + (to - frame.topLeft()));
}

void AppRoot::settlePanel(panel::ControlPanel& p, const QRect& area, bool corner) {
    QPoint home = p.homePlace();
    if (corner) {
        // The corner holds the panel's frame, as far as its frame is known now.
        const QRect frame = p.placedFrame();
        home += QPoint(area.width(), area.height()) - (frame.topLeft() + QPoint(frame.width(), frame.height()));
    }
    p.placeHome(home);
    const QRect frame = p.placedFrame();
    const QPoint to = reachableCorner(frame, base::Reach::TopEdge);
    if (to != frame.topLeft()) p.placeHome(home + (to - frame.topLeft()));
}

bool AppRoot::start() {
    board::BoardWindow& b = *board_;
    panel::ControlPanel& p = *panel_;

    sound_->CloseAllSnd();
    b.ZeroFareCells();
    ModelSetup();

    // The panel's Load: the board's caption, the keypad's shape, the speech engine.
    b.setWindowTitle(QStringLiteral("ルクシアソフト - 型番:") + base::executableBaseName());
    p.shapeKeypad();
    tape_->InitTape(createSpeech());

    // Until the window manager has settled the panel, its home is the place asked for (the file must
    // never keep a place half applied). It stands in the corner before it is shown, so that the
    // window manager never sees a place of its own choosing.
    p.setPlaceSettling(true);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    b.move(0, 0);
    p.placeHome(QPoint(area.width() - p.width(), area.height() - p.height()));
    p.show();
    p.raise();

    // The factor of the last run, before the settings file puts the board where it stood.
    display_->restore();
    b.shapeWindow();
    b.update();

    // An installed copy begins a user's first settings from its sample settings; relative sound
    // names are then looked for beside that file first.
    const bool firstStart = ini_->filePath().isEmpty() || !QFileInfo::exists(ini_->filePath());
    if (layout_.installed && firstStart)
        settings::settingsfile::seedSettingsFile(layout_.seedPath, ini_->filePath(), b.GetFormInfo(),
                                                 p.GetCtrlDataInfo());
    if (!ini_->filePath().isEmpty()) sound_->setRelativeFolder(QFileInfo(ini_->filePath()).absolutePath());
    ini_->LoadSettingsFile();
    // The board is dragged by its body; the panel by its title bar, with its top buttons below it.
    keepReachable(b, base::Reach::Grip);
    settlePanel(p, area, firstStart);
    new SettleWhenFramed(b, [&b] { keepReachable(b, base::Reach::Grip); });
    new SettleWhenFramed(
        p, [&p, area, firstStart] { settlePanel(p, area, firstStart); }, [&p] { p.setPlaceSettling(false); });

    b.show();
    // The panel is the operator's, and the only way to end the program: a board shown larger over
    // it does not hide it.
    p.raise();
    console_->start();
    readings_->start();
    remote_->start();
    return true;
}

}  // namespace fb::app
