#include "app/DisplayWiring.h"

#include "board/BoardLayout.h"
#include "board/BoardSettings.h"
#include "board/BoardWindow.h"
#include "board/BoardZoom.h"
#include "console/ConsoleWindow.h"
#include "console/DisplayPage.h"

#include <QGuiApplication>
#include <QScreen>

namespace fb {

static_assert(console::DisplayPage::kMinZoom == board::kMinZoom && console::DisplayPage::kMaxZoom == board::kMaxZoom);

DisplayWiring::DisplayWiring(platform::UserSettings& settings, board::BoardWindow& board,
                             console::ConsoleWindow& console, QObject* parent)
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

void DisplayWiring::listScreens() {
    QList<console::DisplayPage::Screen> screens;
    for (QScreen* s : QGuiApplication::screens()) {
        screens.push_back({s->name(), s->geometry().size(), board::fullScreenFactor(s->geometry().size())});
        connect(s, &QScreen::geometryChanged, this, &DisplayWiring::listScreens, Qt::UniqueConnection);
    }
    page_->setScreens(screens);
}

}  // namespace fb
