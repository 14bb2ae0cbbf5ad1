/*
 * Ties the remote's web server and its console page into one component, and exports a table
 * through which a program checks the ABI number and Qt version before it calls create.
 */
#include "modules/RemoteModule.h"

#include "remote/RemoteComponent.h"
#include "remote/RemotePage.h"
#include "remote/RemoteServer.h"

#include <QPointer>

namespace {

using namespace fb;

class LoadedRemote final : public remote::RemoteComponent {
public:
    LoadedRemote(remote::RemoteBackend& backend, base::UserSettings& settings)
        : server_(backend), page_(new remote::RemotePage(server_, settings)) {}
    // The page refers to the server: it goes first, out of whatever shows it.
    ~LoadedRemote() override { delete page_.data(); }

    remote::RemoteServer& server() override { return server_; }
    QWidget* page() override { return page_.data(); }
    void restore() override {
        if (page_) page_->restore();
    }
    void stop() override { server_.stop(); }

private:
    // Declared before page_, so it is built first and still exists when the destructor deletes the
    // page.
    remote::RemoteServer server_;
    // Becomes null when the page's parent widget deletes it first; restore() then does nothing and
    // the destructor deletes nothing twice.
    QPointer<remote::RemotePage> page_;
};

remote::RemoteComponent* create(remote::RemoteBackend& backend, base::UserSettings& settings) {
    return new LoadedRemote(backend, settings);
}

constexpr fb_remote_api kApi{FB_REMOTE_MODULE_ABI, QT_VERSION, create};

}  // namespace

extern "C" __attribute__((visibility("default"))) const fb_remote_api* fareboard_remote_api(void) { return &kApi; }
