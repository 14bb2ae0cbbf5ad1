#include "app/RemoteWiring.h"

#include "app/ConsoleWiring.h"
#include "app/PanelRemoteBackend.h"
#include "console/ConsoleWindow.h"
#include "console/RouteLibraryController.h"
#include "remote/RemotePage.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"
#include "settings/SettingsRecord.h"
#include "ui/MessageBox.h"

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
        out.total = static_cast<int>(hits.size());
        for (int i : hits) {
            if (static_cast<int>(out.routes.size()) >= limit) break;
            const library::LibraryRoute& r = lib->routes[static_cast<size_t>(i)];
            out.routes.push_back(
                {r.feed, r.number, r.routeName, r.headsign, r.firstStop, r.lastStop, r.agency, r.stops});
        }
        return out;
    }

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

}  // namespace

RemoteWiring::RemoteWiring(base::UserSettings& settings, console::ConsoleWindow& console, panel::PanelDoor& door,
                           panel::ControlPanel& panel, board::BoardWindow& board, const route::FareTable& fares,
                           const settings::SettingsRecord& options, ui::MessageBoxSink& messages, QObject* parent)
    : QObject(parent), messages_(messages), backend_(std::make_unique<PanelRemoteBackend>(door, panel, board, fares)),
      server_(std::make_unique<remote::RemoteServer>(*backend_)) {
    backend_->setRouteFolder([&options] { return options.FareDataDir; });
    messages_.instead = [b = backend_.get()](const QString& text) { return b->takeMessage(text); };
    page_ = new remote::RemotePage(*server_, settings);
    console.addPage(page_, QStringLiteral("リモート"));
}

RemoteWiring::~RemoteWiring() {
    messages_.instead = nullptr;
    backend_->setLibrary(nullptr);
    // The page refers to the server: it goes first, out of the console that shows it.
    delete page_.data();
}

remote::RemoteServer& RemoteWiring::server() { return *server_; }
PanelRemoteBackend& RemoteWiring::backend() { return *backend_; }
remote::RemotePage& RemoteWiring::page() { return *page_; }

void RemoteWiring::useLibrary(ConsoleWiring& console) {
    library_ = std::make_unique<ConsoleLibrary>(console);
    backend_->setLibrary(library_.get());
}

void RemoteWiring::start() { page_->restore(); }

void RemoteWiring::stop() { server_->stop(); }

}  // namespace fb::app
