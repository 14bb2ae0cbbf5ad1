#include "app/ReadingsWiring.h"

#include "announce/AnnouncementTape.h"
#include "announce/KanaReading.h"
#include "app/ConsoleWiring.h"
#include "console/ConsoleSettings.h"
#include "console/ConsoleWindow.h"
#include "console/ReadingsController.h"
#include "console/ReadingsPage.h"
#include "console/RouteLibraryController.h"
#include "console/WordsController.h"
#include "route/FareTable.h"
#include "route/RouteController.h"
#include "settings/SettingsRecord.h"
#include "speech/SpeechEngine.h"
#include "speech/UserWords.h"

#include <QFileInfo>

#include <mutex>

namespace fb::app {

namespace {

// The speech's dictionary for the page's reader thread: opened once, on the first stop without a
// reading, and kept by whoever still reads with it.
struct SharedDictionary {
    std::once_flag opened;
    std::unique_ptr<announce::KanaReading> reading;
    QString toKana(const QString& text) {
        std::call_once(opened, [this] { reading = announce::KanaReading::open(); });
        return reading ? reading->toKana(text) : QString();
    }
};

}  // namespace

ReadingsWiring::ReadingsWiring(base::UserSettings& settings, ConsoleWiring& console, announce::AnnouncementTape& tape,
                               const route::RouteController& route, const settings::SettingsRecord& options,
                               const route::FareTable& fares, QString libraryRoot, QObject* parent)
    : QObject(parent), console_(console), page_(new console::ReadingsPage) {
    console.window().addPage(page_, QStringLiteral("読み"));

    console::ReadingVoice voice;
    auto dictionary = std::make_shared<SharedDictionary>();
    voice.dictionary = [dictionary](const QString& text) { return dictionary->toKana(text); };
    // The tape's engine: the panel's ■ cuts a hearing short as it cuts an announcement.
    voice.speak = [&tape](const QString& text) {
        speech::SpeechEngine* e = tape.engine();
        if (!e) return false;
        e->cut();
        e->say(speech::Utterance{text, QStringLiteral("ja"), {}});
        return true;
    };
    voice.stop = [&tape] {
        if (speech::SpeechEngine* e = tape.engine()) e->cut();
    };
    voice.speaking = [&tape] {
        const speech::SpeechEngine* e = tape.engine();
        return e && e->speaking();
    };
    auto speak = voice.speak;
    controller_ = std::make_unique<console::ReadingsController>(*page_, std::move(libraryRoot), std::move(voice));
    words_ = std::make_unique<speech::WordList>(settings);
    wordsController_ = std::make_unique<console::WordsController>(*page_, *words_, std::move(speak));
    controller_->preferredFeed = settings.get(console::ConsoleSettings::kReadingsFeed);
    controller_->boardRoute = [&route, &options, &fares] {
        console::BoardRoute b;
        if (!route.routeSet()) return b;
        b.folder = options.AnnounceDataDir;
        b.number = route::routeNumberText(fares.RouteText).toInt();
        return b;
    };

    connect(controller_.get(), &console::ReadingsController::feedShown, this,
            [&settings](const QString& feed) { settings.set(console::ConsoleSettings::kReadingsFeed, feed); });
    // An import and a change of readings never run on one folder at once: the import would put
    // the folder back as it found it, or carry over readings half written.
    console::RouteLibraryController& library = console.library();
    connect(&library, &console::RouteLibraryController::importStarted, this,
            [this] { controller_->setImportRunning(true); });
    connect(&library, &console::RouteLibraryController::importEnded, this, [this](const library::ImportOutcome& o) {
        controller_->setImportRunning(false);
        if (o.ok) controller_->refresh(QFileInfo(o.feedFolder).fileName());  // the feed just imported
    });
    connect(controller_.get(), &console::ReadingsController::changeRunningChanged, this, [&library](bool running) {
        library.holdImports(
            running ? QStringLiteral("読みを書き直しているあいだは読み込めません。終わってからもう一度どうぞ。")
                    : QString());
    });
    // The route list finds routes by the readings too.
    connect(controller_.get(), &console::ReadingsController::readingChanged, &library,
            [&library] { library.rescan(); });
}

ReadingsWiring::~ReadingsWiring() = default;

// The readings (and the dictionary for stops without one) are read with the library, when the
// console first needs it.
void ReadingsWiring::start() {
    if (console_.libraryWasNeeded()) {
        controller_->refresh();
        return;
    }
    connect(
        &console_, &ConsoleWiring::libraryNeeded, controller_.get(), [this] { controller_->refresh(); },
        Qt::SingleShotConnection);
}

}  // namespace fb::app
