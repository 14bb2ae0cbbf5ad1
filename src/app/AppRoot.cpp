#include "app/AppRoot.h"

#include "announce/AnnouncementTape.h"
#include "announce/JapaneseSpeech.h"
#include "announce/LazySpeech.h"
#include "app/ConsoleWiring.h"
#include "app/PanelRemoteBackend.h"
#include "app/DisplayWiring.h"
#include "app/PanelWiring.h"
#include "app/ReadingsWiring.h"
#include "app/RemoteWiring.h"
#include "app/RunWiring.h"
#include "base/Paths.h"
#include "base/Placement.h"
#include "board/BoardWindow.h"
#include "console/ConsoleSettings.h"
#include "console/ConsoleWindow.h"
#include "library/RouteLibrary.h"
#include "options/OptionsDialog.h"
#include "panel/ControlPanel.h"
#include "panel/PanelDoor.h"
#include "route/RouteController.h"
#include "settings/SettingsSeed.h"
#include "sound/SoundSystem.h"
#include "ui/Dialogs.h"
#include "ui/WindowLock.h"
#include "views/Backlight.h"
#include "views/SettingsStore.h"

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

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

AppRoot::AppRoot() : AppRoot(platform::currentLayout()) {}

AppRoot::AppRoot(platform::InstallLayout layout)
    : layout_(std::move(layout)),
      sound_(std::make_unique<SoundSystem>(soundOptions(waits_))),
      board_(std::make_unique<board::BoardWindow>()),
      panel_(std::make_unique<panel::ControlPanel>(waits_)),
      messages_(panel_.get()) {
    backlight_ = std::make_unique<Backlight>(settings_, *board_, *panel_, messages_);
    tape_ = std::make_unique<AnnouncementTape>(settings_, *sound_);
    route_ = std::make_unique<RouteController>(fares_, settings_, *board_, *panel_, *tape_, *sound_, waits_, messages_);
    options_ = std::make_unique<OptionsDialog>(settings_, *board_, *panel_, *backlight_, panel_.get());
    ini_ = std::make_unique<SettingsStore>(*options_, *board_, *panel_, *backlight_, messages_);
    ini_->setFilePath(layout_.settingsPath);
    wiring_ = std::make_unique<PanelWiring>(*panel_, *board_, *route_, *tape_);
    door_ = std::make_unique<panel::PanelDoor>(*panel_, waits_);
    consoleSettings_ = std::make_unique<console::ConsoleSettings>();
    console_ = std::make_unique<ConsoleWiring>(*consoleSettings_, *options_, *panel_, *door_, *board_,
                                               library::defaultRoot());
    run_ = std::make_unique<RunWiring>(RunWiring::Parts{*consoleSettings_, console_->window(), *panel_, *door_, *board_,
                                                        fares_, settings_, *tape_, *route_, waits_});
    readings_ = std::make_unique<ReadingsWiring>(*consoleSettings_, *console_, *tape_, *route_, settings_, fares_,
                                                 library::defaultRoot());
    remote_ = std::make_unique<RemoteWiring>(*consoleSettings_, console_->window(), *door_, *panel_, *board_, fares_);
    // The remote's 運行開始 / 一時停止 drive the timetable run, and its state follows the run.
    remote_->backend().setRun(run_.get());
    connect(&run_->model(), &run::RunModel::stateChanged, &remote_->backend(), &PanelRemoteBackend::runChanged);
    display_ = std::make_unique<DisplayWiring>(*consoleSettings_, *board_, console_->window());

    // What the panel asks of the board and of the program as a whole.
    panel::ControlPanel* p = panel_.get();
    connect(p, &panel::ControlPanel::backlightPressed, this, [this](int state) { backlight_->apply(state); });
    connect(p, &panel::ControlPanel::optionsRequested, this, &AppRoot::showOptions);
    connect(p, &panel::ControlPanel::versionRequested, this, &AppRoot::showVersion);
    connect(p, &panel::ControlPanel::exitConfirmed, this, &AppRoot::shutDown);
    connect(board_.get(), &board::BoardWindow::cellSettingsShown, this, [this](bool shown) { panel_->setEnabled(!shown); });
}

