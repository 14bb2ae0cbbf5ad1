#pragma once
// The page 「読み」 as the program wires it: the stops of the library's feeds with their readings,
// the dictionary of the speech for stops without one, 「試聴」 through the tape's speech engine (■
// on the panel stops it too), the feed shown kept in the console's settings, and no reading
// changed while an import may replace the feed's folder (nor an import started while one is).
// It holds the program's list of the user's words 「ことば」 (words()): the voices ask it through
// words().source() and give every text to speech::spokenForm with what it gives.

#include "base/UserSettings.h"

#include <QObject>
#include <QString>

#include <memory>

namespace fb::console {
class ReadingsController;
class ReadingsPage;
class WordsController;
}  // namespace fb::console

namespace fb::speech {
class WordList;
}  // namespace fb::speech

namespace fb::announce {
class AnnouncementTape;
}  // namespace fb::announce

namespace fb::route {
class FareTable;
class RouteController;
}  // namespace fb::route

namespace fb::settings {
struct SettingsRecord;
}  // namespace fb::settings

namespace fb::app {

class ConsoleWiring;

class ReadingsWiring : public QObject {
    Q_OBJECT
public:
    ReadingsWiring(base::UserSettings& settings, ConsoleWiring& console, announce::AnnouncementTape& tape,
                   const route::RouteController& route, const settings::SettingsRecord& options,
                   const route::FareTable& fares, QString libraryRoot, QObject* parent = nullptr);
    ~ReadingsWiring() override;

    // Once the windows are up: the feeds of the library are read when the console first needs the
    // library (ConsoleWiring::libraryNeeded), or at once when it already has.
    void start();

    console::ReadingsPage& page() { return *page_; }
    console::ReadingsController& controller() { return *controller_; }
    // The user's words, kept per user; source() hands them to a voice on any thread.
    speech::WordList& words() { return *words_; }

private:
    ConsoleWiring& console_;
    console::ReadingsPage* page_;  // in the console, which shows it
    std::unique_ptr<console::ReadingsController> controller_;
    std::unique_ptr<speech::WordList> words_;
    std::unique_ptr<console::WordsController> wordsController_;
};

}  // namespace fb::app
