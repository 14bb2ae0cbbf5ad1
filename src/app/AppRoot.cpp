#include "app/AppRoot.h"

#include "announce/JapaneseSpeech.h"
#include "app/Operation.h"
#include "base/Placement.h"
#include "board/BoardWindow.h"
#include "options/OptionsDialog.h"
#include "panel/ControlPanel.h"
#include "settings/SettingsStore.h"
#include "sound/SoundSystem.h"

#include <QGuiApplication>
#include <QScreen>

namespace fb {

namespace {

// Synchronous sounds wait through the gate, as the lamp test does.
SoundSystem::Options soundOptions(platform::WaitGate& gate) {
    SoundSystem::Options o;
    o.wait = [&gate](const std::function<bool()>& done, int maxMs) {
        gate.run([&] { platform::waitUntil(done, maxMs); });
    };
    return o;
}

}  // namespace

AppRoot::AppRoot()
    : sound_(std::make_unique<SoundSystem>(soundOptions(waits_))),
      board_(std::make_unique<board::BoardWindow>()),
      panel_(std::make_unique<panel::ControlPanel>(settings_, *board_)),
      boardProps_(*board_),
      panelProps_(*panel_),
      messages_(panel_.get()) {
    options_ = std::make_unique<OptionsDialog>(settings_, boardProps_, panelProps_, panel_.get());
    ini_ = std::make_unique<SettingsStore>(*options_, boardProps_, panelProps_, messages_);
    services_.applyOptions = [this] { options_->SetProp(); };
    services_.loadSettingsFile = [this] { ini_->LoadSettingsFile(); };
    services_.saveSettingsFile = [this] { ini_->SaveSettingsFile(); };
    services_.showOptions = [this] { options_->exec(); };

    board_->setPanelEnabled = [this](bool on) { panel_->setEnabled(on); };

    services_.closeAllSnd = [this] { sound_->CloseAllSnd(); };
    OperationServices ops;
    ops.waits = &waits_;
    ops.playSound = [this](const QString& path, const QString& channel, bool sync) {
        sound_->PlaySnd(path, channel, sync);
    };
    ops.createSpeech = [this]() -> std::unique_ptr<SpeechEngine> {
        PcmSink sink;
        sink.playPcm = [this](const QString& ch, std::vector<float> samples, int rate, int channels) {
            sound_->playPcm(ch, std::move(samples), rate, channels);
        };
        sink.stopChannel = [this](const QString& ch) { sound_->stopChannel(ch); };
        sink.isPlaying = [this](const QString& ch) { return sound_->isPlaying(ch); };
        sink.openStream = [this](const QString& ch, int rate, int channels) {
            std::shared_ptr<sound::PcmStream> s = sound_->openStream(ch, rate, channels);
            PcmStreamWriter w;
            w.append = [s](std::vector<float> samples) { return s->append(std::move(samples)); };
            w.close = [s] { s->close(); };
            return w;
        };
        JapaneseSpeech::Options o;
        o.channel = SoundSystem::speechChannel();
        return JapaneseSpeech::create(std::move(sink), o);
    };
    operation_ = std::make_unique<Operation>(fares_, settings_, *board_, *panel_, messages_, std::move(ops));
    services_.initTape = [this] { operation_->tape().InitTape(); };
    services_.releaseTape = [this] { operation_->tape().ReleaseTape(); };

    panel::PanelHooks& h = panel_->hooks;
    h.initTape = [this] { if (services_.initTape) services_.initTape(); };
    h.closeAllSnd = [this] { if (services_.closeAllSnd) services_.closeAllSnd(); };
    h.releaseTape = [this] { if (services_.releaseTape) services_.releaseTape(); };
    h.saveSettingsFile = [this] { if (services_.saveSettingsFile) services_.saveSettingsFile(); };
    h.showOptions = [this] { if (services_.showOptions) services_.showOptions(); };
    h.putOffWhileWaiting = [this](std::function<void()> retry) {
        if (!waits_.busy()) return false;
        waits_.whenIdle(std::move(retry));
        return true;
    };
    h.currentStopName = [this] { return fares_.FareRows(fares_.FarePos + 1).StopName; };
}

AppRoot::~AppRoot() {
    operation_.reset();
    ini_.reset();
    options_.reset();
    panel_.reset();
    board_.reset();
    sound_.reset();
}

void AppRoot::ModelSetup() {
    settings_.AutoTicketNumbers = 0;
    settings_.TicketNumColorOff = 0x00FFFFFF;
    settings_.TicketNumColorOn1 = 0x00C0FFC0;
    settings_.TicketNumColorOn2 = 0x00C0FFC0;
    board_->ModelPictures();
    if (services_.applyOptions) services_.applyOptions();
}

void AppRoot::keepReachable(QWidget& w) {
    QList<QRect> screens;
    for (const QScreen* sc : QGuiApplication::screens()) screens << sc->availableGeometry();
    const QRect frame = w.frameGeometry();
    const QPoint to = platform::reachablePosition(frame, screens);
    if (to != frame.topLeft()) w.move(w.pos() + (to - frame.topLeft()));
}

bool AppRoot::start() {
    board::BoardWindow& b = *board_;
    panel::ControlPanel& p = *panel_;

    if (services_.closeAllSnd) services_.closeAllSnd();
    b.ZeroFareCells();
    ModelSetup();

    p.Load();
    p.show();
    p.raise();

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    b.move(0, 0);
    const QSize outer = p.frameGeometry().size();
    p.move(area.width() - outer.width(), area.height() - outer.height());

    b.shapeWindow();
    b.update();

    if (services_.loadSettingsFile) services_.loadSettingsFile();
    keepReachable(b);
    keepReachable(p);

    b.show();
    return true;
}

}  // namespace fb