AppRoot::~AppRoot() = default;

std::unique_ptr<SpeechEngine> AppRoot::createSpeech() {
    JapaneseSpeech::Options o;
    o.channel = SoundSystem::speechChannel();
    QString why;
    if (!JapaneseSpeech::present(o, &why)) {
        qWarning("%s", qUtf8Printable(why));
        return nullptr;
    }
    // The engine itself is started by the first announcement: most of a start's loading and memory
    // otherwise, for a program that may say nothing for a while.
    auto make = [this, o](QString* error) -> std::unique_ptr<SpeechEngine> {
        PcmSink sink;
        sink.playPcm = [this](const QString& ch, std::vector<float> samples, int rate, int channels) {
            sound_->playPcm(ch, std::move(samples), rate, channels);
        };
        sink.stopChannel = [this](const QString& ch) { sound_->stopChannel(ch); };
        sink.isPlaying = [this](const QString& ch) { return sound_->isPlaying(ch); };
        // Speech plays while it is synthesised, so that a long announcement starts as soon as a short one.
        sink.openStream = [this](const QString& ch, int rate, int channels) {
            std::shared_ptr<sound::PcmStream> s = sound_->openStream(ch, rate, channels);
            PcmStreamWriter w;
            w.append = [s](std::vector<float> samples) { return s->append(std::move(samples)); };
            w.close = [s] { s->close(); };
            return w;
        };
        return JapaneseSpeech::create(std::move(sink), o, error);
    };
    // An engine that cannot start after all leaves the tape as a program without speech has it.
    auto failed = [this](const QString& error) {
        qWarning("%s", qUtf8Printable(error));
        QTimer::singleShot(0, this, [this] { tape_->InitTape(nullptr); });
    };
    return std::make_unique<LazySpeech>(std::move(make), std::move(failed));
}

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
    lockWindow(board_.get(), true);
    lockWindow(panel_.get(), true);
    qxp::runDialog(*options_);
    lockWindow(board_.get(), false);
    lockWindow(panel_.get(), false);
    route_->showCurrentStop();
    run_->model().release(run::RunModel::Hold::Options);
}

void AppRoot::showVersion() {
    const QString text = panel::versionText(platform::executableBaseName(), QDate::currentDate().year());
    run_->model().hold(run::RunModel::Hold::Options);
    lockWindow(board_.get(), true);
    qxp::Call_dlg110(panel_.get(), 1, text);
    lockWindow(board_.get(), false);
    run_->model().release(run::RunModel::Hold::Options);
}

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

    sound_->CloseAllSnd();
    b.ZeroFareCells();
    ModelSetup();

    // The panel's Load: the board's caption, the keypad's shape, the speech engine.
    b.setWindowTitle(QStringLiteral("ルクシアソフト - 型番:") + platform::executableBaseName());
    p.shapeKeypad();
    tape_->InitTape(createSpeech());
    p.show();
    p.raise();

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    b.move(0, 0);
    const QSize outer = p.frameGeometry().size();
    p.move(area.width() - outer.width(), area.height() - outer.height());

    // The factor of the last run, before the settings file puts the board where it stood.
    display_->restore();
    b.shapeWindow();
    b.update();

    // An installed copy begins a user's first settings from its sample settings; relative sound
    // names are then looked for beside that file first.
    if (layout_.installed)
        settingsfile::seedSettingsFile(layout_.seedPath, ini_->filePath(), b.GetFormInfo(), p.GetCtrlDataInfo());
    if (!ini_->filePath().isEmpty()) sound_->setRelativeFolder(QFileInfo(ini_->filePath()).absolutePath());
    ini_->LoadSettingsFile();
    keepReachable(b);
    keepReachable(p);

    b.show();
    console_->start();
    readings_->start();
    remote_->start();
    return true;
}

}  // namespace fb
