/*
 * Keeps the console's display page, the board window and the stored settings in step for zoom,
 * full screen, captions and languages. The page's requests go to the board or into the settings,
 * and the results come back to the page through board signals and setting watchers, so a change
 * made elsewhere shows there too. restore() applies the stored zoom and screen. Captions and stop
 * names in other languages also need followRoute(): before it, the captions are left alone and the
 * stop names come out empty.
 */
#include "app/DisplayWiring.h"

#include "stops/StopsFile.h"

#include "base/Paths.h"
#include "board/BoardLayout.h"
#include "board/BoardSettings.h"
#include "board/BoardWindow.h"
#include "board/BoardZoom.h"
#include "board/TicketNumbers.h"
#include "console/ConsoleWindow.h"
#include "console/DisplayPage.h"
#include "controls/stopname/LanguageFaces.h"
#include "route/FareTable.h"
#include "route/RouteController.h"
#include "settings/SettingsRecord.h"
#include "stops/RouteStops.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QtGlobal>

namespace fb::app {

// The page has its own copies of these limits. The build stops when they drift from the board's,
// as the page could otherwise offer a value outside the board's range.
static_assert(console::DisplayPage::kMinZoom == board::kMinZoom && console::DisplayPage::kMaxZoom == board::kMaxZoom);
static_assert(console::DisplayPage::kMinLanguageSeconds == controls::chimei::kMinLanguageSeconds &&
              console::DisplayPage::kMaxLanguageSeconds == controls::chimei::kMaxLanguageSeconds);

DisplayWiring::DisplayWiring(base::UserSettings& settings, board::BoardWindow& board, console::ConsoleWindow& console,
                             QObject* parent)
    : QObject(parent), settings_(settings), board_(board),
      page_(new console::DisplayPage(QSize(board::kBoardWidth, board::kBoardHeight))) {
    console.addPage(page_, QStringLiteral("表示"));
    // The signals connected below tell only of changes, so the page is given the board's present
    // state first.
    page_->showZoom(board_.zoom());
    page_->showFullScreen(board_.isFullScreenBoard());

    connect(page_, &console::DisplayPage::zoomRequested, &board_, &board::BoardWindow::setZoom);
    connect(page_, &console::DisplayPage::fullScreenRequested, &board_, &board::BoardWindow::setFullScreenBoard);
    connect(page_, &console::DisplayPage::screenChosen, this, [this](const QString& name) {
        board_.setFullScreenScreen(name);
        settings_.set(board::keys::kScreen, name);
        // Full screen already: over to the screen just chosen.
        if (board_.isFullScreenBoard()) {
            board_.setFullScreenBoard(false);
            board_.setFullScreenBoard(true);
        }
    });
    // The page is shown the factor the board reports, not the one it asked for, and a zoom changed
    // by other means is stored as well.
    connect(&board_, &board::BoardWindow::zoomChanged, this, [this](int factor) {
        page_->showZoom(factor);
        settings_.set(board::keys::kZoom, factor);
    });
    connect(&board_, &board::BoardWindow::fullScreenChanged, page_, &console::DisplayPage::showFullScreen);

    // Any stored value other than "stops" counts as ticket numbers.
    page_->showBoardingStops(settings_.get(board::keys::kCaptions) == QLatin1String("stops"));
    // showRouteCaptions() takes the mode from the page, not from the setting. Writing the key from
    // elsewhere therefore does not redraw the captions.
    connect(page_, &console::DisplayPage::boardingStopsChosen, this, [this](bool stops) {
        settings_.set(board::keys::kCaptions, stops ? QStringLiteral("stops") : QStringLiteral("numbers"));
        showRouteCaptions();
    });

    applyLanguages();
    // Only stores the choice, for example as "en,ko". The watcher on the key does the applying, so
    // a change from the page takes the same path as one from anywhere else.
    connect(page_, &console::DisplayPage::languagesChosen, this, [this](const QStringList& languages) {
        settings_.set(board::keys::kLanguages, languages.join(QLatin1Char(',')));
    });
    connect(page_, &console::DisplayPage::languageSecondsChosen, this,
            [this](int seconds) { settings_.set(board::keys::kLanguageSeconds, seconds); });
    // However the keys change (the page, the remote's console, a test), the board follows at once.
    base::onChange(settings_, board::keys::kLanguages, this, [this](const QString&) { applyLanguages(); });
    base::onChange(settings_, board::keys::kLanguageSeconds, this, [this](int) { applyLanguages(); });
    // The board fetches the names through this callback when it wants them. It captures this
    // object, which must therefore live until the board's last call.
    board_.setStopNames([this](const QString& boardName) { return stopNamesOf(boardName); });

    // Monitors come and go, and change their sizes.
    listScreens();
    connect(qApp, &QGuiApplication::screenAdded, this, &DisplayWiring::listScreens);
    connect(qApp, &QGuiApplication::screenRemoved, this, &DisplayWiring::listScreens);
}

// The zoom gets back to the page through zoomChanged. The choice of screen has no such signal
// here, so the page is told directly.
void DisplayWiring::restore() {
    board_.setZoom(settings_.get(board::keys::kZoom));
    const QString screen = settings_.get(board::keys::kScreen);
    board_.setFullScreenScreen(screen);
    page_->showScreen(screen);
}

// Only the addresses are kept, so all three objects must outlive their use here and later changes
// to them are seen. The captions are drawn at once, because a route may already be set.
void DisplayWiring::followRoute(const route::RouteController& route, const route::FareTable& fares,
                                const settings::SettingsRecord& options) {
    route_ = &route;
    fares_ = &fares;
    options_ = &options;
    connect(&route, &route::RouteController::positionChanged, this, &DisplayWiring::showRouteCaptions);
    showRouteCaptions();
}

void DisplayWiring::showRouteCaptions() {
    if (!route_) return;
    // Captions are made only for a set route with fare rows whose folder holds routes.csv. The
    // folder is looked at on each call, since the options may point elsewhere by then.
    const bool imported = route_->routeSet() && fares_->FareCount > 0 &&
                          QFileInfo(base::findInFolder(options_->FareDataDir, QStringLiteral("routes.csv"))).isFile();
    if (!imported) {
        // The board is told with an empty list, so that the captions of the route before do not
        // stay.
        board_.showRouteCaptions({});
        return;
    }
    std::vector<board::RowTicket> rows;
    // Fare rows count from 1: with a FareCount of 3, rows 1, 2 and 3 are read.
    for (int r = 1; r <= fares_->FareCount; ++r)
        rows.push_back({fares_->FareRows(r).TicketNumber, fares_->FareRows(r).StopName});
    board_.showRouteCaptions(board::routeCaptionTexts(rows, page_->boardingStops()
                                                                ? board::RouteCaptionMode::BoardingStops
                                                                : board::RouteCaptionMode::TicketNumbers));
}

// Brings board and page to the stored languages and seconds. It reads both keys each time, so it
// does not matter which of them changed.
void DisplayWiring::applyLanguages() {
    const QStringList languages = board::keys::storedLanguages(settings_);
    const int seconds = settings_.get(board::keys::kLanguageSeconds);
    board_.setLanguages(languages, seconds);
    page_->showLanguages(languages);
    page_->showLanguageSeconds(seconds);
    const QStringList notes = controls::chimei::missingFaceMessages(languages);
    // The page gets the whole list on each call, so an empty one takes away notes that no longer
    // apply. Only the log line is held back by toldFonts_, which is keyed by the message text.
    page_->showFontNotes(notes);
    // Each missing font is told once a run, on the page for as long as it is switched on.
    for (const QString& n : notes)
        if (!toldFonts_.contains(n)) {
            toldFonts_.insert(n);
            qWarning("%s", qUtf8Printable(n));
        }
}

// Gives the other-language names of the stop the board is showing, or nothing when there is no
// route or the asked name is not that of the current row.
std::vector<controls::chimei::LanguageTurn::Line> DisplayWiring::stopNamesOf(const QString& boardName) {
    if (!route_ || !route_->routeSet() || fares_->FareCount <= 0) return {};
    QStringList boardNames;
    for (int r = 1; r <= fares_->FareCount; ++r) boardNames << fares_->FareRows(r).StopName;
    const int number = route::routeNumberText(fares_->RouteText).toInt();
    // Read again when the file changed, so that a route imported again under the same number shows
    // its new names at once.
    const QString path = base::findInFolder(options_->FareDataDir, stops::stopsFileName(number));
    const QFileInfo file(path);
    // The names on the board are part of the key, because the loaded stops were matched against
    // them: a changed fare table makes the old match stale even if the stops file is the same.
    if (path != readStops_.path || file.lastModified() != readStops_.modified || file.size() != readStops_.size ||
        boardNames != readStops_.boardNames)
        readStops_ = {path, file.lastModified(), file.size(), boardNames,
                      stops::loadRouteStops(options_->FareDataDir, number, boardNames)};
    const stops::RouteStops& stops = readStops_.stops;
    // The row shown is the one after the position (RouteController::DispData).
    const stops::RouteStop* stop = stops.row(fares_->FarePos + 1);
    // The same position can be asked about under another name. No translation is better than that
    // of a different stop.
    if (!stop || stop->boardName != boardName) return {};
    return {{QStringLiteral("en"), stop->nameEn},
            {QStringLiteral("ko"), stop->nameKo},
            {QStringLiteral("zh-Hans"), stop->nameZhHans},
            {QStringLiteral("zh-Hant"), stop->nameZhHant}};
}

void DisplayWiring::listScreens() {
    QList<console::DisplayPage::Screen> screens;
    for (QScreen* s : QGuiApplication::screens()) {
        screens.push_back({s->name(), s->geometry().size(), board::fullScreenFactor(s->geometry().size())});
        // This runs again for each change and meets the same screens. Without UniqueConnection
        // every run would add a connection, and one size change would then rebuild the list
        // several times.
        connect(s, &QScreen::geometryChanged, this, &DisplayWiring::listScreens, Qt::UniqueConnection);
    }
    page_->setScreens(screens);
}

}  // namespace fb::app
