/*
 * Loads the remote control module when it is first needed and joins it to the console, the panel
 * and the message box. An empty holder page goes into the console at once; the module is looked
 * for when that page is shown, when the server or the page is asked for, or at the start if the
 * setting is on. Its component works on the backend, which gets route searches and choices
 * answered by an adapter over the console's own library. Loading is tried once, and a failure
 * leaves its reason on the holder page.
 */
#include "app/RemoteWiring.h"

#include "app/ConsoleWiring.h"
#include "app/PanelRemoteBackend.h"
#include "base/InstallLayout.h"
#include "console/ConsoleWindow.h"
#include "console/RouteLibraryController.h"
#include "modules/RemoteModule.h"
#include "remote/RemoteComponent.h"
#include "settings/SettingsRecord.h"
#include "ui/MessageBox.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QVBoxLayout>

namespace fb::app {

namespace {

// The console's library, searched with the console's own filter, its routes set as its page sets them.
class ConsoleLibrary final : public RemoteLibrary {
public:
    explicit ConsoleLibrary(ConsoleWiring& console) : console_(console) {}

    remote::RouteSearch find(const QString& query, int limit) override {
        remote::RouteSearch out;
        const auto lib = console_.library().library();
        if (!lib) {
            // Not read yet: read as when the console first opens, and the remote asks again.
            console_.needLibrary();
            out.why = QStringLiteral("路線ライブラリーを読み込んでいます。少し待ってからもう一度探してください。");
            return out;
        }
        out.available = true;
        const std::vector<int> hits = lib->filter.match(query);
        // The total counts all matches while the routes stop at the limit, so the caller can tell
        // that there are more: 120 hits with a limit of 50 give a total of 120 and 50 routes.
        out.total = static_cast<int>(hits.size());
        for (int i : hits) {
            if (static_cast<int>(out.routes.size()) >= limit) break;
            const library::LibraryRoute& r = lib->routes[static_cast<size_t>(i)];
            out.routes.push_back(
                {r.feed, r.number, r.routeName, r.headsign, r.firstStop, r.lastStop, r.agency, r.stops});
        }
        return out;
    }

