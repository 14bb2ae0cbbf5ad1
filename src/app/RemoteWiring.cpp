#include "app/RemoteWiring.h"

#include "app/PanelRemoteBackend.h"
#include "console/ConsoleSettings.h"
#include "console/ConsoleWindow.h"
#include "remote/RemotePage.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"
#include "settings/SettingsRecord.h"
#include "ui/MessageBox.h"

namespace fb {

namespace {

// The console's settings file holds the remote keys.
class ConsoleStore final : public remote::RemoteStore {
public:
    explicit ConsoleStore(console::ConsoleSettings& s) : s_(s) {}
    QVariant value(const QString& key, const QVariant& fallback) const override { return s_.value(key, fallback); }
    void setValue(const QString& key, const QVariant& value) override { s_.setValue(key, value); }
    bool sync() override { return s_.sync(); }
    QString filePath() const override { return s_.filePath(); }

private:
    console::ConsoleSettings& s_;
};

}  // namespace

RemoteWiring::RemoteWiring(console::ConsoleSettings& settings, console::ConsoleWindow& console, panel::PanelDoor& door,
                           panel::ControlPanel& panel, board::BoardWindow& board, const FareTable& fares,
                           const SettingsRecord& options, MessageBoxSink& messages, QObject* parent)
    : QObject(parent),
      messages_(messages),
      store_(std::make_unique<ConsoleStore>(settings)),
      backend_(std::make_unique<PanelRemoteBackend>(door, panel, board, fares)),
      server_(std::make_unique<remote::RemoteServer>(*backend_)) {
    backend_->setRouteFolder([&options] { return options.FareDataDir; });
    messages_.instead = [b = backend_.get()](const QString& text) { return b->takeMessage(text); };
    page_ = new remote::RemotePage(*server_, *store_);
    console.addPage(page_, QStringLiteral("リモート"));
}

RemoteWiring::~RemoteWiring() {
    messages_.instead = nullptr;
    // The page refers to the server: it goes first, out of the console that shows it.
    delete page_.data();
}

remote::RemoteServer& RemoteWiring::server() { return *server_; }
PanelRemoteBackend& RemoteWiring::backend() { return *backend_; }
remote::RemotePage& RemoteWiring::page() { return *page_; }

void RemoteWiring::start() { page_->restore(); }

void RemoteWiring::stop() { server_->stop(); }

}  // namespace fb
