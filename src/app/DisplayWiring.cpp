#include "app/DisplayWiring.h"

#include "base/Paths.h"
#include "board/BoardLayout.h"
#include "board/BoardSettings.h"
#include "board/BoardWindow.h"
#include "board/BoardZoom.h"
#include "board/TicketNumbers.h"
#include "console/ConsoleWindow.h"
#include "console/DisplayPage.h"
#include "route/FareTable.h"
#include "route/RouteController.h"
#include "settings/SettingsRecord.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace fb::app {

static_assert(console::DisplayPage::kMinZoom == board::kMinZoom && console::DisplayPage::kMaxZoom == board::kMaxZoom);

DisplayWiring::DisplayWiring(base::UserSettings& settings, board::BoardWindow& board, console::ConsoleWindow& console,
                             QObject* parent)
    : QObject(parent), settings_(settings), board_(board),
      page_(new console::DisplayPage(QSize(board::kBoardWidth, board::kBoardHeight))) {
    console.addPage(page_, QStringLiteral("表示"));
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
    connect(&board_, &board::BoardWindow::zoomChanged, this, [this](int factor) {
        page_->showZoom(factor);
        settings_.set(board::keys::kZoom, factor);
    });
    connect(&board_, &board::BoardWindow::fullScreenChanged, page_, &console::DisplayPage::showFullScreen);

    page_->showBoardingStops(settings_.get(board::keys::kCaptions) == QLatin1String("stops"));
    connect(page_, &console::DisplayPage::boardingStopsChosen, this, [this](bool stops) {
        settings_.set(board::keys::kCaptions, stops ? QStringLiteral("stops") : QStringLiteral("numbers"));
        showRouteCaptions();
    });

    // Monitors come and go, and change their sizes.
    listScreens();
    connect(qApp, &QGuiApplication::screenAdded, this, &DisplayWiring::listScreens);
    connect(qApp, &QGuiApplication::screenRemoved, this, &DisplayWiring::listScreens);
}

void DisplayWiring::restore() {
    board_.setZoom(settings_.get(board::keys::kZoom));
    const QString screen = settings_.get(board::keys::kScreen);
    board_.setFullScreenScreen(screen);
    page_->showScreen(screen);
}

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
    const bool imported = route_->routeSet() && fares_->FareCount > 0 &&
                          QFileInfo(base::findInFolder(options_->FareDataDir, QStringLiteral("routes.csv"))).isFile();
    if (!imported) {
        board_.showRouteCaptions({});
        return;
    }
    std::vector<board::RowTicket> rows;
    for (int r = 1; r <= fares_->FareCount; ++r)
        rows.push_back({fares_->FareRows(r).TicketNumber, fares_->FareRows(r).StopName});
    board_.showRouteCaptions(board::routeCaptionTexts(rows, page_->boardingStops()
                                                                ? board::RouteCaptionMode::BoardingStops
                                                                : board::RouteCaptionMode::TicketNumbers));
}

void DisplayWiring::listScreens() {
    QList<console::DisplayPage::Screen> screens;
    for (QScreen* s : QGuiApplication::screens()) {
        screens.push_back({s->name(), s->geometry().size(), board::fullScreenFactor(s->geometry().size())});
        connect(s, &QScreen::geometryChanged, this, &DisplayWiring::listScreens, Qt::UniqueConnection);
    }
    page_->setScreens(screens);
}

}  // namespace fb::app