    // The checks run from the cheapest to the one that acts: library read, route found, number
    // unique, nothing against its folder, and last the console's own choice, which sets the route.
    // Until then nothing has changed, and ready is handed on only with that last step.
    remote::Outcome choose(const QString& feed, int number, std::function<bool()> ready) override {
        const auto lib = console_.library().library();
        if (!lib)
            return remote::Outcome::refused(
                QStringLiteral("unavailable"),
                QStringLiteral("路線ライブラリーを読み込んでいます。少し待ってからもう一度選んでください。"));
        const library::LibraryRoute* found = nullptr;
        int alike = 0;
        for (const library::LibraryRoute& r : lib->routes)
            if (r.number == number && (feed.isEmpty() || r.feed == feed)) {
                // The first match is kept and later ones are only counted. An empty feed matches
                // every feed, so a number found in two feeds gives 2 and is refused below instead
                // of one being picked.
                found = found ? found : &r;
                ++alike;
            }
        if (!found)
            return remote::Outcome::refused(
                QStringLiteral("no_route"),
                feed.isEmpty()
                    ? QStringLiteral("系統 %1 は路線ライブラリーにありません。").arg(number)
                    : QStringLiteral("系統 %1 はフィード「%2」にありません。").arg(number).arg(feed.left(64)));
        if (alike > 1)
            return remote::Outcome::refused(
                QStringLiteral("ambiguous"),
                QStringLiteral("系統 %1 はいくつものフィードにあります。「feed」でフィードを選んでください。")
                    .arg(number));
        if (std::optional<remote::Outcome> no =
                routeRefusal(found->folder, QString::number(number), QStringLiteral("1")))
            return *no;
        if (!console_.chooseRoute(*found, std::move(ready)))
            return remote::Outcome::refused(
                QStringLiteral("disabled"),
                QStringLiteral("いまは集中操作盤の系統入力が使えないため、系統 %1 を設定できません。").arg(number));
        return remote::Outcome::ok();
    }

private:
    ConsoleWiring& console_;
};

constexpr char kRemoteModuleName[] = "fareboard-remote.so";

}  // namespace

QStringList remoteModuleCandidates() {
#ifdef FB_MODULE_BUILD_DIR
    return base::moduleCandidates(QString::fromLatin1(kRemoteModuleName), QStringLiteral(FB_MODULE_BUILD_DIR));
#else
    return base::moduleCandidates(QString::fromLatin1(kRemoteModuleName), {});
#endif
}

RemoteWiring::RemoteWiring(base::UserSettings& settings, console::ConsoleWindow& console, panel::PanelDoor& door,
                           panel::ControlPanel& panel, board::BoardWindow& board, const route::FareTable& fares,
                           const settings::SettingsRecord& options, ui::MessageBoxSink& messages, QObject* parent)
    : QObject(parent), settings_(settings), messages_(messages),
      backend_(std::make_unique<PanelRemoteBackend>(door, panel, board, fares)), candidates_(remoteModuleCandidates()) {
    // The folder is read from the options at each call, so a change made later is seen without
    // wiring this again.
    backend_->setRouteFolder([&options] { return options.FareDataDir; });
    // The hook holds a bare pointer to the backend, which is why the destructor clears it before
    // anything is destroyed.
    messages_.instead = [b = backend_.get()](const QString& text) { return b->takeMessage(text); };
    holder_ = new QWidget;
    holder_->setObjectName(QStringLiteral("RemoteHolder"));
    auto* layout = new QVBoxLayout(holder_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* problem = new QLabel(holder_);
    problem->setObjectName(QStringLiteral("remoteModuleProblem"));
    problem->setWordWrap(true);
    problem->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    problem->setVisible(false);
    layout->addWidget(problem);
    // Lets eventFilter() see the holder's first Show, which is what brings the module in.
    holder_->installEventFilter(this);
    console.addPage(holder_, QStringLiteral("リモート"));
}

RemoteWiring::~RemoteWiring() {
    messages_.instead = nullptr;
    // The backend has a bare pointer to the library adapter, so it lets go of it before either of
    // them is destroyed.
    backend_->setLibrary(nullptr);
    // The page refers to the server and goes first, out of the console that shows it; the server
    // refers to the backend.
    component_.reset();
    delete holder_.data();
}

// Returns true once the component exists. The attempt is marked before the search, so a failed one
// is not repeated for the life of this object. Candidates are tried in order: one that is not a
// file is passed over in silence, one that does not load or does not match leaves its reason and
// the next is tried.
bool RemoteWiring::load() {
    if (component_) return true;
    if (tried_ || !holder_) return false;
    tried_ = true;
    QString why;
    for (const QString& path : candidates_) {
        if (!QFileInfo(path).isFile()) continue;
        // Never unloaded: the server and its page live as long as the program.
        QLibrary lib(path);
        if (!lib.load()) {
            why = lib.errorString();
            continue;
        }
        auto entry = reinterpret_cast<fb_remote_entry_fn>(lib.resolve(FB_REMOTE_MODULE_ENTRY));
        const fb_remote_api* api = entry ? entry() : nullptr;
        // C++ and Qt objects cross this boundary, so both numbers have to equal the ones this
        // program was built with. The ABI number is compared before the other fields are read.
        if (!api || api->abi != FB_REMOTE_MODULE_ABI || api->qtVersion != QT_VERSION || !api->create) {
            why = QStringLiteral("このプログラムと版が合いません");
            continue;
        }
        component_.reset(api->create(*backend_, settings_));
        break;
    }
    auto* problem = holder_->findChild<QLabel*>(QStringLiteral("remoteModuleProblem"));
    if (!component_) {
        const QString where = candidates_.isEmpty() ? QString::fromLatin1(kRemoteModuleName) : candidates_.first();
        // The reason is that of the last candidate that failed. With none noted, the module is
        // reported as not found, under the first candidate's path.
        problem_ = why.isEmpty() ? QStringLiteral(
                                       "リモート操作のモジュール %1 が見つからないため、リモート操作は使えません。"
                                       "ほかの機能はそのまま使えます。")
                                       .arg(where)
                                 : QStringLiteral(
                                       "リモート操作のモジュール %1 を読み込めないため、リモート操作は使えません(%2)。"
                                       "ほかの機能はそのまま使えます。")
                                       .arg(where, why);
        problem->setText(problem_);
        problem->setVisible(true);
        return false;
    }
    QWidget* page = component_->page();
    holder_->layout()->addWidget(page);
    // A child added to a parent already on the screen is not visible at once, so it is shown here.
    if (holder_->isVisible()) page->show();
    // If start() ran before the module came, its restore is made up for here; otherwise start()
    // does it.
    if (started_) component_->restore();
    return true;
}

bool RemoteWiring::eventFilter(QObject* watched, QEvent* event) {
    if (watched == holder_ && event->type() == QEvent::Show) load();
    return QObject::eventFilter(watched, event);
}

// Asking for the server loads the module if need be; the result is null when that fails.
remote::RemoteServer* RemoteWiring::server() { return load() ? &component_->server() : nullptr; }
PanelRemoteBackend& RemoteWiring::backend() { return *backend_; }

QWidget& RemoteWiring::page() {
    load();
    return *holder_;
}

void RemoteWiring::useLibrary(ConsoleWiring& console) {
    library_ = std::make_unique<ConsoleLibrary>(console);
    backend_->setLibrary(library_.get());
}

void RemoteWiring::start() {
    // Set before load() is called below, because load() restores the component only when it finds
    // this set.
    started_ = true;
    if (component_)
        component_->restore();
    else if (settings_.get(remote::keys::kEnabled))
        load();  // left on: the module comes now, so that the server is up with the windows
}

void RemoteWiring::stop() {
    if (component_) component_->stop();
}

}  // namespace fb::app
