/*
 * Joins the operator's console window to the rest of the program: it opens the window from a
 * shortcut, the tray or the stored setting, and turns a route picked in the library into a route
 * set on the panel. A pick runs through chooseRoute(), which makes its checks first, then writes
 * the route's folder into the options, then has the panel door enter the number. The library is
 * scanned at the first need, such as the console being shown. start() follows construction, and
 * remember() writes the window's state back to the settings.
 */
#include "app/ConsoleWiring.h"

#include "app/ProgramIcon.h"
#include "console/ConsoleSettings.h"
#include "console/ConsoleWindow.h"
#include "console/RouteLibraryController.h"
#include "console/RouteListModel.h"
#include "console/RoutePage.h"
#include "gtfs/GtfsImport.h"
#include "options/OptionsDialog.h"
#include "panel/ControlPanel.h"
#include "panel/PanelDoor.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>

namespace fb::app {

ConsoleWiring::ConsoleWiring(base::UserSettings& settings, options::OptionsDialog& options, panel::ControlPanel& panel,
                             panel::PanelDoor& door, QWidget& board, QString libraryRoot, QObject* parent)
    : QObject(parent), settings_(settings), options_(options), panel_(panel), door_(door),
      window_(std::make_unique<console::ConsoleWindow>()) {
    routePage_ = new console::RoutePage;
    window_->addPage(routePage_, QStringLiteral("路線"));
    library_ = std::make_unique<console::RouteLibraryController>(*routePage_, std::move(libraryRoot));
    routePage_->feedDialogFolder = settings_.get(console::ConsoleSettings::kFeedFolder);
    connect(routePage_, &console::RoutePage::importRequested, this,
            [this] { settings_.set(console::ConsoleSettings::kFeedFolder, routePage_->feedDialogFolder); });
    // The result can be dropped here, because chooseRoute() puts its refusals on the page itself.
    connect(library_.get(), &console::RouteLibraryController::routeChosen, this,
            [this](const library::LibraryRoute& route) { chooseRoute(route); });
    connect(window_.get(), &console::ConsoleWindow::shownChanged, this, [this](bool shown) {
        if (shown) needLibrary();
    });
    connect(routePage_, &console::RoutePage::pageWanted, this, [this] { window_->showPage(routePage_); });

    // Ctrl+K wherever the operator's hands are: on the board or on the panel.
    for (QWidget* w : {&board, static_cast<QWidget*>(&panel)}) {
        auto* k = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), w, [this] { open(); });
        // A window shortcut fires only while its parent's window is active, so the board and the
        // panel need one each.
        k->setContext(Qt::WindowShortcut);
    }
}

ConsoleWiring::~ConsoleWiring() = default;

void ConsoleWiring::start() {
    addTray();
    if (settings_.get(console::ConsoleSettings::kOpen)) open();
}

void ConsoleWiring::needLibrary() {
    if (libraryNeeded_) return;
    // Set before the scan, so that a call arriving during it returns at once. The scan and the
    // signal happen once in the life of this object.
    libraryNeeded_ = true;
    library_->rescan();
    emit libraryNeeded();
}

void ConsoleWiring::open() {
    if (!window_->isVisible()) {
        const QByteArray geometry = settings_.get(console::ConsoleSettings::kGeometry);
        // restoreGeometry() returns false for bytes it cannot use, so a damaged value falls back
        // to centring just as a missing one does.
        if (geometry.isEmpty() || !window_->restoreGeometry(geometry)) {
            // First time: the middle of the screen, clear of the board at the top left.
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                // move() places the window's frame, so the frame's rectangle is the one centred. A
                // frame of 800x600 in an available area of 1920x1040 at the origin lands at (560,
                // 220).
                QRect r = window_->frameGeometry();
                r.moveCenter(screen->availableGeometry().center());
                window_->move(r.topLeft());
            }
        }
    }
    window_->present();
}

// Call this while the console is still as the operator left it: once it has been hidden for the
// shut-down, kOpen would be stored as false.
void ConsoleWiring::remember() {
    settings_.set(console::ConsoleSettings::kOpen, window_->isVisible());
    settings_.set(console::ConsoleSettings::kGeometry, window_->saveGeometry());
    settings_.sync();
}

void ConsoleWiring::addTray() {
    if (tray_ || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    tray_ = new QSystemTrayIcon(programIcon(), this);
    tray_->setToolTip(QStringLiteral("運賃表示器シミュレーター"));
    auto* menu = new QMenu;
    // The tray icon does not take ownership of its menu, hence the parent. Qt::Popup is passed
    // again because setParent() without flags would turn the menu into a plain child widget.
    menu->setParent(window_.get(), Qt::Popup);  // dies with the console
    menu->addAction(QStringLiteral("運行コンソール (Ctrl+K)"), this, &ConsoleWiring::open);
    menu->addAction(QStringLiteral("集中操作盤"), this, [this] {
        panel_.show();
        panel_.raise();
        panel_.activateWindow();
    });
    tray_->setContextMenu(menu);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger) open();
    });
    tray_->show();
}

// Both checks come before the first change, so a refusal leaves options and panel untouched. True
// means that the checks passed and the entry was handed to the door, together with ready.
bool ConsoleWiring::chooseRoute(const library::LibraryRoute& route, std::function<bool()> ready) {
    // A keypad the panel would refuse leaves the folders as they were too.
    if (!door_.routeEntryUsable()) {
        routePage_->showMessage(
            QStringLiteral("いまは集中操作盤の系統入力が使えないため、系統 %1 を設定できません"
                           "(表示消去中・設定中・系統設定の途中などは、終わってからもう一度選んでください)。")
                .arg(route.number),
            true);
        return false;
    }
    // A missing or damaged fare file is said here, naming it; the panel would only blame the section.
    if (const QString problem = library::fareFileProblem(route); !problem.isEmpty()) {
        routePage_->showMessage(problem, true);
        return false;
    }
    // Starting from the current options keeps the fields that a route does not decide.
    settings::SettingsRecord s = options_.GetOptionInfo();
    s.FareDataDir = route.folder;
    s.AnnounceDataDir = route.folder;
    const QString plugin = route.folder + QLatin1Char('/') + gtfs::kTicketPluginFile;
    // True only for a plug-in file that exists and is not the one in use. A second route from the
    // same folder therefore keeps the company names, and a folder without the file keeps the
    // plug-in set before.
    const bool newPlugin = QFileInfo(plugin).isFile() && plugin != s.TicketPluginPath;
    if (newPlugin) {
        s.TicketPluginPath = plugin;
        panel_.clearCompanies();  // the feed's operator replaces the names of the plug-in before
    }
    // Stored before the number is entered, so that the entry finds this route's folder in the
    // options.
    options_.SetOptionInfo(s);
    if (newPlugin) options_.SetProp();
    door_.enterRoute(QString::number(route.number), QStringLiteral("1"), std::move(ready));
    routePage_->showMessage(
        QStringLiteral("系統 %1「%2」を設定しました。").arg(route.number).arg(console::chosenRouteTitle(route)));
    return true;
}

}  // namespace fb::app
